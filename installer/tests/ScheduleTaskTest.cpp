#include <gtest/gtest.h>

#include <filesystem>

#include "installer/CustomAction.h"
#include "installer/RavlocApi.h"
#include "installer/tests/InstallerTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

const char* const kParams = "NightlyBackup?/opt/tools/backup?2024-01-01T02:00:00?Remove=";

TEST(ScheduleTask, RegistersADailyTimerAndItsServiceWithoutActivatingThem) {
    const fs::path home = testsupport::makeTempDir("home");
    auto context = installertest::makeContext(home);
    context.setProperty("BackupParams", kParams);
    ASSERT_EQ(TZScheduleTask(&context), 0u);
    const fs::path units = home / ".config/systemd/user";
    EXPECT_EQ(testsupport::readFile(units / "NightlyBackup.timer"),
              "[Unit]\n"
              "Description=NightlyBackup: daily from 2024-01-01T02:00:00, by Vantor Quillan\n"
              "\n"
              "[Timer]\n"
              "OnCalendar=*-*-* 02:00:00\n"
              "Unit=NightlyBackup.service\n"
              "\n"
              "[Install]\n"
              "WantedBy=timers.target\n");
    EXPECT_EQ(testsupport::readFile(units / "NightlyBackup.service"),
              "[Unit]\n"
              "Description=NightlyBackup, by Vantor Quillan\n"
              "\n"
              "[Service]\n"
              "Type=oneshot\n"
              "ExecStart=\"/opt/tools/backup\"\n");
    EXPECT_EQ(context.log(), (std::vector<std::string>{
                                 "> TZScheduleTask()",
                                 std::string("Parameters: ") + kParams,
                                 "_taskName = NightlyBackup",
                                 "_action = /opt/tools/backup",
                                 "_launchTime = 2024-01-01T02:00:00",
                                 "_install = true",
                                 "Success! Task successfully registered.",
                                 "< TZScheduleTask()",
                             }));

    // A second registration replaces the units.
    context.setProperty("BackupParams", "NightlyBackup?/opt/tools/backup2?2024-06-01T23:15:00?Remove=");
    ASSERT_EQ(TZScheduleTask(&context), 0u);
    EXPECT_NE(testsupport::readFile(units / "NightlyBackup.timer").find("OnCalendar=*-*-* 23:15:00\n"),
              std::string::npos);
    EXPECT_NE(
        testsupport::readFile(units / "NightlyBackup.service").find("ExecStart=\"/opt/tools/backup2\"\n"),
        std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(units), fs::directory_iterator()), 2);
}

TEST(ScheduleTask, RemovesTheTaskAndReportsAMissingOneOnStandardOutput) {
    const fs::path home = testsupport::makeTempDir("home");
    auto context = installertest::makeContext(home);
    context.setProperty("BackupParams", kParams);
    ASSERT_EQ(TZScheduleTask(&context), 0u);
    context.setProperty("BackupParams", "NightlyBackup?/opt/tools/backup?2024-01-01T02:00:00?Remove=ALL");
    testing::internal::CaptureStdout();
    EXPECT_EQ(TZScheduleTask(&context), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(fs::exists(home / ".config/systemd/user/NightlyBackup.timer"));
    EXPECT_FALSE(fs::exists(home / ".config/systemd/user/NightlyBackup.service"));

    testing::internal::CaptureStdout();
    EXPECT_EQ(TZScheduleTask(&context), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to uninstall task\nThe system cannot find the file specified.\n");

    context.setProperty("BackupParams", "NightlyBackup?/opt/tools/backup?Remove=ALL");
    EXPECT_EQ(TZScheduleTask(&context), 1u);
    EXPECT_TRUE(
        installertest::logged(context, "TZ_ERROR: Incorrect number of parameters, 4 expected, 3 extracted."));

    context.setProperty("BackupParams", "NightlyBackup?backup.exe?2024-01-01T02:00:00?Remove=");
    EXPECT_EQ(TZScheduleTask(&context), 1u);
    EXPECT_TRUE(installertest::logged(context, "Error saving the Task : 80070057"));
}

TEST(ScheduleTask, FallsBackToTheCrontabWhenNoUserServiceManagerAnswers) {
    const fs::path bin = testsupport::makeTempDir("bin");
    const fs::path table = bin / "table";
    installertest::setSetting("Systemctl",
                              installertest::writeScript(bin / "systemctl", "exit 1\n").string());
    installertest::setSetting(
        "Crontab", installertest::writeScript(
                       bin / "crontab", "if [ \"$1\" = -l ]; then cat '" + table.string() +
                                            "' || exit 1; else cp \"$1\" '" + table.string() + "'; fi\n")
                       .string());
    auto context = installertest::makeContext(testsupport::makeTempDir("home"));
    auto target = context.target();
    target.activate = true;
    plat::msi::Context activated(target);
    activated.setProperty("BackupParams", kParams);
    ASSERT_EQ(TZScheduleTask(&activated), 0u);
    EXPECT_EQ(
        testsupport::readFile(table),
        "0 2 * * * '/opt/tools/backup' # tessaly-task=NightlyBackup; daily from 2024-01-01T02:00:00, by "
        "Vantor Quillan\n");
    EXPECT_FALSE(fs::exists(target.configHome + "/systemd"));

    activated.setProperty("BackupParams", "NightlyBackup?/opt/tools/backup?2024-01-01T02:00:00?remove=all");
    ASSERT_EQ(TZScheduleTask(&activated), 0u);
    EXPECT_EQ(testsupport::readFile(table), "");
}

TEST(ScheduleTask, TheTestEntryRunsWithoutAnInstallerContext) {
    SetInstallHandle(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TZScheduleTaskTest("NightlyBackup?/opt/tools/backup?2024-01-01T02:00:00"), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Install handle not set in Ravloc.DLL\n"
              "TZ_ERROR: Incorrect number of parameters, 4 expected, 3 extracted.\n"
              "Install handle not set in Ravloc.DLL\n"
              "< TZScheduleTaskTest()\n");
}

}  // namespace
