/*
 * Shows the video clips of one transcript as a list under a collapsible header and tool bar, and
 * lets the user make, describe, remove and play them. Selection events set the current range,
 * OnNewClip() turns it into a clip, and playing or clicking a clip goes out as an event. Init()
 * has to run before Create(), because Create() loads the stored clips by the content id that
 * Init() sets. The vector m_clips is the master copy: list rows mirror it by index, and changes to
 * it are followed by SaveClips().
 */
#include "video/mediaclips/ui/MediaClipPane.h"

#include <algorithm>

#include "controllers/core/OptionsController.h"
#include "devkit/VXLogger.h"
#include "display/transcript/TxToolIcons.h"
#include "display/transcript/TxView.h"
#include "foundation/text/LogLocation.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/msgbox/MessageBox.h"
#include "shell/app/navpane/NavPaneResources.h"
#include "transcript/text/TranscriptRangeText.h"
#include "video/VideoServices.h"
#include "video/mediaclips/CreateClipDialog.h"
#include "video/mediaclips/ui/TranscriptSession.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;
namespace mb = plat::msgbox;

namespace {

// Reached through the macro below, so that file, line and function are those of the place that
// logs and not of this helper.
void LogLocated(const std::string& text, const char* file, int line, const char* function) {
    VXLogPPDebug(WithLogLocation(text, file, line, function).c_str());
}
#define CLIP_LOG_LOCATED(text) LogLocated((text), __FILE__, __LINE__, __PRETTY_FUNCTION__)

constexpr gfx::Color kBarColor = gfx::rgb(0xE3, 0xEF, 0xFF);   // 0xFFEFE3 as COLORREF
constexpr gfx::Color kLightLine = gfx::rgb(0xAF, 0xD2, 0xFF);  // 0xFFD2AF
constexpr gfx::Color kDarkLine = gfx::rgb(0x65, 0x93, 0xCF);   // 0xCF9365
constexpr unsigned kBoldState = 0x10;
constexpr int kHeaderStateImage = 12;

// Without an options object the pane counts as shown.
bool ShowVideoPane() {
    CVideoDataOptions* options = RqxGetVideoDataOpts();
    return options == nullptr || options->m_bShowVideoPane;
}

// Whether a transcript place lies before a video location (lower page, or same page and lower
// line), or after it.
bool Before(CTranscriptPoint point, const CVideoLocation& location) {
    // Pages are compared first, lines just within the same page. With a location at 4:2, the
    // points 3:10 and 4:1 lie before it, 4:2 itself lies neither before nor after, and 4:3 lies
    // after.
    const int page = static_cast<int>(point.GetPage());
    const int line = static_cast<int>(point.GetLine());
    return page < location.m_nPage || (page == location.m_nPage && line < location.m_nLine);
}
bool After(CTranscriptPoint point, const CVideoLocation& location) {
    const int page = static_cast<int>(point.GetPage());
    const int line = static_cast<int>(point.GetLine());
    return page > location.m_nPage || (page == location.m_nPage && line > location.m_nLine);
}

}  // namespace

// Tool bar ----------------------------------------------------------------------------------------

namespace {

// The pictures of the bar's own commands, 16 x 16: a page with a plus (new clip), a cross
// (delete) and a triangle (play). Save As and Properties share the transcript bar's.
void RegisterClipToolIcons() {
    // Registers the shared pictures first; make() then adds those of the three commands below.
    RegisterTxToolIcons();
    const auto make = [](int command, auto draw) {
        // Icons are kept per command on the ToolBar class, not per bar, so a second bar finds them
        // registered and draws nothing.
        if (!ui::ToolBar::commandIcon(command).isNull()) return;
        gfx::Image image(16, 16);
        gfx::DC dc(image);
        draw(dc);
        ui::ToolBar::setCommandIcon(command, image);
    };
    make(CMediaClipPane::ID_NEW_CLIP, [](gfx::DC& dc) {
        dc.frameRect(gfx::Rect{2, 1, 11, 15}, gfx::rgb(70, 70, 70));
        // The two bars of the plus cross in the square from 11,8 to 13,10.
        dc.fillRect(gfx::Rect{9, 8, 15, 10}, gfx::rgb(30, 130, 60));
        dc.fillRect(gfx::Rect{11, 6, 13, 12}, gfx::rgb(30, 130, 60));
    });
    make(CMediaClipPane::ID_REMOVE_CLIPS, [](gfx::DC& dc) {
        // Two strokes, each two pixels wide, run in opposite directions: row 3 starts them at x =
        // 3 and x = 11, row 7 has both at x = 7, and row 12 starts them at x = 12 and x = 2.
        for (int i = 3; i < 13; ++i) {
            dc.fillRect(gfx::Rect{i, i, i + 2, i + 1}, gfx::rgb(190, 40, 40));
            dc.fillRect(gfx::Rect{14 - i, i, 16 - i, i + 1}, gfx::rgb(190, 40, 40));
        }
    });
    make(CMediaClipPane::ID_PLAY_CLIP, [](gfx::DC& dc) {
        for (int x = 4; x < 13; ++x) {
            // Half the column height shrinks to the right: 9 * 6 / 9 = 6 at x = 4, 2 * 6 / 9 = 1
            // at x = 11. At x = 12 the integer division gives 0 and the column is empty, which
            // leaves the tip at x = 11.
            const int half = (13 - x) * 6 / 9;
            dc.fillRect(gfx::Rect{x, 8 - half, x + 1, 8 + half}, gfx::rgb(30, 130, 60));
        }
    });
}

}  // namespace

CMediaClipCmdToolBar::CMediaClipCmdToolBar(ui::Window* parent) : ui::ToolBar(parent) {}

// Returns 1 when the bar stands and 0 when its window could not be made. The parent can be changed
// just as long as the window does not exist yet.
int CMediaClipCmdToolBar::Create(ui::Window* parent) {
    if (parent != nullptr && !isCreated()) setParent(parent);
    if (!createBar(kBarId)) {
        CLIP_LOG_LOCATED("Unable to create CMediaClipCmdToolBar");
        return 0;
    }
    setColors(kBarColor, kBarColor);
    struct Button {
        int id;
        const char* tooltip;
    };
    static constexpr Button kButtons[] = {
        {CMediaClipPane::ID_NEW_CLIP, "Create Video Clip"},
        {CMediaClipPane::ID_CLIP_PROPERTIES, "Properties"},
        {CMediaClipPane::ID_REMOVE_CLIPS, "Delete Selected Video Clips"},
        {CMediaClipPane::ID_PLAY_CLIP, "Play Video Clip"},
        {CMediaClipPane::ID_SAVE_CLIPS, "Save As"},
    };
    // Every button shows a picture: a button without one is an empty place on the bar.
    RegisterClipToolIcons();
    for (const Button& button : kButtons) addButton(button.id).setTooltip(button.tooltip);
    show();
    return 1;
}

// Header ------------------------------------------------------------------------------------------

CMediaClipHeader::CMediaClipHeader(ui::Window* parent) : CTextStyleTreeCtrl(parent) {}

int CMediaClipHeader::Create(ui::Window* parent) {
    // The resources are registered before the state images are fetched from them; an empty image
    // list ends the creation before any window is made.
    RegisterNavPaneResources();
    m_images = NavStateImages();
    if (m_images.count() == 0) {
        CLIP_LOG_LOCATED("Unable to create ImageList");
        return 0;
    }
    if (parent != nullptr && !isCreated()) setParent(parent);
    if (!createTree(gfx::Rect{}, kWindowId)) {
        CLIP_LOG_LOCATED("Unable to create CTextStyleTreeCtrl");
        return 0;
    }
    SetStateImages(m_images);
    m_hItem = insertItem(" Video Clips ");
    // The second argument is the mask of the bits to change, so the bold bit has to appear in both
    // arguments to take effect.
    setItemState(m_hItem, ui::itemstate::stateImage(kHeaderStateImage) | kBoldState,
                 ui::itemstate::kStateImageMask | kBoldState);
    // The system colours are written into the markup here, once, when the header is created. The
    // same text serves for both styles of the item.
    const std::string text = "<font color=" + FormatHtmlColor(gfx::sysColor(gfx::kColorWindowText)) +
                             " bgcolor=" + FormatHtmlColor(gfx::sysColor(gfx::kColorWindow)) +
                             "><b> Video Clips </b></font>";
    SetItemStyle(m_hItem, text, text);
    // The empty child gives the header item something to expand; a tree item without children
    // cannot report being opened or closed.
    insertItem("", m_hItem);
    expand(m_hItem, ui::TreeView::Expand::Expand);
    show();
    return 1;
}

void CMediaClipHeader::OnItemExpanded(ui::TreeItem item) {
    // The signal is meant for the header item; other items of the tree are ignored. m_hItem is set
    // before Create() expands it, so that this comparison can succeed.
    if (item == m_hItem) m_expandedChanged(true);
}

void CMediaClipHeader::OnItemCollapsed(ui::TreeItem item) {
    if (item == m_hItem) m_expandedChanged(false);
}

// Pane --------------------------------------------------------------------------------------------

CMediaClipPane::CMediaClipPane(const CTranscriptRange& range) {
    // A range whose ends coincide holds no text and leaves m_range at its default.
    if (range.GetStart() != range.GetEnd()) m_range = range;
    Subscribe(CViewerSelectionEvent::kCategory, CViewerSelectionEvent::kSelected);
    Subscribe(CViewerSelectionEvent::kCategory, CViewerSelectionEvent::kCleared);
    RegisterProducer(CTzVideoEvent::kCategory, CTzVideoEvent::kCode);

    // The handlers are bound here, before any window exists; onCmdMsg() reaches them through
    // handleOwn(). The update handlers enable New Clip by the range and the other commands by the
    // selected rows, with Play needing exactly one.
    onCommand(ID_NEW_CLIP, [this] { OnNewClip(); });
    onUpdate(ID_NEW_CLIP, [this](ui::CommandUI& cmd) { cmd.enable(!RangeIsEmpty()); });
    onCommand(ID_CLIP_PROPERTIES, [this] { OnClipProperties(); });
    onUpdate(ID_CLIP_PROPERTIES, [this](ui::CommandUI& cmd) { cmd.enable(!SelectedRows().empty()); });
    onCommand(ID_REMOVE_CLIPS, [this] { OnRemoveClips(); });
    onUpdate(ID_REMOVE_CLIPS, [this](ui::CommandUI& cmd) { cmd.enable(!SelectedRows().empty()); });
    onCommand(ID_PLAY_CLIP, [this] { OnPlayClip(); });
    onUpdate(ID_PLAY_CLIP, [this](ui::CommandUI& cmd) { cmd.enable(SelectedRows().size() == 1); });
    onCommand(ID_SAVE_CLIPS, [this] { OnSaveClips(); });
    onUpdate(ID_SAVE_CLIPS, [this](ui::CommandUI& cmd) { cmd.enable(!SelectedRows().empty()); });
    onNotify(kReportId, ui::listnotify::kClick, [this] { OnClipClick(); });
    onNotify(kReportId, ui::listnotify::kDoubleClick, [this] {
        const ui::ListNotice& notice = m_pReport->lastNotice();
        // A double-click that hits no cell has a negative row or column; without this test it
        // would play whatever clip is still selected.
        if (notice.row >= 0 && notice.column >= 0 && !SelectedRows().empty()) OnPlayClip();
    });
}

CMediaClipPane::~CMediaClipPane() {
    // The size handler is cut off first, so that nothing outside is called while the pane goes
    // down. The window is destroyed while the child objects and m_clips still exist, because
    // onDestroy() saves the clips.
    m_sizeConnection.disconnect();
    if (m_headerConnection.connected()) m_headerConnection.disconnect();
    destroy();
    m_pReport.reset();
    m_pToolBar.reset();
    m_pHeader.reset();
    UnsubscribeAll();
    UnregisterAll();
}

bool CMediaClipPane::Init(const CContentId& id) {
    // The id is stored even if the document then fails to open; GetTranscriptPath(), the clip
    // store and the outgoing events depend on it.
    m_contentId = id;
    if (!OpenDocument(id)) return false;
    if (!RangeIsEmpty()) {
        // The range as printed, for the title of the clip dialog and the clip's location.
        CMediaClipTranscript transcript(GetTranscriptPath());
        // When the transcript cannot be opened, m_displayedRange keeps its default and Init()
        // still succeeds. m_range holds index points, and the conversion gives the page and line
        // as printed.
        if (transcript.get() != nullptr) {
            CTranscriptPoint start;
            CTranscriptPoint end;
            PagePointFromIndexPoint(*transcript.get(), start, m_range.GetStart());
            PagePointFromIndexPoint(*transcript.get(), end, m_range.GetEnd());
            m_displayedRange = CTranscriptRange(start, end);
        }
    }
    return true;
}

bool CMediaClipPane::Create(ui::Window* parent, int /*id*/) {
    VXLogPPDebug("BOOL CMediaClipPane::Create(CWnd*, UINT)");
    if (parent != nullptr && !isCreated()) setParent(parent);
    if (!create(ui::WindowKind::Child, gfx::Rect{}, "CMediaClipPane")) return false;
    // The video pane option decides whether the window is shown, not whether it is made; the
    // controls and clips below are set up either way.
    if (ShowVideoPane()) show();

    m_pReport = std::make_unique<ui::ListView>(this);
    if (!m_pReport->createList(gfx::Rect{}, kReportId)) return false;
    m_pReport->insertColumn(0, "Location", 125);
    m_pReport->insertColumn(1, "Description", 280);
    m_pReport->setExtendedStyle(ui::ListView::kFullRowSelect);
    m_pReport->setMultipleSelection(true);

    m_pToolBar = std::make_unique<CMediaClipCmdToolBar>(this);
    if (!m_pToolBar->Create(this)) return false;
    m_pToolBar->setOwner(this);

    // The header comes last: Layout() takes a created header as the sign that the list and the
    // tool bar exist too.
    m_pHeader = std::make_unique<CMediaClipHeader>(this);
    // Connected before the header is created, because Create() expands its item and m_bExpanded
    // starts as false. Connected later, the pane would miss that first expansion.
    m_headerConnection =
        m_pHeader->m_expandedChanged.connect([this](bool expanded) { OnVideoVisibleChanged(expanded); });
    if (m_pHeader->Create(this) == 0) return false;
    LoadClips();
    return true;
}

void CMediaClipPane::SetSizeChangedHandler(std::function<void()> handler) {
    // At most one handler is connected: a new one replaces the old, and an empty one just removes
    // it.
    m_sizeConnection.disconnect();
    if (handler) m_sizeConnection = m_layoutChanged.connect(std::move(handler));
}

int CMediaClipPane::GetDesiredHeight(int width) {
    if (!m_bExpanded) return kCollapsedHeight;
    // Three quarters of the width plus 30 pixels for the header strip. A width of 400 gives 300 +
    // 30 = 330, and the tool bar's height for that width is added on top.
    int height = 3 * width / 4 + 30;
    if (m_pToolBar && m_pToolBar->isCreated()) height += m_pToolBar->heightForWidth(width);
    return height;
}

void CMediaClipPane::OnVideoVisibleChanged(bool expanded) {
    // Set before the two calls below, since Layout() and GetDesiredHeight() both read it. The
    // signal comes last, so a listener that asks for the height gets the new one.
    m_bExpanded = expanded;
    if (isCreated()) Layout(clientRect().width(), clientRect().height());
    m_layoutChanged();
}

// Places the children from top to bottom and does nothing until the header exists. The header
// takes y = 10 to 29, which is also where kCollapsedHeight ends the pane.
void CMediaClipPane::Layout(int cx, int cy) {
    if (!m_pHeader || !m_pHeader->isCreated()) return;
    m_pHeader->moveWindow(gfx::Rect{0, 10, cx, 10 + 19});
    m_pHeader->invalidate();
    if (!m_bExpanded) {
        if (m_pReport) m_pReport->hide();
        if (m_pToolBar) m_pToolBar->hide();
        invalidate();
        return;
    }
    m_pToolBar->show();
    m_toolbarWidth = cx;
    // Kept as a member because onPaint() places its lower lines by it. The height depends on the
    // width, so it is worked out anew at each expanded layout.
    m_toolbarHeight = m_pToolBar->heightForWidth(cx);
    m_pToolBar->moveWindow(gfx::Rect{0, 30, cx, 30 + m_toolbarHeight});
    m_pToolBar->layout();
    m_pToolBar->invalidate();
    m_pReport->show();
    // Two pixels stay free between tool bar and list for the lines that onPaint() draws: with a
    // bar 26 high, the bar ends at 56, the lines lie at 56 and 57, and the list starts at 58.
    const int top = m_toolbarHeight + 32;
    m_pReport->moveWindow(gfx::Rect{0, top, m_toolbarWidth, top + std::max(0, cy - m_toolbarHeight - 2)});
    m_pReport->invalidate();
    invalidate();
}

void CMediaClipPane::onSize(int width, int height) {
    Layout(width, height);
}

void CMediaClipPane::onPaint(gfx::DC& dc) {
    const int width = clientRect().width();
    dc.fillRect(gfx::Rect{0, 0, width, 10}, gfx::sysColor(gfx::kColorWindow));
    auto line = [&](gfx::Color color, int y) {
        dc.setPen(color, 1);
        dc.moveTo(0, y);
        dc.lineTo(width, y);
    };
    line(kLightLine, 0);
    line(kLightLine, 29);
    line(kDarkLine, m_toolbarHeight + 30);
    line(gfx::rgb(255, 255, 255), m_toolbarHeight + 31);
}

void CMediaClipPane::onDestroy() {
    // Saved before the base class handles the end of the window. The clips come from m_clips, so
    // the list control is not needed for this.
    SaveClips();
    ui::Window::onDestroy();
}

bool CMediaClipPane::onCmdMsg(ui::CommandMessage& msg) {
    // The children get the message first and the pane's own handlers last. The pointers are tested
    // because a message can arrive before Create() has made the children.
    if (m_pHeader && m_pHeader->onCmdMsg(msg)) return true;
    if (m_pToolBar && m_pToolBar->onCmdMsg(msg)) return true;
    if (m_pReport && m_pReport->onCmdMsg(msg)) return true;
    return handleOwn(msg);
}

void CMediaClipPane::OnEvent(CKvoEvent* event) {
    if (event == nullptr || event->GetCategory() != CViewerSelectionEvent::kCategory) return;
    auto* selection = dynamic_cast<CViewerSelectionEvent*>(event);
    if (selection == nullptr) return;
    // Only the pane's own transcript makes its clips: another transcript's lines would give a
    // clip of this transcript the wrong place.
    if (!(selection->m_contentId == m_contentId)) return;
    // Selected and cleared events take the same path: the event's range replaces the old one, and
    // an empty one disables New Clip through RangeIsEmpty(). The two members must change together,
    // one for finding the video and one for display.
    m_range = selection->m_range;
    m_displayedRange = CTranscriptRange(selection->m_start, selection->m_end);
}

void CMediaClipPane::ClearRange() {
    m_range = CTranscriptRange();
    m_displayedRange = CTranscriptRange();
}

// Checks that the selection lies within the synchronised part of the transcript before asking for
// a description. A refusal clears the range, so the user has to select again, while cancelling the
// dialog keeps it for another try.
void CMediaClipPane::OnNewClip() {
    const CVideoLocation first = m_document.GetFirstVideoLocation();
    const CVideoLocation last = m_document.GetLastVideoLocation();
    if (Before(m_range.GetStart(), first)) {
        mb::show("The begining of the selection does not have corresponding video sync information.", "",
                 mb::MB_OK);
        ClearRange();
        return;
    }
    if (After(m_range.GetEnd(), last)) {
        mb::show("The end of the selection does not have corresponding video sync information.", "",
                 mb::MB_OK);
        ClearRange();
        return;
    }
    const CVideoLocation start =
        m_document.GetVideoLocation(m_range.GetStart().GetPage(), m_range.GetStart().GetLine(), -1);
    const CVideoLocation end =
        m_document.GetVideoLocation(m_range.GetEnd().GetPage(), m_range.GetEnd().GetLine(), -1);
    // The question is asked only when the two ends lie in different video files, since && skips
    // the message box otherwise. Any answer but Yes gives up the clip; ClipToCut() does the
    // shortening that the text announces.
    if (start.m_nSourceIndex != end.m_nSourceIndex &&
        mb::show(
            "The selected text spans more than one video file.  The clip will stop at the end of the first "
            "video.  Would you like to continue?",
            "", mb::MB_YESNO | mb::MB_ICONQUESTION) != mb::IDYES) {
        ClearRange();
        return;
    }
    CCreateClipDialog dialog(this);
    dialog.SetClip(m_displayedRange, "New video clip", true);
    if (dialog.doModal() == ui::IDOK) AddClip(m_range, m_displayedRange, dialog.GetDescription());
}

void CMediaClipPane::AddClip(const CTranscriptRange& range, const CTranscriptRange& displayedRange,
                             const std::string& description) {
    // Appending keeps the rows in the order in which the clips were made. This also works without
    // a window, as FillReport() returns when there is no list.
    m_clips.push_back(std::make_unique<CVideoClipForUI>(range, displayedRange, description));
    FillReport();
    if (m_pReport) m_pReport->focusList();
    SaveClips();
}

// Rebuilds the list so that row i shows m_clips[i]. GetSelectedClips() and OnRemoveClips() use row
// numbers as indexes into m_clips and rely on this. The selection is lost with the old rows.
void CMediaClipPane::FillReport() {
    if (!m_pReport) return;
    m_pReport->deleteAllItems();
    for (std::size_t i = 0; i < m_clips.size(); ++i) {
        const int row = m_pReport->insertItem(static_cast<int>(i), m_clips[i]->GetLocationText());
        m_pReport->setItemText(row, 1, m_clips[i]->GetDescription());
    }
}

// The rows come back in ascending order, which OnRemoveClips() depends on; without a list window
// the result is empty.
std::vector<int> CMediaClipPane::SelectedRows() const {
    std::vector<int> rows;
    if (!m_pReport || !m_pReport->isCreated()) return rows;
    for (int row = 0; row < m_pReport->itemCount(); ++row)
        if (m_pReport->itemState(row, ui::itemstate::kSelected) != 0) rows.push_back(row);
    return rows;
}

// The pointers belong to m_clips and become invalid when the clip is removed or LoadClips() runs.
// Code that goes on for long, such as the saving, copies the clips instead.
std::vector<CVideoClipForUI*> CMediaClipPane::GetSelectedClips() const {
    std::vector<CVideoClipForUI*> clips;
    for (int row : SelectedRows())
        if (row < static_cast<int>(m_clips.size()))
            clips.push_back(m_clips[static_cast<std::size_t>(row)].get());
    return clips;
}

void CMediaClipPane::OnClipProperties() {
    const std::vector<CVideoClipForUI*> clips = GetSelectedClips();
    if (clips.empty()) return;
    std::string description = clips.front()->GetDescription();
    CTranscriptRange displayed = clips.front()->GetDisplayedRange();
    bool comparing = true;
    for (std::size_t i = 1; i < clips.size(); ++i) {
        // A dialog for several clips has no single location to show, so the range is blanked as
        // soon as there is a second clip.
        displayed = CTranscriptRange();
        // A common description is offered for editing, and the first difference clears it for
        // good: "A", "A", "B" ends up empty. The flag stops later clips from being compared with
        // the cleared text.
        if (comparing && clips[i]->GetDescription() != description) {
            description.clear();
            comparing = false;
        }
    }
    CCreateClipDialog dialog(this);
    dialog.SetClip(displayed, description, false);
    if (dialog.doModal() != ui::IDOK) return;
    // The one text from the dialog goes to all the selected clips, replacing descriptions that
    // differed before.
    for (CVideoClipForUI* clip : clips) clip->SetDescription(dialog.GetDescription());
    const std::vector<int> rows = SelectedRows();
    for (int row : rows) m_pReport->setItemText(row, 1, dialog.GetDescription());
    SaveClips();
}

void CMediaClipPane::OnRemoveClips() {
    const std::vector<int> rows = SelectedRows();
    const std::string question =
        std::string("Remove the selected video clip") + (rows.size() < 2 ? "?" : "s?");
    if (mb::show(question, "", mb::MB_YESNO | mb::MB_ICONQUESTION) != mb::IDYES) return;
    // Goes from the highest row down so that the remaining numbers stay right. With rows 1 and 3,
    // removing 1 first would move clip 3 to index 2. Clip and row go together to keep the indexes
    // equal.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it >= static_cast<int>(m_clips.size())) continue;
        m_clips.erase(m_clips.begin() + *it);
        m_pReport->deleteItem(*it);
    }
    m_pReport->invalidate();
    SaveClips();
}

void CMediaClipPane::OnClipClick() {
    const std::vector<CVideoClipForUI*> clips = GetSelectedClips();
    // With several clips selected there is no single range to announce, so nothing is sent.
    if (clips.size() != 1) return;
    CTzVideoClipSelectionEvent event(clips.front()->GetRange());
    event.m_contentId = m_contentId;
    // The event lives on the stack, so a receiver must not keep the pointer after Fire() returns.
    Fire(&event);
}

void CMediaClipPane::OnPlayClip() {
    const std::vector<CVideoClipForUI*> clips = GetSelectedClips();
    if (clips.empty()) return;
    // Copied before the events go out, so the range stays valid even if a receiver changes the
    // clips. With several rows selected the topmost one plays.
    const CTranscriptRange range = clips.front()->GetRange();
    CTzVideoClipSelectionEvent event(range);
    event.m_contentId = m_contentId;
    // The selection event goes out before the play event, in the same form as for a single click.
    Fire(&event);
    const CTranscriptPoint start = range.GetStart();
    const CTranscriptPoint end = range.GetEnd();
    PlayVideo(static_cast<int>(start.GetPage()), static_cast<int>(start.GetLine()),
              static_cast<int>(start.GetPosition()), static_cast<int>(end.GetPage()),
              static_cast<int>(end.GetLine()), static_cast<int>(end.GetPosition()));
}

void CMediaClipPane::PlayVideo(int startPage, int startLine, int startPos, int endPage, int endLine,
                               int endPos) {
    VXLogPPDebug("void CMediaClipPane::PlayVideo(long, long, long, long, long, long)");
    CTzHistoricalVideoPlayEvent event(startPage, startLine, startPos, endPage, endLine, endPos, m_contentId);
    Fire(&event);
}

void CMediaClipPane::LoadClips() {
    m_clips.clear();
    // The archiver fills this vector through the pointer given to SetClips(), so it has to outlive
    // Load(). Each clip is then moved into an object of its own, whose address stays the same when
    // m_clips grows.
    std::vector<CVideoClipForUI> stored;
    CVideoClipForUIArchiver archiver;
    archiver.SetTranscriptId(m_contentId.m_strId);
    archiver.SetClips(&stored);
    archiver.Load("Registry");
    for (CVideoClipForUI& clip : stored) m_clips.push_back(std::make_unique<CVideoClipForUI>(clip));
    FillReport();
}

void CMediaClipPane::SaveClips() {
    // Without a transcript id there is no key to store under, as is the case before Init().
    if (m_contentId.m_strId.empty()) return;
    std::vector<CVideoClipForUI> clips;
    // The archiver takes a plain vector of clips, hence the copies. An empty list is handed over
    // as well, so removing the last clip is also passed on to the store.
    for (const auto& clip : m_clips) clips.push_back(*clip);
    CVideoClipForUIArchiver archiver;
    archiver.SetTranscriptId(m_contentId.m_strId);
    archiver.SetClips(&clips);
    archiver.Save("Registry");
}
