#include "installer/Checks.h"

#include <cstdio>
#include <filesystem>

#include "installer/CustomAction.h"
#include "installer/RavlocApi.h"
#include "installer/Settings.h"
#include "platform/msi/Context.h"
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
    // The copy goes only into the installation's home (or root), and never into the folder it
    // copies, which would copy itself level after level.
    std::string reached;
    std::string sourceFolder = fs::weakly_canonical(folder, error).string();
    if (error) sourceFolder = folder.lexically_normal().string();
    if (!InsideTarget(destination, reached)) {
        TZ_LOG_ERROR(kUnit, reached.empty() ? kBadPathname : kAccessDenied);
        LogInstallMessageF("ERROR: Failed to copy files from %s to %s", source.c_str(), destination.c_str());
        ReportFailure(OutsideTargetText(__func__, destination));
        return 0;
    }
    if (LiesWithin(reached, sourceFolder)) {
        TZ_LOG_ERROR(kUnit, kInvalidParameter);
        LogInstallMessageF("ERROR: Failed to copy files from %s to %s", source.c_str(), destination.c_str());
        ReportFailure("Did not copy the script files from " + folder.string() + " to", destination,
                      "the destination lies inside the folder it would copy");
        return 0;
    }
    fs::create_directories(destination, error);
    if (!error)
        fs::copy(folder, destination,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                     fs::copy_options::copy_symlinks,
                 error);
    if (error) {
        LogInstallMessageF("ERROR: Failed to copy files from %s to %s", source.c_str(), destination.c_str());
        ReportFailure("Could not copy the script files from " + folder.string() + " to", destination,
                      ErrnoText(error.value()));
    }
    LogInstallMessageF("< %s()", __func__);
    return 0;
}
