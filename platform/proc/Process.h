#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Child processes, started from an argument vector (never through a shell).
namespace plat::proc {

// The exit code a process reports while it still runs.
inline constexpr std::uint32_t kStillActive = 259;

enum class State { Running, Exited, Failed };

// How a child starts, beyond its arguments.
struct StartOptions {
    // The child leads a process group of its own, so that stopGroup ends it with every
    // process it starts.
    bool newGroup = false;
    // Variables set (UTF-8 name and value) over the caller's environment, and names removed from it.
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<std::string> unsetEnvironment;
    // The program and arguments are host (UTF-8) text as they are; by default they are the
    // system's Windows-1252 text and converted.
    bool hostArguments = false;
    // The child's standard output and error are appended to this file (a host path); empty:
    // they are the caller's.
    std::string outputFile;
};

// One started child. The destructor neither stops the child nor waits for it; a child still
// running then is reaped in the background when it ends (see detach).
class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `program` (a path; no search of PATH) with `arguments` after it, stdin from
    // /dev/null. Returns 0 or a Windows error code (2 when the program is missing).
    static unsigned long start(const std::string& program, const std::vector<std::string>& arguments,
                               Process& out);
    static unsigned long start(const std::string& program, const std::vector<std::string>& arguments,
                               const StartOptions& options, Process& out);

    bool isStarted() const { return m_pid > 0; }
    int pid() const { return m_pid; }

    // Never blocks. With Exited, `exitCode` is the child's code (128 + the signal's number
    // when a signal ended it). Failed when the child cannot be waited for.
    State poll(std::uint32_t& exitCode);
    // Blocks until the child ends; its exit code.
    std::uint32_t wait();
    // Asks the child to end (SIGTERM), waits up to `grace`, then kills it (SIGKILL) and waits.
    // Returns false when the child had already ended before the call.
    bool stop(std::chrono::milliseconds grace);
    // For a child started with newGroup: asks its whole group to end (SIGTERM), waits up to
    // `grace` for the child, then kills what is left of the group (SIGKILL) and reaps the child.
    void stopGroup(std::chrono::milliseconds grace);
    // Lets the child run on its own: it is reaped in the background when it ends, so that it
    // leaves no zombie behind. This object no longer refers to it.
    void detach();

private:
    int m_pid = 0;
    bool m_ended = false;
    std::uint32_t m_exitCode = 0;
};

enum class RunEnd { Exited, TimedOut, NotStarted };

struct RunOptions {
    int seconds = 120;  // the time limit
    // When above 0, the program also ends once it has used this much processor time, and the run
    // ends TimedOut: a bound on its work that a machine busy with other work does not shorten.
    // (`seconds` then only ends a program that waits rather than works.)
    int processorSeconds = 0;
    // When given and it turns true (another thread sets it), the run is stopped as at the time
    // limit and ends TimedOut; the caller that set it knows it was stopped.
    const std::atomic<bool>* cancel = nullptr;
    // The child's output goes here (a host path); empty: the caller's.
    std::string logFile;
    StartOptions start;
};

// Runs a program to its end or to the time limit; at the limit its whole process group is
// stopped (SIGTERM, SIGKILL a moment later) and the result is TimedOut: start it with newGroup.
// The program and arguments are host (UTF-8) text here.
RunEnd runLimited(const std::string& program, const std::vector<std::string>& arguments,
                  const RunOptions& options, std::uint32_t& exitCode);

// Starts a program on its own: it is not a child of this process (a short-lived process in
// between starts it in a session of its own and ends at once), its standard input, output and
// error are /dev/null, and nobody here waits for it. Returns 0 once the program runs, or the
// Windows error code of its failed start (2 when it is missing). The program and arguments are
// host (UTF-8) text.
unsigned long startDetached(const std::string& program, const std::vector<std::string>& arguments);

// Opens a document or an address (Windows-1252 text) with the user's preferred program
// (xdg-open), started on its own (startDetached). Returns 0 or a Windows error code.
unsigned long openDocument(const std::string& pathOrUrl);

// Whether the program (a path) with these arguments hands a document to the desktop's programs:
// xdg-open and the openers and browser launchers like it (gio only for open and launch).
bool isDesktopOpener(const std::string& program, const std::vector<std::string>& arguments = {});

// Test runs. The test environment names a file in the variable TESSALY_TEST_FAULTS; what no test
// may do (start a desktop program, answer a message box other than the one a script expected) is
// written there as one line, also to stderr, and the environment fails the test that did it.
// True when the fault was recorded; false, and nothing done, outside a test run. Starting a
// desktop opener from a test run is such a fault: the opener is not started and the start fails
// with "access denied".
bool recordTestFault(const std::string& text);

// Whether the desktop knows a program that opens files of this MIME type
// ("application/vnd.ms-powerpoint") in a window: a handler application in the freedesktop lists
// (mimeapps.list, defaults.list, mimeinfo.cache of the XDG config and data folders) whose desktop
// entry starts a program and is neither a terminal program nor hidden.
bool hasDesktopApplication(const std::string& mimeType);

// The error openWebPage gives when the desktop has no program that shows web pages in a window.
inline constexpr unsigned long kNoWebBrowser = 1155;  // "no application is associated"

// Whether the desktop knows a program that shows addresses of this scheme ("https", "mailto")
// in a window: the scheme's handler application in the freedesktop lists (mimeapps.list,
// defaults.list, mimeinfo.cache) that is not a terminal program, the user's $BROWSER, or one of
// the windowed browsers xdg-open tries on the PATH. Without one, xdg-open falls back to a
// text-mode browser that runs unseen.
bool hasWindowedBrowser(const std::string& scheme);

// Opens a web address (Windows-1252 text) with the desktop's browser, started on its own; kNoWebBrowser,
// without starting anything, when hasWindowedBrowser says there is none for the address's scheme.
unsigned long openWebPage(const std::string& address);

// Splits a Windows-style command-line text into arguments: blanks separate, double quotes
// group, and backslashes escape quotes as the C run time reads them. No shell is involved.
std::vector<std::string> splitCommandLine(const std::string& text);

// Caps this process's address space at the given number of mebibytes (0: no cap), for the worker
// programs that read documents of outside origin. A build under AddressSanitizer sets no cap: its
// shadow memory is reserved before main and would make every allocation fail.
void limitOwnAddressSpace(unsigned long memoryMegabytes);
// False in a build under AddressSanitizer, where limitOwnAddressSpace sets no cap.
bool canLimitOwnAddressSpace();

}  // namespace plat::proc
