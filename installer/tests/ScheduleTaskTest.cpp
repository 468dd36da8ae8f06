/*
 * Calls the scheduled-task action through its entry points and checks what it leaves behind: unit
 * files in a temporary home, a crontab line, or nothing. The input travels in the BackupParams
 * property as four items split by question marks: name, program, start and remove. A context
 * carries it in and brings back the log and the failures, while the return value is 0 for success
 * and 1 for failure. Where systemd-analyze is installed, it also judges written units.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "installer/CustomAction.h"
#include "installer/RavlocApi.h"
#include "installer/tests/InstallerTestSupport.h"
#include "platform/task/Runner.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The empty value after the equals sign means register, and the item still counts towards the
// four.
const char* const kParams = "NightlyBackup?/opt/tools/backup?2024-01-01T02:00:00?Remove=";

TEST(ScheduleTask, RegistersADailyTimerAndItsServiceWithoutActivatingThem) {
    const fs::path home = testsupport::makeTempDir("home");
    auto context = installertest::makeContext(home);
    context.setProperty("BackupParams", kParams);
    ASSERT_EQ(TZScheduleTask(&context), 0u);
    const fs::path units = home / ".config/systemd/user";
    // One calendar pattern cannot say "from this day on", so three lines share the work: the start
    // month from its start day, the later months of that year, then the following years up to
    // 2199. For 2024-01-01 that gives January 1..31, months 02..12 and years 2025..2199.
    EXPECT_EQ(testsupport::readFile(units / "NightlyBackup.timer"),
              "[Unit]\n"
              "Description=NightlyBackup: daily from 2024-01-01T02:00:00, by Vantor Quillan\n"
              "\n"
              "[Timer]\n"
              "OnCalendar=2024-01-01..31 02:00:00\n"
              "OnCalendar=2024-02..12-* 02:00:00\n"
              "OnCalendar=2025..2199-*-* 02:00:00\n"
              "Persistent=true\n"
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
    EXPECT_EQ(context.log(),
              (std::vector<std::string>{
                  "> TZScheduleTask()",
                  std::string("Parameters: ") + kParams,
                  "_taskName = NightlyBackup",
                  "_action = /opt/tools/backup",
                  "_launchTime = 2024-01-01T02:00:00",
                  "_install = true",
                  "Task written to " + units.string() +
                      " and not started: \"systemctl --user enable --now NightlyBackup.timer\" "
                      "starts it.",
                  "< TZScheduleTask()",
              }));
    EXPECT_TRUE(context.failures().empty());

    // A second registration replaces the units.
    context.setProperty("BackupParams", "NightlyBackup?/opt/tools/backup2?2024-06-01T23:15:00?Remove=");
    ASSERT_EQ(TZScheduleTask(&context), 0u);
    EXPECT_NE(
        testsupport::readFile(units / "NightlyBackup.timer").find("OnCalendar=2024-06-01..31 23:15:00\n"),
        std::string::npos);
    EXPECT_NE(
        testsupport::readFile(units / "NightlyBackup.service").find("ExecStart=\"/opt/tools/backup2\"\n"),
        std::string::npos);
    // The timer and the service are the two entries, so replacing them left no temporary or backup
    // file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(units), fs::directory_iterator()), 2);
}

// A program that cannot be run is reported without ending the case, because gtest's fatal
// assertions cannot be used in a function that returns a value.
std::pair<std::uint32_t, std::string> runTool(const std::string& program,
                                              const std::vector<std::string>& arguments) {
    std::string output;
    std::uint32_t exitCode = 0;
    EXPECT_TRUE(plat::task::processRunner().run(program, arguments, output, exitCode));
    return {exitCode, output};
}

TEST(ScheduleTask, SystemdReadsTheUnitsAndTheTimerFirstRunsOnTheStartDate) {
    const std::string analyze = plat::task::findProgram("systemd-analyze");
    if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed";
    const fs::path home = testsupport::makeTempDir("home");
    auto context = installertest::makeContext(home);
    // The start must lie in the future: for a past date systemd-analyze would name the next run
    // after today instead of the first one.
    context.setProperty("BackupParams", "Nightly?/bin/true?2190-03-15T02:30:00?Remove=");
    ASSERT_EQ(TZScheduleTask(&context), 0u);
    const fs::path units = home / ".config/systemd/user";
    const auto [exitCode, output] = runTool(
        analyze,
        {"verify", "--man=no", (units / "Nightly.timer").string(), (units / "Nightly.service").string()});
    EXPECT_EQ(exitCode, 0u) << output;
    // The tool can print a warning and still exit with 0, so the output has to be empty as well.
    EXPECT_EQ(output, "");
    // The earliest of the timer's calendar events is the start, and the next day follows it.
    const std::string timer = testsupport::readFile(units / "Nightly.timer");
    std::vector<std::string> arguments{"calendar", "--iterations=2"};
    // "OnCalendar=" is 11 characters long, so the value starts at at + 11 and runs to the end of
    // the line. Going on from at + 1 keeps the search from finding the same line again.
    for (std::size_t at = timer.find("OnCalendar="); at != std::string::npos;
         at = timer.find("OnCalendar=", at + 1))
        arguments.push_back(timer.substr(at + 11, timer.find('\n', at) - at - 11));
    // Two options and three calendar lines make five.
    ASSERT_EQ(arguments.size(), 5u) << timer;
    const auto calendar = runTool(analyze, arguments);
    EXPECT_NE(calendar.second.find("Next elapse: Mon 2190-03-15 02:30:00"), std::string::npos)
        << calendar.second;
    EXPECT_NE(calendar.second.find("Iter. #2: Tue 2190-03-16 02:30:00"), std::string::npos);
    EXPECT_EQ(calendar.second.find("2190-03-14"), std::string::npos);
    EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
}

// The service manager starts a program whose path holds blanks, '%' and ';' as it is written; a
// path it could not start as written ('$', '\\', quotes) is refused and nothing is saved.
TEST(ScheduleTask, APathIsStartedAsWrittenOrRefused) {
    const fs::path home = testsupport::makeTempDir("home");
    // In a unit file a blank ends a word and '%' starts a specifier, so this name reaches the
    // service manager intact only if the action quotes and escapes it.
    const fs::path program = installertest::writeScript(testsupport::makeTempDir("bin") / "my prog %d;x", "exit 0\n");
    auto context = installertest::makeContext(home);
    context.setProperty("BackupParams", "Spaced?" + program.string() + "?2190-03-15T02:30:00?Remove=");
    ASSERT_EQ(TZScheduleTask(&context), 0u);
    const fs::path units = home / ".config/systemd/user";
    if (const std::string analyze = plat::task::findProgram("systemd-analyze"); !analyze.empty()) {
        const auto [exitCode, output] = runTool(
            analyze, {"verify", "--man=no", (units / "Spaced.timer").string(), (units / "Spaced.service").string()});
        EXPECT_EQ(exitCode, 0u) << output;
        EXPECT_EQ(output, "");
    }
    for (const char* odd : {"$HOME", "a\\b", "a\"b", "a'b"}) {
        auto refused = installertest::makeContext(home);
        refused.setProperty("BackupParams", "Odd?/tmp/my prog " + std::string(odd) + "?2190-03-15T02:30:00?Remove=");
        EXPECT_EQ(TZScheduleTask(&refused), 1u) << odd;
        ASSERT_FALSE(refused.failures().empty()) << odd;
        EXPECT_NE(refused.failures().back().find("which the user's service manager cannot start"), std::string::npos)
            << refused.failures().back();
    }
    // The four refused paths share one home and one task name, so this single check would catch a
    // unit saved by one of them.
    EXPECT_FALSE(fs::exists(units / "Odd.service"));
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

    // The units are gone by now, so the same request fails and says so on standard output, where
    // the successful removal printed nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(TZScheduleTask(&context), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to uninstall task\nThe system cannot find the file specified.\n");

    context.setProperty("BackupParams", "NightlyBackup?/opt/tools/backup?Remove=ALL");
    EXPECT_EQ(TZScheduleTask(&context), 1u);
    EXPECT_TRUE(
        installertest::logged(context, "TZ_ERROR: Incorrect number of parameters, 4 expected, 3 extracted."));

    // Only the program differs from kParams: a bare file name with no folder makes the save fail.
    context.setProperty("BackupParams", "NightlyBackup?backup.exe?2024-01-01T02:00:00?Remove=");
    EXPECT_EQ(TZScheduleTask(&context), 1u);
    EXPECT_TRUE(installertest::logged(context, "Error saving the Task : 80070057"));
}

TEST(ScheduleTask, FallsBackToTheCrontabWhenNoUserServiceManagerAnswers) {
    const fs::path bin = testsupport::makeTempDir("bin");
    const fs::path table = bin / "table";
    installertest::setSetting("Systemctl",
                              installertest::writeScript(bin / "systemctl", "exit 1\n").string());
    // Replaces crontab with a plain file: -l prints the table, or fails while there is none yet,
    // and another first argument is a file that becomes the new table. Registering has to succeed
    // even though no table exists at first.
    installertest::setSetting(
        "Crontab", installertest::writeScript(
                       bin / "crontab", "if [ \"$1\" = -l ]; then cat '" + table.string() +
                                            "' || exit 1; else cp \"$1\" '" + table.string() + "'; fi\n")
                       .string());
    auto context = installertest::makeContext(testsupport::makeTempDir("home"));
    // activate has to be set before the second context is built from the target. With it on, the
    // failing systemctl stub leads the action to crontab.
    auto target = context.target();
    target.activate = true;
    plat::msi::Context activated(target);
    activated.setProperty("BackupParams", kParams);
    ASSERT_EQ(TZScheduleTask(&activated), 0u);
    // Cron has no start date, so the line runs daily at 02:00 and a shell test compares today's
    // date as a number: 20231231 is below 20240101 and nothing starts, while 20240101 itself does.
    // The '%' signs carry a backslash because cron would turn a bare one into a line break.
    EXPECT_EQ(testsupport::readFile(table),
              "0 2 * * * [ \"$(date +\\%Y\\%m\\%d)\" -ge 20240101 ] && '/opt/tools/backup' "
              "# tessaly-task=NightlyBackup; daily from 2024-01-01T02:00:00, by Vantor Quillan\n");
    EXPECT_FALSE(fs::exists(target.configHome + "/systemd"));

    activated.setProperty("BackupParams", "NightlyBackup?/opt/tools/backup?2024-01-01T02:00:00?remove=all");
    ASSERT_EQ(TZScheduleTask(&activated), 0u);
    EXPECT_EQ(testsupport::readFile(table), "");
}

TEST(ScheduleTask, TheTestEntryRunsWithoutAnInstallerContext) {
    SetInstallHandle(nullptr);
    testing::internal::CaptureStderr();
    // Three items are one short of the four. With no handle the messages go to standard error, and
    // the missing handle is mentioned twice, around the parameter error.
    EXPECT_EQ(TZScheduleTaskTest("NightlyBackup?/opt/tools/backup?2024-01-01T02:00:00"), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Install handle not set in Ravloc.DLL\n"
              "TZ_ERROR: Incorrect number of parameters, 4 expected, 3 extracted.\n"
              "The scheduled task takes BackupParams=NAME?PROGRAM?START?REMOVE, four items; 3 given\n"
              "Install handle not set in Ravloc.DLL\n"
              "< TZScheduleTaskTest()\n");
}

}  // namespace
