/*
 * Checks the texts made for systemd and cron, the scheduler on both back ends, the service state
 * query and the real process runner. Most tests pass a fake runner that records command lines and
 * plays the answers of systemctl and crontab, so no service manager or user crontab is touched.
 * Program lookup is still real, so tests that need a command to be found create small executable
 * files for it. Unit files go into temporary folders and are compared with the text functions or
 * with literal lines. The last test starts real processes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/task/Scheduler.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using plat::task::Scheduler;

// Plays systemctl and crontab: keeps a crontab text and records every command.
class FakeRunner : public plat::task::Runner {
public:
    // Answers by the text of the command, built from the bare program name and its arguments so
    // that the temporary folder of a stub does not show in the records. Commands without a branch
    // of their own, such as daemon-reload or enable, succeed with no output.
    bool run(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
             std::uint32_t& exitCode) override {
        std::string command = fs::path(program).filename().string();
        for (const auto& a : arguments) command += " " + a;
        commands.push_back(command);
        exitCode = 0;
        output.clear();
        // Has to stand before the "crontab " prefix test, which would take "-l" for the name of a
        // file to install.
        if (command == "crontab -l") {
            // Plays a user without a crontab: a message and a failure code, which the scheduler
            // must read as an empty table and not as a table holding that message.
            if (!hasTable)
                exitCode = 1, output = "no crontab for user\n";
            else
                output = table;
        } else if (command.rfind("crontab ", 0) == 0) {
            // The file is read during the call because the scheduler removes it as soon as the run
            // returns.
            table = testsupport::readFile(arguments.at(0));
            hasTable = true;
        } else if (command.rfind("systemctl --user show-environment", 0) == 0) {
            exitCode = managerAnswers ? 0 : 1;
        } else if (command.rfind("systemctl show", 0) == 0) {
            output = showOutput;
            exitCode = showExit;
        }
        return true;
    }
    // Commands in the order they were run, for tests that check the sequence or that nothing ran.
    std::vector<std::string> commands;
    std::string table;
    // Kept apart from the text, so that having no crontab differs from having an empty one.
    bool hasTable = false;
    // Set to false to make connect() pass over systemd and try cron.
    bool managerAnswers = true;
    std::string showOutput;
    std::uint32_t showExit = 0;
};

// Executable stand-ins named like the real programs, so that findProgram finds them.
std::string stubProgram(const fs::path& folder, const std::string& name) {
    const fs::path path = folder / name;
    testsupport::writeFile(path, "#!/bin/sh\nexit 0\n");
    // findProgram takes a path just when it is an executable regular file, so the execute bit is
    // needed even though the fake runner does not start the stub.
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

// A valid task that tests copy and then change in one field, so that a refusal can be put down to
// that field.
plat::task::DailyTask nightly() {
    return {"NightlyBackup", "/opt/tools/backup", "2024-01-01T02:00:00", "Vantor Quillan"};
}

TEST(TaskUnits, EscapeNamesSoNoneLeavesTheUnitFolder) {
    const struct {
        const char* name;
        const char* stem;
    } cases[] = {
        {"NightlyBackup", "NightlyBackup"}, {"a.b-c_d:e", "a.b-c_d:e"}, {"../etc", "\\x2e.\\x2fetc"},
        {"my task", "my\\x20task"},         {"a@b;c", "a\\x40b\\x3bc"},
    };
    // In "../etc" the first dot is escaped for its place and the slash for its kind, while the
    // second dot stays: "\x2e.\x2fetc". The name is printed on failure to tell the cases apart.
    for (const auto& c : cases) EXPECT_EQ(plat::task::unitStem(c.name), c.stem) << c.name;
}

TEST(TaskUnits, ProgramAndDescriptionsAreQuotedForSystemdAndCron) {
    auto task = nightly();
    task.name = "100% Backup";
    // The path itself reads /opt/my tools/"b"$x% and so holds a blank, quotes, a dollar and a
    // percent sign, each of which systemd would treat specially.
    task.program = "/opt/my tools/\"b\"$x%";
    // Quotes gain a backslash, '$' and '%' are doubled, and the blank is left to the surrounding
    // quotes.
    EXPECT_NE(plat::task::serviceUnitText(task).find("ExecStart=\"/opt/my tools/\\\"b\\\"$$x%%\"\n"),
              std::string::npos);
    EXPECT_NE(plat::task::timerUnitText(task).find("Description=100%% Backup: daily from"),
              std::string::npos);
    task.program = "/opt/it's";
    task.start = "2024-03-04T23:05";
    // 23:05 becomes "5 23", minute first and without padding. The quote in the path closes the
    // shell word, adds an escaped quote and opens it again. In the tag '%' is \x25 and the blank
    // \x20, so the name stays one word.
    EXPECT_EQ(plat::task::cronLine(task),
              "5 23 * * * [ \"$(date +\\%Y\\%m\\%d)\" -ge 20240304 ] && '/opt/it'\\''s' "
              "# tessaly-task=100\\x25\\x20Backup; daily from 2024-03-04T23:05, by Vantor Quillan");
}

// A timer runs daily from its first day on, never before it, and catches up on a missed run.
TEST(TaskUnits, TheTimerStartsOnItsDateAndCatchesUp) {
    // The three cases cover an ordinary start with three events, a December start without the
    // rest-of-year event, and a start in the last year without the following years. The second
    // also leaves out the seconds, which must come out as 00.
    const struct {
        const char* start;
        std::vector<std::string> calendar;
    } cases[] = {
        {"2024-01-01T02:00:00",
         {"2024-01-01..31 02:00:00", "2024-02..12-* 02:00:00", "2025..2199-*-* 02:00:00"}},
        {"2030-12-31T23:59", {"2030-12-31..31 23:59:00", "2031..2199-*-* 23:59:00"}},
        {"2199-06-15T00:00:05", {"2199-06-15..31 00:00:05", "2199-07..12-* 00:00:05"}},
    };
    for (const auto& c : cases) {
        auto task = nightly();
        task.start = c.start;
        std::string expected;
        for (const auto& event : c.calendar) expected += "OnCalendar=" + event + "\n";
        const std::string text = plat::task::timerUnitText(task);
        // Searching from "[Timer]" through "Persistent=true" pins the full list of events, so an
        // extra or missing line fails as well.
        EXPECT_NE(text.find("[Timer]\n" + expected + "Persistent=true\n"), std::string::npos) << text;
    }
    // Starts the calendar cannot hold are refused.
    FakeRunner runner;
    // With activate false connect() succeeds without a manager, so a refusal below comes from the
    // task and not from the back end.
    Scheduler scheduler({testsupport::makeTempDir("units").string(), false, "systemctl", "crontab", &runner});
    ASSERT_EQ(scheduler.connect(), plat::task::kOk);
    // One value just outside each limit: the years 2199 and 1970, month 13 and month 0, day 32 and
    // hour 24.
    for (const char* start : {"2200-01-01T02:00:00", "1969-12-31T02:00:00", "2024-13-01T02:00:00",
                              "2024-00-10T02:00:00", "2024-01-32T02:00:00", "2024-01-01T24:00:00"}) {
        auto task = nightly();
        task.start = start;
        EXPECT_EQ(scheduler.registerDaily(task), plat::task::kInvalidArgument) << start;
    }
}

TEST(TaskScheduler, WrittenOnlyUnitsNeedNoServiceManagerAndAreReplacedAndDeleted) {
    FakeRunner runner;
    // The nested folder does not exist yet, so registering has to create it.
    const fs::path units = testsupport::makeTempDir("units") / "systemd/user";
    Scheduler scheduler({units.string(), false, "systemctl", "crontab", &runner});
    ASSERT_EQ(scheduler.connect(), plat::task::kOk);
    EXPECT_EQ(scheduler.backend(), Scheduler::Backend::Systemd);
    // Deleting before anything was written also shows that a missing unit folder reads as no such
    // task.
    EXPECT_EQ(scheduler.deleteTask("NightlyBackup"), plat::task::kNotFound);
    ASSERT_EQ(scheduler.registerDaily(nightly()), plat::task::kOk);
    // The same name with another time leads to the same files, so the second call has to replace
    // the text of the first.
    auto later = nightly();
    later.start = "2024-01-01T03:30:00";
    ASSERT_EQ(scheduler.registerDaily(later), plat::task::kOk);
    EXPECT_EQ(testsupport::readFile(units / "NightlyBackup.timer"), plat::task::timerUnitText(later));
    EXPECT_NE(
        testsupport::readFile(units / "NightlyBackup.timer").find("OnCalendar=2024-01-01..31 03:30:00\n"),
        std::string::npos);
    EXPECT_EQ(scheduler.deleteTask("NightlyBackup"), plat::task::kOk);
    EXPECT_FALSE(fs::exists(units / "NightlyBackup.timer"));
    EXPECT_FALSE(fs::exists(units / "NightlyBackup.service"));
    // Shows that a scheduler that just writes units runs no command, neither on connecting nor on
    // registering or deleting.
    EXPECT_TRUE(runner.commands.empty());
}

TEST(TaskScheduler, ActivatedUnitsAreEnabledAndDisabledThroughTheUserManager) {
    FakeRunner runner;
    const fs::path folder = testsupport::makeTempDir("bin");
    const std::string systemctl = stubProgram(folder, "systemctl");
    const fs::path units = testsupport::makeTempDir("units");
    Scheduler scheduler({units.string(), true, systemctl, "crontab", &runner});
    ASSERT_EQ(scheduler.connect(), plat::task::kOk);
    ASSERT_EQ(scheduler.registerDaily(nightly()), plat::task::kOk);
    ASSERT_EQ(scheduler.deleteTask("NightlyBackup"), plat::task::kOk);
    // The order matters as much as the commands: reload before enable, so that the manager knows
    // the new files, and disable before the final reload, which follows their removal. The "--"
    // stands before the unit name.
    EXPECT_EQ(runner.commands, (std::vector<std::string>{
                                   "systemctl --user show-environment",
                                   "systemctl --user daemon-reload",
                                   "systemctl --user enable --now -- NightlyBackup.timer",
                                   "systemctl --user disable --now -- NightlyBackup.timer",
                                   "systemctl --user daemon-reload",
                               }));
}

TEST(TaskScheduler, FallsBackToTaggedCrontabLinesKeepingOtherLines) {
    FakeRunner runner;
    runner.managerAnswers = false;
    const fs::path folder = testsupport::makeTempDir("bin");
    // Both stubs are found, so the fake manager's failure code, not a missing program, is what
    // leads to cron.
    Scheduler scheduler(
        {"", true, stubProgram(folder, "systemctl"), stubProgram(folder, "crontab"), &runner});
    ASSERT_EQ(scheduler.connect(), plat::task::kOk);
    EXPECT_EQ(scheduler.backend(), Scheduler::Backend::Cron);
    // The fake has no table yet, so this goes through the failing "crontab -l" and must end as not
    // found, without an error.
    EXPECT_EQ(scheduler.deleteTask("NightlyBackup"), plat::task::kNotFound);
    runner.table = "MAILTO=me\n";
    runner.hasTable = true;
    ASSERT_EQ(scheduler.registerDaily(nightly()), plat::task::kOk);
    // Registering twice must leave one line for the task, which the comparison of the whole table
    // below proves.
    ASSERT_EQ(scheduler.registerDaily(nightly()), plat::task::kOk);
    EXPECT_EQ(runner.table, "MAILTO=me\n" + plat::task::cronLine(nightly()) + "\n");
    ASSERT_EQ(scheduler.deleteTask("NightlyBackup"), plat::task::kOk);
    // The foreign line comes back byte for byte, with no blank line left where the task stood.
    EXPECT_EQ(runner.table, "MAILTO=me\n");
}

// The table is written through the descriptor of the file made for it in the shared temporary
// folder: no other name there (one that a link could stand at) is ever made or opened, and the
// file is gone afterwards.
TEST(TaskScheduler, TheCrontabTableGoesOnlyIntoTheFileMadeForIt) {
    FakeRunner runner;
    runner.managerAnswers = false;
    const fs::path folder = testsupport::makeTempDir("bin");
    const fs::path temporary = testsupport::makeTempDir("shared-tmp");
    // Each test has a TMPDIR of its own: this one is watched.
    ::setenv("TMPDIR", temporary.c_str(), 1);
    // Non-blocking, so that the read loop below ends with an error once the queue is drained
    // instead of waiting for more events.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Both events are needed: a file can appear by being created here or by being renamed into the
    // folder. The watch has to be in place before the table is written.
    ASSERT_GE(::inotify_add_watch(watch, temporary.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    Scheduler scheduler(
        {"", true, stubProgram(folder, "systemctl"), stubProgram(folder, "crontab"), &runner});
    ASSERT_EQ(scheduler.connect(), plat::task::kOk);
    ASSERT_EQ(scheduler.registerDaily(nightly()), plat::task::kOk);
    // The fake had no table, so the task's line is all there is; the message of the failed listing
    // must not be in it.
    EXPECT_EQ(runner.table, plat::task::cronLine(nightly()) + "\n");
    std::vector<std::string> made;
    // The buffer is read through inotify_event pointers and therefore needs that type's alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            made.push_back(event->len ? event->name : "");
            // Records vary in length: a fixed header followed by len bytes of name, padding
            // included. Stepping by the header size alone would land inside a name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    std::string names;
    for (const auto& name : made) names += name + " ";
    // Stops here on a different count, since the checks below read the first entry; the message
    // lists what was made.
    ASSERT_EQ(made.size(), 1u) << names;
    EXPECT_EQ(made[0].rfind("crontab-", 0), 0u) << made[0];
    // mkostemp overwrites the six X in place, so the made name is as long as the template, 14
    // characters.
    EXPECT_EQ(made[0].size(), std::string("crontab-XXXXXX").size()) << made[0];
    EXPECT_TRUE(fs::is_empty(temporary));
}

TEST(TaskScheduler, RefusesWhatATaskCannotHoldAndReportsNoBackEnd) {
    FakeRunner runner;
    runner.managerAnswers = false;
    // Paths with a slash are not looked up on PATH, so both programs are missing whatever the
    // machine has installed, and no back end is left.
    Scheduler none({"", true, "/nonexistent/systemctl", "/nonexistent/crontab", &runner});
    EXPECT_EQ(none.connect(), plat::task::kServiceNotActive);
    // The task is valid, so the answer comes from the missing back end.
    EXPECT_EQ(none.registerDaily(nightly()), plat::task::kServiceNotActive);

    Scheduler scheduler({testsupport::makeTempDir("u").string(), false, "", "", &runner});
    ASSERT_EQ(scheduler.connect(), plat::task::kOk);
    // Covers a path that does not begin with '/', a date without a time, an hour past 23, text
    // that is no date at all, and a line break in the name.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"program", "C:\\Tools\\backup.exe"},
        {"program", ""},
        {"start", "2024-01-01"},
        {"start", "2024-01-01T24:00:00"},
        {"start", "tomorrow"},
        {"name", ""},
        {"name", "two\nlines"},
    };
    for (const auto& [field, value] : bad) {
        auto task = nightly();
        (field == "program" ? task.program : field == "start" ? task.start : task.name) = value;
        EXPECT_EQ(scheduler.registerDaily(task), plat::task::kInvalidArgument) << field << "=" << value;
    }
}

TEST(ServiceState, ReadsLoadAndActiveStates) {
    FakeRunner runner;
    const std::string systemctl = stubProgram(testsupport::makeTempDir("bin"), "systemctl");
    using plat::task::ServiceState;
    // The not-found case also says "inactive", so it fails if the load state is not looked at
    // first. The case without an ActiveState line ends as a failed query, and the one with exit
    // code 1 as no manager, whatever was printed.
    const struct {
        const char* output;
        std::uint32_t exitCode;
        ServiceState state;
    } cases[] = {
        {"LoadState=loaded\nActiveState=active\n", 0, ServiceState::Running},
        {"LoadState=loaded\nActiveState=inactive\n", 0, ServiceState::Stopped},
        {"LoadState=loaded\nActiveState=failed\n", 0, ServiceState::Stopped},
        {"LoadState=loaded\nActiveState=activating\n", 0, ServiceState::StartPending},
        {"LoadState=not-found\nActiveState=inactive\n", 0, ServiceState::NotFound},
        {"LoadState=loaded\n", 0, ServiceState::QueryFailed},
        {"System has not been booted with systemd\n", 1, ServiceState::ManagerUnavailable},
    };
    for (const auto& c : cases) {
        runner.showOutput = c.output;
        runner.showExit = c.exitCode;
        EXPECT_EQ(plat::task::serviceState("SQLBrowser", systemctl, runner), c.state) << c.output;
    }
    // No "--user" here, unlike the scheduler's own commands: the query goes to the system's
    // manager.
    EXPECT_EQ(runner.commands.back(),
              "systemctl show --property=LoadState --property=ActiveState -- SQLBrowser");
    // The program is not found, so the answer comes before the runner is asked.
    EXPECT_EQ(plat::task::serviceState("SQLBrowser", "/nonexistent/systemctl", runner),
              ServiceState::ManagerUnavailable);
}

TEST(TaskRunner, RunsRealProgramsAndFindsThemOnPath) {
    const fs::path folder = testsupport::makeTempDir("bin");
    const fs::path script = folder / "say";
    // Prints its first argument and exits with 3, so that the output and a code other than 0 can
    // both be checked.
    testsupport::writeFile(script, "#!/bin/sh\necho \"$1\"\nexit 3\n");
    fs::permissions(script, fs::perms::owner_all);
    // Copied into a string because the pointer from getenv may no longer hold after setenv. PATH
    // is put back before the checks, so a failing assertion cannot leave it changed for later
    // tests.
    const std::string path = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (folder.string() + ":/usr/bin:/bin").c_str(), 1);
    const std::string found = plat::task::findProgram("say");
    const std::string missing = plat::task::findProgram("no-such-program-here");
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(found, script.string());
    EXPECT_EQ(missing, "");
    // The folder carries the execute bit but is no regular file, so it must not count as a
    // program.
    EXPECT_EQ(plat::task::findProgram(folder.string()), "");
    std::string output;
    std::uint32_t exitCode = 0;
    // The argument would be two commands to a shell; coming back whole, it shows that it is passed
    // on as one word. The run is true although the script exits with 3.
    ASSERT_TRUE(plat::task::processRunner().run(script.string(), {"hello; rm -rf /"}, output, exitCode));
    EXPECT_EQ(output, "hello; rm -rf /\n");
    EXPECT_EQ(exitCode, 3u);
    // Called without findProgram, so it is the runner itself that has to report a program that
    // cannot be started.
    EXPECT_FALSE(plat::task::processRunner().run("/nonexistent/x", {}, output, exitCode));
}

}  // namespace
