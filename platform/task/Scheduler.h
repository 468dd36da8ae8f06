#pragma once
#include <cstdint>
#include <string>

#include "platform/task/Runner.h"

// Daily tasks of the user, as systemd user units (a timer and its service) or, where no user
// service manager answers, as tagged lines of the user's crontab.
namespace plat::task {

// Results in the form the Task Scheduler gave them (0 or an HRESULT).
inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kFailed = 0x80004005;
inline constexpr std::uint32_t kNotFound = 0x80070002;
inline constexpr std::uint32_t kAccessDenied = 0x80070005;
inline constexpr std::uint32_t kInvalidArgument = 0x80070057;
inline constexpr std::uint32_t kServiceNotActive = 0x80070426;

// The HRESULT of a Windows error number.
std::uint32_t fromError(unsigned long error);

struct DailyTask {
    std::string name;
    std::string program;  // an absolute path, started without arguments
    // The first run, "YYYY-MM-DDTHH:MM[:SS]" with an optional zone after it; the task then runs
    // every day at that time of day.
    std::string start;
    std::string author;
};

struct SchedulerOptions {
    std::string unitFolder;  // where the units go: <config>/systemd/user
    bool activate = true;    // enable the units in the user's service manager (systemctl --user)
    std::string systemctl = "systemctl";
    std::string crontab = "crontab";
    Runner* runner = nullptr;  // processRunner() when null
};

class Scheduler {
public:
    enum class Backend { None, Systemd, Cron };

    explicit Scheduler(SchedulerOptions options);

    // Chooses where tasks live: systemd units when they are only written, or when the user's
    // service manager answers; else the crontab when its program can run; else kServiceNotActive.
    std::uint32_t connect();
    Backend backend() const { return m_backend; }

    // Writes (or replaces) the task; kInvalidArgument for a name, program or start it cannot hold.
    std::uint32_t registerDaily(const DailyTask& task);
    // kNotFound when there is no such task.
    std::uint32_t deleteTask(const std::string& name);

private:
    std::uint32_t registerUnits(const DailyTask& task);
    std::uint32_t deleteUnits(const std::string& name);
    std::uint32_t registerCron(const DailyTask& task);
    std::uint32_t deleteCron(const std::string& name);
    bool readCrontab(std::string& table);
    std::uint32_t writeCrontab(const std::string& table);
    bool systemctl(const std::string& verb, const std::string& unit = "");

    SchedulerOptions m_options;
    Runner& m_runner;
    Backend m_backend = Backend::None;
};

// The unit name stem of a task: characters outside [A-Za-z0-9:_.-] (and a leading '.') escaped
// as "\xNN", as systemd-escape does, so that no name leaves the unit folder.
std::string unitStem(const std::string& taskName);
// The file texts written for a task (valid tasks only).
std::string timerUnitText(const DailyTask& task);
std::string serviceUnitText(const DailyTask& task);
std::string cronLine(const DailyTask& task);

enum class ServiceState {
    ManagerUnavailable,
    NotFound,
    QueryFailed,
    Running,
    Stopped,
    StartPending,
    StopPending
};

// The state of a system service (a systemd unit), through `systemctl show`.
ServiceState serviceState(const std::string& unit, const std::string& systemctl, Runner& runner);

}  // namespace plat::task
