// The desktop's and the user's settings files as the suite reads them: the freedesktop
// application lists and a desktop entry as the viewer asks whether a type or a web address has a
// windowed program, the user's INI profile, and the log-level file of the log start-up. Each is
// written below the fuzz home, into folders of the target's own that the environment names.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/logstartup/VXLogInit.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/proc/Process.h"
#include "platform/reg/Profile.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

std::string text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh folder of the target below the fuzz home, removed again with the environment
// variables it set.
class Scratch {
public:
    explicit Scratch(const char* name) {
        const char* home = std::getenv("HOME");
        m_folder = fs::path(home && *home ? home : "/tmp") / name;
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        fs::create_directories(m_folder);
    }
    ~Scratch() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& folder() const { return m_folder; }
    void set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    fs::path m_folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

const char* const kTypes[] = {"text/plain", "application/x-tessaly-transcript", "x-scheme-handler/https"};

// The first desktop entry name ("name.desktop") the list gives, or a name of the target's own.
std::string firstEntryName(const std::string& list) {
    const std::size_t suffix = list.find(".desktop");
    if (suffix == std::string::npos) return "fuzz.desktop";
    const std::size_t start = list.find_last_of("=; \t\r\n", suffix);
    const std::string name = list.substr(start == std::string::npos ? 0 : start + 1,
                                         suffix + 8 - (start == std::string::npos ? 0 : start + 1));
    return name.empty() || name.find_first_of(std::string("/\0", 2)) != std::string::npos || name == ".desktop"
               ? "fuzz.desktop"
               : name;
}

// What the viewer answers for each type and for https addresses, with the files in place.
std::vector<bool> desktopAnswers(const fs::path& base, const std::string& list, const std::string& entry) {
    std::error_code ignored;
    fs::remove_all(base, ignored);
    writeFile(base / "config" / "mimeapps.list", list);
    writeFile(base / "data" / "applications" / "mimeinfo.cache", list);
    writeFile(base / "data" / "applications" / firstEntryName(list), entry);
    std::vector<bool> answers;
    for (const char* type : kTypes) answers.push_back(plat::proc::hasDesktopApplication(type));
    answers.push_back(plat::proc::hasWindowedBrowser("https"));
    return answers;
}

std::string withLineEnds(const std::string& text, const std::string& end) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += end;
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

// The freedesktop lists (mimeapps.list of the config folder, mimeinfo.cache of the
// applications folder) are the input up to its first NUL byte; the rest is the desktop entry
// of the first name the list gives. No browser on PATH and no $BROWSER: the lists alone answer.
void fuzzDesktopApps(const std::uint8_t* data, std::size_t size) {
    const std::string input = text(data, size);
    const std::size_t nul = input.find('\0');
    const std::string list = input.substr(0, nul);
    const std::string entry = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    Scratch scratch("fuzz-desktop");
    const fs::path base = scratch.folder() / "files";
    scratch.set("XDG_CONFIG_HOME", (base / "config").string());
    scratch.set("XDG_CONFIG_DIRS", (base / "config-system").string());
    scratch.set("XDG_DATA_HOME", (base / "data").string());
    scratch.set("XDG_DATA_DIRS", (base / "data-system").string());
    scratch.set("BROWSER", std::nullopt);
    scratch.set("PATH", (scratch.folder() / "no-programs").string());
    const std::vector<bool> answers = desktopAnswers(base, list, entry);
    // A program is found only through a desktop entry that starts one; asked again, the same.
    if (std::find(answers.begin(), answers.end(), true) != answers.end())
        FUZZ_CHECK(input.find("Exec") != std::string::npos);
    FUZZ_CHECK(answers.back() == answers[2]);
    // LF, CRLF and CR end a line alike.
    FUZZ_CHECK(desktopAnswers(base, list, entry) == answers);
    FUZZ_CHECK(desktopAnswers(base, withLineEnds(list, "\r\n"), withLineEnds(entry, "\r\n")) == answers);
    FUZZ_CHECK(desktopAnswers(base, withLineEnds(list, "\r"), withLineEnds(entry, "\r")) == answers);
}

namespace {

constexpr std::size_t kMostChecked = 16;
// No value read holds a line end: a default of one tells a missing key from any value.
const std::string kMissing = "\n";

using Values = std::vector<std::pair<std::string, std::string>>;

// The keys and values of the file's first sections, but those named like `except`.
Values profileValues(const std::string& file, const std::string& except) {
    Values values;
    const auto sections = plat::reg::readProfileSectionNames(file);
    for (std::size_t s = 0; s < sections.size() && s < kMostChecked; ++s) {
        const std::string& section = sections[s];
        if (section.size() == except.size() &&
            std::equal(section.begin(), section.end(), except.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            continue;
        const auto keys = plat::reg::readProfileKeys(file, section);
        for (std::size_t k = 0; k < keys.size() && k < kMostChecked; ++k)
            values.emplace_back(section + "/" + keys[k], plat::reg::readProfileString(file, section, keys[k], kMissing));
    }
    return values;
}

}  // namespace

// The user's INI profile: every key the reader lists reads as a value of its section; a value
// written reads back as written, a key deleted reads as missing, and the other sections' keys and
// values stay as they were.
void fuzzIniProfile(const std::uint8_t* data, std::size_t size) {
    Scratch scratch("fuzz-profile");
    const std::string file = (scratch.folder() / "fuzz.ini").string();
    writeFile(file, text(data, size));
    const std::string section = "Fuzz Section";
    const Values before = profileValues(file, section);
    for (const auto& [name, value] : before) {
        FUZZ_CHECK(value != kMissing);
        FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
    }
    for (const std::string& name : plat::reg::readProfileSectionNames(file))
        for (const std::string& key : plat::reg::readProfileKeys(file, name)) plat::reg::readProfileInt(file, name, key, 0);

    FUZZ_CHECK(plat::reg::writeProfileString(file, section, "FuzzKey", "fuzz value"));
    FUZZ_CHECK(plat::reg::readProfileString(file, section, "fuzzkey", kMissing) == "fuzz value");
    FUZZ_CHECK(plat::reg::readProfileInt(file, section, "FuzzKey", 7) == 7);
    FUZZ_CHECK(plat::reg::writeProfileString(file, section, "FuzzNumber", "-2147483649"));
    FUZZ_CHECK(plat::reg::readProfileInt(file, section, "FuzzNumber", 7) == -2147483647 - 1);
    FUZZ_CHECK(profileValues(file, section) == before);
    FUZZ_CHECK(plat::reg::writeProfileString(file, section, "FuzzKey", nullptr));
    FUZZ_CHECK(plat::reg::readProfileString(file, section, "FuzzKey", kMissing) == kMissing);
    FUZZ_CHECK(profileValues(file, section) == before);
    // A value that would add lines of its own is refused, the file left as it was.
    const auto sections = plat::reg::readProfileSectionNames(file);
    FUZZ_CHECK(!plat::reg::writeProfileString(file, section, "FuzzKey", "x\n[Injected]\nKey=1"));
    FUZZ_CHECK(plat::reg::readProfileSectionNames(file) == sections);
}

namespace {

// Opens the steps of the log start-up to the target.
class FuzzLogInit : public CVXLogInit {
public:
    FuzzLogInit(const std::string& logFile, const std::string& levelFile)
        : CVXLogInit("Fuzz", "1.0", "", logFile.c_str(), levelFile.c_str(), "Log\\", false, false,
                     CVXLogger::k_nMaxFileSize, CVXLogger::k_nMaxBackupIndex, false) {}
    using CVXLogInit::ParseXml;
    int level() const { return m_nLevel; }
    unsigned maxBackupIndex() const { return m_nMaxBackupIndex; }
};

// The log file's path the level file gives, "" for none.
std::string configuredLogFile(const std::string& levelFile) {
    XMLDoc doc(1);
    if (!doc.Load(levelFile)) return {};
    const XmlNodePtr root = doc.GetDocumentElement();
    const XmlNodePtr logFile = root ? XMLDoc::FindChildNode(root, "LogFile") : XmlNodePtr();
    return logFile ? XMLDoc::GetAttributeValue(logFile, "Path") : std::string();
}

}  // namespace

// The log-level file as the log start-up reads it: the level is one of the five, and the logger
// is asked to keep no more backup files than it can rename each time the log fills.
void fuzzLogLevel(const std::uint8_t* data, std::size_t size) {
    Scratch scratch("fuzz-log");
    const fs::path levelFile = scratch.folder() / "TZLogLevel.xml";
    writeFile(levelFile, text(data, size));
    // The folder of a log file the level file names is made wherever it lies: the harness runs
    // only those below its own folder.
    std::string logFile = configuredLogFile(levelFile.string());
    std::replace(logFile.begin(), logFile.end(), '\\', '/');
    const std::string inside = scratch.folder().string() + "/";
    if (!logFile.empty() &&
        (logFile.compare(0, inside.size(), inside) != 0 || logFile.find("/..") != std::string::npos))
        return;
    FuzzLogInit init((scratch.folder() / "fuzz.log").string(), levelFile.string());
    const int status = init.ParseXml();
    FUZZ_CHECK(status == 0 || status == 1);
    FUZZ_CHECK(init.level() >= 0 && init.level() <= 4);
    FUZZ_CHECK(init.maxBackupIndex() <= 1000);
}

}  // namespace fuzz
