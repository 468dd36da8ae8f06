#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// What a text region paints, read before the decoder library runs: the sizes of the symbols
// arithmetic-coded symbol dictionaries export, and the symbols an arithmetic-coded text region
// places. The library tells neither, and a text region costs its instances times the sizes of
// the symbols they place, which a few hundred bytes can make thousands of pages' worth.
namespace plat::jbig2 {

enum class AreasRead {
    kRead,
    // Coded otherwise than read here (Huffman coding, refinement or aggregation, contexts carried
    // over from another dictionary, a template other than 0, a refined instance), or read
    // otherwise than the standard allows: what it paints is not known.
    kNotRead,
    // The symbols are larger together than the pixels allowed for them.
    kOverBudget,
};

// The area of each symbol a symbol dictionary exports (its input symbols, those of the
// dictionaries it refers to, before its new ones), from its segment data. Each new symbol is
// decoded to keep the arithmetic decoder in step, and its area is taken from `pixelBudget`.
AreasRead ReadExportedAreas(const std::uint8_t* data, std::size_t size,
                            const std::vector<std::uint64_t>& inputAreas, std::uint64_t& pixelBudget,
                            std::vector<std::uint64_t>& exported);

// The areas of the symbols a text region places, added up (each instance once), from its
// segment data after the region information; `symbolAreas` are the exported symbols of the
// dictionaries it refers to, in their order.
AreasRead ReadPaintedArea(const std::uint8_t* data, std::size_t size,
                          const std::vector<std::uint64_t>& symbolAreas, std::uint64_t& painted);

}  // namespace plat::jbig2
