#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// PDF documents as the image engine reads them: opened from bytes without a password, pages
// measured in points (1/72 inch) and rendered onto white with text and graphics antialiasing.
namespace plat::pdf {

class Document {
public:
    // Null when the bytes are no readable PDF or the document needs a password.
    static std::unique_ptr<Document> open(const std::uint8_t* data, std::size_t size);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    int pageCount() const;
    // False for a page outside the document.
    bool pageSize(int page, double& widthPoints, double& heightPoints) const;
    // Renders the region (0, 0, width, height) of the page at `dpi` dots per inch on both axes
    // onto white into `pixels`: 3 bytes per pixel (blue, green, red), rows top first, each
    // `stride` bytes (at least width x 3) apart. False for a bad page or size, or when the
    // renderer fails; the buffer is then untouched.
    bool render(int page, double dpi, int width, int height, std::uint8_t* pixels, std::size_t stride) const;

private:
    struct Impl;
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::pdf
