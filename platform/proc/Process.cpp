#include "platform/proc/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/sys/LastError.h"
#include "platform/text/Cp1252.h"

extern char** environ;

namespace plat::proc {
namespace {

std::uint32_t exitCodeOf(int status) {
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return static_cast<std::uint32_t>(-1);
}

// Spawns the program with stdin from /dev/null; the pid, or 0 with `error` set.
int spawn(const std::string& program, const std::vector<std::string>& arguments, unsigned long& error) {
    std::vector<std::string> argv;
    argv.push_back(plat::text::cp1252ToUtf8(program));
    for (const auto& argument : arguments) argv.push_back(plat::text::cp1252ToUtf8(argument));
    std::vector<char*> pointers;
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = plat::sys::errorFromErrno(rc);
        return 0;
    }
    error = 0;
    return pid;
}

// A child that nobody waits for is reaped by a detached thread when it ends.
void reapInBackground(int pid) {
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

Process::Process(Process&& other) noexcept
    : m_pid(std::exchange(other.m_pid, 0)), m_ended(other.m_ended), m_exitCode(other.m_exitCode) {}

Process::~Process() {
    detach();
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) detach();
    m_pid = std::exchange(other.m_pid, 0);
    m_ended = other.m_ended;
    m_exitCode = other.m_exitCode;
    return *this;
}

unsigned long Process::start(const std::string& program, const std::vector<std::string>& arguments,
                             Process& out) {
    unsigned long error = 0;
    int pid = spawn(program, arguments, error);
    if (!pid) return error;
    out = Process();
    out.m_pid = pid;
    return 0;
}

State Process::poll(std::uint32_t& exitCode) {
    if (m_ended) {
        exitCode = m_exitCode;
        return State::Exited;
    }
    if (m_pid <= 0) return State::Failed;
    int status = 0;
    pid_t rc = ::waitpid(m_pid, &status, WNOHANG);
    if (rc == 0) {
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
    if (m_ended || m_pid <= 0) return m_exitCode;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) return static_cast<std::uint32_t>(-1);
    }
    m_ended = true;
    m_exitCode = exitCodeOf(status);
    return m_exitCode;
}

void Process::detach() {
    if (m_pid > 0 && !m_ended) reapInBackground(m_pid);
    m_pid = 0;
}

bool Process::stop(std::chrono::milliseconds grace) {
    std::uint32_t code = 0;
    if (poll(code) != State::Running) return false;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(code) != State::Running) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(m_pid, SIGKILL);
    wait();
    return true;
}

unsigned long openDocument(const std::string& pathOrUrl) {
    unsigned long error = 0;
    int pid = spawn("/usr/bin/xdg-open", {pathOrUrl}, error);
    if (!pid) return error;
    reapInBackground(pid);
    return 0;
}

std::vector<std::string> splitCommandLine(const std::string& text) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= n) break;
        std::string argument;
        bool quoted = false;
        while (i < n && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            if (text[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && text[i] == '\\') ++slashes, ++i;
                if (i < n && text[i] == '"') {
                    // 2n backslashes and a quote: n backslashes and a delimiter; 2n+1: n and a quote.
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2) argument += '"', ++i;
                } else {
                    argument.append(slashes, '\\');
                }
            } else if (text[i] == '"') {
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

}  // namespace plat::proc
