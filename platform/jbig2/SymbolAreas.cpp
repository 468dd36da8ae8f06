#include "platform/jbig2/SymbolAreas.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "platform/jbig2/MqCoder.h"

namespace plat::jbig2 {
namespace {

std::uint32_t u32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

constexpr std::uint32_t kIntegerContexts = 512;
constexpr std::uint32_t kGenericContexts = 1u << 16;
// A symbol's side, as far as the decoder library takes it.
constexpr std::int64_t kLargestSide = std::numeric_limits<std::int32_t>::max();

// An arithmetic-coded integer of the standard over its 512 contexts, from `base` among the
// coder's: nullopt for the out-of-band value, and for one beyond 32 signed bits, which the
// decoder library refuses.
class IntegerDecoder {
public:
    IntegerDecoder(MqDecoder& coder, std::uint32_t base) : m_coder(coder), m_base(base) {}

    std::optional<std::int64_t> Decode() {
        m_prev = 1;
        const int sign = Bit();
        int bits = 32;
        std::int64_t offset = 4436;
        static constexpr struct {
            int bits;
            std::int64_t offset;
        } kRanges[] = {{2, 0}, {4, 4}, {6, 20}, {8, 84}, {12, 340}};
        for (const auto& range : kRanges)
            if (!Bit()) {
                bits = range.bits;
                offset = range.offset;
                break;
            }
        std::int64_t value = 0;
        for (int i = 0; i < bits; ++i) value = (value << 1) | Bit();
        value += offset;
        if ((sign && value == 0) || value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
        return sign ? -value : value;
    }

private:
    int Bit() {
        const int bit = m_coder.Decode(m_base + m_prev);
        const std::uint32_t next = (m_prev << 1) | std::uint32_t(bit);
        m_prev = m_prev < 256 ? next : (next & 511) | 256;
        return bit;
    }

    MqDecoder& m_coder;
    std::uint32_t m_base;
    std::uint32_t m_prev = 1;
};

// A packed bitmap a generic region is decoded into, reading white outside.
struct Bitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> bits;

    Bitmap(std::uint32_t w, std::uint32_t h)
        : width(w), height(h), stride((std::size_t(w) + 7) / 8), bits(stride * h, 0) {}
    std::uint32_t at(std::int64_t x, std::int64_t y) const {
        if (x < 0 || y < 0 || x >= std::int64_t(width) || y >= std::int64_t(height)) return 0;
        return (bits[std::size_t(y) * stride + std::size_t(x >> 3)] >> (7 - (x & 7))) & 1;
    }
    void set(std::uint32_t x, std::uint32_t y) {
        bits[std::size_t(y) * stride + (x >> 3)] |= std::uint8_t(0x80 >> (x & 7));
    }
};

// A symbol's bitmap as the symbol dictionary codes it: a generic region of template 0 with the
// dictionary's adaptive pixels and no typical prediction, over the dictionary's shared contexts
// (from 0 among the coder's). Its pixels are thrown away; decoding them keeps the coder in step.
void decodeSymbol(MqDecoder& coder, std::uint32_t width, std::uint32_t height, const std::int8_t (&at)[8]) {
    static constexpr std::int8_t kNominal[8] = {3, -1, -3, -1, 2, -2, -2, -2};
    const bool nominal = std::equal(std::begin(at), std::end(at), std::begin(kNominal));
    Bitmap bitmap(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::int64_t row = y;
        // The line above from x-3 to x+3, the one above it from x-2 to x+2 and the line itself
        // from x-4 to x-1 slide along; with the nominal adaptive pixels they hold them too.
        std::uint32_t above = 0;
        for (int dx = 0; dx <= 3; ++dx) above = (above << 1) | bitmap.at(dx, row - 1);
        std::uint32_t twoAbove = 0;
        for (int dx = 0; dx <= 2; ++dx) twoAbove = (twoAbove << 1) | bitmap.at(dx, row - 2);
        std::uint32_t line = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t cx;
            if (nominal) {
                cx = ((twoAbove & 0x1F) << 11) | ((above & 0x7F) << 4) | (line & 0xF);
            } else {
                const auto pixel = [&](int i) {
                    return bitmap.at(std::int64_t(x) + at[2 * i], row + at[2 * i + 1]);
                };
                cx = (line & 0xF) | (pixel(0) << 4) | (((above >> 1) & 0x1F) << 5) | (pixel(1) << 10) |
                     (pixel(2) << 11) | (((twoAbove >> 1) & 0x7) << 12) | (pixel(3) << 15);
            }
            const int bit = coder.Decode(cx);
            if (bit) bitmap.set(x, y);
            line = (line << 1) | std::uint32_t(bit);
            above = (above << 1) | bitmap.at(std::int64_t(x) + 4, row - 1);
            twoAbove = (twoAbove << 1) | bitmap.at(std::int64_t(x) + 3, row - 2);
        }
    }
}

}  // namespace

AreasRead ReadExportedAreas(const std::uint8_t* data, std::size_t size,
                            const std::vector<std::uint64_t>& inputAreas, std::uint64_t& pixelBudget,
                            std::vector<std::uint64_t>& exported) {
    exported.clear();
    // Flags, the four adaptive pixels of template 0, the exported and the new symbols.
    if (size < 2 + 8 + 8) return AreasRead::kNotRead;
    const unsigned flags = (unsigned(data[0]) << 8) | data[1];
    const bool huffman = flags & 0x0001;
    const bool refineAggregate = flags & 0x0002;
    const bool contextUsed = flags & 0x0100;
    const unsigned genericTemplate = (flags >> 10) & 0x03;
    if (huffman || refineAggregate || contextUsed || genericTemplate != 0) return AreasRead::kNotRead;
    std::int8_t at[8];
    for (int i = 0; i < 8; ++i) at[i] = std::int8_t(data[2 + i]);
    const std::uint32_t exportedCount = u32(data + 10);
    const std::uint32_t newCount = u32(data + 14);
    MqDecoder coder(data + 18, size - 18, kGenericContexts + 3 * kIntegerContexts);
    IntegerDecoder heightDelta(coder, kGenericContexts);
    IntegerDecoder widthDelta(coder, kGenericContexts + kIntegerContexts);
    IntegerDecoder exportRun(coder, kGenericContexts + 2 * kIntegerContexts);
    std::vector<std::uint64_t> all = inputAreas;
    all.reserve(inputAreas.size() + newCount);
    std::int64_t height = 0;
    while (all.size() < inputAreas.size() + newCount) {
        const auto dh = heightDelta.Decode();
        if (!dh) return AreasRead::kNotRead;
        height += *dh;
        if (height <= 0 || height > kLargestSide) return AreasRead::kNotRead;
        std::int64_t width = 0;
        // A height class ends with the out-of-band value; one of no symbols would let a stream
        // go on without end.
        bool any = false;
        while (const auto dw = widthDelta.Decode()) {
            if (all.size() == inputAreas.size() + newCount) return AreasRead::kNotRead;
            width += *dw;
            if (width <= 0 || width > kLargestSide) return AreasRead::kNotRead;
            const std::uint64_t area = std::uint64_t(width) * std::uint64_t(height);
            if (area > pixelBudget) return AreasRead::kOverBudget;
            pixelBudget -= area;
            decodeSymbol(coder, std::uint32_t(width), std::uint32_t(height), at);
            all.push_back(area);
            any = true;
        }
        if (!any) return AreasRead::kNotRead;
    }
    // Runs of symbols, not exported and exported by turns, over the input symbols and the new.
    bool flag = false;
    std::size_t index = 0;
    while (index < all.size()) {
        const auto run = exportRun.Decode();
        if (!run || *run < 0 || std::uint64_t(*run) > all.size() - index) return AreasRead::kNotRead;
        if (*run == 0 && index > 0) return AreasRead::kNotRead;
        if (flag)
            exported.insert(exported.end(), all.begin() + std::ptrdiff_t(index),
                            all.begin() + std::ptrdiff_t(index + std::size_t(*run)));
        index += std::size_t(*run);
        flag = !flag;
    }
    if (exported.size() != exportedCount) return AreasRead::kNotRead;
    return AreasRead::kRead;
}

AreasRead ReadPaintedArea(const std::uint8_t* data, std::size_t size,
                          const std::vector<std::uint64_t>& symbolAreas, std::uint64_t& painted) {
    painted = 0;
    if (size < 2) return AreasRead::kNotRead;
    const unsigned flags = (unsigned(data[0]) << 8) | data[1];
    const bool huffman = flags & 0x0001;
    const bool refine = flags & 0x0002;
    const unsigned strips = 1u << ((flags >> 2) & 0x03);
    const bool refinementTemplate = flags & 0x8000;
    if (huffman || symbolAreas.empty()) return AreasRead::kNotRead;
    std::size_t at = 2;
    if (refine && !refinementTemplate) at += 4;
    if (size < at + 4) return AreasRead::kNotRead;
    const std::uint32_t instances = u32(data + at);
    at += 4;
    std::uint32_t codeLength = 0;
    while ((std::uint64_t(1) << codeLength) < symbolAreas.size()) ++codeLength;
    enum { kDt, kFs, kDs, kIt, kRi, kCount };
    const std::uint32_t idBase = kCount * kIntegerContexts;
    MqDecoder coder(data + at, size - at, idBase + (1u << codeLength));
    IntegerDecoder dt(coder, kDt * kIntegerContexts), fs(coder, kFs * kIntegerContexts),
        ds(coder, kDs * kIntegerContexts), it(coder, kIt * kIntegerContexts),
        ri(coder, kRi * kIntegerContexts);
    // The symbol ID: its bits from the first, each in the context of the bits before it.
    const auto symbolId = [&] {
        std::uint32_t prev = 1;
        for (std::uint32_t i = 0; i < codeLength; ++i)
            prev = (prev << 1) | std::uint32_t(coder.Decode(idBase + prev));
        return prev - (1u << codeLength);
    };
    if (!dt.Decode()) return AreasRead::kNotRead;  // the first strip's T
    // The instances of a strip follow its T and run to the out-of-band value; the positions do
    // not change what is decoded, so only the symbols are kept. As the decoder library, a strip
    // is not read on past one instance more than declared.
    std::uint64_t placed = 0;
    while (placed < instances) {
        if (!dt.Decode() || !fs.Decode()) return AreasRead::kNotRead;
        for (bool first = true;; first = false) {
            if (!first && (placed > instances || !ds.Decode())) break;
            if (strips > 1 && !it.Decode()) return AreasRead::kNotRead;
            const std::uint32_t id = symbolId();
            if (refine) {
                const auto refined = ri.Decode();
                if (!refined || *refined != 0) return AreasRead::kNotRead;
            }
            if (id >= symbolAreas.size()) return AreasRead::kNotRead;
            painted += symbolAreas[id];
            ++placed;
        }
    }
    return AreasRead::kRead;
}

}  // namespace plat::jbig2
