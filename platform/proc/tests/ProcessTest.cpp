/*
 * Runs real /bin/sh children, fake desktop folders and plain strings through the process library
 * and checks exit codes, stop requests, environment, detached starts, command line splitting and
 * browser detection. Children report back through files in temporary folders; where timing
 * matters, a test polls with waitUntil until the file shows the child is ready, and only then
 * signals or inspects it. Some tests change this process's own environment, which later tests in
 * the same run share, so they put the variables back before they end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/proc/Process.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::proc;

// A normal exit gives its own code, and a death by signal gives 128 plus the signal number.
TEST(Process, ReportsExitCodesAndStillActive) {
    Process quick;
    ASSERT_EQ(Process::start("/bin/sh", {"-c", "exit 3"}, quick), 0u);
    EXPECT_EQ(quick.wait(), 3u);
    std::uint32_t code = 0;
    // A finished child keeps its result: poll after wait still answers Exited with the same code.
    EXPECT_EQ(quick.poll(code), State::Exited);
    EXPECT_EQ(code, 3u);

    Process slow;
    ASSERT_EQ(Process::start("/bin/sh", {"-c", "sleep 5"}, slow), 0u);
    EXPECT_EQ(slow.poll(code), State::Running);
    // poll writes the code for a running child too: the 3 left in the variable by the first child
    // must be replaced.
    EXPECT_EQ(code, kStillActive);
    EXPECT_TRUE(slow.stop(std::chrono::milliseconds(2000)));
    EXPECT_EQ(slow.poll(code), State::Exited);
    EXPECT_EQ(code, 128u + 15u);  // ended by SIGTERM
    // Stopping a child that has already ended returns false, since there is nothing left to stop.
    EXPECT_FALSE(slow.stop(std::chrono::milliseconds(10)));
}

TEST(Process, KillsAChildThatIgnoresTheStopRequest) {
    // After `sh -c script`, the next argument becomes $0, so the script touches this path. It does
    // so only once its trap is set; a SIGTERM sent earlier would end the shell with 128 + 15 and
    // the test would miss its case.
    auto marker = testsupport::makeTempDir("proc") / "ready";
    Process stubborn;
    // The shell's last sleep can outlive it by up to a second; its redirected output keeps it from
    // holding the test's own output open.
    ASSERT_EQ(Process::start("/bin/sh",
                             {"-c", "trap '' TERM; touch \"$0\"; while :; do sleep 1 >/dev/null 2>&1; done",
                              marker.string()},
                             stubborn),
              0u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::filesystem::exists(marker); }));
    EXPECT_TRUE(stubborn.stop(std::chrono::milliseconds(200)));
    std::uint32_t code = 0;
    EXPECT_EQ(stubborn.poll(code), State::Exited);
    // 137: the 200 ms of grace ran out and SIGKILL, which no trap can ignore, ended the shell.
    EXPECT_EQ(code, 128u + 9u);
}

TEST(Process, ArgumentsReachTheChildUnparsedByAShell) {
    auto out = testsupport::makeTempDir("proc") / "args";
    Process child;
    // printf repeats its format for each argument in "$@", so every argument that arrives ends in
    // one bar. Had the list been joined and parsed again, "a b" would split in two, $HOME would
    // expand and the semicolon would end the command.
    ASSERT_EQ(
        Process::start("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out.string(), "a b", "$HOME", "x;y"},
                       child),
        0u);
    EXPECT_EQ(child.wait(), 0u);
    EXPECT_EQ(testsupport::readFile(out), "a b|$HOME|x;y|");
}

// A failed exec is reported by start itself as 2 (ENOENT), not as a started child that exits with
// an error, and the Process object stays unstarted.
TEST(Process, MissingProgramGivesFileNotFound) {
    Process none;
    EXPECT_EQ(Process::start("/no/such/program", {}, none), 2u);
    EXPECT_FALSE(none.isStarted());
}

TEST(Process, SplitsWindowsCommandLines) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    // Backslashes are special only before a quote. In the fifth case two of them precede the
    // closing quote: they give one backslash and the quote still closes. In the sixth, two precede
    // a letter, so both stay, and the empty quotes give an empty argument. Shell characters such
    // as the semicolon are plain text.
    const Case cases[] = {
        {"", {}},
        {"  -i  in.mpg  ", {"-i", "in.mpg"}},
        {"-i \"C:\\My Clips\\a b.mpg\" -y", {"-i", "C:\\My Clips\\a b.mpg", "-y"}},
        {"say \\\"hi\\\"", {"say", "\"hi\""}},
        {"\"ends with slash\\\\\" next", {"ends with slash\\", "next"}},
        {"a\\\\b \"\"", {"a\\\\b", ""}},
        {"; rm -rf x", {";", "rm", "-rf", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.text), c.expected) << c.text;
}

// A child whose Process object is dropped while it runs is reaped when it ends: no zombie stays.
TEST(Process, DroppedChildLeavesNoZombie) {
    // Copied out of the inner scope, because the Process object is destroyed there while its child
    // still sleeps.
    int pid = 0;
    {
        Process child;
        ASSERT_EQ(Process::start("/bin/sh", {"-c", "sleep 0.2"}, child), 0u);
        pid = child.pid();
    }
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    // A zombie still has a readable stat entry, so the text becomes empty only after the child has
    // been reaped.
    const bool gone = testsupport::waitUntil([&] { return testsupport::readFile(stat).empty(); });
    EXPECT_TRUE(gone) << "child " << pid << " still listed: " << testsupport::readFile(stat);
}

TEST(Process, StopGroupEndsTheChildAndWhatItStarted) {
    auto dir = testsupport::makeTempDir("proc");
    auto pidFile = dir / "grandchild";
    Process leader;
    StartOptions options;
    // The child leads a group whose id is its own pid, which is what lets kill with the negated
    // pid address the whole group below.
    options.newGroup = true;
    // The grandchild ignores SIGTERM, so only the group's SIGKILL ends it.
    ASSERT_EQ(Process::start("/bin/sh",
                             {"-c", "(trap '' TERM; sleep 30) & echo $! > \"$0\"; wait", pidFile.string()},
                             options, leader),
              0u);
    // The shell creates the file before echo fills it, so waiting for mere existence could hand
    // stoi an empty string.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !testsupport::readFile(pidFile).empty(); }));
    const int grandchild = std::stoi(testsupport::readFile(pidFile));
    leader.stopGroup(std::chrono::milliseconds(200));
    std::uint32_t code = 0;
    EXPECT_EQ(leader.poll(code), State::Exited);
    // Once init has reaped it, nothing of the group is left.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return ::kill(-leader.pid(), 0) != 0 && ::kill(grandchild, 0) != 0; }));
}

TEST(Process, EnvironmentChangesAndOutputFileReachTheChild) {
    auto dir = testsupport::makeTempDir("proc");
    auto log = dir / "out.log";
    ::setenv("TESSALY_PROC_DROP", "1", 1);
    StartOptions options;
    options.environment = {{"TESSALY_PROC_SET", "a b"}, {"HOME", "/nowhere"}};
    // This one was set in the parent just above, so there is something to remove. The script's
    // ${NAME-unset} prints "unset" only for a variable that does not exist; one merely emptied
    // would print nothing.
    options.unsetEnvironment = {"TESSALY_PROC_DROP"};
    options.outputFile = log.string();
    Process child;
    ASSERT_EQ(
        Process::start("/bin/sh",
                       {"-c", "echo \"$TESSALY_PROC_SET|$HOME|${TESSALY_PROC_DROP-unset}\"; echo err >&2"},
                       options, child),
        0u);
    EXPECT_EQ(child.wait(), 0u);
    // Standard output and standard error land in the same file one after the other; neither
    // overwrites the other's text.
    EXPECT_EQ(testsupport::readFile(log), "a b|/nowhere|unset\nerr\n");
    ::unsetenv("TESSALY_PROC_DROP");
}

// In a test run a desktop opener is never started, on either road: the start fails and the fault
// is written to the run's file (here one of this test's, not the one that fails the test).
TEST(Process, TestRunsRecordDesktopProgramsInsteadOfStartingThem) {
    // Copied into a string at once, because a later setenv may invalidate the pointer that getenv
    // returned.
    const std::string previous = ::getenv("TESSALY_TEST_FAULTS") ? ::getenv("TESSALY_TEST_FAULTS") : "";
    const auto faults = testsupport::makeTempDir("faults") / "faults.txt";
    ::setenv("TESSALY_TEST_FAULTS", faults.c_str(), 1);
    plat::proc::Process child;
    const unsigned long opened = plat::proc::openDocument("/tmp/deck.pptx");
    const unsigned long started =
        plat::proc::Process::start("/usr/bin/sensible-browser", {"https://x.example"}, child);
    const bool other = plat::proc::isDesktopOpener("/bin/true");
    // gio's questions start nothing; its open does.
    const bool question = plat::proc::isDesktopOpener("/usr/bin/gio", {"mime", "application/pdf"});
    const bool gioOpen = plat::proc::isDesktopOpener("/usr/bin/gio", {"open", "/tmp/deck.pptx"});
    ::setenv("TESSALY_TEST_FAULTS", previous.c_str(), 1);
    // The answers were gathered while the variable named this test's file and are checked only now
    // that it is restored.
    EXPECT_NE(opened, 0u);
    EXPECT_NE(started, 0u);
    EXPECT_FALSE(child.isStarted());
    EXPECT_FALSE(other);
    EXPECT_FALSE(question);
    EXPECT_TRUE(gioOpen);
    // Exactly two lines: the two start attempts are recorded, while the isDesktopOpener questions
    // write nothing, even the one answered with true.
    EXPECT_EQ(testsupport::readFile(faults),
              "started the desktop program /usr/bin/xdg-open /tmp/deck.pptx\n"
              "started the desktop program /usr/bin/sensible-browser https://x.example\n");

    // Outside a test run nothing is recorded.
    ::unsetenv("TESSALY_TEST_FAULTS");
    EXPECT_FALSE(plat::proc::recordTestFault("anything"));
    ::setenv("TESSALY_TEST_FAULTS", previous.c_str(), 1);
}

// A program started on its own is not this process's child and runs in a session of its own: an
// opener (and the browser it starts) outlives nothing here and leaves no zombie to reap.
TEST(Process, StartDetachedLeavesNoChildBehind) {
    auto dir = testsupport::makeTempDir("proc");
    auto pidFile = dir / "pid";
    // The program runs until the test has looked at it (the hold file goes), a minute at most.
    const auto hold = dir / "pid.hold";
    // Must exist before the program starts, or its loop would end at once and /proc would have
    // nothing to show.
    testsupport::writeFile(hold, "");
    // The pid is written under a temporary name and then renamed, so the poll below never reads
    // half a number. The loop's limit is 1200 turns of 0.05 s, which makes 60 s.
    ASSERT_EQ(startDetached("/bin/sh",
                            {"-c",
                             "echo $$ > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"; i=0; "
                             "while [ -e \"$0.hold\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done",
                             pidFile.string()}),
              0u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !testsupport::readFile(pidFile).empty(); }));
    const std::string text = testsupport::readFile(pidFile);
    ASSERT_FALSE(text.empty());
    const int pid = std::stoi(text);
    int status = 0;
    errno = 0;
    // ECHILD means the kernel knows no such child of this process; a running child would give 0
    // and a zombie its pid.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // /proc/<pid>/stat: pid (comm) state ppid pgrp session ...
    const std::string stat = testsupport::readFile("/proc/" + std::to_string(pid) + "/stat");
    // Removed ahead of the assertion below, so that a failure there does not leave the program
    // waiting out its minute.
    std::filesystem::remove(hold);
    ASSERT_NE(stat.rfind(')'), std::string::npos) << "the program ended before it was looked at";
    // The name in parentheses may itself hold blanks or parentheses, so the fields are counted
    // from the last one. From "57 (sh) S 1 56 56", skipping two characters leaves "S 1 56 56".
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    int ppid = 0, group = 0, session = 0;
    fields >> state >> ppid >> group >> session;
    EXPECT_NE(ppid, ::getpid());
    EXPECT_NE(session, ::getsid(0));

    // The failed exec is reported to the caller on this road too, although the program would not
    // have been its child.
    EXPECT_EQ(startDetached("/no/such/program", {}), 2u);
}

// Whether a windowed program would show a web address, from fake desktop folders: a terminal
// program or a listed entry without its file does not count, a windowed handler, $BROWSER or
// a windowed browser on the PATH does. LF, CR and CRLF end lines; a line longer than any list
// holds ends the reading.
TEST(Process, FindsOnlyWindowedBrowsers) {
    const char* names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH",
                           "BROWSER"};
    // The optional keeps an unset variable apart from an empty one, so each can be put back as it
    // was.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : names) {
        const char* value = ::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    const auto root = testsupport::makeTempDir("browser");
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    };
    const auto apps = root / "share" / "applications";
    write(apps / "text.desktop", "[Desktop Entry]\nExec=textbrowser %u\nTerminal=true\n");
    write(apps / "window.desktop", "[Desktop Entry]\nName=Window\nExec=windowbrowser %u\n");
    // Blanks around the "=" are allowed.
    write(apps / "spaced.desktop", "[Desktop Entry]\nName = Spaced\nExec = spacedbrowser %u\n");
    write(apps / "spacedterminal.desktop", "[Desktop Entry]\nExec=textbrowser %u\nTerminal = true\n");
    write(apps / "spacedhidden.desktop", "[Desktop Entry]\nExec\t=windowbrowser %u\nHidden =true\n");
    write(apps / "emptyexec.desktop", "[Desktop Entry]\nName=Empty\nExec = \n");
    // CR ends a line as LF and CRLF do.
    write(apps / "crwindow.desktop", "[Desktop Entry]\rName=CR\rExec=windowbrowser %u\r");
    // Brings back the "nothing" case before each arrangement: all lookups point inside the
    // temporary root, and the lists and programs of the previous case are gone. The .desktop
    // entries stay, since a case only chooses which of them to name. Removing what is not there is
    // no error.
    const auto reset = [&] {
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root / "share").c_str(), 1);
        ::setenv("PATH", (root / "bin").c_str(), 1);
        ::unsetenv("BROWSER");
        std::filesystem::remove(apps / "mimeinfo.cache");
        std::filesystem::remove_all(root / "config");
        std::filesystem::remove_all(root / "bin");
    };
    // The https handlers of a list: `missing` names of entries without a file ("<prefix><n>"),
    // each named `times` times, then window.desktop.
    const auto handlers = [](const std::string& prefix, int missing, int times) {
        // handlers("gone", 1, 2) gives
        // "x-scheme-handler/https=gone0.desktop;gone0.desktop;window.desktop;" and a line end.
        std::string names = "x-scheme-handler/https=";
        for (int i = 0; i < missing; ++i)
            for (int t = 0; t < times; ++t) names += prefix + std::to_string(i) + ".desktop;";
        return names + "window.desktop;\n";
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool https;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        // The first 256 entries named are looked up, each name once however often it is named,
        // whichever list names them.
        {"a handler named 256th",
         [&] { write(apps / "mimeinfo.cache", "[MIME Cache]\n" + handlers("gone", 255, 1)); }, true},
        {"a handler named 256th after names repeated",
         [&] { write(apps / "mimeinfo.cache", "[MIME Cache]\n" + handlers("gone", 255, 2)); }, true},
        {"a handler named 257th",
         [&] { write(apps / "mimeinfo.cache", "[MIME Cache]\n" + handlers("gone", 256, 1)); }, false},
        {"a handler named 257th over two lists",
         [&] {
             std::string early = handlers("early", 200, 1);
             // Cuts from window.desktop to the end, line end included. That leaves 200 names here
             // and 56 in the second list, 256 in all, so window.desktop there is the 257th.
             early.erase(early.find("window.desktop;"));
             write(root / "config" / "mimeapps.list", "[Added Associations]\n" + early + "\n");
             write(apps / "mimeinfo.cache", "[MIME Cache]\n" + handlers("gone", 56, 1));
         },
         false},
        {"a terminal program and a missing entry",
         [&] {
             write(apps / "mimeinfo.cache",
                   "[MIME Cache]\nx-scheme-handler/https=text.desktop;gone.desktop;\n");
         },
         false},
        {"a windowed handler for another scheme",
         [&] { write(apps / "mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/mailto=window.desktop;\n"); },
         false},
        {"an entry with blanks around its equals signs",
         [&] { write(apps / "mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/https=spaced.desktop;\n"); },
         true},
        {"a terminal program, hidden entries and an empty Exec, blanks around their equals signs",
         [&] {
             write(apps / "mimeinfo.cache",
                   "[MIME Cache]\nx-scheme-handler/https=spacedterminal.desktop;spacedhidden.desktop;"
                   "emptyexec.desktop;\n");
         },
         false},
        {"the user's default",
         [&] {
             // The terminal program comes first and is passed over; the search goes on to the next
             // name in the list.
             write(root / "config" / "mimeapps.list",
                   "[Default Applications]\nx-scheme-handler/https=text.desktop;window.desktop\n");
         },
         true},
        {"lists and entries with CR line ends",
         [&] { write(apps / "mimeinfo.cache", "[MIME Cache]\rx-scheme-handler/https=crwindow.desktop;\r"); }, true},
        {"a handler after a line longer than any list holds",
         [&] {
             write(apps / "mimeinfo.cache", "[MIME Cache]\nx-other=" + std::string(65 * 1024, 'a') +
                                                "\nx-scheme-handler/https=window.desktop;\n");
         },
         false},
        {"$BROWSER", [] { ::setenv("BROWSER", "somebrowser", 1); }, true},
        {"a windowed browser on the PATH",
         [&] {
             write(root / "bin" / "firefox", "#!/bin/sh\n");
             std::filesystem::permissions(root / "bin" / "firefox", std::filesystem::perms::owner_all);
         },
         true},
        {"a text browser on the PATH",
         [&] {
             write(root / "bin" / "w3m", "#!/bin/sh\n");
             // Executable just as firefox is above, so the two cases differ only in the program's
             // name.
             std::filesystem::permissions(root / "bin" / "w3m", std::filesystem::perms::owner_all);
         },
         false},
    };
    // Checks in this loop are EXPECT, not ASSERT: a fatal failure would return before the
    // variables are restored and leave later tests looking in the fake folders.
    for (const Case& c : cases) {
        reset();
        c.arrange();
        EXPECT_EQ(hasWindowedBrowser("https"), c.https) << c.name;
        // Tried only where no browser is expected, since in the other cases the call could go on
        // to start one.
        if (!c.https) {
            EXPECT_EQ(openWebPage("https://www.example.com/"), kNoWebBrowser) << c.name;
        }
    }
    for (const auto& [name, value] : saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}
