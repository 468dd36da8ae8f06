/*
 * Answers the transcript commands that show or check something rather than write a file:
 * properties, cover pages, the unlock and file-access checks, the preview icon and the reason why
 * a command is unavailable. One lazily made instance does this work; initialising it subscribes to
 * a single event, and that event leads to a walk over the bundle's transcripts that drops their
 * links to the document named in it. Transcripts are named by content id, and the bundle manager
 * turns an id into a path before a file is touched. Without a bundle manager the checks mostly
 * pass, while the properties command fails.
 */
#include "controllers/ops/TxOpsUI.h"

#include <memory>
#include <new>
#include <optional>

#include "bundle/manager/BundleManager.h"
#include "bundle/manager/PubBundleDocumentEvent.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "bundle/model/TranscriptLinks.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/TranscriptInfo.h"
#include "controllers/core/UnlockTranscript.h"
#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/CaseExport.h"
#include "controllers/ops/TranPropertiesDlg.h"
#include "controllers/ops/TxCoverPageDlg.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/frame/ShellIds.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"

namespace ui = plat::ui;

namespace cui {

namespace {

// The commands that show a rich-text page of the aux data.
constexpr int kRichTextCommands[] = {ID_VIEW_TX_COVER, ID_VIEW_ERRATA, ID_VIEW_CERTIFICATE};

// A small picture of a printed page, framed in the program's colour; the viewer's is blue.
plat::gfx::Image pageIcon(plat::gfx::Color frame) {
    // The frame runs along columns 6 and 25 and rows 2 and 29. Grey text lines fall on rows 8, 12,
    // 16, 20 and 24, the multiples of 4 between 7 and 25, and cover columns 10 to 21. Pixels
    // outside the frame are not set here.
    constexpr int kSize = 32;
    plat::gfx::Image icon(kSize, kSize);
    for (int y = 2; y < kSize - 2; ++y)
        for (int x = 6; x < kSize - 6; ++x) {
            const bool edge = y == 2 || y == kSize - 3 || x == 6 || x == kSize - 7;
            const bool line = !edge && y > 6 && y < kSize - 6 && y % 4 == 0 && x > 9 && x < kSize - 10;
            icon.setPixel(x, y,
                          edge   ? frame
                          : line ? plat::gfx::rgb(96, 96, 96)
                                 : plat::gfx::rgb(255, 255, 255));
        }
    return icon;
}

}  // namespace

CTxOpsUI::CTxOpsUI() = default;

CTxOpsUI::~CTxOpsUI() = default;

bool CTxOpsUI::Initialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("CTxOpsUI Initialized").c_str());
    // The document controller's delete is the only event the controller acts on.
    Subscribe(25300, 9);
    return true;
}

bool CTxOpsUI::DeInitialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("CTxOpsUI DeInitialized").c_str());
    return true;
}

void CTxOpsUI::OnEvent(CKvoEvent* event) {
    // The two numbers must stay the same as those passed to Subscribe in Initialize.
    if (!event || event->GetCategory() != 25300 || event->GetCode() != 9) return;
    // An event with the right numbers but another type yields null from the cast and is ignored.
    if (auto* removed = dynamic_cast<CPubBundleDocumentEvent*>(event))
        RemoveAllLinksForDoc(removed->m_contentId);
}

// True comes back even without a bundle manager or when a link list could not be loaded, so the
// result does not tell whether a link was removed.
bool CTxOpsUI::RemoveAllLinksForDoc(const CContentId& document) {
    CBundleManager* bundles = GetBundleManager();
    if (!bundles) return true;
    // A copy of the bundle's iterator: a walk of our own leaves the bundle's untouched.
    CPubBundleEnumerator<CPubBundleTranscript> transcripts =
        bundles->GetCurrentBundle()->GetTranscriptIterator();
    transcripts.Reset();
    CPubBundleTranscript record;
    while (transcripts.Next(record)) {
        const CContentId transcript(CContentId::kindTranscript, record.m_strGUID);
        CTranscriptLinkList links;
        // One list that cannot be loaded must not end the walk; the remaining transcripts are
        // still handled.
        if (!bundles->LoadTranscriptLinkList(transcript, links, false)) continue;
        if (links.RemoveLinks(transcript, document) > 0)
            VXLogPPDebug(KVO_LOG_LOCATION("Successfully removed links.").c_str());
    }
    return true;
}

// Without a bundle manager the path is empty, which CheckTranscriptFileAccess accepts, so the
// removal is allowed.
bool CTxOpsUI::CanRemoveTranscript(const CContentId& id) {
    CBundleManager* bundles = GetBundleManager();
    return CheckTranscriptFileAccess(bundles ? bundles->GetTranscriptPath(id) : std::string());
}

bool CTxOpsUI::CheckTranscriptFileAccess(const std::string& path) {
    // A file that is not there cannot be held open by anyone, so a transcript whose file is
    // missing can still be removed from the bundle.
    if (path.empty() || !plat::fs::exists(path)) return true;
    SetFileNormal(path.c_str());
    // An exclusive open fails while any other handle, of this process or another, holds it.
    plat::fs::File file;
    // Every open error ends in the same message, which is why its text speaks of both another user
    // and missing permissions.
    if (file.open(path, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                  plat::fs::Disposition::OpenExisting) != 0) {
        ui::messageBox(kAccessDenied);
        return false;
    }
    return true;
}

bool CTxOpsUI::CheckTranscript(const CContentId& id, ui::Window* parent) {
    CBundleManager* bundles = GetBundleManager();
    const std::string path = bundles ? bundles->GetTranscriptPath(id) : std::string();
    // The gate takes the path to read as a second variable; only its verdict matters here, so
    // whatever it leaves in this copy is dropped.
    std::string decryptPath = path;
    return IsTranscriptUnlocked(path, decryptPath, parent, false, nullptr);
}

bool CTxOpsUI::CheckAllTranscripts(ui::Window* parent) {
    CBundleManager* bundles = GetBundleManager();
    // No manager and a bundle without transcripts both count as passed, since there is nothing
    // that could fail the gate.
    if (!bundles) return true;
    CPubBundleEnumerator<CPubBundleTranscript> transcripts =
        bundles->GetCurrentBundle()->GetTranscriptIterator();
    transcripts.Reset();
    CPubBundleTranscript record;
    while (transcripts.Next(record)) {
        if (!CheckTranscript(CContentId(CContentId::kindTranscript, record.m_strGUID), parent)) return false;
    }
    return true;
}

bool CTxOpsUI::TranscriptProperties(const CContentId& id, ui::Window* parent, bool readOnly) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    CBundleManager* bundles = GetBundleManager();
    CPubBundleTranscript record;
    if (!bundles || !bundles->GetCurrentBundle()->GetTranscript(id, record)) return false;
    const std::string path = bundles->GetTranscriptPath(id);
    // This must come before OpenSession: the exclusive open also fails on a handle of this
    // process. A read-only run skips it, so properties can be shown while the transcript is in use
    // elsewhere.
    if (!readOnly && !CheckTranscriptFileAccess(path)) return false;

    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (!sessions || !themes) return false;
    m_pSession = sessions->OpenSession(path.c_str(), nullptr);
    if (!m_pSession) return false;
    auto aux = std::make_unique<CTXAuxData>();
    std::uint16_t mark = 0;
    const bool read = m_pSession->ReadAuxData(*themes, *aux, mark) == 1;
    // Closing before the result is looked at releases the session after a failed read too, and the
    // dialog then works on the aux data in memory without an open session behind it.
    sessions->CloseSession(m_pSession);
    if (!read) return false;

    CPubTranscriptInfo info;
    info.SetFromAuxData(*aux);
    info.SetFromBundleTranscript(record);
    CTranPropertiesDlg dialog(id, info, *aux, readOnly, parent);
    // A read-write run would write a changed summary back; no caller of this program asks for it.
    return dialog.doModal() == ui::IDOK;
}

bool CTxOpsUI::ShowCoverPageDlg(CTXAuxData& aux, int kind) {
    CTxCoverPageDlg dialog(aux, kind, ui::mainWindow());
    return dialog.doModal() == ui::IDOK;
}

bool CTxOpsUI::ShowCoverPage(CTXAuxData& aux) {
    return ShowCoverPageDlg(aux, kCoverPage);
}

bool CTxOpsUI::ShowErrataSheet(CTXAuxData& aux) {
    return ShowCoverPageDlg(aux, kErrataSheet);
}

bool CTxOpsUI::ShowWitnessCertificate(CTXAuxData& aux) {
    return ShowCoverPageDlg(aux, kWitnessCertificate);
}

plat::gfx::Image CTxOpsUI::GetPrintWindowIcon() {
    CPublisherAppManager* manager = RqxGetAppManager();
    const bool viewer = manager && manager->m_bViewer;
    const int id = viewer ? kPrintIconViewer : kPrintIcon;
    // The first call finds no picture unless the resources already hold one; later calls end here
    // with what the lines below have registered. Without an application manager the program's own
    // icon is chosen.
    if (std::optional<plat::gfx::Image> icon = ui::res::loadBitmap(id)) return *icon;
    ui::res::addBitmap(kPrintIconViewer, pageIcon(plat::gfx::rgb(0, 70, 160)));
    ui::res::addBitmap(kPrintIcon, pageIcon(plat::gfx::rgb(0, 120, 60)));
    // The id is one of the two just registered, so this second lookup is relied on to find it.
    return *ui::res::loadBitmap(id);
}

// An empty text means that the command is available. Otherwise the first matching reason is
// returned, ready to be shown to the user.
std::string CTxOpsUI::UnavailableReason(int command) {
    for (int id : kRichTextCommands)
        if (id == command && !ui::hasRtfReader()) return kNeedsRtfReader;
    // PTF, SBF, MDB and the transcript's TVX bundle are written by the case exporters, which
    // start-up registers.
    if (command == ID_SAVE_TX_PTF && !IsSaveKindAvailable(kPtf)) return KindNotAvailableText(kPtf);
    if (command == ID_SAVE_TX_SBF && !IsSaveKindAvailable(kSbf)) return KindNotAvailableText(kSbf);
    if (command == ID_SAVE_TX_OTHER && !IsSaveKindAvailable(kMdb)) return KindNotAvailableText(kMdb);
    // TVX is not among the transcript save kinds, so IsSaveKindAvailable would say no even with
    // exporters present; the registration is asked for directly and the bundle dialog's kind
    // supplies the name.
    if (command == ID_SAVE_BUNDLE_TVX && GetCaseExport() == nullptr)
        return BundleKindNotAvailableText(CBundleSaveAsDlg::kTvx);
    return {};
}

}  // namespace cui

namespace {
// This pointer owns the controller, which lives until RqxDestroyTxOpsUI deletes it.
cui::CTxOpsUI* g_pTxOpsUI = nullptr;
}  // namespace

cui::CTxOpsUI* RqxGetTxOpsUI() {
    if (g_pTxOpsUI) return g_pTxOpsUI;
    // A failed allocation gives null instead of an exception. The null reaches the caller, and the
    // next call tries again.
    g_pTxOpsUI = new (std::nothrow) cui::CTxOpsUI();
    // The pointer stays stored even when Initialize fails, which it never does.
    if (g_pTxOpsUI && !g_pTxOpsUI->Initialize()) return nullptr;
    return g_pTxOpsUI;
}

void RqxDestroyTxOpsUI() {
    if (!g_pTxOpsUI) return;
    g_pTxOpsUI->DeInitialize();
    delete g_pTxOpsUI;
    // With the pointer cleared a second destroy does nothing, and a later RqxGetTxOpsUI makes a
    // fresh controller.
    g_pTxOpsUI = nullptr;
}
