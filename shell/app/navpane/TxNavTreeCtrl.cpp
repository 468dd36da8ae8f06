/*
 * Shows the bundle's transcripts as the root items of a navigation tree and carries out the
 * commands on them. FillFromBundle creates the first items, and bundle events then add, change or
 * remove single ones; both routes use CreateItem, so the viewer's tree gets items that can also
 * play video. Commands are registered by the tree but decided by the item, which passes them to
 * the print, save and dialog services or fires events for other panes. The tree also remembers the
 * last mouse point, which a viewer item reads on opening to tell a click on its video link from
 * one on its title.
 */
#include "shell/app/navpane/TxNavTreeCtrl.h"

#include <cstdint>

#include "bundle/manager/BundleManager.h"
#include "bundle/manager/PubBundleEvent.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/DisplayOptions.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/SignatureDlg.h"
#include "controllers/core/TranscriptInfo.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Input.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/MdiArea.h"
#include "printing/iface/PrintUI.h"
#include "printstyles/ThemeManager.h"
#include "shell/app/navpane/NavVideoArea.h"
#include "shell/app/navpane/TxDocFolders.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "shell/kit/frame/ShellIds.h"
#include "shell/kit/frame/TabPage.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "video/VideoServices.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Transcript commands of the tree (see the item's command table).
enum : int {
    kPageSetupFull = 32790,
    kPageSetupCondensed = 32791,
    kPageSetupWordIndex = 32792,
    kPageSetupCover = 33070,
    kPageSetupErrata = 33071,
    kPreviewFull = 32793,
    kPreviewCondensed = 32814,
    kPreviewWordIndex = 32815,
    kPreviewCover = 33068,
    kPreviewErrata = 33069,
    kPrintFull = 32816,
    kPrintCondensed = 32797,
    kPrintWordIndex = 32798,
    kPrintCover = 33062,
    kPrintErrata = 33063,
    kSaveScrivex = 33017,
    kSaveAscii = 33018,
    kSaveRtf = 33019,
    kSaveXml = 33020,
    kSavePtf = 33037,
    kSaveSbf = 33058,
    kSaveMdb = 33059,
    kSaveBundleTvx = 32880,
    kViewCoverPage = 33055,
    kViewErrata = 32847,
    kViewSignature = 32848,
    kOpenTranscript = 32955,
    kVideoPlayer = 33025,
    kOpenExcerpt = 32973,
    kOpenLinkedExhibit = 32988,
};

constexpr int kTranscriptDataType = 0;

// Maps a save command to the number SaveTranscriptAs takes, for example kSaveRtf to 4. OnCommand
// calls it only for the seven ids listed, so the 0 does not reach that call.
int SaveKindOf(int id) {
    switch (id) {
        case kSaveScrivex:
            return 1;
        case kSaveAscii:
            return 2;
        case kSaveRtf:
            return 4;
        case kSaveXml:
            return 5;
        case kSavePtf:
            return 6;
        case kSaveSbf:
            return 7;
        case kSaveMdb:
            return 8;
        default:
            return 0;
    }
}

// A text can be present and still be empty; the print and view commands need one with content.
bool HasText(const STXRtfText& text) {
    return text.IsPresent() && !text.text.empty();
}

// Reads a transcript's aux data through the session manager; false when it cannot.
bool ReadAuxData(const CContentId& id, CTXAuxData& aux) {
    CBundleManager* bundles = GetBundleManager();
    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (bundles == nullptr || sessions == nullptr || themes == nullptr) return false;
    const std::string path = bundles->GetTranscriptPath(id);
    if (path.empty()) return false;
    CTXFile* file = sessions->OpenSession(path.c_str(), nullptr);
    if (file == nullptr) return false;
    std::uint16_t mark = 0;
    // The result is saved before the session is closed, so a failed read closes it too.
    const bool read = file->ReadAuxData(*themes, aux, mark) == 1;
    sessions->CloseSession(file);
    return read;
}

}  // namespace

// Starts from a new record each time, so no field of the previous transcript can carry over. The
// result of Next is not passed on: the caller sees the end by an empty m_strGUID.
CPubBundleTranscript NextBundleTranscript(CPubBundleEnumerator<CPubBundleTranscript>& enumerator) {
    CPubBundleTranscript record;
    enumerator.Next(record);
    return record;
}

// A valid date gets three spaces after it, to part it from the title: June 5, 2003 gives "Jun 05,
// 2003   ". An invalid date gives an empty string, so the title then starts the line.
std::string TxItemDateText(const OleDateTime& date) {
    if (!date.IsValid()) return {};
    OleDateTime shown = date;
    const int year = date.GetYear();
    // A year before 1900 is shown as Dec 31, 1969. This changes the display only; sorting uses the
    // item's own m_date.
    if (year < 1900) shown = OleDateTime::FromFields(1969, 12, 31, 0, 0, 0);
    return shown.Format("%b %d, %Y") + "   ";
}

// Produces the same line in four forms. With a video and a signature the plain form ends in "
// (video) (signed)", while the markup forms carry images in place of these words.
STxItemTexts BuildTxItemTexts(const std::string& title, const OleDateTime& date, bool video, bool signedTx) {
    const std::string display = TxItemDateText(date) + title;
    STxItemTexts t;
    t.strPlain = display;
    if (video) t.strPlain += " (video)";
    if (signedTx) t.strPlain += " (signed)";
    // The title comes from bundle.xml: escaped, so that its "&" and "<" stay text.
    const std::string markup = XMLDoc::EscapeText(display);
    const std::string videoImage =
        video ? "<IMGA INDEX=" + std::to_string(NavTreeItems::CTxTreeItem::kVideoImage) + "/>" : "";
    const std::string signedImage =
        signedTx ? "<IMG INDEX=" + std::to_string(NavTreeItems::CTxTreeItem::kSignedImage) + "/>" : "";
    t.strNormal = " " + markup + videoImage + signedImage;
    // The colours end before the images, so a selection highlights only date and title. The colour
    // values are fixed in the strings until the texts are built again.
    const auto selected = [&](int text, int back) {
        return " <font color=" + FormatHtmlColor(gfx::sysColor(text)) +
               " bgcolor=" + FormatHtmlColor(gfx::sysColor(back)) + ">" + markup + "</font>" + videoImage +
               signedImage;
    };
    t.strSelected = selected(gfx::kColorHighlightText, gfx::kColorHighlight);
    t.strSelectedUnfocused = selected(gfx::kColorWindowText, gfx::kColorBtnFace);
    return t;
}

namespace NavTreeItems {

CTxTreeItem::CTxTreeItem(CNavTreeCtrl* tree, const CContentId& id) : CTreeItem(tree), m_contentId(id) {}

CTxTreeItem::~CTxTreeItem() = default;

// Stores title and date for Compare, then adds the item with its plain text and attaches styles,
// object and icon. On false the tree has no reference to this object and the caller must delete
// it.
bool CTxTreeItem::InsertIntoTree(ui::TreeItem, const std::string& title, const OleDateTime& date, bool video,
                                 bool signedTx) {
    VXLogPPDebug(KVO_LOG_LOCATION("NavTreeItems::CTxTreeItem::InsertIntoTree").c_str());
    m_sortName.SetText(title);
    m_date = date;
    const STxItemTexts t = BuildTxItemTexts(title, date, video, signedTx);
    // Always the last child of the root, whatever parent was given.
    m_hItem = m_pTree->insertItem(t.strPlain, nullptr);
    if (m_hItem == nullptr) return false;
    m_pTree->SetItemStyle(m_hItem, t.strNormal, t.strSelected, &t.strSelectedUnfocused);
    m_pTree->SetItemObject(m_hItem, this);
    m_pTree->setItemState(m_hItem, ui::itemstate::stateImage(1), ui::itemstate::kStateImageMask);
    return true;
}

// Renews the sort values together with the visible texts, since Compare would otherwise go on
// using the old title and date. It does not sort; the caller does that afterwards.
bool CTxTreeItem::ModifyItem(ui::TreeItem item, const std::string& title, const OleDateTime& date, bool video,
                             bool signedTx) {
    VXLogPPDebug(KVO_LOG_LOCATION("NavTreeItems::CTxTreeItem::ModifyItem").c_str());
    if (item == nullptr) return false;
    m_sortName.SetText(title);
    m_date = date;
    const STxItemTexts t = BuildTxItemTexts(title, date, video, signedTx);
    m_pTree->setItemText(item, t.strPlain);
    m_pTree->ChangeItemStyle(item, t.strNormal, t.strSelected, &t.strSelectedUnfocused);
    m_pTree->SetItemObject(item, this);
    m_pTree->setItemState(item, ui::itemstate::stateImage(1), ui::itemstate::kStateImageMask);
    return true;
}

bool CTxTreeItem::Open() {
    // Registers the producer at the first opening and skips it from then on.
    if (!IsProduced(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode))
        RegisterProducer(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode);
    COpenPaneItemEvent event(m_contentId, COpenPaneItemEvent::kindTranscript);
    Fire(&event);
    return true;
}

// Reads the cover page and errata data on first use and keeps them for the item's life. The
// returned pointer belongs to the item and is null if the read failed.
CTXAuxData* CTxTreeItem::GetAuxData() {
    if (!m_bAuxRead) {
        // Set before the read, so a failure is remembered too and repeated menu updates do not
        // open the file again and again.
        m_bAuxRead = true;
        auto aux = std::make_unique<CTXAuxData>();
        if (ReadAuxData(m_contentId, *aux)) m_pAux = std::move(aux);
    }
    return m_pAux.get();
}

// True means that the command belongs to this item, even if the service it needs is absent and
// nothing happens. False is returned just for ids not listed here, which lets a derived class or
// the caller tell them apart.
bool CTxTreeItem::OnCommand(int id) {
    cui::CPrintUI* print = cui::CPrintUI::GetPrintUI();
    cui::CTxOpsUI* ops = RqxGetTxOpsUI();
    switch (id) {
        case kPageSetupFull:
        case kPageSetupCondensed:
            // Full and condensed share one call; the comparison with the condensed id supplies the
            // flag.
            if (print) print->PageSetup(m_contentId, kTranscriptDataType, id == kPageSetupCondensed, nullptr);
            return true;
        case kPageSetupWordIndex:
            if (print) print->PageSetupWordIndex(m_contentId, nullptr);
            return true;
        case kPreviewFull:
        case kPreviewCondensed:
            if (print)
                print->PrintPreview(m_contentId, kTranscriptDataType, id == kPreviewCondensed, false,
                                    nullptr);
            return true;
        case kPreviewWordIndex:
            if (print) print->PreviewWordIndex(m_contentId, nullptr);
            return true;
        case kPrintFull:
        case kPrintCondensed:
            if (print) print->Print(m_contentId, kTranscriptDataType, id == kPrintCondensed, false, nullptr);
            return true;
        case kPrintWordIndex:
            if (print) print->PrintWordIndex(m_contentId, nullptr);
            return true;
        case kPageSetupCover:
        case kPageSetupErrata:
        case kPreviewCover:
        case kPreviewErrata:
        case kPrintCover:
        case kPrintErrata: {
            // These six commands use the cached data, the same that OnUpdateCommand tested when it
            // enabled them.
            CTXAuxData* aux = GetAuxData();
            if (print == nullptr || aux == nullptr) return true;
            if (id == kPageSetupCover)
                print->PageSetupCoverPage(*aux, m_contentId);
            else if (id == kPageSetupErrata)
                print->PageSetupErrataSheet(*aux, m_contentId);
            else if (id == kPreviewCover)
                print->PreviewCoverPage(*aux, m_contentId);
            else if (id == kPreviewErrata)
                print->PreviewErrataSheet(*aux, m_contentId);
            else if (id == kPrintCover)
                print->PrintCoverPage(*aux, m_contentId);
            else
                print->PrintErrataSheet(*aux, m_contentId);
            return true;
        }
        case kSaveScrivex:
        case kSaveAscii:
        case kSaveRtf:
        case kSaveXml:
        case kSavePtf:
        case kSaveSbf:
        case kSaveMdb:
            if (ops) ops->SaveTranscriptAs(SaveKindOf(id), m_contentId, m_pTree);
            return true;
        case kSaveBundleTvx:
            if (ops) ops->SaveBundleAs(4, m_contentId, nullptr, true);
            return true;
        case kViewCoverPage:
        case kViewErrata: {
            // Unlike the print commands, viewing reads the file anew, so the sheet shows its
            // present content and not the cached one.
            CTXAuxData aux;
            if (ops == nullptr || !ReadAuxData(m_contentId, aux)) return true;
            if (id == kViewCoverPage)
                ops->ShowCoverPage(aux);
            else
                ops->ShowErrataSheet(aux);
            return true;
        }
        case kViewSignature: {
            CSignatureDlg dialog(m_contentId, "", 0, m_pTree);
            dialog.doModal();
            return true;
        }
        case kOpenTranscript:
            Open();
            return true;
        default:
            return false;
    }
}

// Decides for each command whether this transcript can take it now. An id without a case is
// disabled by the default branch, so a new command needs a case here as well as in OnCommand.
void CTxTreeItem::OnUpdateCommand(ui::CommandUI& cmd) {
    const int id = cmd.id;
    cui::CTxOpsUI* ops = RqxGetTxOpsUI();
    const bool printing = cui::CPrintUI::GetPrintUI() != nullptr;
    switch (id) {
        case kPageSetupFull:
        case kPageSetupCondensed:
        case kPageSetupWordIndex:
        case kPreviewFull:
        case kPreviewCondensed:
        case kPreviewWordIndex:
        case kPrintFull:
        case kPrintCondensed:
        case kPrintWordIndex:
            cmd.enable(printing);
            return;
        case kPageSetupCover:
        case kPreviewCover:
        case kPrintCover: {
            // The printing test comes first, so the transcript is not opened for a command that
            // could not run anyway.
            CTXAuxData* aux = printing ? GetAuxData() : nullptr;
            cmd.enable(aux != nullptr && HasText(aux->m_coverPageRTF));
            return;
        }
        case kPageSetupErrata:
        case kPreviewErrata:
        case kPrintErrata: {
            CTXAuxData* aux = printing ? GetAuxData() : nullptr;
            cmd.enable(aux != nullptr && HasText(aux->m_errataSheetRTF));
            return;
        }
        case kSaveScrivex:
        case kSaveAscii:
        case kSaveRtf:
        case kSaveXml:
        case kSavePtf:
        case kSaveSbf:
        case kSaveMdb:
        case kSaveBundleTvx:
            // An empty reason means that the command is available.
            cmd.enable(ops != nullptr && ops->UnavailableReason(id).empty());
            return;
        case kViewCoverPage:
        case kViewErrata: {
            // Tested before the read below, which opens the transcript on each update because it
            // does not use the cache.
            if (ops == nullptr || !ops->UnavailableReason(id).empty()) {
                cmd.enable(false);
                return;
            }
            CTXAuxData aux;
            const bool read = ReadAuxData(m_contentId, aux);
            cmd.enable(read && HasText(id == kViewCoverPage ? aux.m_coverPageRTF : aux.m_errataSheetRTF));
            return;
        }
        case kViewSignature: {
            CPublisherAppManager* manager = RqxGetAppManager();
            cmd.enable(manager != nullptr &&
                       manager->m_signatureSelections.CountSelected(m_contentId.m_strId) > 0);
            return;
        }
        case kOpenTranscript:
        case 32845:
            cmd.enable(true);
            return;
        default:
            cmd.enable(false);
            return;
    }
}

// Key 1 sorts by title, key 2 by date, and any other key leaves the items equal. Two dates are
// compared by value only if both are valid.
int CTxTreeItem::Compare(CTreeItem* other, int key, bool* keepOrder) {
    auto* tx = dynamic_cast<CTxTreeItem*>(other);
    if (tx == nullptr) return 0;
    if (key == 1) return m_sortName.Compare(tx->m_sortName);
    if (key != 2) return 0;
    const bool mine = m_date.IsValid();
    const bool theirs = tx->m_date.IsValid();
    if (mine && theirs && m_date.GetValue() != tx->m_date.GetValue())
        return m_date.GetValue() < tx->m_date.GetValue() ? -1 : 1;
    // An item with a date ranks after one without, so undated transcripts come first in ascending
    // order.
    if (mine != theirs) return mine ? 1 : -1;
    // Equal or both without a date: the titles decide, in ascending order whatever the direction.
    if (keepOrder != nullptr) *keepOrder = true;
    return m_sortName.Compare(tx->m_sortName);
}

bool CTxTreeItem::Delete(bool testOnly) {
    if (testOnly) return true;
    cui::CTxOpsUI* ops = RqxGetTxOpsUI();
    // Asks first whether the transcript may be removed; a refusal leaves both bundle and tree as
    // they are.
    if (ops == nullptr || !ops->CanRemoveTranscript(m_contentId)) return false;
    cui::CTxCtlr* controller = RqxGetTxCtlr();
    // The bundle manager removes the transcript, whose removal event deletes this item.
    return controller != nullptr && controller->FireTranscriptDeleted(CContentId(m_contentId));
}

bool CTxTreeItem::ShowProperties(bool testOnly) {
    if (testOnly) return true;
    cui::CTxOpsUI* ops = RqxGetTxOpsUI();
    return ops != nullptr && ops->TranscriptProperties(m_contentId, m_pTree, true);
}

// Adds the exhibits folder on the first expansion only, so that a transcript does not get a second
// one. That folder loads its own children when it is expanded in turn.
void CRootTxTreeItem::Expand(bool expandedBefore) {
    if (expandedBefore) return;
    auto* folder = new CTxDocFolder(m_pTree, m_contentId);
    VXLogPPDebugF("Adding new CTxDocFolder: %p to %p", static_cast<void*>(folder),
                  static_cast<void*>(m_hItem));
    if (!folder->InsertUnder(m_hItem)) {
        // The tree holds only items it took; one it refused is ours to delete.
        delete folder;
        return;
    }
    VXLogPPDebugF("Caption: %s", m_pTree->itemText(folder->m_hItem).c_str());
}

// Opens the transcript in any case and then starts the video too if the last mouse point lies on
// the item's link.
bool CViewerTxTreeItem::Open() {
    CTxTreeItem::Open();
    auto* tree = dynamic_cast<CTxNavTreeCtrl*>(m_pTree);
    gfx::Rect link;
    if (tree != nullptr && m_hItem != nullptr && tree->GetItemLinkRect(m_hItem, link)) {
        const gfx::Point p = tree->GetLastMousePoint();
        // Left and top belong to the link, right and bottom do not: with left 100 and right 116, x
        // = 100 hits and x = 116 misses.
        if (p.x >= link.left && p.x < link.right && p.y >= link.top && p.y < link.bottom) StartVideo();
    }
    return true;
}

void CViewerTxTreeItem::StartVideo() {
    if (GetNavVideoAreaFactory() == nullptr) return;  // no video area in this program yet
    // The option is set and saved before the play event is fired, so a receiver that reads it
    // finds the pane switched on.
    if (CVideoDataOptions* options = RqxGetVideoDataOpts()) {
        options->m_bShowVideoPane = true;
        options->Save(false);
    }
    if (!IsProduced(CTzVideoEvent::kCategory, CTzVideoEvent::kCode))
        RegisterProducer(CTzVideoEvent::kCategory, CTzVideoEvent::kCode);
    CTzHistoricalVideoPlayEvent event(-1, -1, -1, -1, -1, -1, m_contentId);
    Fire(&event);
}

// The video command is a toggle: with the video open it hides the pane and fires the close event,
// otherwise it opens the transcript and starts playing. Other ids go to the base class.
bool CViewerTxTreeItem::OnCommand(int id) {
    if (id != kVideoPlayer) return CRootTxTreeItem::OnCommand(id);
    auto* tree = dynamic_cast<CViewerTxNavTreeCtrl*>(m_pTree);
    // The callback may be unset, and calling an empty std::function would throw, so it is tested
    // before the call.
    const bool open = tree != nullptr && tree->m_isVideoOpen && tree->m_isVideoOpen();
    if (open) {
        if (CVideoDataOptions* options = RqxGetVideoDataOpts()) {
            options->m_bShowVideoPane = false;
            options->Save(true);
        }
        if (!IsProduced(CTzVideoEvent::kCategory, CTzVideoEvent::kCode))
            RegisterProducer(CTzVideoEvent::kCategory, CTzVideoEvent::kCode);
        CTzHistoricalVideoCloseEvent event;
        Fire(&event);
    } else {
        // Names the base version on purpose: this class's own Open also checks the mouse point and
        // could start the video a second time, before the call below.
        CTxTreeItem::Open();
        StartVideo();
    }
    return true;
}

void CViewerTxTreeItem::OnUpdateCommand(ui::CommandUI& cmd) {
    if (cmd.id != kVideoPlayer) return CRootTxTreeItem::OnUpdateCommand(cmd);
    const bool media = TranscriptHasVideo(m_contentId);
    // Both are needed: a video in the transcript and a program with a video area. The two prompts
    // below tell which one is lacking, and neither is set when the command is enabled.
    const bool video = GetNavVideoAreaFactory() != nullptr && media;
    cmd.enable(video);
    // A transcript with a video that this program cannot play says why the command is grey.
    if (media && !video) cmd.setPrompt(kVideoPaneUnavailable);
    if (!media) cmd.setPrompt(kTranscriptHasNoVideo);
    auto* tree = dynamic_cast<CViewerTxNavTreeCtrl*>(m_pTree);
    // The check mark shows that the video is open now, so choosing the command again will close
    // it.
    cmd.setCheck(video && tree != nullptr && tree->m_isVideoOpen && tree->m_isVideoOpen());
}

}  // namespace NavTreeItems

// The tree ---------------------------------------------------------------------------------------

CTxNavTreeCtrl::CTxNavTreeCtrl(ui::Window* parent) : CNavTreeCtrl(parent) {
    // Routes these ids to the selected item, with an update entry for each. A command missing from
    // this list would not reach the items, even if they have a case for it.
    for (const int id : {kPageSetupFull,
                         kPageSetupCondensed,
                         kPageSetupWordIndex,
                         kPageSetupCover,
                         kPageSetupErrata,
                         kPreviewFull,
                         kPreviewCondensed,
                         kPreviewWordIndex,
                         kPreviewCover,
                         kPreviewErrata,
                         kPrintFull,
                         kPrintCondensed,
                         kPrintWordIndex,
                         kPrintCover,
                         kPrintErrata,
                         kSaveScrivex,
                         kSaveAscii,
                         kSaveRtf,
                         kSaveXml,
                         kSavePtf,
                         kSaveSbf,
                         kSaveMdb,
                         kSaveBundleTvx,
                         kViewCoverPage,
                         kViewErrata,
                         kViewSignature})
        AddItemCommand(id);
    // The context menus' Open commands stay enabled: no update entry.
    for (const int id : {kOpenTranscript, kOpenExcerpt, kOpenLinkedExhibit}) AddItemCommand(id, false);
}

CTxNavTreeCtrl::~CTxNavTreeCtrl() {
    // Done here and not left to the base destructor, because virtual calls made while the window
    // goes down still find this class's overrides and members at this point.
    destroy();
}

bool CTxNavTreeCtrl::Create(int id, const gfx::Rect& rect) {
    // Subscribes only once the window exists, since the handlers insert items and sort at once.
    if (!CNavTreeCtrl::Create(id, rect)) return false;
    Subscribe(kBundleEventCategory, kBundleEventAdded);
    Subscribe(kBundleEventCategory, kBundleEventChanged);
    Subscribe(kBundleEventCategory, kBundleEventRemoved);
    return true;
}

// The caller owns the new item until InsertIntoTree succeeds, and must delete it if that fails.
NavTreeItems::CTxTreeItem* CTxNavTreeCtrl::CreateItem(const CContentId& id) {
    return new NavTreeItems::CRootTxTreeItem(this, id);
}

// Adds one item per transcript of the current bundle, and does nothing while no bundle is loaded.
// It neither clears the tree nor looks for existing items, so it expects an empty one; a second
// call would list the transcripts twice.
void CTxNavTreeCtrl::FillFromBundle() {
    ui::WaitCursor wait;
    CBundleManager* bundles = GetBundleManager();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    if (bundle == nullptr || !bundle->IsLoaded()) return;
    // Drawing stays off until the items are added and sorted. A return placed before
    // setRedraw(true) would leave the tree without updates.
    setRedraw(false);
    CPubBundleEnumerator<CPubBundleTranscript> enumerator = bundle->GetTranscriptIterator();
    enumerator.Reset();
    // A record with an empty GUID marks the end of the list.
    for (CPubBundleTranscript record = NextBundleTranscript(enumerator); !record.m_strGUID.empty();
         record = NextBundleTranscript(enumerator)) {
        NavTreeItems::CTxTreeItem* item =
            CreateItem(CContentId(CContentId::kindTranscript, record.m_strGUID));
        if (!item->InsertIntoTree(nullptr, record.m_strTitle, record.m_date, record.m_bIsMediaPresent,
                                  record.m_bIsSigned)) {
            // A refused item is dropped and the loop goes on with the next transcript.
            delete item;
            continue;
        }
        // Set without looking for exhibits, because expanding at least shows the exhibits folder
        // with its count.
        item->SetExpandable(true);
    }
    // One sort after the loop is enough and spares a sort for each insertion.
    SortChildren(nullptr, GetSortSpec(), true);
    setRedraw(true);
}

// Takes the three bundle codes itself and hands everything else to the base class, including other
// codes of the same category.
void CTxNavTreeCtrl::OnEvent(CKvoEvent* event) {
    if (event == nullptr) return;
    if (event->GetCategory() != kBundleEventCategory) return CNavTreeCtrl::OnEvent(event);
    switch (event->GetCode()) {
        case kBundleEventAdded:
        case kBundleEventChanged:
        case kBundleEventRemoved:
            OnBundleTranscriptEvent(event);
            return;
        default:
            CNavTreeCtrl::OnEvent(event);
            return;
    }
}

void CTxNavTreeCtrl::OnBundleTranscriptEvent(CKvoEvent* event) {
    auto* bundleEvent = dynamic_cast<CPubBundleEvent*>(event);
    CBundleManager* bundles = GetBundleManager();
    if (bundleEvent == nullptr || bundles == nullptr) return;
    const CContentId& id = bundleEvent->m_contentId;
    const char* kUnable = "Unable to get transcript in CTxNavTreeCtrl::HandleBundleMgrEvent - eUpdate";
    switch (event->GetCode()) {
        case kBundleEventAdded: {
            plat::fs::Status status;
            const std::string path = bundles->GetTranscriptPath(id);
            // A transcript whose file is missing or has zero length gets no item.
            if (path.empty() || plat::fs::status(path, status) != 0 || status.size == 0) return;
            // The transcript may be listed already, for instance from FillFromBundle; a second
            // item for the same id is not added.
            if (FindItem(id) != nullptr) return;
            NavTreeItems::CTxTreeItem* item = CreateItem(id);
            VXLogPPDebugF("Year: %d", bundleEvent->m_date.GetYear());
            CPubTranscriptInfo info;
            if (!info.LoadFromBundle(id)) VXLogPPError(KVO_LOG_LOCATION(kUnable).c_str());
            // Name and date come from the event, the video and signature flags from the loaded
            // info. A failed load is logged and does not stop the insertion.
            if (!item->InsertIntoTree(nullptr, bundleEvent->m_strName, bundleEvent->m_date,
                                      info.m_bMediaPresent, info.m_bSigned)) {
                delete item;
                return;
            }
            item->SetExpandable(true);
            SortChildren(nullptr, GetSortSpec(), true);
            // Selected after sorting, when the item has reached its final place.
            selectItem(item->m_hItem);
            return;
        }
        case kBundleEventChanged: {
            ui::TreeItem found = FindItem(id);
            auto* item = dynamic_cast<NavTreeItems::CTxTreeItem*>(GetItemObject(found));
            if (item == nullptr) return;
            CPubBundleTranscript record;
            if (!bundles->GetCurrentBundle()->GetTranscript(id, record))
                VXLogPPError(KVO_LOG_LOCATION(kUnable).c_str());
            if (item->m_hItem != nullptr)
                item->ModifyItem(item->m_hItem, bundleEvent->m_strName, bundleEvent->m_date,
                                 record.m_bIsMediaPresent, record.m_bIsSigned);
            // A new title or date can change the item's place, so the order is renewed before the
            // item is selected.
            SortChildren(nullptr, GetSortSpec(), true);
            selectItem(item->m_hItem);
            return;
        }
        case kBundleEventRemoved: {
            // Finds the item by its content id. CTxTreeItem::Delete relies on this branch, as it
            // does not remove the item itself.
            NavTreeItems::CTreeItem* item = GetItemObject(FindItem(id));
            DeleteItemAndObject(item);
            return;
        }
        default:
            return;
    }
}

void CTxNavTreeCtrl::onTreeKeyDown(int virtualKey) {
    // Cleared before the base class handles the key: an item opened from the keyboard must not
    // find an old mouse position on its link and start the video.
    m_lastMouse = gfx::Point{-1, -1};
    CNavTreeCtrl::onTreeKeyDown(virtualKey);
}

bool CTxNavTreeCtrl::onItemDoubleClick(ui::TreeItem item, gfx::Point point) {
    // Stored before the base class reacts, because CViewerTxTreeItem::Open reads the point while
    // the double click is being handled.
    m_lastMouse = point;
    return CNavTreeCtrl::onItemDoubleClick(item, point);
}

// The viewer's tree ------------------------------------------------------------------------------

CViewerTxNavTreeCtrl::CViewerTxNavTreeCtrl(ui::Window* parent) : CTxNavTreeCtrl(parent) {
    // The base constructor does not list this command, so the viewer's tree registers both its
    // action and its update here.
    onCommand(kVideoPlayer, [this] { OnItemCommand(kVideoPlayer); });
    onUpdate(kVideoPlayer, [this](ui::CommandUI& cmd) { OnUpdateVideoPlayer(cmd); });
}

// Same ownership as in the base version, but the item also knows the video command and the video
// link.
NavTreeItems::CTxTreeItem* CViewerTxNavTreeCtrl::CreateItem(const CContentId& id) {
    return new NavTreeItems::CViewerTxTreeItem(this, id);
}

void CViewerTxNavTreeCtrl::OnUpdateVideoPlayer(ui::CommandUI& cmd) {
    OnUpdateItemCommand(cmd);
}

// True means that the update was settled here by disabling the command; false leaves the message
// to others. A message without an update object is the command itself and is not handled here.
bool CViewerTxNavTreeCtrl::OnCmdMsgWithoutFocus(ui::CommandMessage& msg) {
    // Without the focus the Video Player command belongs to the active page; it is disabled here
    // when there is no page or the page shows a document.
    if (msg.id != kVideoPlayer || msg.update == nullptr) return false;
    auto* frame = dynamic_cast<ui::Frame*>(ui::mainWindow());
    // Each step accepts a null from the one before, so a missing frame or area ends as "no page"
    // and the command is disabled.
    ui::MdiArea* area = frame ? frame->mdiArea() : nullptr;
    ui::MdiChild* page = area ? area->activeChild() : nullptr;
    auto* tabPage = dynamic_cast<ITabPage*>(page);
    // A page that is no tab page, or a tab page that shows no document, gets the command itself.
    if (page != nullptr && (tabPage == nullptr || !tabPage->IsDocument())) return false;
    msg.update->enable(false);
    msg.update->setPrompt(kNoTranscriptInFront);
    return true;
}
