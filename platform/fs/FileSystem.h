#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file system as the system's code sees it. Names are Windows-1252 and may use '\'
// and another letter case than the file on disk: hostPath() maps them (see there).
// Functions return 0 or a POSIX errno; a refused share mode is EBUSY.
namespace plat::fs {

// The host (UTF-8) path for a name: '\' becomes '/'; a part that does not exist exactly
// is matched without regard to case within its folder (the first match in name order);
// a drive-letter or UNC name gives nullopt, as it cannot exist here. The exact name is tried
// first; a name longer than the host's path limit, and a part longer than its name limit,
// match nothing. Hold a FolderListingCache to look up many names in the same folders.
std::optional<std::string> hostPath(const std::string& name);
// The host (UTF-8) name to open a file by: hostPath() where it maps the name, else the name
// itself in UTF-8 (a drive-letter or UNC name then fails where it is used, as it would there,
// and never reaches the host as Windows-1252 bytes).
std::string hostName(const std::string& name);
// A host (UTF-8) path as a system name.
std::string fromHost(const std::string& hostPath);

struct Status {
    std::int64_t creationTime = 0;  // 0 when the file system cannot tell
    std::int64_t modificationTime = 0;
    std::int64_t accessTime = 0;
    std::int64_t size = 0;
    bool isDirectory = false;
    bool readOnly = false;  // no write permission for the owner
    bool hidden = false;    // the name begins with '.'
    bool isLink = false;  // listDirectory only: the entry is a symbolic link (the rest describes its target)
};

int status(const std::string& name, Status& out);
bool exists(const std::string& name);
bool isDirectory(const std::string& name);
// Read-only clears every write permission; writable gives the owner write permission.
int setReadOnly(const std::string& name, bool readOnly);
int setModificationTime(const std::string& name, std::int64_t time);

int removeFile(const std::string& name);
int renameFile(const std::string& from, const std::string& to);
// Moves `from` onto `to` in one step, replacing an existing file there (EISDIR for a folder):
// readers see the old file or the new one, never neither. Both lie in the same file system.
int replaceFile(const std::string& from, const std::string& to);
int makeDirectory(const std::string& name);
// EBUSY for the process's current directory, as a folder in use cannot be removed.
int removeDirectory(const std::string& name);
std::string currentDirectory();
// Whether two names reach the same file or folder.
bool sameFile(const std::string& a, const std::string& b);

struct DirEntry {
    std::string name;
    Status status;
};
// The entries of a folder whose names match a pattern ('*' and '?', without regard to
// case; "*.*" matches every name), in name order, without "." and "..".
int listDirectory(const std::string& folder, const std::string& pattern, std::vector<DirEntry>& out);
bool matchesPattern(const std::string& name, const std::string& pattern);

// The bytes that the folder's file system has free for this user.
int freeSpace(const std::string& folder, std::uint64_t& bytes);

// Copies content, modification time and permissions; with failIfExists an existing
// target gives EEXIST. Share modes of open files are honoured.
int copyFile(const std::string& from, const std::string& to, bool failIfExists);

// Creates "<prefix (3 chars)><hex>.tmp" in folder, unique and empty.
int makeTempFileName(const std::string& folder, const std::string& prefix, std::string& out);

}  // namespace plat::fs
