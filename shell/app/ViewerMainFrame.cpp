/*
 * Runs the viewer's main window: it opens bundles, transcripts and portable exhibits, shows their
 * pages and decides the state of menu commands that nothing else answers. LoadViewerFile takes the
 * path stored in the frame and chooses the route by file name. A single transcript or exhibit is
 * read first and then shown through ShowInNewBundle, which lets the old bundle go only once the
 * new page exists. Pages come from OpenContent, also when an event from the navigation pane asks
 * for one. The frame owns the temporary copies its transcript pages read, so pages must close
 * before the copies are replaced.
 */
#include "shell/app/ViewerMainFrame.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <typeinfo>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "bundle/model/PubBundleExhibitItem.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/DisplayOptions.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/PubDocController.h"
#include "controllers/core/TranscriptInfo.h"
#include "controllers/core/UnlockTranscript.h"
#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "display/documents/DocPageWnd.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "display/transcript/TranscriptUIWnd.h"
#include "foundation/files/ScopeGuard.h"
#include "foundation/files/TempFile.h"
#include "foundation/settings/OsVersion.h"
#include "images/exhibits/ExhibitFiles.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Input.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/MdiArea.h"
#include "printing/options/CoverPagePreviewDlg.h"
#include "printstyles/ThemeManager.h"
#include "shell/app/ConsentDlg.h"
#include "shell/app/ViewerAboutBoxDlg.h"
#include "shell/app/ViewerBars.h"
#include "shell/app/ViewerCommandRules.h"
#include "shell/app/ViewerResources.h"
#include "shell/app/navpane/NavigationPaneFactory.h"
#include "shell/kit/frame/FrameFurniture.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "shell/kit/frame/ShellEvents.h"
#include "shell/kit/frame/ShellIds.h"
#include "shell/kit/frame/TabPage.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"

namespace ui = plat::ui;

// These ids are used twice: the constructor gives each a handler that disables it, and onCmdMsg
// looks here to learn whether a disabled command may be given a reason.
const int kViewerCatchAllCommandIds[27] = {33059, 32790, 32791, 32792, 32793, 32814, 32815, 32798, 32816,
                                           32797, 32975, 32976, 32977, 32978, 32980, 32979, 33026, 33027,
                                           33028, 33038, 32848, 32845, 57634, 33055, 32846, 32847, 33088};

namespace {

constexpr const char* kLoadFailure = "Unable to load file %s in CViewerMainFrame::LoadViewerFile()";
constexpr const char* kBundleNotOpened = "The bundle %s could not be opened";
constexpr const char* kNotATranscript = "The selected file can not be opened as a transcript.";
constexpr const char* kTranscriptMissing = "The transcript file is damaged or missing.";
constexpr const char* kDocumentMissing = "The document file is damaged or missing.";
constexpr const char* kExhibitsWaiting = "Portable exhibits can not be opened in this version.";
constexpr const char* kCouldNotOpen = "Could not open content file.";

std::unique_ptr<ui::Window> programPane(CViewerMainFrame& frame) {
    return CreateViewerNavigationPane(&frame, &frame);
}

CViewerMainFrame::PaneFactory& paneFactory() {
    // The factory is created at first use and shared by all frames, so SetPaneFactory can replace
    // it before any frame exists.
    static CViewerMainFrame::PaneFactory factory = programPane;
    return factory;
}

std::string formatted(const char* format, const std::string& value) {
    // The first call only measures, the second writes. "The bundle %s could not be opened" with
    // "a.ptz" needs 36 characters, so 37 are reserved for the closing zero and one is dropped
    // again. The format must hold exactly one %s; if measuring fails the result is empty.
    const int size = std::snprintf(nullptr, 0, format, value.c_str());
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value.c_str());
    text.resize(text.size() - 1);
    return text;
}

std::string extensionWithoutDot(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder: "/v1.2/readme" has no extension,
    // "/v1.2/a.ptx" has "ptx".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return path.substr(dot + 1);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool useReporterSettingsOption() {
    COptionsController* options = RqxGetOptionsController();
    CTranscriptDisplayOptions* display = options ? options->GetTranscriptDisplayOptions() : nullptr;
    // When the options are not available the answer is false, so callers need no check of their
    // own.
    return display && display->m_bUseReporterSettings;
}

CPubBundle* currentBundle() {
    CBundleManager* bundles = CBundleManager::GetInstance();
    return bundles ? bundles->GetCurrentBundle() : nullptr;
}

}  // namespace

CViewerMainFrame::CViewerMainFrame() : m_pAuxData(std::make_unique<CTXAuxData>()) {
    Subscribe(COpenTxEvent::kCategory, COpenTxEvent::kCode);
    Subscribe(9400, 37);
    // FireNavPaneAction sends this event; the frame is registered as its source here, before any
    // panel can be addressed.
    RegisterProducer(CNavPaneActionEvent::kCategory, CNavPaneActionEvent::kCode);
    // These handlers disable without a prompt; onCmdMsg sees the missing prompt and adds the
    // reason afterwards.
    for (int id : kViewerCatchAllCommandIds) {
        onUpdate(id, [](ui::CommandUI& cmd) {
            VXLogPPDebugF("OnUpdateCatchAll - ID: %d\n", cmd.id);
            cmd.enable(false);
        });
    }
    // Video Player starts checked in the menu resource. When neither a transcript page nor the
    // transcript tree answers for it (a document page or the Documents panel in front), nothing
    // plays: grey and unchecked, with the reason.
    onUpdate(ID_VIEW_VIDEO_PLAYER, [](ui::CommandUI& cmd) {
        cmd.enable(false);
        cmd.setCheck(false);
        cmd.setPrompt(ViewerUnavailableReason(ID_VIEW_VIDEO_PLAYER));
    });
    onUpdate(ID_SAVE_BUNDLE_TVX, [](ui::CommandUI& cmd) {
        const SViewerCommandState state = SaveBundleAsTvxState(TakeBundleSnapshot());
        cmd.enable(state.enabled);
        if (!state.reason.empty()) cmd.setPrompt(state.reason);
    });
    onCommand(ID_SAVE_BUNDLE_TVX, [this] { OnSaveBundleAsTvx(); });
    onCommand(ID_APP_ABOUT, [this] { OnAbout(); });
    onCommand(ID_HELP_CONTENTS, [this] { OnHelpContents(); });
    onCommand(ID_HELP_PRIVACY, [this] { OnPrivacyStatement(); });
    // The message's first parameter is the address of a content id that the handler fills in; the
    // sender owns it and keeps it alive until the answer returns.
    onMessage(WM_CURRENT_TRANSCRIPT_QUERY, [this](std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
        return OnCurrentTranscriptQuery(reinterpret_cast<CContentId*>(wParam));
    });
}

CViewerMainFrame::~CViewerMainFrame() {
    // The pages read the temporary transcript files: they go first.
    for (ui::MdiChild* page : GetPages()) page->destroy();
}

// Lets the base route the message, then completes the answer for state queries only. A command
// disabled without a prompt gets its reason. One that no update handler took is left alone if some
// handler would run it, and otherwise greyed, provided there is a reason to show.
bool CViewerMainFrame::onCmdMsg(ui::CommandMessage& msg) {
    const bool handled = CBasePubMainFrm::onCmdMsg(msg);
    ui::CommandUI* state = msg.update;
    // Real commands carry no state object, and probes only ask whether a handler exists; adding
    // anything to either would change their meaning.
    if (state == nullptr || msg.probe) return handled;
    const bool catchAll =
        std::find(std::begin(kViewerCatchAllCommandIds), std::end(kViewerCatchAllCommandIds), msg.id) !=
            std::end(kViewerCatchAllCommandIds) ||
        std::find(std::begin(kCatchAllCommandIds), std::end(kCatchAllCommandIds), msg.id) !=
            std::end(kCatchAllCommandIds);
    if (handled) {
        // A prompt already set by a more specific handler is kept; only the silent disabling of
        // the two catch-all lists is explained here.
        if (catchAll && !state->enabled && !state->prompt) {
            const std::string reason = ViewerUnavailableReason(msg.id);
            if (!reason.empty()) state->setPrompt(reason);
        }
        return true;
    }
    // No update handler: a command someone handles is enabled by its handler's presence.
    ui::CommandMessage probe{msg.id, msg.code, nullptr, true};
    // False leaves the state as the framework sets it for a command that has a handler.
    if (CBasePubMainFrm::onCmdMsg(probe)) return false;
    const std::string reason = ViewerUnavailableReason(msg.id);
    if (reason.empty()) return false;
    state->enable(false);
    state->setPrompt(reason);
    return true;
}

void CViewerMainFrame::SetPaneFactory(PaneFactory factory) {
    // An empty factory restores the program's own pane, so the stored factory is never empty.
    paneFactory() = factory ? std::move(factory) : PaneFactory(programPane);
}

int CViewerMainFrame::GetMenuResourceId() const {
    return IDR_MAINFRAME;
}

std::unique_ptr<ui::MenuBar> CViewerMainFrame::CreateMenuBar() {
    return std::make_unique<CViewerMenuBar>(*this);
}

int CViewerMainFrame::OnCreateFrame() {
    // The resources are registered before the base creates the window, since the menu it builds is
    // named by a resource id.
    RegisterViewerResources();
    if (CBasePubMainFrm::OnCreateFrame() == -1) return -1;
    if (!menuBar()) return -1;
    // The bar is created while still owned here; if that fails it is destroyed on return and the
    // frame never holds a half-made bar.
    auto bar = std::make_unique<CViewerBundleToolbar>(*this);
    if (!bar->Create()) return -1;
    addToolBar(std::move(bar));
    setAccelerators(IDR_MAINFRAME);
    UpdateFrameTitle();
    // The layout is worked out once more now that the tool bar has been added and takes its space.
    recalcLayout();
    return 0;
}

void CViewerMainFrame::UpdateFrameTitle() {
    CPublisherAppManager* manager = RqxGetAppManager();
    const char* title = manager ? manager->GetFrameTitle() : nullptr;
    // A transcript or exhibit opened on its own sits in a bundle without name or file: the title
    // names the page shown, as its tab does.
    const CPubBundle* bundle = currentBundle();
    // There may be no MDI area or active page yet, as this also runs while the frame is being
    // created; the bundle's title or the program's name is then used.
    const ui::MdiChild* page = mdiArea() ? mdiArea()->activeChild() : nullptr;
    if (bundle && bundle->IsSingleFile() && page && !page->caption().empty()) {
        // With a page captioned "Smith" the title reads "Smith - " followed by the program's name.
        setText(page->caption() + " - " + RqxGetAppName());
        return;
    }
    setText(title && *title ? title : RqxGetAppName());
}

bool CViewerMainFrame::onDockPaneNotify(int notification, ui::DockPane& pane) {
    // The pane's content is made on its first showing, as long as no load has been tried:
    // LoadViewerFile sets the flag before it knows the outcome, so a failed load counts too.
    if (notification != ui::kPaneShown || m_bFileLoaded) return false;
    if (pane.isAttached() || pane.id() != ID_NAVIGATION_PANE) return true;
    // A pane the frame already has is kept, so a second notification does not build another.
    if (!GetNavigationPane() && paneFactory()) SetNavigationPane(paneFactory()(*this));
    pane.setMinTrackWidth(kCollapsedPaneWidth);
    return true;
}

void CViewerMainFrame::OpenFileFromCommandLine(const std::string& path) {
    // The path is kept even when the window does not exist yet; loading needs the window and is
    // skipped in that case.
    m_strPath = path;
    if (!isCreated()) return;
    if (!LoadViewerFile()) return;
    CPubBundle* bundle = currentBundle();
    if (bundle && bundle->GetShowCoverPage()) ShowBundleCoverPage();
}

void CViewerMainFrame::FireNavPaneAction(int panel, int action) {
    // The event lives on the stack for the length of this call, so a listener must copy what it
    // wants to keep.
    CNavPaneActionEvent event(panel, action);
    Fire(&event);
}

void CViewerMainFrame::SetTabFlags(unsigned flags) {
    if (CTzTabWnd* tabs = GetTabClient()) tabs->SetFlags(flags);
}

bool CViewerMainFrame::IsPaneCollapsed() const {
    // The remembered width doubles as the mark of the collapsed state: 0 means the pane stands at
    // its full width.
    return dockPane() && GetRememberedPaneWidth() != 0;
}

bool CViewerMainFrame::LoadViewerFile() {
    m_bFileLoaded = true;
    const bool opened = OpenChosenFile();
    // The title is refreshed after failure as well as success, because it is derived from whatever
    // is open now.
    UpdateFrameTitle();
    return opened;
}

// What is open stays open until the chosen file is known good: a bundle read, a transcript
// unlocked, read, accepted and shown in its page, an exhibit read and shown in its page. A file
// that cannot be opened or shown, or that the user declines at any prompt, leaves the open
// bundle, its trees, tabs and pages as they were.
bool CViewerMainFrame::OpenChosenFile() {
    const std::string extension = extensionWithoutDot(m_strPath);
    const auto is = [&extension](const char* wanted) { return plat::text::equalNoCase(extension, wanted); };
    // A bundle folder is recognised by its whole file name, any other XML file is not. Letter case
    // does not matter in either test.
    if (is("PTZ") || plat::text::equalNoCase(fileNameOf(m_strPath), "BUNDLE.XML")) {
        CBundleManager* bundles = CBundleManager::GetInstance();
        // The callback runs inside LoadBundle, once the new bundle has been read and before the
        // old one goes. A file that cannot be read fails earlier, so no page has been closed by
        // then.
        const bool loaded = bundles && bundles->LoadBundle(m_strPath, [this] {
            // The new bundle is read: the pages of the open one close before it goes.
            OnCloseAll();
            // A single file shown before may have left the pane narrow; a bundle is browsed
            // through its trees, so the pane gets its width back.
            if (GetNavigationPane() && IsPaneCollapsed()) RestorePane();
            SetTabFlags(kBundleTabFlags);
        });
        if (!loaded) {
            VXLogPPErrorF("%s\tViewerMainFrm 230 CViewerMainFrame::LoadViewerFile",
                          formatted(kLoadFailure, m_strPath).c_str());
            // Whether the file came through Open or the command line, the user hears why
            // nothing changed.
            const std::string reason = bundles ? bundles->GetLoadFailure() : std::string();
            ui::messageBox(formatted(kBundleNotOpened, fileNameOf(m_strPath)) +
                               (reason.empty() ? std::string(".") : ": " + reason + "."),
                           std::string(), plat::msgbox::MB_OK | plat::msgbox::MB_ICONERROR);
            return false;
        }
        // The panels are set from the counts of the current bundle, so this must follow the load.
        SetUpPanelsForCurrentBundle();
        return true;
    }
    if (is("PTX") || is("EXE")) {
        std::unique_ptr<SPreparedTranscript> prepared;
        try {
            prepared = PrepareTranscript();
        } catch (CVXException* e) {
            // A damaged file, or one of another kind under a transcript's name, is refused with
            // the reason: the user hears it whether the file came through Open or the command line.
            VXLogPPWarnF("%s\tViewerMainFrm 261 CViewerMainFrame::LoadViewerFile", e->GetDevString().c_str());
            ReportVXException(e, nullptr, true);
            return false;
        }
        // Null means the preparation ended without an exception but gave nothing to show, for
        // instance because the user declined. Nothing open has been touched.
        if (!prepared) return false;
        return ShowTranscript(std::move(prepared));
    }
    if (is("PEX")) return LoadPortableExhibit();
    ui::messageBox(kNotATranscript);
    return false;
}

// Shows one item in a bundle made for it, in two callbacks run by TryNewBundle. The first adds the
// item and opens its page, and its answer decides whether the new bundle stays; the second closes
// the old pages and runs beforeSwitch just before the old bundle goes. The callbacks use the
// locals of this call by reference, so they must not outlive it.
bool CViewerMainFrame::ShowInNewBundle(int kind, const CContentId& id,
                                       const std::function<void(CPubBundle&)>& add,
                                       const std::function<void()>& beforeSwitch) {
    CBundleManager* bundles = CBundleManager::GetInstance();
    if (!bundles) return false;
    // Tells two failures apart: once the first callback has run, the page's own failure has been
    // dealt with in OpenContent, and a second message here would repeat it.
    bool tried = false;
    ui::MdiChild* page = nullptr;
    const bool shown = bundles->TryNewBundle(
        [&] {
            tried = true;
            add(*bundles->GetCurrentBundle());
            // A page of its own even where the open bundle shows content of the same id: that
            // page closes with its bundle.
            page = OpenContent(kind, id, true);
            return page != nullptr;
        },
        [&] {
            // The open bundle's pages read its files: they close before it goes.
            CloseAllPagesBut(page);
            // The caller's step comes after the old pages have closed, which is what allows it to
            // replace files those pages were reading.
            if (beforeSwitch) beforeSwitch();
        });
    if (!shown && !tried) {
        VXLogPPErrorF("%s\tViewerMainFrm 261 CViewerMainFrame::LoadViewerFile",
                      formatted(kLoadFailure, m_strPath).c_str());
        ui::messageBox(kCouldNotOpen);
    }
    return shown;
}

// Panel 0 holds the transcripts and panel 1 the exhibits. With 3 transcripts and no exhibits,
// panel 1 is hidden, panel 0 selected and shown; with 2 exhibits and no transcripts, panel 1 is
// shown, panel 0 hidden and panel 1 selected.
void CViewerMainFrame::SetUpPanelsForCurrentBundle() {
    CPubBundle* bundle = currentBundle();
    const bool hasExhibits = bundle && bundle->GetPortableExhibitCount() > 0;
    const bool hasTranscripts = bundle && bundle->GetTranscriptCount() > 0;
    if (!hasExhibits) {
        FireNavPaneAction(1, CNavPaneActionEvent::actionHide);
        FireNavPaneAction(0, CNavPaneActionEvent::actionSelect);
    } else {
        FireNavPaneAction(1, CNavPaneActionEvent::actionShow);
    }
    if (!hasTranscripts) {
        FireNavPaneAction(0, CNavPaneActionEvent::actionHide);
        FireNavPaneAction(1, CNavPaneActionEvent::actionSelect);
    } else {
        FireNavPaneAction(0, CNavPaneActionEvent::actionShow);
    }
}

// Does all that can fail or be declined before anything open is touched: copying, unlocking,
// reading and the consent. It answers null when the user declines or the readable copy cannot be
// opened, and may throw a CVXException pointer, which OpenChosenFile catches.
std::unique_ptr<CViewerMainFrame::SPreparedTranscript> CViewerMainFrame::PrepareTranscript() {
    SetUseReporterSettings(useReporterSettingsOption());
    // The reporter setting is process-wide, so the guard switches it off on every early return and
    // on an exception.
    ScopeGuard clearReporterSettings([] { SetUseReporterSettings(false); });
    // New copies, in the process's private temporary folder: the pages still open read the
    // frame's present ones. Declined or failed, the copies go with this object.
    auto prepared = std::make_unique<SPreparedTranscript>();
    prepared->tempCopy = std::make_unique<CTempFile>(m_strPath.c_str(), true);
    prepared->readableCopy = std::make_unique<CTempFile>(true);
    prepared->readablePath = prepared->readableCopy->GetPath();
    // False only when the user cancelled the password prompt: nothing to say.
    if (!IsTranscriptUnlocked(m_strPath, prepared->readablePath, nullptr, true, nullptr)) return nullptr;
    // A transcript without password is its own readable copy: the page reads the frame's copy of
    // it, so that the chosen file stays as it is.
    if (prepared->readablePath == m_strPath) prepared->readablePath = prepared->tempCopy->GetPath();

    // The splash text or the electronic-signature consent is accepted before anything closes.
    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    // The session is opened on the readable copy, not on the chosen file, which may be locked by a
    // password.
    CTXFile* session = sessions ? sessions->OpenSession(prepared->readablePath.c_str(), nullptr) : nullptr;
    if (!session) {
        VXLogPPError(formatted(kLoadFailure, m_strPath).c_str());
        return nullptr;
    }
    const auto aux = std::make_unique<CTXAuxData>();
    {
        // The inner block closes the session before the consent dialog opens, so the file is not
        // held while the user reads; the data read from it lives on outside.
        ScopeGuard release([&] { sessions->CloseSession(session); });
        std::uint16_t mark = 0;
        if (themes) session->ReadAuxData(*themes, *aux, mark);
        // Source and target are the same object: the fields in the texts are filled in place
        // before the consent shows them.
        aux->InstantiateFieldsInto(*aux, nullptr);
    }
    if (aux->HasSplashText() || aux->HasElectronicSignatures()) {
        CConsentDlg consent(this, *aux);
        // Any result but acceptance counts as declining, closing the dialog included; the
        // temporary copies then go with the prepared object.
        if (consent.doModal() != CConsentDlg::kAccept) return nullptr;
    }
    // On success the reporter setting stays as it is beyond this return; ShowTranscript switches
    // it off after it has dealt with the print setups.
    clearReporterSettings.Dismiss();
    return prepared;
}

// Takes over the prepared copies and makes the transcript the only content of a new bundle. The
// file is opened again here for its record; if anything fails before the switch, the copies are
// still owned by the argument and vanish with it.
bool CViewerMainFrame::ShowTranscript(std::unique_ptr<SPreparedTranscript> prepared) {
    const std::string readable = prepared->readablePath;

    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (useReporterSettingsOption() && themes) themes->ResetToDefaultPrintSetups();
    SetUseReporterSettings(false);

    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    CTXFile* session = sessions ? sessions->OpenSession(readable.c_str(), nullptr) : nullptr;
    if (!session) {
        VXLogPPError(formatted(kLoadFailure, m_strPath).c_str());
        return false;
    }
    // Guards the session while the data is read, in case something throws; the normal path closes
    // it by hand further down.
    ScopeGuard release([&] { sessions->CloseSession(session); });

    auto aux = std::make_unique<CTXAuxData>();
    std::uint16_t mark = 0;
    if (themes) session->ReadAuxData(*themes, *aux, mark);
    aux->InstantiateFieldsInto(*aux, nullptr);

    CPubTranscriptInfo info;
    info.SetFromAuxData(*aux);
    CPubBundleTranscript record;
    info.CopyToBundleTranscript(record, 0);
    // The guard is dismissed first, otherwise the session would be closed a second time on return.
    // Closing it now means this session is gone before the page opens the same file.
    release.Dismiss();
    sessions->CloseSession(session);
    // The record points at the temporary copy, so the bundle and its page depend on the copies the
    // frame is about to take over.
    record.m_strLocatorPath = readable;
    record.m_strLocatorType = "FULL";

    // The signature choices belong to the open bundle's transcripts: the new one is asked
    // afresh, and they are given back when it does not open.
    CPublisherAppManager* manager = RqxGetAppManager();
    CSignatureSelectionMap selections;
    // The swap leaves the manager with an empty map, so no earlier choice can answer for the new
    // transcript, while the old map waits here for a possible return.
    if (manager) std::swap(selections, manager->m_signatureSelections);
    ScopeGuard giveBack([&] {
        if (manager) manager->m_signatureSelections = std::move(selections);
    });
    const CContentId id(CContentId::kindTranscript, record.m_strGUID);
    const bool shown = ShowInNewBundle(
        CContentId::kindTranscript, id, [&](CPubBundle& bundle) { bundle.AddTranscript(record, false); },
        [&] {
            // The pages that read the open transcript's copies have closed: the new copies
            // take their place.
            m_pTempCopy = std::move(prepared->tempCopy);
            m_pReadableCopy = std::move(prepared->readableCopy);
        });
    if (!shown) return false;
    // Only now is the new transcript in place; from here on the old choices are dropped with the
    // local map.
    giveBack.Dismiss();
    m_pAuxData = std::move(aux);
    CollapseNavigationForPage();
    // The current bundle is fetched again because the switch has replaced it; after a successful
    // switch there is one, so it is used without a check.
    CPubBundle* bundle = currentBundle();
    bundle->NotifyAdded(id);
    // The dirty mark is cleared last, after the add and its notice, so that merely opening a file
    // does not count as a change to save.
    bundle->SetDirty(false);
    return true;
}

bool CViewerMainFrame::LoadPortableExhibit() {
    cui::CPubDocController* documents = RqxGetPubDocController();
    if (!GetExhibitFiles() || !documents) {
        ui::messageBox(kExhibitsWaiting);
        return false;
    }
    cui::CDocumentData data;
    // A damaged exhibit gives no record: nothing open is closed.
    if (!documents->GetDocumentData(data, m_strPath) || data.m_strId.empty()) {
        ui::messageBox(kDocumentMissing);
        return false;
    }
    CPubBundleExhibit exhibit;
    exhibit.m_strGUID = data.m_strId;
    exhibit.m_strExhibitName = data.m_strName;
    exhibit.UpdateSortKey();
    exhibit.m_strExhibitTitle = data.m_strName;
    exhibit.UpdateSortKey();
    exhibit.m_date = data.m_date;
    exhibit.SetIsImage(data.m_bIsImage);
    exhibit.m_bOCR = data.m_bHasOcr;
    CPubBundleExhibitItem item;
    item.m_strIDREF = exhibit.m_strGUID;
    item.m_strImageType = "PEX";
    // Unlike a transcript, an exhibit is read from the chosen file itself; no temporary copy is
    // made, so no step before the switch is needed.
    item.m_strPath = m_strPath;
    item.m_strPathType = "FULL";
    exhibit.AddExhibitItem(item);

    const bool shown =
        ShowInNewBundle(CContentId::kindDocument, CContentId(CContentId::kindTranscript, exhibit.m_strGUID),
                        [&](CPubBundle& bundle) { bundle.AddExhibit(exhibit, false); }, {});
    if (!shown) return false;
    FireNavPaneAction(1, CNavPaneActionEvent::actionShow);
    // The pane is narrowed and the tabs set only after success; a refused exhibit leaves the look
    // of the window as it was.
    if (GetNavigationPane() && !IsPaneCollapsed()) CollapsePane(kCollapsedPaneWidth);
    SetTabFlags(kSingleFileTabFlags);
    CPubBundle* bundle = currentBundle();
    bundle->NotifyAdded(CContentId(CContentId::kindDocument, exhibit.m_strGUID));
    bundle->SetDirty(false);
    return true;
}

void CViewerMainFrame::CollapseNavigationForPage() {
    // Collapsing twice would remember the narrow width as the one to return to, so a pane that is
    // already collapsed is left alone.
    if (GetNavigationPane() && !IsPaneCollapsed()) CollapsePane(kCollapsedPaneWidth);
    SetTabFlags(kSingleFileTabFlags);
}

// Finds or makes the page for an item of the current bundle. A missing file or a page that cannot
// be created is reported here, so callers need not tell the user again; null means no page. With
// newPage set the search for an open page is skipped and a second page for the same id may arise.
ui::MdiChild* CViewerMainFrame::OpenContent(int kind, const CContentId& id, bool newPage) {
    CBundleManager* bundles = CBundleManager::GetInstance();
    if (!bundles) return nullptr;
    if (kind == CContentId::kindTranscript) {
        // The file is looked for before the open pages are searched, so an item whose file has
        // vanished is reported even if a page still shows it.
        if (!plat::fs::exists(bundles->GetTranscriptPath(id))) {
            ui::messageBox(kTranscriptMissing);
            return nullptr;
        }
        if (!newPage) {
            if (ui::MdiChild* open = FindPageByClass(typeid(CViewerTranscriptPageWnd), id)) {
                mdiArea()->activate(open);
                return open;
            }
        }
        auto page = std::make_unique<CViewerTranscriptPageWnd>(mdiArea(), id);
        bool created = false;
        try {
            created = page->Create();
        } catch (CVXException* e) {
            ui::messageBox(e->GetError());
            // The exception arrives as a pointer that the catcher must release, and only after its
            // text has been used.
            e->Delete();
            return nullptr;
        }
        if (!created) {
            ui::messageBox(kCouldNotOpen);
            return nullptr;
        }
        // The plain pointer is taken before ownership moves to the frame, as the owning one is
        // empty afterwards. It is returned only when the frame accepted the page.
        ui::MdiChild* shown = page.get();
        return AddPage(std::move(page)) ? shown : nullptr;
    } else if (kind == CContentId::kindDocument) {
        if (!plat::fs::exists(bundles->GetExhibitPath(id))) {
            ui::messageBox(kDocumentMissing);
            return nullptr;
        }
        if (!newPage) {
            // An open document is found by its id and page kind and brought to the front instead
            // of being loaded again.
            if (ui::MdiChild* open = FindPage(id, kPageDocument)) {
                mdiArea()->activate(open);
                return open;
            }
        }
        auto page = std::make_unique<CViewerDocPageWnd>(mdiArea(), id);
        bool created = false;
        {
            // A document in a word processor's format is laid out by the office converter
            // first, which takes seconds; the pointer says the program is at work meanwhile.
            ui::WaitCursor wait;
            created = page->Create();
        }
        if (!created) {
            // The page tells why (the image engine's text, a kind it cannot show yet).
            const std::string reason = page->GetOpenError();
            // The page's own explanation is preferred; the general text stands in when it gives
            // none.
            ui::messageBox(reason.empty() ? kCouldNotOpen : reason);
            return nullptr;
        }
        ui::MdiChild* shown = page.get();
        return AddPage(std::move(page)) ? shown : nullptr;
    }
    return nullptr;
}

// Answers only for a transcript page in front; with a document page or no page it returns false
// and leaves the caller's id untouched.
bool CViewerMainFrame::GetActiveTranscriptId(CContentId& out) const {
    ui::MdiArea* area = mdiArea();
    ui::MdiChild* active = area ? area->activeChild() : nullptr;
    auto* page = dynamic_cast<CTabPageWnd*>(active);
    if (!page || page->IsDocument()) return false;
    auto* transcript = dynamic_cast<CViewerTranscriptPageWnd*>(page);
    if (!transcript) return false;
    out = CContentId(CContentId::kindTranscript, transcript->GetContentIdText());
    return true;
}

std::intptr_t CViewerMainFrame::OnCurrentTranscriptQuery(CContentId* id) {
    if (!id) return 0;
    // The page in front decides first; only without one is the question passed on to the
    // navigation pane, which fills in the same id. The answer is 1 for a page, the pane's own
    // result otherwise, and 0 without a pane.
    if (GetActiveTranscriptId(*id)) return 1;
    ui::Window* pane = GetNavigationPane();
    return pane ? pane->sendMessage(WM_CURRENT_TRANSCRIPT_QUERY, reinterpret_cast<std::uintptr_t>(id)) : 0;
}

// The category and code choose the branch, and the cast then confirms the event's real type, so an
// event with matching numbers but another class is ignored.
void CViewerMainFrame::OnEvent(CKvoEvent* event) {
    if (!event) return;
    const int category = event->GetCategory();
    const int code = event->GetCode();
    if (category == 9400 && code == 37) {
        // Other kinds of option change do not concern the frame; for this one the process-wide
        // reporter setting is read again from the options.
        auto* options = dynamic_cast<COptionsControllerEvent*>(event);
        if (options && options->m_nKind == 8) SetUseReporterSettings(useReporterSettingsOption());
    } else if (category == COpenTxEvent::kCategory && code == COpenTxEvent::kCode) {
        if (auto* open = dynamic_cast<COpenTxEvent*>(event))
            OnOpenTranscriptEvent(open->m_contentId, open->m_pRange.get(), open->m_bAction);
    } else if (category == COpenPaneItemEvent::kCategory && code == COpenPaneItemEvent::kCode) {
        if (auto* item = dynamic_cast<COpenPaneItemEvent*>(event)) {
            const CContentId id = item->m_contentId;
            // False lets an item that is already open come to the front instead of getting a
            // second page.
            OpenContent(item->m_nKind, id, false);
        }
    }
}

// Brings the transcript's page to the front, or makes one, and then scrolls to the range if one is
// given. Unlike OpenContent it shows no message when the page cannot be made.
void CViewerMainFrame::OnOpenTranscriptEvent(const CContentId& id, const CTranscriptRange* range,
                                             bool action) {
    ui::MdiChild* found = FindPageByClass(typeid(CViewerTranscriptPageWnd), id);
    if (found) {
        mdiArea()->activate(found);
    } else {
        auto page = std::make_unique<CViewerTranscriptPageWnd>(mdiArea(), id);
        if (!page->Create()) return;
        // The pointer is noted before the page is handed over, because the range below is shown
        // through it.
        found = page.get();
        if (!AddPage(std::move(page))) return;
    }
    auto* page = dynamic_cast<CViewerTranscriptPageWnd*>(found);
    // The range is optional, and a page may have no transcript window; either one missing just
    // leaves the page where it is.
    if (range && page && page->GetTranscriptWindow()) page->GetTranscriptWindow()->ShowRange(*range);
    if (action) VXLogPPErrorF("UNIMPLEMENTED CODE section.\nFile: %s\nLine: %d\n", "ViewerMainFrm", 628);
}

void CViewerMainFrame::ShowBundleCoverPage() {
    ::ShowBundleCoverPage(this, currentBundle());
}

void CViewerMainFrame::OnSaveBundleAsTvx() {
    // Uses the same save route as the menu bar's formats, with the TVX format and false as the
    // last argument, where the menu bar passes true.
    if (cui::CTxOpsUI* ops = RqxGetTxOpsUI())
        ops->SaveBundleAs(CBundleSaveAsDlg::kTvx, CContentId(-1, std::string()), nullptr, false);
}

void CViewerMainFrame::OnAbout() {
    CViewerAboutBoxDlg about(this);
    about.doModal();
}

void CViewerMainFrame::OnHelpContents() {
    ShowHelpTopic(1);
}

void CViewerMainFrame::OnPrivacyStatement() {
    // The user hears when no browser opens, with the address to open by hand.
    ReportDesktopOpenFailure(CLaunchPrivacyStatement::kAddress,
                             CLaunchPrivacyStatement::Launch(OpenWithDesktop));
}
