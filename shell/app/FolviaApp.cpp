#include "shell/app/FolviaApp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "bundle/manager/BundleManager.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/DisplayOptions.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/PubDocController.h"
#include "controllers/core/PubDocUIController.h"
#include "controllers/core/WordIndexManager.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "display/TranscriptOps.h"
#include "docview/ViewerTech.h"
#include "docview/content/DocumentWordSource.h"
#include "exchange/ui/CaseExports.h"
#include "foundation/events/EventDispatcher.h"
#include "foundation/logstartup/ProxyLookup.h"
#include "foundation/logstartup/VXLogInit.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/settings/TxImportLocale.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/OcrText.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "ocr/image/OcrImageText.h"
#include "platform/fs/FileSystem.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/sys/KnownFolders.h"
#include "platform/sys/TempFolders.h"
#include "platform/ui/Application.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "printing/PrintEngine.h"
#include "printing/RtfPrintHandler.h"
#include "printing/TXPrintHandler.h"
#include "printing/controller/PrintController.h"
#include "printstyles/ThemeManager.h"
#include "rtf/RtfReader.h"
#include "shell/app/BasePubMainFrm.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/kit/frame/HelpFile.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "wizardlib/api/DocPropDialogs.h"
#ifdef TESSALY_VIDEO_PANE
#include "video/pane/HistoricalVideoPane.h"
#endif

namespace {

CFolviaApp* g_pCurrentApp = nullptr;

constexpr const char* kAppName = "Scrivex Bundle Viewer";

void run(const std::function<void()>& hook) {
    if (hook) hook();
}

// The exception that escaped a handler of the event loop: a CVXException* is reported to the
// user and freed; the program goes on in every case.
void reportEscapedException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (CVXException* e) {
        ReportVXException(e, nullptr, true);
    } catch (CException* e) {
        ReportMFCException(e);
    } catch (...) {
        ReportUnknownException();
    }
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The extension of a name, its dot included; empty when the last part has none.
std::string extensionOf(const std::string& name) {
    const std::size_t slash = name.find_last_of("\\/");
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return name.substr(dot);
}

bool isAbsoluteName(const std::string& name) {
    return !name.empty() && (name[0] == '\\' || name[0] == '/');
}

std::string joinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

}  // namespace

CFolviaApp::CFolviaApp()
    : m_strProgramFolder(plat::sys::knownFolder(plat::sys::KnownFolder::ProgramFolder)),
      m_frameFactory([] { return std::make_unique<CViewerMainFrame>(); }) {
    g_pCurrentApp = this;
}

CFolviaApp::~CFolviaApp() {
    m_pMainFrame.reset();
    m_pLocale.reset();
    if (g_pCurrentApp == this) g_pCurrentApp = nullptr;
}

CFolviaApp* CFolviaApp::Current() {
    return g_pCurrentApp;
}

bool CFolviaApp::RunSteps(const std::vector<Step>& steps, const char* prefix, bool batchReads) {
    for (const Step& step : steps) {
        m_stepsRun.push_back(std::string(prefix) + std::to_string(step.number) + " " + step.name);
        if (!step.run) continue;
        std::optional<plat::reg::ReadBatch> batch;
        if (batchReads && !step.waitsOnUser) batch.emplace();
        if (!step.run()) return false;
    }
    return true;
}

bool CFolviaApp::InitInstance() {
    // What a run that crashed or was killed left in its temporary folder (decrypted and unpacked
    // copies of the user's files) goes before anything else.
    plat::sys::removeStaleTempFolders();
    return RunSteps(StartSteps(), "start ", true);
}

int CFolviaApp::ExitInstance() {
    // The framework destroys the main frame when it closes, before the exit steps.
    m_pMainFrame.reset();
    RunSteps(ExitSteps(), "exit ", false);
    // Every temporary copy goes with the program, whatever still held one.
    plat::sys::removeProcessTempFolder();
    return 0;
}

std::vector<CFolviaApp::Step> CFolviaApp::StartSteps() {
    return {
        // The common controls, OLE and ActiveX hosting have no counterpart: the window layer
        // provides every control it has.
        {1, "common controls", nullptr},
        {2, "application name", [this] { return m_strAppName = kAppName, true; }},
        {3, "framework start-up",
         [] {
             plat::ui::ensureApplication();
             plat::ui::setExceptionReporter(reportEscapedException);
             return true;
         }},
        {4, "OLE", nullptr},
        {5, "control hosting", nullptr},
        {6, "profile",
         [] {
             SetFrameProfileKey(kViewerProfileKey);
             SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
             return true;
         }},
        {7, "rich edit", nullptr},
        {8, "logging", [this] { return InitLogging(), true; }},
        {9, "PDF printer name",
         [] {
             // The virtual PDF printer joins the printers; without a system printer it is the
             // default, so print and preview work on any desktop.
             CPrintEngine::RecordPdfPrinterName();
             return true;
         }},
        {10, "locale keeper",
         [this] { return m_pLocale = std::make_shared<CTxImportLocale>(2, 1, ""), true; }},
        {11, "help file",
         [] {
             // The help file lies in the installed data folder, found from the program's real
             // folder rather than from the prefix the build was configured with.
             const std::string program = plat::sys::modulePath();
             const std::string folder = program.substr(0, program.find_last_of('/') + 1);
             SetHelpFilePath(joinFolder(folder + TESSALY_DATA_FROM_PROGRAM, kHelpFileName));
             return true;
         }},
        {12, "application manager",
         [] {
             if (CPublisherAppManager* manager = RqxGetAppManager()) manager->m_bViewer = true;
             plat::ui::setDefaultCaption(RqxGetAppName());
             return true;
         }},
        {13, "bundle manager",
         [] {
             if (CBundleManager* bundles = CBundleManager::GetInstance())
                 bundles->SetApplicationDataFolder(RqxGetAppDataFolder());
             // The transcript pages reach the transcript commands through the display's
             // registry; the controller itself lives until exit step 4.
             if (cui::CTxOpsUI* ops = RqxGetTxOpsUI())
                 RegisterTranscriptOps(std::shared_ptr<ITranscriptOps>(ops, [](ITranscriptOps*) {}));
             // The transcript windows get their print handlers through the printing interface.
             RegisterPrintHandlers();
             // Rich edits and printed rich text read RTF through the program's reader; transcript
             // prints draw their cover page through the RTF print handler.
             rtf::RegisterWithWindowLayer();
             CRTFPrintHandler::RegisterAsCoverPart();
#ifdef TESSALY_VIDEO_PANE
             // A transcript's synchronised video plays in the transcripts panel.
             RegisterHistoricalVideoArea();
#endif
             return true;
         }},
        {14, "main frame",
         [this] {
             m_pMainFrame = m_frameFactory ? m_frameFactory() : nullptr;
             if (!m_pMainFrame) return false;
             if (!m_pMainFrame->LoadFrame()) {
                 m_pMainFrame.reset();
                 return false;
             }
             plat::ui::setMainWindow(m_pMainFrame.get());
             return true;
         }},
        {15, "GDI+", nullptr},
        {16, "image library",
         [this] {
             // The portable-exhibit services need no image engine: they are there from here on.
             RegisterPexExhibitFiles();
             // The OCR text of an exhibit image's selection, read from its OCR file.
             RegisterOcrTextForImages();
             // Native-document exhibits give their words to the word index through the
             // document view's content indexer.
             RegisterDocumentWordSource();
             // The document properties command shows the wizard library's dialog.
             RegisterDocPropDialogs(CreateDocPropDialogs());
             // FreeImage's messages become the last image error; the PDF and portable-exhibit
             // plug-ins are registered and their format ids stored.
             StartImageLibrary();
             return run(m_services.startImageLibrary), true;
         }},
        {17, "PDF library", [this] { return run(m_services.startPdfLibrary), true; }},
        {18, "noise words",
         [] {
             if (CSimpleWordIndexManager* words = RqxGetWordIndexManager()) words->LoadNoiseWords();
             return true;
         }},
        {19, "command line",
         [this] {
             // Switches ("-x") have no effect; the first other argument names the file. The
             // desktop and the shell give it in UTF-8; the program's names are Windows-1252.
             m_strCommandLineFile.clear();
             for (const std::string& argument : m_arguments) {
                 if (!argument.empty() && argument[0] == '-') continue;
                 m_strCommandLineFile = plat::fs::fromHost(argument);
                 break;
             }
             return true;
         }},
        {20, "show frame", [this] { return m_pMainFrame->show(), true; }},
        {21, "UseReporterSettings",
         [] {
             COptionsController* options = RqxGetOptionsController();
             CTranscriptDisplayOptions* display = options ? options->GetTranscriptDisplayOptions() : nullptr;
             if (display) SetUseReporterSettings(display->m_bUseReporterSettings);
             return true;
         }},
        {22, "command-line file", [this] { return OpenCommandLineFile(), true; }, true},
        {23, "update frame", [this] { return m_pMainFrame->updateWindow(), true; }},
        {24, "document viewer",
         [this] {
             // The application's own reference on the document-viewing layer (result ignored:
             // a document view that cannot start says so when it is made).
             ViewerTechInit();
             return run(m_services.startDocumentViewer), true;
         }},
        {25, "print controller",
         [this] {
             // The print commands of the windows come alive; the page-setup flags as the viewer
             // sets them.
             cui::SetupPrintController(false, true);
             // The case exporters run through the print controller's export frame.
             RegisterCaseExports();
             return run(m_services.setupPrintController), true;
         }},
        {26, "theme manager",
         [] {
             if (CThemeManager* themes = CThemeManager::GetThemeMgr(0)) themes->m_bSaveHdrFtr = false;
             return true;
         }},
    };
}

std::vector<CFolviaApp::Step> CFolviaApp::ExitSteps() {
    return {
        {1, "theme manager", [] { return CThemeManager::DestroyThemeMgr(true), true; }},
        {2, "word-index manager", [] { return RqxDestroyWordIndexManager(), true; }},
        {3, "bundle manager", [] { return CBundleManager::DestroyInstance(), true; }},
        {4, "transcript operations",
         [] {
             RegisterTranscriptOps(nullptr);
#ifdef TESSALY_VIDEO_PANE
             UnregisterHistoricalVideoArea();
#endif
             RqxDestroyTxOpsUI();
             return true;
         }},
        {5, "print controller",
         [this] {
             RegisterCaseExport(nullptr);
             cui::DestroyPrintController();
             return run(m_services.releasePrintController), true;
         }},
        {6, "document UI controller",
         [this] {
             run(m_services.releaseDocUiController);
             RqxDestroyPubDocUIController();
             return true;
         }},
        {7, "document controller",
         [this] {
             run(m_services.releaseDocController);
             RqxDestroyPubDocController();
             return true;
         }},
        {8, "options controller", [] { return RqxDestroyOptionsController(), true; }},
        {9, "proxy configuration", [] { return CProxyLookup::FreeProxyInfo(), true; }},
        {10, "application manager", [] { return RqxDestroyAppManager(), true; }},
        {11, "GDI+", nullptr},
        {12, "image library",
         [this] {
             run(m_services.releaseImageLibrary);
             // The library's release hands back the plain exhibit services; at exit none stay.
             ReleaseImageLibrary();
             RegisterExhibitFiles(nullptr);
             RegisterImageOcrText(nullptr);
             RegisterDocPropDialogs(nullptr);
             return true;
         }},
        {13, "document viewer",
         [this] {
             run(m_services.releaseDocumentViewer);
             ViewerTechDeInit();
             return true;
         }},
        {14, "event dispatcher", [] { return CEventDispatcher::DestroyInstance(), true; }},
        {15, "locale keeper", [this] { return m_pLocale.reset(), true; }},
        {16, "logger", [] { return CVXLogger::Destroy(), true; }},
        {17, "UI toolkit", nullptr},
    };
}

void CFolviaApp::InitLogging() {
    CVXLogInit init(m_strAppName.c_str(), kViewerVersion, kViewerNotice, "Folvia.log", "TZLogLevel.xml",
                    kSuiteLogSubFolder, true, true, 20971520, 5, true);
    const int result = init.Startup();
    if (result == 0) return;
    if (result == 1 || result == 2) {
        init.ShowStartupFailure(result);
        return;
    }
    char text[2048];
    std::snprintf(text, sizeof text, "Failed (error: %d) to create log file %s.\nLogging will be disabled.",
                  result, init.GetLogFile().c_str());
    plat::msgbox::show(text, "", plat::msgbox::MB_OK);
}

void CFolviaApp::OpenCommandLineFile() {
    const std::string& name = m_strCommandLineFile;
    if (name.empty() || !m_pMainFrame) return;
    const std::string extension = upper(extensionOf(name));
    if (extension != ".PTZ" && extension != ".PTX" && extension != ".PEX" && extension != ".EXE") return;
    try {
        std::string path;
        if (isAbsoluteName(name)) {
            path = name;
        } else {
            // The current folder first, as the host's programs do, then the program's folder.
            const std::string inCurrent = joinFolder(plat::fs::currentDirectory(), name);
            path = plat::fs::exists(inCurrent) ? inCurrent : joinFolder(m_strProgramFolder, name);
        }
        if (!plat::fs::exists(path)) return;
        // The name as the disk spells it (letter case), still in the program's code page.
        const std::optional<std::string> host = plat::fs::hostPath(path);
        m_pMainFrame->OpenFileFromCommandLine(host ? plat::fs::fromHost(*host) : path);
    } catch (CVXException* e) {
        VXLogPPWarnF("%s\tFolvia 228 CFolviaApp::InitInstance", e->GetDevString().c_str());
        e->Delete();
    }
}

plat::ui::Window* GetMainWndHandle() {
    return plat::ui::mainWindow();
}

plat::ui::Window* GetMainFrameWnd() {
    return GetMainWndHandle();
}

const char* GetProductRegistryKey() {
    return kOrvikZevudezirSettingsKey;
}
