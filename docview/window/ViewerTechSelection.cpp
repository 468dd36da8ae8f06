// Selection: the access object over the viewer's positions, the window's selection operations
// and the display's mouse filter.
#include <algorithm>

#include "devkit/VXLogger.h"
#include "docview/window/ViewerTechWnd.h"
#include "platform/ui/Input.h"

namespace dv = plat::docview;
namespace ui = plat::ui;


// The access object.

void CViewerTechApi::GetSelection(VTPosition& start, VTPosition& end) const {
    // Both outputs are reset first, so without a viewer the caller gets two equal positions, which
    // the other methods treat as no selection.
    start = end = VTPosition{};
    if (!m_viewer) return;
    m_viewer->move(dv::move::kSelectionStart, VTPosition{}, start);
    m_viewer->move(dv::move::kSelectionEnd, VTPosition{}, end);
}

std::uint32_t CViewerTechApi::ToOffset(const VTPosition& position) const {
    // Stays 0 without a viewer, so a result of 0 does not prove that the position is at the start
    // of the document.
    std::uint32_t offset = 0;
    if (m_viewer) m_viewer->positionToOffset(position, offset);
    return offset;
}

void CViewerTechApi::GetSelectionOffsets(std::uint32_t& low, std::uint32_t& high) const {
    VTPosition start, end;
    GetSelection(start, end);
    // The selection's start may lie behind its end. With the start at 80 and the end at 50, low
    // becomes 50 and high 80.
    if (Compare(start, end) <= 0) {
        low = ToOffset(start);
        high = ToOffset(end);
    } else {
        low = ToOffset(end);
        high = ToOffset(start);
    }
}

bool CViewerTechApi::GetCaretPosition(VTPosition& position) const {
    VTPosition start, end;
    GetSelection(start, end);
    // A caret exists just when the selection is empty; otherwise the output keeps its old value
    // and the result is false.
    if (Compare(start, end) != 0) return false;
    position = start;
    return true;
}

std::uint32_t CViewerTechApi::SelectPositions(const VTPosition& first, const VTPosition& second) const {
    // An empty range is not passed to the viewer, so this method cannot be used to place a bare
    // caret or to clear a selection.
    if (Compare(first, second) == 0 || !m_viewer) return 0;
    return m_viewer->select(first, second);
}

// Compares by offset, accepts the two bounds in either order and counts both as inside.
bool CViewerTechApi::IsPositionInRange(const VTPosition& position, const VTPosition& a, const VTPosition& b) const {
    const std::uint32_t x = ToOffset(a), y = ToOffset(b);
    const std::uint32_t low = std::min(x, y), high = std::max(x, y);
    const std::uint32_t at = ToOffset(position);
    return at >= low && at <= high;
}

bool CViewerTechApi::IsPositionInSelection(const VTPosition& position) const {
    VTPosition start, end;
    GetSelection(start, end);
    if (Compare(start, end) == 0) return false;
    const int r1 = Compare(position, end), r2 = Compare(position, start);
    // Handles a selection made in either direction. From 50 to 80, position 60 is not before the
    // start, so it must not be past the end. From 80 back to 50, position 60 is before the start,
    // so it must be at or past the end. Both give true.
    return r2 < 0 ? r1 >= 0 : r1 <= 0;
}

// Delivers the next annotation whose id is not negative and steps over the others. After the
// viewer stops delivering, m_done keeps later calls at false without asking again.
bool CViewerTechApi::Enumerator::Next(dv::FoundAnnotation& found) {
    while (!m_done) {
        // A copy is needed because m_record is also the output of the call below; the search
        // origin must not change while the record is being filled.
        const VTPosition searchFrom = m_record.start;
        if (m_viewer == nullptr || m_viewer->enumerateAnnotations(m_first, searchFrom, m_record) != dv::kOk) {
            m_done = true;
            break;
        }
        m_first = false;
        if (m_record.id >= 0) {
            found = m_record;
            return true;
        }
    }
    return false;
}

// Returns the first annotation in enumeration order whose offsets enclose the position, both ends
// included. Where two overlap or touch at that offset, the earlier one wins. The outputs are set
// just on success.
bool CViewerTechApi::FindAnnotationAt(const VTPosition& position, std::int32_t& id, VTPosition& start,
                                      VTPosition& end) const {
    const std::uint32_t at = ToOffset(position);
    Enumerator walk(m_viewer);
    dv::FoundAnnotation found;
    while (walk.Next(found)) {
        if (ToOffset(found.start) <= at && at <= ToOffset(found.end)) {
            id = found.id;
            start = found.start;
            end = found.end;
            return true;
        }
    }
    return false;
}

std::int32_t CViewerTechApi::FindAnnotationForSelection() const {
    std::uint32_t low = 0, high = 0;
    GetSelectionOffsets(low, high);
    if (low == high) return 0;
    // Allows each end to be off by one: for a low of 50, starts from 49 to 51 match. Adding 1 on
    // both sides avoids a subtraction, which would wrap around for the unsigned offset 0.
    auto near = [](std::uint32_t a, std::uint32_t b) { return a + 1 >= b && a <= b + 1; };
    Enumerator walk(m_viewer);
    dv::FoundAnnotation found;
    while (walk.Next(found))
        if (near(ToOffset(found.start), low) && near(ToOffset(found.end), high)) return found.id;
    return 0;
}

// The window's selection.

std::uint32_t CViewerTechWnd::SelectRange(std::uint32_t start, std::uint32_t end) {
    // The offsets are converted after the wait, so that the document has been read to its end by
    // then.
    WaitForDocumentEnd();
    const VTPosition a = OffsetToPosition(start), b = OffsetToPosition(end);
    // Marks the change as made by the program, so that onSelectionChanged does not report it. The
    // flag has to cover the select call and be cleared after it, or the user's later selections
    // would go unreported.
    m_nFlags |= kProgramSelecting;
    const std::uint32_t result = CViewerTechApi(m_pViewer.get()).SelectPositions(a, b);
    m_nFlags &= ~kProgramSelecting;
    return result;
}

void CViewerTechWnd::GetSelectedOffsets(std::uint32_t& start, std::uint32_t& end) {
    VTPosition a, b;
    CViewerTechApi(m_pViewer.get()).GetSelection(a, b);
    start = PositionToOffset(a);
    end = PositionToOffset(b);
    if (start > end) std::swap(start, end);
}

bool CViewerTechWnd::HasSelection() {
    VTPosition a, b;
    CViewerTechApi(m_pViewer.get()).GetSelection(a, b);
    return dv::compare(a, b) != 0;
}

void CViewerTechWnd::CopySelectionToClipboard() {
    if (m_pViewer) m_pViewer->copySelection();
}

// Decides whether a selection change is worth reporting. Changes made by the program, changes
// while the left button is still down, and changes not marked as coming from the mouse cause no
// notification.
void CViewerTechWnd::onSelectionChanged() {
    VXLogPPDebug("CViewerTechWnd::OnSelectionChanged(WPARAM, LPARAM)");
    bool byMouse = false;
    if (m_pDisplay) {
        byMouse = m_pDisplay->m_bSelectedByMouse;
        // The mark is used up even if the next line returns, so it cannot be credited to a later
        // change.
        m_pDisplay->m_bSelectedByMouse = false;
    }
    if ((m_pViewer && m_pViewer->isLeftButtonDown()) || (m_nFlags & kProgramSelecting)) return;
    VTPosition a, b;
    CViewerTechApi(m_pViewer.get()).GetSelection(a, b);
    if (dv::compare(a, b) != 0) {
        const std::uint32_t x = PositionToOffset(a), y = PositionToOffset(b);
        if (byMouse) {
            // The two offsets are put in order here, so listeners get the lower one first
            // whichever way the mouse was dragged.
            OnSelectionMade(std::min(x, y), std::max(x, y));
            if (GetContext()) GetContext()->OnSelectionSet();
        }
    } else if (byMouse && GetContext()) {
        GetContext()->OnSelectionCleared();
    }
}

// The display's mouse filter.

CViewerTechSubclassedWnd::~CViewerTechSubclassedWnd() {
    // The viewer's filter holds a pointer to this object, so it must be removed before the object
    // goes away.
    Detach();
}

void CViewerTechSubclassedWnd::Attach(dv::Viewer* viewer, CViewerTechWnd* owner) {
    if (viewer == nullptr) return;
    m_viewer = viewer;
    m_owner = owner;
    m_pAccess = std::make_unique<CViewerTechApi>(viewer);
    viewer->setMouseFilter([this](const ui::MouseEvent& event) { return Filter(event); });
}

void CViewerTechSubclassedWnd::Detach() {
    // Safe to repeat: after the first call m_viewer is null and nothing more is done.
    if (m_viewer) m_viewer->setMouseFilter(nullptr);
    m_viewer = nullptr;
}

// Sorts mouse events to the handlers. Where the result is true, it is up to the handler to pass
// the event, or a replacement for it, to defaultMouse.
bool CViewerTechSubclassedWnd::Filter(const ui::MouseEvent& event) {
    using Type = ui::MouseEvent::Type;
    if (event.type == Type::Move) return OnMouseMove(event);
    if (event.type == Type::DoubleClick) {
        if (event.button != ui::MouseButton::Left) return false;
        OnLButtonDblClk(event);
        return true;
    }
    if (event.button == ui::MouseButton::Middle) return false;
    // A button event that arrives while a handler is still running goes straight to the default
    // handling, so the handlers do not nest.
    if (m_bInHandler) {
        m_viewer->defaultMouse(event);
        return true;
    }
    m_bInHandler = true;
    // Clears the flag on every way out, including an exception; if it stayed set, the handlers
    // would be bypassed from then on.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_bInHandler};
    const bool left = event.button == ui::MouseButton::Left;
    if (event.type == Type::Down)
        left ? OnLButtonDown(event) : OnRButtonDown(event);
    else
        left ? OnLButtonUp(event) : OnRButtonUp(event);
    return true;
}

// Tells a new selection from the start of a drag. The viewer handles the press first, and the
// resulting selection start shows where it landed. With 50 to 80 selected, a press at 60 falls
// inside: the press is ended with an Up event, 50 to 80 is selected again and a drag is armed. A
// press at 90 is left to the viewer.
void CViewerTechSubclassedWnd::OnLButtonDown(const ui::MouseEvent& event) {
    VTPosition oldStart, oldEnd;
    m_pAccess->GetSelection(oldStart, oldEnd);
    m_viewer->defaultMouse(event);
    m_pAccess->GetSelection(m_savedStart, m_savedEnd);
    if (m_pAccess->Compare(oldStart, oldEnd) != 0 && m_pAccess->IsPositionInRange(m_savedStart, oldStart, oldEnd)) {
        m_viewer->defaultMouse(ui::MouseEvent{ui::MouseEvent::Type::Up, ui::MouseButton::Left, event.point,
                                              event.keys});
        m_pAccess->SelectPositions(oldStart, oldEnd);
        m_bDragArmed = true;
    }
}

bool CViewerTechSubclassedWnd::OnMouseMove(const ui::MouseEvent& event) {
    // The first move after arming reports the drag and disarms it, so one press gives one report
    // at most.
    if (!m_bDragArmed) return false;
    if (m_owner) m_owner->NotifyDragStart(event.point.x, event.point.y);
    m_bDragArmed = false;
    return true;
}

void CViewerTechSubclassedWnd::OnLButtonUp(const ui::MouseEvent& event) {
    m_bDragArmed = false;
    // A release at the same point as the last one does not count as selecting. The double-click
    // handler stores its point too, so the release that follows it in the same place is not
    // counted. The mark must be set before defaultMouse, which may change the selection and so
    // lead to onSelectionChanged.
    if (!(event.point == m_lastRelease)) m_bSelectedByMouse = true;
    m_lastRelease = event.point;
    m_viewer->defaultMouse(event);
}

void CViewerTechSubclassedWnd::ReadCaret() {
    m_bCaretFound = m_pAccess->GetCaretPosition(m_caret);
}

// Plays the right press as a left one so that the viewer places its caret under the pointer. The
// caret is read between Down and Up and kept for the context menu.
void CViewerTechSubclassedWnd::OnRButtonDown(const ui::MouseEvent& event) {
    m_pAccess->GetSelection(m_savedStart, m_savedEnd);
    m_viewer->defaultMouse(ui::MouseEvent{ui::MouseEvent::Type::Down, ui::MouseButton::Left, event.point, event.keys});
    ReadCaret();
    m_viewer->defaultMouse(ui::MouseEvent{ui::MouseEvent::Type::Up, ui::MouseButton::Left, event.point, event.keys});
    // A right click inside the old selection restores it: with 50 to 80 selected and the caret at
    // 60, 50 to 80 is selected again. Outside it, the old selection is given up.
    if (m_bCaretFound && m_pAccess->Compare(m_savedStart, m_savedEnd) != 0 &&
        m_pAccess->IsPositionInRange(m_caret, m_savedStart, m_savedEnd))
        m_pAccess->SelectPositions(m_savedStart, m_savedEnd);
}

void CViewerTechSubclassedWnd::OnRButtonUp(const ui::MouseEvent& event) {
    // Drops any leftover mark, so a right click does not pass for a mouse selection.
    m_bSelectedByMouse = false;
    if (m_owner) m_owner->OnDisplayContextMenu(m_viewer->window().clientToScreen(event.point));
}

void CViewerTechSubclassedWnd::OnLButtonDblClk(const ui::MouseEvent& event) {
    VXLogPPDebug("CViewerTechSubclassedWnd::OnLButtonDblClk(UINT, CPoint)");
    m_lastRelease = event.point;
    m_bSelectedByMouse = false;
    // Records whether there is a bare caret, which decides the path taken in OnDisplayDoubleClick.
    ReadCaret();
    if (m_owner) m_owner->OnDisplayDoubleClick();
}

void CViewerTechWnd::NotifyDragStart(int x, int y) {
    for (IViewerTechListener* listener : m_listeners) listener->OnDragStart(x, y);
}

void CViewerTechWnd::OnDisplayDoubleClick() {
    if (!m_pDisplay) return;
    CViewerTechApi api(m_pViewer.get());
    std::int32_t id = 0;
    VTPosition start, end;
    // With a bare caret, the annotation around it is selected as a whole before the listeners are
    // told. If none is there, nothing happens.
    if (m_pDisplay->m_bCaretFound) {
        if (api.FindAnnotationAt(m_pDisplay->m_caret, id, start, end)) {
            api.SelectPositions(start, end);
            OnAnnotationDoubleClicked(id);
        }
        return;
    }
    VTPosition a, b;
    api.GetSelection(a, b);
    if (api.Compare(a, b) == 0) return;
    if (api.FindAnnotationAt(a, id, start, end)) {
        std::uint32_t low = 0, high = 0;
        api.GetSelectionOffsets(low, high);
        // Without a caret, the selection must match the annotation exactly: for one from 50 to 80,
        // a selection from 50 to 79 is not reported.
        if (api.ToOffset(start) == low && api.ToOffset(end) == high) OnAnnotationDoubleClicked(id);
    }
}

// Chooses the menu by what lies under the caret that the right press recorded. An annotation comes
// before the selection, so a click on an annotation inside selected text gets the annotation's
// menu. Without a caret no menu is requested and the result is false.
bool CViewerTechWnd::OnDisplayContextMenu(plat::gfx::Point screen) {
    if (!m_pDisplay || !m_pDisplay->m_bCaretFound) return false;
    CViewerTechApi api(m_pViewer.get());
    std::int32_t id = 0;
    VTPosition start, end;
    if (api.FindAnnotationAt(m_pDisplay->m_caret, id, start, end)) {
        api.SelectPositions(start, end);
        // The data argument is 0 because FindAnnotationAt hands back just the id and the range.
        OnAnnotationContextMenu(0, id, screen.x, screen.y);
    } else if (api.IsPositionInSelection(m_pDisplay->m_caret)) {
        OnSelectionContextMenu(0, 0, screen.x, screen.y);
    } else {
        OnContextMenuElsewhere(screen.x, screen.y);
    }
    return true;
}
