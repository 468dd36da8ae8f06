#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/jbig2/Huffman.h"

// What symbol dictionaries and text regions cost the decoder library, read before it runs: the
// sizes of the symbols a dictionary decodes and exports, and the symbols a text region's
// instances place. The library tells neither, and a few hundred bytes can make a dictionary or a
// text region thousands of pages' worth. Both codings are read: arithmetic coding by decoding
// the bitmaps (the coder's state depends on them), Huffman coding by its sizes alone (bitmaps
// stand in counted bytes and are stepped over).
namespace plat::jbig2 {

// A refined pixel is decoded with the reference bitmap's pixels in its context: it costs about
// three times a pixel decoded otherwise, and counts so.
inline constexpr std::uint64_t kRefinementWeight = 3;

struct SymbolBitmap;

struct Symbol {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Its pixels where a refinement read later may need them and they were decoded; null
    // otherwise (Huffman-coded bitmaps are not decoded).
    std::shared_ptr<const SymbolBitmap> pixels;
};

// The arithmetic coding contexts of a dictionary's generic and refinement bitmaps, which it may
// hand on to the next dictionary.
struct RetainedContexts {
    std::vector<std::uint8_t> generic;
    std::vector<std::uint8_t> refinement;
};

// What reading may still take: pixels decoded (refined ones weighted, each symbol and instance
// at least one) and bytes of pixels and contexts kept for what is read after.
struct ReadBudget {
    std::uint64_t pixels = 0;
    std::uint64_t bytes = 0;
};

enum class AreasRead {
    // Read to its end, or to where its data break off as the decoder library stops there.
    kRead,
    kOverPixels,
    kOverBytes,
    // Coded so that what it paints cannot be known before decoding; `why` says how.
    kRefused,
};

struct DictionaryInput {
    std::vector<Symbol> symbols;  // those of the dictionaries it refers to, in their order
    // The tables of the table segments it refers to, in their order; null for one unusable, with
    // its reason in `tableWhy`.
    std::vector<const HuffmanTable*> tables;
    std::vector<std::string> tableWhy;
    // Those of the last dictionary it refers to, where that one retained them.
    const RetainedContexts* contexts = nullptr;
    bool keepPixels = false;    // its exported symbols' pixels are kept
    bool keepContexts = false;  // its contexts are kept where it retains them
};

struct DictionaryRead {
    AreasRead outcome = AreasRead::kRead;
    std::string why;
    std::uint64_t cost = 0;  // what decoding it costs, in pixels
    // Its data broke off before its exported symbols: the decoder library exports none.
    bool broken = false;
    std::vector<Symbol> exported;
    std::shared_ptr<const RetainedContexts> retained;
};

// A symbol dictionary segment's data; the cost is taken from `budget`.
DictionaryRead ReadSymbolDictionary(const std::uint8_t* data, std::size_t size, const DictionaryInput& input,
                                    ReadBudget& budget);

struct TextRegionRead {
    AreasRead outcome = AreasRead::kRead;
    std::string why;
    std::uint64_t painted = 0;  // the pixels of the symbols its instances place
    std::uint64_t refined = 0;  // of those, the pixels of refined instances
    // What decoding it costs, in pixels: its refined pixels weighted.
    std::uint64_t cost() const { return painted + (kRefinementWeight - 1) * refined; }
};

// A text region segment's data after its region information, the symbols of the dictionaries it
// refers to and the tables of the table segments it refers to (as for a dictionary). Reading
// stops once the cost passes `limit` (kOverPixels): refined instances' bitmaps are decoded to
// follow the arithmetic coder only within it.
TextRegionRead ReadTextRegion(const std::uint8_t* data, std::size_t size, const std::vector<Symbol>& symbols,
                              const std::vector<const HuffmanTable*>& tables,
                              const std::vector<std::string>& tableWhy, std::uint64_t limit);

}  // namespace plat::jbig2
