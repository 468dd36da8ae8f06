/*
 * Takes a print from the choice of printer to the end of the job. DoPrintDlg opens the remembered
 * or default printer, loads its settings, runs the dialog and leaves a printer context in the
 * request; PrintPages then sends the page range to a context, page by page through PrintPage and
 * PrintBandedPage. The current printer's name, the last error and a posted page-range reduction
 * sit in one state shared by the process. CreatePrinterContext hands copies to the device where it
 * can, so that the copy members hold just what PrintPages must repeat itself.
 */
#include "printing/PrintEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "controllers/core/AppManager.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/print/PrintDialog.h"
#include "platform/ui/print/Printers.h"
#include "shell/kit/LongProcessProgress.h"
#include "shell/kit/dialogs/FileDialogNoMFC.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace mb = plat::msgbox;

namespace {

constexpr const char* kSource = "PRNTENGN";
constexpr const char* kPrintPagesSignature =
    "int __thiscall CPrintEngine::PrintPages(struct HWND__ *,const char *,struct HDC__ "
    "*,int,int,int,int,int)";
constexpr int kMaxName = 512;
constexpr unsigned long kErrorInvalidPrinterName = 1801;
constexpr const char* kPdfPrinterName = "Corvane Software Suite PDF Printer";
constexpr const char* kFailedJob =
    "Insufficient disk space or memory to complete the print job, or the printer is not available.";
constexpr const char* kUnknownException = "Unexpected unknown exception during print preview";

// The printer state of the process: one print runs at a time.
struct EngineState {
    // The name GetSectionKey builds the settings key from, so it has to be set before settings are
    // loaded or saved.
    std::string currentPrinter;
    int lastError = kPrinterErrorNone;
    unsigned long lastWindowsError = 0;
    bool printToFileDefault = false;
    // A separate flag tells a posted reduction from none; TakePageRangeReduction clears it
    // together with the count.
    bool reductionPosted = false;
    int reductionPages = 0;
};

EngineState& state() {
    static EngineState instance;
    return instance;
}

void setCurrentPrinter(const std::string& name) {
    state().currentPrinter = name.substr(0, kMaxName);
}

// A located error line: the text, a tab, the source, its line and the function.
void logError(const std::string& text, int line, const char* function) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (!logger || !logger->LoggingAtLevel(3)) return;
    std::string located = text + "\t" + kSource + " " + std::to_string(line);
    if (function) located += std::string(" ") + function;
    logger->Log(3, located.c_str());
}

// The number an edit box holds, read as the system reads an unsigned number: digits only,
// anything else gives 0.
int unsignedNumber(const std::string& text) {
    // Nine digits, at most 999999999, fit an int, so std::stoi cannot go out of range here.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return 0;
    return std::stoi(text);
}

// Extends the print dialog with the two check boxes that AttachDialogHook reads and writes by
// their ids. The group box is never looked up, so it has no id of its own.
ui::DialogTemplate manualDuplexTemplate() {
    using K = ui::ControlKind;
    ui::DialogTemplate t;
    t.height = 40;
    t.controls = {
        {-1, K::GroupBox, "Manual duplexing", 7, 0, 286, 36},
        {kIdManualDuplex, K::CheckBox, "Perform &manual duplexing", 14, 10, 150, 10, ui::style::kTabStop},
        {kIdReverseBackPages, K::CheckBox, "&Reverse order of back pages", 14, 22, 150, 10,
         ui::style::kTabStop},
    };
    return t;
}

}  // namespace

void CPrintEngine::SetPrinterError(int code, unsigned long windowsError) {
    // Both values are replaced together, so that the error text cannot pair a new code with an
    // older Windows error.
    state().lastError = code;
    state().lastWindowsError = windowsError;
}

CPrintEngine::CPrintEngine() {
    // The state belongs to the process, so making an engine also wipes the printer name and error
    // that another engine left.
    state().currentPrinter.clear();
    SetPrinterError(kPrinterErrorNone);
}

CPrintEngine::~CPrintEngine() {
    // Only the name is cleared; the last error stays readable after the engine is gone.
    state().currentPrinter.clear();
}

const char* CPrintEngine::GetSectionKey() {
    std::string name = state().currentPrinter;
    // Leading backslashes are dropped so that a network printer's name does not open with empty
    // key parts: \\server\laser gives GlobalPrintSettings\server\laser\FullSized. A name of
    // backslashes alone becomes empty.
    name.erase(
        0, name.find_first_not_of('\\') == std::string::npos ? name.size() : name.find_first_not_of('\\'));
    m_szSectionKey = "GlobalPrintSettings\\" + name + "\\FullSized";
    if (m_szSectionKey.size() > 519) m_szSectionKey.resize(519);
    // The pointer refers to the member string, so it holds only until the key is rebuilt or
    // cleared, as a printer change in the dialog does.
    return m_szSectionKey.c_str();
}

bool CPrintEngine::Load(const char*) {
    CKvoSettings::Load(GetRegistrySettingsSection());
    // Reads through an unsigned temporary, because the stored values are DWORDs and the members
    // are ints.
    const auto read = [this](const char* name, int& member, std::uint32_t fallback) {
        std::uint32_t value = 0;
        ReadDWord(name, value, fallback);
        member = static_cast<int>(value);
    };
    // The fallback passed for a setting is the member's present value, which lets it survive when
    // nothing is stored.
    read("ForceDuplex", m_nForceDuplex, m_nForceDuplex);
    read("ManualDuplex", m_nManualDuplex, m_nManualDuplex);
    read("ManualDuplexToRealDuplex", m_nManualToRealDuplex, m_nManualToRealDuplex);
    read("ManualDuplexReverse", m_nReverseBackPages, m_nReverseBackPages);
    // Unlike the other settings, the duplex mode falls back to 0, so one printer's mode does not
    // carry over to a printer that has none stored.
    read("AutoDuplex", m_nDuplexMode, 0);
    read("ForceMultiSend", m_nForceMultiSend, m_nForceMultiSend);
    read("ForceSingleSend", m_nForceSingleSend, m_nForceSingleSend);
    return true;
}

bool CPrintEngine::Save(const char*) {
    // Uses the same value names as Load; a setting added to one has to be added to the other.
    // Copies and collation are not stored.
    CKvoSettings::Save(GetRegistrySettingsSection());
    WriteInt("ForceDuplex", m_nForceDuplex);
    WriteInt("ManualDuplex", m_nManualDuplex);
    WriteInt("ManualDuplexToRealDuplex", m_nManualToRealDuplex);
    WriteInt("ManualDuplexReverse", m_nReverseBackPages);
    WriteInt("AutoDuplex", m_nDuplexMode);
    WriteInt("ForceMultiSend", m_nForceMultiSend);
    WriteInt("ForceSingleSend", m_nForceSingleSend);
    return true;
}

// PrintBandedPage calls this before it starts a page, with the page index counted from 0 and the
// run's option. Nothing is prepared here.
void CPrintEngine::PreparePage(gfx::PrintContext*, int, int) {}

std::unique_ptr<gfx::DC> CPrintEngine::GetDefaultPrinterIC(ui::Window*, std::string* device,
                                                           CPrintEngine* engine) {
    const std::string name = print::defaultPrinter();
    if (name.empty()) {
        // The shared error and printer name change only when an engine is passed, so a plain query
        // leaves the state of a running print alone.
        if (engine) SetPrinterError(kPrinterErrorNoDefault, 2);
        return nullptr;
    }
    // The name is handed out before the context is made, so the caller has it even when null comes
    // back.
    if (device) *device = name.substr(0, kMaxName);
    if (engine) {
        SetPrinterError(kPrinterErrorNone);
        setCurrentPrinter(name);
    }
    std::unique_ptr<gfx::DC> ic = print::createInformationContext(name);
    if (!ic) {
        logError(
            "Failed to CreateIC: " + CLogWin32Error(kErrorInvalidPrinterName).ToString(), 218,
            "static struct HDC__ *__cdecl CPrintEngine::GetDefaultPrinterIC(struct HWND__ *,char *,char *,"
            "char *,class CPrintEngine *)");
        if (engine) SetPrinterError(kPrinterErrorContext, kErrorInvalidPrinterName);
    }
    return ic;
}

int CPrintEngine::InitPrintDlg(print::PrintRequest& dialog) {
    // 0xFFFF at both ends means that no range is given yet; DoPrintDlg replaces it with the
    // request's smallest and largest page.
    dialog.fromPage = dialog.toPage = 0xFFFF;
    dialog.flags = print::pd::kReturnDC | print::pd::kCollate | print::pd::kNoSelection;
    // Carries over the print-to-file choice of the last print in this process.
    if (state().printToFileDefault) dialog.flags |= print::pd::kPrintToFile;
    dialog.printer = print::rememberedPrinter();
    return 1;
}

void CPrintEngine::ShowManualDuplexChoices(ui::Dialog& dialog) {
    dialog.item<ui::Button>(kIdManualDuplex).setCheck(m_nManualDuplex ? 1 : 0);
    dialog.item<ui::Button>(kIdReverseBackPages).setCheck(m_nReverseBackPages ? 1 : 0);
    // The back-page order matters only to manual duplex, since PrintPages ignores it otherwise, so
    // the box follows the other one.
    dialog.control(kIdReverseBackPages).enable(m_nManualDuplex != 0);
}

void CPrintEngine::AttachDialogHook(ui::Dialog& base) {
    // The cast is unchecked: the dialog passed in must be a PrintDialog. The callbacks hold this
    // engine, which therefore has to outlive the dialog.
    auto& dialog = static_cast<print::PrintDialog&>(base);
    print::PrintHook hook;
    hook.onInit = [this](print::PrintDialog& d) {
        ShowManualDuplexChoices(d);
        ui::Control picture = d.control(print::pdc::kCollatePicture);
        const gfx::Rect at = picture.rect();
        picture.move(gfx::Rect{at.left, at.top, at.left + 136, at.top + 48});
    };
    hook.onPrinterChange = [this](print::PrintDialog& d) {
        // The name has to change first, so that a key built by GetSectionKey names the new
        // printer; then its settings are loaded and the boxes show them.
        setCurrentPrinter(d.selectedPrinter());
        m_szSectionKey.clear();
        Load();
        ShowManualDuplexChoices(d);
    };
    hook.onOK = [this](print::PrintDialog& d) {
        m_nManualDuplex = d.item<ui::Button>(kIdManualDuplex).checked();
        m_nReverseBackPages = d.item<ui::Button>(kIdReverseBackPages).checked();
        m_nCollate = d.item<ui::Button>(print::pdc::kCollate).checked();
        // An empty or non-numeric copies box gives 0, which CreatePrinterContext turns into 1.
        m_nCopies = unsignedNumber(d.itemText(print::pdc::kCopies));
        return true;
    };
    dialog.setHook(std::move(hook));
    dialog.onCommand(kIdManualDuplex, [this, &dialog] {
        m_nManualDuplex = dialog.item<ui::Button>(kIdManualDuplex).checked();
        dialog.control(kIdReverseBackPages).enable(m_nManualDuplex != 0);
    });
}

// On success the request holds the context of the chosen printer, ready for PrintPages. With
// noSelectPrinter no dialog appears, and the request's own printer is used, or the opened one when
// the request names none.
bool CPrintEngine::DoPrintDlg(ui::Window* parent, print::PrintRequest* dialog, bool noSelectPrinter) {
    state().currentPrinter.clear();
    SetPrinterError(kPrinterErrorNone);

    // The remembered printer, else the default.
    std::unique_ptr<gfx::DC> ic;
    const std::string remembered = print::rememberedPrinter();
    if (!remembered.empty()) {
        ic = print::createInformationContext(remembered);
        if (ic) {
            setCurrentPrinter(remembered);
            SetPrinterError(kPrinterErrorNone);
        } else {
            setCurrentPrinter(remembered);
            SetPrinterError(kPrinterErrorContext, kErrorInvalidPrinterName);
        }
    } else {
        // The default printer is asked for only when no printer is remembered.
        ic = GetDefaultPrinterIC(parent, nullptr, this);
    }
    // Needs the current printer's name, which both branches above have to set first.
    Load();
    if (!ic) {
        ui::messageBox(
            "ERROR: There is no default printer available.\r\n\r\nAt least one printer must be installed for "
            "printer selection to be displayed.",
            RqxGetAppName(), mb::MB_OK | mb::MB_ICONERROR);
        return false;
    }
    // This context only showed that the printer can be opened; the one for printing is made after
    // the choice.
    ic.reset();

    // Drops the request's context, so that the caller cannot print on one left from before.
    const auto failure = [&] {
        dialog->dc.reset();
        return false;
    };
    // A copy, because the dialog changes the shared name whenever the user selects another
    // printer.
    const std::string device = state().currentPrinter;
    print::PrinterSettings devMode = print::printerSettings(device);
    SPrinterCaps caps;
    if (!print::findPrinter(device)) {
        SetPrinterError(kPrinterErrorOpen, kErrorInvalidPrinterName);
        ShowPrinterError(parent);
        return failure();
    }
    // GetPrinterCaps has to run first: it sets the orientation that SetupDevMode copies into the
    // settings. The stored duplex mode is used only if the printer can duplex, and collation is
    // set when the document has more than one page.
    if (!GetPrinterCaps(device, caps) || !SetupDevMode(device, devMode, caps.duplex ? m_nDuplexMode : 0, 1,
                                                       dialog->minPage != dialog->maxPage)) {
        ShowPrinterError(parent);
        return failure();
    }
    print::keepPrinterSettings(device, devMode);

    std::string chosen = device;
    if (!noSelectPrinter) {
        // 0xFFFF marks a range not given yet; the dialog offers the whole document then.
        if (dialog->fromPage == 0xFFFF) dialog->fromPage = dialog->minPage;
        if (dialog->toPage == 0xFFFF) dialog->toPage = dialog->maxPage;
        const ui::DialogTemplate extension = manualDuplexTemplate();
        print::PrintDialog printDialog(*dialog, parent, &extension);
        AttachDialogHook(printDialog);
        if (printDialog.doModal() != ui::IDOK) return failure();
        chosen = dialog->printer;
        setCurrentPrinter(chosen);
        // An empty name means that no PDF printer is known, and it must not match.
        const std::string pdf = print::pdfPrinterName();
        m_bToPdfPrinter = !pdf.empty() && chosen == pdf;
    } else if (dialog->printer.empty()) {
        dialog->printer = chosen;
    } else {
        chosen = dialog->printer;
    }
    print::rememberPrinter(chosen);

    m_bPrintToFile = (dialog->flags & print::pd::kPrintToFile) != 0;
    // Remembered for the next InitPrintDlg.
    state().printToFileDefault = m_bPrintToFile;
    // Without the page-range flag the from and to values are overwritten: a request of 3 to 5 on a
    // 20-page document becomes 1 to 20.
    if (!(dialog->flags & print::pd::kPageNums)) {
        dialog->fromPage = 1;
        dialog->toPage = dialog->maxPage;
    }
    m_nStoredFlags = dialog->flags;

    // The settings are read again for the printer finally chosen, and the duplex mode is taken
    // from them, replacing the one loaded earlier.
    print::PrinterSettings chosenMode = print::printerSettings(chosen);
    m_nDuplexMode = GetDuplexMode(chosenMode);
    std::unique_ptr<gfx::PrintContext> dc = CreatePrinterContext(chosen, chosenMode);
    dialog->dc.reset();
    if (!dc) {
        ShowPrinterError(parent);
        return failure();
    }
    dialog->dc = std::move(dc);
    // Comes after CreatePrinterContext, which may have turned manual duplex into real duplex, so
    // the adjusted values are the ones stored.
    Save();
    return true;
}

bool CPrintEngine::GetPrinterCaps(const std::string& device, SPrinterCaps& caps) {
    setCurrentPrinter(device);
    SetPrinterError(kPrinterErrorNone);
    const auto info = print::findPrinter(device);
    if (!info) {
        SetPrinterError(kPrinterErrorInfo, kErrorInvalidPrinterName);
        return false;
    }
    caps.duplex = info->canDuplex;
    caps.copies = info->canCopies;
    caps.collate = info->canCollate;
    m_bPrinterPortrait = info->defaultOrientation == gfx::Orientation::Portrait;
    // The force settings override what the printer reports. Multi-send wins over single-send: it
    // denies device copies, so the program repeats pages itself, while single-send claims both
    // copies and collation for the device.
    if (m_nForceMultiSend) {
        caps.copies = false;
    } else if (m_nForceSingleSend) {
        caps.copies = true;
        caps.collate = true;
    }
    // A forced duplex ability keeps CreatePrinterContext from refusing a duplex mode.
    if (m_nForceDuplex) caps.duplex = true;
    return true;
}

// Modes 1 and 2 mean long and short edge, and another value means single-sided. The orientation
// comes from the last GetPrinterCaps call, so that call has to be for the same printer.
bool CPrintEngine::SetupDevMode(const std::string& device, print::PrinterSettings& devMode, int duplexMode,
                                int copies, bool collate) {
    setCurrentPrinter(device);
    devMode.duplex = duplexMode == 1   ? gfx::Duplex::LongEdge
                     : duplexMode == 2 ? gfx::Duplex::ShortEdge
                                       : gfx::Duplex::None;
    devMode.copies = copies;
    devMode.collate = collate;
    devMode.orientation = m_bPrinterPortrait ? gfx::Orientation::Portrait : gfx::Orientation::Landscape;
    return true;
}

int CPrintEngine::GetDuplexMode(const print::PrinterSettings& devMode) const {
    // Forced duplex only fills in when the settings name no edge: with none set the mode is 2, but
    // long edge still gives 1.
    int mode = m_nForceDuplex ? 2 : 0;
    if (devMode.duplex == gfx::Duplex::LongEdge) mode = 1;
    if (devMode.duplex == gfx::Duplex::ShortEdge) mode = 2;
    return mode;
}

std::unique_ptr<gfx::PrintContext> CPrintEngine::CreatePrinterContext(const std::string& device,
                                                                      print::PrinterSettings& devMode) {
    setCurrentPrinter(device);
    SetPrinterError(kPrinterErrorNone);
    if (!print::findPrinter(device)) {
        SetPrinterError(kPrinterErrorOpen, kErrorInvalidPrinterName);
        return nullptr;
    }
    SPrinterCaps caps;
    if (!GetPrinterCaps(device, caps)) return nullptr;
    // Swaps manual duplex for the printer's own when the settings allow it and the printer is
    // able. It has to precede the duplex check, and PrintPages then takes its ordinary duplex path
    // without the prompt to reload paper.
    if (m_nManualDuplex && m_nManualToRealDuplex && caps.duplex) {
        m_nDuplexMode = 1;
        m_nManualDuplex = 0;
    }
    if (m_nDuplexMode != 0 && !caps.duplex) {
        SetPrinterError(kPrinterErrorDuplex);
        return nullptr;
    }
    int deviceCopies = 1;
    bool deviceCollate = false;
    // Decides who makes the copies. For 3 collated copies on a printer able to do both, the device
    // gets 3 and the members go back to 1 and 0; otherwise PrintPages would repeat them and 9
    // would come out. If the printer cannot collate, the members keep 3 and the device gets 1.
    if (m_nCopies < 2) {
        m_nCopies = 1;
        m_nCollate = 0;
    } else if (!caps.copies || (m_nCollate && !caps.collate)) {
        // The program sends its own copies.
    } else {
        deviceCopies = m_nCopies;
        deviceCollate = m_nCollate != 0;
        m_nCopies = 1;
        m_nCollate = 0;
    }
    SetupDevMode(device, devMode, m_nDuplexMode, deviceCopies, deviceCollate);
    print::keepPrinterSettings(device, devMode);
    std::unique_ptr<gfx::PrintContext> dc = print::createPrinterContext(device, devMode);
    if (!dc) SetPrinterError(kPrinterErrorContext, kErrorInvalidPrinterName);
    return dc;
}

// Returns 0 once the job is started and 1 otherwise. The cancelled flag is set only when the user
// leaves the save dialog, which is how the caller tells a cancel from a failure.
int CPrintEngine::StartPrintJob(gfx::PrintContext* dc, gfx::DocInfo& doc, int& cancelled) {
    if (m_bPrintToFile) {
        // The job's file is written, so the user names it in a save dialog (which also asks
        // before replacing an existing file), over the window that printed.
        CFileDialogNoMFC file(false, ".prn", nullptr, 0x80006, "Printer Files (*.prn)|*.prn||", m_pJobParent);
        file.SetTitle("Print to file");
        if (file.DoModal() != ui::IDOK) {
            cancelled = 1;
            return 1;
        }
        // Naming an output sends the job to that file. Manual duplex starts a second job, so the
        // dialog then appears for each of the two.
        doc.output = file.GetPathName();
    }
    if (dc->startDoc(doc)) return 0;
    // A job that cannot start is a failure, not the user's cancel: the caller reports it.
    logError("nRes = 0 Last error = " + std::to_string(plat::sys::lastError()), 808,
             "virtual int __thiscall CPrintEngine::StartPrintJob(struct HDC__ *,struct _DOCINFOA &,int &)");
    return 1;
}

int CPrintEngine::EndPrintJob(gfx::PrintContext* dc) {
    constexpr const char* kFunction = "virtual int __thiscall CPrintEngine::EndPrintJob(struct HDC__ *)";
    // The result is held back so that the printer's note is logged whether or not the job ended
    // well.
    const bool ended = dc->endDoc();
    // The printer printed the job otherwise than asked (its PostScript could not be made): the
    // job went out, and the log says why it may look different.
    if (!dc->jobNote().empty()) logError(dc->jobNote(), 825, kFunction);
    if (!ended) logError("EndDoc returned -1 Last error = " + std::to_string(plat::sys::lastError()), 824, kFunction);
    return 0;
}

// Pages count from 1 here, while PreparePage and DrawPage get an index from 0. Returns 0 when the
// page is finished and 1 when drawing or ending it fails.
int CPrintEngine::PrintBandedPage(int page, int backPage, long total, long& pagesDone, int option) {
    constexpr const char* kFunction =
        "virtual int __thiscall CPrintEngine::PrintBandedPage(int,int,long,long &,int)";
    // Has to come before startPage, because a page's orientation cannot change once the page has
    // begun.
    PreparePage(m_hDC, page - 1, option);
    if (!m_hDC->startPage()) {
        logError("StartPage (m_hDC) = 0", 722, kFunction);
        logError("StartPage: nRes = 0 Last error = " + CLogWin32Error().ToString(), 724, kFunction);
    }
    // Set anew for each page, so that a mode left by the previous page's drawing does not carry
    // over.
    m_hDC->setBkMode(gfx::BkMode::Transparent);
    if (!DrawPage(m_hDC, page - 1, backPage, option)) {
        logError("OnPrintPage failed.", 731, kFunction);
        return 1;
    }
    // Lets waiting window messages through, so that a click on the progress dialog's Cancel can
    // reach the flag PrintPages reads after the page.
    PumpMessagesThrottled();
    if (!m_hDC->endPage()) {
        logError("nRes = -1 Last error = " + CLogWin32Error().ToString(), 753, kFunction);
        return 1;
    }
    // Counts finished pages only; the progress handle is null when the print has no parent window.
    ++pagesDone;
    if (m_hProgress) UpdateLongProcessDlg(m_hProgress, static_cast<int>(pagesDone), static_cast<int>(total));
    return 0;
}

int CPrintEngine::PrintBlankPage() {
    constexpr const char* kFunction = "int __thiscall CPrintEngine::PrintBlankPage(void)";
    if (!m_hDC->startPage())
        logError("StartPage nRes = 0 Last error = " + std::to_string(plat::sys::lastError()), 693, kFunction);
    // Neither the restored colour nor the bare move of the pen puts a mark on the sheet.
    const gfx::Color earlier = m_hDC->setBkColor(gfx::rgb(255, 255, 255));
    m_hDC->setBkColor(earlier);
    m_hDC->moveTo(512, 512);
    if (!m_hDC->endPage()) {
        logError("EndPage nRes = -1 Last error = " + std::to_string(plat::sys::lastError()), 705, kFunction);
        return 1;
    }
    return 0;
}

bool CPrintEngine::PrintPage(int page, int back, long total, long& pagesDone, int option, bool& failed,
                             bool& cancelled, const char* failure, int line) {
    // Once a page has failed nothing more is sent, because the flag belongs to the whole run.
    if (!failed) failed = PrintBandedPage(page, back, total, pagesDone, option) != 0;
    // Drawing may have found that fewer pages exist. A posted 3 moves a last page of 20 to 17, and
    // the loops in PrintPages see it because they read the member each time.
    if (int pages = 0; TakePageRangeReduction(&pages)) m_nLastPage -= pages;
    if (failed && failure) logError(failure, line, kPrintPagesSignature);
    return !failed && !cancelled;
}

// Follows the contract of PrintPage for an empty side, but does not count towards the progress.
bool CPrintEngine::PrintBlank(bool& failed, bool& cancelled, const char* failure, int line) {
    if (!failed) failed = PrintBlankPage() != 0;
    if (failed && failure) logError(failure, line, kPrintPagesSignature);
    return !failed && !cancelled;
}

// Prints pages firstPage to lastPage, both included and counted from 1. Returns 1 when the run
// completes and 0 on a cancel or failure. The job is started and ended here only if startJob and
// endJob say so, which lets a caller spread one job over several calls.
int CPrintEngine::PrintPages(ui::Window* parent, const char* title, gfx::PrintContext* dc, int firstPage,
                             int lastPage, int startJob, int endJob, int option) {
    m_hDC = dc;
    m_pJobParent = parent;
    m_nFirstPage = firstPage;
    m_nLastPage = lastPage;
    gfx::DocInfo doc{title ? title : "", ""};
    // The user's Cancel (progress dialog, print-to-file dialog, manual-duplex prompt) ends the
    // run silently; a failure ends it too, but is reported.
    int cancelFlag = 0;
    bool failed = false;
    const auto cancelled = [&] { return cancelFlag != 0; };
    // Used on the normal path and by both handlers below; clearing the handle makes a second call
    // harmless.
    const auto closeProgress = [&] {
        if (m_hProgress) EndLongProcessDlg(m_hProgress, parent);
        m_hProgress = nullptr;
    };
    try {
        if (startJob && StartPrintJob(dc, doc, cancelFlag) != 0) {
            // A start refused because the user cancelled is not a failure and stays unreported.
            if (!cancelled()) {
                failed = true;
                logError("StartPrintJob failed.", 878, kPrintPagesSignature);
            }
        }
        // Collated copies repeat the whole range, others repeat each page: 2 copies of 3 pages go
        // out as 1 2 3 1 2 3 or as 1 1 2 2 3 3.
        const int outer = m_nCollate ? m_nCopies : 1;
        const int inner = m_nCollate ? 1 : m_nCopies;
        // The dialog keeps the address of a local flag, so it has to be closed before this method
        // returns.
        if (parent) m_hProgress = BeginLongProcessDlg(parent, "Printing Progress", &cancelFlag);
        // Serves the progress display only. Pages 3 to 5 in 2 copies give 3 * 2 + 1 = 7, while
        // pages 1 to 5 in 2 copies give 10.
        const long total = static_cast<long>(m_nLastPage - m_nFirstPage + 1) * inner * outer +
                           ((m_nFirstPage > 1 || (m_nFirstPage == 1 && m_nLastPage == 1)) ? 1 : 0);
        long pagesDone = 0;
        bool stop = failed || cancelled();
        bool cancel = false;  // the loops' view of the flag, refreshed after each page
        // Takes a new look at the user's flag after each page, so a cancel takes effect between
        // pages and not within one.
        const auto going = [&](bool ok) {
            cancel = cancelled();
            stop = !ok || failed || cancel;
            return !stop;
        };
        const auto page = [&](int p, int back, const char* failure, int line) {
            return going(PrintPage(p, back, total, pagesDone, option, failed, cancel, failure, line));
        };
        const auto blank = [&](const char* failure, int line) {
            return going(PrintBlank(failed, cancel, failure, line));
        };
        // The first page is fixed, but the count is worked out anew at each use because a
        // reduction can lower the last page during the run.
        const int first = m_nFirstPage;
        const auto count = [&] { return m_nLastPage - first + 1; };

        // Repeating single pages would put two copies of a page on the two sides of one sheet.
        // Pages 1 to 3 in 2 copies go out as 1 2 1 2 3 blank 3 blank.
        if (m_nDuplexMode != 0 && m_nCollate == 0) {
            // Each sheet goes out in all its copies before the next sheet.
            for (int p = first; !stop && p <= m_nLastPage; p += 2) {
                for (int c = 0; !stop && c < m_nCopies; ++c) {
                    if (!page(p, 0, "PrintBandedPage failed", 950)) break;
                    // Tested after the front has printed, so a reduction posted by that page
                    // counts. The blank back makes the next copy start on a new sheet.
                    if (p + 1 > m_nLastPage)
                        blank("PrintBlankPage failed", 974);
                    else
                        page(p + 1, 1, "PrintBandedPage failed", 965);
                }
            }
        } else {
            const bool reverse = m_nManualDuplex && m_nReverseBackPages;
            for (int o = 0; !stop && o < outer; ++o) {
                if (!reverse) {
                    for (int p = first; !stop && p <= m_nLastPage; ++p) {
                        // With manual duplex this pass prints the backs and leaves the fronts for
                        // the second one: of pages 1 to 5 it sends 2 and 4.
                        if (m_nManualDuplex && (p - first) % 2 == 0) continue;
                        const int back = IsDuplexing() && (p - first) % 2 == 1;
                        for (int i = 0; !stop && i < inner; ++i)
                            page(p, back, "PrintBandedPage failed.", 1053);
                    }
                    if (m_nManualDuplex) {
                        // The last front of an odd range needs a blank back, so pages 1 to 5 send
                        // 2, 4 and a blank to match fronts 1, 3 and 5. A single page has no back
                        // pass.
                        if (count() > 1 && count() % 2 == 1)
                            for (int i = 0; !stop && i < inner; ++i) blank("PrintBlankPage failed.", 1069);
                    } else if (!stop && IsDuplexing() && count() % 2 == 1) {
                        // Fills the open back of the last sheet; without it the next collated copy
                        // would begin on that side.
                        blank("PrintBlankPage failed.", 1084);
                    }
                } else {
                    // In reverse order the blank goes first, so pages 1 to 5 send a blank, 4 and
                    // 2.
                    if (count() > 1 && count() % 2 == 1)
                        for (int i = 0; !stop && i < inner; ++i) blank("PrintBlankPage failed", 1000);
                    for (int p = m_nLastPage; !stop && p >= first; --p) {
                        if ((p - first) % 2 == 0) continue;
                        for (int i = 0; !stop && i < inner; ++i) page(p, 1, "PrintBandedPage failed", 1025);
                    }
                }
            }
        }

        // The second pass of manual duplex prints the fronts. A single page skips the prompt and
        // the restart and prints in the job already open.
        if (m_nManualDuplex && !stop) {
            if (count() > 1) {
                // The first job has to end here so that the backs come out before the user is
                // asked to put them back into the tray.
                EndPrintJob(dc);
                if (ui::messageBox("Please remove all the printed pages from the printer's output tray, and "
                                   "return them to the top of the paper tray.",
                                   "Manual Duplex Printing", mb::MB_OKCANCEL) != ui::IDOK)
                    cancelFlag = 1;
                // A second start that the user cancels is kept apart from a failed one, as at the
                // beginning.
                if (!cancelled() && StartPrintJob(dc, doc, cancelFlag) != 0 && !cancelled()) failed = true;
                stop = failed || cancelled();
            }
            // Fronts go out in ascending order whichever way the backs were printed.
            for (int o = 0; !stop && o < outer; ++o) {
                for (int p = first; !stop && p <= m_nLastPage; ++p) {
                    if ((p - first) % 2 == 1) continue;
                    for (int i = 0; !stop && i < inner; ++i) page(p, 0, nullptr, 0);
                }
            }
        }

        // A cancel or failure discards the job even when endJob is 0; otherwise a job with endJob
        // 0 stays open for the caller's next call.
        if (cancelled() || failed)
            dc->abortDoc();
        else if (endJob)
            EndPrintJob(dc);
        closeProgress();
    } catch (CVXException* e) {
        // The exception arrives by pointer, so its text is copied out before it is deleted here.
        char message[2048] = {};
        e->GetErrorMessage(message, sizeof message);
        logError(message, 1128, kPrintPagesSignature);
        delete e;
        ui::messageBox(message, RqxGetAppName(), mb::MB_OK | mb::MB_ICONERROR);
        dc->abortDoc();
        closeProgress();
        return 0;
    } catch (...) {
        ui::messageBox(kUnknownException, RqxGetAppName(), mb::MB_OK | mb::MB_ICONERROR);
        logError(std::string(kUnknownException) + ".", 1135, kPrintPagesSignature);
        dc->abortDoc();
        closeProgress();
        return 0;
    }
    // A cancel outranks a failure, so no message follows the user's own Cancel. Without a parent
    // window the failure goes only to the log.
    if (failed && !cancelled()) {
        logError(kFailedJob, 1169, kPrintPagesSignature);
        if (parent) ui::messageBox(kFailedJob, RqxGetAppName(), mb::MB_OK | mb::MB_ICONERROR);
        return 0;
    }
    return cancelled() ? 0 : 1;
}

int CPrintEngine::GetPrinterErrorText(char* buffer, int size) {
    // Without a usable buffer the call still answers with the error code.
    if (!buffer || size <= 0) return state().lastError;
    const std::string& name = state().currentPrinter;
    const std::string code = "\r\nWindows error code: " + std::to_string(state().lastWindowsError);
    std::string text;
    const auto withName = [&](const char* lead, const std::string& tail) {
        // The name goes in only as far as the buffer allows; the rest follows it.
        std::string t = lead;
        // The fixed text and the tail are counted first: with a size of 100, a lead of 40 and a
        // tail of 25, the name gets 100 - 1 - 65 = 34 characters. A negative room leaves the name
        // out.
        const int room = size - 1 - static_cast<int>(t.size() + tail.size());
        t += name.substr(0, static_cast<std::size_t>(std::max(0, room)));
        return t + tail;
    };
    switch (state().lastError) {
        case kPrinterErrorNoDefault:
            text = "There is no default printer.\r\nPlease select a default printer before trying again.";
            break;
        case kPrinterErrorOpen:
            text = withName("Could not access the selected printer: ", code);
            break;
        case kPrinterErrorInfo:
            text = withName("Could not get information for the selected printer: ", code);
            break;
        case kPrinterErrorProperties:
            text = withName("Could not retrieve properties for the selected printer: ", code);
            break;
        case kPrinterErrorContext:
            text = withName("Could not create device context for the selected printer: ", code);
            break;
        case kPrinterErrorDuplex:
            text = withName(
                "Printer cannot fulfill request for duplexing. Check printer settings through Control Panel: "
                "\"",
                "\"");
            break;
        // Also reached when no error is recorded, so the text makes sense only after a failed
        // call.
        default:
            text =
                "An unknown problem was encountered while printing.\r\nPlease check your printer "
                "configuration "
                "before trying again.";
            break;
    }
    // Cuts at one less than the size to leave a byte for the terminator, which memcpy does not
    // write.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return state().lastError;
}

void CPrintEngine::ShowPrinterError(ui::Window*) {
    char text[1024];
    // Reports the error that is current now, so it has to run before another printer call resets
    // it.
    GetPrinterErrorText(text, sizeof text);
    ui::messageBox(text, RqxGetAppName(), mb::MB_OK | mb::MB_ICONWARNING);
}

int CPrintEngine::GetLastPrinterError() {
    return state().lastError;
}

std::string CPrintEngine::GetCurrentPrinterName() {
    return state().currentPrinter;
}

bool CPrintEngine::RecordPdfPrinterName() {
    return print::recordPdfPrinterName(kPdfPrinterName);
}

void CPrintEngine::PostPageRangeReduction(int pages) {
    // There is room for one reduction: a second post before the first is taken replaces it and
    // does not add to it.
    state().reductionPosted = true;
    state().reductionPages = pages;
}

bool CPrintEngine::TakePageRangeReduction(int* pages) {
    // Reading also clears, so a reduction is applied once. The count is 0 when nothing was posted.
    if (pages) *pages = state().reductionPages;
    const bool posted = state().reductionPosted;
    state().reductionPosted = false;
    state().reductionPages = 0;
    return posted;
}

void CPrintEngine::FillPdfPrintRequest(print::PrintRequest& dialog, std::unique_ptr<gfx::PrintContext> dc) {
    // Starts from an empty request and takes ownership of the context. The range is that of the
    // last PrintPages call, and the flags are those DoPrintDlg stored, or the basic set of
    // InitPrintDlg when none are stored.
    dialog = print::PrintRequest{};
    dialog.dc = std::move(dc);
    dialog.fromPage = m_nFirstPage;
    dialog.toPage = m_nLastPage;
    dialog.flags = m_nStoredFlags ? m_nStoredFlags
                                  : (print::pd::kReturnDC | print::pd::kCollate | print::pd::kNoSelection);
    m_bToPdfPrinter = false;
}
