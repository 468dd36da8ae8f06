/*
 * Turns a document into an XML side file in one of two ways, picked by m_bUseOutsideProgram in
 * DoExport. In this process, the document is opened, given its options, exported by a job and
 * closed; m_hDocument carries the handle from step to step, and 0 means none is open. Otherwise a
 * separate program gets the same paths and a type word, and its exit code tells the outcome.
 */
#include "docview/ViewerTechInfoCreator.h"

#include <unistd.h>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "docview/ViewerTechErrors.h"
#include "foundation/text/LogLocation.h"
#include "platform/docview/Docview.h"
#include "platform/fs/FileSystem.h"
#include "platform/proc/Process.h"
#include "platform/sys/KnownFolders.h"
#include "platform/text/Cp1252.h"

namespace {

constexpr const char* kSource = "ViewerTechInfoCreator";
// The outside program may take as long as one conversion, and a little more to start and write.
constexpr int kOutsideProgramExtraSeconds = 30;

// Callers pass their own __LINE__, so the exception names the place that failed and not this
// helper.
[[noreturn]] void Throw(const std::string& text, unsigned long line) {
    ThrowVXExceptionFn(1, text.c_str(), nullptr, kSource, line, true);
}

// "CreateViewerTechXml" in the "BaseVT" folder beside the running program.
std::string OutsideProgramPath() {
    return plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder) + "/BaseVT/CreateViewerTechXml";
}

// The command as the log shows it: each argument quoted.
std::string ShownCommand(const std::string& program, const std::vector<std::string>& arguments) {
    std::string shown = "\"" + program + "\"";
    for (const std::string& argument : arguments) shown += " \"" + argument + "\"";
    return shown;
}

}  // namespace

CViewerTechInfoCreator::CViewerTechInfoCreator(bool useOutsideProgram)
    : m_bUseOutsideProgram(useOutsideProgram) {}

CViewerTechInfoCreator::~CViewerTechInfoCreator() {
    // An export that threw leaves its document open until here. The layer is called directly
    // because a virtual call from a destructor would not reach a derived class's CloseDocument.
    if (m_hDocument) plat::docview::closeDocument(m_hDocument);
}

void CViewerTechInfoCreator::SetOptions() {}

void CViewerTechInfoCreator::_OpenDocument(const std::string& path) {
    VXLogPPDebug(KVO_LOG_LOCATION("  DAOpenDocument CViewerTechInfoCreator::Export").c_str());
    // A handle left by an earlier export that threw is closed first; openDocument would otherwise
    // overwrite it and nobody could close it.
    CloseDocument();
    const std::uint32_t result = plat::docview::openDocument(path, m_hDocument);
    if (result != 0) {
        // Reset so that neither CloseDocument nor the destructor closes a document that did not
        // open.
        m_hDocument = 0;
        std::string text;
        FormatVXError(text, "Error in opening Viewer Technology document '%s'. (%s)", path.c_str(),
                      GetDAErrorString(result).c_str());
        // The layer's own words for the failure (a text's line and byte it cannot read, ...) are
        // the details a window shows.
        const std::string details = plat::docview::errorDetails();
        ThrowVXExceptionFn(1, text.c_str(), details.empty() ? nullptr : details.c_str(), kSource, __LINE__,
                           true);
    }
}

// The overloads make a plain int literal ambiguous, as it converts equally well to std::uint32_t
// and bool, and a 0 to a null pointer too. Callers therefore write std::uint32_t(...) or a real
// bool.
void CViewerTechInfoCreator::SetOption(std::uint32_t id, std::uint32_t value) {
    if (plat::docview::setOption(m_hDocument, id, value) != 0)
        Throw("Error in setting export option", __LINE__);
}

void CViewerTechInfoCreator::SetOption(std::uint32_t id, const std::uint32_t* value) {
    // A null pointer is reported like an option the layer refuses, before it could be
    // dereferenced.
    if (!value || plat::docview::setOption(m_hDocument, id, *value) != 0)
        Throw("Error in setting export option", __LINE__);
}

void CViewerTechInfoCreator::SetOption(std::uint32_t id, bool value) {
    if (plat::docview::setOption(m_hDocument, id, value ? 1u : 0u) != 0)
        Throw("Error in setting export option", __LINE__);
}

void CViewerTechInfoCreator::_Export(std::uint32_t format, const std::string& output) {
    // Options belong to the document handle, so they are set before the job is opened on it. The
    // call is virtual: a derived class adds its options here.
    SetOptions();
    VXLogPPDebug(KVO_LOG_LOCATION("  EXOpenExport CViewerTechInfoCreator::Export").c_str());
    // With the old output gone, a failed export cannot leave an earlier result that looks like a
    // new one.
    plat::fs::removeFile(output);
    plat::docview::Handle job = 0;
    std::uint32_t result = plat::docview::openExport(m_hDocument, format, output, job);
    if (result != 0) {
        std::string text;
        FormatVXError(text, "Error in opening document for export '%s'. (%s)", output.c_str(),
                      GetDAErrorString(result).c_str());
        Throw(text, __LINE__);
    }
    VXLogPPDebug(KVO_LOG_LOCATION("  EXRunExport CViewerTechInfoCreator::Export").c_str());
    result = plat::docview::runExport(job);
    // Closed before the result is looked at, so a failed run gives its job back too.
    plat::docview::closeExport(job);
    if (result != 0) {
        std::string text;
        FormatVXError(text, "Error in exporting document '%s'. (%s)", output.c_str(),
                      GetDAErrorString(result).c_str());
        Throw(text, __LINE__);
    }
}

void CViewerTechInfoCreator::CloseDocument() {
    if (m_hDocument) {
        plat::docview::closeDocument(m_hDocument);
        m_hDocument = 0;
    }
}

void CViewerTechInfoCreator::DoExport(std::uint32_t format, const std::string& input,
                                      const std::string& output) {
    if (m_bUseOutsideProgram) {
        VXLogPPDebug(KVO_LOG_LOCATION("DoBaseLineExport").c_str());
        DoBaseLineExport(format, input, output);
        return;
    }
    // When opening or exporting throws, CloseDocument below is skipped; the next _OpenDocument or
    // the destructor closes what is still open.
    _OpenDocument(input);
    VXLogPPDebug(KVO_LOG_LOCATION("_Export").c_str());
    _Export(format, output);
    CloseDocument();
}

std::string CViewerTechInfoCreator::BaseLineAppPath() const {
    return OutsideProgramPath();
}

bool CViewerTechInfoCreator::BaseLineAppExists() {
    // Being static, this cannot ask the virtual BaseLineAppPath, so an override of that path has
    // no effect here. F_OK asks only whether the file exists, not whether it may be run.
    return ::access(OutsideProgramPath().c_str(), F_OK) == 0;
}

long CViewerTechInfoCreator::RunBaseLineApp(const std::string& program,
                                            const std::vector<std::string>& arguments, int seconds) {
    plat::proc::RunOptions options;
    options.seconds = seconds;
    // The program gets a process group of its own, so that stopping it at the time limit takes its
    // children along and spares this process.
    options.start.newGroup = true;
    std::uint32_t exitCode = 0;
    switch (plat::proc::runLimited(program, arguments, options, exitCode)) {
        case plat::proc::RunEnd::NotStarted:
            return -1;
        case plat::proc::RunEnd::TimedOut:
            return -2;
        case plat::proc::RunEnd::Exited:
            break;
    }
    // The exit code is unsigned, so with a 64-bit long it stays clear of the -1 and -2 returned
    // above.
    return long(exitCode);
}

void CViewerTechInfoCreator::DoBaseLineExport(std::uint32_t format, const std::string& input,
                                              const std::string& output) {
    const std::string program = BaseLineAppPath();
    if (::access(program.c_str(), F_OK) != 0) Throw("OIVT baseline application does not exist.", __LINE__);
    // Format 1305, for example, gives the arguments INPUT OUTPUT -t WordInfo; a format other than
    // these two is refused before anything is started.
    const char* type = format == 1183 ? "PageInfo" : format == 1305 ? "WordInfo" : nullptr;
    if (!type) Throw("Unknown type for DoBaseLineExport().", __LINE__);
    // An argument vector, no shell: blanks, quotes and a leading '-' in the paths arrive intact.
    // The program is a host path; the document paths are the system's (Windows-1252) names.
    const std::vector<std::string> arguments = {input, output, "-t", type};
    const std::string shown = ShownCommand(plat::text::utf8ToCp1252(program), arguments);
    std::vector<std::string> hostArguments;
    for (const std::string& argument : arguments) hostArguments.push_back(plat::text::cp1252ToUtf8(argument));
    // A conversion limit of 120 seconds, for example, lets the program run for 150.
    const long exitCode =
        RunBaseLineApp(program, hostArguments,
                       plat::docview::settingsFromRegistry().convertSeconds + kOutsideProgramExtraSeconds);
    if (exitCode == -1) {
        VXLogPPDebugF("Fail to create baseline Viewer Tech XML File \"%s\" from file \"%s\".", output.c_str(),
                      input.c_str());
        VXLogPPDebugF("  ## Command line \"%s\" ", shown.c_str());
        Throw("Fail to create baseline Viewer Tech XML File.", __LINE__);
    }
    // Besides the program's own 1 and 2, this takes the -2 of a run stopped at its time limit; the
    // debug line below shows which it was.
    if (exitCode != 0) {
        VXLogPPErrorF("Fail to create baseline Viewer Tech XML File \"%s\" from file \"%s\".", output.c_str(),
                      input.c_str());
        VXLogPPDebugF("  ### Command line (err %ld) \"%s\" ", exitCode, shown.c_str());
        Throw("Baseline Viewer Tech XML File creator fails.", __LINE__);
    }
}

// The details are asked for without a code or handle, so call this right after the layer call that
// failed.
std::string CViewerTechInfoCreator::GetDAErrorString(std::uint32_t code) {
    std::string text = GetViewerTechErrorText(code);
    // The layer's own words for the failure, when it has some (which package to install, ...).
    const std::string details = plat::docview::errorDetails();
    if (!details.empty()) text += " " + details;
    return text;
}
