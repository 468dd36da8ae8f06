/*
 * Keeps rows of text and data in a vector and paints them itself, handing each visible row to
 * drawItem(). Scrolling is by whole rows: m_top is the first row shown, and painting, hit testing
 * and paging all work from it and the one row height. Mouse and keyboard selection goes through
 * selectByUser(), which tells the parent, while setCurSel() changes the selection silently. Edits
 * to the rows adjust m_sel so that it stays on the same row, or becomes -1 when that row goes.
 */
#include "platform/ui/controls/OwnerDrawList.h"

#include <algorithm>

#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/ControlFactory.h"

namespace plat::ui {

OwnerDrawList::OwnerDrawList(Window* parent) {
    setParent(parent);
}

OwnerDrawList::~OwnerDrawList() {
    destroy();
}

bool OwnerDrawList::createInPlace(int placeholderId) {
    if (!createInPlaceOf(*this, placeholderId)) return false;
    // Set only on success; selectByUser() sends this id with its notice to the parent.
    m_id = placeholderId;
    return true;
}

// Measures on first use and keeps the result, so a later change in what measureItem() returns has
// no effect. The minimum of 1 keeps the divisions in itemFromPoint() and visibleRows() valid.
int OwnerDrawList::itemHeight() {
    if (!m_measured) {
        m_measured = true;
        m_height = std::max(1, measureItem());
    }
    return m_height;
}

int OwnerDrawList::insertString(int index, const std::string& text, long long data) {
    // A negative or too large index appends.
    index = index < 0 || index > count() ? count() : index;
    m_rows.insert(m_rows.begin() + index, Row{text, data});
    // With no selection m_sel is -1, below any index, so it stays put.
    if (m_sel >= index) ++m_sel;
    invalidate();
    return index;
}

int OwnerDrawList::addString(const std::string& text, long long data) {
    return insertString(count(), text, data);
}

bool OwnerDrawList::deleteString(int index) {
    if (index < 0 || index >= count()) return false;
    m_rows.erase(m_rows.begin() + index);
    if (m_sel == index)
        m_sel = -1;
    else if (m_sel > index)
        --m_sel;
    // Keeps the top on an existing row when rows at the end go, or at 0 once the list is empty.
    m_top = std::clamp(m_top, 0, std::max(0, count() - 1));
    invalidate();
    return true;
}

void OwnerDrawList::resetContent() {
    m_rows.clear();
    m_sel = -1;
    m_top = 0;
    invalidate();
}

std::string OwnerDrawList::itemText(int index) const {
    return index >= 0 && index < count() ? m_rows[static_cast<std::size_t>(index)].text : std::string();
}

long long OwnerDrawList::itemData(int index) const {
    return index >= 0 && index < count() ? m_rows[static_cast<std::size_t>(index)].data : 0;
}

void OwnerDrawList::setCurSel(int index) {
    // Any index out of range clears the selection, without scrolling.
    m_sel = index >= 0 && index < count() ? index : -1;
    if (m_sel >= 0) ensureVisible(m_sel);
    invalidate();
}

void OwnerDrawList::setTopIndex(int index) {
    m_top = std::clamp(index, 0, std::max(0, count() - 1));
    invalidate();
}

// Relative to the top row, so rows scrolled off above get negative coordinates.
gfx::Rect OwnerDrawList::itemRect(int index) {
    const int height = itemHeight();
    const int top = (index - m_top) * height;
    return {0, top, clientRect().right, top + height};
}

int OwnerDrawList::itemFromPoint(gfx::Point point) {
    const gfx::Rect client = clientRect();
    if (point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom) return -1;
    // With top row 10 and height 16, y = 40 gives 10 + 2 = row 12.
    const int row = m_top + point.y / itemHeight();
    return row < count() ? row : -1;
}

void OwnerDrawList::setHorizontalExtent(int width) {
    m_extent = std::max(0, width);
}

int OwnerDrawList::visibleRows() {
    // Counts whole rows only, but at least 1, so that the page keys still move in a very low
    // window.
    return std::max(1, clientRect().bottom / itemHeight());
}

// Scrolls as little as needed: with 5 visible rows and top 0, index 7 gives top 3, showing rows 3
// to 7.
void OwnerDrawList::ensureVisible(int index) {
    if (index < m_top)
        m_top = index;
    else if (index >= m_top + visibleRows())
        m_top = index - visibleRows() + 1;
}

void OwnerDrawList::selectByUser(int index) {
    // Without rows the clamp below would have an upper bound under its lower one.
    if (count() == 0) return;
    index = std::clamp(index, 0, count() - 1);
    const bool changed = index != m_sel;
    setCurSel(index);
    // Sent after setCurSel(), so the parent already finds the new selection; choosing the selected
    // row again sends nothing.
    if (changed && parent() != nullptr) parent()->routeCommand(m_id, notify::kSelChange);
}

void OwnerDrawList::onPaint(gfx::DC& dc) {
    const gfx::Rect client = clientRect();
    dc.fillRect(client, gfx::sysColor(gfx::kColorWindow));
    const bool focused = hasFocus();
    // An empty list with the focus still draws one blank item, so that drawItem() can show the
    // focus.
    if (m_rows.empty()) {
        if (!focused) return;
        OwnerDrawItem item;
        item.rect = {0, 0, client.right, itemHeight()};
        item.focused = true;
        drawItem(dc, item);
        return;
    }
    for (int row = m_top; row < count(); ++row) {
        OwnerDrawItem item;
        item.row = row;
        item.rect = itemRect(row);
        // Tests the top edge, so a last row that is only partly in view is still drawn.
        if (item.rect.top >= client.bottom) break;
        item.text = m_rows[static_cast<std::size_t>(row)].text;
        item.data = m_rows[static_cast<std::size_t>(row)].data;
        item.selected = row == m_sel;
        // With nothing selected, row 0 carries the focus mark.
        item.focused = focused && row == std::max(m_sel, 0);
        drawItem(dc, item);
    }
}

void OwnerDrawList::onMouseDown(MouseButton button, gfx::Point point, unsigned) {
    setFocus();
    if (button != MouseButton::Left) return;
    const int row = itemFromPoint(point);
    if (row >= 0) selectByUser(row);
}

// Targets may fall outside the rows, as selectByUser() clamps them: with no selection (-1), both
// Up and Down land on row 0.
bool OwnerDrawList::onKeyDown(int virtualKey) {
    switch (virtualKey) {
        case vk::kUp:
            selectByUser(m_sel - 1);
            return true;
        case vk::kDown:
            selectByUser(m_sel + 1);
            return true;
        case vk::kPrior:
            selectByUser(m_sel - visibleRows());
            return true;
        case vk::kNext:
            selectByUser(m_sel + visibleRows());
            return true;
        case vk::kHome:
            selectByUser(0);
            return true;
        case vk::kEnd:
            selectByUser(count() - 1);
            return true;
        default:
            return false;
    }
}

bool OwnerDrawList::onMouseWheel(int delta, gfx::Point, unsigned) {
    // A positive delta scrolls towards the start: 120 moves the top up 3 rows. The selection stays
    // where it is.
    setTopIndex(m_top - delta / 40);
    return true;
}

// The focus mark is decided while painting, so gaining or losing the focus needs a repaint.
void OwnerDrawList::onSetFocus() {
    invalidate();
}

void OwnerDrawList::onKillFocus() {
    invalidate();
}

}  // namespace plat::ui
