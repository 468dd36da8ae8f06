/*
 * Holds a picture as a QImage and converts it to and from encoded files, raw 32-bit pixels and
 * packed DIBs. The loaders and the sized constructor store premultiplied ARGB at 96 dpi, and a
 * loader that fails returns a null image instead of throwing. fromPackedDib only builds a BMP file
 * header and leaves the decoding to fromData, while toPackedDib writes its header and rows by
 * hand.
 */
#include "platform/gfx/Image.h"

#include <QBuffer>
#include <QPainter>
#include <cstring>
#include <utility>

#include "platform/gfx/QtBridge.h"

namespace plat::gfx {

namespace {

// QImage keeps its resolution as whole dots per metre; every dpi rounds back to itself.
int dotsPerMeter(int dpi) {
    // 96 dpi becomes 3780 dots per metre, and dpiOf turns 3780 (96.012 before rounding) back into
    // 96.
    return static_cast<int>(dpi / 0.0254 + 0.5);
}

int dpiOf(int dotsPerMeter) {
    return static_cast<int>(dotsPerMeter * 0.0254 + 0.5);
}

// Every picture starts at the layer's own 96 dpi, not at whatever the platform's screen says.
void setDefaultResolution(QImage& image) {
    image.setDotsPerMeterX(dotsPerMeter(96));
    image.setDotsPerMeterY(dotsPerMeter(96));
}

}  // namespace

Image::Image() : m_impl(std::make_unique<Impl>()) {}

Image::Image(int width, int height) : m_impl(std::make_unique<Impl>()) {
    m_impl->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before anything is blended onto
    // it.
    m_impl->image.fill(Qt::transparent);
    setDefaultResolution(m_impl->image);
}

// Each Image owns its own Impl, but the QImage inside shares its pixels until one of the copies is
// written to.
Image::Image(const Image& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

Image& Image::operator=(const Image& other) {
    *m_impl = *other.m_impl;
    return *this;
}

Image::~Image() = default;

Image Image::fromData(const std::string& bytes) {
    Image result;
    QImage loaded;
    // Qt recognises the format from the bytes themselves. If decoding fails, the result stays
    // null.
    if (loaded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) {
        result.m_impl->image = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Replaces whatever resolution the file carried, so callers that need another one must
        // call setResolution afterwards.
        setDefaultResolution(result.m_impl->image);
    }
    return result;
}

Image Image::fromRgb32(int width, int height, std::span<const std::uint32_t> pixels) {
    Image result;
    // Dividing avoids overflowing width * height. With width 4 and height 3, 11 pixels give 11 / 4
    // = 2 full rows, too few, so the result is null. Surplus pixels are ignored.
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
    setDefaultResolution(image);
    result.m_impl->image = std::move(image);
    return result;
}

Image Image::fromArgb32(int width, int height, std::span<const std::uint32_t> pixels) {
    Image result;
    if (width <= 0 || height <= 0 ||
        pixels.size() / static_cast<std::size_t>(width) < static_cast<std::size_t>(height))
        return result;
    // The source has straight alpha, so the rows are copied into a straight-alpha image first and
    // premultiplied as a whole below. Copying them directly into a premultiplied image would give
    // wrong colours wherever alpha is below 255.
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) return result;  // too large to allocate
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * width,
                    static_cast<std::size_t>(width) * 4);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    setDefaultResolution(image);
    result.m_impl->image = std::move(image);
    return result;
}

namespace {

// Starts at the highest byte and shifts down to the lowest, so the result does not depend on the
// host's byte order. The caller must make sure that four bytes exist from the given position.
std::uint32_t readLe32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// Writes the lowest bytes first: 40 in 4 bytes becomes 28 00 00 00 in hex.
void appendLe(std::string& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

Image Image::fromPackedDib(const std::string& bytes) {
    // A file header in front makes the bytes a BMP file; it says where the bits start, after the
    // info header, its colour masks and the colour table.
    if (bytes.size() < 40) return Image();
    const std::uint32_t headerSize = readLe32(bytes, 0);
    if (headerSize < 40 || headerSize > bytes.size()) return Image();
    const unsigned bitCount =
        static_cast<unsigned char>(bytes[14]) | (static_cast<unsigned char>(bytes[15]) << 8);
    const std::uint32_t compression = readLe32(bytes, 16);
    std::uint64_t colours = readLe32(bytes, 32);
    // A zero count means a full table for palette pictures: 8 bits a pixel gives 256 entries.
    if (colours == 0 && bitCount <= 8) colours = 1ULL << bitCount;
    // With a 40-byte header the colour masks follow it as separate 4-byte values, three for
    // compression 3 and four for 6. Longer headers already contain them.
    const std::uint64_t masks =
        (headerSize == 40 && (compression == 3 || compression == 6)) ? (compression == 3 ? 12 : 16) : 0;
    // Counted from the start of the file, hence the 14 bytes of file header. An 8-bit picture with
    // a full table starts its bits at 14 + 40 + 0 + 1024 = 1078. The 64-bit sum cannot wrap,
    // however large the stored colour count is.
    const std::uint64_t offset = 14 + headerSize + masks + colours * 4;
    if (offset > bytes.size() + 14) return Image();
    std::string file = "BM";
    appendLe(file, static_cast<std::uint32_t>(bytes.size() + 14), 4);
    appendLe(file, 0, 4);
    appendLe(file, static_cast<std::uint32_t>(offset), 4);
    file += bytes;
    return fromData(file);
}

// The 24-bit output has no alpha, so the picture is blended over black first and transparent areas
// come out black. A null image gives an empty string.
std::string Image::toPackedDib() const {
    if (isNull()) return {};
    QImage opaque(m_impl->image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, m_impl->image);
    }
    const int width = opaque.width();
    const int height = opaque.height();
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    const int stride = (width * 3 + 3) & ~3;
    std::string dib;
    dib.reserve(40 + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    appendLe(dib, 40, 4);
    appendLe(dib, static_cast<std::uint32_t>(width), 4);
    appendLe(dib, static_cast<std::uint32_t>(height), 4);  // positive: rows from the bottom
    appendLe(dib, 1, 2);
    appendLe(dib, 24, 2);
    appendLe(dib, 0, 4);  // BI_RGB
    appendLe(dib, static_cast<std::uint32_t>(stride * height), 4);
    appendLe(dib, static_cast<std::uint32_t>(dotsPerMeter(dpiX())), 4);
    appendLe(dib, static_cast<std::uint32_t>(dotsPerMeter(dpiY())), 4);
    appendLe(dib, 0, 4);
    appendLe(dib, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        std::size_t written = 0;
        for (int x = 0; x < width; ++x) {
            dib.push_back(static_cast<char>(qBlue(row[x])));
            dib.push_back(static_cast<char>(qGreen(row[x])));
            dib.push_back(static_cast<char>(qRed(row[x])));
            written += 3;
        }
        // Fills the row up to the stride, one zero byte for a width of 5.
        for (; written < static_cast<std::size_t>(stride); ++written) dib.push_back('\0');
    }
    return dib;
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

void Image::setResolution(int dpiX, int dpiY) {
    // Both values must be positive, otherwise neither axis changes.
    if (dpiX <= 0 || dpiY <= 0) return;
    m_impl->image.setDotsPerMeterX(dotsPerMeter(dpiX));
    m_impl->image.setDotsPerMeterY(dotsPerMeter(dpiY));
}

int Image::dpiX() const {
    return m_impl->image.isNull() ? 96 : dpiOf(m_impl->image.dotsPerMeterX());
}

int Image::dpiY() const {
    return m_impl->image.isNull() ? 96 : dpiOf(m_impl->image.dotsPerMeterY());
}

void Image::fill(Color color) {
    m_impl->image.fill(qt::toQColor(color));
}

// Positions outside the picture give 0, which a pixel inside may also hold. Colours of partly
// transparent pixels can be slightly off, since they are worked back from premultiplied values.
Color Image::pixel(int x, int y) const {
    if (!m_impl->image.valid(x, y)) return 0;
    return qt::fromQColor(m_impl->image.pixelColor(x, y));
}

// Outside the picture the answer is 0, the same as for a fully transparent pixel.
int Image::alpha(int x, int y) const {
    if (!m_impl->image.valid(x, y)) return 0;
    return m_impl->image.pixelColor(x, y).alpha();
}

void Image::setPixel(int x, int y, Color color) {
    if (m_impl->image.valid(x, y)) m_impl->image.setPixelColor(x, y, qt::toQColor(color));
}

// The rectangle may reach past the picture, and the parts outside come back transparent.
Image Image::copy(int x, int y, int width, int height) const {
    Image result;
    result.m_impl->image = m_impl->image.copy(x, y, width, height);
    return result;
}

// Returns false when the image is null or the file cannot be written.
bool Image::savePng(const std::string& path) const {
    return m_impl->image.save(qt::toQString(path), "PNG");
}

}  // namespace plat::gfx
