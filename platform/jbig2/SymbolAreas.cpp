#include "platform/jbig2/SymbolAreas.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "platform/jbig2/MqCoder.h"

namespace plat::jbig2 {

// A packed bitmap, reading white outside.
struct SymbolBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> bits;

    SymbolBitmap(std::uint32_t w, std::uint32_t h)
        : width(w), height(h), stride((std::size_t(w) + 7) / 8), bits(stride * h, 0) {}
    std::uint32_t at(std::int64_t x, std::int64_t y) const {
        if (x < 0 || y < 0 || x >= std::int64_t(width) || y >= std::int64_t(height)) return 0;
        return (bits[std::size_t(y) * stride + std::size_t(x >> 3)] >> (7 - (x & 7))) & 1;
    }
    void set(std::uint32_t x, std::uint32_t y) {
        bits[std::size_t(y) * stride + (x >> 3)] |= std::uint8_t(0x80 >> (x & 7));
    }
};

namespace {

std::uint32_t u32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

constexpr std::uint32_t kIntegerContexts = 512;
constexpr std::uint32_t kGenericContexts = 1u << 16;
constexpr std::uint32_t kRefinementContexts = 1u << 13;
// A symbol's side, as far as the decoder library takes it.
constexpr std::int64_t kLargestSide = std::numeric_limits<std::int32_t>::max();
// Symbol IDs are coded in as many bits as the symbols before a segment need: past this many
// symbols their contexts alone would take megabytes. The decoder's symbol ceiling is far lower.
constexpr std::uint64_t kMostSymbols = std::uint64_t(1) << 20;

// The arithmetic coder's contexts of a dictionary or a text region: the generic bitmaps' (a
// dictionary's only), the refinement bitmaps', the integer decoders' in this order, and the
// symbol IDs' last.
enum IntegerField { kDh, kDw, kEx, kAi, kDt, kFs, kDs, kIt, kRi, kRdw, kRdh, kRdx, kRdy, kIntegerFields };
struct Contexts {
    std::uint32_t refinement;
    std::uint32_t integers;
    std::uint32_t ids;

    explicit Contexts(std::uint32_t generic)
        : refinement(generic),
          integers(generic + kRefinementContexts),
          ids(integers + kIntegerFields * kIntegerContexts) {}
    std::size_t count(std::uint32_t codeLength) const { return ids + (std::size_t(1) << codeLength); }
};

std::uint32_t codeLengthOf(std::uint64_t symbols) {
    std::uint32_t length = 0;
    while ((std::uint64_t(1) << length) < symbols) ++length;
    return length;
}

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

// A symbol's bitmap as a symbol dictionary codes it: a generic region of the dictionary's
// template and adaptive pixels without typical prediction, over contexts from 0 of the coder.
// The line above from x-3 to x+3, the one above it from x-2 to x+2 and the line itself from x-4
// to x-1 slide along, holding every pixel of the templates but the adaptive ones (template 0's
// nominal adaptive pixels too). The bits of a context stand in an order of their own: the
// contexts a dictionary hands on are read by this reader alone.
void decodeGeneric(MqDecoder& coder, SymbolBitmap& bitmap, unsigned genericTemplate, const std::int8_t* at) {
    static constexpr std::int8_t kNominal[8] = {3, -1, -3, -1, 2, -2, -2, -2};
    const bool nominal = genericTemplate == 0 && std::equal(at, at + 8, std::begin(kNominal));
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
        const std::int64_t row = y;
        std::uint32_t above = 0;
        for (int dx = 0; dx <= 3; ++dx) above = (above << 1) | bitmap.at(dx, row - 1);
        std::uint32_t twoAbove = 0;
        for (int dx = 0; dx <= 2; ++dx) twoAbove = (twoAbove << 1) | bitmap.at(dx, row - 2);
        std::uint32_t line = 0;
        for (std::uint32_t x = 0; x < bitmap.width; ++x) {
            const auto pixel = [&](int i) {
                return bitmap.at(std::int64_t(x) + at[2 * i], row + at[2 * i + 1]);
            };
            std::uint32_t cx;
            if (nominal) {
                cx = ((twoAbove & 0x1F) << 11) | ((above & 0x7F) << 4) | (line & 0xF);
            } else {
                switch (genericTemplate) {
                    case 0:
                        cx = (line & 0xF) | (pixel(0) << 4) | (((above >> 1) & 0x1F) << 5) |
                             (pixel(1) << 10) | (pixel(2) << 11) | (((twoAbove >> 1) & 0x7) << 12) |
                             (pixel(3) << 15);
                        break;
                    case 1:
                        cx = (line & 0x7) | (pixel(0) << 3) | (((above >> 1) & 0x1F) << 4) |
                             ((twoAbove & 0xF) << 9);
                        break;
                    case 2:
                        cx = (line & 0x3) | (pixel(0) << 2) | (((above >> 2) & 0xF) << 3) |
                             (((twoAbove >> 1) & 0x7) << 7);
                        break;
                    default:
                        cx = (line & 0xF) | (pixel(0) << 4) | (((above >> 2) & 0x1F) << 5);
                        break;
                }
            }
            const int bit = coder.Decode(cx);
            if (bit) bitmap.set(x, y);
            line = (line << 1) | std::uint32_t(bit);
            above = (above << 1) | bitmap.at(std::int64_t(x) + 4, row - 1);
            twoAbove = (twoAbove << 1) | bitmap.at(std::int64_t(x) + 3, row - 2);
        }
    }
}

// A refined bitmap: each pixel in the context of the pixels decoded before it and of the
// reference's around it, the reference moved by dx, dy; no typical prediction.
void decodeRefinement(MqDecoder& coder, std::uint32_t base, SymbolBitmap& bitmap,
                      const SymbolBitmap& reference, std::int64_t dx, std::int64_t dy,
                      unsigned refinementTemplate, const std::int8_t* at) {
    for (std::uint32_t y = 0; y < bitmap.height; ++y)
        for (std::uint32_t x = 0; x < bitmap.width; ++x) {
            const auto c = [&](std::int64_t ax, std::int64_t ay) {
                return bitmap.at(std::int64_t(x) + ax, std::int64_t(y) + ay);
            };
            const auto r = [&](std::int64_t ax, std::int64_t ay) {
                return reference.at(std::int64_t(x) - dx + ax, std::int64_t(y) - dy + ay);
            };
            const std::uint32_t cx =
                refinementTemplate == 0
                    ? c(-1, 0) | c(1, -1) << 1 | c(0, -1) << 2 | c(at[0], at[1]) << 3 | r(1, 1) << 4 |
                          r(0, 1) << 5 | r(-1, 1) << 6 | r(1, 0) << 7 | r(0, 0) << 8 | r(-1, 0) << 9 |
                          r(1, -1) << 10 | r(0, -1) << 11 | r(at[2], at[3]) << 12
                    : c(-1, 0) | c(1, -1) << 1 | c(0, -1) << 2 | c(-1, -1) << 3 | r(1, 1) << 4 |
                          r(0, 1) << 5 | r(1, 0) << 6 | r(0, 0) << 7 | r(-1, 0) << 8 | r(0, -1) << 9;
            if (coder.Decode(base + cx)) bitmap.set(x, y);
        }
}

// Draws `symbol` into `target` with its top left corner at left, top (combined by OR).
void paint(SymbolBitmap& target, const SymbolBitmap& symbol, std::int64_t left, std::int64_t top) {
    const std::int64_t x0 = std::max<std::int64_t>(0, -left);
    const std::int64_t x1 = std::min<std::int64_t>(symbol.width, std::int64_t(target.width) - left);
    const std::int64_t y0 = std::max<std::int64_t>(0, -top);
    const std::int64_t y1 = std::min<std::int64_t>(symbol.height, std::int64_t(target.height) - top);
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
            if (symbol.at(x, y)) target.set(std::uint32_t(left + x), std::uint32_t(top + y));
}

// How reading stopped.
enum class Stop { kEnd, kBroken, kOver, kRefused };

// The pixels read, refined ones apart, against a limit on their cost; each counted at least
// `least` (a symbol or instance of no pixels still costs its coding).
struct Tally {
    std::uint64_t limit = 0;
    std::uint64_t least = 0;
    std::uint64_t painted = 0;
    std::uint64_t refined = 0;

    std::uint64_t cost() const { return painted + (kRefinementWeight - 1) * refined; }
    bool Charge(std::uint64_t area, bool isRefined) {
        area = std::max(area, least);
        painted += area;
        if (isRefined) refined += area;
        return cost() <= limit;
    }
};

// What a text region's instances are read with, as its coding has them.
struct InstanceParams {
    std::uint64_t instances = 0;
    unsigned strips = 1;
    bool refine = false;
    std::int64_t dsOffset = 0;
    // The symbols placed: the first `symbolCount` of them.
    const std::vector<Symbol>* symbols = nullptr;
    std::size_t symbolCount = 0;
    // An aggregate symbol's bitmap, its instances drawn from the top left corner, not transposed
    // (null where only the sizes are counted); `targetKnown` turns false where a symbol drawn has
    // no pixels.
    SymbolBitmap* target = nullptr;
    bool targetKnown = true;
};

// The integers, symbol IDs and refinements of an arithmetic-coded text region or symbol
// dictionary.
class ArithmeticSource {
public:
    ArithmeticSource(MqDecoder& coder, const Contexts& contexts, std::uint32_t codeLength,
                     unsigned refinementTemplate, const std::int8_t* refinementAt)
        : m_coder(coder),
          m_contexts(contexts),
          m_codeLength(codeLength),
          m_template(refinementTemplate),
          m_at(refinementAt) {
        for (std::uint32_t i = 0; i < kIntegerFields; ++i)
            m_integers.emplace_back(coder, contexts.integers + i * kIntegerContexts);
    }
    IntegerDecoder& Decoder(IntegerField field) { return m_integers[field]; }

    bool Integer(IntegerField field, std::int64_t& value) {
        const auto decoded = m_integers[field].Decode();
        if (decoded) value = *decoded;
        return bool(decoded);
    }
    // The end of a strip: the out-of-band value.
    bool Separation(std::int64_t& value, bool& outOfBand) {
        const auto decoded = m_integers[kDs].Decode();
        outOfBand = !decoded;
        if (decoded) value = *decoded;
        return true;
    }
    bool Strip(unsigned, std::int64_t& value) { return Integer(kIt, value); }
    bool Id(std::uint32_t& id) {
        std::uint32_t prev = 1;
        for (std::uint32_t i = 0; i < m_codeLength; ++i)
            prev = (prev << 1) | std::uint32_t(m_coder.Decode(m_contexts.ids + prev));
        id = prev - (1u << m_codeLength);
        return true;
    }
    bool Refined(bool& refined) {
        std::int64_t value = 0;
        if (!Integer(kRi, value)) return false;
        refined = value != 0;
        return true;
    }
    // The refined bitmap, decoded to keep the coder in step: it needs its reference's pixels.
    Stop Refine(const Symbol& reference, std::uint32_t width, std::uint32_t height, std::int64_t dx,
                std::int64_t dy, std::shared_ptr<const SymbolBitmap>& pixels, std::string& why) {
        if (!reference.pixels) {
            why =
                "it refines a symbol of a Huffman-coded dictionary, whose bitmaps are not read before "
                "decoding";
            return Stop::kRefused;
        }
        auto bitmap = std::make_shared<SymbolBitmap>(width, height);
        decodeRefinement(m_coder, m_contexts.refinement, *bitmap, *reference.pixels, dx, dy, m_template,
                         m_at);
        pixels = std::move(bitmap);
        return Stop::kEnd;
    }
    // The rest of a refined instance after its four sizes: nothing more in this coding.
    bool RefinementSize(std::uint64_t&) { return true; }

private:
    MqDecoder& m_coder;
    Contexts m_contexts;
    std::uint32_t m_codeLength;
    unsigned m_template;
    const std::int8_t* m_at;
    std::vector<IntegerDecoder> m_integers;
};

// The same of a Huffman-coded one: each integer of its table, refined bitmaps stepped over.
class HuffmanSource {
public:
    // The tables of the fields kDt to kRdy, and of the refined bitmaps' sizes.
    struct Tables {
        const HuffmanTable* dt;
        const HuffmanTable* fs;
        const HuffmanTable* ds;
        const HuffmanTable* rdw;
        const HuffmanTable* rdh;
        const HuffmanTable* rdx;
        const HuffmanTable* rdy;
        const HuffmanTable* size;
    };
    // Symbol IDs of the table given, or where null of `codeLength` bits each.
    HuffmanSource(BitReader& bits, const Tables& tables, const HuffmanTable* ids, std::uint32_t codeLength)
        : m_bits(bits), m_tables(tables), m_ids(ids), m_codeLength(codeLength) {}

    bool Integer(IntegerField field, std::int64_t& value) {
        const HuffmanTable* table = field == kDt    ? m_tables.dt
                                    : field == kFs  ? m_tables.fs
                                    : field == kRdw ? m_tables.rdw
                                    : field == kRdh ? m_tables.rdh
                                    : field == kRdx ? m_tables.rdx
                                                    : m_tables.rdy;
        return table->Decode(m_bits, value) == HuffmanTable::Read::kValue;
    }
    bool Separation(std::int64_t& value, bool& outOfBand) {
        const HuffmanTable::Read read = m_tables.ds->Decode(m_bits, value);
        outOfBand = read == HuffmanTable::Read::kOutOfBand;
        return read != HuffmanTable::Read::kFailed;
    }
    bool Strip(unsigned logStrips, std::int64_t& value) {
        std::uint32_t bits = 0;
        if (!m_bits.Read(int(logStrips), bits)) return false;
        value = bits;
        return true;
    }
    bool Id(std::uint32_t& id) {
        if (!m_ids) return m_bits.Read(int(m_codeLength), id);
        std::int64_t value = 0;
        if (m_ids->Decode(m_bits, value) != HuffmanTable::Read::kValue) return false;
        id = std::uint32_t(value);
        return true;
    }
    bool Refined(bool& refined) {
        std::uint32_t bit = 0;
        if (!m_bits.Read(1, bit)) return false;
        refined = bit;
        return true;
    }
    // The refined bitmap stands in the bytes its size gives: stepped over, its pixels not known.
    Stop Refine(const Symbol&, std::uint32_t, std::uint32_t, std::int64_t, std::int64_t,
                std::shared_ptr<const SymbolBitmap>& pixels, std::string&) {
        pixels.reset();
        std::int64_t size = 0;
        if (m_tables.size->Decode(m_bits, size) != HuffmanTable::Read::kValue || size < 0)
            return Stop::kBroken;
        m_bits.SkipToByte();
        return m_bits.SkipBytes(std::uint64_t(size)) ? Stop::kEnd : Stop::kBroken;
    }

private:
    BitReader& m_bits;
    Tables m_tables;
    const HuffmanTable* m_ids;
    std::uint32_t m_codeLength;
};

// A text region's instances, strip by strip, as the decoder library reads them: the positions
// do not change what is read next, so only an aggregate symbol draws them. As the library, a
// strip is not read on past one instance more than declared, and an instance of a symbol ID
// beyond the symbols is passed over.
template <class Source>
Stop readInstances(Source& source, InstanceParams& p, Tally& tally, std::string& why) {
    const unsigned logStrips = p.strips == 8 ? 3 : p.strips == 4 ? 2 : p.strips == 2 ? 1 : 0;
    std::int64_t dt = 0;
    if (!source.Integer(kDt, dt)) return Stop::kBroken;
    std::int64_t stripT = -dt * p.strips;
    std::int64_t firstS = 0;
    std::uint64_t placed = 0;
    while (placed < p.instances) {
        if (!source.Integer(kDt, dt)) return Stop::kBroken;
        stripT += dt * p.strips;
        std::int64_t s = 0;
        for (bool first = true;; first = false) {
            if (first) {
                std::int64_t firstStep = 0;
                if (!source.Integer(kFs, firstStep)) return Stop::kBroken;
                firstS += firstStep;
                s = firstS;
            } else {
                if (placed > p.instances) break;
                std::int64_t step = 0;
                bool outOfBand = false;
                if (!source.Separation(step, outOfBand)) return Stop::kBroken;
                if (outOfBand) break;
                s += step + p.dsOffset;
            }
            std::int64_t t = 0;
            if (p.strips > 1 && !source.Strip(logStrips, t)) return Stop::kBroken;
            std::uint32_t id = 0;
            if (!source.Id(id)) return Stop::kBroken;
            if (id >= p.symbolCount) {
                if (!tally.Charge(0, false)) return Stop::kOver;
                ++placed;
                continue;
            }
            bool refined = false;
            if (p.refine && !source.Refined(refined)) return Stop::kBroken;
            const Symbol& symbol = (*p.symbols)[id];
            std::int64_t width = symbol.width;
            std::int64_t height = symbol.height;
            std::shared_ptr<const SymbolBitmap> pixels = symbol.pixels;
            if (refined) {
                std::int64_t dw = 0, dh = 0, dx = 0, dy = 0;
                if (!source.Integer(kRdw, dw) || !source.Integer(kRdh, dh) || !source.Integer(kRdx, dx) ||
                    !source.Integer(kRdy, dy))
                    return Stop::kBroken;
                width += dw;
                height += dh;
                if (width < 0 || height < 0 || width > kLargestSide || height > kLargestSide)
                    return Stop::kBroken;
                if (!tally.Charge(std::uint64_t(width) * std::uint64_t(height), true)) return Stop::kOver;
                if (const Stop stop = source.Refine(symbol, std::uint32_t(width), std::uint32_t(height),
                                                    (dw >> 1) + dx, (dh >> 1) + dy, pixels, why);
                    stop != Stop::kEnd)
                    return stop;
            } else if (!tally.Charge(std::uint64_t(width) * std::uint64_t(height), false)) {
                return Stop::kOver;
            }
            if (p.target) {
                if (pixels)
                    paint(*p.target, *pixels, s, stripT + t);
                else
                    p.targetKnown = false;
            }
            s += width - 1;
            ++placed;
        }
    }
    return Stop::kEnd;
}

// The standard table a field's selector names, or the next custom one for the selector `custom`;
// null where neither is there (`why` then says why).
const HuffmanTable* tableOf(unsigned selector, std::initializer_list<int> standard, unsigned custom,
                            const std::vector<const HuffmanTable*>& tables,
                            const std::vector<std::string>& tableWhy, std::size_t& nextCustom,
                            std::string& why) {
    if (selector == custom) {
        if (nextCustom >= tables.size()) {
            why = "it names a custom Huffman table of a table segment it does not refer to";
            return nullptr;
        }
        const std::size_t at = nextCustom++;
        if (!tables[at]) why = "it refers to " + tableWhy[at];
        return tables[at];
    }
    if (selector >= standard.size()) {
        why = "it names Huffman table selector " + std::to_string(selector) +
              ", which the standard does not define";
        return nullptr;
    }
    return &HuffmanTable::Standard(*(standard.begin() + selector));
}

}  // namespace

DictionaryRead ReadSymbolDictionary(const std::uint8_t* data, std::size_t size, const DictionaryInput& input,
                                    ReadBudget& budget) {
    DictionaryRead result;
    const auto broken = [&result]() -> DictionaryRead& {
        result.broken = true;
        result.exported.clear();
        return result;
    };
    if (size < 2) return broken();
    const unsigned flags = (unsigned(data[0]) << 8) | data[1];
    const bool huffman = flags & 0x0001;
    const bool refineAggregate = flags & 0x0002;
    const bool contextUsed = !huffman && (flags & 0x0100);
    const bool contextRetained = !huffman && (flags & 0x0200);
    const unsigned genericTemplate = (flags >> 10) & 0x03;
    const unsigned refinementTemplate = (flags >> 12) & 0x01;
    std::size_t at = 2;
    std::int8_t genericAt[8] = {};
    if (!huffman) {
        const std::size_t count = genericTemplate == 0 ? 8 : 2;
        if (size < at + count) return broken();
        for (std::size_t i = 0; i < count; ++i) genericAt[i] = std::int8_t(data[at + i]);
        at += count;
    }
    std::int8_t refinementAt[4] = {};
    if (refineAggregate && refinementTemplate == 0) {
        if (size < at + 4) return broken();
        for (std::size_t i = 0; i < 4; ++i) refinementAt[i] = std::int8_t(data[at + i]);
        at += 4;
    }
    if (size < at + 8) return broken();
    const std::uint32_t exportedCount = u32(data + at);
    const std::uint32_t newCount = u32(data + at + 4);
    at += 8;
    const std::uint64_t total = std::uint64_t(input.symbols.size()) + newCount;
    if (total > kMostSymbols) {
        result.outcome = AreasRead::kRefused;
        result.why = "it declares " + std::to_string(newCount) + " new symbols after " +
                     std::to_string(input.symbols.size()) + " input symbols";
        return result;
    }
    if (contextUsed && !input.contexts) {
        result.outcome = AreasRead::kRefused;
        result.why = "it takes over the coding contexts of a dictionary that did not retain them";
        return result;
    }

    Tally tally{budget.pixels, 1};
    std::uint64_t keptBytes = 0;
    // New symbols keep their pixels where a refinement may read them: in this dictionary when it
    // refines or aggregates by arithmetic coding, after it where its caller asks.
    const bool keepNew = input.keepPixels || (!huffman && refineAggregate);
    std::vector<Symbol> all = input.symbols;
    all.reserve(std::size_t(total));
    const auto keep = [&](std::shared_ptr<const SymbolBitmap> pixels, Symbol& symbol) {
        if (!keepNew || !pixels) return true;
        keptBytes += pixels->bits.size();
        if (keptBytes > budget.bytes) return false;
        symbol.pixels = std::move(pixels);
        return true;
    };
    const auto finish = [&](Stop stop) -> DictionaryRead& {
        result.cost = tally.cost();
        budget.pixels -= std::min(budget.pixels, result.cost);
        if (stop == Stop::kOver) result.outcome = AreasRead::kOverPixels;
        if (stop == Stop::kRefused) result.outcome = AreasRead::kRefused;
        if (stop == Stop::kBroken) broken();
        if (stop != Stop::kEnd || !input.keepPixels)
            for (Symbol& symbol : result.exported) symbol.pixels.reset();
        if (result.outcome == AreasRead::kRead) budget.bytes -= std::min(budget.bytes, keptBytes);
        return result;
    };
    const auto overBytes = [&]() -> DictionaryRead& {
        result.outcome = AreasRead::kOverBytes;
        return finish(Stop::kEnd);
    };

    // The exported symbols: runs of symbols not exported and exported by turns, over the input
    // symbols and the new; each run read with `run`. A zero run passes the turn on; the runs are
    // as many as two per symbol at most, as the decoder library reads no more either.
    const auto exportRuns = [&](auto&& run) -> Stop {
        bool flag = false;
        std::size_t index = 0;
        std::size_t runs = 0;
        while (index < all.size()) {
            std::int64_t length = 0;
            if (!run(length) || length < 0 || std::uint64_t(length) > all.size() - index ||
                ++runs > 2 * all.size() + 2)
                return Stop::kBroken;
            if (flag) {
                if (result.exported.size() + std::size_t(length) > exportedCount) return Stop::kBroken;
                result.exported.insert(result.exported.end(), all.begin() + std::ptrdiff_t(index),
                                       all.begin() + std::ptrdiff_t(index + std::size_t(length)));
            }
            index += std::size_t(length);
            flag = !flag;
        }
        return Stop::kEnd;
    };

    if (huffman) {
        std::size_t nextCustom = 0;
        std::string why;
        const unsigned dhSelector = (flags >> 2) & 0x03, dwSelector = (flags >> 4) & 0x03;
        const unsigned sizeSelector = (flags >> 6) & 0x01, aggregateSelector = (flags >> 7) & 0x01;
        const HuffmanTable* heights =
            tableOf(dhSelector, {4, 5}, 3, input.tables, input.tableWhy, nextCustom, why);
        const HuffmanTable* widths =
            tableOf(dwSelector, {2, 3}, 3, input.tables, input.tableWhy, nextCustom, why);
        const HuffmanTable* sizes =
            tableOf(sizeSelector, {1}, 1, input.tables, input.tableWhy, nextCustom, why);
        const HuffmanTable* instanceCounts =
            tableOf(aggregateSelector, {1}, 1, input.tables, input.tableWhy, nextCustom, why);
        // The decoder library does not decode a dictionary whose tables it cannot find either;
        // a table of a field the dictionary does not use is not looked for here.
        if (!heights || !widths || (refineAggregate ? !instanceCounts : !sizes)) return finish(Stop::kBroken);
        BitReader bits(data + at, size - at);
        const std::uint32_t codeLength = std::max<std::uint32_t>(1, codeLengthOf(total));
        const HuffmanSource::Tables aggregateTables{&HuffmanTable::Standard(11), &HuffmanTable::Standard(6),
                                                    &HuffmanTable::Standard(8),  &HuffmanTable::Standard(15),
                                                    &HuffmanTable::Standard(15), &HuffmanTable::Standard(15),
                                                    &HuffmanTable::Standard(15), &HuffmanTable::Standard(1)};
        HuffmanSource source(bits, aggregateTables, nullptr, codeLength);
        std::int64_t height = 0;
        while (all.size() < total) {
            std::int64_t dh = 0;
            if (heights->Decode(bits, dh) != HuffmanTable::Read::kValue) return finish(Stop::kBroken);
            height += dh;
            if (height < 0 || height > kLargestSide) return finish(Stop::kBroken);
            if (!tally.Charge(0, false)) return finish(Stop::kOver);
            std::int64_t width = 0;
            std::uint64_t classWidth = 0;
            for (;;) {
                std::int64_t dw = 0;
                const HuffmanTable::Read read = widths->Decode(bits, dw);
                if (read == HuffmanTable::Read::kOutOfBand) break;
                if (read == HuffmanTable::Read::kFailed || all.size() == total) return finish(Stop::kBroken);
                width += dw;
                if (width < 0 || width > kLargestSide) return finish(Stop::kBroken);
                const std::uint64_t area = std::uint64_t(width) * std::uint64_t(height);
                if (!refineAggregate) {
                    // Its pixels stand in the height class's collective bitmap after the class.
                    if (!tally.Charge(area, false)) return finish(Stop::kOver);
                    classWidth += std::uint64_t(width);
                } else {
                    std::int64_t instances = 0;
                    if (instanceCounts->Decode(bits, instances) != HuffmanTable::Read::kValue ||
                        instances < 1)
                        return finish(Stop::kBroken);
                    if (instances == 1) {
                        std::uint32_t id = 0;
                        std::int64_t dx = 0, dy = 0;
                        if (!bits.Read(int(codeLength), id) || id >= all.size() ||
                            HuffmanTable::Standard(15).Decode(bits, dx) != HuffmanTable::Read::kValue ||
                            HuffmanTable::Standard(15).Decode(bits, dy) != HuffmanTable::Read::kValue)
                            return finish(Stop::kBroken);
                        if (!tally.Charge(area, true)) return finish(Stop::kOver);
                        std::shared_ptr<const SymbolBitmap> none;
                        if (source.Refine(all[id], 0, 0, 0, 0, none, why) != Stop::kEnd)
                            return finish(Stop::kBroken);
                    } else {
                        if (!tally.Charge(area, false)) return finish(Stop::kOver);
                        InstanceParams params;
                        params.instances = std::uint64_t(instances);
                        params.refine = true;
                        params.symbols = &all;
                        params.symbolCount = all.size();
                        if (const Stop stop = readInstances(source, params, tally, why); stop != Stop::kEnd)
                            return finish(stop);
                    }
                }
                all.push_back(Symbol{std::uint32_t(width), std::uint32_t(height), nullptr});
            }
            if (!refineAggregate) {
                // The collective bitmap: its size in bytes, 0 for one stored uncompressed.
                std::int64_t bytes = 0;
                if (sizes->Decode(bits, bytes) != HuffmanTable::Read::kValue || bytes < 0)
                    return finish(Stop::kBroken);
                const std::uint64_t stored =
                    bytes ? std::uint64_t(bytes) : (classWidth + 7) / 8 * std::uint64_t(height);
                if (!bits.SkipBytes(stored)) return finish(Stop::kBroken);
            }
        }
        const Stop stop = exportRuns([&](std::int64_t& length) {
            return HuffmanTable::Standard(1).Decode(bits, length) == HuffmanTable::Read::kValue;
        });
        return finish(stop);
    }

    const std::uint32_t codeLength = codeLengthOf(total);
    const Contexts contexts(kGenericContexts);
    MqDecoder coder(data + at, size - at, contexts.count(codeLength));
    if (contextUsed) {
        coder.SetStates(0, input.contexts->generic);
        coder.SetStates(contexts.refinement, input.contexts->refinement);
    }
    ArithmeticSource source(coder, contexts, codeLength, refinementTemplate, refinementAt);
    IntegerDecoder& heightDelta = source.Decoder(kDh);
    IntegerDecoder& widthDelta = source.Decoder(kDw);
    IntegerDecoder& exportRun = source.Decoder(kEx);
    IntegerDecoder& instanceCount = source.Decoder(kAi);
    std::int64_t height = 0;
    while (all.size() < total) {
        const auto dh = heightDelta.Decode();
        if (!dh) return finish(Stop::kBroken);
        height += *dh;
        if (height < 0 || height > kLargestSide) return finish(Stop::kBroken);
        // A height class of no symbols costs its coding: without a charge a stream could go on
        // with empty classes without end.
        if (!tally.Charge(0, false)) return finish(Stop::kOver);
        std::int64_t width = 0;
        while (const auto dw = widthDelta.Decode()) {
            if (all.size() == total) return finish(Stop::kBroken);
            width += *dw;
            if (width < 0 || width > kLargestSide) return finish(Stop::kBroken);
            const std::uint64_t area = std::uint64_t(width) * std::uint64_t(height);
            Symbol symbol{std::uint32_t(width), std::uint32_t(height), nullptr};
            std::shared_ptr<const SymbolBitmap> pixels;
            if (!refineAggregate) {
                if (!tally.Charge(area, false)) return finish(Stop::kOver);
                auto bitmap = std::make_shared<SymbolBitmap>(symbol.width, symbol.height);
                decodeGeneric(coder, *bitmap, genericTemplate, genericAt);
                pixels = std::move(bitmap);
            } else {
                const auto instances = instanceCount.Decode();
                if (!instances || *instances < 1) return finish(Stop::kBroken);
                if (*instances == 1) {
                    std::uint32_t id = 0;
                    std::int64_t dx = 0, dy = 0;
                    source.Id(id);
                    if (!source.Integer(kRdx, dx) || !source.Integer(kRdy, dy) || id >= all.size())
                        return finish(Stop::kBroken);
                    if (!tally.Charge(area, true)) return finish(Stop::kOver);
                    if (const Stop stop =
                            source.Refine(all[id], symbol.width, symbol.height, dx, dy, pixels, result.why);
                        stop != Stop::kEnd)
                        return finish(stop);
                } else {
                    if (!tally.Charge(area, false)) return finish(Stop::kOver);
                    auto bitmap = std::make_shared<SymbolBitmap>(symbol.width, symbol.height);
                    InstanceParams params;
                    params.instances = std::uint64_t(*instances);
                    params.refine = true;
                    params.symbols = &all;
                    params.symbolCount = all.size();
                    params.target = bitmap.get();
                    if (const Stop stop = readInstances(source, params, tally, result.why);
                        stop != Stop::kEnd)
                        return finish(stop);
                    if (params.targetKnown) pixels = std::move(bitmap);
                }
            }
            if (!keep(std::move(pixels), symbol)) return overBytes();
            all.push_back(std::move(symbol));
        }
    }
    if (const Stop stop = exportRuns([&](std::int64_t& length) {
            const auto run = exportRun.Decode();
            if (run) length = *run;
            return bool(run);
        });
        stop != Stop::kEnd)
        return finish(stop);
    if (contextRetained && input.keepContexts) {
        auto retained = std::make_shared<RetainedContexts>();
        retained->generic = coder.States(0, kGenericContexts);
        retained->refinement = coder.States(contexts.refinement, kRefinementContexts);
        keptBytes += retained->generic.size() + retained->refinement.size();
        if (keptBytes > budget.bytes) return overBytes();
        result.retained = std::move(retained);
    }
    return finish(Stop::kEnd);
}

TextRegionRead ReadTextRegion(const std::uint8_t* data, std::size_t size, const std::vector<Symbol>& symbols,
                              const std::vector<const HuffmanTable*>& tables,
                              const std::vector<std::string>& tableWhy, std::uint64_t limit) {
    TextRegionRead result;
    Tally tally{limit, 0};
    const auto finish = [&](Stop stop) -> TextRegionRead& {
        result.painted = tally.painted;
        result.refined = tally.refined;
        if (stop == Stop::kOver) result.outcome = AreasRead::kOverPixels;
        if (stop == Stop::kRefused) result.outcome = AreasRead::kRefused;
        return result;
    };
    if (size < 2) return finish(Stop::kBroken);
    const unsigned flags = (unsigned(data[0]) << 8) | data[1];
    const bool huffman = flags & 0x0001;
    const bool refine = flags & 0x0002;
    const unsigned logStrips = (flags >> 2) & 0x03;
    const std::int64_t dsOffset = ((flags >> 10) & 0x1F) >= 0x10 ? std::int64_t((flags >> 10) & 0x1F) - 32
                                                                 : std::int64_t((flags >> 10) & 0x1F);
    const unsigned refinementTemplate = (flags >> 15) & 0x01;
    std::size_t at = 2;
    unsigned huffmanFlags = 0;
    if (huffman) {
        if (size < at + 2) return finish(Stop::kBroken);
        huffmanFlags = (unsigned(data[at]) << 8) | data[at + 1];
        at += 2;
    }
    std::int8_t refinementAt[4] = {};
    if (refine && refinementTemplate == 0) {
        if (size < at + 4) return finish(Stop::kBroken);
        for (std::size_t i = 0; i < 4; ++i) refinementAt[i] = std::int8_t(data[at + i]);
        at += 4;
    }
    if (size < at + 4) return finish(Stop::kBroken);
    InstanceParams params;
    params.instances = u32(data + at);
    params.strips = 1u << logStrips;
    params.refine = refine;
    params.dsOffset = dsOffset;
    params.symbols = &symbols;
    params.symbolCount = symbols.size();
    at += 4;
    if (symbols.size() > kMostSymbols) {
        result.why = "it refers to " + std::to_string(symbols.size()) + " symbols";
        return finish(Stop::kRefused);
    }
    if (!huffman) {
        const std::uint32_t codeLength = codeLengthOf(symbols.size());
        const Contexts contexts(0);
        MqDecoder coder(data + at, size - at, contexts.count(codeLength));
        ArithmeticSource source(coder, contexts, codeLength, refinementTemplate, refinementAt);
        return finish(readInstances(source, params, tally, result.why));
    }
    // The tables of the first strip's T and each strip's, of the first instance's S and each
    // next one's, and of the refinements' sizes; custom ones in this order.
    std::size_t nextCustom = 0;
    std::string why;
    HuffmanSource::Tables chosen{};
    const struct {
        const HuffmanTable** table;
        unsigned selector;
        std::initializer_list<int> standard;
        unsigned custom;
    } fields[] = {
        {&chosen.fs, huffmanFlags & 0x03, {6, 7}, 3},
        {&chosen.ds, (huffmanFlags >> 2) & 0x03, {8, 9, 10}, 3},
        {&chosen.dt, (huffmanFlags >> 4) & 0x03, {11, 12, 13}, 3},
        {&chosen.rdw, (huffmanFlags >> 6) & 0x03, {14, 15}, 3},
        {&chosen.rdh, (huffmanFlags >> 8) & 0x03, {14, 15}, 3},
        {&chosen.rdx, (huffmanFlags >> 10) & 0x03, {14, 15}, 3},
        {&chosen.rdy, (huffmanFlags >> 12) & 0x03, {14, 15}, 3},
        {&chosen.size, (huffmanFlags >> 14) & 0x01, {1}, 1},
    };
    for (const auto& field : fields) {
        *field.table =
            tableOf(field.selector, field.standard, field.custom, tables, tableWhy, nextCustom, why);
        // The decoder library does not decode a region whose tables it cannot find either; the
        // refinements' tables of a region that refines nothing are not looked for here.
        if (!*field.table && refine) return finish(Stop::kBroken);
        if (!*field.table && field.table != &chosen.fs && field.table != &chosen.ds &&
            field.table != &chosen.dt)
            *field.table = &HuffmanTable::Standard(15);
        else if (!*field.table)
            return finish(Stop::kBroken);
    }
    // The symbol IDs' code lengths, coded with run codes whose own lengths come first.
    BitReader bits(data + at, size - at);
    std::vector<std::uint8_t> runLengths(35);
    for (std::uint8_t& length : runLengths) {
        std::uint32_t value = 0;
        if (!bits.Read(4, value)) return finish(Stop::kBroken);
        length = std::uint8_t(value);
    }
    const HuffmanTable runCodes = HuffmanTable::OfLengths(runLengths);
    std::vector<std::uint8_t> lengths;
    lengths.reserve(symbols.size());
    while (lengths.size() < symbols.size()) {
        std::int64_t code = 0;
        if (runCodes.Decode(bits, code) != HuffmanTable::Read::kValue) return finish(Stop::kBroken);
        std::uint32_t extra = 0;
        std::size_t repeat = 1;
        std::uint8_t length = std::uint8_t(code);
        if (code == 32) {
            if (lengths.empty() || !bits.Read(2, extra)) return finish(Stop::kBroken);
            repeat = extra + 3;
            length = lengths.back();
        } else if (code == 33 || code == 34) {
            if (!bits.Read(code == 33 ? 3 : 7, extra)) return finish(Stop::kBroken);
            repeat = extra + (code == 33 ? 3 : 11);
            length = 0;
        }
        if (repeat > symbols.size() - lengths.size()) return finish(Stop::kBroken);
        lengths.insert(lengths.end(), repeat, length);
    }
    bits.SkipToByte();
    const HuffmanTable ids = HuffmanTable::OfLengths(lengths);
    HuffmanSource source(bits, chosen, &ids, 0);
    return finish(readInstances(source, params, tally, result.why));
}

}  // namespace plat::jbig2
