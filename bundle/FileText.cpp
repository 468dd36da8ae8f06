/*
 * Reads and writes whole files, splits and joins paths, and holds the DOCTYPE steps that the
 * document classes share. RewriteDoctypeLine reads the source, lets a callback replace one line
 * and writes the target; IsMissingDtdReason decides when that repair is due, and
 * AcceptLoadedDoctype judges the root name after the load.
 */
#include "bundle/FileText.h"

#include <strings.h>

#include "foundation/files/XFile.h"

bool ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    XFile file;
    if (!file.Open(path.c_str(), XFILE_SHARE_DENYWRITE)) return false;
    char buffer[8192];
    for (;;) {
        const int count = file.Read(buffer, sizeof buffer);
        // After a read error the text keeps the part read so far, so callers must heed the result.
        if (count < 0) return false;
        if (count == 0) return true;
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    XFile file;
    if (!file.Open(path.c_str(), XFILE_CREATE | XFILE_SHARE_EXCLUSIVE | XFILE_READWRITE)) return false;
    const bool written = file.Write(text.data(), static_cast<int>(text.size()));
    // Close comes first in the expression so that it runs after a failed write as well; success
    // needs both.
    return file.Close() && written;
}

// FolderOfPath and this function split at the same separator: "a/b/c.xml" gives "a/b/" and
// "c.xml", which JoinPath puts together again.
std::string FileNameOfPath(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FolderOfPath(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Only the first line containing "DOCTYPE" goes through the callback. It receives the line with
// its line end, so the replacement must bring its own; an empty result drops the line. Without
// such a line the copy equals the source.
bool RewriteDoctypeLine(const std::string& source, const std::string& target,
                        const std::function<std::string(const std::string& line)>& replace) {
    std::string text;
    if (!ReadWholeFile(source, text)) return false;
    std::string out;
    out.reserve(text.size() + 4096);
    bool replaced = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // A last line without a line end runs to the end of the text.
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, next - start);
        if (!replaced && line.find("DOCTYPE") != std::string::npos) {
            out += replace(line);
            replaced = true;
        } else {
            out += line;
        }
        start = next;
    }
    return WriteWholeFile(target, out);
}

// Both phrases must occur, in this letter case; other parse errors start no repair.
bool IsMissingDtdReason(const std::string& reason) {
    return reason.find("Error processing resource") != std::string::npos &&
           reason.find(".dtd") != std::string::npos;
}

bool AcceptLoadedDoctype(const std::string& doctype, std::span<const DoctypeKind> kinds, int& kind) {
    if (strcasecmp(doctype.c_str(), "Deprecated") == 0) return false;
    for (const DoctypeKind& entry : kinds) {
        // An unknown name is accepted and leaves the caller's kind untouched.
        if (strcasecmp(doctype.c_str(), entry.name) == 0) kind = entry.kind;
    }
    return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder yields the bare name, since a leading '/' would make the path absolute.
    if (folder.empty()) return name;
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}
