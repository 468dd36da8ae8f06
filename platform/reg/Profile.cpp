#include "platform/reg/Profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace plat::reg {
namespace {

std::string resolve(const std::string& file) {
    if (file.find('/') != std::string::npos) return file;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && *config)
        folder = config;
    else
        folder = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.config";
    return folder + "/tessaly/" + file;
}

std::string trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 0x20;
        if (y >= 'a' && y <= 'z') y -= 0x20;
        if (x != y) return false;
    }
    return true;
}

// No profile of ours comes near this size; a larger file is not read, and not rewritten.
constexpr std::uintmax_t kMaxProfileBytes = 16u << 20;

// The file's lines without their ends (LF, CRLF or CR); nothing when the file is over the
// ceiling. A missing file has no lines.
std::optional<std::vector<std::string>> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kMaxProfileBytes) return std::nullopt;
    if (error) return lines;  // no such file
    std::ifstream in(path, std::ios::binary);
    if (!in) return lines;
    // One byte more than the ceiling tells a file that grew since it was measured.
    std::string text(static_cast<std::size_t>(std::min(size, kMaxProfileBytes) + 1), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxProfileBytes) return std::nullopt;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        lines.push_back(text.substr(at, end - at));
        if (end == text.size()) break;
        at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Texts a line of the file cannot hold so that they read back the same.
bool holdsLineEnd(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The section name of a "[name]" line.
std::optional<std::string> sectionOf(const std::string& line) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return trim(t.substr(1, close - 1));
}

// The key of a "key=value" line; comments (';') have none.
std::optional<std::string> keyOf(const std::string& line) {
    std::string t = trim(line);
    if (t.empty() || t.front() == ';') return std::nullopt;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trim(t.substr(0, eq));
}

std::string valueOf(const std::string& line) {
    std::string value = trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Lines [begin, end) of a section's body; begin is npos when the section is missing.
std::pair<std::size_t, std::size_t> findSection(const std::vector<std::string>& lines,
                                                const std::string& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionOf(lines[i]);
        if (!name || !sameName(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionOf(lines[end])) ++end;
        return {i + 1, end};
    }
    return {std::string::npos, std::string::npos};
}

// Serialises writers of one file across processes by a lock on a companion file.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        m_fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~FileLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

bool replaceFile(const std::string& path, const std::vector<std::string>& lines) {
    std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines) out << line << "\r\n";
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

std::string readProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue) {
    const auto read = readLines(resolve(file));
    if (!read) return defaultValue;
    const auto& lines = *read;
    auto [begin, end] = findSection(lines, section);
    if (begin == std::string::npos) return defaultValue;
    for (std::size_t i = begin; i < end; ++i) {
        auto name = keyOf(lines[i]);
        if (name && sameName(*name, key)) return valueOf(lines[i]);
    }
    return defaultValue;
}

int readProfileInt(const std::string& file, const std::string& section, const std::string& key,
                   int defaultValue) {
    std::string value = readProfileString(file, section, key, {});
    std::size_t digits = (!value.empty() && value[0] == '-') ? 1 : 0;
    if (digits >= value.size() || value[digits] < '0' || value[digits] > '9') return defaultValue;
    // A number beyond an int's range reads as the nearest an int holds.
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

bool writeProfileString(const std::string& file, const std::string& section, const char* key,
                        const char* value) {
    // A name or value that a line cannot hold as it is would not read back (or would add lines).
    if (holdsLineEnd(section) || section.find(']') != std::string::npos || trim(section) != section ||
        (key && (holdsLineEnd(key) || std::string(key).find('=') != std::string::npos || trim(key) != key ||
                 !*key || key[0] == ';' || key[0] == '[')) ||
        (value && holdsLineEnd(value)))
        return false;
    std::string path = resolve(file);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    FileLock lock(path);
    auto read = readLines(path);
    if (!read) return false;
    auto& lines = *read;
    auto [begin, end] = findSection(lines, section);
    if (!key) {
        if (begin == std::string::npos) return true;
        lines.erase(lines.begin() + static_cast<long>(begin - 1), lines.begin() + static_cast<long>(end));
        return replaceFile(path, lines);
    }
    if (begin == std::string::npos) {
        if (!value) return true;
        lines.push_back("[" + section + "]");
        begin = end = lines.size();
    }
    for (std::size_t i = begin; i < end; ++i) {
        auto name = keyOf(lines[i]);
        if (!name || !sameName(*name, key)) continue;
        if (value)
            lines[i] = *name + "=" + value;
        else
            lines.erase(lines.begin() + static_cast<long>(i));
        return replaceFile(path, lines);
    }
    if (!value) return true;
    // A new key goes after the section's last non-blank line.
    std::size_t at = end;
    while (at > begin && trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<long>(at), std::string(key) + "=" + value);
    return replaceFile(path, lines);
}

std::vector<std::string> readProfileSectionNames(const std::string& file) {
    std::vector<std::string> names;
    const auto lines = readLines(resolve(file));
    if (!lines) return names;
    for (const auto& line : *lines)
        if (auto name = sectionOf(line)) names.push_back(*name);
    return names;
}

std::vector<std::string> readProfileKeys(const std::string& file, const std::string& section) {
    std::vector<std::string> keys;
    const auto lines = readLines(resolve(file));
    if (!lines) return keys;
    auto [begin, end] = findSection(*lines, section);
    if (begin == std::string::npos) return keys;
    for (std::size_t i = begin; i < end; ++i)
        if (auto name = keyOf((*lines)[i])) keys.push_back(*name);
    return keys;
}

}  // namespace plat::reg
