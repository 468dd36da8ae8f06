// The BMP/DIB file reader and the drawing of what it read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/imaging/DibApi.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

void fuzzDib(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    HDIB dib = ReadDIBFile(workspace.writeInput("input.bmp", data, size));
    if (!dib) return;
    DibInfoHeader header;
    FUZZ_CHECK(GetDIBHeader(dib, header));

    DibCanvas canvas(16, 16, 0x123456);
    const std::int64_t height = std::min<std::int64_t>(std::llabs(std::int64_t{header.height}), INT32_MAX);
    const DibRect whole{0, 0, header.width, static_cast<int>(height)};
    for (std::uint32_t operation : {kRopSrcCopy, kRopSrcPaint, kRopSrcAnd, kRopSrcInvert})
        DrawDIBToRect(canvas, DibRect{0, 0, 16, 16}, dib, whole, operation);
    DrawDIBToRect(canvas, DibRect{-5, 3, 40, 9}, dib, DibRect{-2, -2, 3, 70000}, kRopSrcCopy);
    DrawDIBToRect(canvas, DibRect{8, 8, 2, 2}, dib, DibRect{1, 1, 0, 0}, kRopSrcCopy);

    // What was read is written out and must read back as the same block.
    HDIB copy = CopyHandle(dib);
    FUZZ_CHECK(copy && *copy == *dib);
    const std::string saved = (workspace.inputFolder() / "saved.bmp").string();
    if (SaveDIBFile(dib, saved)) {
        HDIB again = ReadDIBFile(saved);
        FUZZ_CHECK(again && *again == *dib);
    }
}

}  // namespace fuzz
