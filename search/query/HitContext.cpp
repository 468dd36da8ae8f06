/*
 * Finds the stretch of lines shown around a hit. Both entry points look up the hit's line in a
 * location index, grow a run of line ordinals around it by turns, and read the positions of the
 * run's first and last line; a failed lookup ends the work with its own code. AscendingLines is
 * such an index over sorted rows in memory: Find narrows the search by page starts or by the line
 * found last, and GetRow turns an ordinal back into a point. It keeps that last line between
 * calls, so one object must not be searched from two threads at once.
 */
#include "search/query/HitContext.h"

#include <algorithm>

#include "search/indexfiles/IndexRows.h"
#include "search/locations/DocLocationIndex.h"

namespace HitContext {

namespace {

// Grows the run [first, last] around its start by turns, up and down alternately, until it
// has `wanted` counted lines or neither end can move.
void growRun(std::uint32_t& first, std::uint32_t& last, std::uint32_t lastIndex, std::uint32_t count,
             std::uint32_t wanted, bool up) {
    while (count < wanted) {
        if (up) {
            if (first > 0) {
                --first;
                ++count;
            } else if (last >= lastIndex) {
                break;
            }
        } else {
            if (last < lastIndex) {
                ++last;
                ++count;
            } else if (first == 0) {
                break;
            }
        }
        // The turn passes even when this end could not move, so near the edge of the document the
        // other end supplies the missing lines.
        up = !up;
    }
}

}  // namespace

ESCResult TranscriptLines(IDocPageIndex* pages, std::uint32_t point, std::uint32_t contextLines,
                          std::uint32_t& start, std::uint32_t& end) {
    if (!pages) return ESCR_NO_LOCATION_INDEX;
    std::uint32_t ordinal = 0;
    if (const ESCResult found = pages->Find(point, ordinal); found != ESCR_SUCCESS) return found;
    std::uint32_t first = ordinal;
    std::uint32_t last = ordinal;
    // Counting starts at 1 because the hit line is one of the contextLines: 3 gives one line above
    // and one below, and 0 or 1 gives the hit line alone.
    growRun(first, last, pages->GetLastIndex(), 1, contextLines, true);
    if (const ESCResult r = pages->GetRow(first, start); r != ESCR_SUCCESS) return r;
    if (const ESCResult r = pages->GetRow(last, end); r != ESCR_SUCCESS) return r;
    return ESCR_SUCCESS;
}

ESCResult DocumentLines(IDocVTPageIndex* lines, std::uint16_t page, std::uint32_t secondPoint,
                        std::uint32_t moreLines, std::uint32_t& start, std::uint32_t& end) {
    if (!lines) return ESCR_NO_LOCATION_INDEX;
    std::uint32_t ordinal = 0;
    // Page 2 with second point 0x00050003 gives 0x00020003; the upper half of the second point is
    // dropped.
    const std::uint32_t location = (std::uint32_t{page} << 16) | (secondPoint & 0xFFFF);
    if (const ESCResult found = lines->Find(location, ordinal); found != ESCR_SUCCESS) return found;
    std::uint32_t first = ordinal;
    std::uint32_t last = ordinal;
    // Counting starts at 0, so the hit line comes on top of moreLines: 3 gives two lines below and
    // one above.
    growRun(first, last, lines->GetLastIndex(), 0, moreLines, false);
    SVTPageIndexRow row{};
    if (const ESCResult r = lines->GetRow(first, row); r != ESCR_SUCCESS) return r;
    start = row.textOffset;
    if (const ESCResult r = lines->GetRow(last, row); r != ESCR_SUCCESS) return r;
    end = row.textOffset;
    return ESCR_SUCCESS;
}

bool AscendingLines::Rise(const SPageIndexRow* rows, std::uint32_t count) {
    // Starts at the second row, so an empty or single-row table counts as rising.
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint32_t before = rows[i - 1].point, after = rows[i].point;
        if (after <= before) return false;
    }
    return true;
}

std::vector<std::uint32_t> AscendingLines::PageStarts(const SPageIndexRow* rows, std::uint32_t count) {
    std::vector<std::uint32_t> starts;
    if (count == 0) return starts;
    const auto pageOf = [rows](std::uint32_t index) -> std::uint32_t {
        const std::uint32_t point = rows[index].point;
        return point >> 16;
    };
    // One element past the last page holds the row count, so page p's rows are always starts[p] up
    // to starts[p + 1]. Rows on pages 0, 0 and 2 give 0, 2, 2, 3; the empty page 1 has equal
    // bounds.
    starts.resize(std::size_t{pageOf(count - 1)} + 2);
    std::uint32_t index = 0;
    for (std::uint32_t page = 0; page < starts.size(); ++page) {
        while (index < count && pageOf(index) < page) ++index;
        starts[page] = index;
    }
    return starts;
}

std::uint32_t AscendingLines::KeyAt(std::uint32_t index) const {
    return m_pRows[index].point;
}

ESCResult AscendingLines::Find(std::uint32_t point, std::uint32_t& ordinal) {
    // The low byte plays no part in the match: 0x00020305 looks for the row 0x00020300.
    const std::uint32_t key = point & ~std::uint32_t{0xFF};
    // Also stops callers before they use GetLastIndex, whose count - 1 would wrap on an empty
    // table.
    if (m_nCount == 0) return ESCR_LOCATION_NOT_FOUND;
    // The first row not below the key, galloping forward from the last line found.
    std::uint32_t low = 0;
    std::uint32_t high = m_nCount;
    const std::uint32_t page = key >> 16;
    if (m_pPageStarts && std::size_t{page} + 1 < m_pPageStarts->size()) {
        // The rows of the key's page; a key outside them is in no row. A page's few rows are
        // counted rather than halved: no branch to mispredict at every step.
        low = (*m_pPageStarts)[page];
        high = (*m_pPageStarts)[page + 1];
        if (high - low <= 64) {
            std::uint32_t below = 0;
            for (std::uint32_t index = low; index < high; ++index) below += KeyAt(index) < key ? 1 : 0;
            low += below;
            high = low;
        }
    } else if (m_pPageStarts) {
        return ESCR_LOCATION_NOT_FOUND;  // beyond the last row's page
    } else if (m_nLast < m_nCount && KeyAt(m_nLast) <= key) {
        // With the last hit at row 10 and the key at row 17, rows 11 and 13 are below it and 17 is
        // not, leaving rows 13 to 17 to search.
        low = m_nLast;
        std::uint32_t step = 1;
        while (low + step < m_nCount && KeyAt(low + step) < key) {
            low += step;
            step *= 2;
        }
        high = std::min(m_nCount, low + step + 1);
    }
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (KeyAt(middle) < key)
            low = middle + 1;
        else
            high = middle;
    }
    // The range test comes first, since a key above all rows leaves low at the count, where there
    // is no row to read.
    if (low >= m_nCount || KeyAt(low) != key) return ESCR_LOCATION_NOT_FOUND;
    m_nLast = low;
    ordinal = low;
    return ESCR_SUCCESS;
}

ESCResult AscendingLines::GetRow(std::uint32_t ordinal, std::uint32_t& point) {
    if (ordinal >= m_nCount) return ESCR_FAILED;
    point = KeyAt(ordinal);
    return ESCR_SUCCESS;
}

}  // namespace HitContext
