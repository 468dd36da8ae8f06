/*
 * Forwards the exhibit-file services to the image conversions, without a progress callback and
 * with the first page's file left unnumbered.
 */
#include "images/engine/convert/ImageExhibitFiles.h"

#include "images/engine/ImageManager.h"
#include "images/engine/convert/SaveAsFilter.h"

bool CImageExhibitFiles::SavePagesAs(const std::string& exhibitPath, const std::string& folder,
                                     const std::string& title, const std::string& extension) {
    return TzImage::CImageManager::SavePEXAs(exhibitPath, folder, title, extension, nullptr, nullptr,
                                             false) == 1;
}

std::string CImageExhibitFiles::BuildSaveAsFilter(const std::vector<std::string>& names,
                                                  std::vector<std::string>& firstExtensions) {
    // The leading :: is needed: without it the name finds this member, which would call itself
    // endlessly.
    return ::BuildSaveAsFilter(names, firstExtensions);
}
