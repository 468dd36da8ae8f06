/*
 * Runs an outside program, or opens a file with the desktop's program for it, and answers polls
 * until the child ends. Start fills m_Process only when the launch succeeded, so Poll, Stop and
 * GetExitCode can treat an empty m_Process as having no child. Poll turns the exit code into the
 * job's outcome through OnSucceeded and OnFailed and keeps the ended process, so that its exit
 * code stays readable until Stop releases it.
 */
#include "foundation/process/ExecProcess.h"

#include <unistd.h>

#include <chrono>
#include <vector>

#include "foundation/files/XFileSys.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/proc/Process.h"
#include "platform/sys/KnownFolders.h"
#include "platform/sys/LastError.h"
#include "platform/text/Cp1252.h"

namespace {

// How long a child may take to end after it was asked to, before it is killed.
constexpr std::chrono::milliseconds kStopGrace(5000);
constexpr unsigned long kProcessAborted = 1067;
constexpr std::uint32_t kNoExitCode = 0xFFFFFFFF;

// A format with a single "%s" uses only the first value; the second finds no place and is dropped.
std::string formatted(const char* format, const std::string& a, const std::string& b = {}) {
    std::string text = format;
    // Each value goes into the next "%s" of the format, never into a "%s" of a value before it.
    std::size_t from = 0;
    auto place = [&text, &from](const std::string& value) {
        std::size_t at = text.find("%s", from);
        if (at == std::string::npos) return;
        text.replace(at, 2, value);
        // The next search starts behind the inserted text. With "%s\n%s" and the value "100%s",
        // `from` becomes 5 and the search finds the format's own second "%s" at 6, not the one at
        // 3.
        from = at + value.size();
    };
    place(a);
    place(b);
    return text;
}

// Drive and UNC forms count as rooted too, so the constructor does not put the program folder in
// front of them.
bool isRooted(const std::string& path) {
    return (!path.empty() && path[0] == '/') || HasDriveOrUncRoot(path.c_str());
}

// A program is started directly; any other file is opened with the user's program for it.
bool isExecutable(const std::string& path) {
    // Execute permission on a folder only means that it may be entered, so the access check alone
    // would take a folder for a program.
    return ::access(plat::text::cp1252ToUtf8(path).c_str(), X_OK) == 0 && !IsFolder(path.c_str());
}

}  // namespace

void IExecProcessUICallbackDefault::ShowMessage(const char* text) {
    plat::msgbox::show(text ? text : "", "", plat::msgbox::MB_OK);
}

CExecProcess::CExecProcess(const char* program, const char* description, const char* parameters,
                           IExecProcessUICallback* callback)
    : m_Program(program ? program : ""),
      m_Parameters(parameters ? parameters : ""),
      m_Description(description ? description : ""),
      m_pCallback(callback) {
    if (!isRooted(m_Program))
        m_Program = plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder) + "/" + m_Program;
}

// The child is neither stopped nor waited for; it is only reaped when it ends, so that it
// does not linger as a zombie.
CExecProcess::~CExecProcess() {
    if (m_Process) m_Process->detach();
}

void CExecProcess::SetParameters(const char* parameters) {
    m_Parameters = parameters ? parameters : "";
}

std::string MissingSupportFileMessage(const std::string& file) {
    return "Could not find application support file!\n" + file +
           "\nReinstalling the application may fix this problem.";
}

std::string CExecProcess::GetCommandLine() const {
    return m_Program + " " + m_Parameters;
}

void CExecProcess::showMessage(const std::string& text) {
    if (m_pCallback) m_pCallback->ShowMessage(text.c_str());
}

bool CExecProcess::Start() {
    XFileStatus status;
    if (!GetFileStatus(m_Program.c_str(), status)) {
        showMessage(MissingSupportFileMessage(m_Program));
        return false;
    }
    auto process = std::make_unique<plat::proc::Process>();
    unsigned long error = 0;
    // The parameters reach only a program that is started directly. The opener gets the file as
    // its one argument, and Poll then follows the opener, not the program that shows the file.
    if (isExecutable(m_Program))
        error = plat::proc::Process::start(m_Program, plat::proc::splitCommandLine(m_Parameters), *process);
    else
        error = plat::proc::Process::start("/usr/bin/xdg-open", {m_Program}, *process);
    if (error) {
        plat::sys::setLastError(error);
        showMessage(formatted("Failed to execute...\n%s\n%s", GetCommandLine(), plat::sys::errorText(error)));
        return false;
    }
    m_Process = std::move(process);
    return true;
}

bool CExecProcess::Poll(bool& succeeded) {
    // Without a child `succeeded` is left untouched.
    if (!m_Process) return false;
    std::uint32_t code = 0;
    switch (m_Process->poll(code)) {
        case plat::proc::State::Running:
            // The flag is already true while the child runs, so it says something about the
            // outcome only together with a true return.
            succeeded = true;
            return false;
        case plat::proc::State::Failed: {
            // Fetched before the message is built and shown, since later calls could replace it.
            // With 0 the message ends after its first line.
            unsigned long error = plat::sys::lastError();
            showMessage(formatted("An error occurred while waiting for command to finish!\n%s",
                                  error ? plat::sys::errorText(error) : std::string()));
            succeeded = false;
            return true;
        }
        case plat::proc::State::Exited:
            break;
    }
    if (code == 0) {
        // The hook may still turn a zero exit code into a failed job. It runs again on each
        // further Poll after the end, because the process is kept.
        succeeded = OnSucceeded();
    } else {
        OnFailed();
        succeeded = false;
    }
    return true;
}

void CExecProcess::Stop() {
    if (!m_Process) return;
    if (!m_Process->stop(kStopGrace)) plat::sys::setLastError(kProcessAborted);
    m_Process.reset();
}

// Asks the process directly, so reading the code triggers neither the outcome hooks nor a message.
std::uint32_t CExecProcess::GetExitCode() {
    if (!m_Process) return kNoExitCode;
    std::uint32_t code = 0;
    switch (m_Process->poll(code)) {
        case plat::proc::State::Running:
            return plat::proc::kStillActive;
        case plat::proc::State::Exited:
            return code;
        case plat::proc::State::Failed:
            break;
    }
    return kNoExitCode;
}
