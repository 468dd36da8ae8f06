#include "search/locations/MainDocLocationIndex.h"

#include <algorithm>

namespace {

// Binary search of the document's rows, which the build wrote in ascending order of the value
// compared. `side(row)` is <0 when the key lies before the row, 0 when the row matches and >0
// when the key lies after it. A first row that the table lacks gives `noFirstRow`.
template <typename Row, typename Side>
ESCResult findRow(TLookupTable<Row>* table, int first, int last, ESCResult noFirstRow, ESCResult notFound,
                  Side side, std::uint32_t& ordinal) {
    if (!table->Goto(static_cast<std::uint32_t>(first))) return noFirstRow;
    // A damaged lookup row may reach past the table: only the rows it holds are searched.
    std::int64_t low = first;
    std::int64_t high = std::min<std::int64_t>(last, std::int64_t{table->GetCount()} - 1);
    while (low <= high) {
        const std::int64_t middle = low + (high - low) / 2;
        const int where = side(*table->Goto(static_cast<std::uint32_t>(middle)));
        if (where == 0) {
            ordinal = static_cast<std::uint32_t>(middle - first);
            return ESCR_SUCCESS;
        }
        if (where < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return notFound;
}

int sideOf(std::uint32_t key, std::uint32_t value) {
    return key < value ? -1 : (key > value ? 1 : 0);
}

template <typename Row>
const Row* rowAt(TLookupTable<Row>* table, int first, std::uint32_t ordinal) {
    return table->Goto(static_cast<std::uint32_t>(first) + ordinal);
}

// Computed without sign: the row numbers come from a file and may be any values.
std::uint32_t lastIndex(int first, int last) {
    return static_cast<std::uint32_t>(last) - static_cast<std::uint32_t>(first);
}

}  // namespace

CMainDocPageIndex::CMainDocPageIndex(TLookupTable<SPageIndexRow>* table, int first, int last)
    : m_pTable(table), m_nFirst(first), m_nLast(last) {}

std::uint32_t CMainDocPageIndex::GetLastIndex() {
    return lastIndex(m_nFirst, m_nLast);
}

ESCResult CMainDocPageIndex::Find(std::uint32_t point, std::uint32_t& ordinal) {
    const std::uint32_t key = point & ~std::uint32_t{0xFF};
    return findRow(
        m_pTable, m_nFirst, m_nLast, ESCR_LOCATION_NOT_FOUND, ESCR_LOCATION_NOT_FOUND,
        [key](const SPageIndexRow& row) { return sideOf(key, row.point); }, ordinal);
}

ESCResult CMainDocPageIndex::GetRow(std::uint32_t ordinal, std::uint32_t& point) {
    const SPageIndexRow* row = rowAt(m_pTable, m_nFirst, ordinal);
    if (!row) return ESCR_FAILED;
    point = row->point;
    return ESCR_SUCCESS;
}

CMainDocSpeechIndex::CMainDocSpeechIndex(TLookupTable<SSpeechIndexRow>* table, int first, int last)
    : m_pTable(table), m_nFirst(first), m_nLast(last) {}

ESCResult CMainDocSpeechIndex::Find(std::uint32_t point, std::uint32_t& ordinal) {
    return findRow(
        m_pTable, m_nFirst, m_nLast, ESCR_NO_ROWS, ESCR_LOCATION_NOT_FOUND,
        [point](const SSpeechIndexRow& row) {
            if (point < row.start) return -1;
            return point > row.end ? 1 : 0;
        },
        ordinal);
}

ESCResult CMainDocSpeechIndex::GetRow(std::uint32_t ordinal, SSpeechIndexRow& row) {
    const SSpeechIndexRow* found = rowAt(m_pTable, m_nFirst, ordinal);
    if (!found) return ESCR_FAILED;
    row = *found;
    return ESCR_SUCCESS;
}

std::uint32_t CMainDocSpeechIndex::GetLastIndex() {
    return lastIndex(m_nFirst, m_nLast);
}

CMainDocVTPageIndex::CMainDocVTPageIndex(TLookupTable<SVTPageIndexRow>* table, int first, int last)
    : m_pTable(table), m_nFirst(first), m_nLast(last) {}

ESCResult CMainDocVTPageIndex::Find(std::uint32_t location, std::uint32_t& ordinal) {
    return findRow(
        m_pTable, m_nFirst, m_nLast, ESCR_NO_ROWS, ESCR_VT_LOCATION_NOT_FOUND,
        [location](const SVTPageIndexRow& row) { return sideOf(location, row.pageLine); }, ordinal);
}

ESCResult CMainDocVTPageIndex::GetRow(std::uint32_t ordinal, SVTPageIndexRow& row) {
    const SVTPageIndexRow* found = rowAt(m_pTable, m_nFirst, ordinal);
    if (!found) return ESCR_FAILED;
    row = *found;
    return ESCR_SUCCESS;
}

std::uint32_t CMainDocVTPageIndex::GetLastIndex() {
    return lastIndex(m_nFirst, m_nLast);
}
