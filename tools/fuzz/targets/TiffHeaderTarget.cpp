// TIFF headers and directory chains through the page counter, which decodes no image.
#include <string>

#include "ocr/TiffHeaderInfo.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

void fuzzTiffHeader(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("input.tif", data, size);
    const CTiffHeaderInfo info(path);
    FUZZ_CHECK(info.GetPageCount() >= 0);
    if (info.IsNotTiff()) FUZZ_CHECK(info.GetPageCount() == 0);
    if (size < 8) FUZZ_CHECK(info.GetPageCount() == 0 && !info.IsNotTiff());
    // Every directory but the last lies within the file, each at another offset.
    FUZZ_CHECK(static_cast<std::size_t>(info.GetPageCount()) <= size);
}

}  // namespace fuzz
