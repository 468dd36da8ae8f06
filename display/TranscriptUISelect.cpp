// The transcript renderer's mouse selection. The selection is two points, the anchor where the
// drag began and the end where it is now; each paint inverts the selected columns of its rows,
// so a change repaints only the rows whose selected columns differ.
#include <algorithm>

#include "devkit/VXLogger.h"
#include "display/TranscriptUI.h"
#include "display/TxClipboard.h"
#include "display/TxPaintRules.h"
#include "platform/ui/Input.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kDragTimer = 1;
constexpr int kDragTimerMs = 75;
// InvalidateSelectionChange compares no more than this many characters of a display row, counted
// from the row's own start.
constexpr std::size_t kMaxRowCharacters = 255;

// Keeps the page and line and replaces the position; line mode uses it to snap a point to 0 or to
// kEndOfLine.
CTranscriptPoint withPosition(CTranscriptPoint point, unsigned position) {
    return CTranscriptPoint(point.GetPage(), point.GetLine(), position);
}

}  // namespace

// An anchor equal to the end is an empty selection, which is what a plain click in the text leaves
// behind.
bool CTranscriptUI::HasSelection() {
    return m_selAnchor != m_selEnd;
}

bool CTranscriptUI::GetSelection(CTranscriptRange& range) {
    range.Set(m_selAnchor, m_selEnd);
    if (m_pDocument == nullptr) return false;
    const CTranscriptPoint end = range.GetEnd();
    if (range.GetStart() != end && end.GetPosition() == 0) {
        CTranscriptPoint moved = end;
        if (CTranscriptLocationTranslator::Translate(moved, m_pDocument) && moved != end) {
            // After an upward drag the later point is the anchor, so the moved point goes back
            // into whichever member held it.
            if (m_selEnd == end)
                m_selEnd = moved;
            else
                m_selAnchor = moved;
            range.Set(range.GetStart(), moved);
        }
    }
    return true;
}

// Ignored without a document, so a clear has to come while the document is still set. An unchanged
// range returns early and causes neither a repaint nor a notification.
void CTranscriptUI::SetSelection(const CTranscriptRange& range) {
    if (m_pDocument == nullptr) return;
    const CTranscriptRange before = CurrentSelection();
    if (before.GetStart() == range.GetStart() && before.GetEnd() == range.GetEnd()) return;
    m_selAnchor = range.GetStart();
    m_selEnd = range.GetEnd();
    // The old range was copied before the members were overwritten; the repaint needs both to find
    // the rows that differ.
    InvalidateSelectionChange(before, CurrentSelection());
    OnSelectionChanged(false);
}

void CTranscriptUI::ClearSelection() {
    SetSelection(CTranscriptRange(CTranscriptPoint{}, CTranscriptPoint{}));
}

void CTranscriptUI::InvalidateSelectionChange(const CTranscriptRange& before, const CTranscriptRange& after) {
    if (m_pDocument == nullptr || !isCreated()) return;
    const int h = m_nLineHeight;
    const int width = m_layout.ClientWidth();
    const int bottom = m_layout.ClientHeight();
    const bool labelRows = GetShowTimestamps() && TimestampOnOwnRow();
    const int pageCount = m_layout.PageCount();
    // Negative when the window's top lies inside the page. With an offset of 30 and rows 14 high,
    // rows start at -30, -16 and -2, and the third is the first with a visible part.
    int y = -m_layout.TopOffset();
    std::vector<TxLineInfo> lines;
    // The rows on screen, walked as the paint walks them.
    for (int page = m_layout.TopPage(); page < pageCount && y < bottom; ++page) {
        if (!m_source.PageLines(page, lines)) break;
        for (const TxLineInfo& line : lines) {
            if (y >= bottom) break;
            // A label row holds no selectable columns, so it just moves y on.
            if (labelRows && line.hasLabel) y += h;
            std::size_t rowStart = 0;
            for (;;) {
                const std::size_t rowBreak = line.text.find('\n', rowStart);
                const std::size_t rowEnd = rowBreak == std::string::npos ? line.text.size() : rowBreak;
                const int first = static_cast<int>(rowStart);
                const int end = first + static_cast<int>(std::min(rowEnd - rowStart, kMaxRowCharacters));
                if (y + h > 0 && y < bottom &&
                    SelectedRowColumns(before, page, line.lineNumber, first, end) !=
                        SelectedRowColumns(after, page, line.lineNumber, first, end))
                    invalidateRect(gfx::Rect{0, y, width, y + h});
                y += h;
                if (rowBreak == std::string::npos) break;
                // Positions count through the whole line, breaks included: "ab\ncd" gives the rows
                // 0 to 2 and 3 to 5.
                rowStart = rowBreak + 1;
            }
        }
        // This must match the gap that CTxLayout::PageHeight adds, or the rectangles drift away
        // from the painted rows.
        if (m_nPageGap != 0) y += CTxLayout::kPageGap;
    }
}

void CTranscriptUI::OnLButtonDown(int x, int y, unsigned keys) {
    if (m_pDocument == nullptr) return;
    const CTranscriptRange before = CurrentSelection();
    // Capture marks the drag as live: OnMouseMove and OnLButtonUp do nothing without it.
    setCapture();
    m_bDragging = true;
    setTimer(kDragTimer, kDragTimerMs);
    // A press in the left margin selects whole lines. The margin moves with horizontal scrolling:
    // a text left of 60 scrolled by 20 ends it at x = 40.
    m_bLineMode = x < m_layout.TextLeft() - m_layout.HOffset();
    CTranscriptPoint point;
    PointFromPosition(x, y, point);
    VXLogPPDebugF("CTranscriptUI::OnLButtonDown() page: %d", static_cast<int>(point.GetPage()));
    if (HasSelection() && (keys & ui::mk::kShift) != 0) {
        const CTranscriptRange range(m_selAnchor, m_selEnd);
        if (point < range.GetStart()) {
            m_selAnchor = range.GetEnd();
            m_selEnd = m_bLineMode ? withPosition(point, 0) : point;
        } else {
            m_selAnchor = range.GetStart();
            m_selEnd = m_bLineMode ? withPosition(point, CTranscriptPoint::kEndOfLine) : point;
        }
    } else {
        m_selAnchor = m_bLineMode ? withPosition(point, 0) : point;
        m_selEnd = m_bLineMode ? withPosition(point, CTranscriptPoint::kEndOfLine) : point;
    }
    InvalidateSelectionChange(before, CurrentSelection());
}

void CTranscriptUI::OnMouseMove(int x, int y, unsigned) {
    if (m_pDocument == nullptr || !hasCapture()) return;
    // Near an edge the view scrolls, also while the mouse stands still (the drag timer).
    const int h = m_nLineHeight;
    const int w = m_nCharWidth;
    // Scrolling comes before the hit test, so the point is looked up in the view as it stands
    // afterwards.
    if (y < h) m_layout.ScrollBy(-h, true);
    if (y > m_layout.ClientHeight() - h) m_layout.ScrollBy(h, true);
    if (x < w) m_layout.ScrollHorz(-w);
    if (x > m_layout.ClientWidth() - w) m_layout.ScrollHorz(w);
    updateWindow();

    CTranscriptPoint point;
    if (!PointFromPosition(x, y, point)) return;
    const CTranscriptRange before = CurrentSelection();
    if (m_bLineMode) point = withPosition(point, m_selAnchor < point ? CTranscriptPoint::kEndOfLine : 0);
    m_selEnd = point;
    if (m_bLineMode) {
        // Whole lines: from position 0 of the first to the end of the last.
        if (m_selAnchor < m_selEnd) {
            m_selEnd = withPosition(m_selEnd, CTranscriptPoint::kEndOfLine);
            m_selAnchor = withPosition(m_selAnchor, 0);
        } else {
            m_selEnd = withPosition(m_selEnd, 0);
            m_selAnchor = withPosition(m_selAnchor, CTranscriptPoint::kEndOfLine);
        }
    }
    InvalidateSelectionChange(before, CurrentSelection());
}

void CTranscriptUI::OnLButtonUp() {
    if (!hasCapture()) return;
    // The drag is closed down first, so the two callbacks run with the timer stopped, the capture
    // released and m_bDragging false.
    killTimer(kDragTimer);
    releaseCapture();
    m_bDragging = false;
    OnSelectionEnd();
    OnSelectionChanged(true);
}

void CTranscriptUI::onTimer(int id) {
    if (id != kDragTimer) {
        ui::Window::onTimer(id);
        return;
    }
    // If the capture went away without a button release, the timer stops itself here.
    if (!hasCapture()) {
        killTimer(kDragTimer);
        return;
    }
    // The timer carries no mouse position, so the current one is fetched and replayed as a move,
    // which keeps the edge scrolling going.
    const gfx::Point point = screenToClient(ui::cursorPos());
    OnMouseMove(point.x, point.y, 0);
}

void CTranscriptUI::onMouseDown(ui::MouseButton button, gfx::Point point, unsigned keys) {
    if (button != ui::MouseButton::Left) {
        ui::Window::onMouseDown(button, point, keys);
        return;
    }
    // The hook can consume the click, in which case neither the focus nor the selection changes.
    if (OnLButtonDownHook(point.x, point.y)) return;
    // A click that selects makes the transcript the target of the keys (scrolling, copy).
    SetFocus();
    OnLButtonDown(point.x, point.y, keys);
}

void CTranscriptUI::onMouseUp(ui::MouseButton button, gfx::Point point, unsigned keys) {
    if (button != ui::MouseButton::Left) {
        ui::Window::onMouseUp(button, point, keys);
        return;
    }
    // After a press the hook consumed there is no capture from OnLButtonDown, and OnLButtonUp
    // returns at once.
    OnLButtonUp();
}

void CTranscriptUI::onMouseMove(gfx::Point point, unsigned keys) {
    OnMouseMove(point.x, point.y, keys);
}
