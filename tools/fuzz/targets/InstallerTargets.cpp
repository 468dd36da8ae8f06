// The installer's readers of outside files and texts: a user's mimeapps.list, the shared MIME
// glob files of a data folder, the "?"-separated parameters of its actions, the service
// manager's answer about a service, and the settings migration's component path and destination.
// Each input is given to the action as the installer runs it, into a stand-in home below the
// fuzz home (without update programs on the path, so that nothing is run), and to the reader
// itself. Whatever the input, no line of a user's file is lost, what is set is read back, and
// nothing is written outside the stand-in home.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "installer/Checks.h"
#include "installer/CustomAction.h"
#include "installer/FileAssociation.h"
#include "installer/Freedesktop.h"
#include "installer/RavlocApi.h"
#include "installer/ScheduleTask.h"
#include "platform/msi/Context.h"
#include "platform/task/Runner.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

constexpr const char* kType = "application/x-fuzz-doc";
constexpr const char* kDesktop = "Fuzz.Doc.desktop";

std::string text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::size_t lineCount(const std::string& bytes) {
    std::istringstream in(bytes);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& x : list)
        if (EqualsNoCase(x, item)) return true;
    return false;
}

// A stand-in home below the fuzz home, fresh for each input, with the installer's handle on a
// context of its own and no update programs on the path while it lives.
class StandIn {
public:
    StandIn() {
        const char* home = std::getenv("HOME");
        m_home = fs::path(home && *home ? home : "/tmp");
        m_root = m_home / "fuzz-install";
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
        fs::create_directories(m_root);
        m_homeBefore = homeEntries();
        m_context.emplace(plat::msi::rootTarget(m_root.string()));
        SetInstallHandle(&*m_context);
        if (const char* path = std::getenv("PATH")) m_path = path;
        ::setenv("PATH", (m_root / "no-programs").c_str(), 1);
    }
    ~StandIn() {
        SetInstallHandle(nullptr);
        ::setenv("PATH", m_path.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    plat::msi::Context& context() { return *m_context; }
    const fs::path& root() const { return m_root; }
    const fs::path& fuzzHome() const { return m_home; }
    const plat::msi::Target& target() const { return m_context->target(); }
    fs::path mimeApps() const { return fs::path(target().configHome) / "mimeapps.list"; }
    fs::path dataHome() const { return target().dataHome; }
    // Every file below the stand-in home, with the home around it checked to hold nothing new.
    std::vector<fs::path> files() const {
        FUZZ_CHECK(homeEntries() == m_homeBefore);
        std::vector<fs::path> all;
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            FUZZ_CHECK(!entry.is_symlink());
            if (entry.is_regular_file()) all.push_back(entry.path());
        }
        return all;
    }

private:
    std::vector<std::string> homeEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_home))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_home;
    std::vector<std::string> m_homeBefore;
    fs::path m_root;
    std::optional<plat::msi::Context> m_context;
    std::string m_path;
};

// Runs the file-association action with the parameters; whether they were taken.
bool associate(StandIn& home, const std::string& parameters, bool install) {
    CFileAssociation association(home.context());
    if (!association.ParseParameters(parameters)) return false;
    if (install)
        association.Install();
    else
        association.Uninstall();
    return true;
}

}  // namespace

// A user's mimeapps.list as the file-association action reads and rewrites it.
void fuzzMimeApps(const std::uint8_t* data, std::size_t size) {
    const std::string original = text(data, size);
    StandIn home;
    writeFile(home.mimeApps(), original);
    ravloc::MimeApps apps;
    if (!apps.load(home.mimeApps().string())) return;

    // Loaded and saved as it is, no line is lost; saved twice, the text stays.
    const fs::path copy = home.mimeApps().string() + ".copy";
    apps.save(copy.string());
    const std::string saved = readFile(copy);
    FUZZ_CHECK(lineCount(saved) == lineCount(original));
    ravloc::MimeApps again;
    FUZZ_CHECK(again.load(copy.string()));
    again.save(copy.string());
    FUZZ_CHECK(readFile(copy) == saved);

    // A list set is read back as it was set, and adds one line (and the group's header).
    apps.setEntries(ravloc::kAddedAssociations, kType, {"a.desktop", "b.desktop"});
    FUZZ_CHECK((apps.entries(ravloc::kAddedAssociations, kType) ==
                std::vector<std::string>{"a.desktop", "b.desktop"}));
    apps.save(copy.string());
    const std::size_t added = lineCount(readFile(copy));
    FUZZ_CHECK(added >= lineCount(original) && added <= lineCount(original) + 2);
    fs::remove(copy);

    // The association installed over the user's file: ours is the default and in the Open-with
    // list; removed again, it is in neither, and the user's other lines stay.
    writeFile(home.dataHome() / "mime" / "globs2", std::string("50:") + kType + ":*.fzz\n");
    FUZZ_CHECK(associate(home, ".fzz?Fuzz.Doc?1?Remove=", true));
    ravloc::MimeApps installed;
    FUZZ_CHECK(installed.load(home.mimeApps().string()));
    FUZZ_CHECK(
        (installed.entries(ravloc::kDefaultApplications, kType) == std::vector<std::string>{kDesktop}));
    FUZZ_CHECK(contains(installed.entries(ravloc::kAddedAssociations, kType), kDesktop));
    FUZZ_CHECK(lineCount(readFile(home.mimeApps())) <= lineCount(original) + 4);
    FUZZ_CHECK(associate(home, ".fzz?Fuzz.Doc?1?Remove=ALL", false));
    ravloc::MimeApps removed;
    FUZZ_CHECK(removed.load(home.mimeApps().string()));
    FUZZ_CHECK(!contains(removed.entries(ravloc::kAddedAssociations, kType), kDesktop));
    FUZZ_CHECK(!contains(removed.entries(ravloc::kDefaultApplications, kType), kDesktop));
    FUZZ_CHECK(lineCount(readFile(home.mimeApps())) + 4 >= lineCount(original));
    home.files();
}

// The shared MIME glob files (globs2 and globs) of a data folder as the file-association action
// looks up an extension's type in them.
void fuzzMimeGlobs(const std::uint8_t* data, std::size_t size) {
    const std::string globs = text(data, size);
    StandIn home;
    writeFile(home.dataHome() / "mime" / "globs2", globs);
    writeFile(home.dataHome() / "mime" / "globs", globs);
    const std::vector<std::string> folders{home.dataHome().string()};
    for (const char* ext : {".fzz", ".FZZ", ".ptx", ".tar.gz", "", "."}) {
        const std::string type = ravloc::mimeTypeForExtension(folders, ext);
        if (type.empty()) continue;
        // A type is one field of one line of the file.
        FUZZ_CHECK(globs.find(type) != std::string::npos);
        FUZZ_CHECK(type.find(':') == std::string::npos && type.find('\n') == std::string::npos);
    }
    // The association installed with the type the globs give ".fzz" (or the one it declares).
    if (!associate(home, ".fzz?Fuzz.Doc?1?Remove=", true)) return;
    std::string type = ravloc::mimeTypeForExtension(folders, ".fzz");
    if (type.empty()) type = ravloc::declaredMimeType("Fuzz.Doc", ".fzz");
    ravloc::MimeApps installed;
    FUZZ_CHECK(installed.load(home.mimeApps().string()));
    const auto defaults = installed.entries(ravloc::kDefaultApplications, type);
    // Ours is the default under the type's own key.
    FUZZ_CHECK((defaults == std::vector<std::string>{kDesktop}));
    FUZZ_CHECK(associate(home, ".fzz?Fuzz.Doc?1?Remove=ALL", false));
    home.files();
}

// The "?"-separated parameters of the file-association and daily-task actions.
void fuzzInstallParams(const std::uint8_t* data, std::size_t size) {
    const std::string parameters = text(data, size);
    const std::vector<std::string> items = SplitParameters(parameters);
    std::size_t total = 0;
    for (const std::string& item : items) {
        FUZZ_CHECK(!item.empty() && item.find('?') == std::string::npos);
        total += item.size();
    }
    FUZZ_CHECK(total + items.size() <= size + 1);
    StandIn home;
    CScheduleTaskParams task;
    FUZZ_CHECK(task.Parse(parameters) == (items.size() == 4));
    // The association: taken with four items; installed and removed, it writes only below the
    // stand-in home and leaves no entry of its own behind.
    CFileAssociation association(home.context());
    FUZZ_CHECK(association.ParseParameters(parameters) == (items.size() == 4));
    if (items.size() != 4) return;
    FUZZ_CHECK(!association.extension().empty() && association.extension()[0] == '.');
    association.Install();
    for (const fs::path& file : home.files()) FUZZ_CHECK(file.string().find("/../") == std::string::npos);
    association.Uninstall();
    home.files();
}

namespace {

// The service manager as a runner that answers every query with the input.
class AnsweringRunner : public plat::task::Runner {
public:
    explicit AnsweringRunner(std::string answer) : m_answer(std::move(answer)) {}
    bool run(const std::string&, const std::vector<std::string>&, std::string& output,
             std::uint32_t& exitCode) override {
        output = m_answer;
        exitCode = 0;
        return true;
    }

private:
    std::string m_answer;
};

// The files below a folder with their bytes.
std::vector<std::pair<std::string, std::string>> contents(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) found.emplace_back(entry.path().string(), readFile(entry.path()));
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

// What the service manager says of the SQL Browser service, as the browser check reads it: the
// flag is set once, "1" unless the service is known to be stopped.
void fuzzSqlBrowser(const std::uint8_t* data, std::size_t size) {
    StandIn home;
    // The check looks for the service manager's program before it asks; the runner answers.
    writeFile(home.root() / "no-programs" / "systemctl", "");
    fs::permissions(home.root() / "no-programs" / "systemctl", fs::perms::owner_all);
    AnsweringRunner runner(text(data, size));
    FUZZ_CHECK(SetSQLBrowserStatus(home.context(), runner) == 0);
    const auto& set = home.context().propertiesSet();
    FUZZ_CHECK(set.size() == 1 && set[0].first == "SQLBrowserRunning");
    FUZZ_CHECK(set[0].second == "1" || set[0].second.empty());
    // Cleared only by a state the answer gives.
    if (set[0].second.empty()) FUZZ_CHECK(text(data, size).find("ActiveState=") != std::string::npos);
    home.files();
}

// The settings migration: the first line is the component's file name below the earlier
// version's script folder, the second the destination (CustomActionData) below the stand-in
// home. Whatever they are, the script folder stays as it was (a destination inside it gets
// nothing) and nothing is written outside the stand-in home.
void fuzzMigrateSettings(const std::uint8_t* data, std::size_t size) {
    const std::string input = text(data, size);
    const std::size_t newline = input.find('\n');
    const std::string component = input.substr(0, newline);
    const std::string destination = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    StandIn home;
    const fs::path scripts = home.root() / "old" / "scripts";
    writeFile(scripts / "Global.js", "global\n");
    writeFile(scripts / "sub" / "Case.js", "case\n");
    // The harness keeps every path below the fuzz home: the action's own bounds are what is
    // tested, not the machine's folders.
    const fs::path keyPath = (scripts / component).lexically_normal();
    const fs::path target = (home.root() / destination).lexically_normal();
    if (!LiesWithin(keyPath.string(), scripts.string()) || !LiesWithin(target.string(), home.fuzzHome().string()))
        return;
    const auto before = contents(scripts);
    home.context().addComponent(kScriptComponentCode, keyPath.string());
    home.context().setProperty("CustomActionData", target.string());
    FUZZ_CHECK(MigrateGlobalSettings(&home.context()) == 0);
    // Unchanged also when the destination lies inside it; and nothing beside the stand-in home.
    FUZZ_CHECK(contents(scripts) == before);
    home.files();
}

}  // namespace fuzz
