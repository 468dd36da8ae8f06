#pragma once
#include <compare>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

// One numbered line of a page as the layout sees it.
struct TxLineInfo {
    int lineNumber = 0;
    std::string text;  // may hold "\n": each starts a further display row
    bool hasLabel = false;
};

// The pages the layout lays out. A page that cannot be read answers false.
class ITxPageSource {
public:
    virtual ~ITxPageSource() = default;
    virtual int PageCount() = 0;
    // Display rows (lines plus their inner line breaks) and lines with a label.
    virtual bool PageRows(int pageIndex, int& rows, int& labelledLines) = 0;
    virtual bool PageLines(int pageIndex, std::vector<TxLineInfo>& lines) = 0;
    // Display rows on the page above the line with that number, plus the line breaks within its
    // first `position` characters.
    virtual int RowsAbove(int pageIndex, int lineNumber, int position) = 0;
};

// What the layout asks its window to do.
class ITxScrollSink {
public:
    virtual ~ITxScrollSink() = default;
    virtual void SetVScrollRange(int /*max*/) {}
    virtual void SetVScrollPos(int /*pos*/, bool /*redraw*/) {}
    virtual void SetHScrollRange(int /*max*/) {}
    virtual void SetHScrollPos(int /*pos*/) {}
    // Moves the window content by (dx, dy) pixels.
    virtual void ScrollPixels(int /*dx*/, int /*dy*/) {}
    // A null rectangle is the whole window.
    virtual void InvalidateArea(const plat::gfx::Rect* /*rect*/) {}
    virtual void TopPageChanged(int /*pageIndex*/) {}
    virtual void VScrolled(bool /*redraw*/, int /*oldPos*/, int /*newPos*/) {}
};

// A place found on the screen: page index, line number and character position.
struct TxPoint {
    int page = 0;
    int line = 0;
    int pos = 0;
    auto operator<=>(const TxPoint&) const = default;
};

// The transcript renderer's layout and scrolling without a window: the pages form one strip,
// each page H x (rows [+ labelled lines]) high plus an 8-pixel gap when the gap is on. The
// vertical scroll bar spans about 124000 units, each page the same share U of them; the view is
// the top page and how far the window's top lies below that page's top.
class CTxLayout {
public:
    static constexpr int kScrollUnits = 124000;
    static constexpr int kPageGap = 8;

    // (int)(124000 / pageCount + 0.5), a count below 1 taken as 1.
    static int UnitsPerPage(int pageCount);

    void SetSource(ITxPageSource* source) { m_pSource = source; }
    void SetSink(ITxScrollSink* sink) { m_pSink = sink ? sink : &m_noSink; }
    // W: character width, H: line height, aveW: average width while painting.
    void SetMetrics(int charWidth, int lineHeight, int aveWidth);
    void SetClientSize(int width, int height);
    void SetPageGap(bool on) { m_bPageGap = on; }
    // Labelled lines take a row of their own (timestamps shown on their own row).
    void SetLabelRows(bool on) { m_bLabelRows = on; }
    void SetTextLeft(int x) { m_nTextLeft = x; }
    void SetTextIndent(int x) { m_nTextIndent = x; }
    void SetColumns(int columns) { m_nColumns = columns; }

    // A new document (or none): the view back to the top, U from the page count.
    void ResetView();
    void RecomputeUnits() { m_nUnitsPerPage = UnitsPerPage(PageCount()); }

    int PageCount() const;
    // -1 when the page cannot be read.
    int PageHeight(int pageIndex) const;
    int ScrollMax() const;
    int TotalWidth() const { return m_nCharWidth * m_nColumns + m_nTextLeft; }
    int HScrollMax() const;

    // Position from the view: stores the scroll position and sets the view from it.
    void UpdateVScrollPos(bool redraw);
    // View from a position.
    void GoToScrollPos(int pos);
    // Pixel scrolling; answers the distance actually scrolled.
    int ScrollBy(int delta, bool redraw);
    // A vertical scroll-bar action (sb:: code).
    void OnVScroll(int code, int pos);
    void ScrollHorz(int delta);
    void OnHScroll(int code, int pos);
    void UpdateScrollRanges();
    // Brings a line into view, a third down the window unless wanted at the top.
    void ScrollTo(int pageIndex, int line, bool redraw, bool atTop);
    // The place under a client point; false without pages.
    bool PointFromPosition(int x, int y, TxPoint& point) const;
    // The line's row in client coordinates; empty when it is not on screen.
    plat::gfx::Rect GetLineRect(int pageIndex, int line, int position) const;
    void SetScrollPosition(int topPage, int topOffset);

    int TopPage() const { return m_nTopPage; }
    int TopOffset() const { return m_nTopOffset; }
    int HOffset() const { return m_nHOffset; }
    int VPos() const { return m_nVPos; }
    int VMax() const { return m_nVMax; }
    int UnitsPerPageNow() const { return m_nUnitsPerPage; }
    int CharWidth() const { return m_nCharWidth; }
    int LineHeight() const { return m_nLineHeight; }
    int ClientWidth() const { return m_nClientWidth; }
    int ClientHeight() const { return m_nClientHeight; }
    int TextLeft() const { return m_nTextLeft; }

private:
    void SetTop(int page, int offset);
    bool IsLastPage(int pageIndex) const;

    ITxPageSource* m_pSource = nullptr;
    ITxScrollSink m_noSink;
    ITxScrollSink* m_pSink = &m_noSink;
    int m_nCharWidth = 7;
    int m_nLineHeight = 14;
    int m_nAveWidth = 7;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    bool m_bPageGap = true;
    bool m_bLabelRows = false;
    int m_nTextLeft = 0;
    int m_nTextIndent = 4;
    int m_nColumns = 88;
    int m_nUnitsPerPage = kScrollUnits;
    int m_nTopPage = 0;
    int m_nTopOffset = 0;
    int m_nHOffset = 0;
    int m_nVPos = 0;
    int m_nVMax = 0;
    int m_nHMax = 0;
    int m_nDepth = 0;  // guards the view <-> position exchange
};
