#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the OCR targets: <corpus>/ocr_sax/ (OCR files made by our writer, both
// variants) and <corpus>/tiff_header/ (the libtiff-written files of <corpus>/tiff/, which must
// be written first, and hand-made headers and directory chains).
void ocrSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

}  // namespace seedgen
