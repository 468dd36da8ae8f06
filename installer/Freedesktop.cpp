/*
 * Reads and writes the freedesktop files that link extensions to MIME types and MIME types to
 * programs: glob lists, one MIME package per ProgId, mimeapps.list and desktop entries. Files are
 * read whole up to a size limit and scanned as text, and changed ones are written back whole. A
 * package is rebuilt from the extensions read out of its previous form, so the text written and
 * the text searched for must stay in step. Lookups by extension see a newly declared type only
 * after updateMimeDatabase has run. A MimeApps is loaded, edited in memory and then saved.
 */
#include "installer/Freedesktop.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "installer/CustomAction.h"
#include "platform/fs/WholeFile.h"
#include "platform/task/Runner.h"
#include "platform/text/Markup.h"

// The suite's MIME package (packaging/tessaly.xml), embedded by the build.
extern const unsigned char kSuiteMimeTypes[];
extern const std::size_t kSuiteMimeTypes_size;

namespace ravloc {
namespace fs = std::filesystem;
namespace {

// A final newline adds no empty line, while blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b". Writing each line back with a newline therefore restores the text.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Neighbouring separators give empty parts, but one at the end gives none: "a;;b;" becomes "a", ""
// and "b". Callers that read lists drop the empty parts themselves.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// A MIME type name as a mimeapps.list key can hold it: a type and a subtype of token characters
// (no blanks, controls or separators such as "=", ";" or "[" that would break the key's line).
bool isMimeTypeName(const std::string& type) {
    const std::size_t slash = type.find('/');
    // Both sides of the first slash need text, so "/plain" and "text/" fail. A second slash, as in
    // "a/b/c", is caught below as a separator.
    if (slash == 0 || slash == std::string::npos || slash + 1 == type.size()) return false;
    static const std::string separators = "()<>@,;:\\\"/[]?=";
    for (std::size_t i = 0; i < type.size(); ++i) {
        const auto c = static_cast<unsigned char>(type[i]);
        if (i == slash) continue;
        if (c <= ' ' || c >= 0x7F || separators.find(static_cast<char>(c)) != std::string::npos) return false;
    }
    return true;
}

// The type of a glob line that matches "*<ext>": "weight:type:glob[:flags]" in globs2,
// "type:glob" in globs. Globs are matched without regard to case unless flagged "cs".
std::string matchGlobLine(const std::string& line, const std::string& ext, bool weighted) {
    if (line.empty() || line[0] == '#') return {};
    const auto fields = split(line, ':');
    // With extension ".txt", the line "50:text/plain:*.txt" splits into three fields; the type is
    // field 1 and the glob field 2. Without a weight, they are fields 0 and 1.
    const std::size_t first = weighted ? 1 : 0;
    if (fields.size() < first + 2) return {};
    const std::string& glob = fields[first + 1];
    const bool caseSensitive = weighted && fields.size() > 3 && fields[3].find("cs") != std::string::npos;
    const std::string wanted = "*" + ext;
    // The whole glob must match, so "*.tar.gz" does not answer for ".gz".
    const bool matches = caseSensitive ? glob == wanted : EqualsNoCase(glob, wanted);
    // A line naming no usable type is passed over, as one that does not match.
    return matches && isMimeTypeName(fields[first]) ? fields[first] : std::string();
}

std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t");
    // Text of blanks and tabs alone gives an empty result; without this check the position would
    // be out of range for substr.
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

// The markup entities that escapeMarkup writes, read back.
std::string unescapeMarkup(const std::string& text) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // A single pass: a character put in place of an entity is not looked at again, so "&amp;lt;"
    // becomes "&lt;" and not "<". An unknown entity is copied as it stands.
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : entities) {
            if (text.compare(i, std::strlen(entity), entity) == 0) {
                out += c;
                i += std::strlen(entity);
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// The suite's own MIME package, the one installed as share/mime/packages/tessaly.xml.
std::string_view suitePackage() {
    return {reinterpret_cast<const char*>(kSuiteMimeTypes), kSuiteMimeTypes_size};
}

// The <mime-type> element of the suite's package that globs "*<ext>" (without regard to case),
// as the package writes it; empty when none does.
std::string suiteTypeElement(const std::string& ext) {
    // Plain text search, not an XML parser: the package must write its elements and globs exactly
    // as the search strings below spell them, with double quotes and the pattern as the glob's
    // first attribute.
    const std::string_view package = suitePackage();
    const std::string_view open = "<mime-type ", close = "</mime-type>", glob = "<glob pattern=\"*";
    for (auto at = package.find(open); at != std::string_view::npos; at = package.find(open, at + 1)) {
        const auto end = package.find(close, at);
        if (end == std::string_view::npos) break;
        const std::string_view element = package.substr(at, end + close.size() - at);
        // Each turn moves past the glob it found, so an element with several globs is tried for
        // each of them. The search stays inside this element's text.
        for (auto g = element.find(glob); g != std::string_view::npos; g = element.find(glob, g)) {
            g += glob.size();
            const auto quote = element.find('"', g);
            if (quote == std::string_view::npos) break;
            // The "*" belongs to the search string, so "*.txt" leaves ".txt" to compare. It is
            // unescaped first because the wanted extension is plain text.
            if (EqualsNoCase(unescapeMarkup(std::string(element.substr(g, quote - g))), ext))
                return std::string(element);
        }
    }
    return {};
}

// A ProgId's MIME package: the suite's own element for each of the suite's extensions, and one
// type named after the ProgId for every other extension.
std::string mimePackageText(const std::string& progId, const std::vector<std::string>& extensions) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    // The elements already copied are remembered, so two extensions of one suite type bring its
    // element in once. Extensions unknown to the suite are gathered for a single element of their
    // own.
    std::vector<std::string> written, own;
    for (const auto& ext : extensions) {
        const std::string element = suiteTypeElement(ext);
        if (element.empty()) {
            own.push_back(ext);
        } else if (std::find(written.begin(), written.end(), element) == written.end()) {
            written.push_back(element);
            text += "  " + element + "\n";
        }
    }
    if (!own.empty()) {
        // Any extension from this list gives the same name: none of them has a suite element, so
        // the name comes from the ProgId alone.
        text += "  <mime-type type=\"" + plat::text::escapeMarkup(declaredMimeType(progId, own.front())) +
                "\">\n    <comment>" + plat::text::escapeMarkup(progId) + "</comment>\n";
        // One glob per line, in the form that declaredExtensions looks for. Escaping here and
        // unescaping there must remain a pair, or an extension with "&" would not be recognised
        // again.
        for (const auto& ext : own) text += "    <glob pattern=\"*" + plat::text::escapeMarkup(ext) + "\"/>\n";
        text += "  </mime-type>\n";
    }
    return text + "</mime-info>\n";
}

// Runs an updater on a folder when the program is installed: the text of its failure, or empty.
std::string runUpdater(const char* name, const std::string& folder) {
    const std::string updater = plat::task::findProgram(name);
    // The updaters are optional: a missing one counts as success.
    if (updater.empty()) return {};
    std::string output;
    std::uint32_t exitCode = 0;
    if (!plat::task::processRunner().run(updater, {folder}, output, exitCode))
        return std::string(name) + " did not start";
    if (exitCode == 0) return {};
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    // The updater's own output is added when there is any, its trailing line ends removed so that
    // the reason stays on the message's line.
    return std::string(name) + " " + folder + " failed" + (output.empty() ? "" : ": " + output);
}

// The first entry of a MIME folder, or of a folder in it, that update-mime-database would open
// through: a symbolic link, a file sharing its data with another name, or anything but a folder
// or a file (a pipe would hold it up). The packages are only read and are not looked at. Empty
// when there is none.
std::string entryWrittenThrough(const std::string& folder, int depth = 0) {
    // A folder that cannot be opened, such as one that does not exist yet, has nothing to object
    // to.
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return {};
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // Only the "packages" folder at the top is skipped; one of that name further down is
        // examined like the rest.
        if (name != "." && name != ".." && !(depth == 0 && name == "packages")) names.push_back(name);
    }
    ::closedir(listing);
    // Sorted so that the entry reported does not depend on the order in which the system lists the
    // folder.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        // lstat describes the link itself; stat would follow it and hide the case looked for. An
        // entry that cannot be examined is passed over.
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) return path + " is a symbolic link";
        if (S_ISDIR(info.st_mode)) {
            // Depth 0 is the folder given and depth 1 a folder in it; anything nested deeper is
            // not entered.
            if (depth > 0) continue;
            if (std::string inner = entryWrittenThrough(path, depth + 1); !inner.empty()) return inner;
        } else if (!S_ISREG(info.st_mode)) {
            return path + " is not a file";
        } else if (info.st_nlink > 1) {
            return path + " has " + std::to_string(info.st_nlink) + " hard links";
        }
    }
    return {};
}

}  // namespace

// False when the file cannot be opened or exceeds the limit; in the second case the text holds the
// part read so far. A failed open leaves its reason in errno, on which MimeApps::load depends.
bool readSmallFile(const std::string& path, std::string& text, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Read in blocks up to one byte past the limit, so that a small file costs its own size
    // (a buffer of the limit's size was filled for every read before).
    text.clear();
    char block[1 << 16];
    do {
        // At least 1, since the loop goes on only while the text is within the limit. With a limit
        // of 100000, the first read takes up to 65536 bytes and the second up to 34465, which
        // makes 100001, enough to prove the file too large.
        const std::size_t left = limit + 1 - text.size();
        in.read(block, static_cast<std::streamsize>(left < sizeof block ? left : sizeof block));
        // The last read usually comes up short and sets the stream's fail state, but its bytes
        // still count, so they are appended before the loop tests the stream.
        text.append(block, static_cast<std::size_t>(in.gcount()));
    } while (in && text.size() <= limit);
    return text.size() <= limit;
}

// Gives 0 on success, else an error number. Missing parent folders are created first, so a first
// write into a new home works.
int writeWholeFile(const std::string& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error) return error.value();
    return plat::fs::writeFileReplacing(path, text, 0644);
}

std::string mimeTypeForExtension(const std::vector<std::string>& dataFolders, const std::string& ext) {
    for (const auto& folder : dataFolders) {
        // Within one folder globs2 goes before globs, and globs is still tried when globs2 is
        // missing or has no match. Only then does the next folder get its turn.
        for (const bool weighted : {true, false}) {
            std::string text;
            if (!readSmallFile(folder + (weighted ? "/mime/globs2" : "/mime/globs"), text)) continue;
            // globs2 lists the heaviest globs first, so the first match wins.
            for (const auto& line : splitLines(text))
                if (auto type = matchGlobLine(line, ext, weighted); !type.empty()) return type;
        }
    }
    return {};
}

std::string declaredMimeType(const std::string& progId, const std::string& ext) {
    if (const std::string element = suiteTypeElement(ext); !element.empty()) {
        const std::string_view attribute = "type=\"";
        // Takes the text between the quotes of the element's first type attribute; the suite's
        // elements are relied on to have one.
        const auto at = element.find(attribute) + attribute.size();
        return element.substr(at, element.find('"', at) - at);
    }
    std::string type = "application/x-";
    // Dots become hyphens and letters lower case: Acme.Text gives "application/x-acme-text". The
    // unsigned type matters, as tolower is undefined for negative values other than EOF.
    for (unsigned char c : progId) type += c == '.' ? '-' : static_cast<char>(std::tolower(c));
    return type;
}

std::string mimePackageFolder(const std::string& dataHome) {
    return dataHome + "/mime/packages";
}

// One file per ProgId, so changing or deleting it leaves the packages of others alone.
std::string mimePackagePath(const std::string& dataHome, const std::string& progId) {
    return mimePackageFolder(dataHome) + "/" + progId + ".xml";
}

std::vector<std::string> declaredExtensions(const std::string& dataHome, const std::string& progId) {
    std::vector<std::string> extensions;
    std::string text;
    // An absent or unreadable package counts as declaring nothing.
    if (!readSmallFile(mimePackagePath(dataHome, progId), text)) return extensions;
    const std::string open = "<glob pattern=\"*";
    for (auto at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        // Moves past the "*", so the glob "*.txt" is returned as ".txt". It also lets the next
        // search start beyond this match.
        at += open.size();
        const auto end = text.find('"', at);
        if (end == std::string::npos) break;
        extensions.push_back(unescapeMarkup(text.substr(at, end - at)));
    }
    return extensions;
}

std::string updateMimeDatabase(const std::string& dataHome) {
    const std::string folder = dataHome + "/mime";
    // Asked before the folder is examined: when the updater is not installed nothing would be
    // written, so no entry is worth a complaint.
    if (plat::task::findProgram("update-mime-database").empty()) return {};
    if (const std::string entry = entryWrittenThrough(folder); !entry.empty())
        return "update-mime-database was not run on " + folder + ": " + entry +
               ", which it would write through";
    return runUpdater("update-mime-database", folder);
}

std::string updateDesktopDatabase(const std::string& applications) {
    return runUpdater("update-desktop-database", applications);
}

// Writes the package even when the extension was already in it, which brings its text up to date.
// The database is not rebuilt here; the caller does that afterwards.
FileError declareMimeType(const std::string& dataHome, const std::string& progId, const std::string& ext) {
    // Every extension associated with the ProgId stays declared, not only the last one.
    auto extensions = declaredExtensions(dataHome, progId);
    if (std::none_of(extensions.begin(), extensions.end(),
                     [&](const std::string& known) { return EqualsNoCase(known, ext); }))
        extensions.push_back(ext);
    const std::string path = mimePackagePath(dataHome, progId);
    if (const int error = writeWholeFile(path, mimePackageText(progId, extensions)))
        return {path, error};
    return {};
}

FileError undeclareMimeType(const std::string& dataHome, const std::string& progId, const std::string& ext) {
    auto extensions = declaredExtensions(dataHome, progId);
    const auto kept = std::remove_if(extensions.begin(), extensions.end(),
                                     [&](const std::string& known) { return EqualsNoCase(known, ext); });
    // Nothing declared for this extension: success, with the file left untouched.
    if (kept == extensions.end()) return {};
    extensions.erase(kept, extensions.end());
    const std::string path = mimePackagePath(dataHome, progId);
    // The last extension takes the file with it, so no package without types stays behind. A file
    // that is already gone counts as removed.
    if (extensions.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return {path, errno};
        return {};
    }
    if (const int error = writeWholeFile(path, mimePackageText(progId, extensions)))
        return {path, error};
    return {};
}

bool MimeApps::load(const std::string& path) {
    m_head.clear();
    m_groups.clear();
    std::string text;
    // Cleared so that a value left by an earlier call is not taken for the reason of this failure.
    errno = 0;
    if (!readSmallFile(path, text)) {
        // A list that does not exist yet is an empty one, and saving creates it.
        if (errno == ENOENT) return true;
        // No error from the system means that the file opened but was over the size limit. The
        // caller reads errno for its report, so it must not stay 0.
        if (!errno) errno = EFBIG;
        return false;
    }
    // Lines outside the headers are kept as they are, comments and blank ones included, so saving
    // changes only the keys that were set. Lines before the first header go to the head.
    for (const auto& line : splitLines(text)) {
        const std::string bare = trim(line);
        if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']')
            m_groups.push_back({bare.substr(1, bare.size() - 2), {}});
        else if (m_groups.empty())
            m_head.push_back(line);
        else
            m_groups.back().lines.push_back(line);
    }
    return true;
}

// Headers come out without the blanks that surrounded them, and the last line gets a newline even
// if the file had none.
std::string MimeApps::text() const {
    std::string text;
    for (const auto& line : m_head) text += line + "\n";
    for (const auto& group : m_groups) {
        text += "[" + group.name + "]\n";
        for (const auto& line : group.lines) text += line + "\n";
    }
    return text;
}

int MimeApps::save(const std::string& path) const {
    return writeWholeFile(path, text());
}

std::vector<std::string> MimeApps::entries(const std::string& group, const std::string& key) const {
    for (const auto& g : m_groups) {
        if (g.name != group) continue;
        for (const auto& line : g.lines) {
            const auto equals = line.find('=');
            // Blanks around the key are ignored, but its letter case counts. The first line with
            // the key decides; if a group of this name lacks the key, a later group of the same
            // name is searched.
            if (equals == std::string::npos || trim(line.substr(0, equals)) != key) continue;
            std::vector<std::string> list;
            // A value of "a.desktop;; b.desktop;" gives a.desktop and b.desktop.
            for (const auto& item : split(line.substr(equals + 1), ';'))
                if (!trim(item).empty()) list.push_back(trim(item));
            return list;
        }
    }
    return {};
}

void MimeApps::setEntries(const std::string& group, const std::string& key,
                          const std::vector<std::string>& list) {
    // Each item ends with a semicolon, the last one too: "text/plain=a.desktop;b.desktop;". The
    // items are not escaped, so they must hold no semicolon or line break.
    std::string line = key + "=";
    for (const auto& item : list) line += item + ";";
    auto g = m_groups.begin();
    while (g != m_groups.end() && g->name != group) ++g;
    if (g == m_groups.end()) {
        // Removing a key from a group that does not exist must not create an empty group.
        if (list.empty()) return;
        // The iterator is taken anew from insert, as the old one may no longer be valid.
        g = m_groups.insert(m_groups.end(), {group, {}});
    }
    for (auto l = g->lines.begin(); l != g->lines.end(); ++l) {
        const auto equals = l->find('=');
        if (equals == std::string::npos || trim(l->substr(0, equals)) != key) continue;
        if (list.empty())
            g->lines.erase(l);
        else
            *l = line;
        // Leaving right after the change also means that the iterator of an erased line is not
        // advanced.
        return;
    }
    if (list.empty()) return;
    // A new key goes after the group's last entry, before any blank lines that end the group.
    auto at = g->lines.end();
    while (at != g->lines.begin() && trim(*(at - 1)).empty()) --at;
    // In a group of one entry followed by two blank lines, the new line lands at index 1, and the
    // blanks still separate it from the next header.
    g->lines.insert(at, line);
}

std::string desktopExec(const std::vector<std::string>& dataFolders, const std::string& desktopId) {
    for (const auto& folder : dataFolders) {
        std::string text;
        // The limit here is 1 MiB; a missing or larger file sends the search on to the next
        // folder.
        if (!readSmallFile(folder + "/applications/" + desktopId, text, 1 << 20)) continue;
        bool inEntry = false;
        for (const auto& line : splitLines(text)) {
            const std::string bare = trim(line);
            // Only the main group counts, so an Exec of an action group is ignored. "Exec = app
            // %f" leaves "= app %f" after the key and gives "app %f", while a longer key such as
            // "ExecX=" fails because "=" does not follow at once.
            if (!bare.empty() && bare.front() == '[')
                inEntry = bare == "[Desktop Entry]";
            else if (inEntry && bare.rfind("Exec", 0) == 0 && trim(bare.substr(4)).rfind('=', 0) == 0)
                return trim(trim(bare.substr(4)).substr(1));
        }
        // The first folder that has the entry decides, even without an Exec line: it hides entries
        // of the same name in later folders.
        return {};
    }
    return {};
}

std::vector<std::string> desktopEntriesForType(const std::string& dataFolder, const std::string& type) {
    const std::string applications = dataFolder + "/applications/";
    std::string text;
    std::vector<std::string> ids;
    if (readSmallFile(applications + "mimeinfo.cache", text)) {
        bool inCache = false;
        for (const auto& line : splitLines(text)) {
            const std::string bare = trim(line);
            if (!bare.empty() && bare.front() == '[') {
                inCache = bare == "[MIME Cache]";
            } else if (inCache && bare.rfind(type + "=", 0) == 0) {
                // The part after the "=" is a list of desktop entry names, returned in the cache's
                // order.
                for (const auto& id : split(bare.substr(type.size() + 1), ';'))
                    if (!trim(id).empty()) ids.push_back(trim(id));
            }
        }
        // A readable cache is the whole answer, even when it does not list the type; the entries
        // are then not opened.
        return ids;
    }
    // No cache: the entries themselves, in name order.
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(applications.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            // ".desktop" alone has 8 characters and names no entry, so a longer name is required.
            if (name.size() > 8 && name.ends_with(".desktop")) names.push_back(name);
        }
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (!readSmallFile(applications + name, text, 1 << 20)) continue;
        for (const auto& line : splitLines(text)) {
            const std::string bare = trim(line);
            if (bare.rfind("MimeType=", 0) != 0) continue;
            // The 9 characters of "MimeType=" are cut off, and each listed type must equal the
            // wanted one exactly, letter case included.
            for (const auto& listed : split(bare.substr(9), ';'))
                if (trim(listed) == type) ids.push_back(name);
            // Only the first MimeType line of an entry is considered.
            break;
        }
    }
    return ids;
}

}  // namespace ravloc
