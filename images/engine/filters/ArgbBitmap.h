#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace TzImage {

// A picture of 32-bit words 0xAARRGGBB, not premultiplied, rows from the top, each row
// `Stride()` bytes apart: the layout of Qt's ARGB32 format, so a window can show it without a
// copy. The filters, the bitmap helpers and the signature image all pass pictures in this form.
class ArgbBitmap {
public:
    // The largest picture made: a row count times a width above this is refused rather than
    // tried, so a hostile size cannot ask for gigabytes.
    static constexpr std::uint64_t kMaxPixels = 1'000'000'000;

    // A picture of transparent black pixels; null when a size is below 1, the picture is over
    // kMaxPixels or no memory can be had.
    static std::shared_ptr<ArgbBitmap> Create(int width, int height);
    // The same with pixels left unset, for a writer that sets every one of them.
    static std::shared_ptr<ArgbBitmap> CreateForOverwrite(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Bytes from one row to the next.
    int Stride() const { return m_width * 4; }
    std::uint32_t* Row(int y) { return m_pixels.get() + std::size_t(y) * std::size_t(m_width); }
    const std::uint32_t* Row(int y) const { return m_pixels.get() + std::size_t(y) * std::size_t(m_width); }
    std::uint8_t* Bits() { return reinterpret_cast<std::uint8_t*>(m_pixels.get()); }
    const std::uint8_t* Bits() const { return reinterpret_cast<const std::uint8_t*>(m_pixels.get()); }
    std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
    void SetPixel(int x, int y, std::uint32_t argb) { Row(y)[x] = argb; }
    void Fill(std::uint32_t argb);

    // Pixels per inch; 96 unless set.
    double DpiX() const { return m_dpiX; }
    double DpiY() const { return m_dpiY; }
    void SetResolution(double dpiX, double dpiY) {
        m_dpiX = dpiX;
        m_dpiY = dpiY;
    }

    ArgbBitmap(int width, int height);  // use Create, which checks the size; pixels unset

private:
    int m_width;
    int m_height;
    double m_dpiX = 96;
    double m_dpiY = 96;
    std::unique_ptr<std::uint32_t[]> m_pixels;
};

}  // namespace TzImage
