/*
 * Stacks a transcript tree under its sort bar in one pane, and places that pane below an optional
 * video pane and clip pane in an enclosing panel. Commands and the current-transcript message pass
 * from the panel down to its children. Subscribed events drive the rest: an opened bundle fills
 * and sorts the tree, while video, tab page, option and bundle closing events open, show, hide or
 * close the video area. The video and clip panes are held together or not at all, and
 * m_bVideoAreaShown decides whether they get room. Create must succeed first, because it builds
 * the children and makes the subscriptions.
 */
#include "shell/app/navpane/TxNavigationPanel.h"

#include <algorithm>
#include <cstdint>

#include "bundle/manager/PubBundleEvent.h"
#include "controllers/core/DisplayOptions.h"
#include "controllers/core/OptionsController.h"
#include "devkit/VXLogger.h"
#include "display/tabs/TabPageWnd.h"
#include "foundation/text/LogLocation.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "shell/app/navpane/NavPaneResources.h"
#include "shell/app/navpane/NavVideoArea.h"
#include "shell/kit/controls/SortByToolBar.h"
#include "video/VideoServices.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kSortByTitle = 32909;
constexpr int kSortByDate = 32910;
constexpr int kSortByReverseDate = 32911;
constexpr int kSortIcon = 32939;
// The m_nKind of an options event that makes the panel compare its video area with the options
// again.
constexpr int kOptionsVideo = 2;
constexpr int kMediaChanged = 5;

// Leaves spec untouched and gives false for a command that is no sort command, so callers test the
// result before using spec. Both date commands share key 2 and differ only in the flag: 32910
// gives {2, true}, 32911 gives {2, false}.
bool SpecOfCommand(int command, SNavSortSpec& spec) {
    switch (command) {
        case kSortByTitle:
            spec = SNavSortSpec{1, true};
            return true;
        case kSortByDate:
            spec = SNavSortSpec{2, true};
            return true;
        case kSortByReverseDate:
            spec = SNavSortSpec{2, false};
            return true;
        default:
            return false;
    }
}

}  // namespace

// The transcript navigation pane -------------------------------------------------------------------

CPubTxNavigationPane::CPubTxNavigationPane(ui::Window* parent) : Window(parent) {
    // The id is captured by value because the loop variable is gone by the time a command arrives.
    for (const int id : {kSortByTitle, kSortByDate, kSortByReverseDate})
        onCommand(id, [this, id] { Sort(id); });
    // Here wParam carries the address of the caller's CContentId. The answer is 1 when the id was
    // written there; on 0 the caller's object is unchanged.
    onMessage(kGetCurrentTranscript, [this](std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
        if (!m_pTree || wParam == 0) return 0;
        // A drop-highlighted item takes precedence over the selected one, so the answer can differ
        // from the selection.
        ui::TreeItem item = m_pTree->dropHighlightItem();
        if (item == nullptr) item = m_pTree->selectedItem();
        // The cast gives null both for a missing object and for a tree item of another class, and
        // either one ends in the answer 0.
        auto* transcript = dynamic_cast<NavTreeItems::CTxTreeItem*>(m_pTree->GetItemObject(item));
        if (transcript == nullptr) return 0;
        *reinterpret_cast<CContentId*>(wParam) = *transcript->GetContentId();
        return 1;
    });
}

CPubTxNavigationPane::~CPubTxNavigationPane() {
    // Unsubscribing comes first so that no bundle event reaches OnEvent while the tree is being
    // torn down. The children then go before the base window they were built on.
    UnsubscribeAll();
    m_pTree.reset();
    m_pSortBar.reset();
}

// Called from Create and not from the constructor, where a derived pane's own version could not be
// reached yet.
std::unique_ptr<CTxNavTreeCtrl> CPubTxNavigationPane::CreateTree() {
    return std::make_unique<CTxNavTreeCtrl>(this);
}

bool CPubTxNavigationPane::Create(ui::Window* parent) {
    if (parent != nullptr && !isCreated()) setParent(parent);
    if (!create(ui::WindowKind::Child, gfx::Rect{}, "CPubTxNavigationPane")) return false;
    show();
    m_pTree = CreateTree();
    if (!m_pTree || !m_pTree->Create(CViewerTxNavigationPanel::kWindowId)) return false;
    // A sort bar that cannot be created does not fail the pane. The object stays but has no
    // window, which is why onSize tests isCreated as well as the pointer.
    m_pSortBar =
        std::make_unique<CSortByToolBar>(this, gfx::rgb(255, 255, 255), gfx::rgb(180, 210, 248), 8137);
    if (m_pSortBar->Create()) {
        m_pSortBar->SetIconId(kSortIcon);
        // The bar holds the current sort choice; OnBundleOpened reads it back, so title order
        // applies until the user picks another.
        m_pSortBar->SetSortCommand(kSortByTitle);
        m_pSortBar->show();
    }
    Subscribe(kBundleEventCategory, kBundleEventOpened);
    Subscribe(kBundleEventCategory, kBundleEventClosing);
    const gfx::Rect client = clientRect();
    // The pane was created with an empty rectangle and without children, so they are placed by
    // hand once they exist.
    onSize(client.width(), client.height());
    return true;
}

void CPubTxNavigationPane::Sort(int command) {
    SNavSortSpec spec;
    if (!m_pTree || !SpecOfCommand(command, spec)) return;
    // The sort comes before the bar is updated, so the bar names the order last applied. A null
    // parent stands for the top level, where the transcripts are.
    m_pTree->SortChildren(nullptr, spec, false);
    if (m_pSortBar) m_pSortBar->SetSortCommand(command);
}

void CPubTxNavigationPane::OnEvent(CKvoEvent* event) {
    if (event != nullptr && event->GetCategory() == kBundleEventCategory &&
        event->GetCode() == kBundleEventOpened)
        OnBundleOpened();
}

void CPubTxNavigationPane::OnBundleOpened() {
    if (!m_pTree) return;
    // The tree is filled first and sorted afterwards with the bar's command, so a chosen order
    // carries over from one bundle to the next.
    m_pTree->FillFromBundle();
    SNavSortSpec spec;
    if (m_pSortBar && SpecOfCommand(m_pSortBar->GetSortCommand(), spec))
        m_pTree->SortChildren(nullptr, spec, true);
}

// The first handler to return true ends the search. The sort commands registered in the
// constructor belong to the pane itself and are reached last.
bool CPubTxNavigationPane::onCmdMsg(ui::CommandMessage& msg) {
    if (m_pTree && m_pTree->onCmdMsg(msg)) return true;
    if (m_pSortBar && m_pSortBar->onCmdMsg(msg)) return true;
    return Window::onCmdMsg(msg);
}

// With a bar 24 high in a pane of 200 by 300, the bar takes rows 0 to 24 and the tree 24 to 300.
// If the pane is only 10 high, the tree's bottom becomes max(24, 10) = 24: an empty rectangle, not
// an inverted one.
void CPubTxNavigationPane::onSize(int width, int height) {
    int top = 0;
    if (m_pSortBar && m_pSortBar->isCreated()) {
        top = m_pSortBar->heightForWidth(width);
        m_pSortBar->moveWindow(gfx::Rect{0, 0, width, top});
        m_pSortBar->invalidate();
    }
    if (m_pTree && m_pTree->isCreated()) m_pTree->moveWindow(gfx::Rect{0, top, width, std::max(top, height)});
}

void CPubTxNavigationPane::onSetFocus() {
    if (m_pTree) m_pTree->focusTree();
}

std::unique_ptr<CTxNavTreeCtrl> CViewerTxNavigationPane::CreateTree() {
    return std::make_unique<CViewerTxNavTreeCtrl>(this);
}

// The transcripts panel --------------------------------------------------------------------------

CViewerTxNavigationPanel::CViewerTxNavigationPanel(ui::Window* parent) : Window(parent) {
    // Lets a caller ask the panel without knowing its inner pane; the pane fills the caller's id
    // and its answer is passed back.
    onMessage(CPubTxNavigationPane::kGetCurrentTranscript,
              [this](std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
                  return m_pPane ? m_pPane->sendMessage(CPubTxNavigationPane::kGetCurrentTranscript, wParam,
                                                        lParam)
                                 : 0;
              });
}

CViewerTxNavigationPanel::~CViewerTxNavigationPanel() {
    UnsubscribeAll();
    // The handlers capture this panel and call Layout, so they are cleared before the panes are
    // destroyed; a late size change would otherwise run on a panel that is half gone.
    if (m_pVideo) m_pVideo->SetSizeChangedHandler(nullptr);
    if (m_pClip) m_pClip->SetSizeChangedHandler(nullptr);
    m_pVideo.reset();
    m_pClip.reset();
    m_pPane.reset();
}

bool CViewerTxNavigationPanel::Create(ui::Window* parent) {
    RegisterNavPaneResources();
    if (parent != nullptr && !isCreated()) setParent(parent);
    if (!create(ui::WindowKind::Child, gfx::Rect{}, "CViewerTxNavigationPanel")) return false;
    show();
    m_pPane = std::make_unique<CViewerTxNavigationPane>(this);
    if (!m_pPane->Create(this)) return false;
    // The callback holds a plain pointer to the panel. That holds up because the panel owns the
    // pane and the pane owns the tree, so the tree goes first.
    if (auto* tree = dynamic_cast<CViewerTxNavTreeCtrl*>(m_pPane->GetTree()))
        tree->m_isVideoOpen = [this] { return IsVideoOpen(); };
    Subscribe(CTzVideoEvent::kCategory, CTzVideoEvent::kCode);
    Subscribe(CTabPageEvent::kCategory, CTabPageEvent::kDestroyed);
    Subscribe(kBundleEventCategory, kBundleEventClosing);
    Subscribe(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode);
    Layout();
    return true;
}

bool CViewerTxNavigationPanel::onCmdMsg(ui::CommandMessage& msg) {
    VXLogPPDebugF("OnCmdMsg(%d)", msg.id);
    // A pane object can exist while its window is null, so both are tested before the command is
    // offered.
    if (m_pVideo && m_pVideo->GetWindow() && m_pVideo->GetWindow()->onCmdMsg(msg)) return true;
    if (m_pClip && m_pClip->GetWindow() && m_pClip->GetWindow()->onCmdMsg(msg)) return true;
    if (m_pPane && m_pPane->onCmdMsg(msg)) return true;
    return Window::onCmdMsg(msg);
}

void CViewerTxNavigationPanel::onSize(int, int) {
    Layout();
}

void CViewerTxNavigationPanel::onSetFocus() {
    if (m_pPane) m_pPane->setFocus();
}

void CViewerTxNavigationPanel::Layout() {
    if (!isCreated()) return;
    const gfx::Rect client = clientRect();
    const int width = client.width();
    const int height = client.height();
    // The video area is laid out while the panel is not in front too (another panel is): it has
    // its place, and the picture its size, when the panel comes to the front.
    int videoHeight = 0;
    ui::Window* video = m_pVideo ? m_pVideo->GetWindow() : nullptr;
    // While the area is hidden both heights stay 0, and the transcript pane gets the whole panel.
    if (video != nullptr && video->isCreated() && m_bVideoAreaShown) {
        VXLogPPDebug("int CHistoricalVideoPane::GetDesiredHeight(int)");
        videoHeight = std::min(height, m_pVideo->GetDesiredHeight(width));
        video->moveWindow(gfx::Rect{0, 0, width, videoHeight});
    }
    int clipHeight = 0;
    ui::Window* clip = m_pClip ? m_pClip->GetWindow() : nullptr;
    if (clip != nullptr && clip->isCreated() && m_bVideoAreaShown) {
        clipHeight = std::min(height, m_pClip->GetDesiredHeight(width));
        clip->moveWindow(gfx::Rect{0, videoHeight, width, videoHeight + clipHeight});
    }
    // In a panel 400 high with a video of 225 and a clip of 30, the pane runs from 255 to 400.
    // When the two areas use up the height, top and bottom are equal and the pane is empty.
    if (m_pPane && m_pPane->isCreated())
        m_pPane->moveWindow(
            gfx::Rect{0, videoHeight + clipHeight, width, std::max(videoHeight + clipHeight, height)});
}

// Compares the option with m_bVideoAreaShown, so windows are shown or hidden, and the stop command
// sent, only on a change. Without options or a video window the recorded state stays as it is.
void CViewerTxNavigationPanel::UpdateVideoVisibility() {
    CVideoDataOptions* options = RqxGetVideoDataOpts();
    ui::Window* video = m_pVideo ? m_pVideo->GetWindow() : nullptr;
    if (options == nullptr || video == nullptr) return;
    ui::Window* clip = m_pClip ? m_pClip->GetWindow() : nullptr;
    if (options->m_bShowVideoPane && !m_bVideoAreaShown) {
        video->show();
        if (clip) clip->show();
    } else if (!options->m_bShowVideoPane && m_bVideoAreaShown) {
        // Playback is told to stop while the video window is still visible, before the area is
        // hidden.
        if (ui::Window* main = ui::mainWindow()) ui::sendCommand(*main, kStopVideoCommand);
        video->hide();
        if (clip) clip->hide();
    }
    m_bVideoAreaShown = options->m_bShowVideoPane;
    Layout();
}

// Does nothing without a video, so several events may ask for it in turn. For each pane the
// handler is cleared first, since destroying the window could otherwise call Layout on a pane that
// is on its way out.
void CViewerTxNavigationPanel::CloseVideo() {
    if (!m_pVideo) return;
    m_pVideo->SetSizeChangedHandler(nullptr);
    if (ui::Window* window = m_pVideo->GetWindow()) window->destroy();
    m_pVideo.reset();
    if (m_pClip) {
        m_pClip->SetSizeChangedHandler(nullptr);
        if (ui::Window* window = m_pClip->GetWindow()) window->destroy();
        m_pClip.reset();
    }
    Layout();
}

bool CViewerTxNavigationPanel::OpenHistoricalVideoPane(const CContentId& id, const CTranscriptRange& range) {
    const char* kInitFailed =
        "CViewerTxNavigationPanel::OpenHistoricalVideoPane - HistoricalVideoPane init failed";
    // An open pane is reused: it is initialised with the new id, and it stays open even when that
    // fails.
    if (m_pVideo) {
        const bool ok = m_pVideo->Init(id);
        if (!ok) VXLogPPDebug(KVO_LOG_LOCATION("CHistoricalVideoPane::Init failed").c_str());
        return ok;
    }
    INavVideoAreaFactory* factory = GetNavVideoAreaFactory();
    if (factory == nullptr) {
        // No video pane in this program yet: nothing to show and no message.
        VXLogPPDebug(KVO_LOG_LOCATION(kInitFailed).c_str());
        return false;
    }
    // Shared by the two initialisation failures that the user is told about; a missing factory or
    // a failed window is only logged.
    const auto refuse = [&] {
        VXLogPPDebug(KVO_LOG_LOCATION(kInitFailed).c_str());
        ui::messageBox(ui::res::loadString(IDS_VIDEO_SYNC_INVALID).value_or(""), {}, plat::msgbox::MB_OK);
    };
    std::unique_ptr<INavVideoPane> video = factory->CreateVideoPane();
    if (!video || !video->Init(id)) {
        refuse();
        return false;
    }
    // Until the members are set at the end, Layout finds no video pane, so an early size change
    // gives the new panes no room.
    video->SetSizeChangedHandler([this] { Layout(); });
    std::unique_ptr<INavClipPane> clip = factory->CreateClipPane(range);
    if (!clip || !clip->Init(id)) {
        // The local video pane is destroyed on return and must not call back into the panel on its
        // way out.
        video->SetSizeChangedHandler(nullptr);
        refuse();
        return false;
    }
    clip->SetSizeChangedHandler([this] { Layout(); });
    if (!video->CreatePaneWindow(this) || !clip->CreatePaneWindow(this)) {
        VXLogPPDebug(KVO_LOG_LOCATION("CHistoricalVideoPane::Create failed").c_str());
        video->SetSizeChangedHandler(nullptr);
        clip->SetSizeChangedHandler(nullptr);
        return false;
    }
    // Ownership moves to the members only after each step has worked, so a failed opening leaves
    // both null.
    m_pVideo = std::move(video);
    m_pClip = std::move(clip);
    // The video pane shows itself unless the video options hide it.
    CVideoDataOptions* options = RqxGetVideoDataOpts();
    m_bVideoAreaShown = options == nullptr || options->m_bShowVideoPane;
    Layout();
    return true;
}

void CViewerTxNavigationPanel::OnEvent(CKvoEvent* event) {
    if (event == nullptr) return;
    if (event->GetCategory() == COptionsControllerEvent::kCategory) {
        auto* options = dynamic_cast<COptionsControllerEvent*>(event);
        if (options != nullptr && options->m_nKind == kOptionsVideo) UpdateVideoVisibility();
        return;
    }
    if (event->GetCategory() == CTabPageEvent::kCategory) {
        auto* page = dynamic_cast<CTabPageEvent*>(event);
        if (page == nullptr || page->m_contentId.m_nKind != 0) return;
        // A destroyed page closes the video only if the video pane reports that page's content as
        // playing; other tabs can go without disturbing it.
        if (m_pVideo && m_pClip && m_pVideo->IsPlaying(page->m_contentId.m_strId)) CloseVideo();
        return;
    }
    if (event->GetCategory() == kBundleEventCategory) {
        if (event->GetCode() == kBundleEventClosing) CloseVideo();
        return;
    }
    auto* video = dynamic_cast<CTzVideoEvent*>(event);
    if (video == nullptr) return;
    switch (video->m_nMessage) {
        case CTzVideoEvent::kPlay: {
            auto* play = dynamic_cast<CTzHistoricalVideoPlayEvent*>(event);
            if (play == nullptr) return;
            const CTranscriptRange range(CTranscriptPoint(static_cast<unsigned>(play->m_nStartPage),
                                                          static_cast<unsigned>(play->m_nStartLine),
                                                          static_cast<unsigned>(play->m_nStartPos)),
                                         CTranscriptPoint(static_cast<unsigned>(play->m_nEndPage),
                                                          static_cast<unsigned>(play->m_nEndLine),
                                                          static_cast<unsigned>(play->m_nEndPos)));
            // The values are copied out beforehand, so nothing after the opening, which may show a
            // message box, reads the event again.
            const CContentId id = play->m_contentId;
            const int startPage = play->m_nStartPage, startLine = play->m_nStartLine;
            const int endPage = play->m_nEndPage, endLine = play->m_nEndLine;
            if (!OpenHistoricalVideoPane(id, range)) return;
            if (ui::Window* main = ui::mainWindow()) main->sendMessage(kVideoStarting);
            // A reused pane may have been hidden or shown under earlier options, so its visibility
            // is settled before playback starts.
            UpdateVideoVisibility();
            VXLogPPDebug("void CHistoricalVideoPane::PlayVideo()");
            // The pane is tested again because the message to the main window may have led to a
            // close. Play takes pages and lines; the positions within a line go only into the
            // range.
            if (m_pVideo && m_pVideo->HasPlayerWindow())
                m_pVideo->Play(startPage, startLine, endPage, endLine);
            return;
        }
        case CTzVideoEvent::kClose:
            CloseVideo();
            return;
        case kMediaChanged:
            if (m_pVideo && m_pClip) m_pClip->SetMediaName(m_pVideo->GetMediaName());
            return;
        default:
            return;
    }
}
