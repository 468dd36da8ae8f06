#pragma once
#include "images/exhibits/PexExhibitFiles.h"

// The exhibit-file services with the image operations the engine adds: an exhibit's pages
// saved as images and the image save-as filter. Registered by the image library's start.
class CImageExhibitFiles : public CPexExhibitFiles {
public:
    bool SavePagesAs(const std::string& exhibitPath, const std::string& folder, const std::string& title,
                     const std::string& extension) override;
    std::string BuildSaveAsFilter(const std::vector<std::string>& names,
                                  std::vector<std::string>& firstExtensions) override;
};
