/*
 * A list view whose rows carry a tick box, built in three layers: marks, drawing and clicks; then
 * sorting; then a ready-made layout whose header box sums up the ticks. Ticks live in m_ticks by
 * row number, and a row without an entry is unticked, so inserting, deleting and swapping rows
 * must move the entries along. A click on a box changes the map, repaints and then notifies the
 * owner. In the top layer SelectItem, SetIndeterminate, TickAll and ClearAll also refresh
 * m_nHeaderState, which decides how the header box is drawn and what a click on it does.
 */
#include "shell/kit/controls/CheckboxSelectionList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "devkit/VXLogger.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/ui/draw/CheckBoxCell.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

// Compares byte by byte in lower case; a text that is a prefix of the other comes first, as "ab"
// before "abc". The casts matter because tolower is undefined for negative char values.
int compareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void logLocated(int level, const std::string& text, int line, const char* function) {
    VXLogPP(level, (text + "\tChkbxSelListCtrlEx " + std::to_string(line) + " " + function).c_str());
}

gfx::Point centre(const gfx::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The check marks, their drawing and the clicks.

CCheckboxSelectionListCtrl::CCheckboxSelectionListCtrl(ui::Window* parent) : ui::ListView(parent) {}

// Compares the rows with row 0. An empty list counts as uniform with state 0; on a mixed list the
// result is false and state stays 0, so the caller has to look at the result first.
bool CCheckboxSelectionListCtrl::AllSame(unsigned char& state) {
    state = 0;
    const int rows = itemCount();
    if (rows == 0) return true;
    const bool first = IsTicked(0);
    for (int row = 1; row < rows; ++row)
        if (IsTicked(row) != first) return false;
    state = first ? 1 : 0;
    return true;
}

bool CCheckboxSelectionListCtrl::NoneTicked() {
    unsigned char state = 0;
    return AllSame(state) && state == 0;
}

// An entry of either kind counts, so an indeterminate row is ticked here; TickState tells the two
// apart.
bool CCheckboxSelectionListCtrl::IsTicked(int row) {
    return m_ticks.count(row) != 0;
}

unsigned char CCheckboxSelectionListCtrl::TickState(int row) const {
    const auto it = m_ticks.find(row);
    return it == m_ticks.end() ? 0 : it->second;
}

// Ticking answers true even for a row that was ticked already; unticking answers true only if
// there was an entry to remove. Ticking also replaces an indeterminate mark.
bool CCheckboxSelectionListCtrl::SetTick(int row, bool tick) {
    if (tick) {
        m_ticks[row] = kTicked;
        return true;
    }
    return m_ticks.erase(row) != 0;
}

void CCheckboxSelectionListCtrl::SetIndeterminate(int row) {
    m_ticks[row] = kIndeterminate;
}

int CCheckboxSelectionListCtrl::TickAll() {
    m_ticks.clear();
    for (int row = 0; row < itemCount(); ++row) m_ticks[row] = kTicked;
    return static_cast<int>(m_ticks.size());
}

void CCheckboxSelectionListCtrl::ClearAll() {
    m_ticks.clear();
}

bool CCheckboxSelectionListCtrl::IsRowEnabled(int) {
    return true;
}

int CCheckboxSelectionListCtrl::GetRowImage(int) {
    return -1;
}

void CCheckboxSelectionListCtrl::Redraw() {
    if (itemCount() > 0) invalidate();
}

// m_nColumns is the index of the last column added, not a count; it moves on only if the insertion
// worked.
bool CCheckboxSelectionListCtrl::AddColumn(const std::string& text, int width) {
    const int column = m_nColumns + 1;
    if (insertColumn(column, text, width) < 0) return false;
    m_nColumns = column;
    return true;
}

bool CCheckboxSelectionListCtrl::SetCheckColumn(int column, bool headerPicture) {
    if (column < 0 || column >= columnCount()) return false;
    m_nCheckColumn = column;
    if (headerPicture) ShowHeaderPicture(true);
    return true;
}

void CCheckboxSelectionListCtrl::SetCurrentRowHighlighting(bool on) {
    m_bHighlight = on;
}

void CCheckboxSelectionListCtrl::SetCurrentRow(int row) {
    const int old = m_nCurrentRow;
    m_nCurrentRow = row;
    if (old >= 0) redrawItems(old, old);
    if (row >= 0) redrawItems(row, row);
}

void CCheckboxSelectionListCtrl::ShowHeaderPicture(bool withoutText) {
    if (m_nCheckColumn < 0) return;
    m_bHeaderPicture = true;
    if (withoutText) setColumnText(m_nCheckColumn, "");
    setHeaderOwnerDraw(m_nCheckColumn, true);
    redrawHeader();
}

void CCheckboxSelectionListCtrl::SetReadOnly(bool readOnly) {
    if (readOnly == m_bReadOnly) return;
    m_bReadOnly = readOnly;
    invalidate();
}

// Rows from the new index on move down by one, and the ticks and the current row have to follow.
// With ticks on 2 and 5, an insert at 3 leaves them on 2 and 6, and the new row starts without an
// entry.
int CCheckboxSelectionListCtrl::InsertRow(int row, const std::string& text, int image) {
    const int index = insertItem(row, text, image);
    if (index < 0) return index;
    std::map<int, unsigned char> shifted;
    for (const auto& [r, state] : m_ticks) shifted[r >= index ? r + 1 : r] = state;
    m_ticks.swap(shifted);
    if (m_nCurrentRow >= index) ++m_nCurrentRow;
    return index;
}

// The reverse of InsertRow: with ticks on 2, 3 and 5, deleting row 3 leaves them on 2 and 4.
// Deleting the current row leaves none current.
bool CCheckboxSelectionListCtrl::DeleteRow(int row) {
    if (!deleteItem(row)) return false;
    std::map<int, unsigned char> shifted;
    for (const auto& [r, state] : m_ticks)
        if (r != row) shifted[r > row ? r - 1 : r] = state;
    m_ticks.swap(shifted);
    if (m_nCurrentRow == row)
        m_nCurrentRow = -1;
    else if (m_nCurrentRow > row)
        --m_nCurrentRow;
    return true;
}

bool CCheckboxSelectionListCtrl::DrawCheckCell(gfx::DC& dc, const ui::ListCell& cell) {
    const bool rowEnabled = IsRowEnabled(cell.row);
    gfx::Color background = gfx::sysColor(gfx::kColorWindow);
    if (m_bHighlight && cell.row == m_nCurrentRow && cell.focused)
        background = gfx::sysColor(gfx::kColorHighlight);
    else if (!isEnabled() || !rowEnabled)
        background = gfx::sysColor(gfx::kColorBtnFace);
    dc.fillRect(cell.rect, background);
    const unsigned char state = TickState(cell.row);
    ui::CheckState shown = ui::CheckState::Unchecked;
    // A disabled row hides its real state behind the mixed box; the map is left as it is.
    if (!rowEnabled || state == kIndeterminate)
        shown = ui::CheckState::Mixed;
    else if (state == kTicked)
        shown = ui::CheckState::Checked;
    ui::drawCheckBox(dc, cell.rect, shown, isEnabled() && !m_bReadOnly);
    return true;
}

// Without highlighting this answers false and paints nothing, which leaves the cell to the list
// view. With it, the disabled look wins over the highlight.
bool CCheckboxSelectionListCtrl::DrawTextCell(gfx::DC& dc, const ui::ListCell& cell) {
    if (!m_bHighlight) return false;
    gfx::Color background = gfx::sysColor(gfx::kColorWindow);
    gfx::Color text = gfx::sysColor(gfx::kColorWindowText);
    if (!isEnabled() || !IsRowEnabled(cell.row)) {
        background = gfx::sysColor(gfx::kColorBtnFace);
    } else if (cell.row == m_nCurrentRow && cell.focused) {
        background = gfx::sysColor(gfx::kColorHighlight);
        text = gfx::sysColor(gfx::kColorHighlightText);
    }
    dc.fillRect(cell.rect, background);
    dc.setTextColor(text);
    const gfx::BkMode mode = dc.setBkMode(gfx::BkMode::Transparent);
    gfx::Rect r = cell.rect;
    r.left += 2;
    dc.drawText(itemText(cell.row, cell.column), r,
                gfx::dt::kLeft | gfx::dt::kVCenter | gfx::dt::kSingleLine | gfx::dt::kNoPrefix);
    dc.setBkMode(mode);
    return true;
}

bool CCheckboxSelectionListCtrl::onDrawCell(gfx::DC& dc, const ui::ListCell& cell) {
    if (cell.column == m_nCheckColumn) return DrawCheckCell(dc, cell);
    return DrawTextCell(dc, cell);
}

void CCheckboxSelectionListCtrl::onDrawHeaderItem(gfx::DC& dc, int column, const gfx::Rect& rect) {
    dc.fillRect(rect, gfx::sysColor(gfx::kColorBtnFace));
    // The header picture: a ticked box, centred.
    if (m_bHeaderPicture && column == m_nCheckColumn) ui::drawCheckBox(dc, rect, ui::CheckState::Checked);
}

void CCheckboxSelectionListCtrl::TickChanged(int row, bool tick) {
    notifyOwner(ui::ListNotice{kTickChanged, row, -1, {}, tick ? 1 : 0});
}

// The base class sees the click first. A click toggles the tick in the check column, or in any
// column with m_bToggleAnywhere, unless the list is read-only. The owner's notice goes out after
// the map has changed, so a handler reads the new state.
void CCheckboxSelectionListCtrl::onItemClick(const ui::ListNotice& notice) {
    ui::ListView::onItemClick(notice);
    const int row = notice.row;
    if (row >= 0 && row < itemCount()) {
        if (row != m_nCurrentRow) SetCurrentRow(row);
        const bool inCheckColumn = notice.column == m_nCheckColumn;
        if (!m_bReadOnly && (m_bToggleAnywhere || inCheckColumn)) {
            // IsTicked is also true for an indeterminate row, so the first click on one clears it.
            const bool tick = !IsTicked(row);
            SetTick(row, tick);
            if (IsCheckColumnSorted())
                Redraw();
            else
                redrawItems(row, row);
            TickChanged(row, tick);
        }
    }
    if (parent()) parent()->postMessage(kClickedMessage);
}

void CCheckboxSelectionListCtrl::onItemDoubleClick(const ui::ListNotice& notice) {
    ui::ListView::onItemDoubleClick(notice);
    if (parent())
        parent()->postMessage(kDoubleClickedMessage, static_cast<std::uintptr_t>(notice.row), notice.column);
}

// The highlight depends on cell.focused, so gaining or losing the focus changes how the current
// row looks.
void CCheckboxSelectionListCtrl::onListFocus(bool gained) {
    Redraw();
    ui::ListView::onListFocus(gained);
}

// ---------------------------------------------------------------------------------------------
// Sorting.

CSortableCheckboxSelectionListCtrl::CSortableCheckboxSelectionListCtrl(ui::Window* parent, bool sorting)
    : CCheckboxSelectionListCtrl(parent), m_nSortColumn(sorting ? 0 : -1) {}

// Ticked rows sort as "a" and the others as "z", so ascending order puts the ticked ones on top;
// indeterminate rows count as ticked.
std::string CSortableCheckboxSelectionListCtrl::SortText(int column, int row) {
    if (column == m_nCheckColumn) return IsTicked(row) ? "a" : "z";
    return itemText(row, column);
}

// A quicksort that works on the live rows. Passing -1 for last means the last row, and an empty or
// one-row range is done at once. Rows c, a, b take pivot a: c and a change places, then the range
// from row 1 sorts c, b into b, c. Comparison is by text, so "10" comes before "9". False is
// returned just for a column that does not exist.
bool CSortableCheckboxSelectionListCtrl::Sort(int column, bool ascending, int first, int last) {
    if (column < 0 || column >= columnCount()) return false;
    if (last == -1) last = itemCount() - 1;
    if (first >= last) return true;
    // A copy of the text, since the pivot's own row may move during the partition.
    const std::string pivot = SortText(column, (first + last) / 2);
    int i = first;
    int j = last;
    while (i <= j) {
        while (i < last && (ascending ? compareNoCase(SortText(column, i), pivot) < 0
                                      : compareNoCase(SortText(column, i), pivot) > 0))
            ++i;
        while (j > first && (ascending ? compareNoCase(SortText(column, j), pivot) > 0
                                       : compareNoCase(SortText(column, j), pivot) < 0))
            --j;
        if (i <= j) {
            if (SortText(column, i) != SortText(column, j)) SwapRows(i, j);
            ++i;
            --j;
        }
    }
    if (first < j) Sort(column, ascending, first, j);
    if (i < last) Sort(column, ascending, i, last);
    return true;
}

// Exchanges texts, images, data, item state, ticks and the current-row mark between two rows,
// saving one side before it is overwritten. A tick on row 2 alone moves to row 5 when 2 and 5 are
// swapped.
void CSortableCheckboxSelectionListCtrl::SwapRows(int a, int b) {
    if (a == b) return;
    for (int column = 0; column < columnCount(); ++column) {
        const std::string text = itemText(a, column);
        setItemText(a, column, itemText(b, column));
        setItemText(b, column, text);
        const int image = itemImage(a, column);
        setItemImage(a, column, itemImage(b, column));
        setItemImage(b, column, image);
    }
    const long long data = itemData(a);
    setItemData(a, itemData(b));
    setItemData(b, data);
    const unsigned stateA = itemState(a, ~0u);
    const unsigned stateB = itemState(b, ~0u);
    setItemState(a, stateB, ~0u);
    setItemState(b, stateA, ~0u);
    // Each row keeps its own tick state, indeterminate included.
    const unsigned char tickA = TickState(a);
    const unsigned char tickB = TickState(b);
    // Erasing both first and adding back just the non-zero states keeps the rule that an unticked
    // row has no entry.
    m_ticks.erase(a);
    m_ticks.erase(b);
    if (tickB) m_ticks[a] = tickB;
    if (tickA) m_ticks[b] = tickA;
    if (m_nCurrentRow == a)
        m_nCurrentRow = b;
    else if (m_nCurrentRow == b)
        m_nCurrentRow = a;
}

// Before the window exists this just stores the choice, and SetupControl adds the arrow later. The
// old arrow goes first, so sorting the same column again ends with the new arrow in place. A
// negative column stops header clicks from sorting.
void CSortableCheckboxSelectionListCtrl::SetSortColumn(int column, bool ascending) {
    const int old = m_nSortColumn;
    m_nSortColumn = column;
    m_bAscending = ascending;
    if (!isCreated()) return;
    if (old >= 0 && old < columnCount()) setSortArrow(old, ui::SortArrow::None);
    if (column >= 0 && column < columnCount()) {
        setSortArrow(column, ascending ? ui::SortArrow::Up : ui::SortArrow::Down);
        Sort(column, ascending);
    }
    Redraw();
}

void CSortableCheckboxSelectionListCtrl::onHeaderClick(int column) {
    if (m_nSortColumn >= 0) {
        if (column == m_nSortColumn)
            SetSortColumn(column, !m_bAscending);
        else
            SetSortColumn(column, true);
    }
    ui::ListView::onHeaderClick(column);
}

// ---------------------------------------------------------------------------------------------
// The ready-made layout with the header box.

CCheckboxSelectionListCtrlEx::CCheckboxSelectionListCtrlEx(ui::Window* parent, bool sorting, int* columnCount)
    : CSortableCheckboxSelectionListCtrl(parent, sorting) {
    if (columnCount) SetColumnCount(*columnCount);
}

// Resets labels and width factors, so the count has to be set before the labels. Clearing m_bSetUp
// makes the next InsertRow run SetupControl again.
void CCheckboxSelectionListCtrlEx::SetColumnCount(int count) {
    if (count == m_nColumnCount) return;
    m_nColumnCount = count;
    m_labels.assign(static_cast<std::size_t>(std::max(count, 0)), std::string());
    m_factors.assign(m_labels.size(), 1.0f);
    // Column 0 has a fixed width instead of a factor. The others multiply the width left beside
    // it: if that is 200, column 1 gets 280 and column 2 gets 200.
    if (!m_factors.empty()) m_factors[0] = 0.0f;
    if (m_factors.size() > 1) m_factors[1] = 1.4f;
    m_bSetUp = false;
}

// Before setup the label is just stored for SetupControl; afterwards the visible header changes
// too. A column out of range is ignored.
void CCheckboxSelectionListCtrlEx::SetColumnLabel(const std::string& text, int column) {
    if (m_bSetUp && column >= 0 && column < columnCount()) setColumnText(column, text);
    if (column >= 0 && column < static_cast<int>(m_labels.size()))
        m_labels[static_cast<std::size_t>(column)] = text;
}

bool CCheckboxSelectionListCtrlEx::SetupControl() {
    if (!isCreated()) {
        logLocated(3, "Initialization Error.", __LINE__, __PRETTY_FUNCTION__);
        return false;
    }
    setExtendedStyle(extendedStyle() | kFullRowSelect | kSubItemImages);
    const float labelWidth = static_cast<float>(clientRect().width() - kCheckColumnWidth);
    // Starting at the present column count lets a second run add just the missing columns.
    for (int column = columnCount(); column < m_nColumnCount; ++column) {
        if (column == 0) {
            insertColumn(0, "Selected", kCheckColumnWidth);
            continue;
        }
        const auto index = static_cast<std::size_t>(column);
        if (index >= m_labels.size())
            logLocated(3, "ChkbxSelListCtrlEx: Number of column labels is less than the number of columns.",
                       __LINE__, __PRETTY_FUNCTION__);
        const std::string label = index < m_labels.size() ? m_labels[index] : std::string();
        insertColumn(column, label, static_cast<int>(labelWidth * m_factors[index]));
    }
    m_nColumns = columnCount() - 1;
    m_nCheckColumn = 0;
    setHeaderOwnerDraw(0, true);
    if (m_nSortColumn > 0 && m_nSortColumn < columnCount())
        setSortArrow(m_nSortColumn, m_bAscending ? ui::SortArrow::Up : ui::SortArrow::Down);
    m_bSetUp = true;
    return true;
}

// Creates the columns on first use and answers -1 if the window does not exist yet. The label goes
// in column 1, and a negative image means none.
int CCheckboxSelectionListCtrlEx::InsertRow(int row, const std::string& label, bool tick, int data,
                                            int image) {
    if (!m_bSetUp && !SetupControl()) return -1;
    const int index = CCheckboxSelectionListCtrl::InsertRow(row, tick ? "1" : "0");
    if (index < 0) return index;
    // The data doubles as a colour: DrawTextCell uses it for the text, or for the swatch when
    // m_bSwatches is on.
    setItemData(index, data);
    if (columnCount() > 1) {
        setItemText(index, 1, label);
        if (image >= 0) setItemImage(index, 1, image);
    }
    UpdateHeaderState();
    return index;
}

int CCheckboxSelectionListCtrlEx::GetItemData(int row) {
    return static_cast<int>(itemData(row));
}

bool CCheckboxSelectionListCtrlEx::AllTicked() {
    return HeaderState() == kAllTicked;
}

// The empty map is tested first, or an empty list would pass as all ticked (0 entries, 0 rows).
// With 3 rows, 2 entries give kSomeTicked, and so do 3 entries of which one is indeterminate.
int CCheckboxSelectionListCtrlEx::HeaderState() {
    if (m_ticks.empty()) return kNoneTicked;
    const bool mixed =
        std::any_of(m_ticks.begin(), m_ticks.end(), [](const auto& t) { return t.second == kIndeterminate; });
    if (mixed || static_cast<int>(m_ticks.size()) != itemCount()) return kSomeTicked;
    return kAllTicked;
}

void CCheckboxSelectionListCtrlEx::UpdateHeaderState() {
    m_nHeaderState = HeaderState();
    if (isCreated()) redrawHeader();
}

bool CCheckboxSelectionListCtrlEx::SelectItem(int row, bool tick) {
    char line[96];
    std::snprintf(line, sizeof line, "CCheckboxSelectionListCtrlEx::SelectItem (item %d) %d", row,
                  tick ? 1 : 0);
    VXLogPPDebug(line);
    const bool result = CSortableCheckboxSelectionListCtrl::SetTick(row, tick);
    UpdateHeaderState();
    return result;
}

void CCheckboxSelectionListCtrlEx::SetIndeterminate(int row) {
    CSortableCheckboxSelectionListCtrl::SetIndeterminate(row);
    UpdateHeaderState();
}

int CCheckboxSelectionListCtrlEx::TickAll() {
    const int count = CSortableCheckboxSelectionListCtrl::TickAll();
    UpdateHeaderState();
    return count;
}

void CCheckboxSelectionListCtrlEx::ClearAll() {
    CSortableCheckboxSelectionListCtrl::ClearAll();
    UpdateHeaderState();
}

void CCheckboxSelectionListCtrlEx::SetReadOnly(bool readOnly) {
    CSortableCheckboxSelectionListCtrl::SetReadOnly(readOnly);
    if (m_bHeaderDisabled != readOnly) {
        m_bHeaderDisabled = readOnly;
        if (isCreated()) redrawHeader();
    }
}

// Row -1 stands for all rows in the notice.
void CCheckboxSelectionListCtrlEx::TickChangedAll(bool tick) {
    TickChanged(-1, tick);
}

// A click on column 0 works the box and does not sort. A partly ticked list is cleared rather than
// filled, so it takes a second click to tick all rows. The owner gets one notice for the whole
// list, not one per row.
void CCheckboxSelectionListCtrlEx::onHeaderClick(int column) {
    VXLogPPDebug("CCheckboxSelectionListCtrlEx::OnHeaderClick");
    if (column != 0) {
        CSortableCheckboxSelectionListCtrl::onHeaderClick(column);
        return;
    }
    if (m_bHeaderDisabled) return;
    if (m_nHeaderState == kAllTicked || m_nHeaderState == kSomeTicked) {
        ClearAll();
        TickChangedAll(false);
    } else {
        TickAll();
        TickChangedAll(true);
    }
    Redraw();
}

void CCheckboxSelectionListCtrlEx::onDrawHeaderItem(gfx::DC& dc, int column, const gfx::Rect& rect) {
    if (column != 0) {
        CSortableCheckboxSelectionListCtrl::onDrawHeaderItem(dc, column, rect);
        return;
    }
    dc.fillRect(rect, gfx::sysColor(gfx::kColorBtnFace));
    const ui::CheckState state = m_nHeaderState == kSomeTicked  ? ui::CheckState::Mixed
                                 : m_nHeaderState == kAllTicked ? ui::CheckState::Checked
                                                                : ui::CheckState::Unchecked;
    ui::drawCheckBox(dc, rect, state, !m_bHeaderDisabled);
}

// Unlike the base version it paints the cell itself with highlighting on or off, and a current row
// without the focus gets the button-face colour.
bool CCheckboxSelectionListCtrlEx::DrawTextCell(gfx::DC& dc, const ui::ListCell& cell) {
    const bool current = m_bHighlight && cell.row == m_nCurrentRow;
    const bool focusedCurrent = current && cell.focused;
    gfx::Color background = gfx::sysColor(gfx::kColorWindow);
    if (focusedCurrent)
        background = gfx::sysColor(gfx::kColorHighlight);
    else if (current || !isEnabled() || !IsRowEnabled(cell.row))
        background = gfx::sysColor(gfx::kColorBtnFace);
    dc.fillRect(cell.rect, background);
    const gfx::BkMode mode = dc.setBkMode(gfx::BkMode::Transparent);
    gfx::Rect textRect = cell.rect;
    std::string text = itemText(cell.row, cell.column);
    if (m_bSwatches && cell.column == 1) {
        // The label with its "&" doubled, 28 pixels in, after a 12-pixel swatch of the row's colour.
        std::string doubled;
        // drawText is called below without the no-prefix flag, so a single "&" would be taken as a
        // prefix: "R&D" becomes "R&&D" and is drawn as "R&D".
        for (char c : text) doubled += c == '&' ? std::string("&&") : std::string(1, c);
        text = doubled;
        const gfx::Point mid = centre(cell.rect);
        dc.fillRect(gfx::Rect{cell.rect.left + 7, mid.y - 6, cell.rect.left + 19, mid.y + 6},
                    static_cast<gfx::Color>(GetItemData(cell.row)));
        textRect.left += 28;
        dc.setTextColor(focusedCurrent ? gfx::sysColor(gfx::kColorHighlightText)
                                       : gfx::sysColor(gfx::kColorWindowText));
    } else {
        const int image = itemImage(cell.row, cell.column);
        // An index outside the image list is treated like no image, and the text then starts 2
        // pixels in instead of 24.
        if (image >= 0 && image < m_images.count()) {
            dc.drawImage(cell.rect.left, cell.rect.top, m_images.image(image));
            textRect.left += 24;
        } else {
            textRect.left += 2;
        }
        dc.setTextColor(focusedCurrent ? gfx::sysColor(gfx::kColorHighlightText)
                                       : static_cast<gfx::Color>(GetItemData(cell.row)));
    }
    dc.drawText(text, textRect, gfx::dt::kLeft | gfx::dt::kVCenter | gfx::dt::kSingleLine);
    dc.setBkMode(mode);
    return true;
}

// Copies the picture pixel by pixel and skips pure green, which leaves those pixels at the new
// image's initial value. The result is the index to pass to InsertRow as image; the -1 for a null
// picture means "no image" there.
int CCheckboxSelectionListCtrlEx::AddPicture(const gfx::Image& picture) {
    if (picture.isNull()) return -1;
    gfx::Image keyed(picture.width(), picture.height());
    const gfx::Color green = gfx::rgb(0, 255, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != green) keyed.setPixel(x, y, picture.pixel(x, y));
    m_images.add(keyed);
    setImageList(m_images);
    return m_images.count() - 1;
}
