/*
 * Works out from the recorded pages how many numbered lines a page holds, then numbers alternate
 * lines where a page holds more. Analyse must run once, after the last page is added, because it
 * lowers the stored markers in place and adds to the histogram. ExpectedLines and LineLabel read
 * its results.
 */
#include "importlib/readers/rtf/RtfToAsciiPageStat.h"

#include <algorithm>
#include <map>

void CRtfToAsciiPageStat::Analyse() {
    std::vector<int> overflowLines;
    int largestMarker = -1;
    for (CRtfToAsciiPageStatNode& page : m_Pages) {
        if (page.marker < 0) {
            overflowLines.push_back(page.lines);
            continue;
        }
        const int m = page.marker;
        largestMarker = std::max(largestMarker, m - 1);
        if (m > 0) {
            --page.lines;
            page.marker = m - 1;
            // A page of tight spacing or without breaks holds more lines than there are
            // counters; it still counts for the other rules.
            if (m <= kHistogramSize) ++m_Histogram[m - 1];
        }
    }

    int lines = 0;
    if (!overflowLines.empty()) {
        std::map<int, int> counts;
        for (const int n : overflowLines) ++counts[n];
        int best = 0;
        // Keys ascend, so >= gives a tie to the larger line count.
        for (const auto& [value, count] : counts)
            if (count >= best) {
                best = count;
                lines = value;
            }
        const int smallest = counts.begin()->first;
        const int smallestCount = counts.begin()->second;
        const int largest = counts.rbegin()->first;
        // Six pages of 25 lines and ten of 50 pick 50 above, then 25 here.
        if (smallest < lines && smallestCount > 5 && largest <= 2 * smallest) lines = smallest;
    } else if (largestMarker > 1) {
        int best = 0;
        for (int i = 0; i < kHistogramSize; ++i)
            if (m_Histogram[i] > 0 && m_Histogram[i] >= best) {
                best = m_Histogram[i];
                lines = i;
            }
    }
    m_nLinesPerPage = lines > 0 ? lines : 25;

    m_Expected.clear();
    for (const CRtfToAsciiPageStatNode& page : m_Pages) {
        // Bounds the resize below by the number of pages.
        if (page.pageIndex < 0 || page.pageIndex > static_cast<int>(m_Pages.size())) continue;
        if (static_cast<int>(m_Expected.size()) <= page.pageIndex) m_Expected.resize(page.pageIndex + 1, 0);
        // A short page ended by a break expects the common count, so its lines number plainly.
        m_Expected[page.pageIndex] = page.marker < 0 ? page.lines : std::max(page.marker, m_nLinesPerPage);
    }
}

int CRtfToAsciiPageStat::ExpectedLines(int pageIndex) const {
    if (pageIndex >= 0 && pageIndex < static_cast<int>(m_Expected.size())) return m_Expected[pageIndex];
    return m_nLinesPerPage;
}

int CRtfToAsciiPageStat::LineLabel(int pageIndex, int index) const {
    const long long n = ExpectedLines(pageIndex);
    const long long l = m_nLinesPerPage;
    if (n <= l) return index + 1;
    // With l 25 and n 30, d is 10: even indexes 0 to 10 show 1 to 6, index 11 shows 7 and index 29
    // shows 25.
    const long long d = n >= 2 * l ? n : 2 * (n % l);
    if (index <= d) return index % 2 == 0 ? index / 2 + 1 : 0;
    return static_cast<int>(index + 1 + d / 2 - d);
}
