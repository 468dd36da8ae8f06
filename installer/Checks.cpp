#include "installer/Checks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "installer/AsOwner.h"
#include "installer/CustomAction.h"
#include "installer/RavlocApi.h"
#include "installer/Settings.h"
#include "platform/msi/Context.h"
#include "platform/sys/Descriptor.h"
#include "platform/sys/HostName.h"
#include "platform/task/Scheduler.h"

namespace fs = std::filesystem;

namespace {

const char* const kUnit = "Checks";
constexpr unsigned long kServiceNotActive = 1062;
constexpr unsigned long kServiceDoesNotExist = 1060;
constexpr unsigned long kFunctionFailed = 1627;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kInvalidParameter = 87;
constexpr unsigned long kBadPathname = 161;
// Service states as the service manager numbers them.
constexpr unsigned long kStopped = 1;
constexpr unsigned long kStartPending = 2;
constexpr unsigned long kStopPending = 3;
// Folders nested deeper than this are not copied.
constexpr int kMaxCopyDepth = 256;
// The name a file is written under beside its place before it is renamed over it.
const char* const kCopyTemporary = ".ravloc-migrate.tmp";

// What stopped a copy: the destination's entry and why.
struct CopyFailure {
    fs::path path;
    std::string why;
};

using plat::sys::Descriptor;

CopyFailure errnoFailure(const fs::path& path) {
    return {path, ErrnoText(errno)};
}

// Writes the source file `name` of `from` into `to` under a temporary name and renames it over
// its place: whatever link sat there (symbolic, or a hard link shared with a file elsewhere) is
// replaced, never written through.
std::optional<CopyFailure> copyFile(int from, int to, const std::string& name, const struct stat& info,
                                    const fs::path& place) {
    Descriptor in(::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0) return errnoFailure(place);
    ::unlinkat(to, kCopyTemporary, 0);
    Descriptor out(::openat(to, kCopyTemporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) return errnoFailure(place);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const CopyFailure failure = errnoFailure(place);
            ::unlinkat(to, kCopyTemporary, 0);
            return failure;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out.get(), buffer + written, std::size_t(got - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const CopyFailure failure = errnoFailure(place);
                ::unlinkat(to, kCopyTemporary, 0);
                return failure;
            }
            written += n;
        }
    }
    if (::fchmod(out.get(), info.st_mode & 07777) != 0 || ::renameat(to, kCopyTemporary, to, name.c_str()) != 0) {
        const CopyFailure failure = errnoFailure(place);
        ::unlinkat(to, kCopyTemporary, 0);
        return failure;
    }
    return std::nullopt;
}

// Copies the entries of the folder `from` into the folder `to`, both open, with overwrite and
// following no link on either side: links of the source are copied as links, and a folder of
// the destination that is a link is not entered.
std::optional<CopyFailure> copyTree(int from, int to, const fs::path& toPath, int depth) {
    DIR* listing = ::fdopendir(::dup(from));
    if (!listing) return errnoFailure(toPath);
    std::optional<CopyFailure> failure;
    while (!failure) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno) failure = errnoFailure(toPath);
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == kCopyTemporary) continue;
        const fs::path place = toPath / name;
        struct stat source {};
        struct stat present {};
        if (::fstatat(from, name.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) {
            failure = errnoFailure(place);
            break;
        }
        const bool exists = ::fstatat(to, name.c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISDIR(present.st_mode) != S_ISDIR(source.st_mode)) {
            failure = CopyFailure{place, S_ISDIR(present.st_mode) ? "a folder stands where a file goes"
                                         : S_ISLNK(present.st_mode)
                                             ? "it is a symbolic link, which the copy does not follow"
                                             : "a file stands where a folder goes"};
        } else if (S_ISREG(source.st_mode)) {
            failure = copyFile(from, to, name, source, place);
        } else if (S_ISLNK(source.st_mode)) {
            std::string target(PATH_MAX, '\0');
            const ssize_t length = ::readlinkat(from, name.c_str(), target.data(), target.size());
            if (length < 0) {
                failure = errnoFailure(place);
                break;
            }
            target.resize(std::size_t(length));
            if ((exists && ::unlinkat(to, name.c_str(), 0) != 0) || ::symlinkat(target.c_str(), to, name.c_str()) != 0)
                failure = errnoFailure(place);
        } else if (S_ISDIR(source.st_mode)) {
            if (depth >= kMaxCopyDepth) {
                failure = CopyFailure{place, "folders nest deeper than " + std::to_string(kMaxCopyDepth) + " levels"};
                break;
            }
            if (!exists && ::mkdirat(to, name.c_str(), (source.st_mode & 07777) | S_IRWXU) != 0) {
                failure = errnoFailure(place);
                break;
            }
            Descriptor inner(::openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            Descriptor outer(::openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner.get() < 0 || outer.get() < 0)
                failure = errnoFailure(place);
            else
                failure = copyTree(inner.get(), outer.get(), place, depth + 1);
        }
        // Devices, pipes and sockets are not copied.
    }
    ::closedir(listing);
    return failure;
}

// Copies the script folder into the destination, which must lie inside the installation's home (or
// root); what fails is reported.
void copyScripts(const fs::path& folder, const std::string& source, const std::string& destination) {
    std::error_code error;
    // The copy goes only into the installation's home (or root), and neither into the folder it
    // copies (which would copy itself level after level) nor into a folder holding it (which
    // would change it).
    std::string reached;
    std::string sourceFolder = fs::weakly_canonical(folder, error).string();
    if (error) sourceFolder = folder.lexically_normal().string();
    if (!InsideTarget(destination, reached)) {
        TZ_LOG_ERROR(kUnit, reached.empty() ? kBadPathname : kAccessDenied);
        LogInstallMessageF("ERROR: Failed to copy files from %s to %s", source.c_str(), destination.c_str());
        ReportFailure(OutsideTargetText("MigrateGlobalSettings", destination));
        return;
    }
    if (LiesWithin(reached, sourceFolder) || LiesWithin(sourceFolder, reached)) {
        TZ_LOG_ERROR(kUnit, kInvalidParameter);
        LogInstallMessageF("ERROR: Failed to copy files from %s to %s", source.c_str(), destination.c_str());
        ReportFailure("Did not copy the script files from " + folder.string() + " to", destination,
                      LiesWithin(reached, sourceFolder)
                          ? "the destination lies inside the folder it would copy"
                          : "the destination holds the folder it would copy");
        return;
    }
    // The destination as reached, its links resolved once; below it the copy follows none.
    std::optional<CopyFailure> failure;
    fs::create_directories(reached, error);
    if (error) failure = CopyFailure{reached, ErrnoText(error.value())};
    if (!failure) {
        Descriptor from(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        Descriptor to(::open(reached.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (from.get() < 0)
            failure = errnoFailure(folder);
        else if (to.get() < 0)
            failure = errnoFailure(reached);
        else
            failure = copyTree(from.get(), to.get(), reached, 0);
    }
    if (failure) {
        LogInstallMessageF("ERROR: Failed to copy files from %s to %s", source.c_str(), destination.c_str());
        ReportFailure("Could not copy the script files from " + folder.string() + " to",
                      failure->path.string(), failure->why);
    }
}

}  // namespace

std::uint32_t SetQRBSecurityGroup(plat::msi::Context& install, const HostNameSource& hostName) {
    SetInstallHandle(&install);
    LogInstallMessageF("> %s()", "GetQRBSecurityGroup");
    std::string name;
    unsigned long error = 0;
    std::string group;
    if (!hostName(name, error)) {
        LogInstallMessageF("ZRT Custom Action Failure - Failed to acquire hostname - ret: %d  Err: %d", -1,
                           static_cast<int>(error));
        ReportFailure("Could not read this computer's host name: " + WindowsErrorText(error));
    } else {
        char text[1024];
        std::snprintf(text, sizeof text, "SQLServerMSSQLUser$%s$%s", name.c_str(), "ROROZUVAVORU");
        group = text;
    }
    install.setProperty("QrbSqlGroup", group);
    LogInstallMessageF("Vantor Quillan SQL group is %s", group.c_str());
    LogInstallMessageF("< %s()", "GetQRBSecurityGroup");
    return 0;
}

std::uint32_t SetSQLBrowserStatus(plat::msi::Context& install, plat::task::Runner& runner) {
    SetInstallHandle(&install);
    LogInstallMessage("GetSQLBrowserStatus");
    // Only a service known to be stopped clears the value.
    std::string running = "1";
    using plat::task::ServiceState;
    const ServiceState state = plat::task::serviceState(RavlocSetting("SQLBrowserService", "SQLBrowser"),
                                                        RavlocSetting("Systemctl", "systemctl"), runner);
    switch (state) {
        case ServiceState::ManagerUnavailable:
            TZ_LOG_ERROR(kUnit, kServiceNotActive);
            LogInstallMessage("Failed to open service control manager.");
            break;
        case ServiceState::NotFound:
            TZ_LOG_ERROR(kUnit, kServiceDoesNotExist);
            LogInstallMessage("Failed to open SQL browser service.");
            break;
        case ServiceState::QueryFailed:
            TZ_LOG_ERROR(kUnit, kFunctionFailed);
            LogInstallMessage("Failed to query status of SQL browser service.");
            break;
        case ServiceState::Running:
            LogInstallMessage("SERVICE_STATUS.dwCurrentState = SERVICE_RUNNING");
            break;
        case ServiceState::Stopped:
        case ServiceState::StartPending:
        case ServiceState::StopPending:
            TZ_LOG_ERROR(kUnit, state == ServiceState::Stopped        ? kStopped
                                : state == ServiceState::StartPending ? kStartPending
                                                                      : kStopPending);
            LogInstallMessage("The SQL Browser Service is not running.");
            running.clear();
            break;
    }
    install.setProperty("SQLBrowserRunning", running);
    return 0;
}

std::uint32_t GetQRBSecurityGroup(plat::msi::Context* install) {
    return SetQRBSecurityGroup(*install, plat::sys::hostName);
}

std::uint32_t GetSQLBrowserStatus(plat::msi::Context* install) {
    return SetSQLBrowserStatus(*install, plat::task::processRunner());
}

std::uint32_t GetNoiseWordsPath(plat::msi::Context* install) {
    SetInstallHandle(install);
    std::string caseRoot = install->property("CASE_ROOT");
    if (HoldsNul(caseRoot)) {
        ReportFailure(NulText("The property CASE_ROOT"));
        return kBadPathname;
    }
    // Paths may come with either separator; the host's is '/'.
    for (char& c : caseRoot)
        if (c == '\\') c = '/';
    while (caseRoot.size() > 1 && caseRoot.back() == '/') caseRoot.pop_back();
    LogInstallMessage("CASE_ROOT: " + caseRoot);
    if (caseRoot.empty()) return 0;
    // The noise words live beside the case folder, in a folder named after its parent.
    const auto slash = caseRoot.rfind('/');
    if (slash == std::string::npos) return 0;
    const std::string parent = slash == 0 ? std::string("/") : caseRoot.substr(0, slash);
    if (parent.back() == '/') return 0;
    const std::string name = parent.substr(parent.rfind('/') + 1);
    const std::string folder = parent + "/" + name;
    if (const std::uint32_t error = install->setTargetPath("NOISE_WORDS", folder)) {
        LogInstallMessage("CASE_ROOT: " + folder);
        LogInstallMessageF("Failure to set NOISE_WORDS -> Error: %d", static_cast<int>(error));
        InstallMessageBox("The installer was unable to set the path for the noise words file.", 0);
        ReportFailure("Could not set the noise-words folder", folder,
                      error == kBadPathname ? "it is not an absolute path (CASE_ROOT \"" +
                                                  install->property("CASE_ROOT") +
                                                  "\" must name an absolute folder, such as /srv/Quillan/Cases)"
                                            : WindowsErrorText(error));
        return error;
    }
    return 0;
}

std::uint32_t MigrateGlobalSettings(plat::msi::Context* install) {
    SetInstallHandle(install);
    LogInstallMessageF("> %s()", __func__);
    std::string keyPath;
    if (install->componentPath(kEarlierProductCode, kScriptComponentCode, keyPath) !=
        plat::msi::InstallState::Local) {
        LogInstallMessage("No script files found for migration.");
        return 0;
    }
    // The system would read a path holding a NUL byte cut short, and copy another folder.
    if (HoldsNul(keyPath)) {
        TZ_LOG_ERROR(kUnit, kInvalidParameter);
        ReportFailure(NulText("The script component's path"));
        return 0;
    }
    const fs::path folder = fs::path(keyPath).parent_path();
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        LogInstallMessageF("The script folder %s was not found.", folder.c_str());
        return 0;
    }
    const std::string source = folder.string() + "/*";
    std::string destination;
    if (const std::uint32_t status = GetInstallPropertyLimited("CustomActionData", 260, destination);
        status || destination.empty()) {
        TZ_LOG_ERROR(kUnit, status);
        ReportFailure(
            "MigrateGlobalSettings takes CustomActionData=DESTINATION FOLDER of at most 259 characters");
        return 0;
    }
    // Root copying into another user's home does it as that user, so that no link the user swaps
    // in takes the copy elsewhere.
    RunAs(TargetOwner(install->target()), [&](std::string&) {
        copyScripts(folder, source, destination);
        return 0u;
    });
    LogInstallMessageF("< %s()", __func__);
    return 0;
}
