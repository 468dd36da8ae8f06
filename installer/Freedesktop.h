#pragma once
#include <string>
#include <vector>

// The freedesktop files behind file associations: shared-mime-info globs and packages,
// mimeapps.list, and desktop entries.
namespace ravloc {

// The MIME type that the globs of the first data folder knowing one give files ending in `ext`
// (".abc"); empty when none does.
std::string mimeTypeForExtension(const std::vector<std::string>& dataFolders, const std::string& ext);

// The type declared for a ProgId that has none: "application/x-" and the ProgId in lower case
// with '.' as '-'.
std::string declaredMimeType(const std::string& progId);

// Writes <dataHome>/mime/packages/<ProgId>.xml declaring `type` for "*<ext>" and rebuilds the
// database with update-mime-database when it is installed. False when the file cannot be written.
bool declareMimeType(const std::string& dataHome, const std::string& progId, const std::string& ext,
                     const std::string& type);

// A mimeapps.list: groups of "key=value" lines, the value a ';'-separated list. Lines it does not
// change are written back as they were.
class MimeApps {
public:
    // An absent file is an empty list; false when it exists and cannot be read.
    bool load(const std::string& path);
    bool save(const std::string& path) const;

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

// The Exec line of a desktop entry ("Name.desktop") found in <folder>/applications of the first
// data folder holding it; empty when there is none.
std::string desktopExec(const std::vector<std::string>& dataFolders, const std::string& desktopId);

// Reads a whole file of at most `limit` bytes; false when it is missing, unreadable or larger.
bool readSmallFile(const std::string& path, std::string& text, std::size_t limit = 4 << 20);
// Writes a whole file through a temporary name beside it.
bool writeWholeFile(const std::string& path, const std::string& text);

}  // namespace ravloc
