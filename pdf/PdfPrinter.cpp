/*
 * Prints a document to a PDF file through a printer driver and offers to open the result.
 * SetOutputPath and SetPageCount belong before Print, since they set the file and the time to wait
 * for it. Print adds a temporary driver profile, opens the printer and a device context, passes
 * the context to the caller's page function, ends the document and waits for the file.
 * ReleasePrinter undoes the setup, at the end of Print or in the destructor. Exceptions raised
 * inside Print are caught there, shown and logged, and give a false result.
 */
#include "pdf/PdfPrinter.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/settings/KvoRegistry.h"
#include "pdf/VirtualPdfDriver.h"
#include "platform/fs/File.h"
#include "platform/gfx/PrintContext.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/dialogs/FileDialogNoMFC.h"
#include "shell/kit/help/HtmlHelp.h"

namespace mb = plat::msgbox;

namespace {

constexpr const char* kReinstall =
    "The PDF writer cannot print the document. Reinstalling the printer driver may resolve this issue.";
constexpr long kNoDriver = -2147221164;  // the system's "class not registered"
constexpr unsigned long kErrorFileNotFound = 2;
constexpr unsigned long kErrorPathNotFound = 3;
constexpr unsigned long kErrorAccessDenied = 5;
constexpr unsigned long kErrorNotEnoughMemory = 8;
constexpr unsigned long kErrorNoAssociation = 1155;

void showFailure(const std::string& text) {
    plat::ui::messageBox(text, {}, mb::MB_OK | mb::MB_ICONERROR);
}

std::string technicalSupportText(const std::string& detail) {
    return std::string(kReinstall) + "\r\n\r\nFor technical support:  " + detail + ".";
}

// What the desktop's opener answered, as the reason of the failure message; empty on success.
std::string openFailureReason(unsigned long error) {
    switch (error) {
        case 0:
            return {};
        case kErrorFileNotFound:
        case kErrorPathNotFound:
            return "Unable to locate";
        case kErrorAccessDenied:
            return "Access denied opening";
        case kErrorNotEnoughMemory:
            return "Insufficient memory to open";
        case kErrorNoAssociation:
            return "A viewer is not associated with opening";
        default:
            return "Error " + std::to_string(error) + " attempting to open";
    }
}

}  // namespace

CPdfPrintException::CPdfPrintException(const std::string& message) {
    std::snprintf(m_szMessage, sizeof m_szMessage, "%s", message.c_str());
}

CPdfPrintException::CPdfPrintException(const CPdfPrintException& other) : std::exception(other) {
    std::memcpy(m_szMessage, other.m_szMessage, sizeof m_szMessage);
}

// When no driver is given, the shared virtual PDF driver is used.
CPdfPrinter::CPdfPrinter(const std::string& printerName, const std::string& profileName,
                         PageFunction pagePrinter, IPdfPrinterDriver* driver)
    : m_pagePrinter(std::move(pagePrinter)),
      m_strPrinterName(printerName),
      m_strProfileName(profileName),
      m_pDriver(driver != nullptr ? driver : GetVirtualPdfDriver()),
      m_sleep([](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

CPdfPrinter::~CPdfPrinter() {
    // The handlers in Print return without releasing, so after a failure the printer, the context
    // and the added profile are given back here.
    ReleasePrinter();
}

void CPdfPrinter::SetPageCount(unsigned pages) {
    const std::uint32_t perPage = ReadHkcuDWord(kSettingsKey, "MillisecondsPerPage", 1000);
    // This value is handed on as it is, because multiplying it by the pages would turn it into
    // some other wait.
    if (perPage == 0xFFFFFFFF) {
        m_nWait = 0xFFFFFFFF;
        return;
    }
    m_nWait = static_cast<std::uint32_t>(pages * perPage);
    // At the default 1000 ms a page, 5 pages would get 5000 and are raised to 10000, while 30
    // pages get 30000.
    if (m_nWait < 10000) m_nWait = 10000;
}

void CPdfPrinter::SetOutputPath(const std::string& path) {
    // The folder keeps its trailing separator, so that folder and name joined give the path again:
    // /tmp/a.pdf splits into /tmp/ and a.pdf. A bare name leaves the folder empty.
    const std::size_t slash = path.find_last_of("/\\");
    m_strOutputFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    m_strOutputFileName = slash == std::string::npos ? path : path.substr(slash + 1);
    m_strOutputPath = path;
}

bool CPdfPrinter::PromptForOutputPath(const std::string& initialName, plat::ui::Window* owner) {
    CFileDialogNoMFC dialog(
        false, ".pdf", initialName.c_str(),
        CFileDialogNoMFC::kExplorer | CFileDialogNoMFC::kHideReadOnly | CFileDialogNoMFC::kOverwritePrompt,
        "PDF Files (*.pdf)|*.pdf||", owner);
    dialog.SetOwner(owner);
    dialog.SetTitle("Save As PDF");
    // Cancelling leaves an output path set earlier as it was.
    if (dialog.DoModal() != mb::IDOK) return false;
    SetOutputPath(dialog.GetPathName());
    return true;
}

void CPdfPrinter::ThrowApiFailure(const char* operation, long result) {
    throw CPdfPrintException(std::string("Nova API ") + operation + " returned " + std::to_string(result));
}

IPdfPrinterOptions& CPdfPrinter::Options() {
    if (!m_pOptions) throw CPdfPrintException("Nova API options object missing");
    return *m_pOptions;
}

bool CPdfPrinter::Print() {
    bool printed = false;
    try {
        m_pOptions.reset();
        // Stands as the result when there is no driver to ask, so that case is reported like a
        // failed creation.
        long result = kNoDriver;
        if (m_pDriver != nullptr) m_pOptions = m_pDriver->CreateOptions(result);
        if (!m_pOptions || result != 0) ThrowApiFailure("CreateInstance", result);
        result = m_pOptions->Initialize(m_strPrinterName);
        if (result != 0) ThrowApiFailure("Initialize", result);
        m_bInitialised = true;
        SetupProfile();
        StartPrint();
        if (!m_pagePrinter) throw std::bad_function_call();
        // A false result is no exception: the document is still ended and the printer released,
        // but the wait for the file is skipped and the failure is only logged, without a message
        // box.
        printed = m_pagePrinter(m_hDC);
        EndPrint();
        // A file that never appears is a failed print: nobody should be told a PDF exists.
        if (printed && !FileSaved()) throw CPdfPrintException("Failed to open PDF file: " + m_strOutputPath);
        ReleasePrinter();
    } catch (const CPdfPrintException& e) {
        showFailure(technicalSupportText(e.what()));
        VXLogPPError(e.what());
        return false;
    } catch (CVXException* e) {
        char message[2048] = "";
        e->GetErrorMessage(message, sizeof message);
        showFailure(std::string("The PDF writer cannot print the document.\r\n\r\n") + message + ".");
        VXLogPPError(message);
        // The exception was thrown as a pointer, so it must be disposed of here, after its message
        // has been copied out.
        e->Delete();
        return false;
    } catch (...) {
        showFailure(kReinstall);
        VXLogPPError("Unexpected unknown exception while printing as pdf.");
        return false;
    }
    if (!printed) {
        VXLogPPError(("PDF Printer Error -- " + m_strOutputFileName).c_str());
    } else {
        VXLogPPDebug("PDF Printer Has no DecoratorMgr");
    }
    return printed;
}

void CPdfPrinter::SetupProfile() {
    IPdfPrinterOptions& options = Options();
    // Read before the new profile becomes active, since ReleasePrinter has to put this one back.
    options.GetActiveProfile(m_strPreviousProfileId);
    std::string id;
    const long result = options.AddProfile(m_strProfileName, 0, id);
    if (result < 0) ThrowApiFailure("AddProfile", result);
    // Zero without an id leaves m_strNewProfileId empty, which later makes ReleasePrinter leave
    // the profiles alone. A positive result without an id is a failure.
    if (id.empty()) {
        if (result == 0) return;  // nothing added: the printer's settings stay as they are
        ThrowApiFailure("AddProfile", result);
    }
    // Recorded before the options are set, so that ReleasePrinter can remove the profile if a
    // later step fails.
    m_strNewProfileId = id;
    m_bProfileAdded = true;
    options.OpenProfile(id);
    options.SetOptionNumber(14, 1);
    options.SetOptionYesNo(41, false);
    options.SetOptionNumber(101, 1);
    options.SetOptionNumber(260, 3);
    options.SetOptionText(CVirtualPdfDriver::kOptionOutputFolder, m_strOutputFolder);
    options.SetOptionText(CVirtualPdfDriver::kOptionFileName, "[N]");
    options.SetOptionNumber(108, 3);
    options.SetOptionYesNo(9, true);
    options.SetOptionYesNo(54, true);
    options.SetOptionNumber(55, 1);
    options.SetOptionNumber(56, 75);
    options.SetOptionYesNo(63, true);
    options.SetOptionNumber(65, 9);
    options.SetOptionNumber(40, 1);
    options.AssociateProgram("SPLWOW64.exe");
    options.CloseProfile();
    options.SetActiveProfile(id);
}

void CPdfPrinter::StartPrint() {
    if (!m_pDriver->OpenPrinter(m_strPrinterName)) throw CPdfPrintException("Unable to open printer");
    // Set at once, so that the printer is still closed when a later step fails.
    m_bPrinterOpen = true;
    // Has to precede StartDoc: FileSaved waits for the event, and one raised before registration
    // could be missed.
    Options().RegisterEvent(kFileSavedEvent);
    m_pDevMode = std::make_unique<SPdfDevMode>();
    if (m_pDriver->GetDocumentProperties(*m_pDevMode) < 0)
        throw CPdfPrintException("Unable to retrieve Document Properties");
    m_hDC.reset();
    m_hDC = m_pDriver->CreateDC(*m_pDevMode);
    // Logged before the check below, so a failed creation leaves its null handle in the log.
    char handle[32];
    std::snprintf(handle, sizeof handle, "%p", static_cast<void*>(m_hDC.get()));
    VXLogPPDebug((std::string("Created PDF Print DC: ") + handle).c_str());
    if (!m_hDC) throw CPdfPrintException("Unable to create Print DC");
    if (m_pDriver->StartDoc(*m_hDC, m_strOutputFileName) <= 0) throw CPdfPrintException("Unable to StartDoc");
}

void CPdfPrinter::EndPrint() {
    if (!m_hDC || m_pDriver->EndDoc(*m_hDC) <= 0) throw CPdfPrintException("Unable to EndDoc");
}

// Waits for the driver's event, then tests the file itself. A timeout is only logged, since the
// file may be there all the same. A file that never appears costs, beyond the event wait, 1 second
// at first and 1 after each of ten attempts, 11 in all.
bool CPdfPrinter::FileSaved() {
    bool timedOut = true;
    Options().WaitForEvent(m_nWait, timedOut);
    if (timedOut) VXLogPPError("Nova API WaitForNovaEvent timed out.");
    m_sleep(1000);
    const std::string path = m_strOutputFolder + m_strOutputFileName;
    for (int attempt = 0; attempt < 10; ++attempt) {
        plat::fs::File file;
        // Write access is asked for too, so a file that exists but cannot be opened for writing
        // yet counts as not ready.
        if (file.open(path, plat::fs::Access::ReadWrite, plat::fs::Share::Read,
                      plat::fs::Disposition::OpenExisting) == 0)
            return true;
        VXLogPPDebug(("File is not available yet: " + path).c_str());
        m_sleep(1000);
    }
    VXLogPPError(("Failed to open PDF file: " + path).c_str());
    return false;
}

// Handles, flags and ids are cleared as they are released, so the destructor can run this again
// after a successful Print.
void CPdfPrinter::ReleasePrinter() {
    // A document still open means that printing broke off before EndDoc; it has to be aborted
    // while the context exists.
    if (m_hDC && m_hDC->inDocument()) m_hDC->abortDoc();
    m_hDC.reset();
    m_pDevMode.reset();
    if (m_bPrinterOpen && m_pDriver != nullptr) m_pDriver->ClosePrinter();
    m_bPrinterOpen = false;
    if (!m_strNewProfileId.empty() && m_pOptions) {
        // The earlier profile becomes active first, so the one deleted next is no longer in use.
        m_pOptions->SetActiveProfile(m_strPreviousProfileId);
        if (m_bProfileAdded) {
            m_pOptions->DeleteProfile(m_strNewProfileId);
            m_bProfileAdded = false;
        }
    }
    m_strNewProfileId.clear();
    m_strPreviousProfileId.clear();
    if (m_pOptions) m_pOptions->EndSession();
}

void CPdfPrinter::DisplayPdf() {
    if (plat::ui::messageBox("Would you like to view the created PDF file now?", {},
                             mb::MB_YESNO | mb::MB_ICONQUESTION) != mb::IDYES)
        return;
    const std::string reason = openFailureReason(OpenWithDesktop(m_strOutputFolder + m_strOutputFileName));
    // An empty reason means that the opener reported 0, which is success.
    if (reason.empty()) return;
    char text[1024];
    std::snprintf(text, sizeof text, "%s PDF file %s/%s.", reason.c_str(), m_strOutputFolder.c_str(),
                  m_strOutputFileName.c_str());
    VXLogPPDebug((std::string("ShellExecute Error ") + text).c_str());
    plat::ui::messageBox(text, {}, mb::MB_OK | mb::MB_ICONERROR);
}
