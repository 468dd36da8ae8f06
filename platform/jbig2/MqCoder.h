#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The MQ arithmetic coder of JBIG2 bilevel coding: its probability estimation table and the
// encoder. Shared by the encoder, the decoder's reading of symbol sizes, and the tests' writer.
namespace plat::jbig2 {

// The probability estimation table of the arithmetic coder: Qe, next index after a more
// probable symbol, after a less probable one, and whether the less probable one swaps the sense.
struct QeEntry {
    std::uint16_t qe;
    std::uint8_t nmps;
    std::uint8_t nlps;
    std::uint8_t swap;
};
inline constexpr QeEntry kQe[47] = {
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

// The states of a coder's contexts, one per context: its index into the table and the sense of
// its more probable symbol.
class MqContexts {
public:
    explicit MqContexts(std::size_t contexts) : m_index(contexts, 0), m_mps(contexts, 0) {}

    // The states of contexts [first, first + count), each its index and sense in one byte: what a
    // symbol dictionary hands on to the next.
    std::vector<std::uint8_t> States(std::uint32_t first, std::uint32_t count) const {
        std::vector<std::uint8_t> states(count);
        for (std::uint32_t i = 0; i < count; ++i)
            states[i] = std::uint8_t(m_index[first + i] << 1 | m_mps[first + i]);
        return states;
    }
    void SetStates(std::uint32_t first, const std::vector<std::uint8_t>& states) {
        for (std::size_t i = 0; i < states.size() && first + i < m_index.size(); ++i) {
            m_index[first + i] = std::uint8_t(std::min(states[i] >> 1, 46));
            m_mps[first + i] = states[i] & 1;
        }
    }

protected:
    std::vector<std::uint8_t> m_index;
    std::vector<std::uint8_t> m_mps;
};

// The MQ arithmetic encoder with one state per context.
class MqEncoder : public MqContexts {
public:
    explicit MqEncoder(std::size_t contexts) : MqContexts(contexts) {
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

    std::vector<std::uint8_t> m_out;
    std::uint32_t m_a = 0x8000;
    std::uint32_t m_c = 0;
    int m_ct = 12;
};

// The contexts of a generic region of template 0.
inline constexpr std::uint32_t kGenericRegionContexts = 1u << 16;

// Codes packed lines of pixels (most significant bit first) as a generic region of template 0
// with its nominal adaptive pixels and no typical prediction, over contexts from 0 of the coder:
// three sliding windows over the two lines above and the line itself give the 16-bit context
// of each pixel.
inline void EncodeGenericRegion(MqEncoder& coder, const std::uint8_t* pixels, std::uint32_t width,
                                std::uint32_t height) {
    const std::size_t stride = (std::size_t(width) + 7) / 8;
    const auto pixelAt = [width](const std::uint8_t* row, std::int64_t x) -> std::uint32_t {
        if (!row || x < 0 || x >= std::int64_t(width)) return 0;
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        const std::uint8_t* up1 = y >= 1 ? row - stride : nullptr;
        const std::uint8_t* up2 = y >= 2 ? row - 2 * stride : nullptr;
        // Line above: x-3 .. x+3; two above: x-2 .. x+2; this line: x-4 .. x-1.
        std::uint32_t w1 = 0;
        for (int dx = 0; dx <= 3; ++dx) w1 = (w1 << 1) | pixelAt(up1, dx);
        std::uint32_t w2 = 0;
        for (int dx = 0; dx <= 2; ++dx) w2 = (w2 << 1) | pixelAt(up2, dx);
        std::uint32_t w0 = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t cx = ((w2 & 0x1F) << 11) | ((w1 & 0x7F) << 4) | (w0 & 0xF);
            const std::uint32_t bit = pixelAt(row, x);
            coder.Encode(cx, int(bit));
            w0 = (w0 << 1) | bit;
            w1 = (w1 << 1) | pixelAt(up1, std::int64_t(x) + 4);
            w2 = (w2 << 1) | pixelAt(up2, std::int64_t(x) + 3);
        }
    }
}

// The MQ arithmetic decoder with one state per context, over coded bytes that end with a marker
// or at the end of the data: past either it reads as the decoder library does, as if a marker
// followed.
class MqDecoder : public MqContexts {
public:
    MqDecoder(const std::uint8_t* data, std::size_t size, std::size_t contexts)
        : MqContexts(contexts), m_data(data), m_size(size) {
        m_c = std::uint32_t(ByteAt(0) ^ 0xFF) << 16;
        ByteIn();
        m_c <<= 7;
        m_ct -= 7;
        m_a = 0x8000;
    }

    int Decode(std::uint32_t cx) {
        const QeEntry& e = kQe[m_index[cx]];
        const std::uint32_t qe = e.qe;
        m_a -= qe;
        int bit;
        if ((m_c >> 16) < m_a) {
            if (m_a & 0x8000u) return m_mps[cx];
            // The more probable symbol's interval has become the smaller.
            if (m_a < qe) {
                bit = 1 - m_mps[cx];
                if (e.swap) m_mps[cx] = std::uint8_t(1 - m_mps[cx]);
                m_index[cx] = e.nlps;
            } else {
                bit = m_mps[cx];
                m_index[cx] = e.nmps;
            }
        } else {
            m_c -= m_a << 16;
            if (m_a < qe) {
                bit = m_mps[cx];
                m_index[cx] = e.nmps;
            } else {
                bit = 1 - m_mps[cx];
                if (e.swap) m_mps[cx] = std::uint8_t(1 - m_mps[cx]);
                m_index[cx] = e.nlps;
            }
            m_a = qe;
        }
        do {
            if (m_ct == 0) ByteIn();
            m_a <<= 1;
            m_c <<= 1;
            --m_ct;
        } while (!(m_a & 0x8000u));
        return bit;
    }

private:
    std::uint8_t ByteAt(std::size_t at) const { return at < m_size ? m_data[at] : 0xFF; }

    // The code register holds the complement of the bytes read, as the decoder library's does.
    void ByteIn() {
        if (ByteAt(m_at) == 0xFF) {
            if (ByteAt(m_at + 1) > 0x8F) {
                m_ct = 8;
                return;
            }
            ++m_at;
            m_c += 0xFE00u - (std::uint32_t(ByteAt(m_at)) << 9);
            m_ct = 7;
            return;
        }
        ++m_at;
        m_c += 0xFF00u - (std::uint32_t(ByteAt(m_at)) << 8);
        m_ct = 8;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    std::uint32_t m_a = 0;
    std::uint32_t m_c = 0;
    int m_ct = 0;
};

}  // namespace plat::jbig2
