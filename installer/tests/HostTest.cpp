#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "installer/Checks.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/sys/HostName.h"
#include "platform/task/Runner.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

struct HostRun {
    std::uint32_t exitCode = 0;
    std::string output;
};

HostRun host(const std::vector<std::string>& arguments) {
    HostRun run;
    EXPECT_TRUE(plat::task::processRunner().run(RAVLOC_HOST, arguments, run.output, run.exitCode));
    return run;
}

TEST(RavlocHost, RunsTheAssociationAndSendToActionsInATargetRoot) {
    const fs::path home = testsupport::makeTempDir("profiles") / "me";
    testsupport::writeFile(home / ".local/share/mime/globs2", "50:text/x-vzz:*.vzz\n");
    testsupport::writeFile(home / ".local/share/applications/Quillan.Document.desktop",
                           "[Desktop Entry]\nType=Application\nName=Q\nExec=folvia %f\n");
    auto run = host({"--root", home.string(), "InstallFileAssociation",
                     "CustomActionData=vzz?Quillan.Document?1?Remove="});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output.rfind("> InstallFileAssociation()\nParameters: vzz?Quillan.Document?1?Remove=\n", 0),
              0u)
        << run.output;
    EXPECT_NE(run.output.find("\nResult = 0\n"), std::string::npos);

    run = host({"--root", home.string(), "InstallSendTo"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_NE(testsupport::readFile(home / ".local/share/applications/Quillan as Document.desktop")
                  .find("Exec=folvia %f\n"),
              std::string::npos)
        << run.output;
}

TEST(RavlocHost, PrintsTheFailureBoxAndExitsWithThePermissionError) {
    const auto run = host({"DirGrantAccessToAllUsers", "CustomActionData=/nonexistent/Data"});
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_NE(
        run.output.find("Message box \"Vantor Quillan\": An error occurred while executing a Vantor Quillan "
                        "custom action.\nContact Vantor Quillan technical support for further help.\n"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nResult = 2\n"), std::string::npos);
}

TEST(RavlocHost, WritesTheTaskUnitsWithoutActivatingThem) {
    const fs::path home = testsupport::makeTempDir("home");
    const std::string params = "BackupParams=NightlyBackup?/opt/tools/backup?2024-01-01T02:00:00?Remove=";
    auto run = host({"--root", home.string(), "--no-activate", "TZScheduleTask", params});
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(fs::exists(home / ".config/systemd/user/NightlyBackup.timer"));
    EXPECT_TRUE(fs::exists(home / ".config/systemd/user/NightlyBackup.service"));
    // The entry without an installer context cannot be pointed at a stand-in home.
    run = host({"--root", home.string(), "--no-activate", "TZScheduleTaskTest", params});
    EXPECT_EQ(run.exitCode, 2u);
    run = host({"--root", home.string(), "NoSuchAction"});
    EXPECT_EQ(run.exitCode, 2u);
}

TEST(RavlocHost, ListsThePropertiesAndTargetPathsTheChecksSet) {
    std::string name;
    unsigned long error = 0;
    ASSERT_TRUE(plat::sys::hostName(name, error));
    auto run = host({"GetQRBSecurityGroup"});
    EXPECT_NE(run.output.find("\nProperty QrbSqlGroup=SQLServerMSSQLUser$" + name + "$ROROZUVAVORU\n"),
              std::string::npos)
        << run.output;

    run = host({"GetNoiseWordsPath", "CASE_ROOT=/srv/q/Cases/"});
    EXPECT_EQ(run.output, "CASE_ROOT: /srv/q/Cases\nTarget path NOISE_WORDS=/srv/q/q\nResult = 0\n");

    const fs::path old = testsupport::makeTempDir("old");
    testsupport::writeFile(old / "a.js", "a");
    const fs::path destination = testsupport::makeTempDir("new");
    run = host({"--component", std::string(kScriptComponentCode) + "=" + (old / "a.js").string(),
                "MigrateGlobalSettings", "CustomActionData=" + destination.string()});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(testsupport::readFile(destination / "a.js"), "a");

    // The service query runs the systemctl found on PATH: here a stand-in for a stopped service.
    const fs::path bin = testsupport::makeTempDir("bin");
    installertest::writeScript(bin / "systemctl", "echo LoadState=loaded; echo ActiveState=inactive\n");
    const std::string path = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    run = host({"GetSQLBrowserStatus"});
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_NE(run.output.find("The SQL Browser Service is not running.\nProperty SQLBrowserRunning=\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
