/*
 * Converts a document by running LibreOffice as a child process under a time limit. The path is:
 * find the program, prepare a private profile, lock it, run the command (through unshare where
 * that works), pass the log on line by line, then judge by the exit code and the output file. One
 * deadline, set before the lock is sought, covers both the wait and the run. What lasts between
 * calls is the profile on disk and the isolation command, worked out once per process.
 */
#include "platform/convert/Convert.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/proc/Process.h"

namespace fs = std::filesystem;

namespace plat::convert {
namespace {

// The profile's first settings: no macro runs, linked content is never fetched, external
// content is blocked and every address goes to a proxy on a port where nothing answers (for a
// machine where the converter cannot be given a network of its own).
constexpr const char* kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>2</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>2</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetProxyType" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyPort" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyPort" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetFTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetFTPProxyPort" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetNoProxy" oor:op="fuse"><value></value></prop></item>
</oor:items>
)";

// stat follows links, so a link to a program passes. The regular-file test keeps out folders,
// whose execute bit only means they can be entered.
bool executable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// An explicit profile wins, then XDG_CACHE_HOME when set and not empty, then HOME, then /tmp. With
// only HOME=/home/u set, the base is /home/u/.cache.
std::string profileFolder(const Options& options) {
    if (!options.profile.empty()) return options.profile;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = cache && *cache ? cache : std::string(home ? home : "/tmp") + "/.cache";
    return base + "/tessaly/office-profile";
}

// Made once and kept to the user alone.
bool prepareProfile(const std::string& profile) {
    // The error is not looked at, because the checks that follow decide whether a usable folder is
    // there.
    std::error_code error;
    fs::create_directories(profile, error);
    struct stat info {};
    // lstat does not follow a link, so a link in the profile's place is refused, as is a folder
    // owned by another user. Otherwise the chmod below could act on some other folder.
    if (::lstat(profile.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // Applied on each call, since a new folder gets its mode from the umask and an existing one
    // may have been opened up.
    if (::chmod(profile.c_str(), 0700) != 0) return false;
    const std::string settings = profile + "/user/registrymodifications.xcu";
    // A profile made before the network settings existed is given them.
    std::string present;
    // A missing file leaves the string empty, so a new profile also takes the branch that writes
    // the settings.
    if (std::ifstream in{settings}) present.assign(std::istreambuf_iterator<char>(in), {});
    if (present.find("ooInetProxyType") == std::string::npos) {
        fs::create_directories(profile + "/user", error);
        // Opening the stream truncates the file, so older settings are replaced as a whole, not
        // added to.
        std::ofstream(settings) << kProfileSettings;
    }
    return true;
}

// A file URL for LibreOffice's -env: option, every byte outside the unreserved set escaped.
std::string fileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // The bytes must be unsigned: a UTF-8 byte held in a signed char would be negative and index
    // outside the hex digits.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += char(c);
        } else {
            url += '%';
            // High half first: a space (0x20) becomes %20 and the byte 0xC3 becomes %C3.
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// The command that runs a program without a network: its own user and network namespaces
// (`unshare -rn`), else a network namespace alone (`unshare -n`, for a privileged caller), else
// none where the machine allows neither. Tried once per process.
const std::vector<std::string>& networkIsolation() {
    // A function-local static is initialised once, and threads arriving meanwhile wait for it, so
    // the trial runs are not repeated.
    static const std::vector<std::string> command = [] {
        std::string unshare;
        // The loop does not stop at a match, so /bin/unshare is taken when both exist.
        for (const char* candidate : {"/usr/bin/unshare", "/bin/unshare"})
            if (executable(candidate)) unshare = candidate;
        if (unshare.empty()) return std::vector<std::string>();
        // Finding the tool is not enough, since the kernel may refuse the namespaces; each flag is
        // therefore tried on the harmless command `true`.
        for (const char* flags : {"-rn", "-n"}) {
            plat::proc::RunOptions run;
            run.seconds = 10;
            run.logFile = "/dev/null";
            std::uint32_t exitCode = 1;
            // Only a run that ended by itself with code 0 counts. The "--" in the result ends
            // unshare's own options, so the converter's arguments after it are left alone.
            if (plat::proc::runLimited(unshare, {flags, "true"}, run, exitCode) ==
                    plat::proc::RunEnd::Exited &&
                exitCode == 0)
                return std::vector<std::string>{unshare, flags, "--"};
        }
        return std::vector<std::string>();
    }();
    return command;
}

}  // namespace

std::string missingOfficeText(const std::string& package) {
    return "Converting this kind of document needs LibreOffice; install " + package + ".";
}

// A configured path is final: when it cannot run the result is empty and PATH is not searched, so
// another installation never silently takes its place.
std::string findOfficeProgram(const std::string& configured) {
    if (!configured.empty()) return executable(configured) ? configured : "";
    if (const char* path = std::getenv("PATH")) {
        std::istringstream folders(path);
        std::string folder;
        // An empty PATH entry, which a shell reads as the current folder, is passed over.
        while (std::getline(folders, folder, ':'))
            if (!folder.empty() && executable(folder + "/soffice")) return folder + "/soffice";
    }
    const std::string debian = "/usr/lib/libreoffice/program/soffice";
    return executable(debian) ? debian : "";
}

// Links are resolved first, so that a launcher linked into a bin folder leads to the real program
// folder. The answer is false only when that folder has the expected layout and lacks the library;
// an unresolved path or another layout gives true.
bool hasModule(const std::string& program, const std::string& moduleLibrary) {
    std::error_code error;
    const fs::path real = fs::canonical(program, error);
    // Only an installation laid out as Debian's can be looked into.
    if (error || real.parent_path().filename() != "program" ||
        !fs::exists(real.parent_path() / "libmergedlo.so"))
        return true;
    return fs::exists(real.parent_path() / moduleLibrary);
}

// Missing is returned before any folder is touched when no program is found. `details` is filled
// on Failed only, while `produced` is set before the output is checked and so can name a file that
// does not exist.
Result convert(const Options& options, const std::string& input, const std::string& outputFolder,
               const std::string& format, std::string& produced, std::string& details,
               const std::function<void(const std::string&)>& logLine) {
    const std::string program = findOfficeProgram(options.program);
    if (program.empty()) return Result::Missing;
    const std::string profile = profileFolder(options);
    if (!prepareProfile(profile)) {
        details = "The LibreOffice profile " + profile + " cannot be made private.";
        return Result::Failed;
    }
    // The steady clock keeps the limit unaffected by changes to the system time; a limit of zero
    // or less counts as one second.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, options.seconds));
    // One conversion at a time per profile, across processes.
    const int lock = ::open((profile + "/.tessaly-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        details = "The LibreOffice profile " + profile + " cannot be locked.";
        return Result::Failed;
    }
    // Polled, because a blocking flock could watch neither the deadline nor the cancel flag. The
    // lock belongs to this opening of the file, so two threads of one process exclude each other
    // too. O_CLOEXEC keeps the descriptor out of programs the child executes, which could
    // otherwise hold the lock after it is closed here.
    while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline || (options.cancel && options.cancel->load())) {
            ::close(lock);
            return Result::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    plat::proc::RunOptions run;
    // The run gets what the wait left over, rounded up: 116.6 seconds become 117, and 0.3 becomes
    // 1 instead of 0.
    run.seconds =
        int(std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()).count());
    run.cancel = options.cancel;
    run.logFile = outputFolder + "/soffice.log";
    run.start.newGroup = true;
    // With "svp" LibreOffice draws without a window system, so it needs neither of the display
    // variables removed here.
    run.start.environment = {{"HOME", profile}, {"TMPDIR", outputFolder}, {"SAL_USE_VCLPLUGIN", "svp"}};
    run.start.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
    // Each element arrives as one argument, so spaces in a path or filter name need no quoting.
    // Only the profile is given as a URL and has to be escaped.
    std::vector<std::string> arguments = {"--headless",
                                          "--invisible",
                                          "--nologo",
                                          "--norestore",
                                          "--nodefault",
                                          "--nolockcheck",
                                          "-env:UserInstallation=" + fileUrl(profile),
                                          "--convert-to",
                                          format,
                                          "--outdir",
                                          outputFolder,
                                          input};
    // A document's links to the network (pictures, linked sections) reach nothing: the converter
    // runs in a network of its own where the machine allows it, else only the profile's
    // settings keep it off the network.
    std::string runner = program;
    // With isolation switched off this is an empty list, which the reference keeps alive to the
    // end of the function.
    const std::vector<std::string>& isolation =
        options.isolateNetwork ? networkIsolation() : std::vector<std::string>();
    if (!isolation.empty()) {
        runner = isolation[0];
        // {"/usr/bin/unshare", "-rn", "--"} makes unshare the runner, with the arguments -rn, --,
        // the program, --headless and so on.
        std::vector<std::string> wrapped(isolation.begin() + 1, isolation.end());
        wrapped.push_back(program);
        wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
        arguments = std::move(wrapped);
    } else if (options.isolateNetwork) {
        // Logged only when isolation was asked for and cannot be had, not when the caller turned
        // it off.
        logLine(
            "The converter runs without a network namespace of its own; its settings keep it off the "
            "network.");
    }
    std::uint32_t exitCode = 0;
    const plat::proc::RunEnd end = plat::proc::runLimited(runner, arguments, run, exitCode);
    ::close(lock);
    // The log is passed on before the outcome is examined, so the output of a run that timed out
    // reaches the caller too.
    std::ifstream logged(run.logFile);
    for (std::string line; std::getline(logged, line);) logLine(line);
    if (end == plat::proc::RunEnd::NotStarted) return Result::Missing;
    if (end == plat::proc::RunEnd::TimedOut) return Result::TimedOut;
    // A format may name its filter after a colon ("txt:Text (encoded):UTF8").
    produced =
        (fs::path(outputFolder) / fs::path(input).stem()).string() + "." + format.substr(0, format.find(':'));
    std::error_code error;
    // An exit code of 0 does not prove that anything was written, so the file must exist as well.
    // Only the last extension is replaced: report.v2.docx converted to pdf is looked for as
    // report.v2.pdf.
    if (exitCode != 0 || !fs::exists(produced, error)) {
        details = "LibreOffice could not convert the document (exit code " + std::to_string(exitCode) + ").";
        return Result::Failed;
    }
    return Result::Ok;
}

}  // namespace plat::convert
