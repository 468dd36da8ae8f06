#pragma once
#include <string>
#include <vector>

namespace plat::ui {
class ListView;
}

class CLoadFileMgr;
class CLoadFileParser;

// The rows of a load file as the load-file pages show them: each row's fields (at most the
// column count) and the row number the parser gave it. The pages' lists ask it for the cells
// on screen, so that a long load file is read once and shown at once.
class CLoadFileRows {
public:
    // The most columns a load file is shown with: fields of a row past this are not read in.
    static constexpr int kMaxColumns = 2000;

    void Clear();
    // Starts reading the load file afresh with the manager's current characters: the list loses
    // its rows and columns, the store its rows, and the first row is read into `first` (its row
    // number returned, -1 at the end of the file). The column count is the settings' columns or
    // the first row's fields, whichever are more, at most kMaxColumns; the settings get a column
    // for each.
    int StartReading(CLoadFileParser& parser, CLoadFileMgr& mgr, plat::ui::ListView& list,
                     std::vector<std::string>& first);
    // Reads rows from the parser until it reports the end, keeping those that have fields, each
    // cut to the column count.
    void ReadAll(CLoadFileParser& parser, int columns);
    // The same, starting with a row already read.
    void Add(std::vector<std::string> fields, int rowNumber);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return m_columns; }
    void SetColumnCount(int columns) { m_columns = columns; }
    // The cell's text; empty outside the rows and fields.
    const std::string& GetCell(int row, int column) const;
    int GetRowNumber(int row) const;
    // The longest text of a column (the one that sets its width).
    const std::string& GetLongestCell(int column) const;

    // Makes the list show the rows: one item per row, asked for on demand; with row numbers,
    // each item's data is its row number.
    void ShowIn(plat::ui::ListView& list, bool rowNumbersAsItemData) const;

private:
    std::vector<std::vector<std::string>> m_rows;
    std::vector<int> m_numbers;
    std::vector<std::size_t> m_longest;  // per column: the row holding its longest text
    int m_columns = 0;
};
