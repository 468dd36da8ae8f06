// Each action run as the host program runs it, in a root of its own beside an outside folder
// that links inside the root lead to (symbolic links, and hard links to its files): everything
// outside the root, the test's home included, is compared before and after, entry by entry.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "installer/Checks.h"
#include "installer/RavlocApi.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/msi/Context.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

using installertest::host;
using installertest::HostRun;

// Every entry below `folder` but those below `skip`, links not followed: its type, mode,
// owner, group and size, and a file's bytes or a link's target.
std::map<std::string, std::string> snapshot(const fs::path& folder, const fs::path& skip) {
    std::map<std::string, std::string> entries;
    std::vector<fs::path> pending{folder};
    while (!pending.empty()) {
        const fs::path at = pending.back();
        pending.pop_back();
        for (const auto& entry : fs::directory_iterator(at)) {
            const fs::path path = entry.path();
            if (path == skip) continue;
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0) continue;
            std::string line = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + ":" +
                               std::to_string(info.st_gid) + " " + std::to_string(info.st_size);
            if (S_ISREG(info.st_mode)) line += " " + testsupport::readFile(path);
            if (S_ISLNK(info.st_mode)) line += " -> " + fs::read_symlink(path).string();
            if (S_ISDIR(info.st_mode)) pending.push_back(path);
            entries[path.string()] = line;
        }
    }
    return entries;
}

// A root and, beside it, the outside its links lead to. The programs the schedule would switch
// a task on with stand in on PATH and note each call outside the root.
class RootConfinement : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = testsupport::makeTempDir("root");
        m_outside = testsupport::makeTempDir("outside");
        testsupport::writeFile(m_outside / "shared.txt", "the outside file\n");
        fs::permissions(m_outside / "shared.txt", fs::perms(0640));
        testsupport::writeFile(m_outside / "folder" / "kept.txt", "kept\n");
        const fs::path bin = m_outside / "bin";
        for (const char* program : {"systemctl", "crontab"})
            installertest::writeScript(bin / program,
                                       "echo \"$0 $*\" >> " + (m_outside / "calls.log").string() + "\nexit 0\n");
        m_path = ::getenv("PATH") ? ::getenv("PATH") : "";
        ::setenv("PATH", (bin.string() + ":" + m_path).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", m_path.c_str(), 1); }

    // Runs the host and checks that nothing outside the root changed.
    HostRun runConfined(const std::vector<std::string>& arguments) {
        const auto before = snapshot(testsupport::testRoot(), m_root);
        HostRun run = host(arguments);
        EXPECT_EQ(snapshot(testsupport::testRoot(), m_root), before) << run.output;
        return run;
    }

    void hardLink(const fs::path& inside) {
        fs::create_directories(inside.parent_path());
        fs::create_hard_link(m_outside / "shared.txt", inside);
    }

    fs::path m_root;
    fs::path m_outside;
    std::string m_path;
};

TEST_F(RootConfinement, AScheduledTaskIsWrittenIntoTheRootAndNeverSwitchedOn) {
    const std::string params = "BackupParams=Nightly?/opt/tools/backup?2024-01-01T02:00:00?Remove=";
    HostRun run = runConfined({"--root", m_root.string(), "TZScheduleTask", params});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(fs::exists(m_root / ".config/systemd/user/Nightly.timer"));
    EXPECT_FALSE(fs::exists(m_outside / "calls.log"));
    run = runConfined({"--root", m_root.string(), "TZScheduleTask",
                       "BackupParams=Nightly?/opt/tools/backup?2024-01-01T02:00:00?Remove=ALL"});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_FALSE(fs::exists(m_root / ".config/systemd/user/Nightly.timer"));

    // A unit file that is a link to a file outside is not written through: the task is refused.
    const fs::path units = m_root / ".config/systemd/user";
    fs::create_directories(units);
    fs::create_symlink(m_outside / "shared.txt", units / "Nightly.timer");
    run = runConfined({"--root", m_root.string(), "TZScheduleTask", params});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find((units / "Nightly.timer").string() + ": it is a symbolic link"), std::string::npos)
        << run.output;
    fs::remove(units / "Nightly.timer");
    hardLink(units / "Nightly.service");
    run = runConfined({"--root", m_root.string(), "TZScheduleTask", params});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find((units / "Nightly.service").string() + ": it has 2 hard links"), std::string::npos)
        << run.output;
    // Nor is a unit folder that a link leads out of the root.
    fs::remove_all(m_root / ".config/systemd");
    fs::create_symlink(m_outside / "folder", m_root / ".config/systemd");
    run = runConfined({"--root", m_root.string(), "TZScheduleTask", params});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find(units.string() + ": the folder leads out of"), std::string::npos) << run.output;
}

TEST_F(RootConfinement, GrantingAccessLeavesHardLinkedFilesAndLinkedFoldersAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give files to the users group";
    const fs::path data = m_root / "data";
    testsupport::writeFile(data / "own.txt", "own\n");
    fs::permissions(data / "own.txt", fs::perms(0600));
    hardLink(data / "sub" / "linked.txt");
    fs::create_symlink(m_outside / "folder", data / "out");
    fs::create_symlink(m_outside / "shared.txt", data / "sub" / "file-link");
    const HostRun run = runConfined({"--root", m_root.string(), "DirGrantAccessToAllUsers",
                                     "CustomActionData=" + data.string()});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find("Did not give the users access to " + (data / "sub" / "linked.txt").string() +
                              ": it has 2 hard links"),
              std::string::npos)
        << run.output;
    // The files of the root alone are opened to the users.
    struct stat own {};
    ASSERT_EQ(::stat((data / "own.txt").c_str(), &own), 0);
    EXPECT_EQ(own.st_mode & 0777, 0660u);
}

TEST_F(RootConfinement, MigratedScriptsReplaceLinksOfTheDestinationWithoutWritingThrough) {
    const fs::path scripts = m_outside / "old" / "scripts";
    testsupport::writeFile(scripts / "a.js", "new a\n");
    testsupport::writeFile(scripts / "c.js", "new c\n");
    testsupport::writeFile(scripts / "sub" / "b.js", "new b\n");
    const std::string component = std::string(kScriptComponentCode) + "=" + (scripts / "a.js").string();
    const fs::path destination = m_root / "new";
    fs::create_directories(destination / "sub");
    fs::create_symlink(m_outside / "shared.txt", destination / "a.js");
    hardLink(destination / "c.js");
    fs::create_symlink(m_outside / "folder" / "kept.txt", destination / "sub" / "b.js");
    HostRun run = runConfined({"--root", m_root.string(), "--component", component, "MigrateGlobalSettings",
                               "CustomActionData=" + destination.string()});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    for (const auto& [name, bytes] : std::map<std::string, std::string>{
             {"a.js", "new a\n"}, {"c.js", "new c\n"}, {"sub/b.js", "new b\n"}}) {
        EXPECT_FALSE(fs::is_symlink(destination / name)) << name;
        EXPECT_EQ(fs::hard_link_count(destination / name), 1u) << name;
        EXPECT_EQ(testsupport::readFile(destination / name), bytes) << name;
    }

    // A folder of the destination that links out is not entered: the copy stops, naming it.
    fs::remove_all(destination / "sub");
    fs::create_symlink(m_outside / "folder", destination / "sub");
    run = runConfined({"--root", m_root.string(), "--component", component, "MigrateGlobalSettings",
                       "CustomActionData=" + destination.string()});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find((destination / "sub").string() +
                              ": it is a symbolic link, which the copy does not follow"),
              std::string::npos)
        << run.output;
}

// The copy never goes into the folder it copies, nor into one that holds it (the earlier
// version's script folder would change), wherever the two lie.
TEST_F(RootConfinement, MigrationRefusesADestinationInsideOrAroundTheSource) {
    const fs::path scripts = m_root / "old" / "scripts";
    testsupport::writeFile(scripts / "Global.js", "global\n");
    testsupport::writeFile(scripts / "sub" / "Case.js", "case\n");
    testsupport::writeFile(scripts / "sub" / "sub" / "Deep.js", "deep\n");
    struct Case {
        const char* name;
        fs::path component;
        fs::path destination;
        const char* why;
    };
    const Case cases[] = {
        {"inside", scripts / "Global.js", scripts / "sub" / "copy", "lies inside the folder it would copy"},
        {"the folder itself", scripts / "Global.js", scripts, "lies inside the folder it would copy"},
        {"around", scripts / "sub" / "Case.js", scripts, "holds the folder it would copy"},
        {"around, further up", scripts / "sub" / "Case.js", m_root / "old", "holds the folder it would copy"},
        {"the sub-folder of the same name", scripts / "sub" / "sub" / "Deep.js", scripts / "sub",
         "holds the folder it would copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = snapshot(m_root, m_root / "none");
        const HostRun run = runConfined({"--root", m_root.string(), "--component",
                                         std::string(kScriptComponentCode) + "=" + c.component.string(),
                                         "MigrateGlobalSettings", "CustomActionData=" + c.destination.string()});
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output;
        EXPECT_EQ(snapshot(m_root, m_root / "none"), before);
    }
}

// An installer property, or a component's path, holding a NUL byte would reach the system cut
// at the byte (a component "\0/x" made the copy descend into itself): each is refused.
TEST(RootConfinementInProcess, PathsHoldingANulByteAreRefused) {
    const fs::path home = testsupport::makeTempDir("nul-home");
    const fs::path scripts = home / "old" / "scripts";
    testsupport::writeFile(scripts / "Global.js", "global\n");
    const std::string nul("\0/x", 3);
    struct Case {
        const char* name;
        std::string component;
        std::string destination;
        const char* failure;
    };
    const Case cases[] = {
        {"the component", (scripts / nul).string(), (home / "new").string(),
         "The script component's path holds a NUL byte"},
        {"the destination", (scripts / "Global.js").string(), (home / "new").string() + nul,
         "The property CustomActionData holds a NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = installertest::makeContext(home);
        context.addComponent(kScriptComponentCode, c.component);
        context.setProperty("CustomActionData", c.destination);
        EXPECT_EQ(MigrateGlobalSettings(&context), 0u);
        ASSERT_FALSE(context.failures().empty());
        EXPECT_EQ(context.failures()[0].rfind(c.failure, 0), 0u) << context.failures()[0];
        EXPECT_FALSE(fs::exists(home / "new"));
    }
    // The folder to open to the users, and the noise-words case folder.
    auto context = installertest::makeContext(home);
    context.setProperty("CustomActionData", (home / "old").string() + nul);
    DirGrantAccessToAllUsers(&context);
    ASSERT_FALSE(context.failures().empty());
    EXPECT_EQ(context.failures()[0].rfind("The property CustomActionData holds a NUL byte", 0), 0u);
    context.setProperty("CASE_ROOT", "/srv/q/Cases" + nul);
    EXPECT_NE(GetNoiseWordsPath(&context), 0u);
    EXPECT_TRUE(context.targetPathsSet().empty());
}

}  // namespace
