/*
 * Tests and rewrites bundle paths as text alone. Both functions first bring their paths to forward
 * slashes, so either separator may come in and '/' goes out.
 */
#include "bundle/manager/BundlePaths.h"

#include <algorithm>

#include "foundation/files/FileText.h"
#include "platform/text/CharClass.h"

bool IsPathBelowFolder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    std::string root = ForwardSlashes(folder);
    // The closing '/' keeps siblings out: for the folder C:/a, the path C:/ab/x does not begin
    // with C:/a/.
    if (root.back() != '/') root += '/';
    const std::string candidate = ForwardSlashes(path);
    if (candidate.size() <= root.size() || candidate.compare(0, root.size(), root) != 0) return false;
    std::size_t start = root.size();
    while (start <= candidate.size()) {
        const std::size_t end = std::min(candidate.find('/', start), candidate.size());
        // Whole parts are compared, so a name like a..b passes while a/../b is refused.
        if (candidate.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool ReplaceTranscriptSegment(const std::string& path, const std::string& guid, const std::string& folderName,
                              std::string& out) {
    const std::string normal = ForwardSlashes(path);
    const std::string segment = plat::text::toLower("/Transcripts/" + guid);
    const std::size_t found = plat::text::toLower(normal).find(segment);
    if (guid.empty() || found == std::string::npos) return false;
    // With GUID AB1 and folder Links, C:/B/Transcripts/AB1.ptx becomes C:/B/Links/ab1.xml; what
    // stands before the match keeps its case.
    std::string name = plat::text::toLower(normal.substr(found + std::string("/Transcripts/").size()));
    if (plat::text::endsWithNoCase(name, ".ptx")) name.replace(name.size() - 4, 4, ".xml");
    out = normal.substr(0, found) + "/" + folderName + "/" + name;
    return true;
}
