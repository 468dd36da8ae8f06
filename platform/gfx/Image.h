#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"

namespace plat::gfx {

// A picture in memory with 8-bit alpha and a resolution of its own (96 pixels per inch unless
// set), which a context drawing on it reports and sizes its fonts by. Copies share their pixels
// until one of them changes (cheap to pass by value).
class Image {
public:
    Image();
    Image(int width, int height);  // transparent black
    Image(const Image& other);
    Image& operator=(const Image& other);
    ~Image();

    // A PNG, BMP, JPEG or other picture from bytes; a null image when they cannot be read.
    static Image fromData(const std::string& bytes);
    // An opaque picture from device-independent pixels 0x00RRGGBB (note: not the Color layout),
    // row by row from the top; the high byte is ignored. A null image when a size is not
    // positive or the pixels do not cover width x height.
    static Image fromRgb32(int width, int height, std::span<const std::uint32_t> pixels);
    // A picture with transparency from pixels 0xAARRGGBB (alpha not premultiplied), row by row
    // from the top; a null image on the same terms as fromRgb32.
    static Image fromArgb32(int width, int height, std::span<const std::uint32_t> pixels);
    // A picture from a packed device-independent bitmap (info header, colour table, bits), as
    // the clipboard carries one; a null image when the bytes are not one.
    static Image fromPackedDib(const std::string& bytes);
    // The picture as a packed 24-bit device-independent bitmap, composed over black.
    std::string toPackedDib() const;

    bool isNull() const;
    int width() const;
    int height() const;
    // Pixels per inch, so that an image can stand for a printer page.
    void setResolution(int dpiX, int dpiY);
    int dpiX() const;
    int dpiY() const;
    void fill(Color color);
    Color pixel(int x, int y) const;  // 0 outside the picture
    int alpha(int x, int y) const;    // 0 outside the picture
    void setPixel(int x, int y, Color color);
    Image copy(int x, int y, int width, int height) const;
    bool savePng(const std::string& path) const;

    struct Impl;
    Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// Pictures of one size drawn by index, such as the icons of a tree.
class ImageList {
public:
    void add(const Image& image) { m_images.push_back(image); }
    int count() const { return static_cast<int>(m_images.size()); }
    const Image& image(int index) const { return m_images.at(static_cast<std::size_t>(index)); }
    // The width of one picture, taken from the first; 0 for an empty list.
    int imageWidth() const { return m_images.empty() ? 0 : m_images.front().width(); }

private:
    std::vector<Image> m_images;
};

}  // namespace plat::gfx
