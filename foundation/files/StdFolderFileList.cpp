/*
 * Walks a folder tree recursively and gathers the paths of the non-empty files that pass the
 * ExcludeFile hook. The list only grows: each CollectFiles call adds to what earlier calls found.
 */
#include "foundation/files/StdFolderFileList.h"

#include "platform/fs/FileSystem.h"

bool CStdFolderFileList::ExcludeFolder(const char* name) {
    const std::string folder = name ? name : "";
    return folder == "." || folder == "..";
}

bool CStdFolderFileList::ExcludeFile(const char*) {
    return false;
}

void CStdFolderFileList::CollectFiles(std::string& root, std::string& relativeFolder, std::string& pattern) {
    std::vector<plat::fs::DirEntry> entries;
    // The pattern picks subfolders as well: with "*.txt" a folder named "docs" does not match and
    // is not entered. A folder that cannot be listed adds nothing.
    if (plat::fs::listDirectory(root + relativeFolder, pattern, entries) != 0) return;
    const char separator = !root.empty() && root.back() == '\\' ? '\\' : '/';
    for (const auto& entry : entries) {
        if (entry.status.isDirectory) {
            if (ExcludeFolder(entry.name.c_str())) continue;
            std::string sub = relativeFolder + entry.name + separator;
            CollectFiles(root, sub, pattern);
        } else {
            const std::size_t dot = entry.name.find_last_of('.');
            const char* extension = dot == std::string::npos ? nullptr : entry.name.c_str() + dot;
            if (entry.status.size != 0 && !ExcludeFile(extension))
                m_files.push_back(root + relativeFolder + entry.name);
        }
    }
}
