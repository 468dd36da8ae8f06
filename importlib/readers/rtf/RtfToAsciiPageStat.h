#pragma once
#include <vector>

// One page as the measuring pass saw it.
struct CRtfToAsciiPageStatNode {
    int pageIndex = 0;
    int lines = 0;
    int marker = -1;  // -1: ended by overflow; otherwise the lines before padding
};

// The measuring pass's pages, and from them the transcript's lines per page and each page's
// expected lines, which decide how the output pass numbers the lines.
class CRtfToAsciiPageStat {
public:
    static constexpr int kHistogramSize = 100;

    void AddPage(int pageIndex, int lines, int marker) { m_Pages.push_back({pageIndex, lines, marker}); }
    void Analyse();

    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    int GetFirstPageNumber() const { return m_nFirstPageNumber; }
    void SetFirstPageNumber(int number) { m_nFirstPageNumber = number; }
    int GetLinesPerPage() const { return m_nLinesPerPage; }
    // After Analyse; pages the measuring pass did not see expect the lines per page.
    int ExpectedLines(int pageIndex) const;
    // The label of line `index` (0-based) of a page: its number, or 0 for an unnumbered line.
    int LineLabel(int pageIndex, int index) const;
    const std::vector<int>& GetHistogram() const { return m_Histogram; }

private:
    std::vector<CRtfToAsciiPageStatNode> m_Pages;
    int m_nFirstPageNumber = 1;
    int m_nLinesPerPage = 25;
    std::vector<int> m_Expected;
    std::vector<int> m_Histogram = std::vector<int>(kHistogramSize, 0);
};
