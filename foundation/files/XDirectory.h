#pragma once
#include <string>
#include <vector>

#include "foundation/files/XFileErrObj.h"
#include "foundation/files/XFileSys.h"
#include "foundation/files/XObj.h"

// Open flags of XDirectory::Open.
enum : unsigned {
    XDIR_CREATE = 1,       // create the folder when it is missing
    XDIR_WITHPARENTS = 2,  // with XDIR_CREATE: create missing parents too
};

// A folder that can be opened or created, searched, emptied and removed. Failures go
// to the process-wide error record.
class XDirectory : public XFileErrObj, public XObj {
public:
    XDirectory() = default;
    virtual ~XDirectory();
    XDirectory(const XDirectory&) = delete;
    XDirectory& operator=(const XDirectory&) = delete;

    bool Open(const char* path, unsigned flags);
    bool Exists() const;
    bool Exists(XFileStatus& out) const;
    bool Create(bool withParents);
    // pattern defaults to "*.*"; "." and ".." are never returned.
    bool FindFirst(const char* pattern, bool& found, XFileStatus& out, std::string& name);
    bool FindNext(bool& found, XFileStatus& out, std::string& name);
    void EndSearch();
    bool IsEmpty() const;
    bool IsCurrentDirectory(bool& out) const;
    bool Remove(bool withContents);
    bool RemoveContents(bool recurse);
    // Copies source to target (failing when the target exists), then deletes the source.
    bool MoveFile(const char* source, const char* target);

    const std::string& GetPath() const { return m_path; }

private:
    struct Entry {
        std::string name;
        XFileStatus status;
    };

    std::string m_path;
    std::vector<Entry> m_search;  // entries of the search in progress
    int m_searchPos = -1;         // -1 when no search is in progress
};

// Deletes every entry directly in the folder; each entry that cannot be deleted is
// reported, so the record holds the last such failure.
void DeleteFilesInFolder(const char* folder);
