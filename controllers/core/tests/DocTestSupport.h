#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "images/exhibits/ExhibitFiles.h"
#include "tools/testsupport/TestEnvironment.h"

// A double of the exhibit-files service: metadata by path, and a record of the calls that write.
class FakeExhibitFiles : public IExhibitFiles {
public:
    std::map<std::string, SExhibitMetadata> metadata;
    bool throwOnRead = false;
    // Image formats the double can write pages in, by extension with its dot.
    std::vector<std::string> writable = {".tif", ".jpg", ".png", ".pdf"};
    std::vector<std::string> calls;

    bool ReadMetadata(const std::string& path, SExhibitMetadata& out) override;
    bool ExtractNativeFile(const std::string& path, const std::string& target) override;
    std::unique_ptr<IExtractedExhibitFile> ExtractOcrFile(const std::string&) override { return nullptr; }
    bool CopyWithMetadata(const std::string& path, const std::string& target,
                          const SExhibitMetadata& data) override;
    bool SavePagesAs(const std::string& path, const std::string& folder, const std::string& title,
                     const std::string& extension) override;
    std::string BuildSaveAsFilter(const std::vector<std::string>& names,
                                  std::vector<std::string>& firsts) override;
};

// Adds a document whose exhibit file lies in the bundle's Exhibits folder; returns its id.
CContentId AddDocument(CBundleManager& bundles, const std::string& guid, const std::string& bytes = "pex");
