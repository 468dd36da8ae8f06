/*
 * Allocates and fills pictures; the size limits are enforced in CreateForOverwrite, which Create
 * builds on, while the constructor itself checks nothing.
 */
#include "images/engine/filters/ArgbBitmap.h"

#include <algorithm>
#include <new>

namespace TzImage {

ArgbBitmap::ArgbBitmap(int width, int height)
    : m_width(width),
      m_height(height),
      m_pixels(std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(width) * std::size_t(height))) {}

std::shared_ptr<ArgbBitmap> ArgbBitmap::Create(int width, int height) {
    auto bitmap = CreateForOverwrite(width, height);
    if (bitmap) bitmap->Fill(0);
    return bitmap;
}

std::shared_ptr<ArgbBitmap> ArgbBitmap::CreateForOverwrite(int width, int height) {
    // Tested before the unsigned product below, where -1 times -1 would wrap to 1 and pass the
    // limit.
    if (width < 1 || height < 1) return nullptr;
    // The stride, four bytes a pixel, must stay an int.
    if (std::uint64_t(width) * std::uint64_t(height) > kMaxPixels || width >= (1 << 29)) return nullptr;
    // The object and its pixel array are both allocated inside this call, so either failure ends
    // as null.
    try {
        return std::make_shared<ArgbBitmap>(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ArgbBitmap::Fill(std::uint32_t argb) {
    std::fill(m_pixels.get(), m_pixels.get() + std::size_t(m_width) * std::size_t(m_height), argb);
}

}  // namespace TzImage
