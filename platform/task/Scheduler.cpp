/*
 * Turns a daily task into either a systemd timer with its service or one crontab line, and takes
 * it away again by name. connect() has to come first, since it picks the back end that registering
 * and deleting then switch on. The systemd path builds both unit texts, puts the files in place
 * and has the user's manager load them; the cron path reads the whole table, drops the task's own
 * line and installs the table anew. Both paths derive their key from the escaped task name, which
 * is how a later call finds the task. The service state query stands apart and needs no scheduler.
 */
#include "platform/task/Scheduler.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "platform/fs/WholeFile.h"
#include "platform/sys/LastError.h"

namespace plat::task {
namespace fs = std::filesystem;

namespace {

// Also the upper end of the year range written into timers, so the limit on a start and the last
// event of a timer agree.
constexpr int kLastYear = 2199;

struct StartTime {
    std::string date;  // YYYY-MM-DD
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The pattern has to match the whole text, so a date without a time is refused. The pattern checks
// digits alone; the ranges are checked at the end, when the fields are already filled, so the
// output counts just when the result is true.
bool parseStart(const std::string& text, StartTime& out) {
    static const std::regex form(R"((\d{4}-\d{2}-\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?)");
    std::smatch match;
    if (!std::regex_match(text, match, form)) return false;
    out.date = match[1];
    out.year = std::stoi(out.date.substr(0, 4));
    out.month = std::stoi(out.date.substr(5, 2));
    out.day = std::stoi(out.date.substr(8, 2));
    out.hour = std::stoi(match[2]);
    out.minute = std::stoi(match[3]);
    // Seconds may be left out: "2024-03-04T23:05" starts at 23:05:00.
    out.second = match[4].matched ? std::stoi(match[4]) : 0;
    // systemd's calendar reaches from 1970 to kLastYear.
    return out.year >= 1970 && out.year <= kLastYear && out.month >= 1 && out.month <= 12 && out.day >= 1 &&
           out.day <= 31 && out.hour < 24 && out.minute < 60 && out.second < 60;
}

bool hasControl(const std::string& text) {
    // The unsigned type matters: where char is signed, the bytes of UTF-8 letters would be
    // negative and count as below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// Unit files and crontabs are read line by line, so a line break in a name, author or path would
// begin a line of its own there. An empty author is accepted, and the program is checked for its
// form, not for being there.
bool validTask(const DailyTask& task, StartTime& start) {
    return !task.name.empty() && !hasControl(task.name) && !hasControl(task.author) &&
           !task.program.empty() && task.program[0] == '/' && !hasControl(task.program) &&
           parseStart(task.start, start);
}

// systemd expands '%' specifiers in descriptions and command lines.
std::string unitText(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// One quoted word of ExecStart: C escapes inside double quotes, '%' and '$' doubled so that
// neither specifiers nor variables are expanded.
std::string execWord(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '%' || c == '$') out += c;
        out += c;
    }
    return out + "\"";
}

// One word for the shell that cron starts: single quotes, with '\'' for a quote inside.
std::string shellWord(const std::string& path) {
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string cronTag(const std::string& name) {
    // The closing ';' ends the name: a search for task "a" does not hit the tag of "ab". unitStem
    // escapes ';' and blanks, so a name cannot hold the end mark itself.
    return "# tessaly-task=" + unitStem(name) + ";";
}

// A last line without a line break still counts, and a final line break adds no empty line: "a\nb"
// and "a\nb\n" both give two lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace

std::uint32_t fromError(unsigned long error) {
    // Keeps the low 16 bits under the prefix 0x8007: error 2 becomes 0x80070002, which is
    // kNotFound, and 5 becomes kAccessDenied.
    return error == 0 ? kOk : 0x80070000u | (error & 0xFFFF);
}

std::string unitStem(const std::string& taskName) {
    std::string out;
    for (std::size_t i = 0; i < taskName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(taskName[i]);
        // A dot is plain except in first place, so "../etc" becomes "\x2e.\x2fetc": no slash is
        // left and the file is not hidden. The backslash is escaped as well, so two different
        // names cannot end in the same stem.
        const bool plain = std::isalnum(c) || c == ':' || c == '_' || c == '-' || (c == '.' && i > 0);
        // isalnum follows the locale and may accept bytes above 0x7F; this check has them escaped
        // in every locale, byte by byte.
        if (plain && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

// The days from the start on, at its time of day, as calendar events: the rest of the start month,
// the rest of its year, and the years after it.
std::vector<std::string> dailyFrom(const StartTime& start) {
    const std::string time =
        twoDigits(start.hour) + ":" + twoDigits(start.minute) + ":" + twoDigits(start.second);
    const std::string year = std::to_string(start.year);
    // The events do not overlap, so no day is run twice. A start of 2024-03-15T02:00 gives
    // "2024-03-15..31 02:00:00", "2024-04..12-* 02:00:00" and "2025..2199-*-* 02:00:00".
    std::vector<std::string> events{year + "-" + twoDigits(start.month) + "-" + twoDigits(start.day) +
                                    "..31 " + time};
    // A start in December has no months left in its year, and a range from month 13 would not be
    // valid.
    if (start.month < 12) events.push_back(year + "-" + twoDigits(start.month + 1) + "..12-* " + time);
    // For a start in the last year this range would run backwards, from 2200 to 2199.
    if (start.year < kLastYear)
        events.push_back(std::to_string(start.year + 1) + ".." + std::to_string(kLastYear) + "-*-* " + time);
    return events;
}

std::string timerUnitText(const DailyTask& task) {
    StartTime start;
    parseStart(task.start, start);
    std::string calendar;
    // Several OnCalendar lines add up: the timer elapses when one of them matches.
    for (const auto& event : dailyFrom(start)) calendar += "OnCalendar=" + event + "\n";
    // Persistent: a run missed while the machine was off happens when it is next up.
    return "[Unit]\n"
           "Description=" +
           unitText(task.name) + ": daily from " + task.start + ", by " + unitText(task.author) +
           "\n"
           "\n"
           "[Timer]\n" +
           calendar +
           "Persistent=true\n"
           "Unit=" +
           unitStem(task.name) +
           ".service\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::string serviceUnitText(const DailyTask& task) {
    return "[Unit]\n"
           "Description=" +
           unitText(task.name) + ", by " + unitText(task.author) +
           "\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           execWord(task.program) + "\n";
}

std::string cronLine(const DailyTask& task) {
    StartTime start;
    // The result is not looked at, so the task must have passed validTask: for a start that does
    // not match the form the date stays empty and the substr calls below throw.
    parseStart(task.start, start);
    // cron knows no first day: the command starts the program from that day on.
    const std::string firstDay = start.date.substr(0, 4) + start.date.substr(5, 2) + start.date.substr(8, 2);
    // Written as YYYYMMDD, dates compare as plain numbers in calendar order, so "-ge 20240304" is
    // false up to March 3rd and true from the 4th on. The tag begins with '#' after a blank, which
    // makes it and the text behind it a comment to the shell.
    const std::string command = "[ \"$(date +%Y%m%d)\" -ge " + firstDay + " ] && " + shellWord(task.program) +
                                " " + cronTag(task.name) + " daily from " + task.start + ", by " +
                                task.author;
    // cron turns an unescaped '%' of the command into a line break.
    std::string escaped;
    // This pass comes last and covers the whole command, so the '%' of the date format is escaped
    // along with one in the path or the author.
    for (char c : command) {
        if (c == '%') escaped += '\\';
        escaped += c;
    }
    // Cron's fields start at the minute, so the seconds of the start are not carried over.
    return std::to_string(start.minute) + " " + std::to_string(start.hour) + " * * * " + escaped;
}

// m_runner is set from m_options, which works because m_options is declared first in the class. A
// runner passed in is held by reference and must outlive the scheduler.
Scheduler::Scheduler(SchedulerOptions options)
    : m_options(std::move(options)), m_runner(m_options.runner ? *m_options.runner : processRunner()) {}

bool Scheduler::systemctl(const std::string& verb, const std::string& unit) {
    const std::string program = findProgram(m_options.systemctl);
    if (program.empty()) return false;
    std::vector<std::string> arguments{"--user"};
    std::istringstream words(verb);
    // The verb is split at blanks, so "enable --now" arrives as two arguments.
    for (std::string word; words >> word;) arguments.push_back(word);
    // A stem may begin with '-'; after "--" it is read as a unit and not as an option.
    if (!unit.empty()) arguments.insert(arguments.end(), {"--", unit});
    std::string output;
    std::uint32_t exitCode = 0;
    return m_runner.run(program, arguments, output, exitCode) && exitCode == 0;
}

std::uint32_t Scheduler::connect() {
    // With activate off, systemctl is not called at all, so units can be written where no manager
    // runs.
    if (!m_options.activate || systemctl("show-environment")) {
        m_backend = Backend::Systemd;
        return kOk;
    }
    if (!findProgram(m_options.crontab).empty()) {
        m_backend = Backend::Cron;
        return kOk;
    }
    m_backend = Backend::None;
    return kServiceNotActive;
}

std::uint32_t Scheduler::registerDaily(const DailyTask& task) {
    StartTime start;
    // Checked before the back end, so a bad task gives kInvalidArgument even when connect() was
    // not called or found nothing.
    if (!validTask(task, start)) return kInvalidArgument;
    switch (m_backend) {
        case Backend::Systemd:
            return registerUnits(task);
        case Backend::Cron:
            return registerCron(task);
        case Backend::None:
            break;
    }
    return kServiceNotActive;
}

std::uint32_t Scheduler::deleteTask(const std::string& name) {
    if (name.empty() || hasControl(name)) return kInvalidArgument;
    switch (m_backend) {
        case Backend::Systemd:
            return deleteUnits(name);
        case Backend::Cron:
            return deleteCron(name);
        case Backend::None:
            break;
    }
    return kServiceNotActive;
}

std::uint32_t Scheduler::registerUnits(const DailyTask& task) {
    const fs::path folder = m_options.unitFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return fromError(plat::sys::errorFromErrno(error.value()));
    const std::string stem = unitStem(task.name);
    // Each unit is written under a fresh name and renamed into place: a link at its name or
    // beside it is replaced, never written through.
    for (const auto& [suffix, text] :
         {std::pair{".service", serviceUnitText(task)}, std::pair{".timer", timerUnitText(task)}})
        if (const int failed = plat::fs::writeFileReplacing((folder / (stem + suffix)).string(), text, 0644))
            return fromError(plat::sys::errorFromErrno(failed));
    // The manager has to reload before it can enable a unit file it has not read yet. Just the
    // timer is enabled; it starts the service named in its Unit= line. A kFailed from here comes
    // with both files already on disk.
    if (m_options.activate && !(systemctl("daemon-reload") && systemctl("enable --now", stem + ".timer")))
        return kFailed;
    return kOk;
}

std::uint32_t Scheduler::deleteUnits(const std::string& name) {
    const fs::path folder = m_options.unitFolder;
    const std::string stem = unitStem(name);
    const fs::path timer = folder / (stem + ".timer");
    const fs::path service = folder / (stem + ".service");
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as present. One of the
    // two files is enough to go on, which lets a half-removed task be deleted.
    if (!fs::exists(fs::symlink_status(timer, error)) && !fs::exists(fs::symlink_status(service, error)))
        return kNotFound;
    // Asked for while the unit files still exist, since disabling reads their [Install] section.
    // The result is ignored so that the files go even when the manager does not answer.
    if (m_options.activate) systemctl("disable --now", stem + ".timer");
    for (const auto& file : {timer, service}) {
        // Removing a file that is not there sets no error, so a missing half of the pair does not
        // stop the loop.
        fs::remove(file, error);
        if (error) return fromError(plat::sys::errorFromErrno(error.value()));
    }
    if (m_options.activate) systemctl("daemon-reload");
    return kOk;
}

bool Scheduler::readCrontab(std::string& table) {
    const std::string program = findProgram(m_options.crontab);
    if (program.empty()) return false;
    std::uint32_t exitCode = 0;
    // On false the callers give up before writing, so a table that could not be fetched is not
    // replaced.
    if (!m_runner.run(program, {"-l"}, table, exitCode)) return false;
    // A user without a crontab gets a complaint and a failure code: that is an empty table.
    if (exitCode != 0) table.clear();
    return true;
}

std::uint32_t Scheduler::writeCrontab(const std::string& table) {
    const std::string program = findProgram(m_options.crontab);
    // The table goes into the private file mkstemp made (O_EXCL, mode 0600) through the descriptor
    // it returned: no other name in the shared temporary folder is ever opened.
    std::string file = fs::temp_directory_path().string() + "/crontab-XXXXXX";
    const int fd = ::mkostemp(file.data(), O_CLOEXEC);
    if (fd < 0) return fromError(plat::sys::errorFromErrno(errno));
    std::FILE* out = ::fdopen(fd, "w");
    bool written = out && std::fwrite(table.data(), 1, table.size(), out) == table.size();
    // The close stands before "&& written" so that it runs after a failed write too. Its result
    // counts because buffered data may reach the disk only here, and the file must be complete
    // before crontab reads it.
    written = (out ? std::fclose(out) == 0 : ::close(fd) == 0) && written;
    std::uint32_t exitCode = 0;
    std::string output;
    const bool installed = written && m_runner.run(program, {file}, output, exitCode) && exitCode == 0;
    ::unlink(file.c_str());
    return installed ? kOk : kFailed;
}

std::uint32_t Scheduler::registerCron(const DailyTask& task) {
    std::string table;
    if (!readCrontab(table)) return kServiceNotActive;
    std::string kept;
    // Dropping the old line and appending the new one makes registering a replacement: other lines
    // keep their order and the task moves to the end.
    for (const auto& line : lines(table))
        if (line.find(cronTag(task.name)) == std::string::npos) kept += line + "\n";
    return writeCrontab(kept + cronLine(task) + "\n");
}

std::uint32_t Scheduler::deleteCron(const std::string& name) {
    std::string table;
    if (!readCrontab(table)) return kServiceNotActive;
    std::string kept;
    bool found = false;
    for (const auto& line : lines(table)) {
        if (line.find(cronTag(name)) != std::string::npos)
            found = true;
        else
            kept += line + "\n";
    }
    // Without a match the table is not written back at all.
    return found ? writeCrontab(kept) : kNotFound;
}

ServiceState serviceState(const std::string& unit, const std::string& systemctl, Runner& runner) {
    const std::string program = findProgram(systemctl);
    if (program.empty()) return ServiceState::ManagerUnavailable;
    std::string output;
    std::uint32_t exitCode = 0;
    if (!runner.run(program, {"show", "--property=LoadState", "--property=ActiveState", "--", unit}, output,
                    exitCode) ||
        exitCode != 0)
        return ServiceState::ManagerUnavailable;
    std::string load, active;
    for (const auto& line : lines(output)) {
        if (line.rfind("LoadState=", 0) == 0) load = line.substr(10);
        if (line.rfind("ActiveState=", 0) == 0) active = line.substr(12);
    }
    // Tested before the active state, because a unit that does not exist is also reported as
    // "inactive" and would otherwise pass for stopped.
    if (load == "not-found") return ServiceState::NotFound;
    if (active == "active" || active == "reloading") return ServiceState::Running;
    if (active == "inactive" || active == "failed") return ServiceState::Stopped;
    if (active == "activating") return ServiceState::StartPending;
    if (active == "deactivating") return ServiceState::StopPending;
    // Reached when the ActiveState line is missing or holds a value not listed above.
    return ServiceState::QueryFailed;
}

}  // namespace plat::task
