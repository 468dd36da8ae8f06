#include "platform/docview/OfficeConverter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/docview/Runner.h"

namespace fs = std::filesystem;

namespace plat::docview {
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

std::string profileFolder(const Settings& settings) {
    if (!settings.officeProfile.empty()) return settings.officeProfile;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base =
        cache && *cache ? cache : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.cache";
    return base + "/tessaly/office-profile";
}

bool prepareProfile(const std::string& profile) {
    std::error_code error;
    fs::create_directories(profile, error);
    if (::chmod(profile.c_str(), 0700) != 0) return false;
    const std::string settingsFile = profile + "/user/registrymodifications.xcu";
    if (!fs::exists(settingsFile, error)) {
        fs::create_directories(profile + "/user", error);
        std::ofstream(settingsFile) << kProfileSettings;
    }
    return true;
}

// The shared library that holds LibreOffice's module for a kind of document.
const char* moduleLibrary(const Format& format) {
    const std::string package = format.officePackage;
    if (package.find("calc") != std::string::npos) return "libsclo.so";
    if (package.find("impress") != std::string::npos) return "libsdlo.so";
    return "libswlo.so";
}

}  // namespace

std::string findOfficeProgram(const Settings& settings) {
    if (!settings.officeProgram.empty())
        return executable(settings.officeProgram) ? settings.officeProgram : "";
    if (const char* path = std::getenv("PATH")) {
        std::istringstream folders(path);
        std::string folder;
        while (std::getline(folders, folder, ':'))
            if (!folder.empty() && executable(folder + "/soffice")) return folder + "/soffice";
    }
    const std::string debian = "/usr/lib/libreoffice/program/soffice";
    return executable(debian) ? debian : "";
}

std::uint32_t convertOffice(const Settings& settings, const Format& format, const std::string& input,
                            const std::string& folder, const std::string& pdfPath, std::string& details,
                            const std::function<void(const std::string&)>& logLine) {
    const std::string missing = std::string("Converting this kind of document needs LibreOffice; install ") +
                                format.officePackage + ".";
    const std::string program = findOfficeProgram(settings);
    if (program.empty()) {
        details = missing;
        return kModuleMissing;
    }
    // A LibreOffice without the module for this kind converts nothing: tell which package is missing.
    std::error_code error;
    const fs::path real = fs::canonical(program, error);
    if (!error && real.parent_path().filename() == "program" &&
        fs::exists(real.parent_path() / "libmergedlo.so") &&
        !fs::exists(real.parent_path() / moduleLibrary(format))) {
        details = missing;
        return kModuleMissing;
    }
    const std::string profile = profileFolder(settings);
    if (!prepareProfile(profile)) {
        details = "The LibreOffice profile " + profile + " cannot be made private.";
        return kInvalidFile;
    }

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, settings.convertSeconds));
    // One conversion at a time per profile, across processes.
    const int lock = ::open((profile + "/.tessaly-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        details = "The LibreOffice profile " + profile + " cannot be locked.";
        return kInvalidFile;
    }
    while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(lock);
            return kTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    RunOptions options;
    options.seconds =
        int(std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()).count());
    options.logFile = folder + "/soffice.log";
    options.start.newGroup = true;
    options.start.environment = {{"HOME", profile}, {"TMPDIR", folder}, {"SAL_USE_VCLPLUGIN", "svp"}};
    options.start.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
    const std::string profileUrl =
        QUrl::fromLocalFile(QString::fromStdString(profile)).toString(QUrl::FullyEncoded).toStdString();
    std::uint32_t exitCode = 0;
    const RunEnd end =
        runLimited(program,
                   {"--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
                    "-env:UserInstallation=" + profileUrl, "--convert-to", "pdf", "--outdir", folder, input},
                   options, exitCode);
    ::close(lock);
    std::ifstream logged(options.logFile);
    for (std::string line; std::getline(logged, line);) logLine(line);
    if (end == RunEnd::NotStarted) {
        details = missing;
        return kModuleMissing;
    }
    if (end == RunEnd::TimedOut) return kTimedOut;
    const std::string produced = (fs::path(folder) / fs::path(input).stem()).string() + ".pdf";
    if (exitCode != 0 || !fs::exists(produced, error)) {
        details = "LibreOffice could not convert the document (exit code " + std::to_string(exitCode) + ").";
        return kInvalidFile;
    }
    fs::rename(produced, pdfPath, error);
    return error ? kInvalidFile : kOk;
}

}  // namespace plat::docview
