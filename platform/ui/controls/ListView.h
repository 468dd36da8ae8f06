#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Window.h"

namespace plat::gfx {
class DC;
}

namespace plat::ui {

// Item states of list and tree items (the system's values): the state image index sits in
// bits 12-15.
namespace itemstate {
constexpr unsigned kFocused = 0x1;
constexpr unsigned kSelected = 0x2;
constexpr unsigned kDropHilited = 0x8;
constexpr unsigned kExpanded = 0x20;
constexpr unsigned kExpandedOnce = 0x40;
constexpr unsigned kStateImageMask = 0xF000;
constexpr unsigned stateImage(int index) {
    return static_cast<unsigned>(index) << 12;
}
}  // namespace itemstate

// Notification codes of list views (the system's values), sent to the owner with the list's id.
namespace listnotify {
constexpr int kClick = -2;
constexpr int kDoubleClick = -3;
constexpr int kRightClick = -5;
constexpr int kColumnClick = -108;
constexpr int kItemChanged = -101;  // the rows' selection changed
constexpr int kKeyDown = -155;      // a key pressed in the rows; the notice's value is its virtual key
}  // namespace listnotify

// What a list notice carries: the row and column (-1 for none), the point in the list's client
// coordinates, and a value of the sender's own (a tick, a new state).
struct ListNotice {
    int code = 0;
    int row = -1;
    int column = -1;
    gfx::Point point;
    int value = 0;
};

// One cell as it is drawn: the row, the column, its rectangle in the list's client coordinates
// (the drawing context's too), and its state (itemstate bits) with whether the list has the
// focus.
struct ListCell {
    int row = -1;
    int column = -1;
    gfx::Rect rect;
    unsigned state = 0;
    bool focused = false;
};

enum class SortArrow { None, Up, Down };

// A report-style list view: columns under a header, rows with sub-item texts, item data,
// images and states. A class derives to draw cells itself (before the standard drawing, which
// it may skip, and after it) and to hear clicks; the owner (the parent window) hears the
// notices by the list's id, the last one readable as lastNotice().
class ListView : public Window {
public:
    // Extended styles (the system's values).
    static constexpr unsigned kFullRowSelect = 0x20;
    static constexpr unsigned kSubItemImages = 0x2;
    // Lines between rows and columns, in the button-face colour.
    static constexpr unsigned kGridLines = 0x1;

    // A cell's text as the owner gives it when the list asks (row, column).
    using CellTextSource = std::function<std::string(int row, int column)>;

    explicit ListView(Window* parent);
    ~ListView() override;

    // Makes the list as a child control of its parent (found by the id). A list put in place of
    // a template control with createInPlaceOf() needs no createList().
    bool createList(const gfx::Rect& rect, int id);

    int insertColumn(int column, const std::string& text, int width);
    // Removes a column with its cells; the columns after it move one to the left.
    bool deleteColumn(int column);
    // Scrolls the rows sideways, as little as needed, so that the column is in view (its left
    // edge when it is wider than the view).
    void ensureColumnVisible(int column);
    int columnCount() const;
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    void setColumnText(int column, const std::string& text);
    std::string columnText(int column) const;

    // Inserts a row (its first column's text) at an index (past the end: at the end); returns
    // its index.
    int insertItem(int row, const std::string& text, int image = -1);
    bool deleteItem(int row);
    void deleteAllItems();
    int itemCount() const;
    // Rows asked for on demand: the list keeps no texts of its own; each cell it shows or
    // itemText() reads asks the source, and only the rows on screen are asked while painting.
    // setItemCount() sets how many rows there are (rows past the new count go, with their
    // selection); setItemText() refuses. An empty source returns to rows that hold their texts.
    void setRowsOnDemand(CellTextSource source);
    bool rowsOnDemand() const;
    void setItemCount(int count);
    bool setItemText(int row, int column, const std::string& text);
    std::string itemText(int row, int column) const;
    bool setItemData(int row, long long data);
    long long itemData(int row) const;
    // Item data asked for on demand: itemData() asks the source for rows that are there, so that
    // a long list keeps no data of its own. An empty source returns to the data rows hold.
    using ItemDataSource = std::function<long long(int row)>;
    void setItemDataOnDemand(ItemDataSource source);
    // The image of a cell (column 0 is the row's own; others need kSubItemImages); -1 for none.
    bool setItemImage(int row, int column, int image);
    int itemImage(int row, int column) const;
    bool setItemState(int row, unsigned state, unsigned mask);
    unsigned itemState(int row, unsigned mask) const;
    void setImageList(const gfx::ImageList& images);

    void setExtendedStyle(unsigned style);
    unsigned extendedStyle() const;
    // Whether several rows may be selected (Ctrl and Shift clicks); one only by default.
    void setMultipleSelection(bool several);
    bool hasMultipleSelection() const;
    // Presses a key (a virtual-key code) in the rows as the user would.
    void pressKey(int virtualKey);

    int topIndex() const;
    int countPerPage() const;
    // A row's bounds, and a cell's rectangle, in the list's client coordinates (the header
    // included); empty for a row that is not there.
    gfx::Rect itemRect(int row) const;
    gfx::Rect subItemRect(int row, int column) const;
    // The cell under a client point: row and column, -1 where there is none.
    ListCell hitTest(gfx::Point point) const;
    void redrawItems(int first, int last);

    // The header: an owner-drawn item is drawn by onDrawHeaderItem; sort arrows show the sort.
    void setHeaderOwnerDraw(int column, bool ownerDraw);
    void setSortArrow(int column, SortArrow arrow);
    SortArrow sortArrow(int column) const;
    gfx::Rect headerItemRect(int column) const;  // in the list's client coordinates
    // A one-pixel border in the text colour round the whole header; none by default.
    void setHeaderBorder(bool border);
    void redrawHeader();

    // Sends a notice with the list's id to its owner (the parent's route); the owner reads it
    // with lastNotice() while it handles it.
    void notifyOwner(const ListNotice& notice);
    const ListNotice& lastNotice() const;

    // Gives the focus to the list's rows.
    void focusList();
    bool listHasFocus() const;

    struct Impl;
    Impl& listImpl() const;

protected:
    // Before the list draws a cell: true skips the list's own drawing of it.
    virtual bool onDrawCell(gfx::DC& dc, const ListCell& cell);
    virtual void onDrawCellAfter(gfx::DC& dc, const ListCell& cell);
    virtual void onDrawHeaderItem(gfx::DC& dc, int column, const gfx::Rect& rect);
    // The mouse on the rows (left click, double click, right click); the defaults send the
    // notice to the owner.
    virtual void onItemClick(const ListNotice& notice);
    virtual void onItemDoubleClick(const ListNotice& notice);
    virtual void onItemRightClick(const ListNotice& notice);
    // A header item clicked with the left button; the default tells the owner.
    virtual void onHeaderClick(int column);
    virtual void onListFocus(bool gained);
    // The rows fill the window when it is placed or sized.
    void onSize(int width, int height) override;

private:
    friend class ListViewWidget;
    friend class ListDelegate;
    friend class ListHeader;
    std::unique_ptr<Impl> m_list;
};

}  // namespace plat::ui
