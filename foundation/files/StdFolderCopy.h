#pragma once
#include <string>

// Called with 0 before and 100 after each file is copied.
using StdFolderCopyCallback = void (*)(const char* sourcePath, int percent, void* owner);

// Copies or deletes a folder tree. Subclasses choose folders and files through the hooks.
// Folder arguments end with a separator; failures are logged, not reported.
class CStdFolderCopy {
public:
    CStdFolderCopy(bool overwrite, bool onlyNewer, bool deleteSource,
                   StdFolderCopyCallback callback = nullptr, void* owner = nullptr);
    virtual ~CStdFolderCopy() = default;

    // True for "." and "..".
    virtual bool ExcludeFolder(const char* name);
    // extension with its dot, or null for a name without one.
    virtual bool ExcludeFile(const char* extension);
    virtual bool ForceCopy(const char* name);
    // Copies one file, failing when the target exists.
    virtual bool CopyOneFile(const char* source, const char* target);

    // Copies sourceRoot + relativeFolder into targetRoot + relativeFolder. With
    // delete-source, a source file is deleted only after its copy was made and checked.
    // False when a file that was to be copied was not (its source then stays). Symbolic
    // links are never followed out of sourceRoot: a link to a file below it is copied as
    // that file; links to folders, to anything outside and dangling links are skipped (logged).
    bool CopyFolder(std::string& sourceRoot, std::string& relativeFolder, std::string& targetRoot);
    // The files CopyFolder would meet and copy into an empty target (empty files and links to
    // files inside included, excluded ones and links it skips left out), for a progress total.
    int CountFiles(const std::string& sourceRoot, const std::string& relativeFolder);
    void DeleteFolder(std::string& folder);

private:
    // `resolvedRoot` is the host path of sourceRoot with its links resolved (empty when it has
    // none), the bound for the links met on the way. With `count`, nothing is made or copied:
    // the files that would be are counted.
    bool CopyTree(const std::string& sourceRoot, const std::string& relativeFolder,
                  const std::string& targetRoot, const std::string& resolvedRoot, int* count = nullptr);
    bool CopyEntryFile(const std::string& source, const std::string& target, const std::string& name);

    void* m_owner;
    StdFolderCopyCallback m_callback;
    bool m_overwrite;
    bool m_onlyNewer;
    bool m_deleteSource;
};
