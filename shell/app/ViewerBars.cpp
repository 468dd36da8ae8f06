/*
 * Connects the viewer's menu and its bundle tool bar to the bundle-level commands. The
 * constructors register one handler per command id and, for commands that can be grey, an update
 * handler that takes a fresh snapshot of the open bundle and asks the rules for the state and its
 * reason. The handlers pass the work on: opening goes to the main frame, saving to the transcript
 * operations object, and the rest to dialogs or the desktop. The properties command is shared, so
 * the menu and the tool bar both end in OnBundleProperties.
 */
#include "shell/app/ViewerBars.h"

#include <optional>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXLogger.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "printing/options/CoverPagePreviewDlg.h"
#include "printstyles/CompanyInfo.h"
#include "printstyles/ThemeManager.h"
#include "shell/app/BundlePropertiesDlg.h"
#include "shell/app/DisplayOptionsWizard.h"
#include "shell/app/ViewerCommandRules.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/kit/frame/ShellIds.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;

namespace {

// Every kind the command opens comes first, so that the user sees all of them at once; each
// kind follows on its own.
constexpr const char* kOpenFilter =
    "All Viewer Files (*.ptz, *.ptx, *.exe, *.pex, bundle.xml)|*.ptz;*.ptx;*.exe;*.pex;bundle.xml|"
    "Scrivex Bundle (*.ptz)|*.ptz|Scrivex File (*.ptx, *.exe)|*.ptx;*.exe|Portable Exhibit File "
    "(*.pex)|*.pex|Bundle Folder (bundle.xml)|bundle.xml||";
constexpr unsigned kExplorer = 0x80000;

// Applies a rule's state; a waiting command gives its reason, which the status bar and the
// item's or button's tip show while it is grey.
void apply(ui::CommandUI& cmd, const SViewerCommandState& state) {
    // An empty reason leaves the prompt untouched, so an enabled command keeps the help text it
    // already has.
    cmd.enable(state.enabled);
    if (!state.reason.empty()) cmd.setPrompt(state.reason);
}

// The scheduling address a single-file bundle's first transcript carries; empty when none.
std::string firstTranscriptSchedulingAddress(CBundleManager& bundles, CPubBundle& bundle) {
    CPubBundleEnumerator<CPubBundleTranscript>& transcripts = bundle.GetTranscriptIterator();
    // The enumerator comes by reference from the bundle and may stand anywhere after earlier use,
    // so it is rewound before the first transcript is read.
    transcripts.Reset();
    CPubBundleTranscript first;
    if (!transcripts.Next(first)) return std::string();
    const std::string path =
        bundles.GetTranscriptPath(CContentId(CContentId::kindTranscript, first.m_strGUID));
    // A session manager of its own keeps this short look into the file apart from the sessions the
    // pages use.
    CTXSessionMgr sessions;
    CTXFile* session = sessions.OpenSession(path.c_str(), nullptr);
    if (!session) return std::string();
    CTXAuxData aux;
    std::uint16_t mark = 0;
    // Without a theme manager nothing is read and the address is taken from the freshly made data.
    // The data is a local object, so it can still be read after the session is closed below.
    if (CThemeManager* themes = CThemeManager::GetThemeMgr(0)) session->ReadAuxData(*themes, aux, mark);
    sessions.CloseSession(session);
    return aux.m_strCompanySchedulePage;
}

}  // namespace

CViewerMenuBar::CViewerMenuBar(CViewerMainFrame& frame) : m_frame(frame) {
    onCommand(ID_FILE_OPEN_BUNDLE, [this] { OnOpen(); });
    onUpdate(ID_FILE_OPEN_BUNDLE, [](ui::CommandUI& cmd) { cmd.enable(); });
    // The menu entry and the tool bar's button are separate ids with the same package format, so
    // both run the same save and are grey under the same rule.
    const std::pair<int, int> formats[] = {{ID_SAVE_BUNDLE_SCRIVEX, CBundleSaveAsDlg::kPackage},
                                           {ID_SAVE_BUNDLE_BUTTON, CBundleSaveAsDlg::kPackage},
                                           {ID_SAVE_BUNDLE_ZEVUDEZIR4, CBundleSaveAsDlg::kBundle4},
                                           {ID_SAVE_BUNDLE_SBF, CBundleSaveAsDlg::kSbf},
                                           {ID_SAVE_BUNDLE_MDB, CBundleSaveAsDlg::kMdb}};
    for (const auto& entry : formats) {
        // The format is copied out of the loop's entry and captured by value, because the handlers
        // run long after the constructor and its local table are gone.
        const int format = entry.second;
        onCommand(entry.first, [this, format] { OnSaveBundleAs(format); });
        onUpdate(entry.first, [format](ui::CommandUI& cmd) {
            apply(cmd, SaveBundleAsState(TakeBundleSnapshot(), format));
        });
    }
    onCommand(ID_TOOLS_OPTIONS, [this] { OnOptions(); });
    onCommand(ID_TOOLS_SCHEDULE_REPORTER, [this] { OnScheduleCourtReporter(); });
    onCommand(ID_BUNDLE_PROPERTIES, [this] { OnBundleProperties(m_frame); });
    onUpdate(ID_BUNDLE_PROPERTIES,
             [](ui::CommandUI& cmd) { apply(cmd, BundlePropertiesState(TakeBundleSnapshot())); });
    onCommand(ID_VIEW_BUNDLE_COVER, [this] { OnBundleCoverPage(); });
    onUpdate(ID_VIEW_BUNDLE_COVER,
             [](ui::CommandUI& cmd) { apply(cmd, BundleCoverPageState(TakeBundleSnapshot())); });
}

// Asks for a file and loads it through the frame. The path is stored before the load, so after a
// failed load the frame's path names the refused file while the earlier bundle is still open.
void CViewerMenuBar::OnOpen() {
    ui::FileDialog dialog(
        true, std::string(), std::string(),
        kExplorer | ui::ofn::kFileMustExist | ui::ofn::kPathMustExist | ui::ofn::kHideReadOnly, kOpenFilter,
        &m_frame);
    if (dialog.doModal() != ui::IDOK) return;
    m_frame.SetPath(dialog.pathName());
    if (!m_frame.isCreated()) return;
    // A file that did not open leaves what was open, and shows no cover page again.
    if (!m_frame.LoadViewerFile()) return;
    CBundleManager* bundles = CBundleManager::GetInstance();
    // The current bundle is asked only after the load, when it is the one just opened; asked
    // earlier it would answer for the bundle being replaced.
    if (bundles && bundles->GetCurrentBundle()->GetShowCoverPage()) m_frame.ShowBundleCoverPage();
}

void CViewerMenuBar::OnSaveBundleAs(int format) {
    // The content id with kind -1 and no text names no single item, as the command concerns the
    // whole bundle. Nothing happens while the operations object does not exist.
    if (cui::CTxOpsUI* ops = RqxGetTxOpsUI())
        ops->SaveBundleAs(format, CContentId(-1, std::string()), nullptr, true);
}

void CViewerMenuBar::OnOptions() {
    CDisplayOptionsWizard options(&m_frame);
    options.Run();
}

void CViewerMenuBar::OnBundleCoverPage() {
    CBundleManager* bundles = CBundleManager::GetInstance();
    ::ShowBundleCoverPage(&m_frame, bundles ? bundles->GetCurrentBundle() : nullptr);
}

void CViewerMenuBar::OnScheduleCourtReporter() {
    // The address from the settings is the starting value. A bundle with a path may replace it
    // with its publisher's page, a single-file bundle with the address in its first transcript; an
    // empty one never replaces it. So a lone transcript without an address still opens the one
    // from the settings.
    std::string address = SSchedulingService::Read().address;
    if (CBundleManager* bundles = CBundleManager::GetInstance()) {
        CPubBundle* bundle = bundles->GetCurrentBundle();
        if (bundles->HasBundlePath()) {
            if (!bundle->GetPublisher().m_strSchedulingPage.empty())
                address = bundle->GetPublisher().m_strSchedulingPage;
        } else if (bundle->IsSingleFile()) {
            const std::string own = firstTranscriptSchedulingAddress(*bundles, *bundle);
            if (!own.empty()) address = own;
        }
    }
    const std::optional<std::string> accepted = AcceptSchedulingAddress(address);
    if (!accepted) {
        VXLogPPWarnF("The scheduling address %s is not a web address; not opened", address.c_str());
        return;
    }
    ReportDesktopOpenFailure(*accepted, OpenWithDesktop(*accepted));
}

void OnBundleProperties(CViewerMainFrame& frame) {
    CBundleManager* bundles = CBundleManager::GetInstance();
    if (!bundles) return;
    // A bundle without a path has no properties of its own to show, so the command is sent on to
    // the frame as the one for the selected item.
    if (!bundles->HasBundlePath()) {
        ui::sendCommand(frame, ID_EDIT_PROPERTIES);
        return;
    }
    CPubBundle* bundle = bundles->GetCurrentBundle();
    CBundlePropertiesDlg properties(bundle, &frame);
    // The dialog is given the bundle itself; the bundle's XML is written only after OK, and any
    // other way out saves nothing.
    if (properties.doModal() == ui::IDOK) bundle->SaveXML();
}

CViewerBundleToolbar::CViewerBundleToolbar(CViewerMainFrame& frame) : ui::ToolBar(&frame), m_frame(frame) {
    Subscribe(25000, 21);
    Subscribe(25000, 22);
    onCommand(ID_BUNDLE_PROPERTIES, [this] { OnBundleProperties(m_frame); });
    onUpdate(ID_BUNDLE_PROPERTIES,
             [](ui::CommandUI& cmd) { apply(cmd, BundlePropertiesState(TakeBundleSnapshot())); });
}

// The steps build on each other: the bar must exist before its buttons are loaded, and the buttons
// before they are styled and named. The first failure answers false, and the caller then drops the
// bar.
bool CViewerBundleToolbar::Create() {
    if (!createBar()) return false;
    if (!loadToolBar(IDR_BUNDLE_TOOLBAR)) return false;
    // Each button is set to show its caption beside the icon; the captions given below rely on
    // that style.
    for (ui::ToolControl control : controls()) control.setStyle(ui::ToolStyle::IconAndCaption);
    control(ID_BUNDLE_PROPERTIES).setTooltip("Bundle Properties");
    control(ID_BUNDLE_PROPERTIES).setCaption("Properties");
    control(ID_SAVE_BUNDLE_BUTTON).setCaption("Save As");
    control(ID_SAVE_BUNDLE_BUTTON).setTooltip("Save Bundle As");
    return true;
}
