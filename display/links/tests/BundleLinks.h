#pragma once
#include <string>
#include <vector>

// One link as a bundle's link file stores it: start and end (page index, line, position) and
// the exhibit it leads to.
struct BundleLinkSpec {
    long startPage = 0;
    long startLine = 0;
    long startPos = 0;
    long endPage = 0;
    long endLine = 0;
    long endPos = 0;
    std::string exhibitId;
};

// Records a transcript with that id in the bundle manager's current bundle (a working bundle
// is made when none is open) and writes its link file holding the links in order. Gives the
// link file's path, empty when it could not be written.
std::string WriteBundleLinks(const std::string& transcriptId, const std::vector<BundleLinkSpec>& links);
