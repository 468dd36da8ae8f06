#include "platform/gfx/Image.h"

#include <QBuffer>
#include <utility>

#include "platform/gfx/QtBridge.h"

namespace plat::gfx {

Image::Image() : m_impl(std::make_unique<Impl>()) {}

Image::Image(int width, int height) : m_impl(std::make_unique<Impl>()) {
    m_impl->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    m_impl->image.fill(Qt::transparent);
}

Image::Image(const Image& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

Image& Image::operator=(const Image& other) {
    *m_impl = *other.m_impl;
    return *this;
}

Image::~Image() = default;

Image Image::fromData(const std::string& bytes) {
    Image result;
    QImage loaded;
    if (loaded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
        result.m_impl->image = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return result;
}

Image Image::fromRgb32(int width, int height, std::span<const std::uint32_t> pixels) {
    Image result;
    if (width <= 0 || height <= 0 ||
        pixels.size() / static_cast<std::size_t>(width) < static_cast<std::size_t>(height))
        return result;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return result;  // too large to allocate
    // Opaque pixels are the same premultiplied or not, so each row is the source with full alpha.
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* source = pixels.data() + static_cast<std::size_t>(y) * width;
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | source[x];
    }
    result.m_impl->image = std::move(image);
    return result;
}

bool Image::isNull() const {
    return m_impl->image.isNull();
}
int Image::width() const {
    return m_impl->image.width();
}
int Image::height() const {
    return m_impl->image.height();
}

void Image::fill(Color color) {
    m_impl->image.fill(qt::toQColor(color));
}

Color Image::pixel(int x, int y) const {
    if (!m_impl->image.valid(x, y)) return 0;
    return qt::fromQColor(m_impl->image.pixelColor(x, y));
}

int Image::alpha(int x, int y) const {
    if (!m_impl->image.valid(x, y)) return 0;
    return m_impl->image.pixelColor(x, y).alpha();
}

void Image::setPixel(int x, int y, Color color) {
    if (m_impl->image.valid(x, y)) m_impl->image.setPixelColor(x, y, qt::toQColor(color));
}

Image Image::copy(int x, int y, int width, int height) const {
    Image result;
    result.m_impl->image = m_impl->image.copy(x, y, width, height);
    return result;
}

bool Image::savePng(const std::string& path) const {
    return m_impl->image.save(qt::toQString(path), "PNG");
}

}  // namespace plat::gfx
