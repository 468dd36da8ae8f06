// Each action run as the host program runs it, in a root of its own beside an outside folder
// that links inside the root lead to (symbolic links, and hard links to its files): everything
// outside the root, the test's home included, is compared before and after, entry by entry.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "installer/Checks.h"
#include "installer/RavlocApi.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/msi/Context.h"
#include "platform/task/Runner.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

using installertest::host;
using installertest::HostRun;
using installertest::ScopedEnvironment;
using installertest::snapshot;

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
    EXPECT_NE(run.output.find((m_root / ".config/systemd").string() + ": it leads out of " + m_root.string() +
                              " through a link"),
              std::string::npos)
        << run.output;
}

// A root whose own folders lead out through links, or with links at names beside its files: the
// actions write nothing outside it. A folder that leads out is refused, naming it, before anything
// is written; a file is written under a fresh name and renamed into place, so that a link at its
// name with ".new" is never opened; the update of the MIME database is not run on a folder with a
// link it would write through; the machine settings are not opened through a link. Rows that run
// on a home run without --root, on HOME (as root does for a user's home); a grant stays inside the
// home itself, even where the config folder is given outside it.
TEST_F(RootConfinement, NoActionWritesThroughALinkOfTheRootOrBesideItsFiles) {
    const fs::path scripts = m_outside / "old" / "scripts";
    testsupport::writeFile(scripts / "a.js", "script\n");
    const bool mimeUpdater = !plat::task::findProgram("update-mime-database").empty();
    const std::string association = "CustomActionData=abc?Quillan.Document?1?Remove=";
    const std::string task = "BackupParams=Nightly?/opt/tools/backup?2024-01-01T02:00:00?Remove=";
    using Plant = std::function<void(const fs::path& root, const fs::path& out)>;
    // Moves a folder of the root out and leaves a link to it in its place.
    const auto linkOut = [](const char* folder) -> Plant {
        return [folder](const fs::path& root, const fs::path& out) {
            fs::rename(root / folder, out / "moved");
            fs::create_symlink(out / "moved", root / folder);
        };
    };
    const auto linkAt = [this](std::vector<const char*> names) -> Plant {
        return [this, names](const fs::path& root, const fs::path&) {
            for (const char* name : names) {
                fs::create_directories((root / name).parent_path());
                fs::create_symlink(m_outside / "shared.txt", root / name);
            }
        };
    };
    enum class On { Root, Home, HomeWithConfigOutside };
    const On home = On::Home;
    struct Row {
        const char* name;
        Plant plant;
        std::vector<std::string> action;  // the action, then its properties
        std::uint32_t exitCode;
        std::string said;  // part of what it says, with {root} for the root and {out} for the outside
        On on = On::Root;
        bool settingsUnopened = false;  // the root's own machine settings stay as they were, unopened
    };
    const std::string leadsOut = ": it leads out of {root} through a link";
    const Row rows[] = {
        {".config, scheduled task",
         linkOut(".config"),
         {"TZScheduleTask", task},
         1,
         "{root}/.config" + leadsOut},
        {".config, association",
         linkOut(".config"),
         {"InstallFileAssociation", association},
         1,
         "{root}/.config" + leadsOut},
        {".config, association for a home",
         linkOut(".config"),
         {"InstallFileAssociation", association},
         1,
         "{root}/.config" + leadsOut,
         home},
        {".config, Send To", linkOut(".config"), {"InstallSendTo"}, 1, "{root}/.config" + leadsOut},
        {".config, grant",
         linkOut(".config"),
         {"DirGrantAccessToAllUsers", "CustomActionData={root}/.config/sub"},
         1,
         "{root}/.config" + leadsOut},
        {".config, grant for a home",
         linkOut(".config"),
         {"DirGrantAccessToAllUsers", "CustomActionData={root}/.config/sub"},
         1,
         "{root}/.config" + leadsOut,
         home},
        {".config, migration",
         linkOut(".config"),
         {"MigrateGlobalSettings", "CustomActionData={root}/.config/new"},
         1,
         "{root}/.config" + leadsOut},
        {"a config folder outside the home, grant",
         [](const fs::path&, const fs::path&) {},
         {"DirGrantAccessToAllUsers", "CustomActionData={out}/config/sub"},
         1,
         "DirGrantAccessToAllUsers changes nothing outside {root} ",
         On::HomeWithConfigOutside},
        {".local/share, association",
         linkOut(".local/share"),
         {"InstallFileAssociation", association},
         1,
         "{root}/.local/share" + leadsOut},
        {".local/share, Send To",
         linkOut(".local/share"),
         {"InstallSendTo"},
         1,
         "{root}/.local/share" + leadsOut},
        {".local/share, grant",
         linkOut(".local/share"),
         {"DirGrantAccessToAllUsers", "CustomActionData={root}/.local/share/sub"},
         1,
         "{root}/.local/share" + leadsOut},
        {".local/share, migration for a home",
         linkOut(".local/share"),
         {"MigrateGlobalSettings", "CustomActionData={root}/.local/share/new"},
         1,
         "{root}/.local/share" + leadsOut,
         home},
        {".local/share, settings grant",
         linkOut(".local/share"),
         {"RegGrantAccessToAllUsers", "CustomActionData=SOFTWARE"},
         1,
         "{root}/.local/share" + leadsOut},
        {".local/share, settings grant for a home",
         linkOut(".local/share"),
         {"RegGrantAccessToAllUsers", "CustomActionData=SOFTWARE"},
         1,
         "{root}/.local/share" + leadsOut,
         home},
        // The task reads its settings from the machine settings, which are then not opened.
        {".local/share, scheduled task", linkOut(".local/share"), {"TZScheduleTask", task}, 0, ""},
        {"mime, association",
         linkOut(".local/share/mime"),
         {"InstallFileAssociation", association},
         1,
         "{root}/.local/share/mime" + leadsOut},
        {"applications, Send To",
         linkOut(".local/share/applications"),
         {"InstallSendTo"},
         1,
         "{root}/.local/share/applications" + leadsOut},
        {"mimeapps.list.new",
         linkAt({".config/mimeapps.list.new"}),
         {"InstallFileAssociation", association},
         0,
         ""},
        {"the MIME package's .new",
         linkAt({".local/share/mime/packages/Quillan.Document.xml.new"}),
         {"InstallFileAssociation", association},
         0,
         ""},
        {"the units' .new",
         linkAt({".config/systemd/user/Nightly.timer.new", ".config/systemd/user/Nightly.service.new"}),
         {"TZScheduleTask", task},
         0,
         ""},
        {"a .new of the MIME database",
         linkAt({".local/share/mime/globs2.new"}),
         {"InstallFileAssociation", association},
         mimeUpdater ? 1u : 0u,
         mimeUpdater ? "{root}/.local/share/mime/globs2.new is a symbolic link" : ""},
        {"a hard link in the MIME database",
         [this](const fs::path& root, const fs::path&) { hardLink(root / ".local/share/mime/types.new"); },
         {"InstallFileAssociation", association},
         mimeUpdater ? 1u : 0u,
         mimeUpdater ? "{root}/.local/share/mime/types.new has 2 hard links" : ""},
        {"a folder of the MIME database",
         [this](const fs::path& root, const fs::path&) {
             fs::create_symlink(m_outside / "folder", root / ".local/share/mime/application");
         },
         {"InstallFileAssociation", association},
         mimeUpdater ? 1u : 0u,
         mimeUpdater ? "{root}/.local/share/mime/application is a symbolic link" : ""},
        {"a .new in a folder of the MIME database",
         linkAt({".local/share/mime/application/x-quillan-document.xml.new"}),
         {"InstallFileAssociation", association},
         mimeUpdater ? 1u : 0u,
         mimeUpdater ? "{root}/.local/share/mime/application/x-quillan-document.xml.new is a symbolic link"
                     : ""},
        {"the settings database",
         linkOut(".local/share/tessaly/machine.db"),
         {"RegGrantAccessToAllUsers", "CustomActionData=SOFTWARE"},
         1,
         "{root}/.local/share/tessaly/machine.db: it is a symbolic link"},
        {"the settings database's journal",
         linkAt({".local/share/tessaly/machine.db-wal"}),
         {"RegGrantAccessToAllUsers", "CustomActionData=SOFTWARE"},
         1,
         "{root}/.local/share/tessaly/machine.db-wal: it is a symbolic link",
         On::Root,
         true},
        {"the settings database's rollback journal",
         linkAt({".local/share/tessaly/machine.db-journal"}),
         {"RegGrantAccessToAllUsers", "CustomActionData=SOFTWARE"},
         1,
         "{root}/.local/share/tessaly/machine.db-journal: it is a symbolic link",
         On::Root,
         true},
    };
    const auto placed = [](std::string text, const fs::path& root, const fs::path& out) {
        for (const auto& [name, path] :
             {std::pair{std::string("{root}"), root}, std::pair{std::string("{out}"), out}})
            for (auto at = text.find(name); at != std::string::npos; at = text.find(name))
                text.replace(at, name.size(), path.string());
        return text;
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path root = m_root / ("r" + std::to_string(index));
        const fs::path out = testsupport::makeTempDir("outside/r" + std::to_string(index++));
        // What an installed home holds: an association of .vzz, the program behind it, the
        // folders to grant and machine settings (empty, as a store not yet written).
        testsupport::writeFile(root / ".config/mimeapps.list",
                               "[Default Applications]\ntext/x-vzz=Quillan.Document.desktop;\n");
        testsupport::writeFile(root / ".config/sub/kept.txt", "kept\n");
        testsupport::writeFile(root / ".local/share/mime/globs2", "50:text/x-vzz:*.vzz\n");
        testsupport::writeFile(root / ".local/share/applications/Quillan.Document.desktop",
                               "[Desktop Entry]\nType=Application\nName=Q\nExec=folvia %f\n");
        testsupport::writeFile(root / ".local/share/sub/kept.txt", "kept\n");
        testsupport::writeFile(root / ".local/share/tessaly/machine.db", "");
        testsupport::writeFile(out / "config/sub/kept.txt", "kept\n");
        row.plant(root, out);
        std::vector<std::string> arguments;
        if (row.on == On::Root) arguments = {"--root", root.string()};
        for (const auto& argument : row.action) arguments.push_back(placed(argument, root, out));
        if (row.action[0] == "MigrateGlobalSettings")
            arguments.insert(arguments.begin(), {"--component", std::string(kScriptComponentCode) + "=" +
                                                                    (scripts / "a.js").string()});
        ScopedEnvironment environment;
        if (row.on != On::Root) {
            environment.set("HOME", root.string());
            environment.set("XDG_CONFIG_HOME", row.on == On::HomeWithConfigOutside
                                                   ? std::optional<std::string>((out / "config").string())
                                                   : std::nullopt);
            environment.set("XDG_DATA_HOME", std::nullopt);
            environment.set("XDG_DATA_DIRS", testsupport::makeTempDir("nodata").string());
        }
        const HostRun run = runConfined(arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
        if (!row.said.empty()) {
            EXPECT_NE(run.output.find(placed(row.said, root, out)), std::string::npos) << run.output;
        }
        if (row.settingsUnopened) {
            EXPECT_EQ(fs::file_size(root / ".local/share/tessaly/machine.db"), 0u);
            EXPECT_FALSE(fs::exists(root / ".local/share/tessaly/machine.db-shm"));
        }
    }
}

// A root that HOME names too (root installing into a user's home with that user's HOME) is
// still the one folder the actions change: a profile beside it gets no Send To entries and no
// desktop database, and nothing else beside it changes. Each action does its work in the root.
TEST_F(RootConfinement, ARootThatHomeAlsoNamesIsTheOnlyFolderChanged) {
    const fs::path neighbour = testsupport::makeTempDir("neighbour");
    fs::create_directories(neighbour / ".local/share/applications");
    testsupport::writeFile(neighbour / ".config/mimeapps.list", "[Default Applications]\n");
    const fs::path scripts = m_outside / "old" / "scripts";
    testsupport::writeFile(scripts / "a.js", "script\n");
    // A program for each Send To entry, and settings whose users group is this process's own, so
    // that every action can do all of its work, as root or not.
    testsupport::writeFile(m_root / ".local/share/mime/globs2",
                           "50:text/x-vzz:*.vzz\n50:text/x-vzy:*.vzy\n50:text/x-qrbsar:*.qrbsar\n");
    testsupport::writeFile(m_root / ".local/share/applications/Quillan.Document.desktop",
                           "[Desktop Entry]\nType=Application\nName=Q\nExec=folvia %f\n");
    testsupport::writeFile(m_root / ".config/mimeapps.list",
                           "[Default Applications]\ntext/x-vzy=Quillan.Document.desktop;\n"
                           "text/x-qrbsar=Quillan.Document.desktop;\n");
    fs::create_directories(m_root / "Data");
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    {
        ScopedEnvironment environment;
        environment.set("XDG_DATA_HOME", (m_root / ".local/share").string());
        installertest::setSetting("UsersGroup", own->gr_name);
    }
    const fs::path applications = m_root / ".local/share/applications";
    const auto groupWrites = [](const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && info.st_gid == ::getegid() && (info.st_mode & 020);
    };
    const std::string root = m_root.string();
    struct Row {
        std::vector<std::string> arguments;
        std::function<bool()> done;
    };
    const Row rows[] = {
        {{"--root", root, "InstallFileAssociation", "CustomActionData=vzz?Quillan.Document?1?Remove="},
         [&] {
             return testsupport::readFile(m_root / ".config/mimeapps.list")
                        .find("text/x-vzz=Quillan.Document.desktop;") != std::string::npos;
         }},
        {{"--root", root, "InstallSendTo"},
         [&] {
             return fs::exists(applications / "Quillan as Document.desktop") &&
                    fs::exists(applications / "Quillan as Research.desktop");
         }},
        {{"--root", root, "InstallSendTo", "Installed=1", "REMOVE=ALL"},
         [&] { return !fs::exists(applications / "Quillan as Document.desktop"); }},
        {{"--root", root, "TZScheduleTask",
          "BackupParams=Nightly?/opt/tools/backup?2024-01-01T02:00:00?Remove="},
         [&] { return fs::exists(m_root / ".config/systemd/user/Nightly.timer"); }},
        {{"--root", root, "DirGrantAccessToAllUsers", "CustomActionData=" + (m_root / "Data").string()},
         [&] { return groupWrites(m_root / "Data"); }},
        {{"--root", root, "RegGrantAccessToAllUsers", "CustomActionData=SOFTWARE\\Tessaly\\Ravloc"},
         [&] { return groupWrites(m_root / ".local/share/tessaly/machine.db"); }},
        {{"--root", root, "--component",
          std::string(kScriptComponentCode) + "=" + (scripts / "a.js").string(), "MigrateGlobalSettings",
          "CustomActionData=" + (m_root / "new").string()},
         [&] { return fs::exists(m_root / "new/a.js"); }},
    };
    ScopedEnvironment environment;
    environment.set("HOME", root);
    environment.set("XDG_CONFIG_HOME", std::nullopt);
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("XDG_DATA_DIRS", testsupport::makeTempDir("nodata").string());
    for (const Row& row : rows) {
        std::string said;
        for (const std::string& argument : row.arguments) said += argument + " ";
        SCOPED_TRACE(said);
        const HostRun run = runConfined(row.arguments);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_TRUE(row.done()) << run.output;
        EXPECT_EQ(run.output.find("Profile root path"), std::string::npos) << run.output;
    }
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
