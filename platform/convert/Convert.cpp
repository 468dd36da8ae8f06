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
#include <sstream>
#include <thread>

#include "platform/proc/Process.h"

namespace fs = std::filesystem;

namespace plat::convert {
namespace {

// The profile's first settings: no macro runs, linked content is never fetched.
constexpr const char* kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>2</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>2</value></prop></item>
</oor:items>
)";

bool executable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string profileFolder(const Options& options) {
    if (!options.profile.empty()) return options.profile;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = cache && *cache ? cache : std::string(home ? home : "/tmp") + "/.cache";
    return base + "/tessaly/office-profile";
}

// Made once and kept to the user alone.
bool prepareProfile(const std::string& profile) {
    std::error_code error;
    fs::create_directories(profile, error);
    struct stat info {};
    if (::lstat(profile.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if (::chmod(profile.c_str(), 0700) != 0) return false;
    const std::string settings = profile + "/user/registrymodifications.xcu";
    if (!fs::exists(settings, error)) {
        fs::create_directories(profile + "/user", error);
        std::ofstream(settings) << kProfileSettings;
    }
    return true;
}

// A file URL for LibreOffice's -env: option, every byte outside the unreserved set escaped.
std::string fileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

}  // namespace

std::string findOfficeProgram(const std::string& configured) {
    if (!configured.empty()) return executable(configured) ? configured : "";
    if (const char* path = std::getenv("PATH")) {
        std::istringstream folders(path);
        std::string folder;
        while (std::getline(folders, folder, ':'))
            if (!folder.empty() && executable(folder + "/soffice")) return folder + "/soffice";
    }
    const std::string debian = "/usr/lib/libreoffice/program/soffice";
    return executable(debian) ? debian : "";
}

bool hasModule(const std::string& program, const std::string& moduleLibrary) {
    std::error_code error;
    const fs::path real = fs::canonical(program, error);
    // Only an installation laid out as Debian's can be looked into.
    if (error || real.parent_path().filename() != "program" ||
        !fs::exists(real.parent_path() / "libmergedlo.so"))
        return true;
    return fs::exists(real.parent_path() / moduleLibrary);
}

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
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, options.seconds));
    // One conversion at a time per profile, across processes.
    const int lock = ::open((profile + "/.tessaly-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        details = "The LibreOffice profile " + profile + " cannot be locked.";
        return Result::Failed;
    }
    while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(lock);
            return Result::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    plat::proc::RunOptions run;
    run.seconds =
        int(std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()).count());
    run.logFile = outputFolder + "/soffice.log";
    run.start.newGroup = true;
    run.start.environment = {{"HOME", profile}, {"TMPDIR", outputFolder}, {"SAL_USE_VCLPLUGIN", "svp"}};
    run.start.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::uint32_t exitCode = 0;
    const plat::proc::RunEnd end =
        plat::proc::runLimited(program,
                               {"--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                                "--nolockcheck", "-env:UserInstallation=" + fileUrl(profile), "--convert-to",
                                format, "--outdir", outputFolder, input},
                               run, exitCode);
    ::close(lock);
    std::ifstream logged(run.logFile);
    for (std::string line; std::getline(logged, line);) logLine(line);
    if (end == plat::proc::RunEnd::NotStarted) return Result::Missing;
    if (end == plat::proc::RunEnd::TimedOut) return Result::TimedOut;
    produced = (fs::path(outputFolder) / fs::path(input).stem()).string() + "." + format;
    std::error_code error;
    if (exitCode != 0 || !fs::exists(produced, error)) {
        details = "LibreOffice could not convert the document (exit code " + std::to_string(exitCode) + ").";
        return Result::Failed;
    }
    return Result::Ok;
}

}  // namespace plat::convert
