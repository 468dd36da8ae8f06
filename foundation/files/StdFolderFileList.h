#pragma once
#include <string>
#include <vector>

// Collects the files of a folder tree that match a pattern.
class CStdFolderFileList {
public:
    virtual ~CStdFolderFileList() = default;

    // True for "." and "..".
    virtual bool ExcludeFolder(const char* name);
    // extension with its dot, or null for a name without one; false by default.
    virtual bool ExcludeFile(const char* extension);

    // Appends root + relativeFolder + name of every non-empty matching file, and enters
    // every matching subfolder; relativeFolder is empty or ends with a separator.
    void CollectFiles(std::string& root, std::string& relativeFolder, std::string& pattern);

    const std::vector<std::string>& GetFiles() const { return m_files; }

private:
    std::vector<std::string> m_files;
};
