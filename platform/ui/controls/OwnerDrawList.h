#pragma once
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

namespace plat::gfx {
class DC;
}

namespace plat::ui {

// What a row of an owner-drawn list box is drawn with: the row (-1 for the empty list that
// has the focus), its rectangle in client pixels, its text and data, and its state.
struct OwnerDrawItem {
    int row = -1;
    gfx::Rect rect;
    std::string text;
    long long data = 0;
    bool selected = false;
    bool focused = false;
};

// A single-selection list box whose rows the class draws itself, one height for all rows,
// measured once (the first time a row is laid out). A click or an arrow key changes the
// selection and tells the parent (the list's id, notify::kSelChange); the list scrolls by rows
// (wheel, arrows, Page Up/Down) and keeps the selection in view. The horizontal extent records
// the widest row drawn, for the class to raise as it draws.
class OwnerDrawList : public Window {
public:
    explicit OwnerDrawList(Window* parent);
    ~OwnerDrawList() override;

    // Takes the place of the template control with the id.
    bool createInPlace(int placeholderId);
    int id() const { return m_id; }

    int addString(const std::string& text, long long data = 0);
    // At an index (past the end: at the end); returns the row.
    int insertString(int index, const std::string& text, long long data = 0);
    bool deleteString(int index);
    void resetContent();
    int count() const { return static_cast<int>(m_rows.size()); }
    std::string itemText(int index) const;
    long long itemData(int index) const;
    int curSel() const { return m_sel; }
    // Selects a row (-1 none) without telling the parent, as the system's call does.
    void setCurSel(int index);
    int topIndex() const { return m_top; }
    void setTopIndex(int index);
    // The row height (measured on first use).
    int itemHeight();
    // The row's rectangle in client pixels (it may lie outside the client area).
    gfx::Rect itemRect(int index);
    // The row under a client point, -1 when none.
    int itemFromPoint(gfx::Point point);
    int horizontalExtent() const { return m_extent; }
    void setHorizontalExtent(int width);

protected:
    // The height of every row; asked once per window.
    virtual int measureItem() { return 16; }
    // Draws one row (or the empty list with the focus) with the DC set to client pixels.
    virtual void drawItem(gfx::DC& dc, const OwnerDrawItem& item) = 0;

    void onPaint(gfx::DC& dc) override;
    void onMouseDown(MouseButton button, gfx::Point point, unsigned keys) override;
    bool onKeyDown(int virtualKey) override;
    bool onMouseWheel(int delta, gfx::Point screen, unsigned keys) override;
    void onSetFocus() override;
    void onKillFocus() override;

private:
    struct Row {
        std::string text;
        long long data = 0;
    };
    void selectByUser(int index);
    void ensureVisible(int index);
    int visibleRows();

    std::vector<Row> m_rows;
    int m_id = 0;
    int m_sel = -1;
    int m_top = 0;
    int m_height = 0;
    bool m_measured = false;
    int m_extent = 0;
};

}  // namespace plat::ui
