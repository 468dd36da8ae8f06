/*
 * Static helpers around single pages: one tags a FreeImage bitmap with its source resolution, two
 * recognise fax TIFF pages whose photometry is min-is-black, and one turns a registry setting into
 * the PDF display scale. The path form of the fax check opens the TIFF, asks the handle form and
 * closes it again. None of them keeps state between calls, and failures end in false, a default or
 * a log entry.
 */
#include "images/engine/ImageManager.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>

#include "images/engine/EngineLog.h"
#include "platform/reg/Registry.h"

namespace TzImage {

void CImageManager::SetOriginalRes(FIBITMAP* page, double resolution) {
    if (!page) return;
    FITAG* tag = FreeImage_CreateTag();
    if (!tag) {
        log::at(3, "ImageManager", __LINE__, __func__,
                "Failed to create FreeImage metadata tag. Original resolution could not be stored.");
        return;
    }
    FreeImage_SetTagKey(tag, "OriginalRes");
    FreeImage_SetTagType(tag, FIDT_DOUBLE);
    FreeImage_SetTagCount(tag, 1);
    // The length is in bytes, one 8-byte double. Type, count and length go in before the value
    // because FreeImage uses them to check and copy what the pointer refers to.
    FreeImage_SetTagLength(tag, 8);
    FreeImage_SetTagValue(tag, &resolution);
    FreeImage_SetMetadata(FIMD_CUSTOM, page, "OriginalRes", tag);
    // FreeImage_SetMetadata stores its own copy, so this tag is still ours to free.
    FreeImage_DeleteTag(tag);
}

bool CImageManager::IsMinIsBlackFaxPage(int page, struct tiff* file) {
    if (!file || page < 0) return false;
    // TIFFReadDirectory moves on by one directory, so the handle must stand at the first one, as
    // after TIFFOpen; page 2 takes two steps. The handle is left on the page reached.
    for (int directory = 0; directory < page; ++directory)
        if (!TIFFReadDirectory(file)) return false;
    std::uint16_t bits = 0, compression = 0, photometric = 0;
    if (!TIFFGetField(file, TIFFTAG_BITSPERSAMPLE, &bits)) return false;
    if (!TIFFGetField(file, TIFFTAG_COMPRESSION, &compression)) return false;
    if (!TIFFGetField(file, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    return bits == 1 && (compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4) &&
           photometric == PHOTOMETRIC_MINISBLACK;
}

bool CImageManager::IsMinIsBlackFaxPageInFile(int page, const char* path) {
    if (!path) return false;
    TIFF* file = TIFFOpen(path, "r");
    if (!file) return false;
    const bool result = IsMinIsBlackFaxPage(page, file);
    TIFFClose(file);
    return result;
}

float CImageManager::ReadPdfDisplayResScale() {
    double resolution = 96;
    plat::reg::Key key;
    // The transcript manager's key, not this program's settings root.
    if (plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .open("Software\\Tessaly\\Orvik Tessaly\\Settings\\Image", plat::reg::kRead | plat::reg::kWrite,
                  key) == plat::reg::kSuccess) {
        char text[33] = {};
        std::uint32_t type = 0, size = 32;
        if (key.queryValue("PDFDisplayResScale", &type, text, &size) == plat::reg::kSuccess &&
            (type == plat::reg::kTypeString || type == plat::reg::kTypeExpandString)) {
            // size is capped at 32, so the terminator lands at most on the last of the 33 bytes.
            text[size < 32 ? size : 32] = 0;
            resolution = std::atof(text);
            // Text without a number reads as 0 and becomes 36, a scale of 0.5. The negated test
            // also catches NaN. A missing value keeps 96, a scale of 1.33.
            if (!(resolution > 36)) resolution = 36;
        }
    }
    return float(resolution / 72.0);
}

}  // namespace TzImage
