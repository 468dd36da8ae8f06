#pragma once
#include <cstdint>
#include <memory>

struct FIBITMAP;
namespace TzImage {
class ArgbBitmap;
}

// One page's pixels as the image hands them out. The picture owns a share of its bitmap, so
// it stays readable after the image moved to another page or was closed.
class CPagePicture {
public:
    // Takes a share of a bitmap that nobody changes any more.
    explicit CPagePicture(std::shared_ptr<FIBITMAP> bitmap);

    int Width() const;
    int Height() const;
    int BitsPerPixel() const;
    // Bytes of one pixel row (rows are stored bottom row first, FreeImage's order).
    int Pitch() const;
    // Row y counted from the top.
    const std::uint8_t* TopRow(int y) const;
    // The colour at (x, y) from the top as 0xAARRGGBB (alpha 255 unless the page has alpha).
    std::uint32_t PixelArgb(int x, int y) const;
    // Dots per inch.
    double DpiX() const;
    double DpiY() const;
    FIBITMAP* Bitmap() const { return m_bitmap.get(); }
    // The page as a 32-bit ARGB picture with rows from the top and the page's resolution, for
    // the filters and the image view; null when no memory can be had.
    std::shared_ptr<TzImage::ArgbBitmap> ToArgb() const;

private:
    std::shared_ptr<FIBITMAP> m_bitmap;
};
