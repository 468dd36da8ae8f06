/*
 * Starts child programs with posix_spawn, follows them through waitpid, and launches unrelated
 * programs through a double fork. The Process methods share one cached state: poll or wait reaps
 * the child once and stores its exit code, and later calls answer from that store because the
 * kernel no longer knows the child. A Process that lets go of a running child hands its pid to a
 * background thread for reaping. runLimited builds a timed run from start, poll and stopGroup,
 * while the document and web page openers go through startDetached. Both ways of starting first
 * check for desktop openers during test runs.
 */
#include "platform/proc/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <utility>

#include "platform/proc/Sanitizer.h"
#include "platform/sys/LastError.h"
#include "platform/text/Cp1252.h"

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace plat::proc {
namespace {

// Folds a wait status into one number: a child that exits with 3 gives 3, one ended by SIGKILL (9)
// gives 128 + 9 = 137.
std::uint32_t exitCodeOf(int status) {
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return static_cast<std::uint32_t>(-1);
}

// The caller's environment with the options' changes.
std::vector<std::string> environmentFor(const StartOptions& options) {
    std::vector<std::string> result;
    // Compares whole names, the text before the first "=", so changing PATH leaves PATHEXT alone.
    auto overridden = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        for (const auto& variable : options.environment)
            if (variable.first == name) return true;
        for (const auto& unset : options.unsetEnvironment)
            if (unset == name) return true;
        return false;
    };
    for (char** entry = environ; entry && *entry; ++entry)
        if (!overridden(*entry)) result.emplace_back(*entry);
    // Set variables are appended after the inherited ones were filtered, so a name that is both
    // set and unset ends up set.
    for (const auto& variable : options.environment) result.push_back(variable.first + "=" + variable.second);
    return result;
}

// In a test run, a desktop opener (argv: the program and its arguments, host text) is not
// started: the start is recorded as the test's fault and refused.
bool desktopStartRefusedInTestRun(const std::vector<std::string>& argv) {
    if (!isDesktopOpener(argv[0], {argv.begin() + 1, argv.end()})) return false;
    std::string command = "started the desktop program";
    for (const auto& argument : argv) command += " " + argument;
    // Outside a test run nothing is recorded and this is false, so the opener starts as usual.
    return recordTestFault(command);
}

// Spawns the program with stdin from /dev/null; the pid, or 0 with `error` set.
int spawn(const std::string& program, const std::vector<std::string>& arguments, const StartOptions& options,
          unsigned long& error) {
    std::vector<std::string> argv;
    auto host = [&options](const std::string& text) {
        return options.hostArguments ? text : plat::text::cp1252ToUtf8(text);
    };
    argv.push_back(host(program));
    for (const auto& argument : arguments) argv.push_back(host(argument));
    // Runs on the converted text, before any spawn resources exist that would have to be destroyed
    // on this early return.
    if (desktopStartRefusedInTestRun(argv)) {
        error = plat::sys::errorFromErrno(EACCES);
        return 0;
    }
    // The pointers refer into the strings of argv, which must therefore stay unchanged until
    // posix_spawn returns. The null pointer marks the end of the list.
    std::vector<char*> pointers;
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!options.outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        // Standard error duplicates the opened descriptor instead of opening the file again, so
        // both streams append through the same open file.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.newGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group whose id is the child's own pid; stopGroup depends on this
        // when it signals -m_pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    // With no changes asked for, the child simply gets the caller's environ and no copy is built.
    const bool ownEnvironment = !options.environment.empty() || !options.unsetEnvironment.empty();
    std::vector<std::string> environment;
    std::vector<char*> environmentPointers;
    if (ownEnvironment) {
        environment = environmentFor(options);
        for (auto& entry : environment) environmentPointers.push_back(entry.data());
        environmentPointers.push_back(nullptr);
    }
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(),
                           ownEnvironment ? environmentPointers.data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno.
    if (rc != 0) {
        error = plat::sys::errorFromErrno(rc);
        return 0;
    }
    error = 0;
    return pid;
}

// Limits a started child's processor time: SIGXCPU ends it at `seconds` (the time it used before
// the limit was set counts too), SIGKILL a second later should it handle that signal; it leaves no
// core file behind.
void limitProcessorTime(int pid, int seconds) {
    const rlimit processor{rlim_t(seconds), rlim_t(seconds) + 1};
    ::prlimit(pid, RLIMIT_CPU, &processor, nullptr);
    const rlimit noCore{0, 0};
    ::prlimit(pid, RLIMIT_CORE, &noCore, nullptr);
}

// A child that nobody waits for is reaped by a detached thread when it ends.
void reapInBackground(int pid) {
    // The pid is captured by value, so the thread does not depend on the Process object, which may
    // be gone long before the child ends.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

// The source's pid becomes 0, so its destructor does not start a second reaper for a child that
// now belongs here.
Process::Process(Process&& other) noexcept
    : m_pid(std::exchange(other.m_pid, 0)), m_ended(other.m_ended), m_exitCode(other.m_exitCode) {}

Process::~Process() {
    detach();
}

// The child held so far is detached first, or nobody would reap it. In a self-assignment the
// exchange zeroes the pid and the assignment puts the old value back, so the child is kept.
Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) detach();
    m_pid = std::exchange(other.m_pid, 0);
    m_ended = other.m_ended;
    m_exitCode = other.m_exitCode;
    return *this;
}

unsigned long Process::start(const std::string& program, const std::vector<std::string>& arguments,
                             Process& out) {
    return start(program, arguments, StartOptions(), out);
}

unsigned long Process::start(const std::string& program, const std::vector<std::string>& arguments,
                             const StartOptions& options, Process& out) {
    unsigned long error = 0;
    int pid = spawn(program, arguments, options, error);
    if (!pid) return error;
    // Assigning a fresh Process detaches whatever child `out` held and clears its stored end
    // state. When the spawn fails, `out` keeps its previous child.
    out = Process();
    out.m_pid = pid;
    return 0;
}

State Process::poll(std::uint32_t& exitCode) {
    // waitpid reports an ended child once; asking again would fail, so the stored code answers
    // from then on.
    if (m_ended) {
        exitCode = m_exitCode;
        return State::Exited;
    }
    // Nothing was started, or the child was detached while still running; exitCode is left
    // untouched.
    if (m_pid <= 0) return State::Failed;
    int status = 0;
    pid_t rc = ::waitpid(m_pid, &status, WNOHANG);
    if (rc == 0) {
        // The value 259 cannot be mistaken for a real end, since an exit status is at most 255.
        exitCode = kStillActive;
        return State::Running;
    }
    if (rc < 0) {
        plat::sys::setLastError(plat::sys::errorFromErrno(errno));
        return State::Failed;
    }
    m_ended = true;
    m_exitCode = exitCodeOf(status);
    exitCode = m_exitCode;
    return State::Exited;
}

std::uint32_t Process::wait() {
    // Without a child this returns the stored code, which is 0 for an object that never had one.
    if (m_ended || m_pid <= 0) return m_exitCode;
    int status = 0;
    // A signal handled in this process may interrupt the wait without the child having ended, so
    // EINTR tries again.
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) return static_cast<std::uint32_t>(-1);
    }
    m_ended = true;
    m_exitCode = exitCodeOf(status);
    return m_exitCode;
}

void Process::detach() {
    // An ended child has already been reaped and its pid may belong to another process by now, so
    // it must not be waited for again.
    if (m_pid > 0 && !m_ended) reapInBackground(m_pid);
    m_pid = 0;
}

bool Process::stop(std::chrono::milliseconds grace) {
    std::uint32_t code = 0;
    // Polling before signalling keeps SIGTERM from going to a pid that was already reaped. A poll
    // that fails also returns false here.
    if (poll(code) != State::Running) return false;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // An unreaped child keeps its pid even as a zombie, so the SIGKILL after this loop still
    // reaches the right process. With a grace of 0 the loop is skipped and SIGKILL follows at
    // once.
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(code) != State::Running) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(m_pid, SIGKILL);
    wait();
    return true;
}

void Process::stopGroup(std::chrono::milliseconds grace) {
    // This guard matters: kill with pid 0 would signal the caller's own process group.
    if (m_pid <= 0) return;
    // The group keeps its id while any member lives, even after its leader has been reaped.
    ::kill(-m_pid, SIGTERM);
    std::uint32_t code = 0;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // Watches the group's leader alone. Once it ends, the remaining members get SIGKILL without
    // the rest of the grace period.
    while (poll(code) == State::Running && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(-m_pid, SIGKILL);
    wait();
}

RunEnd runLimited(const std::string& program, const std::vector<std::string>& arguments,
                  const RunOptions& options, std::uint32_t& exitCode) {
    // Works on a copy so the caller's options stay unchanged; a logFile takes precedence over an
    // outputFile set in `start`.
    StartOptions start = options.start;
    start.hostArguments = true;
    if (!options.logFile.empty()) start.outputFile = options.logFile;
    Process child;
    if (Process::start(program, arguments, start, child) != 0) return RunEnd::NotStarted;
    if (options.processorSeconds > 0) limitProcessorTime(child.pid(), options.processorSeconds);
    // A limit of zero or less counts as one second.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, options.seconds));
    // Short runs end in milliseconds: look often at first, then less often.
    auto pause = std::chrono::milliseconds(1);
    while (child.poll(exitCode) == State::Running) {
        // On this path exitCode keeps kStillActive from the last poll, because stopGroup collects
        // the real code into the Process alone.
        if (std::chrono::steady_clock::now() >= deadline || (options.cancel && options.cancel->load())) {
            child.stopGroup(std::chrono::milliseconds(500));
            return RunEnd::TimedOut;
        }
        std::this_thread::sleep_for(pause);
        // The pauses run 1, 2, 4, 8, 16 and then 25 milliseconds, so a cancel is noticed within
        // about one such pause.
        pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
    // limitProcessorTime ends a child by SIGXCPU, or by SIGKILL if it handles that signal, so
    // either code counts as the limit being reached.
    if (options.processorSeconds > 0 && (exitCode == 128u + SIGXCPU || exitCode == 128u + SIGKILL))
        return RunEnd::TimedOut;
    return RunEnd::Exited;
}

bool isDesktopOpener(const std::string& program, const std::vector<std::string>& arguments) {
    static const char* const kOpeners[] = {
        "xdg-open",    "gio",           "gvfs-open",   "gnome-open",      "kde-open",
        "kde-open5",   "kioclient5",    "exo-open",    "mimeopen",        "see",
        "run-mailcap", "x-www-browser", "www-browser", "sensible-browser"};
    // Compares the last path component, so "/usr/bin/xdg-open" and "xdg-open" match alike.
    const std::size_t slash = program.find_last_of('/');
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    if (std::find(std::begin(kOpeners), std::end(kOpeners), name) == std::end(kOpeners)) return false;
    // gio also answers questions (gio mime, gio info); only its open and launch start programs.
    if (name == "gio") return !arguments.empty() && (arguments[0] == "open" || arguments[0] == "launch");
    return true;
}

bool recordTestFault(const std::string& text) {
    const char* file = std::getenv("TESSALY_TEST_FAULTS");
    // An unset or empty variable means this is no test run.
    if (file == nullptr || *file == '\0') return false;
    const std::string line = text + "\n";
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // If the file cannot be opened, the line still goes to stderr and the result stays true, so a
    // refused start remains refused.
    if (fd >= 0) {
        // One write: lines of several processes do not interleave.
        [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
        ::close(fd);
    }
    std::fprintf(stderr, "test fault: %s", line.c_str());
    return true;
}

unsigned long startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    // Everything the processes in between need is made before the fork: after it they call
    // only what is safe in the child of a process with threads.
    std::vector<std::string> argv;
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (desktopStartRefusedInTestRun(argv)) return plat::sys::errorFromErrno(EACCES);
    std::vector<char*> pointers;
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // The program's start is told through a pipe that its exec closes: end of file is success,
    // an errno written before the pipe closes is the failure.
    int report[2];
    // Close-on-exec is what reports success: a working execve closes the last write end, and the
    // parent reads end of file.
    if (::pipe2(report, O_CLOEXEC) != 0) return plat::sys::errorFromErrno(errno);
    const pid_t middle = ::fork();
    if (middle < 0) {
        // Saved first, as the close calls may change errno.
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return plat::sys::errorFromErrno(err);
    }
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        // The second fork leaves the program in the new session without being its leader, so
        // opening a terminal does not give it a controlling one. The middle process then leaves by
        // _exit, which skips exit handlers and does not flush stdio buffers copied from the
        // parent.
        const pid_t started = ::fork();
        if (started != 0) {
            if (started < 0) {
                const int err = errno;
                (void)!::write(report[1], &err, sizeof err);
            }
            ::_exit(0);
        }
        // A blocked signal mask and ignored signals survive execve, so both are reset here lest
        // the program inherit them.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            // If a standard descriptor was closed, open may have returned a number from 0 to 2,
            // which must stay open.
            if (null > STDERR_FILENO) ::close(null);
        }
        ::execve(pointers[0], pointers.data(), environ);
        // Reached only when execve failed, since a successful one does not return.
        const int err = errno;
        (void)!::write(report[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    // Reaps the middle process, which exits right after its fork, so this wait is short and leaves
    // no zombie.
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t got = 0;
    // Blocks until the program has started or failed. The parent had to close its own write end
    // first, or end of file would never arrive.
    do {
        got = ::read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == static_cast<ssize_t>(sizeof err) ? plat::sys::errorFromErrno(err) : 0;
}

unsigned long openDocument(const std::string& pathOrUrl) {
    // The full path is needed because execve does not search PATH.
    return startDetached("/usr/bin/xdg-open", {plat::text::cp1252ToUtf8(pathOrUrl)});
}

unsigned long openWebPage(const std::string& address) {
    const std::size_t colon = address.find(':');
    const std::string scheme = colon == std::string::npos ? std::string() : address.substr(0, colon);
    // An address without a colon, such as "example.org", is looked up as "http".
    if (!hasWindowedBrowser(scheme.empty() ? "http" : scheme)) return kNoWebBrowser;
    return startDetached("/usr/bin/xdg-open", {plat::text::cp1252ToUtf8(address)});
}

// Walks the text once, building one argument per round of the outer loop. For example, the text a
// "b c" d gives the three arguments a, b c and d.
std::vector<std::string> splitCommandLine(const std::string& text) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        // Trailing blanks add no argument, whereas an empty pair of quotes does add an empty one.
        if (i >= n) break;
        std::string argument;
        bool quoted = false;
        // Blanks end an argument outside quotes only; a quote left open runs to the end of the
        // text.
        while (i < n && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            if (text[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && text[i] == '\\') ++slashes, ++i;
                // Three backslashes and a quote give one backslash and a literal quote. Four give
                // two backslashes, and the quote stays unread for the next round, where it opens
                // or closes a group.
                if (i < n && text[i] == '"') {
                    // 2n backslashes and a quote: n backslashes and a delimiter; 2n+1: n and a quote.
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2) argument += '"', ++i;
                } else {
                    // Backslashes not followed by a quote are ordinary text, so C:\dir\file comes
                    // through unchanged.
                    argument.append(slashes, '\\');
                }
            } else if (text[i] == '"') {
                // Inside quotes a doubled quote stands for one literal quote and the group stays
                // open: "a""b" gives a"b.
                if (quoted && i + 1 < n && text[i + 1] == '"')
                    argument += '"', ++i;
                else
                    quoted = !quoted;
                ++i;
            } else {
                argument += text[i++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

bool canLimitOwnAddressSpace() {
    return !kBuiltWithAddressSanitizer;
}

void limitOwnAddressSpace(unsigned long memoryMegabytes) {
    if (memoryMegabytes == 0 || !canLimitOwnAddressSpace()) return;
    // Shifting by 20 turns mebibytes into bytes: 512 becomes 536870912.
    const rlim_t bytes = rlim_t(memoryMegabytes) << 20;
    // The hard limit equals the soft one, so an unprivileged process cannot raise the cap again;
    // programs it starts inherit it.
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
}

}  // namespace plat::proc
