/*
 * Drives the installer's host as a command-line program and judges it by its exit status, its
 * printed output and the files it leaves. The tests build a throwaway home or root folder, seed it
 * with desktop entries, MIME globs or settings, then run actions through `host` and read the
 * results back. Most runs are steered by `--root`, the others by environment variables that the
 * host inherits from this process, so such variables have to be set before the run they are meant
 * for. Helpers cover what a plain run cannot: a substituted password database, a read-only folder,
 * and questions to the desktop's own tools. Tests that rest on optional system tools skip, or
 * leave out those checks, when the tools are absent.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "installer/Checks.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/reg/Registry.h"
#include "platform/sys/HostName.h"
#include "platform/task/Runner.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

using installertest::host;
using installertest::HostRun;
using installertest::ScopedEnvironment;

// libnss_wrapper, which stands in a password database of our own for the programs it is loaded
// into; empty when it is not installed.
std::string nssWrapper() {
    // With an error code, a /usr/lib that cannot be opened gives an empty loop instead of an
    // exception, and the search goes on to the last line.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib", error)) {
        const fs::path candidate = entry.path() / "libnss_wrapper.so";
        // Looks one level down, which finds libraries in per-architecture folders such as
        // /usr/lib/x86_64-linux-gnu. The first match wins.
        if (fs::exists(candidate, error)) return candidate.string();
    }
    return fs::exists("/usr/lib/libnss_wrapper.so", error) ? "/usr/lib/libnss_wrapper.so" : "";
}

// The host's environment as an installer may start it: no HOME and no XDG folders, and a
// password database whose entry for this account has `home` as its home folder.
void withoutHome(ScopedEnvironment& environment, const std::string& wrapper, const std::string& home) {
    // Both database files go into one fresh folder. For uid and gid 1000 and the home /tmp/a/me
    // the account's line reads "me:x:1000:1000:Me:/tmp/a/me:/bin/sh". The ids must be those of the
    // running process, since a lookup by uid would otherwise miss the entry.
    const fs::path db = testsupport::makeTempDir("passwd");
    testsupport::writeFile(db / "passwd", "me:x:" + std::to_string(::getuid()) + ":" +
                                              std::to_string(::getgid()) + ":Me:" + home + ":/bin/sh\n");
    testsupport::writeFile(db / "group", "me:x:" + std::to_string(::getgid()) + ":\n");
    // `std::nullopt` removes the variable, which is not the same as setting it to an empty string:
    // the host has to see no HOME at all.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) environment.set(name, std::nullopt);
    // No system MIME types or programs that could answer for the test's extensions.
    environment.set("XDG_DATA_DIRS", testsupport::makeTempDir("nodata").string());
    // The loader reads LD_PRELOAD when a program starts, so this reaches the programs started from
    // now on. The test process is already running and keeps looking accounts up in the real
    // database.
    environment.set("LD_PRELOAD", wrapper);
    // The wrapper takes the user and the group file from separate variables, and it needs both of
    // them to stand in for the system's databases.
    environment.set("NSS_WRAPPER_PASSWD", (db / "passwd").string());
    environment.set("NSS_WRAPPER_GROUP", (db / "group").string());
    // A sanitized host does not mind the wrapper loaded before its run-time library.
    const char* asan = ::getenv("ASAN_OPTIONS");
    // Options are joined with colons, so what the caller had set is kept: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0", while an unset or empty variable gives the new
    // option alone, without a leading colon. The string is complete before `set` runs, so the
    // pointer from `getenv` is not read after the change.
    environment.set("ASAN_OPTIONS",
                    std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0");
}

// Desktop entry for the type that the tests expect .ptx files to get. Its command is `true`, so
// launching it would succeed and do nothing.
const std::string kViewerEntry =
    "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
    "MimeType=application/x-tessaly-transcript;\n";

// The password database is the one place left that names the home, so files found under `home`
// prove that the host looked there. One action writes to the configuration and data folders, the
// other writes systemd units.
TEST(RavlocHost, TakesTheHomeFromThePasswordDatabaseWhenHomeIsUnset) {
    const std::string wrapper = nssWrapper();
    if (wrapper.empty()) GTEST_SKIP() << "libnss-wrapper is not installed: no password database to stand in";
    // The home is a subfolder with a name of its own, so the path has to come from the database
    // entry as a whole.
    const fs::path home = testsupport::makeTempDir("account") / "me";
    // The file name is the second item of the action data plus ".desktop", the same name that the
    // association in mimeapps.list has to carry.
    testsupport::writeFile(home / ".local/share/applications/Tessaly.Transcript.desktop", kViewerEntry);
    ScopedEnvironment environment;
    withoutHome(environment, wrapper, home.string());
    // The action data is four items parted by question marks: extension, program name, a flag and
    // `Remove=`. An empty `Remove=` installs; the removal further down passes `Remove=ALL`.
    auto run = host({"InstallFileAssociation", "CustomActionData=ptx?Tessaly.Transcript?1?Remove="});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(testsupport::readFile(home / ".config/mimeapps.list")
                  .find("application/x-tessaly-transcript=Tessaly.Transcript.desktop;"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(home / ".local/share/mime/packages/Tessaly.Transcript.xml"));
    // The first item of BackupParams names the unit files, so HomeCheck gives HomeCheck.timer.
    // `--no-activate` keeps the run to writing the units, without touching the systemd of the
    // machine that runs the tests.
    run = host(
        {"--no-activate", "TZScheduleTask", "BackupParams=HomeCheck?/bin/true?2024-01-01T02:00:00?Remove="});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(fs::exists(home / ".config/systemd/user/HomeCheck.timer"));
}

// An empty home joined with a folder name would yield a path at the file system's root, where a
// run as root could really write. The test therefore wants a refusal with a message as well as the
// absence of such files.
TEST(RavlocHost, WithoutAnyHomeTheActionsFailAndWriteNothing) {
    const std::string wrapper = nssWrapper();
    if (wrapper.empty()) GTEST_SKIP() << "libnss-wrapper is not installed: no password database to stand in";
    // Paths that the actions wrote with an empty home, at the root.
    const std::vector<fs::path> atRoot = {"/mime/packages/Nohome.Check.xml",
                                          "/systemd/user/NoHomeCheck.timer",
                                          "/.local/share/applications/Quillan as Document.desktop"};
    // Taken before the first run: the machine may have such a file already, so the test compares
    // its content afterwards instead of demanding that it is absent.
    const std::string rootList = testsupport::readFile("/mimeapps.list");
    ScopedEnvironment environment;
    // An empty sixth field, as in "me:x:1000:1000:Me::/bin/sh": the account is found, but its home
    // is of no use.
    withoutHome(environment, wrapper, "");
    // One action for each kind of file that needs a home: the association with its MIME package,
    // the Send To entries and the task's units.
    const std::vector<std::vector<std::string>> runs = {
        {"InstallFileAssociation", "CustomActionData=ptx?Nohome.Check?1?Remove="},
        {"InstallSendTo"},
        {"--no-activate", "TZScheduleTask", "BackupParams=NoHomeCheck?/bin/true?2024-01-01T02:00:00?Remove="},
    };
    for (const auto& arguments : runs) {
        const auto run = host(arguments);
        EXPECT_EQ(run.exitCode, 1u) << run.output;
        EXPECT_NE(run.output.find("No home folder: HOME is not set"), std::string::npos) << run.output;
    }
    // A relative HOME is named as such.
    environment.set("HOME", "relative/home");
    // The database still has no home to offer. The message has to quote the bad value, so that a
    // wrong HOME is not reported as a missing one.
    const auto run = host({"InstallSendTo"});
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_NE(run.output.find("No home folder: HOME is not an absolute path (\"relative/home\")"),
              std::string::npos)
        << run.output;
    // Checked after the last run, so the relative HOME is covered along with the three runs in the
    // loop.
    for (const auto& path : atRoot) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_EQ(testsupport::readFile("/mimeapps.list"), rootList);
}

// Runs the host with `folder` read-only: on a read-only bind of itself for root (whom modes do
// not stop), by its mode for anyone else. Empty when the folder cannot be made read-only here.
std::optional<HostRun> hostOnReadOnly(const fs::path& folder, const std::vector<std::string>& arguments) {
    // The effective user decides, because that is the identity the kernel checks file access
    // against.
    if (::geteuid() != 0) {
        // Read and execute let the host list and enter the folder, while creating, renaming or
        // deleting entries in it fails.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        auto run = host(arguments);
        // Write access comes back before the caller looks at the result, so a later run and the
        // removal of the temporary folder can work in it again. The mode is then 0700, whatever it
        // was before.
        fs::permissions(folder, fs::perms::owner_all);
        return run;
    }
    const std::string unshare = plat::task::findProgram("unshare");
    if (unshare.empty()) return std::nullopt;
    // `unshare -m` gives the shell a mount namespace of its own, so the read-only mount is gone
    // when the run ends. The folder is first bound onto itself because a remount needs a mount
    // point. In the script the second "sh" is `$0` and the folder is `$1`; after `shift`, `"$@"`
    // is the host and its arguments. `exec` makes the host's exit status that of the whole
    // command, and 97 marks a failed mount.
    std::vector<std::string> wrapped = {
        "-m",
        "sh",
        "-c",
        "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 97; shift; exec \"$@\"",
        "sh",
        folder.string(),
        RAVLOC_HOST};
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    HostRun run;
    EXPECT_TRUE(plat::task::processRunner().run(unshare, wrapped, run.output, run.exitCode));
    // Two ways of being refused: the script's 97 when mounting fails, and a message that begins
    // with "unshare:" when the namespace itself cannot be made. `rfind` with position 0 matches at
    // the start of the output alone. Both become nullopt, which callers treat as a reason to skip
    // and not as a failure of the host.
    if (run.exitCode == 97 || run.output.rfind("unshare:", 0) == 0) return std::nullopt;
    return run;
}

// Runs two actions whose targets lie under the same read-only .config. Each has to fail with
// status 1 and name the full path of the file it was about to write.
TEST(RavlocHost, SaysWhichFileItCouldNotWriteInAReadOnlyFolder) {
    const fs::path home = testsupport::makeTempDir("home");
    // The folder has to exist before it can be made read-only. The home around it stays writable,
    // so the failure is confined to what goes into .config.
    fs::create_directories(home / ".config");
    const auto association =
        hostOnReadOnly(home / ".config", {"--root", home.string(), "InstallFileAssociation",
                                          "CustomActionData=ptx?Tessaly.Transcript?1?Remove="});
    if (!association) GTEST_SKIP() << "no folder can be made read-only here (no mount namespace)";
    EXPECT_EQ(association->exitCode, 1u);
    const std::string list = (home / ".config/mimeapps.list").string();
    // The leading newline ties the match to the start of a line.
    EXPECT_NE(association->output.find("\nTZ_ERROR: FileAssoc:"), std::string::npos) << association->output;
    EXPECT_NE(
        association->output.find(
            "ravloc-host: InstallFileAssociation: Could not write the file associations " + list + ": "),
        std::string::npos)
        << association->output;
    // A failed write must not leave an empty or partial list behind either.
    EXPECT_FALSE(fs::exists(list));

    const auto task =
        hostOnReadOnly(home / ".config", {"--root", home.string(), "--no-activate", "TZScheduleTask",
                                          "BackupParams=Nightly?/bin/true?2024-01-01T02:00:00?Remove="});
    // An assertion and not a skip: the first run has already shown that the folder can be made
    // read-only here.
    ASSERT_TRUE(task);
    EXPECT_EQ(task->exitCode, 1u);
    EXPECT_NE(task->output.find("Error saving the Task : "), std::string::npos) << task->output;
    // The path named is that of the timer, although the folders systemd/user above it do not exist
    // yet and cannot be created in the read-only .config.
    EXPECT_NE(task->output.find("Could not save the task " +
                                (home / ".config/systemd/user/Nightly.timer").string() + ": "),
              std::string::npos)
        << task->output;
}

TEST(RavlocHost, ListsItsActionsAndRefusesIncompleteOptions) {
    auto run = host({"--help"});
    EXPECT_EQ(run.exitCode, 0u);
    // The short option has to print the very same text, so the checks below hold for both.
    EXPECT_EQ(host({"-h"}).output, run.output);
    // The migration names the component it reads.
    EXPECT_NE(run.output.find("script component CODE: " + std::string(kScriptComponentCode)), std::string::npos)
        << run.output;
    // The name is searched for as a whole line, between an indent and a newline. Without the
    // closing newline, "TZScheduleTask" would also be found in "TZScheduleTaskTest", and a missing
    // entry would go unnoticed.
    for (const char* action :
         {"InstallFileAssociation", "InstallSendTo", "DirGrantAccessToAllUsers", "RegGrantAccessToAllUsers",
          "TZScheduleTask", "TZScheduleTaskTest", "GetNoiseWordsPath", "GetQRBSecurityGroup",
          "GetSQLBrowserStatus", "MigrateGlobalSettings"})
        EXPECT_NE(run.output.find("\n  " + std::string(action) + "\n"), std::string::npos) << action;
    EXPECT_NE(run.output.find("BackupParams=NAME?PROGRAM?START?REMOVE"), std::string::npos);
    // Three ways to leave the folder out: no argument after `--root`, another option in its place,
    // and an empty string. In the second case `--no-activate` must not be taken for the name of a
    // folder.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--root"}, {"--root", "--no-activate", "InstallSendTo"}, {"--root", ""}}) {
        run = host(arguments);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_NE(run.output.find("--root needs a folder"), std::string::npos) << run.output;
    }
}

// Wrong arguments exit 2; an action that fails exits 1 whatever its result (2 included), which
// the "Result" line gives.
TEST(RavlocHost, ExitStatusesKeepWrongArgumentsApartFromTheActionsResults) {
    // Each case gives the arguments, the exit status and a part of the output. The first is an
    // action that ran and failed with result 161, which still exits 1; the others are turned down
    // with 2 for an unknown option or action, an argument without "=", or a component that does
    // not fit the action.
    const struct {
        std::vector<std::string> arguments;
        std::uint32_t exitCode;
        std::string said;
    } cases[] = {
        {{"GetNoiseWordsPath", "CASE_ROOT=Cases\\Quillan\\"}, 1, "\nResult = 161\n"},
        {{"-x", "GetQRBSecurityGroup"}, 2, "unknown option -x"},
        {{"NoSuchAction"}, 2, "unknown action NoSuchAction"},
        {{"GetQRBSecurityGroup", "novalue"}, 2, "not NAME=VALUE: novalue"},
        {{"--component", "{0}=/x", "MigrateGlobalSettings", "CustomActionData=/x"},
         2,
         "--component {0} is not the component MigrateGlobalSettings reads (" + std::string(kScriptComponentCode)},
        {{"--component", std::string(kScriptComponentCode) + "=/x", "GetQRBSecurityGroup"},
         2,
         "GetQRBSecurityGroup reads no component"},
    };
    for (const auto& c : cases) {
        const auto run = host(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.front() << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
    // The noise-words folder's failure says why.
    const auto run = host({"GetNoiseWordsPath", "CASE_ROOT=C:\\Quillan\\Cases"});
    // On Linux a path is absolute when it starts with "/", so a drive letter with backslashes is
    // refused, and the message repeats the value as it was given.
    EXPECT_NE(run.output.find("it is not an absolute path (CASE_ROOT \"C:\\Quillan\\Cases\" must name"),
              std::string::npos)
        << run.output;
}

// With a root the machine settings are the root's: the user's are not touched, none are made
// where there are none, and what the action opens stays open when the settings are opened again.
TEST(RavlocHost, GrantsTheRootsMachineSettingsAndTheGrantOutlastsTheNextOpen) {
    const gid_t ownGroup = ::getegid();
    // The process's own group is used because an ordinary user may hand files to a group they
    // belong to, so the grant works without root. The returned record may be overwritten by the
    // next group lookup, so its name is used soon after.
    const group* own = ::getgrgid(ownGroup);
    ASSERT_NE(own, nullptr);
    const fs::path root = testsupport::makeTempDir("root");
    {
        // The variable is confined to this block. The user's own settings path, asked for below,
        // would otherwise point into `root` as well.
        ScopedEnvironment environment;
        // Points this process at the root's data folder, so that `setSetting` creates the very
        // database that a host started with `--root` opens.
        environment.set("XDG_DATA_HOME", (root / ".local/share").string());
        installertest::setSetting("UsersGroup", own->gr_name);
    }
    const fs::path hive = root / ".local/share/tessaly/machine.db";
    ASSERT_TRUE(fs::exists(hive));
    // Where the settings would be without a root. The last check uses it to show that none of the
    // runs created them there.
    const std::string users = plat::reg::hivePath(plat::reg::Hive::LocalMachine);
    const fs::path bare = testsupport::makeTempDir("bare");
    auto run = host({"--root", bare.string(), "RegGrantAccessToAllUsers", "CustomActionData=SOFTWARE\\Tessaly\\Ravloc"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find("there are no machine settings yet"), std::string::npos) << run.output;
    // Reading a setting (the users' group) makes none either.
    fs::create_directories(bare / "Data");
    // The outcome of this run does not matter. It is made because granting access to a folder
    // needs the group's name from the settings, and that lookup must not create a database in
    // `bare`.
    host({"--root", bare.string(), "DirGrantAccessToAllUsers", "CustomActionData=" + (bare / "Data").string()});
    EXPECT_FALSE(fs::exists(bare / ".local")) << run.output;

    run = host({"--root", root.string(), "RegGrantAccessToAllUsers", "CustomActionData=SOFTWARE\\Tessaly\\Ravloc"});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // The next program that opens the settings (a check reading the service's name) leaves them open.
    const fs::path bin = testsupport::makeTempDir("bin");
    // Stands in for systemctl and reports a service that is loaded and active, whatever it is
    // asked.
    installertest::writeScript(bin / "systemctl", "echo LoadState=loaded; echo ActiveState=active\n");
    {
        ScopedEnvironment environment;
        environment.set("PATH", bin.string() + ":" + (::getenv("PATH") ? ::getenv("PATH") : ""));
        run = host({"--root", root.string(), "GetSQLBrowserStatus"});
        EXPECT_NE(run.output.find("Property SQLBrowserRunning=1"), std::string::npos) << run.output;
    }
    // The folder is checked along with the file, as creating or replacing files in it takes write
    // permission on the folder itself.
    for (const fs::path& path : {hive.parent_path(), hive}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        // 020 is octal for the group's write bit: a mode of 0664 has it and passes, 0644 does not.
        EXPECT_EQ(info.st_mode & 020, 020u) << path << " " << std::oct << info.st_mode;
        EXPECT_EQ(info.st_gid, ownGroup) << path;
    }
    EXPECT_FALSE(fs::exists(users)) << users;
}

TEST(RavlocHost, AFailureThatDoesNotStopAnInstallationStillFailsTheHost) {
    // The action's result stays what the installer expects (0); the exit status tells.
    auto run = host({"InstallFileAssociation", "CustomActionData=ptx?Tessaly.Transcript?1"});
    // The data stops after the third item, so `Remove=` is missing. The run has to report the
    // miscount in both wordings, give result 0 and still exit 1.
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find("TZ_ERROR: Incorrect number of parameters, 4 expected, 3 extracted.\n"),
              std::string::npos);
    EXPECT_NE(run.output.find("four items; 3 given"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nResult = 0\n"), std::string::npos);

    // The same split for another action: the key does not exist, the box and the reason are
    // printed, and the result is 0 although the host exits 1.
    run = host({"RegGrantAccessToAllUsers", "CustomActionData=SOFTWARE\\NoSuchKey"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.output.find("Message box \"Vantor Quillan\": An error occurred"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Could not open the machine settings key \"SOFTWARE\\NoSuchKey\""),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nResult = 0\n"), std::string::npos);
}

TEST(RavlocHost, RunsTheAssociationAndSendToActionsInATargetRoot) {
    const fs::path home = testsupport::makeTempDir("profiles") / "me";
    // A globs2 line holds weight, type and pattern, so this one gives *.vzz files the type
    // text/x-vzz.
    testsupport::writeFile(home / ".local/share/mime/globs2", "50:text/x-vzz:*.vzz\n");
    // The program for .vzz. Its `Exec` line is what the Send To entry has to repeat, as the last
    // check of this test shows.
    testsupport::writeFile(home / ".local/share/applications/Quillan.Document.desktop",
                           "[Desktop Entry]\nType=Application\nName=Q\nExec=folvia %f\n");
    auto run = host({"--root", home.string(), "InstallFileAssociation",
                     "CustomActionData=vzz?Quillan.Document?1?Remove="});
    EXPECT_EQ(run.exitCode, 0u);
    // A match at position 0 requires the action's name and its parameters to be the first thing
    // printed.
    EXPECT_EQ(run.output.rfind("> InstallFileAssociation()\nParameters: vzz?Quillan.Document?1?Remove=\n", 0),
              0u)
        << run.output;
    EXPECT_NE(run.output.find("\nResult = 0\n"), std::string::npos);

    // Only .vzz has a program: the other two entries are not written, and the host says so.
    run = host({"--root", home.string(), "InstallSendTo"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(
        run.output.find("The Send To entry Quillan as Pleading is not written: no program opens .vzy files"),
        std::string::npos)
        << run.output;
    // The entry that has a program is written although the run as a whole exits 1: one missing
    // program does not hold back the others.
    EXPECT_NE(testsupport::readFile(home / ".local/share/applications/Quillan as Document.desktop")
                  .find("Exec=folvia %f\n"),
              std::string::npos)
        << run.output;
}

// What a desktop tool prints for its arguments, with the stand-in home's folders; nullopt when
// the tool is not installed.
std::optional<std::string> desktopTool(const std::string& tool, const std::vector<std::string>& arguments,
                                       const fs::path& home) {
    const std::string program = plat::task::findProgram(tool);
    if (program.empty()) return std::nullopt;
    // Set for the length of this call, so the tool looks in the same .config and .local/share that
    // a run with `--root` wrote to.
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", (home / ".config").string());
    environment.set("XDG_DATA_HOME", (home / ".local/share").string());
    // An empty folder in place of the system's data, so that an answer has to come from the files
    // in `home`.
    environment.set("XDG_DATA_DIRS", testsupport::makeTempDir("nodata").string());
    std::string output;
    std::uint32_t exitCode = 0;
    // This checks that the tool could be started. Its exit status is dropped, and callers judge by
    // the output alone.
    EXPECT_TRUE(plat::task::processRunner().run(program, arguments, output, exitCode));
    return output;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Continues behind each match, so matches do not overlap: "aa" counts twice in "aaaa". `part`
    // must not be empty, because the search would then not move on.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(RavlocHost, RunTwiceTheActionsLeaveOneOfEachAndTheDesktopOpensTheFilesWithTheViewer) {
    const fs::path home = testsupport::makeTempDir("home");
    testsupport::writeFile(home / ".local/share/applications/Tessaly.Transcript.desktop", kViewerEntry);
    // The second round repeats the first exactly. The counts and the full comparison below would
    // show a duplicate if an action appended instead of replacing.
    for (int round = 0; round < 2; ++round) {
        for (const char* ext : {"ptx", "ptz"}) {
            const auto run = host({"--root", home.string(), "InstallFileAssociation",
                                   "CustomActionData=" + std::string(ext) + "?Tessaly.Transcript?1?Remove="});
            EXPECT_EQ(run.exitCode, 0u) << run.output;
        }
        const auto run = host({"--root", home.string(), "--no-activate", "TZScheduleTask",
                               "BackupParams=Nightly?/bin/true?2024-01-01T02:00:00?Remove="});
        EXPECT_EQ(run.exitCode, 0u) << run.output;
    }
    // Both extensions are declared, each once and with its own type; each type is associated once.
    const std::string package =
        testsupport::readFile(home / ".local/share/mime/packages/Tessaly.Transcript.xml");
    EXPECT_EQ(count(package, "<glob pattern=\"*.ptx\"/>"), 1u) << package;
    EXPECT_EQ(count(package, "<glob pattern=\"*.ptz\"/>"), 1u) << package;
    EXPECT_EQ(count(package, "<mime-type type=\"application/x-tessaly-bundle\">"), 1u) << package;
    const std::string list = testsupport::readFile(home / ".config/mimeapps.list");
    // Compared as a whole, so a repeated line, an extra section or a changed order fails. The
    // transcript type comes first because "ptx" is installed before "ptz".
    EXPECT_EQ(list,
              "[Default Applications]\napplication/x-tessaly-transcript=Tessaly.Transcript.desktop;\n"
              "application/x-tessaly-bundle=Tessaly.Transcript.desktop;\n"
              "[Added Associations]\napplication/x-tessaly-transcript=Tessaly.Transcript.desktop;\n"
              "application/x-tessaly-bundle=Tessaly.Transcript.desktop;\n");
    // The distance to the end iterator is the number of entries: two files for the one task, even
    // after two rounds.
    EXPECT_EQ(std::distance(fs::directory_iterator(home / ".config/systemd/user"), fs::directory_iterator()),
              2);

    // A double-clicked bundle: its type from the user's MIME database, its program from the list.
    testsupport::writeFile(home / "Case.ptz", std::string("PK\x03\x04", 4) + std::string(26, '\0'));
    // Without update-mime-database the package is not turned into the database that gio reads, so
    // the type it reports proves nothing and is not checked.
    const bool mimeDatabase = !plat::task::findProgram("update-mime-database").empty();
    if (const auto type =
            desktopTool("gio", {"info", "-a", "standard::content-type", (home / "Case.ptz").string()}, home);
        type && mimeDatabase) {
        EXPECT_NE(type->find("standard::content-type: application/x-tessaly-bundle"), std::string::npos)
            << *type;
    }
    // Needs no such condition: the default program is looked up by type name in mimeapps.list,
    // without detecting a file's type.
    if (const auto viewer = desktopTool("xdg-mime", {"query", "default", "application/x-tessaly-bundle"}, home)) {
        EXPECT_EQ(*viewer, "Tessaly.Transcript.desktop\n");
    }

    // Removal takes the extensions out of the package, and the package with the last one.
    for (const char* ext : {"ptx", "ptz"}) {
        const auto run = host({"--root", home.string(), "InstallFileAssociation",
                               "CustomActionData=" + std::string(ext) + "?Tessaly.Transcript?1?Remove=ALL"});
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        // Looked at after the first removal alone. At that point .ptz must still be declared,
        // while the second removal deletes the file that is read here.
        if (std::string(ext) == "ptx") {
            EXPECT_EQ(count(testsupport::readFile(home / ".local/share/mime/packages/Tessaly.Transcript.xml"),
                            "<glob pattern=\"*.ptz\"/>"),
                      1u);
        }
    }
    EXPECT_FALSE(fs::exists(home / ".local/share/mime/packages/Tessaly.Transcript.xml"));
    // The same question as before the removal: the bundle file is still there, but its type must
    // no longer be one of the package's.
    if (const auto type =
            desktopTool("gio", {"info", "-a", "standard::content-type", (home / "Case.ptz").string()}, home);
        type && mimeDatabase) {
        EXPECT_EQ(type->find("application/x-tessaly"), std::string::npos) << *type;
    }
}

// A root is the one profile the Send To entries go into: the folders beside it are nobody's
// profiles and stay as they were. The system's programs stay the defaults, and a type that no
// program opens gets no Send To entry as its default.
TEST(RavlocHost, SendToEntriesStayInTheRootAndNeverBecomeDefaults) {
    // The home gets a sibling folder that looks like another user's profile, so an action that
    // walked the parent folder would leave traces there.
    const fs::path profiles = testsupport::makeTempDir("profiles");
    const fs::path home = profiles / "me";
    testsupport::writeFile(home / ".local/share/mime/globs2", "50:text/x-vzz:*.vzz\n");
    testsupport::writeFile(home / ".local/share/applications/Quillan.Document.desktop",
                           "[Desktop Entry]\nType=Application\nName=Q\nExec=folvia %f\n");
    // The type already has a default before the action runs, as it would on a desktop in use.
    testsupport::writeFile(home / ".config/mimeapps.list",
                           "[Default Applications]\ntext/x-vzz=Quillan.Document.desktop;\n");
    fs::create_directories(profiles / "neighbour/.local/share/applications");
    const fs::path system = testsupport::makeTempDir("system");
    testsupport::writeFile(
        system / "applications/Reader.Pdf.desktop",
        "[Desktop Entry]\nType=Application\nName=Reader\nExec=true %f\nMimeType=application/pdf;\n");
    // The system folder is replaced by one that holds a single PDF reader, so the outcome does not
    // depend on what is installed on the machine.
    ScopedEnvironment environment;
    environment.set("XDG_DATA_DIRS", system.string());
    const auto run = host({"--root", home.string(), "InstallSendTo"});
    EXPECT_TRUE(fs::exists(home / ".local/share/applications/Quillan as Document.desktop")) << run.output;
    EXPECT_TRUE(fs::is_empty(profiles / "neighbour/.local/share/applications"));
    EXPECT_FALSE(fs::exists(profiles / "neighbour/.config"));
    const std::string list = testsupport::readFile(home / ".config/mimeapps.list");
    // The PDF type must name the system's reader, even though the action has just been adding
    // entries of its own.
    EXPECT_NE(list.find("application/pdf=Reader.Pdf.desktop;"), std::string::npos) << list;
    // gio is asked about a type for which no program was set up. A Send To entry showing up here
    // would have been registered as a handler for it.
    if (const auto programs = desktopTool("gio", {"mime", "application/x-tessaly-bundle"}, home)) {
        EXPECT_EQ(programs->find("Quillan as"), std::string::npos) << *programs;
    }
}

// A missing folder is the action's error 2, which the exit status does not mistake for wrong
// arguments.
TEST(RavlocHost, PrintsTheFailureBoxAndExitsAsAFailedAction) {
    // "Missing" is never created, so the action fails on the folder. The result line says 2 while
    // the host exits 1, which keeps this apart from a usage error.
    const fs::path home = testsupport::makeTempDir("home");
    const auto run = host(
        {"--root", home.string(), "DirGrantAccessToAllUsers", "CustomActionData=" + (home / "Missing").string()});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(
        run.output.find("Message box \"Vantor Quillan\": An error occurred while executing a Vantor Quillan "
                        "custom action.\nContact Vantor Quillan technical support for further help.\n"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nResult = 2\n"), std::string::npos);
}

// A task consists of two units, the timer and the service it starts, and both take their name from
// the first parameter.
TEST(RavlocHost, WritesTheTaskUnitsWithoutActivatingThem) {
    const fs::path home = testsupport::makeTempDir("home");
    const std::string params = "BackupParams=NightlyBackup?/opt/tools/backup?2024-01-01T02:00:00?Remove=";
    auto run = host({"--root", home.string(), "--no-activate", "TZScheduleTask", params});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(fs::exists(home / ".config/systemd/user/NightlyBackup.timer"));
    EXPECT_TRUE(fs::exists(home / ".config/systemd/user/NightlyBackup.service"));
    // The entry without an installer context cannot be pointed at a stand-in home.
    run = host({"--root", home.string(), "--no-activate", "TZScheduleTaskTest", params});
    // Refused as wrong usage, although the same arguments are accepted for TZScheduleTask.
    EXPECT_EQ(run.exitCode, 2u);
    run = host({"--root", home.string(), "NoSuchAction"});
    EXPECT_EQ(run.exitCode, 2u);
}

TEST(RavlocHost, ListsThePropertiesAndTargetPathsTheChecksSet) {
    std::string name;
    unsigned long error = 0;
    // Asks for the name through the platform call, so the expected property fits the machine: a
    // host called "box" gives SQLServerMSSQLUser$box$ROROZUVAVORU.
    ASSERT_TRUE(plat::sys::hostName(name, error));
    auto run = host({"GetQRBSecurityGroup"});
    EXPECT_NE(run.output.find("\nProperty QrbSqlGroup=SQLServerMSSQLUser$" + name + "$ROROZUVAVORU\n"),
              std::string::npos)
        << run.output;

    run = host({"GetNoiseWordsPath", "CASE_ROOT=/srv/q/Cases/"});
    // The full output is compared, so an additional line would fail too. The slash at the end of
    // CASE_ROOT is gone from the path that is printed.
    EXPECT_EQ(run.output, "CASE_ROOT: /srv/q/Cases\nTarget path NOISE_WORDS=/srv/q/q\nResult = 0\n");

    // The migration copies into the home, never into the folder it copies nor outside the home.
    const fs::path home = testsupport::testRoot() / "home";
    const fs::path old = home / "old";
    testsupport::writeFile(old / "a.js", "a");
    const std::string component = std::string(kScriptComponentCode) + "=" + (old / "a.js").string();
    run = host({"--component", component, "MigrateGlobalSettings", "CustomActionData=" + (home / "new").string()});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(testsupport::readFile(home / "new/a.js"), "a");
    // The first target lies inside the source, where a copy would end up copying itself; the
    // second lies outside the home. Both must fail and leave no folder behind.
    for (const fs::path& refused : {old / "copy", testsupport::makeTempDir("outside") / "copy"}) {
        run = host({"--component", component, "MigrateGlobalSettings", "CustomActionData=" + refused.string()});
        EXPECT_EQ(run.exitCode, 1u) << run.output;
        EXPECT_NE(run.output.find("ERROR: Failed to copy files from " + old.string() + "/* to " + refused.string()),
                  std::string::npos)
            << run.output;
        EXPECT_FALSE(fs::exists(refused)) << refused;
    }

    // The service query runs the systemctl found on PATH: here a stand-in for a stopped service.
    const fs::path bin = testsupport::makeTempDir("bin");
    installertest::writeScript(bin / "systemctl", "echo LoadState=loaded; echo ActiveState=inactive\n");
    // Kept as a string of its own, since the pointer from `getenv` may no longer be valid once
    // `setenv` has changed the variable. PATH is put back before the check.
    const std::string path = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    run = host({"GetSQLBrowserStatus"});
    ::setenv("PATH", path.c_str(), 1);
    // A stopped service is shown by an empty property, where a running one gives 1.
    EXPECT_NE(run.output.find("The SQL Browser Service is not running.\nProperty SQLBrowserRunning=\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
