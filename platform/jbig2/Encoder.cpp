#include <cstring>

#include "platform/jbig2/Jbig2.h"

namespace plat::jbig2 {
namespace {

// The probability estimation table of the arithmetic coder: Qe, next index after a more
// probable symbol, after a less probable one, and whether the less probable one swaps the sense.
struct QeEntry {
    std::uint16_t qe;
    std::uint8_t nmps;
    std::uint8_t nlps;
    std::uint8_t swap;
};
constexpr QeEntry kQe[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

// The MQ arithmetic encoder with one state per context.
class MqEncoder {
public:
    explicit MqEncoder(std::size_t contexts) : m_index(contexts, 0), m_mps(contexts, 0) {
        // The byte before the first output byte takes no carry: it is dropped at the end.
        m_out.push_back(0);
    }

    void Encode(std::uint32_t cx, int bit) {
        const QeEntry& e = kQe[m_index[cx]];
        const std::uint32_t qe = e.qe;
        m_a -= qe;
        if (bit == m_mps[cx]) {
            if (m_a & 0x8000u) {
                m_c += qe;
                return;
            }
            if (m_a < qe)
                m_a = qe;
            else
                m_c += qe;
            m_index[cx] = e.nmps;
        } else {
            if (m_a < qe)
                m_c += qe;
            else
                m_a = qe;
            if (e.swap) m_mps[cx] = std::uint8_t(1 - m_mps[cx]);
            m_index[cx] = e.nlps;
        }
        Renormalise();
    }

    // The coded bytes, ending in the 0xFF 0xAC marker.
    std::string Flush() {
        const std::uint32_t temp = m_c + m_a;
        m_c |= 0xFFFFu;
        if (m_c >= temp) m_c -= 0x8000u;
        m_c <<= m_ct;
        ByteOut();
        m_c <<= m_ct;
        ByteOut();
        if (m_out.back() != 0xFF) m_out.push_back(0xFF);
        m_out.push_back(0xAC);
        return std::string(m_out.begin() + 1, m_out.end());
    }

private:
    void Renormalise() {
        do {
            m_a <<= 1;
            m_c <<= 1;
            if (--m_ct == 0) ByteOut();
        } while (!(m_a & 0x8000u));
    }

    void ByteOut() {
        if (m_out.back() == 0xFF) {
            PutHigh();
            return;
        }
        if (m_c >= 0x8000000u) {
            ++m_out.back();  // the carry
            if (m_out.back() == 0xFF) {
                m_c &= 0x7FFFFFFu;
                PutHigh();
                return;
            }
        }
        m_out.push_back(std::uint8_t(m_c >> 19));
        m_c &= 0x7FFFFu;
        m_ct = 8;
    }

    // After a 0xFF only seven bits follow, so that no marker can appear in the data.
    void PutHigh() {
        m_out.push_back(std::uint8_t(m_c >> 20));
        m_c &= 0xFFFFFu;
        m_ct = 7;
    }

    std::vector<std::uint8_t> m_index;
    std::vector<std::uint8_t> m_mps;
    std::vector<std::uint8_t> m_out;
    std::uint32_t m_a = 0x8000;
    std::uint32_t m_c = 0;
    int m_ct = 12;
};

void putU32(std::string& out, std::uint32_t value) {
    out.push_back(char(value >> 24));
    out.push_back(char(value >> 16));
    out.push_back(char(value >> 8));
    out.push_back(char(value));
}

enum SegmentType : std::uint8_t {
    kImmediateLosslessGenericRegion = 39,
    kPageInformation = 48,
    kEndOfPage = 49,
    kEndOfFile = 51,
};

int pixelAt(const std::uint8_t* row, std::uint32_t width, std::int64_t x) {
    if (!row || x < 0 || x >= std::int64_t(width)) return 0;
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Template 0 with its nominal adaptive pixels: three sliding windows over the two lines above
// and the line itself give the 16-bit context of each pixel.
std::string encodeGenericRegion(const std::vector<std::uint8_t>& pixels, std::uint32_t width,
                                std::uint32_t height) {
    const std::size_t stride = (std::size_t(width) + 7) / 8;
    MqEncoder coder(1u << 16);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + y * stride;
        const std::uint8_t* up1 = y >= 1 ? row - stride : nullptr;
        const std::uint8_t* up2 = y >= 2 ? row - 2 * stride : nullptr;
        // Line above: x-3 .. x+3; two above: x-2 .. x+2; this line: x-4 .. x-1.
        std::uint32_t w1 = 0;
        for (int dx = 0; dx <= 3; ++dx) w1 = (w1 << 1) | std::uint32_t(pixelAt(up1, width, dx));
        std::uint32_t w2 = 0;
        for (int dx = 0; dx <= 2; ++dx) w2 = (w2 << 1) | std::uint32_t(pixelAt(up2, width, dx));
        std::uint32_t w0 = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t cx = ((w2 & 0x1F) << 11) | ((w1 & 0x7F) << 4) | (w0 & 0xF);
            const int bit = pixelAt(row, width, x);
            coder.Encode(cx, bit);
            w0 = (w0 << 1) | std::uint32_t(bit);
            w1 = (w1 << 1) | std::uint32_t(pixelAt(up1, width, std::int64_t(x) + 4));
            w2 = (w2 << 1) | std::uint32_t(pixelAt(up2, width, std::int64_t(x) + 3));
        }
    }
    return coder.Flush();
}

}  // namespace

struct Encoder::Impl {
    std::string segments;
    std::uint32_t nextSegment = 0;
    std::uint32_t pages = 0;
    bool inPage = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t linesGiven = 0;
    std::vector<std::uint8_t> pixels;

    void Segment(std::uint8_t type, std::uint32_t page, const std::string& data) {
        putU32(segments, nextSegment++);
        segments.push_back(char(type));  // page association in one byte
        segments.push_back(0);           // no referred-to segments
        segments.push_back(char(page));
        putU32(segments, std::uint32_t(data.size()));
        segments += data;
    }
};

Encoder::Encoder() : m_impl(std::make_unique<Impl>()) {}
Encoder::~Encoder() = default;

Code Encoder::StartPage(std::uint32_t width, std::uint32_t height, std::uint32_t xResolution,
                        std::uint32_t yResolution) {
    Impl& d = *m_impl;
    if (d.inPage) return kBadState;
    if (width < 1 || height < 1 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return kBadArgument;
    // The page association is written in one byte.
    if (d.pages >= 255) return kBadState;
    const std::uint64_t bytes = (std::uint64_t(width) + 7) / 8 * height;
    if (bytes > (std::uint64_t(1) << 32)) return kPageTooLarge;
    try {
        d.pixels.assign(std::size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    d.inPage = true;
    d.width = width;
    d.height = height;
    d.linesGiven = 0;
    ++d.pages;
    std::string info;
    putU32(info, width);
    putU32(info, height);
    putU32(info, xResolution);
    putU32(info, yResolution);
    info.push_back(0x01);  // eventually lossless, default pixel 0, combination OR
    info.push_back(0);     // not striped
    info.push_back(0);
    d.Segment(kPageInformation, d.pages, info);
    return kOk;
}

Code Encoder::AddLine(const std::uint8_t* packed) {
    Impl& d = *m_impl;
    if (!packed) return kBadArgument;
    if (!d.inPage || d.linesGiven >= d.height) return kBadState;
    const std::size_t stride = (std::size_t(d.width) + 7) / 8;
    std::uint8_t* row = d.pixels.data() + std::size_t(d.linesGiven) * stride;
    std::memcpy(row, packed, stride);
    // Bits past the width must not reach the coder's contexts.
    if (d.width % 8) row[stride - 1] &= std::uint8_t(0xFF << (8 - d.width % 8));
    ++d.linesGiven;
    return kOk;
}

Code Encoder::EndPage() {
    Impl& d = *m_impl;
    if (!d.inPage) return kBadState;
    std::string region;
    putU32(region, d.width);
    putU32(region, d.height);
    putU32(region, 0);    // x
    putU32(region, 0);    // y
    region.push_back(0);  // combination OR
    region.push_back(0);  // arithmetic coding, template 0, no typical prediction
    for (int at : {3, -1, -3, -1, 2, -2, -2, -2}) region.push_back(char(at));
    try {
        region += encodeGenericRegion(d.pixels, d.width, d.height);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    d.Segment(kImmediateLosslessGenericRegion, d.pages, region);
    d.Segment(kEndOfPage, d.pages, {});
    d.pixels.clear();
    d.pixels.shrink_to_fit();
    d.inPage = false;
    return kOk;
}

Code Encoder::Finish(std::string& file) {
    Impl& d = *m_impl;
    if (d.inPage) return kBadState;
    file.assign(reinterpret_cast<const char*>(kFileId), sizeof kFileId);
    file.push_back(0x01);  // sequential organisation, page count known
    putU32(file, d.pages);
    d.Segment(kEndOfFile, 0, {});
    file += d.segments;
    m_impl = std::make_unique<Impl>();
    return kOk;
}

}  // namespace plat::jbig2
