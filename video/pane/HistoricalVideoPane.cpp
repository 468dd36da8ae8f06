/*
 * Stacks a collapsible header, the player window, a command bar and a position bar in one child
 * window, and keeps their sizes in step with the header. Expanding or collapsing the header sets
 * the pane's visible flag, lays out the children and signals the host, which can then ask for the
 * new height. A transcript is opened into the pane's document, which the player window works on
 * through a pointer, so that window must go first. Live panes are kept in a shared set that
 * answers whether a player exists, and registration hands a factory and that answer to the rest of
 * the program.
 */
#include "video/pane/HistoricalVideoPane.h"

#include <set>

#include "controllers/core/OptionsController.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "shell/app/navpane/NavPaneResources.h"
#include "shell/kit/controls/SortByToolBar.h"
#include "video/VideoServices.h"
#include "video/mediaclips/ui/MediaClipPane.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

void LogLocated(const std::string& text, const char* file, int line, const char* function) {
    VXLogPPDebug(WithLogLocation(text, file, line, function).c_str());
}
// A macro, so that file, line and function are those of the place that logs; CreateBar takes the
// same three as parameters to name its caller.
#define VIDEO_LOG_LOCATED(text) LogLocated((text), __FILE__, __LINE__, __PRETTY_FUNCTION__)

constexpr gfx::Color kBarColor = gfx::rgb(227, 239, 255);
constexpr unsigned kBoldState = 0x10;
constexpr int kHeaderStateImage = 8;

// The panes that exist, for the transcript windows' question whether the video plays.
std::set<CHistoricalVideoPane*>& LivePanes() {
    // Built on the first call, so it is ready whenever the first pane is constructed. The pointers
    // own nothing: each pane inserts itself in its constructor and erases itself in its
    // destructor.
    static std::set<CHistoricalVideoPane*> panes;
    return panes;
}

bool ShowVideoPane() {
    CVideoDataOptions* options = RqxGetVideoDataOpts();
    // Without an options object the pane is shown.
    return options == nullptr || options->m_bShowVideoPane;
}

// Both bars: a child of the pane along its bottom with the panel's light blue.
bool CreateBar(ui::ToolBar& bar, ui::Window* parent, const char* failure, const char* file, int line,
               const char* function) {
    // A parent is set only while the bar has no window yet, and a null parent leaves the one given
    // to the constructor.
    if (parent != nullptr && !bar.isCreated()) bar.setParent(parent);
    if (!bar.createBar(CHistoricalVideoCmdToolBar::kBarId)) {
        LogLocated(failure, file, line, function);
        return false;
    }
    TzXTPCustomTheme_NG(kBarColor, kBarColor).Apply(bar);
    bar.show();
    return true;
}

// The video pane as the transcript windows see it: playing while a pane has its player.
class CRegisteredVideoPane : public IHistoricalVideoPane {
public:
    // Tests for a created player window, not for running playback, so a paused or collapsed video
    // counts as well.
    bool IsPlaying() override {
        for (CHistoricalVideoPane* pane : LivePanes())
            if (pane->HasPlayerWindow()) return true;
        return false;
    }
};

}  // namespace

// Command bar ------------------------------------------------------------------------------------

CHistoricalVideoCmdToolBar::CHistoricalVideoCmdToolBar(ui::Window* parent, bool /*compact*/)
    : ui::ToolBar(parent) {
    VXLogPPDebug("CHistoricalVideoCmdToolBar::CHistoricalVideoCmdToolBar(BOOL)");
    // The click handler only posts kCloseMessage; the event itself is fired by the handler below.
    onCommand(ID_VIDEO_CLOSE, [this] { OnClose(); });
    // The close event destroys this bar with its pane: it is fired once the click's route has
    // returned, from a posted message whose handler touches nothing of the bar afterwards.
    onMessage(kCloseMessage, [this](std::uintptr_t, std::intptr_t) {
        // The event is a local, so its address is good only until Fire returns.
        CTzHistoricalVideoCloseEvent event;
        Fire(&event);
        return std::intptr_t{0};
    });
}

CHistoricalVideoCmdToolBar::~CHistoricalVideoCmdToolBar() {
    VXLogPPDebug("CHistoricalVideoCmdToolBar::~CHistoricalVideoCmdToolBar()");
}

// Returns 1 on success and 0 when the window cannot be created, in which case no buttons are
// added.
int CHistoricalVideoCmdToolBar::Create(ui::Window* parent) {
    VXLogPPDebug("int CHistoricalVideoCmdToolBar::Create(CWnd*)");
    if (!CreateBar(*this, parent, "Unable to create CHistoricalVideoCmdToolBar", __FILE__, __LINE__,
                   __PRETTY_FUNCTION__))
        return 0;
    // A button whose command has no picture in this program shows its name instead.
    auto button = [this](int id, const char* name) {
        ui::ToolControl control = addButton(id);
        control.setTooltip(name);
        if (ui::ToolBar::commandIcon(id).isNull()) {
            control.setCaption(name);
            control.setStyle(ui::ToolStyle::Caption);
        }
        return control;
    };
    button(ID_VIDEO_PLAY, "Play");
    button(ID_VIDEO_PAUSE, "Pause");
    button(ID_VIDEO_STOP, "Stop");
    // The pane looks this slider up by its id after Create and hands it to the player window.
    ui::ToolControl volume = addSlider(ID_VIDEO_VOLUME, 80);
    volume.setRange(0, 100);
    volume.setTooltip("Volume");
    button(ID_VIDEO_MUTE, "Mute");
    button(ID_VIDEO_FULLSCREEN, "Full Screen");
    button(ID_VIDEO_CLOSE, "Close").setRightAligned(true);
    return 1;
}

void CHistoricalVideoCmdToolBar::OnClose() {
    VXLogPPDebug("void CHistoricalVideoCmdToolBar::OnClose()");
    postMessage(kCloseMessage);
}

// Position bar -----------------------------------------------------------------------------------

CHistoricalVideoPosToolBar::CHistoricalVideoPosToolBar(ui::Window* parent) : ui::ToolBar(parent) {
    VXLogPPDebug("CHistoricalVideoPosToolBar::CHistoricalVideoPosToolBar()");
}

CHistoricalVideoPosToolBar::~CHistoricalVideoPosToolBar() {
    VXLogPPDebug("CHistoricalVideoPosToolBar::~CHistoricalVideoPosToolBar()");
}

int CHistoricalVideoPosToolBar::Create(ui::Window* parent) {
    VXLogPPDebug("int CHistoricalVideoPosToolBar::Create(CWnd*)");
    if (!CreateBar(*this, parent, "Unable to create CHistoricalVideoPosToolBar", __FILE__, __LINE__,
                   __PRETTY_FUNCTION__))
        return 0;
    addSlider(ID_VIDEO_POSITION, 0);
    return 1;
}

// Header -----------------------------------------------------------------------------------------

CHistoricalVideoHeader::CHistoricalVideoHeader(ui::Window* parent) : CTextStyleTreeCtrl(parent) {
    VXLogPPDebug("CHistoricalVideoHeader::CHistoricalVideoHeader()");
}

CHistoricalVideoHeader::~CHistoricalVideoHeader() {
    VXLogPPDebug("CHistoricalVideoHeader::~CHistoricalVideoHeader()");
}

int CHistoricalVideoHeader::Create(ui::Window* parent, int /*id*/) {
    VXLogPPDebug("int CHistoricalVideoHeader::Create(CWnd*, UINT)");
    RegisterNavPaneResources();
    // Fetched after the registration above; an empty list ends Create before a window is made.
    m_images = NavStateImages();
    if (m_images.count() == 0) {
        VIDEO_LOG_LOCATED("Unable to create ImageList");
        return 0;
    }
    if (parent != nullptr && !isCreated()) setParent(parent);
    if (!createTree(gfx::Rect{}, kWindowId)) {
        VIDEO_LOG_LOCATED("Unable to create CTextStyleTreeCtrl");
        return 0;
    }
    SetStateImages(m_images);
    m_hItem = insertItem(" Video ");
    // The mask names the two things being changed, the state image and the bold flag, so other
    // state bits of the item stay as they are.
    setItemState(m_hItem, ui::itemstate::stateImage(kHeaderStateImage) | kBoldState,
                 ui::itemstate::kStateImageMask | kBoldState);
    // The system colours are read once, here, and written into the markup as text.
    const std::string text = "<font color=" + FormatHtmlColor(gfx::sysColor(gfx::kColorWindowText)) +
                             " bgcolor=" + FormatHtmlColor(gfx::sysColor(gfx::kColorWindow)) +
                             "><b> Video </b></font>";
    SetItemStyle(m_hItem, text, text);
    // A tree item can only be expanded when it has a child; this empty one gives the header
    // something to open and close.
    insertItem("", m_hItem);
    expand(m_hItem, ui::TreeView::Expand::Expand);
    show();
    return 1;
}

void CHistoricalVideoHeader::OnItemExpanded(ui::TreeItem item) {
    // Only the header item counts; expansion of another item is not passed on.
    if (item == m_hItem) m_expandedChanged(true);
}

void CHistoricalVideoHeader::OnItemCollapsed(ui::TreeItem item) {
    if (item == m_hItem) m_expandedChanged(false);
}

// Pane -------------------------------------------------------------------------------------------

CHistoricalVideoPane::CHistoricalVideoPane(std::shared_ptr<CVideoDriveTable> drives,
                                           CHistoricalVideoWnd::PlayerFactory playerFactory)
    : m_pDrives(std::move(drives)), m_playerFactory(std::move(playerFactory)) {
    VXLogPPDebug("CHistoricalVideoPane::CHistoricalVideoPane()");
    LivePanes().insert(this);
}

CHistoricalVideoPane::~CHistoricalVideoPane() {
    VXLogPPDebug("CHistoricalVideoPane::~CHistoricalVideoPane()");
    // Taken out first, so that a query over the live panes no longer finds one that is being torn
    // down.
    LivePanes().erase(this);
    m_sizeConnection.disconnect();
    // Cut before the windows are destroyed, so that a late expand or collapse cannot call back
    // into the dying pane.
    if (m_headerConnection.connected()) m_headerConnection.disconnect();
    // The player window goes before the document it works on.
    destroy();
    // Explicit resets fix the order. Left to the members' reverse declaration order, both bars
    // would go before the player window that was given their sliders.
    m_pPlayerWnd.reset();
    m_pPosBar.reset();
    m_pCmdBar.reset();
    m_pHeader.reset();
}

bool CHistoricalVideoPane::OpenDocument(const CContentId& id) {
    VXLogPPDebug("BOOL CHistoricalVideoPane::OpenDocument(const CContentId&)");
    m_contentId = id;
    // Compared before Open, which may change the id the document holds. Opening the same id again
    // leaves the player window's range alone.
    const bool reopened = !(m_document.GetContentId() == id);
    const bool ok = m_document.Open(id);
    // Another transcript's locations: the player window's range no longer applies.
    if (reopened && m_pPlayerWnd) m_pPlayerWnd->OnDocumentReopened();
    return ok;
}

// Builds the children in the order they depend on each other. A failing step returns false at
// once, and what was built so far stays in the members until the pane is destroyed.
bool CHistoricalVideoPane::Create(ui::Window* parent, int /*id*/) {
    VXLogPPDebug("BOOL CHistoricalVideoPane::Create(CWnd*, UINT)");
    if (parent != nullptr && !isCreated()) setParent(parent);
    if (!create(ui::WindowKind::Child, gfx::Rect{}, "CHistoricalVideoPane")) return false;
    if (ShowVideoPane()) {
        show();
    } else {
        hide();
    }

    m_pPlayerWnd = std::make_unique<CHistoricalVideoWnd>(&m_document, m_pDrives, m_playerFactory);
    if (!m_pPlayerWnd->Create(this, CHistoricalVideoWnd::kWindowId)) return false;
    m_pCmdBar = std::make_unique<CHistoricalVideoCmdToolBar>(this);
    if (!m_pCmdBar->Create(this)) return false;
    m_pCmdBar->setOwner(this);
    m_pPosBar = std::make_unique<CHistoricalVideoPosToolBar>(this);
    if (!m_pPosBar->Create(this)) return false;
    m_pPosBar->setOwner(this);
    // Needs both bars created, since each adds its slider in its own Create.
    m_pPlayerWnd->SetSliders(m_pCmdBar->control(ID_VIDEO_VOLUME), m_pPosBar->control(ID_VIDEO_POSITION));
    m_pHeader = std::make_unique<CHistoricalVideoHeader>(this);
    // Connected before the header's Create, which expands the item: an expansion reported during
    // that call must reach the pane, whose visible flag starts as false.
    m_headerConnection =
        m_pHeader->m_expandedChanged.connect([this](bool visible) { OnVideoVisibleChanged(visible); });
    return m_pHeader->Create(this, CHistoricalVideoHeader::kWindowId) != 0;
}

void CHistoricalVideoPane::PlayVideo(int startPage, int startLine, int startOffset, int endPage, int endLine,
                                     int endOffset) {
    VXLogPPDebug("void CHistoricalVideoPane::PlayVideo(long, long, long, long, long, long)");
    // Does nothing until Create has made the player window. The interface's Play() arrives here
    // with -1 for both offsets.
    if (m_pPlayerWnd) m_pPlayerWnd->Play(startPage, startLine, startOffset, endPage, endLine, endOffset);
}

std::string CHistoricalVideoPane::GetVideoFilePath() const {
    return m_pPlayerWnd ? m_pPlayerWnd->GetVideoFilePath() : std::string();
}

std::string CHistoricalVideoPane::GetMediaName() {
    const std::string path = GetVideoFilePath();
    // An empty path is returned as it is and never reaches the drive table.
    return m_pPlayerWnd && !path.empty() ? m_pPlayerWnd->GetDriveTable().ToFileSystemPath(path) : path;
}

// Compares with the id last passed to OpenDocument; whether playback is running plays no part.
bool CHistoricalVideoPane::IsPlaying(const std::string& idText) {
    return m_contentId.m_strId == idText;
}

void CHistoricalVideoPane::SetSizeChangedHandler(std::function<void()> handler) {
    // One handler at a time: the previous one is dropped first, and an empty function just removes
    // it.
    m_sizeConnection.disconnect();
    if (handler) m_sizeConnection = m_layoutChanged.connect(std::move(handler));
}

int CHistoricalVideoPane::GetDesiredHeight(int width, int /*height*/) {
    VXLogPPDebug("int CHistoricalVideoPane::GetDesiredHeight(int, int)");
    if (!m_pHeader || !m_pHeader->isCreated()) return 0;
    if (!m_bVideoVisible) return kHeaderHeight;
    // The 30 is the player's top edge in Layout, and the picture gets a 4:3 area. With width 320
    // and two bars of 26 each: 30 + 240 + 52 = 322. Multiplying before dividing keeps the rounding
    // loss below one pixel.
    int height = 30 + width * 3 / 4;
    if (m_pCmdBar && m_pCmdBar->isCreated()) height += m_pCmdBar->heightForWidth(width);
    if (m_pPosBar && m_pPosBar->isCreated()) height += m_pPosBar->heightForWidth(width);
    return height;
}

void CHistoricalVideoPane::OnVideoVisibleChanged(bool visible) {
    VXLogPPDebug("void CHistoricalVideoPane::OnVideoVisibleChanged(bool)");
    // Set first, because Layout and GetDesiredHeight both read it. The signal comes last, so a
    // listener asking for the height gets the new one.
    m_bVideoVisible = visible;
    if (isCreated()) Layout(clientRect().width(), clientRect().height());
    m_layoutChanged();
}

void CHistoricalVideoPane::Layout(int width, int height) {
    VXLogPPDebug("void CHistoricalVideoPane::Layout(int, int)");
    if (!m_pHeader || !m_pHeader->isCreated()) return;
    // Leaves a 10 pixel strip above and ends at 29, which equals kHeaderHeight, where onPaint
    // draws its line; the player starts one pixel lower.
    m_pHeader->moveWindow(gfx::Rect{0, 10, width, 10 + 19});
    m_pHeader->invalidate();
    // Collapsed children are hidden, not destroyed, so the player window lives on and
    // HasPlayerWindow() stays true.
    if (!m_bVideoVisible) {
        if (m_pPlayerWnd) m_pPlayerWnd->hide();
        if (m_pPosBar) m_pPosBar->hide();
        if (m_pCmdBar) m_pCmdBar->hide();
        invalidate();
        return;
    }
    // Bar heights, position bar first, stacked upwards from the bottom edge. They stay 0 for a
    // missing bar, whose room then goes to the player. At 320 by 322 with bars of 26, the position
    // bar takes 296 to 322, the command bar 270 to 296 and the player 30 to 270.
    int h1 = 0;
    int h2 = 0;
    if (m_pPosBar && m_pPosBar->isCreated()) {
        m_pPosBar->show();
        h1 = m_pPosBar->heightForWidth(width);
        m_pPosBar->moveWindow(gfx::Rect{0, height - h1, width, height});
        m_pPosBar->layout();
        m_pPosBar->invalidate();
    }
    if (m_pCmdBar && m_pCmdBar->isCreated()) {
        m_pCmdBar->show();
        h2 = m_pCmdBar->heightForWidth(width);
        m_pCmdBar->moveWindow(gfx::Rect{0, height - h1 - h2, width, height - h1});
        m_pCmdBar->layout();
        m_pCmdBar->invalidate();
    }
    if (m_pPlayerWnd && m_pPlayerWnd->isCreated()) {
        m_pPlayerWnd->show();
        // Keeps the bottom from rising above the top in a low pane: height 60 less 52 for the bars
        // would give 8, so 30 is used and the rectangle is empty.
        m_pPlayerWnd->moveWindow(gfx::Rect{0, 30, width, std::max(30, height - h2 - h1)});
        m_pPlayerWnd->invalidate();
    }
    invalidate();
}

void CHistoricalVideoPane::onSize(int width, int height) {
    Layout(width, height);
}

void CHistoricalVideoPane::onPaint(gfx::DC& dc) {
    const gfx::Rect client = clientRect();
    // Fills the strip above the header, which no child covers.
    dc.fillRect(gfx::Rect{0, 0, client.width(), 10}, gfx::sysColor(gfx::kColorWindow));
    if (m_bVideoVisible) {
        dc.setPen(kLineColor, 1);
        dc.moveTo(0, kHeaderHeight);
        dc.lineTo(client.width(), kHeaderHeight);
    }
}

bool CHistoricalVideoPane::onCmdMsg(ui::CommandMessage& msg) {
    // The first part that handles the message ends the search. The null checks matter because the
    // parts are created one after another and may not all exist yet.
    if (m_pHeader && m_pHeader->onCmdMsg(msg)) return true;
    if (m_pCmdBar && m_pCmdBar->onCmdMsg(msg)) return true;
    if (m_pPosBar && m_pPosBar->onCmdMsg(msg)) return true;
    if (m_pPlayerWnd && m_pPlayerWnd->onCmdMsg(msg)) return true;
    return handleOwn(msg);
}

// Registration -----------------------------------------------------------------------------------

std::unique_ptr<INavVideoPane> CHistoricalVideoAreaFactory::CreateVideoPane() {
    // The null drive table is passed through to the player window. The player factory is copied,
    // so this object can go on making panes.
    return std::make_unique<CHistoricalVideoPane>(nullptr, m_playerFactory);
}

std::unique_ptr<INavClipPane> CHistoricalVideoAreaFactory::CreateClipPane(const CTranscriptRange& range) {
    return std::make_unique<CMediaClipPane>(range);
}

void RegisterHistoricalVideoArea(CHistoricalVideoWnd::PlayerFactory playerFactory) {
    RegisterNavVideoAreaFactory(std::make_shared<CHistoricalVideoAreaFactory>(std::move(playerFactory)));
    // Holds no pane itself and searches the live set at each question, so it can be registered
    // before the first pane exists.
    RegisterVideoPane(std::make_shared<CRegisteredVideoPane>());
}

void UnregisterHistoricalVideoArea() {
    RegisterNavVideoAreaFactory(nullptr);
    RegisterVideoPane(nullptr);
}
