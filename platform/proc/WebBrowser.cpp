#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/proc/Process.h"

// Which program the desktop would open a document or show a web address with, found as xdg-open
// finds it, so that the suite offers to open only what a windowed program would show, and can
// tell the user when only a text-mode browser (or nothing) is left.
namespace plat::proc {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::vector<std::string> splitList(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(separator, at), text.size());
        if (end > at) parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// No list or desktop entry of the desktop holds a line this long, or this many lines; past
// either the reading ends. The entries named for a type are looked up once each, the first few
// hundred of them.
constexpr std::size_t kMaxLineBytes = 64 * 1024;
constexpr int kMaxLines = 100000;
constexpr std::size_t kMaxEntries = 256;

// The next line of a freedesktop file without its end (LF, CRLF or CR); false at the end of
// the file, or at a line longer than kMaxLineBytes.
bool nextLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        if (c == '\n') return true;
        if (c == '\r') {
            if (buffer->sgetc() == '\n') buffer->sbumpc();
            return true;
        }
        if (line.size() >= kMaxLineBytes) return false;
        line.push_back(char(c));
    }
    return !line.empty();
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string homeFolder(const char* variable, const char* fallback) {
    std::string folder = environment(variable);
    if (folder.empty()) {
        const std::string home = environment("HOME");
        if (home.empty()) return std::string();
        folder = home + "/" + fallback;
    }
    return folder;
}

// The folders the freedesktop lists and desktop entries are looked for in, in order.
std::vector<std::string> configFolders() {
    std::vector<std::string> folders;
    const std::string home = homeFolder("XDG_CONFIG_HOME", ".config");
    if (!home.empty()) folders.push_back(home);
    std::string system = environment("XDG_CONFIG_DIRS");
    for (const std::string& folder : splitList(system.empty() ? "/etc/xdg" : system, ':'))
        folders.push_back(folder);
    return folders;
}

std::vector<std::string> applicationFolders() {
    std::vector<std::string> folders;
    const std::string home = homeFolder("XDG_DATA_HOME", ".local/share");
    if (!home.empty()) folders.push_back(home + "/applications");
    std::string system = environment("XDG_DATA_DIRS");
    for (const std::string& folder : splitList(system.empty() ? "/usr/local/share:/usr/share" : system, ':'))
        folders.push_back(folder + "/applications");
    return folders;
}

// The desktop entries a list file names for the type: "type=a.desktop;b.desktop;" in the given
// groups (any group when none is given), each once, up to kMaxEntries in all. Lists are small; a
// line longer than any entry could be ends the reading.
void collectEntries(const std::string& path, const std::string& type, const std::vector<std::string>& groups,
                    std::vector<std::string>& entries) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string line;
    std::string group;
    int lines = 0;
    while (entries.size() < kMaxEntries && nextLine(in, line) && ++lines < kMaxLines) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        bool wanted = groups.empty();
        for (const std::string& g : groups) wanted = wanted || g == group;
        const std::size_t equals = line.find('=');
        if (!wanted || equals == std::string::npos || trimmed(line.substr(0, equals)) != type) continue;
        for (const std::string& item : splitList(line.substr(equals + 1), ';')) {
            const std::string entry = trimmed(item);
            if (entries.size() < kMaxEntries && std::find(entries.begin(), entries.end(), entry) == entries.end())
                entries.push_back(entry);
        }
    }
}

// A desktop entry that starts a program in a window: a file of that name in an applications
// folder whose [Desktop Entry] group has an Exec line and neither Terminal=true nor Hidden=true.
bool isWindowedApplication(const std::string& entry) {
    // A file name of the folder: no path, and no NUL byte that would cut it short.
    if (entry.empty() || entry == "." || entry == ".." || entry.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return false;
    std::error_code error;
    for (const std::string& folder : applicationFolders()) {
        const std::string path = folder + "/" + entry;
        if (!std::filesystem::is_regular_file(path, error)) continue;
        std::ifstream in(path, std::ios::binary);
        std::string line;
        bool inEntry = false;
        bool exec = false;
        bool refused = false;
        int lines = 0;
        while (nextLine(in, line) && ++lines < kMaxLines) {
            line = trimmed(line);
            if (!line.empty() && line.front() == '[') {
                inEntry = line == "[Desktop Entry]";
                continue;
            }
            const std::size_t equals = line.find('=');
            if (!inEntry || equals == std::string::npos) continue;
            // "Key=Value", blanks allowed around the "=".
            const std::string key = trimmed(line.substr(0, equals));
            const std::string value = trimmed(line.substr(equals + 1));
            if (key == "Exec" && !value.empty()) exec = true;
            if ((key == "Terminal" || key == "Hidden") && value == "true") refused = true;
        }
        // The first file of the name hides those of later folders.
        return exec && !refused;
    }
    return false;
}

bool onPath(const std::string& program) {
    std::error_code error;
    for (const std::string& folder : splitList(environment("PATH"), ':')) {
        const std::filesystem::path path = std::filesystem::path(folder) / program;
        if (std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

bool hasDesktopApplication(const std::string& mimeType) {
    if (mimeType.empty()) return false;
    std::vector<std::string> entries;
    for (const std::string& folder : configFolders())
        collectEntries(folder + "/mimeapps.list", mimeType, {"Default Applications", "Added Associations"},
                       entries);
    for (const std::string& folder : applicationFolders()) {
        collectEntries(folder + "/mimeapps.list", mimeType, {"Default Applications", "Added Associations"},
                       entries);
        collectEntries(folder + "/defaults.list", mimeType, {}, entries);
        collectEntries(folder + "/mimeinfo.cache", mimeType, {}, entries);
    }
    for (const std::string& entry : entries)
        if (isWindowedApplication(entry)) return true;
    return false;
}

bool hasWindowedBrowser(const std::string& scheme) {
    if (hasDesktopApplication("x-scheme-handler/" + scheme)) return true;
    if (!environment("BROWSER").empty()) return true;
    // The windowed browsers xdg-open tries when the lists name none; after them it tries only
    // text-mode ones.
    for (const char* program : {"x-www-browser", "firefox", "iceweasel", "seamonkey", "mozilla", "epiphany",
                                "konqueror", "chromium", "chromium-browser", "google-chrome"})
        if (onPath(program)) return true;
    return false;
}

}  // namespace plat::proc
