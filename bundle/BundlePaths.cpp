/*
 * Compares and rewrites paths as plain text, without touching the file system. Backslashes become
 * '/' first, so both separator styles compare alike, and case is folded for ASCII letters only.
 */
#include "bundle/BundlePaths.h"

#include <algorithm>
#include <cctype>

std::string ForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           LowerAscii(text.substr(text.size() - suffix.size())) == LowerAscii(suffix);
}

bool IsPathBelowFolder(const std::string& path, const std::string& folder) {
    // An empty folder is refused, which also keeps back() below off an empty string.
    if (folder.empty()) return false;
    std::string root = ForwardSlashes(folder);
    // The closing '/' keeps "/data/ab" from counting as below "/data/a".
    if (root.back() != '/') root += '/';
    const std::string candidate = ForwardSlashes(path);
    if (candidate.size() <= root.size() || candidate.compare(0, root.size(), root) != 0) return false;
    // Each segment after the root is tested, so "/data/a/x/../y" is refused while a name such as
    // "..x" passes.
    std::size_t start = root.size();
    while (start <= candidate.size()) {
        const std::size_t end = std::min(candidate.find('/', start), candidate.size());
        if (candidate.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// With guid "ab" and folder name "Texts", "C:\Data\Transcripts\AB.PTX" becomes
// "C:/Data/Texts/ab.xml".
bool ReplaceTranscriptSegment(const std::string& path, const std::string& guid, const std::string& folderName,
                              std::string& out) {
    const std::string normal = ForwardSlashes(path);
    const std::string segment = LowerAscii("/Transcripts/" + guid);
    // Lowering keeps the length, so this offset also holds in the unlowered path.
    const std::size_t found = LowerAscii(normal).find(segment);
    if (guid.empty() || found == std::string::npos) return false;
    std::string name = LowerAscii(normal.substr(found + std::string("/Transcripts/").size()));
    if (EndsWithNoCase(name, ".ptx")) name.replace(name.size() - 4, 4, ".xml");
    out = normal.substr(0, found) + "/" + folderName + "/" + name;
    return true;
}
