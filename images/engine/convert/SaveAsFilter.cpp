/*
 * Builds the file dialog's save-as filter from FreeImage's format tables and classifies image
 * files by name. Formats are looked up from the names alone, so the files need not exist.
 */
#include "images/engine/convert/SaveAsFilter.h"

#include <FreeImage.h>

#include <algorithm>

#include "foundation/text/ImageTypes.h"

std::string BuildSaveAsFilter(const std::vector<std::string>& names,
                              std::vector<std::string>& firstExtensions) {
    std::string filter;
    firstExtensions.clear();
    for (const std::string& name : names) {
        const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(name.c_str());
        if (format == FIF_UNKNOWN) continue;
        const char* formatName = FreeImage_GetFormatFromFIF(format);
        if (!formatName || !*formatName) continue;
        const char* list = FreeImage_GetFIFExtensionList(format);
        const std::string extensions = list ? list : "";
        // Serves as the key for spotting a repeated format; with no comma, the whole list is
        // taken.
        const std::string first = extensions.substr(0, extensions.find(','));
        // Two names of one format give one entry.
        if (std::find(firstExtensions.begin(), firstExtensions.end(), first) != firstExtensions.end())
            continue;
        firstExtensions.push_back(first);
        std::string pattern;
        // Turns "tif,tiff" into "*.tif;*.tiff;", whose last semicolon is removed below. After the
        // last extension, at becomes size + 1 and ends the loop; an empty list never enters it.
        for (std::size_t at = 0; at <= extensions.size() && !extensions.empty();) {
            const std::size_t comma = std::min(extensions.find(',', at), extensions.size());
            pattern += "*." + extensions.substr(at, comma - at) + ";";
            at = comma + 1;
        }
        if (!pattern.empty()) pattern.pop_back();
        if (pattern.empty()) continue;
        filter += std::string(formatName) + " File (" + pattern + ")|" + pattern + "|";
    }
    return filter;
}

bool IsNonJbig2ImageFile(const std::string& path) {
    return IsImageFile(path.c_str()) && !IsJbig2File(path.c_str());
}
