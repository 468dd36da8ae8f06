#include "installer/AsOwner.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

#include "installer/CustomAction.h"
#include "platform/msi/Context.h"

namespace {

// What the child tells: a log line, a failure, a message box (text, caption, flags), and last
// its result with its answer.
constexpr char kLog = 'L';
constexpr char kFailure = 'F';
constexpr char kBox = 'B';
constexpr char kResult = 'R';
// The most fields a record has, and the longest field read back: a record beyond either ends
// the reading as a child gone wrong.
constexpr unsigned char kMaxFields = 3;
constexpr std::uint32_t kMaxField = 1u << 20;
// The exit status of a child that stopped and said why itself.
constexpr int kReported = 3;
constexpr int kMaxGroups = 65536;

bool writeAll(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void send(int fd, char kind, const std::vector<std::string>& fields) {
    std::string record{kind, static_cast<char>(fields.size())};
    for (const std::string& field : fields) {
        const std::uint32_t size =
            field.size() < kMaxField ? static_cast<std::uint32_t>(field.size()) : kMaxField;
        record.append(reinterpret_cast<const char*>(&size), sizeof size);
        record.append(field, 0, size);
    }
    writeAll(fd, record.data(), record.size());
}

// The next record; false at the end of the stream or at one that is not well formed.
bool receive(int fd, char& kind, std::vector<std::string>& fields) {
    unsigned char head[2];
    if (!readAll(fd, head, sizeof head) || head[1] > kMaxFields) return false;
    kind = static_cast<char>(head[0]);
    fields.assign(head[1], std::string());
    for (std::string& field : fields) {
        std::uint32_t size = 0;
        if (!readAll(fd, &size, sizeof size) || size > kMaxField) return false;
        field.resize(size);
        if (!readAll(fd, field.data(), size)) return false;
    }
    return true;
}

// Whether the process's supplementary groups are exactly `wanted` (in any order): a group of
// root's kept beside them would let the work write where the owner may not.
bool hasExactlyGroups(std::vector<gid_t> wanted) {
    const int count = ::getgroups(0, nullptr);
    if (count < 0) return false;
    std::vector<gid_t> held(static_cast<std::size_t>(count));
    if (count > 0 && ::getgroups(count, held.data()) != count) return false;
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    return held == wanted;
}

// Takes the owner's groups, gid and uid, in that order (each needs the rights the next one
// gives up), and checks that no id or group of root's is left.
bool takeIdentity(const FolderOwner& owner) {
    if (::setgroups(owner.groups.size(), owner.groups.data()) != 0 ||
        ::setresgid(owner.gid, owner.gid, owner.gid) != 0 ||
        ::setresuid(owner.uid, owner.uid, owner.uid) != 0)
        return false;
    uid_t real = 0, effective = 0, saved = 0;
    gid_t realGroup = 0, effectiveGroup = 0, savedGroup = 0;
    if (::getresuid(&real, &effective, &saved) != 0 ||
        ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0)
        return false;
    if (real != owner.uid || effective != owner.uid || saved != owner.uid || realGroup != owner.gid ||
        effectiveGroup != owner.gid || savedGroup != owner.gid || !hasExactlyGroups(owner.groups)) {
        errno = EPERM;
        return false;
    }
    return true;
}

void flushOutput() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

[[noreturn]] void runChild(const FolderOwner& owner, int out,
                           const std::function<std::uint32_t(std::string& answer)>& work) {
    if (plat::msi::Context* install = InstallHandle()) {
        install->observe([out](const std::string& line) { send(out, kLog, {line}); },
                         [out](const plat::msi::MessageBox& box) {
                             send(out, kBox, {box.text, box.caption, std::to_string(box.flags)});
                         },
                         [out](const std::string& text) { send(out, kFailure, {text}); });
    }
    if (!takeIdentity(owner)) {
        ReportFailure("Could not act as the owner (user " + std::to_string(owner.uid) + ") of", owner.folder,
                      ErrnoText(errno) + "; nothing is changed");
        flushOutput();
        ::_exit(kReported);
    }
    // What root had open stays with the work and never reaches the programs it starts: those run
    // as the user, who may trace them.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (int fd = 3; fd < 1024; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Programs the work starts write their output into the temporary folder.
    if (const char* temp = ::getenv("TMPDIR"); temp && ::access(temp, W_OK | X_OK) != 0) ::unsetenv("TMPDIR");
    std::string answer;
    std::uint32_t result = 0;
    try {
        result = work(answer);
    } catch (const std::exception& error) {
        ReportFailure("The work as the owner (user " + std::to_string(owner.uid) + ") of", owner.folder,
                      std::string("it stopped: ") + error.what());
        flushOutput();
        ::_exit(kReported);
    }
    send(out, kResult, {std::to_string(result), answer});
    flushOutput();
    ::_exit(0);
}

}  // namespace

std::optional<FolderOwner> OtherOwner(const std::string& folder) {
    if (folder.empty() || ::geteuid() != 0) return std::nullopt;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || info.st_uid == 0) return std::nullopt;
    FolderOwner owner{folder, info.st_uid, info.st_gid, {}};
    if (const passwd* entry = ::getpwuid(info.st_uid)) {
        owner.gid = entry->pw_gid;
        int count = 64;
        owner.groups.resize(static_cast<std::size_t>(count));
        while (::getgrouplist(entry->pw_name, entry->pw_gid, owner.groups.data(), &count) < 0 &&
               count <= kMaxGroups && static_cast<std::size_t>(count) > owner.groups.size())
            owner.groups.resize(static_cast<std::size_t>(count));
        owner.groups.resize(std::min(owner.groups.size(), static_cast<std::size_t>(count)));
    } else {
        owner.groups = {owner.gid};
    }
    return owner;
}

std::optional<FolderOwner> TargetOwner(const plat::msi::Target& target) {
    for (const std::string& folder : {target.home, target.configHome, target.dataHome})
        if (auto owner = OtherOwner(folder)) return owner;
    return std::nullopt;
}

std::optional<std::uint32_t> RunAs(const std::optional<FolderOwner>& owner,
                                   const std::function<std::uint32_t(std::string& answer)>& work,
                                   std::string* answer) {
    std::string ignored;
    std::string& text = answer ? *answer : ignored;
    if (!owner) return work(text);
    const std::string who = "the owner (user " + std::to_string(owner->uid) + ") of";
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        ReportFailure("Could not act as " + who, owner->folder, ErrnoText(errno) + "; nothing is changed");
        return std::nullopt;
    }
    // Output waiting in a buffer would be written by both processes.
    flushOutput();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        runChild(*owner, channel[1], work);
    }
    ::close(channel[1]);
    if (child < 0) {
        const int error = errno;
        ::close(channel[0]);
        ReportFailure("Could not act as " + who, owner->folder, ErrnoText(error) + "; nothing is changed");
        return std::nullopt;
    }
    plat::msi::Context* install = InstallHandle();
    std::optional<std::uint32_t> result;
    char kind = 0;
    std::vector<std::string> fields;
    while (receive(channel[0], kind, fields)) {
        if (kind == kResult && fields.size() == 2) {
            result = static_cast<std::uint32_t>(std::strtoul(fields[0].c_str(), nullptr, 10));
            text = fields[1];
        } else if (!install) {
            continue;
        } else if (kind == kLog && fields.size() == 1) {
            install->logInfo(fields[0]);
        } else if (kind == kFailure && fields.size() == 1) {
            install->reportFailure(fields[0]);
        } else if (kind == kBox && fields.size() == 3) {
            install->messageBox(fields[0], fields[1],
                                static_cast<unsigned>(std::strtoul(fields[2].c_str(), nullptr, 10)));
        }
    }
    // A child that wrote something else than its records is not waited for.
    if (!result) ::kill(child, SIGKILL);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!result && !(WIFEXITED(status) && WEXITSTATUS(status) == kReported))
        ReportFailure("The work as " + who, owner->folder,
                      WIFSIGNALED(status) ? "it ended by signal " + std::to_string(WTERMSIG(status))
                                          : "it ended without finishing (exit status " +
                                                std::to_string(WEXITSTATUS(status)) + ")");
    return result;
}
