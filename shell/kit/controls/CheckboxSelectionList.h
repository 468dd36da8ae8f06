#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/controls/ListView.h"

// Report lists in which the user ticks rows in a check column drawn by the control. The owner
// (the parent) hears every change: the notice -356 with the row (-1 for all) and the new tick,
// message 1226 posted after every click, 1227 posted after a double click (row, column).
class CCheckboxSelectionListCtrl : public plat::ui::ListView {
public:
    static constexpr int kTickChanged = -356;
    static constexpr int kClickedMessage = 1226;
    static constexpr int kDoubleClickedMessage = 1227;
    static constexpr unsigned char kTicked = 1;
    static constexpr unsigned char kIndeterminate = 2;

    explicit CCheckboxSelectionListCtrl(plat::ui::Window* parent);

    // True when every row has the same tick, reported in state (0 or 1); true when empty.
    virtual bool AllSame(unsigned char& state);
    virtual bool NoneTicked();
    // Ticked or indeterminate.
    virtual bool IsTicked(int row);
    unsigned char TickState(int row) const;
    // True ticks the row; false clears it and answers false when it was not ticked.
    virtual bool SetTick(int row, bool tick);
    virtual void SetIndeterminate(int row);
    virtual int TickAll();
    virtual void ClearAll();
    virtual bool IsRowEnabled(int row);
    virtual int GetRowImage(int row);
    virtual void Redraw();
    virtual bool AddColumn(const std::string& text, int width);
    // False when the column does not exist; with the flag the header shows the check picture.
    virtual bool SetCheckColumn(int column, bool headerPicture);
    int GetCheckColumn() const { return m_nCheckColumn; }
    virtual void SetCurrentRowHighlighting(bool on);
    virtual int GetCurrentRow() const { return m_nCurrentRow; }
    virtual void SetCurrentRow(int row);
    virtual void ShowHeaderPicture(bool withoutText);
    virtual void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetToggleAnywhere(bool anywhere) { m_bToggleAnywhere = anywhere; }

    // Rows inserted or deleted through the control move the ticks and the current row with
    // their rows.
    int InsertRow(int row, const std::string& text, int image = -1);
    bool DeleteRow(int row);

protected:
    virtual bool DrawCheckCell(plat::gfx::DC& dc, const plat::ui::ListCell& cell);
    virtual bool DrawTextCell(plat::gfx::DC& dc, const plat::ui::ListCell& cell);
    virtual void TickChanged(int row, bool tick);
    virtual bool IsCheckColumnSorted() { return false; }

    bool onDrawCell(plat::gfx::DC& dc, const plat::ui::ListCell& cell) override;
    void onDrawHeaderItem(plat::gfx::DC& dc, int column, const plat::gfx::Rect& rect) override;
    void onItemClick(const plat::ui::ListNotice& notice) override;
    void onItemDoubleClick(const plat::ui::ListNotice& notice) override;
    void onListFocus(bool gained) override;

    std::map<int, unsigned char> m_ticks;
    int m_nColumns = -1;
    int m_nCheckColumn = -1;
    bool m_bHighlight = true;
    int m_nCurrentRow = -1;
    bool m_bToggleAnywhere = true;
    bool m_bReadOnly = false;
    bool m_bHeaderPicture = false;
};

// Sorting by a clicked column, with the sort arrow in the header.
class CSortableCheckboxSelectionListCtrl : public CCheckboxSelectionListCtrl {
public:
    CSortableCheckboxSelectionListCtrl(plat::ui::Window* parent, bool sorting);

    // Sorts rows first..last (-1: the last row) by the column; false for a column not there.
    virtual bool Sort(int column, bool ascending, int first = 0, int last = -1);
    // "a" for a ticked row in the check column, "z" otherwise; else the cell's text.
    virtual std::string SortText(int column, int row);
    // Exchanges everything the two rows carry; the current row follows its row.
    virtual void SwapRows(int a, int b);
    // Sets the sort column and direction, the header arrow, and sorts.
    void SetSortColumn(int column, bool ascending);
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsAscending() const { return m_bAscending; }

protected:
    bool IsCheckColumnSorted() override { return m_nSortColumn == m_nCheckColumn; }
    void onHeaderClick(int column) override;

    int m_nSortColumn;
    bool m_bAscending = true;
};

// A ready-made layout: the check column "Selected" (20 pixels) and labelled columns, a check
// box in the check column's header that ticks or clears all rows and shows whether all, none
// or some are ticked, and optional colour swatches and pictures beside the labels.
class CCheckboxSelectionListCtrlEx : public CSortableCheckboxSelectionListCtrl {
public:
    static constexpr int kCheckColumnWidth = 20;
    // Header states.
    static constexpr int kAllTicked = 0;
    static constexpr int kNoneTicked = 1;
    static constexpr int kSomeTicked = 2;

    CCheckboxSelectionListCtrlEx(plat::ui::Window* parent, bool sorting, int* columnCount = nullptr);

    virtual bool AllTicked();
    // Makes the columns (done on the first row inserted after a column-count change).
    virtual bool SetupControl();
    virtual int GetItemData(int row);
    virtual int HeaderState();
    // Ticks or clears all rows and tells the owner (row -1).
    virtual void TickChangedAll(bool tick);

    bool SelectItem(int row, bool tick);
    bool SetTick(int row, bool tick) override { return SelectItem(row, tick); }
    void SetIndeterminate(int row) override;
    int TickAll() override;
    void ClearAll() override;
    void SetReadOnly(bool readOnly) override;
    bool IsHeaderBoxDisabled() const { return m_bHeaderDisabled; }

    // The row goes in with "1" or "0" in column 0 and the data; column 1 gets the label and
    // the image when one is given. The inserted index.
    int InsertRow(int row, const std::string& label, bool tick, int data, int image = -1);
    void SetColumnLabel(const std::string& text, int column);
    void SetColumnCount(int count);
    void SetColorSwatches(bool on) { m_bSwatches = on; }
    // Adds a picture (its green pixels transparent) to the label column's images; its index.
    int AddPicture(const plat::gfx::Image& picture);

protected:
    bool DrawTextCell(plat::gfx::DC& dc, const plat::ui::ListCell& cell) override;
    void onDrawHeaderItem(plat::gfx::DC& dc, int column, const plat::gfx::Rect& rect) override;
    void onHeaderClick(int column) override;

private:
    void UpdateHeaderState();

    std::vector<std::string> m_labels;
    std::vector<float> m_factors;
    int m_nHeaderState = kNoneTicked;
    bool m_bHeaderDisabled = false;
    bool m_bSwatches = false;
    plat::gfx::ImageList m_images;
    bool m_bSetUp = false;
    int m_nColumnCount = -1;
};
