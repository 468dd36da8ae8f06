#pragma once
#include <string>
#include <vector>

// The freedesktop files behind file associations: shared-mime-info globs and packages,
// mimeapps.list, and desktop entries.
namespace ravloc {

// The MIME type that the globs of the first data folder knowing one give files ending in `ext`
// (".abc"); empty when none does.
std::string mimeTypeForExtension(const std::vector<std::string>& dataFolders, const std::string& ext);

// The type declared for an extension that the MIME database does not know: the suite's own type
// for its extensions (".ptx", ".ptz", ".pex", as its MIME package declares them), else
// "application/x-" and the ProgId in lower case with '.' as '-'.
std::string declaredMimeType(const std::string& progId, const std::string& ext);

// A file that could not be read or written, with the POSIX error number; error 0 is success.
struct FileError {
    std::string path;
    int error = 0;
    explicit operator bool() const { return error != 0; }
};

// The folder of the user's MIME packages, <dataHome>/mime/packages, and the package that declares
// a ProgId's type there: <ProgId>.xml.
std::string mimePackageFolder(const std::string& dataHome);
std::string mimePackagePath(const std::string& dataHome, const std::string& progId);
// The extensions ("*<ext>" globs) that a ProgId's package declares, in order.
std::vector<std::string> declaredExtensions(const std::string& dataHome, const std::string& progId);
// Adds "*<ext>" to the ProgId's package, each of its extensions declared with its own type
// (declaredMimeType).
FileError declareMimeType(const std::string& dataHome, const std::string& progId, const std::string& ext);
// Takes "*<ext>" out of the ProgId's package (the package itself when no extension remains);
// nothing when the package does not declare it.
FileError undeclareMimeType(const std::string& dataHome, const std::string& progId, const std::string& ext);
// Runs update-mime-database on <dataHome>/mime when it is installed; the text of its failure, or
// empty. The updater writes each of its files through whatever stands at its name: a MIME folder
// holding a link, or anything but folders and files of one name, is not updated (the text says
// which entry).
std::string updateMimeDatabase(const std::string& dataHome);
// Runs update-desktop-database on an applications folder when it is installed; the text of its
// failure, or empty.
std::string updateDesktopDatabase(const std::string& applications);

// A mimeapps.list: groups of "key=value" lines, the value a ';'-separated list. Lines it does not
// change are written back as they were.
class MimeApps {
public:
    // An absent file is an empty list; false (errno set) when it exists and cannot be read.
    bool load(const std::string& path);
    // 0 or the POSIX error of writing it.
    int save(const std::string& path) const;
    // The text as save() writes it.
    std::string text() const;

    std::vector<std::string> entries(const std::string& group, const std::string& key) const;
    // An empty list removes the key.
    void setEntries(const std::string& group, const std::string& key, const std::vector<std::string>& list);

private:
    struct Group {
        std::string name;
        std::vector<std::string> lines;
    };
    std::vector<std::string> m_head;  // lines before the first group
    std::vector<Group> m_groups;
};

inline constexpr const char* kDefaultApplications = "Default Applications";
inline constexpr const char* kAddedAssociations = "Added Associations";
inline constexpr const char* kRemovedAssociations = "Removed Associations";

// The Exec line of a desktop entry ("Name.desktop") found in <folder>/applications of the first
// data folder holding it; empty when there is none.
std::string desktopExec(const std::vector<std::string>& dataFolders, const std::string& desktopId);

// The desktop entries that a data folder's applications folder offers for a MIME type, as its
// mimeinfo.cache lists them, else as the entries' own MimeType keys say (by name).
std::vector<std::string> desktopEntriesForType(const std::string& dataFolder, const std::string& type);

// Reads a whole file of at most `limit` bytes; false when it is missing, unreadable or larger.
bool readSmallFile(const std::string& path, std::string& text, std::size_t limit = 4 << 20);
// Writes a whole file under a fresh name beside it, renamed into place (no link at its name or
// beside it is written through), making its folder first: 0, or the POSIX error.
int writeWholeFile(const std::string& path, const std::string& text);

}  // namespace ravloc
