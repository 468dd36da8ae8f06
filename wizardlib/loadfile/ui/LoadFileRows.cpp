/*
 * Keeps the rows of a load file in memory and feeds a list view from there. StartReading resets
 * the list and the store, fixes the column count and hands the first row back without storing it,
 * so the caller can Add it or treat it as field names before ReadAll appends the rest. Texts and
 * parser row numbers sit in two vectors that grow in step, and a third remembers which row holds
 * the longest text of a column. ShowIn comes last and gives the list callbacks into this object.
 */
#include "wizardlib/loadfile/ui/LoadFileRows.h"

#include <algorithm>

#include "platform/ui/controls/ListView.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileParser.h"

namespace {
// The cell getters return references, so an out-of-range request needs a string that outlives the
// call.
const std::string kEmpty;
}

void CLoadFileRows::Clear() {
    m_rows.clear();
    m_numbers.clear();
    m_longest.clear();
    m_columns = 0;
}

int CLoadFileRows::StartReading(CLoadFileParser& parser, CLoadFileMgr& mgr, plat::ui::ListView& list,
                                std::vector<std::string>& first) {
    CLoadFileLSPData& current = mgr.GetCurrentSettings();
    parser.Begin(current.m_fieldDelim.GetChars(), current.m_subfieldDelim.GetChars(),
                 current.m_textQual.GetChars(), current.m_rowDelim.GetChars(), mgr.GetCurrentTypeName());
    list.deleteAllItems();
    while (list.columnCount() > 0) list.deleteColumn(list.columnCount() - 1);
    Clear();

    first.clear();
    const int number = parser.ReadRow(first);
    // A first row of more fields than a list can show is cut to the column limit.
    m_columns = static_cast<int>(
        std::min(std::max(current.m_columns.size(), first.size()), static_cast<std::size_t>(kMaxColumns)));
    // The settings grow to the column count but are not shortened: 5 configured columns and a
    // first row of 8 fields append 3 default ones.
    while (static_cast<int>(current.m_columns.size()) < m_columns)
        current.m_columns.push_back(CLoadFileColumn{});
    return number;
}

void CLoadFileRows::Add(std::vector<std::string> fields, int rowNumber) {
    // Rows without fields are dropped, so an index here can differ from the parser's row number.
    if (fields.empty()) return;
    if (static_cast<int>(fields.size()) > m_columns) fields.resize(static_cast<std::size_t>(m_columns));
    if (m_longest.size() != static_cast<std::size_t>(m_columns))
        m_longest.assign(static_cast<std::size_t>(m_columns), 0);
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const std::size_t holder = m_longest[c];
        // A stored row index of 0 is beyond an empty store, so the first row claims its columns.
        // The strict comparison keeps the earlier row on a tie: lengths 3, 5, 5 give index 1. This
        // must run before the push below, while m_rows.size() is still the new row's index.
        if (holder >= m_rows.size() || c >= m_rows[holder].size() ||
            fields[c].size() > m_rows[holder][c].size())
            m_longest[c] = m_rows.size();
    }
    m_rows.push_back(std::move(fields));
    m_numbers.push_back(rowNumber);
}

void CLoadFileRows::ReadAll(CLoadFileParser& parser, int columns) {
    m_columns = columns;
    std::vector<std::string> fields;
    for (int number = parser.ReadRow(fields); number != -1; number = parser.ReadRow(fields))
        Add(std::move(fields), number);
}

const std::string& CLoadFileRows::GetCell(int row, int column) const {
    if (row < 0 || row >= GetRowCount() || column < 0) return kEmpty;
    const std::vector<std::string>& fields = m_rows[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < fields.size() ? fields[static_cast<std::size_t>(column)]
                                                            : kEmpty;
}

int CLoadFileRows::GetRowNumber(int row) const {
    return row >= 0 && row < GetRowCount() ? m_numbers[static_cast<std::size_t>(row)] : -1;
}

const std::string& CLoadFileRows::GetLongestCell(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= m_longest.size()) return kEmpty;
    return GetCell(static_cast<int>(m_longest[static_cast<std::size_t>(column)]), column);
}

void CLoadFileRows::ShowIn(plat::ui::ListView& list, bool rowNumbersAsItemData) const {
    list.deleteAllItems();
    // The callbacks hold this object's address, so it must stay alive and in place while the list
    // uses them.
    list.setRowsOnDemand([this](int row, int column) { return GetCell(row, column); });
    if (rowNumbersAsItemData)
        list.setItemDataOnDemand([this](int row) { return static_cast<long long>(GetRowNumber(row)); });
    else
        list.setItemDataOnDemand({});
    list.setItemCount(GetRowCount());
}
