/*
 * Moves whole files between disk and a string through XFile, and cuts and joins paths. The path
 * helpers work on the text alone and do not ask the file system. FolderOfPath and FileNameOfPath
 * split at the same last separator, so their two results put together give the path back.
 */
#include "foundation/files/FileText.h"

#include <algorithm>

#include "foundation/files/XFile.h"

bool ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    XFile file;
    if (!file.Open(path.c_str(), XFILE_SHARE_DENYWRITE)) return false;
    char buffer[8192];
    for (;;) {
        const int count = file.Read(buffer, sizeof buffer);
        // After a failed read the text keeps the bytes read so far, so callers must go by the
        // result.
        if (count < 0) return false;
        if (count == 0) return true;
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    XFile file;
    if (!file.Open(path.c_str(), XFILE_CREATE | XFILE_SHARE_EXCLUSIVE | XFILE_READWRITE)) return false;
    const bool written = file.Write(text.data(), static_cast<int>(text.size()));
    // Close stands first so that it also runs after a failed write; a failing close makes the
    // result false too.
    return file.Close() && written;
}

std::string FileNameOfPath(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FolderOfPath(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return WithTrailingSeparator(folder) + name;
}

std::string WithTrailingSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

std::string ForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
