/*
 * Adds or removes one daily task for a user, described by a four-item text, through a scheduler
 * that works with the user's systemd units or the crontab. The exported entry points hand that
 * text to run(), which parses it and then registers or deletes the task under the identity of the
 * target's owner. Both paths work out the target anew, check that it has a home and that the unit
 * folder stays inside it, and connect the scheduler before they change anything. Failures are
 * reported where they occur, and only a bool travels back, which the entry points turn into 0 or
 * 1.
 */
#include "installer/ScheduleTask.h"

#include <sys/stat.h>

#include <iostream>

#include "installer/AsOwner.h"
#include "installer/CustomAction.h"
#include "installer/RavlocApi.h"
#include "installer/Settings.h"
#include "platform/msi/Context.h"
#include "platform/sys/LastError.h"
#include "platform/task/Scheduler.h"

namespace {

const char* const kAuthor = "Vantor Quillan";

// Without an installer context, as when TZScheduleTaskTest is called on its own, the task goes to
// the current user's target.
plat::msi::Target currentTarget() {
    return InstallHandle() ? InstallHandle()->target() : plat::msi::userTarget();
}

// The scheduler, the confinement checks and the failure messages all take the folder from here. If
// one of them built its own path, the folder checked could differ from the folder written.
std::string unitFolder(const plat::msi::Target& target) {
    return target.configHome + "/systemd/user";
}

// The target's activate flag is passed on, so units can be written without being started;
// registerTask words its success message by the same flag.
plat::task::Scheduler makeScheduler(const plat::msi::Target& target) {
    plat::task::SchedulerOptions options;
    options.unitFolder = unitFolder(target);
    options.activate = target.activate;
    options.systemctl = RavlocSetting("Systemctl", "systemctl");
    options.crontab = RavlocSetting("Crontab", "crontab");
    return plat::task::Scheduler(options);
}

// The system's text for a scheduler result, without its line end.
std::string resultText(std::uint32_t result) {
    // Only results whose upper half is 0x8007 carry a system error code in their lower 16 bits.
    // For example, 0x80070005 masked with 0xFFFF gives 5, whose text is looked up, while
    // 0x80004005 fails the test and ends as "Unspecified error".
    std::string text = (result & 0xFFFF0000u) == 0x80070000u ? plat::sys::errorText(result & 0xFFFF) : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.empty() ? "Unspecified error" : text;
}

// Without a home the units would go to /systemd/user.
bool haveHome(const plat::msi::Target& target) {
    if (!target.configHome.empty()) return true;
    LogInstallMessageF("Cannot get Root Folder pointer: %x", plat::task::fromError(3));
    ReportFailure(NoHomeText());
    return false;
}

// Any nonzero result counts as failure. Callers must get true from here before they delete or
// register a task.
bool connect(plat::task::Scheduler& scheduler) {
    if (const auto result = scheduler.connect()) {
        LogInstallMessageF("Cannot get Root Folder pointer: %x", result);
        ReportFailure(
            "No place for the task: the user's service manager (systemctl --user) does not answer and "
            "crontab cannot be run");
        return false;
    }
    return true;
}

// The user's service manager starts no program whose path holds a quote or a backslash, and
// reads a '$' of the path as it stands, so that no way of writing it gives such a path back: the
// task is refused rather than saved to start another program, or none.
bool startablePath(const CScheduleTaskParams& params) {
    if (params._action.find_first_of("$\\\"'") == std::string::npos) return true;
    LogInstallMessageF("Error saving the Task : %x", plat::task::kInvalidArgument);
    ReportFailure("The task \"" + params._taskName + "\" cannot be saved: its program path \"" + params._action +
                  "\" holds $, \\, \" or ', which the user's service manager cannot start");
    return false;
}

// A unit folder that a link takes out of the home (or root) would carry the units, and the
// folders made for them, outside it; a unit file that is a link (symbolic, or hard and so shared
// with a file elsewhere) is not one of the installation's own. Such a task is refused, naming
// the place.
bool unitFilesConfined(const plat::msi::Target& target, const CScheduleTaskParams& params) {
    const std::string folder = unitFolder(target);
    if (!FolderConfined(target, folder, "The task \"" + params._taskName + "\" was not saved:")) return false;
    for (const char* suffix : {".timer", ".service"}) {
        // The stem comes from unitStem, as in the failure messages, because the task name itself
        // need not be the file name.
        const std::string path = folder + "/" + plat::task::unitStem(params._taskName) + suffix;
        struct stat info {};
        // lstat looks at the link itself rather than at what it points to. A file that cannot be
        // examined, typically because no such unit exists yet, does not block the task.
        if (::lstat(path.c_str(), &info) != 0) continue;
        const bool link = S_ISLNK(info.st_mode);
        // The link count matters for regular files only, since a directory commonly has a count
        // above one. A regular file with a count of 1 passes; with 2 it is refused.
        if (!link && !(S_ISREG(info.st_mode) && info.st_nlink > 1)) continue;
        ReportFailure("The task \"" + params._taskName + "\" was not saved:", path,
                      link ? "it is a symbolic link, which the action does not follow"
                           : "it has " + std::to_string(info.st_nlink) +
                                 " hard links, and writing it would change its other names too");
        return false;
    }
    return true;
}

bool registerTask(const CScheduleTaskParams& params) {
    const plat::msi::Target target = currentTarget();
    // The home is tested first because the unit folder is built from it. All these refusals, and a
    // failed connection, return before the deletion below, so a refused task leaves an existing
    // one of that name in place.
    if (!haveHome(target) || !startablePath(params) || !unitFilesConfined(target, params)) return false;
    auto scheduler = makeScheduler(target);
    if (!connect(scheduler)) return false;
    // A task of the same name is replaced.
    scheduler.deleteTask(params._taskName);
    if (const auto result =
            scheduler.registerDaily({params._taskName, params._action, params._launchTime, kAuthor})) {
        LogInstallMessageF("Error saving the Task : %x", result);
        const std::string stem = plat::task::unitStem(params._taskName);
        // Bad arguments are told apart first, whichever backend is in use, since the cause is then
        // the parameters and not the place of saving.
        if (result == plat::task::kInvalidArgument)
            ReportFailure("The task \"" + params._taskName +
                          "\" cannot be saved: it needs a name, an absolute program path (\"" +
                          params._action + "\") and a start YYYY-MM-DDTHH:MM[:SS] from 1970 to 2199 (\"" +
                          params._launchTime + "\")");
        else if (scheduler.backend() == plat::task::Scheduler::Backend::Systemd)
            ReportFailure("Could not save the task", unitFolder(target) + "/" + stem + ".timer",
                          result == plat::task::kFailed
                              ? "systemctl --user could not enable and start " + stem + ".timer"
                              : resultText(result));
        else
            ReportFailure("Could not save the task in the user's crontab: " + resultText(result));
        return false;
    }
    // Here the units exist but nothing has started them, so the log gives the command that does,
    // instead of plain success.
    if (scheduler.backend() == plat::task::Scheduler::Backend::Systemd && !target.activate) {
        const std::string stem = plat::task::unitStem(params._taskName);
        LogInstallMessageF(
            "Task written to %s and not started: \"systemctl --user enable --now %s.timer\" starts it.",
            unitFolder(target).c_str(), stem.c_str());
    } else {
        LogInstallMessage("Success! Task successfully registered.");
    }
    return true;
}

bool deleteTask(const CScheduleTaskParams& params) {
    const plat::msi::Target target = currentTarget();
    // The program path and start time are not checked, because deletion uses the task name alone.
    if (!haveHome(target) ||
        !FolderConfined(target, unitFolder(target), "The task \"" + params._taskName + "\" was not deleted:"))
        return false;
    auto scheduler = makeScheduler(target);
    if (!connect(scheduler)) return false;
    if (const auto result = scheduler.deleteTask(params._taskName)) {
        std::cout << "Failed to uninstall task\n" << resultText(result) << std::endl;
        if (scheduler.backend() == plat::task::Scheduler::Backend::Systemd)
            ReportFailure("Could not delete the task",
                          unitFolder(target) + "/" + plat::task::unitStem(params._taskName) + ".timer",
                          resultText(result));
        else
            ReportFailure("Could not delete the task \"" + params._taskName +
                          "\" from the user's crontab: " + resultText(result));
        return false;
    }
    return true;
}

bool run(const std::string& parameters) {
    CScheduleTaskParams params;
    if (!params.Parse(parameters)) return false;
    // Root writing another user's units does it as that user.
    const auto done = RunAs(TargetOwner(currentTarget()), [&params](std::string&) -> std::uint32_t {
        // The bool becomes a status code, 0 for success and 1 for failure, as that is what the
        // action passed to RunAs returns.
        return (params._install ? registerTask(params) : deleteTask(params)) ? 0 : 1;
    });
    // Anything but 0 counts as failure, so a result other than the action's own success never
    // passes for a finished task.
    return done == 0u;
}

}  // namespace

// On a wrong item count the fields keep their previous values. The contents of the items are not
// judged here; registerTask and the scheduler refuse unusable ones.
bool CScheduleTaskParams::Parse(const std::string& parameters) {
    const auto items = SplitParameters(parameters);
    if (items.size() != 4) {
        LogInstallMessageF("TZ_ERROR: Incorrect number of parameters, %d expected, %d extracted.", 4,
                           static_cast<int>(items.size()));
        ReportFailure("The scheduled task takes BackupParams=NAME?PROGRAM?START?REMOVE, four items; " +
                      std::to_string(items.size()) + " given");
        return false;
    }
    _taskName = items[0];
    _action = items[1];
    _launchTime = items[2];
    // Only this exact text, in any letter case, asks for removal: "remove=all" gives false, while
    // "Remove=" or any other text means install.
    _install = !EqualsNoCase(items[3], "Remove=ALL");
    LogInstallMessageF("_taskName = %s", _taskName.c_str());
    LogInstallMessageF("_action = %s", _action.c_str());
    LogInstallMessageF("_launchTime = %s", _launchTime.c_str());
    LogInstallMessageF("_install = %s", _install ? "true" : "false");
    return true;
}

std::uint32_t TZScheduleTask(plat::msi::Context* install) {
    // The handle has to be set before the property is read and before run(), since currentTarget()
    // takes the target from it.
    SetInstallHandle(install);
    LogInstallMessageF("> %s()", __func__);
    const std::string parameters = GetInstallProperty("BackupParams");
    LogInstallMessageF("Parameters: %s", parameters.c_str());
    const bool done = run(parameters);
    LogInstallMessageF("< %s()", __func__);
    return done ? 0 : 1;
}

std::uint32_t TZScheduleTaskTest(const char* parameters) {
    // A null pointer is replaced because building a std::string from it is undefined behaviour.
    const bool done = run(parameters ? parameters : "");
    LogInstallMessageF("< %s()", __func__);
    return done ? 0 : 1;
}
