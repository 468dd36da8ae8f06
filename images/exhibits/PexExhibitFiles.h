#pragma once
#include <memory>

#include "images/exhibits/ExhibitFiles.h"

// The exhibit-file services over portable exhibit packages. Saving pages in another image
// format and the image save filter need the image engine and answer as absent here.
class CPexExhibitFiles : public IExhibitFiles {
public:
    bool ReadMetadata(const std::string& exhibitPath, SExhibitMetadata& metadata) override;
    bool ExtractNativeFile(const std::string& exhibitPath, const std::string& targetPath) override;
    std::unique_ptr<IExtractedExhibitFile> ExtractOcrFile(const std::string& exhibitPath) override;
    // The copy keeps the source's pages, members and annotations; the descriptive fields,
    // the data type (Document) and the image flag come from `metadata`.
    bool CopyWithMetadata(const std::string& exhibitPath, const std::string& targetPath,
                          const SExhibitMetadata& metadata) override;
    bool SavePagesAs(const std::string& exhibitPath, const std::string& folder, const std::string& title,
                     const std::string& extension) override;
    std::string BuildSaveAsFilter(const std::vector<std::string>& names,
                                  std::vector<std::string>& firstExtensions) override;
};

// Registers CPexExhibitFiles as the process's exhibit-file service.
void RegisterPexExhibitFiles();
