#include "images/engine/filters/ArgbBitmap.h"

#include <algorithm>
#include <new>

namespace TzImage {

ArgbBitmap::ArgbBitmap(int width, int height)
    : m_width(width), m_height(height), m_pixels(std::size_t(width) * std::size_t(height), 0u) {}

std::shared_ptr<ArgbBitmap> ArgbBitmap::Create(int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    // The stride must stay an int.
    if (std::uint64_t(width) * std::uint64_t(height) > kMaxPixels || width > (1 << 29)) return nullptr;
    try {
        return std::make_shared<ArgbBitmap>(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ArgbBitmap::Fill(std::uint32_t argb) {
    std::fill(m_pixels.begin(), m_pixels.end(), argb);
}

}  // namespace TzImage
