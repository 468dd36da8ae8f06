#include "installer/ScheduleTask.h"

#include <iostream>

#include "installer/CustomAction.h"
#include "installer/RavlocApi.h"
#include "installer/Settings.h"
#include "platform/msi/Context.h"
#include "platform/sys/LastError.h"
#include "platform/task/Scheduler.h"

namespace {

const char* const kAuthor = "Vantor Quillan";

plat::task::Scheduler makeScheduler() {
    const plat::msi::Target target = InstallHandle() ? InstallHandle()->target() : plat::msi::userTarget();
    plat::task::SchedulerOptions options;
    options.unitFolder = target.configHome + "/systemd/user";
    options.activate = target.activate;
    options.systemctl = RavlocSetting("Systemctl", "systemctl");
    options.crontab = RavlocSetting("Crontab", "crontab");
    return plat::task::Scheduler(options);
}

bool connect(plat::task::Scheduler& scheduler) {
    if (const auto result = scheduler.connect()) {
        LogInstallMessageF("Cannot get Root Folder pointer: %x", result);
        return false;
    }
    return true;
}

bool registerTask(const CScheduleTaskParams& params) {
    auto scheduler = makeScheduler();
    if (!connect(scheduler)) return false;
    // A task of the same name is replaced.
    scheduler.deleteTask(params._taskName);
    if (const auto result =
            scheduler.registerDaily({params._taskName, params._action, params._launchTime, kAuthor})) {
        LogInstallMessageF("Error saving the Task : %x", result);
        return false;
    }
    LogInstallMessage("Success! Task successfully registered.");
    return true;
}

// The system's text for a scheduler result, without its line end.
std::string resultText(std::uint32_t result) {
    std::string text = (result & 0xFFFF0000u) == 0x80070000u ? plat::sys::errorText(result & 0xFFFF) : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.empty() ? "Unspecified error" : text;
}

bool deleteTask(const CScheduleTaskParams& params) {
    auto scheduler = makeScheduler();
    if (!connect(scheduler)) return false;
    if (const auto result = scheduler.deleteTask(params._taskName)) {
        std::cout << "Failed to uninstall task\n" << resultText(result) << std::endl;
        return false;
    }
    return true;
}

bool run(const std::string& parameters) {
    CScheduleTaskParams params;
    if (!params.Parse(parameters)) return false;
    return params._install ? registerTask(params) : deleteTask(params);
}

}  // namespace

bool CScheduleTaskParams::Parse(const std::string& parameters) {
    const auto items = SplitParameters(parameters);
    if (items.size() != 4) {
        LogInstallMessageF("TZ_ERROR: Incorrect number of parameters, %d expected, %d extracted.", 4,
                           static_cast<int>(items.size()));
        return false;
    }
    _taskName = items[0];
    _action = items[1];
    _launchTime = items[2];
    _install = !EqualsNoCase(items[3], "Remove=ALL");
    LogInstallMessageF("_taskName = %s", _taskName.c_str());
    LogInstallMessageF("_action = %s", _action.c_str());
    LogInstallMessageF("_launchTime = %s", _launchTime.c_str());
    LogInstallMessageF("_install = %s", _install ? "true" : "false");
    return true;
}

std::uint32_t TZScheduleTask(plat::msi::Context* install) {
    SetInstallHandle(install);
    LogInstallMessageF("> %s()", __func__);
    const std::string parameters = GetInstallProperty("BackupParams");
    LogInstallMessageF("Parameters: %s", parameters.c_str());
    const bool done = run(parameters);
    LogInstallMessageF("< %s()", __func__);
    return done ? 0 : 1;
}

std::uint32_t TZScheduleTaskTest(const char* parameters) {
    const bool done = run(parameters ? parameters : "");
    LogInstallMessageF("< %s()", __func__);
    return done ? 0 : 1;
}
