/*
 * Holds a path both as one text and as four parts: root, directory, title and extension.
 * SetFullPath splits the text into parts; the part setters change a part and set m_rebuild, and
 * the text is joined again when it is next needed. What counts as a root is decided by the virtual
 * SplitRoot and IsValid: a drive letter, a network share, or either of them in XFileName. Code
 * that reads m_fullPath directly must call RebuildIfNeeded first.
 */
#include "foundation/files/XFileName.h"

#include "foundation/files/ModulePath.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Splits a path without root into folder, title and extension: the folder runs to the last
// separator (inclusive), the extension from the last dot after it.
void splitPath(const std::string& path, std::string& directory, std::string& title, std::string& extension) {
    // "\data\report.tar.gz" gives "\data\", "report.tar" and ".gz"; ".config" gives an empty title
    // and the extension ".config".
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    directory = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    const std::size_t dot = name.find_last_of('.');
    title = dot == std::string::npos ? name : name.substr(0, dot);
    extension = dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string collapsed(std::string text) {
    CollapseBackslashes(text);
    return text;
}

}  // namespace

// ---- XBaseFileName

const char* XBaseFileName::GetClassName() const {
    return "XBaseFileName";
}

// Everything after the root becomes the directory, while title and extension stay. With "a" and
// ".txt" set, the path "C:\data" leads to "C:\data\a.txt" in an XFileName.
void XBaseFileName::SetPath(const char* path) {
    m_fullPath = path ? path : "";
    CollapseBackslashes(m_fullPath);
    std::string rest;
    SplitRoot(m_fullPath, m_root, rest);
    m_directory = rest;
    m_rebuild = true;
}

void XBaseFileName::SetDrive(const char* root) {
    m_root = root ? root : "";
    m_rebuild = true;
}

bool XBaseFileName::IsValid() const {
    return true;
}

// Knows no roots: the whole path is the rest, and the caller's root keeps its value.
void XBaseFileName::SplitRoot(const std::string& path, std::string&, std::string& rest) const {
    rest = path;
}

void XBaseFileName::SetFullPath(const char* path) {
    m_fullPath = path ? path : "";
    // An empty path drops directory, title and extension but leaves m_root; Clear empties that as
    // well.
    if (m_fullPath.empty()) {
        m_directory.clear();
        m_title.clear();
        m_extension.clear();
        return;
    }
    SplitFullPath();
}

void XBaseFileName::SplitFullPath() {
    std::string rest;
    SplitRoot(m_fullPath, m_root, rest);
    splitPath(rest, m_directory, m_title, m_extension);
    // The directory is stored without its closing separator, "\data\" as "\data", and the joining
    // methods put one back. A lone separator stays, since it marks the root directory.
    if (m_directory.size() > 1 && isSeparator(m_directory.back()) && m_directory != "\\\\")
        m_directory.pop_back();
}

void XBaseFileName::SetDirectory(const char* directory) {
    m_directory = directory ? directory : "";
    m_rebuild = true;
}

void XBaseFileName::SetTitle(const char* title) {
    m_title = title ? title : "";
    m_rebuild = true;
}

void XBaseFileName::SetExtension(const char* extension) {
    // An empty extension is ignored, so this cannot remove one; SetFileName with a name that has
    // none can.
    if (!extension || !*extension) return;
    m_extension = extension[0] == '.' ? extension : std::string(".") + extension;
    m_rebuild = true;
}

void XBaseFileName::SetFileName(const char* name) {
    // Parsing as a full path means that "C:\x\b.log" contributes just "b.log"; the directory here
    // is unaffected.
    XFileName parts(name);
    m_title = parts.GetTitle();
    m_extension = parts.GetExtension();
    m_rebuild = true;
}

// The current file name becomes a folder level: "C:\data" plus "\sub" gives "C:\data\sub". One
// leading separator of `relative` is dropped, and none is added after a lone root separator. A
// bare "C:" plus "a" gives "C:\a".
void XBaseFileName::AppendPath(const char* relative) {
    RebuildIfNeeded();
    if (!relative || !*relative) return;
    const char separator = Separator();
    std::string folder = GetPathWithoutRoot();
    if (folder.size() != 1 || !isSeparator(folder[0])) folder += separator;
    if (isSeparator(*relative)) ++relative;
    SetFullPath((m_root + folder + relative).c_str());
}

void XBaseFileName::Clear() {
    m_fullPath.clear();
    m_root.clear();
    m_directory.clear();
    m_title.clear();
    m_extension.clear();
    m_rebuild = false;
}

void XBaseFileName::RebuildIfNeeded() const {
    if (!m_rebuild) return;
    // GetPathWithoutRoot must not call RebuildIfNeeded: m_rebuild is still set here, so that would
    // recurse.
    m_fullPath = m_root + GetPathWithoutRoot();
    CollapseBackslashes(m_fullPath);
    m_rebuild = false;
}

// Host paths that use '/' throughout are joined with '/'; everything else with '\'.
char XBaseFileName::Separator() const {
    // The first of the three texts that has a separator decides, and a backslash wins within one
    // text. The cast is needed because m_fullPath is mutable: its address has a different type
    // from the others in a const method, and the list needs one common type.
    for (const std::string* text : {&m_directory, &m_root, static_cast<const std::string*>(&m_fullPath)}) {
        if (text->find('\\') != std::string::npos) return '\\';
        if (text->find('/') != std::string::npos) return '/';
    }
    return '\\';
}

std::string XBaseFileName::GetFullPath() const {
    RebuildIfNeeded();
    return m_fullPath;
}

std::string XBaseFileName::GetDrive() const {
    return m_root;
}

std::string XBaseFileName::GetDirectory() const {
    return collapsed(m_directory);
}

std::string XBaseFileName::GetTitle() const {
    return m_title;
}

std::string XBaseFileName::GetExtension() const {
    return m_extension;
}

std::string XBaseFileName::GetFileExtension() const {
    return m_extension;
}

std::string XBaseFileName::GetFileName() const {
    return m_title + m_extension;
}

std::string XBaseFileName::GetFolder() const {
    // The two backslashes that start a network root survive, because collapsing leaves the first
    // two characters alone.
    return collapsed(m_root + m_directory);
}

std::string XBaseFileName::GetPathWithoutRoot() const {
    std::string path = collapsed(m_directory);
    // A name that is all extension (".config") is a name too.
    if (!m_title.empty() || !m_extension.empty()) {
        if (!path.empty() && !isSeparator(path.back())) path += Separator();
        path += m_title + m_extension;
    }
    return path;
}

std::string XBaseFileName::GetPathWithoutExtension() const {
    // The parts are current anyway, but Separator may fall back on m_fullPath, which must not be
    // stale.
    RebuildIfNeeded();
    std::string path = m_root + m_directory;
    if (!m_directory.empty() && !isSeparator(m_directory.back())) path += Separator();
    return path + m_title;
}

// The file name counts as a level and the root does not: "\a\b\c.txt" has 3. Starting at index 1
// skips a leading separator.
int XBaseFileName::GetLevelCount() const {
    const std::string path = GetPathWithoutRoot();
    if (path.empty() || (path.size() == 1 && isSeparator(path[0]))) return 0;
    int count = 1;
    for (std::size_t i = 1; i < path.size(); ++i)
        if (isSeparator(path[i])) ++count;
    return count;
}

// Counts from 0 after a leading separator, so level 1 of "\a\b" is "b". An index outside the path
// gives an empty string.
std::string XBaseFileName::GetLevel(int index) const {
    const std::string path = GetPathWithoutRoot();
    std::size_t pos = !path.empty() && isSeparator(path[0]) ? 1 : 0;
    for (int level = 0; pos <= path.size(); ++level) {
        std::size_t end = pos;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        if (level == index) return path.substr(pos, end - pos);
        if (end >= path.size()) break;
        pos = end + 1;
    }
    return {};
}

bool XBaseFileName::IsValidPath() const {
    const std::string rest = GetPathWithoutRoot();
    if (m_root.empty() && rest.empty()) return false;
    // The path has been collapsed by now; a pair that is still there, as at the start of
    // "\\srv\share" read as a drive name, makes it invalid.
    if (rest.find("\\\\") != std::string::npos) return false;
    return IsValid();
}

bool XBaseFileName::HasDrive() const {
    return !m_root.empty();
}

bool XBaseFileName::IsRelative() const {
    // Judged without the root, so "C:a.txt" is relative although it has a drive.
    return m_directory.empty() || !isSeparator(m_directory[0]);
}

bool XBaseFileName::IsRootDirectory() const {
    return m_directory.size() == 1 && isSeparator(m_directory[0]) && m_title.empty();
}

bool XBaseFileName::CollapseBackslashes(std::string& path) {
    // The leading :: is essential; without it the method would call itself.
    return ::CollapseBackslashes(path);
}

// Meant for a single name, not a path, as separators and ':' are replaced too: "a/b:c" with '_'
// becomes "a_b_c". The result is the length of the text, here 5, not the number of replacements.
int XBaseFileName::ReplaceInvalidChars(std::string& text, char replacement) {
    const std::string& invalid = GetInvalidFileNameChars();
    for (char& c : text)
        if (invalid.find(c) != std::string::npos) c = replacement;
    return static_cast<int>(text.size());
}

// ---- XDOSFileName

XDOSFileName::XDOSFileName(const char* path) {
    // Inside a constructor virtual calls stop at this class, so the SplitRoot used here is
    // XDOSFileName's own.
    SetFullPath(path);
}

const char* XDOSFileName::GetClassName() const {
    return "XDOSFileName";
}

void XDOSFileName::SetDrive(const char* root) {
    std::string drive = root ? root : "";
    // Accepts "C", "C:" and "C:\" alike and stores "C:". Whether it is a letter is left to
    // IsValid.
    if (drive.size() == 1) drive += ':';
    if (drive.size() > 2) drive.resize(2);
    m_root = drive;
    m_rebuild = true;
}

bool XDOSFileName::IsValid() const {
    return m_root.size() == 2 && m_root[1] == ':' && plat::text::isAlpha(m_root[0]);
}

void XDOSFileName::SplitRoot(const std::string& path, std::string& root, std::string& rest) const {
    if (path.size() >= 2 && path[1] == ':') {
        root = path.substr(0, 2);
        rest = path.substr(2);
    } else {
        // Without a drive, root keeps its earlier value, unlike in XUNCFileName::SplitRoot.
        rest = path;
    }
}

// ---- XUNCFileName

XUNCFileName::XUNCFileName(const char* path) {
    SetFullPath(path);
}

const char* XUNCFileName::GetClassName() const {
    return "XUNCFileName";
}

void XUNCFileName::SetDrive(const char* root) {
    m_root = root ? root : "";
    m_rebuild = true;
}

bool XUNCFileName::IsValid() const {
    // The shortest valid root has five characters, as in "\\s\x".
    if (m_root.size() <= 4 || m_root.compare(0, 2, "\\\\") != 0) return false;
    if (m_root.find(':') != std::string::npos) return false;
    const std::size_t last = m_root.find_last_of('\\');
    // The last backslash must follow a server name and precede a share name, so "\\srv" and
    // "\\srv\" both fail.
    return last > 2 && last != m_root.size() - 1;
}

void XUNCFileName::SplitRoot(const std::string& path, std::string& root, std::string& rest) const {
    root.clear();
    rest = path;
    if (path.size() < 5 || path.compare(0, 2, "\\\\") != 0) return;
    const std::size_t afterServer = path.find('\\', 2);
    const std::size_t afterShare =
        afterServer == std::string::npos ? std::string::npos : path.find('\\', afterServer + 1);
    // Without a separator after the share the whole text is the root, even if the share itself is
    // absent.
    if (afterServer == std::string::npos || afterServer + 1 >= path.size() ||
        afterShare == std::string::npos) {
        root = path;
        rest.clear();
        return;
    }
    // For "\\srv\share\dir" the separators lie at 5 and 11, giving the root "\\srv\share" and the
    // rest "\dir".
    root = path.substr(0, afterShare);
    rest = path.substr(afterShare);
}

// ---- XFileName

XFileName::XFileName(const char* path) {
    SetFullPath(path);
}

const char* XFileName::GetClassName() const {
    return "XFileName";
}

void XFileName::SetDrive(const char* root) {
    XDOSFileName::SetDrive(root);
    // The drive version cuts its input to two characters, so a network root has to be stored again
    // from the original text.
    if (!XDOSFileName::IsValid()) m_root = root ? root : "";
}

bool XFileName::IsValid() const {
    return XDOSFileName::IsValid() || XUNCFileName::IsValid();
}

void XFileName::SplitRoot(const std::string& path, std::string& root, std::string& rest) const {
    // The drive form is tried first, then the network form, which also takes paths without a root.
    // Separate objects of the base types do the parsing; another XFileName here would recurse.
    XDOSFileName drive(path.c_str());
    if (drive.IsValidPath()) {
        root = drive.GetDrive();
        // Comes back without a closing separator, so "C:\data\" ends up as directory "\" and title
        // "data".
        rest = drive.GetPathWithoutRoot();
        return;
    }
    XUNCFileName network(path.c_str());
    root = network.GetDrive();
    rest = network.GetPathWithoutRoot();
}

const char* XFileName::GetPath() {
    // The buffer keeps the returned pointer valid until the next GetPath call or the end of this
    // object.
    m_pathBuffer = GetFullPath();
    return m_pathBuffer.c_str();
}

void XFileName::SetToModulePath() {
    SetFullPath(GetModuleFilePath().c_str());
}

bool XFileName::IsUNC() const {
    return XUNCFileName(GetFullPath().c_str()).IsValidPath();
}

bool XFileName::IsUNCShare() const {
    // True for "\\srv\share" itself; "\\srv\share\x" has the directory "\" and is not a bare
    // share.
    return IsUNC() && m_directory.empty();
}

bool XFileName::Exists() const {
    return plat::fs::exists(GetFullPath());
}

bool XFileName::ClearReadOnly() const {
    plat::fs::Status status;
    const std::string path = GetFullPath();
    // Asked just to fail early when the path cannot be examined; the status itself is not used.
    if (plat::fs::status(path, status) != 0) return false;
    return plat::fs::setReadOnly(path, false) == 0;
}

// ---- helpers

bool HasDriveOrUncRoot(const char* path) {
    // Testing in this order never reads past the terminator of a short string.
    if (!path || !path[0] || !path[1]) return false;
    const char first = path[0];
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    return (letter && path[1] == ':') || (first == '\\' && path[1] == '\\');
}

// Turns each pair of backslashes after the first two characters into one, so "C:\\data" becomes
// "C:\data" while the start of "\\srv" is kept. Returns whether the text changed; texts under
// three characters are left as they are.
bool CollapseBackslashes(std::string& path) {
    if (path.size() < 3) return false;
    std::string out = path.substr(0, 2);
    for (std::size_t i = 2; i < path.size(); ++i) {
        out += path[i];
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') ++i;
    }
    const bool changed = out.size() != path.size();
    path = std::move(out);
    return changed;
}

const std::string& GetInvalidFileNameChars() {
    static const std::string chars = std::string(":?*/\\\"<>|") + "\x08\x10\x11\x12\x14\x15\x16\x17\x18\x19";
    return chars;
}
