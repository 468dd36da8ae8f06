/*
 * Lays out and draws a word index in columns for print and preview, optionally behind a cover
 * page. A first pass walks the word list without drawing and notes the item and reference at which
 * each page starts; drawing a page begins at that note and repeats the same vertical arithmetic,
 * so both passes must change together. Settings come from the current print setups on every use.
 * Pagination has to come before drawing, and the first drawing lays the index out again on its own
 * contexts. Subclasses add the cover, the transcript's data and another way of breaking reference
 * lines.
 */
#include "printing/WIPrintHandler.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "devkit/VXLogger.h"
#include "foundation/events/KvoEvent.h"
#include "platform/gfx/DC.h"
#include "printing/BrevantTXPrintHandler.h"
#include "printing/PrintEngine.h"
#include "printing/PrintSetups.h"
#include "printing/PrintUtil.h"
#include "printing/RtfPrintHandler.h"
#include "printstyles/BasePS.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/Stationery.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/TxPS.h"
#include "printstyles/WordIndexPS.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"
#include "search/words/WordOffset.h"
#include "shell/kit/SignatureProgressDlg.h"
#include "shell/kit/frame/WindowHelpers.h"
#include "transcript/container/TXFile.h"

namespace gfx = plat::gfx;

namespace {

constexpr int kCoverKind = 7;
constexpr int kWordIndexCategory = 14300;
constexpr int kSetupChanged = 13;

// The function-local static is built on first use, so a factory can be set during start-up. One
// factory serves all handlers; while it is empty, PaginateIndex creates a CSignatureProgressDlg.
CWIPrintHandler::ProgressFactory& progressFactory() {
    static CWIPrintHandler::ProgressFactory factory;
    return factory;
}

// The page count of the last layout before a drawing's re-layout, as the print engine knew it.
int& keptPageCount() {
    static int count = 0;
    return count;
}

}  // namespace

// CWIPrintHandler -------------------------------------------------------------------------------

void CWIPrintHandler::SetProgressFactory(ProgressFactory factory) {
    progressFactory() = std::move(factory);
}

// The observer and setup arguments are ignored: the settings are looked up through Setup()
// whenever they are needed.
CWIPrintHandler::CWIPrintHandler(CWordList* words, void* /*observer*/, bool showProgress, CBasePS* /*setup*/)
    : m_pWordList(words), m_bShowProgress(showProgress) {
    m_nPrintType = 3;
}

// PaginateIndex normally ends and releases the progress display itself; this covers a layout that
// was left early, for example by an exception.
CWIPrintHandler::~CWIPrintHandler() {
    if (m_pProgress) m_pProgress->End();
}

// Looked up anew on each call and may be null, so callers fall back to defaults or skip the step.
CWordIndexPS* CWIPrintHandler::Setup() const {
    return CurrentPrintSetups().wordIndex;
}

CBasePS* CWIPrintHandler::GetPrintSetup() {
    return Setup();
}

// The result is at least 1 because SetupPageMetrics divides the body width by it.
int CWIPrintHandler::Columns() const {
    const CWordIndexPS* setup = Setup();
    return setup ? std::max(1, setup->m_nColumnCount) : 1;
}

std::string CWIPrintHandler::GetFileDescriptor() {
    const std::string title = m_bAuxRead ? m_auxData.m_strTxTitle : std::string("Transcript");
    // snprintf cuts a long title so that the result holds at most 511 characters.
    char text[512];
    std::snprintf(text, sizeof text, "%s - Word Index", title.c_str());
    return text;
}

// Layout and drawing both take the text from here, so the measured width belongs to the text that
// is drawn. With hits included, a word found 12 times reads "exhibit (12)", cut at 511 characters.
std::string CWIPrintHandler::EntryText(CConcordedWord* word) const {
    const CWordIndexPS* setup = Setup();
    if (setup && setup->m_bWordIndexIncludeHits) {
        char text[512];
        std::snprintf(text, sizeof text, "%s (%d)", word->GetText().c_str(), word->GetCount());
        return text;
    }
    return word->GetText();
}

// Needs the width table that SetupPageMetrics fills from the word font. The unsigned char keeps
// bytes above 127 from becoming negative indexes.
int CWIPrintHandler::WordWidth(const std::string& text) const {
    int width = 0;
    for (unsigned char c : text) width += m_wordWidths[c];
    return width;
}

// Joins the settings that shape the layout into one string for PaginateIndex to compare. A new
// setting that moves text or page breaks must be added here, or a stale page count is returned.
// The slashes keep 1 and 23 apart from 12 and 3. Zoom and printer context are compared separately.
std::string CWIPrintHandler::LayoutKey() const {
    const CWordIndexPS* s = Setup();
    if (!s) return {};
    const CTxPS* full = CurrentPrintSetups().fullSize;
    std::string key = s->m_strWordIndexFont;
    for (int v : {s->m_nWordIndexPitch, s->m_nColumnCount, int(s->m_bWordIndexIncludeHits),
                  int(s->m_bWordIndexWordsSeparate), s->m_nInternalBorder, s->m_nBorderBody, s->m_nLeftMargin,
                  s->m_nRightMargin, s->m_nTopMargin, s->m_nBottomMargin, s->m_nHdrFtrPadding,
                  s->m_nPageNumPos, s->m_nPageNumPage, s->m_nPageNumberPitch, s->m_nHdrFtrPitch,
                  s->m_nExternalBorder, full ? full->m_nHdrFtrPadding : 0, int(m_bEmbedded)})
        key += "/" + std::to_string(v);
    return key + "/" + s->m_strHdrFtrFont + "/" + s->m_strPageNumberFont;
}

// Only the flag is cleared; OnDrawPage sees it and calls SetupPageMetrics, which creates the fonts
// again.
void CWIPrintHandler::DeleteFonts() {
    m_bFonts = false;
}

// Computes fonts, widths, margins and column geometry for one printer context and zoom. The
// context and zoom are stored first because DrawPageFurniture reads them from the members.
// Repaginate and DoDrawPage rely on the results, so this runs before either.
void CWIPrintHandler::SetupPageMetrics(gfx::DC& printerIC, float zoom) {
    DeleteFonts();
    m_pPrinterDC = &printerIC;
    m_fZoom = zoom;
    m_fLayoutZoom = zoom;
    m_pLayoutDC = &printerIC;
    gfx::DC& out = m_pDrawDC ? *m_pDrawDC : printerIC;
    CWordIndexPS* setup = Setup();

    CPrintUtil::ComputeMarginRects(out, printerIC, setup, &m_rcPage, &m_rcBody);
    const std::string face = setup ? setup->m_strWordIndexFont : std::string("Times New Roman");
    const float points = static_cast<float>(setup ? setup->m_nWordIndexPitch : 12);
    CPrintUtil::CreateFontPair(out, printerIC, points, zoom, true, 0, face.c_str(), m_wordFontPrinter,
                               m_wordFontOut);
    CPrintUtil::CreateFontPair(out, printerIC, points, zoom, false, 0, face.c_str(), m_refFontPrinter,
                               m_refFontOut);
    m_bFonts = true;
    {
        const gfx::FontSpec previous = printerIC.selectFont(m_wordFontPrinter);
        const gfx::TextMetrics word = printerIC.textMetrics();
        const std::vector<int> widths = printerIC.charWidths(0, 255);
        // Cleared first, so a character for which the context returns no width counts as zero
        // instead of keeping the previous font's width.
        std::fill(std::begin(m_wordWidths), std::end(m_wordWidths), 0);
        for (std::size_t i = 0; i < widths.size() && i < 256; ++i) m_wordWidths[i] = widths[i];
        // The metrics and widths read next are those of the selected font, so the reference font
        // must be in place before them.
        printerIC.selectFont(m_refFontPrinter);
        const gfx::TextMetrics ref = printerIC.textMetrics();
        // The reference widths and line height serve every entry of the layout.
        FillCharWidths(printerIC);
        m_nRefHeight = ref.height;
        printerIC.selectFont(previous);
        // Lowers reference text to the baseline of the word beside it: with ascents of 90 and 80,
        // references are drawn 10 pixels further down.
        m_nAscentDiff = word.ascent - ref.ascent;
        m_nWordHeight = word.height;
    }

    // The header, footer and stationery take their room from the body.
    m_rcFrame = m_rcBody;
    DrawPageFurniture(&m_rcBody, 1, true);
    // m_rcFrame holds the body before the header and footer, m_rcBorder the body before the
    // borders. OnDrawPage starts from copies of these, so drawing goes through the same steps as
    // this measurement.
    m_rcBorder = m_rcBody;

    const int ppiX = std::max(1, printerIC.dpiX());
    m_nUnit = ppiX / 16;
    m_nGutter =
        setup ? CPrintUtil::UnitsToDeviceX(printerIC, CPrintUtil::BorderWidth(setup->m_nInternalBorder)) : 0;
    if (setup && setup->m_nBorderBody)
        CPrintUtil::DrawBordersAndDraftMark(out, printerIC, *setup, &m_rcBody, zoom, false, false, true);

    const int g = m_nUnit;
    m_nColumnLeft = g + m_rcBody.left;
    m_nColumnTop = m_rcBody.top + static_cast<int>(2.5 * g);
    m_nColumnHeight = m_rcBody.bottom - 2 * g - m_nColumnTop;
    const int c = Columns();
    // Each column gets an equal share after the gutters, less a margin of one unit on both sides.
    // For a body 4200 wide, three columns, a gutter of 6 and a unit of 37: o = (4200 - 12) / 3 =
    // 1396, the step is 1402 and the text width 1396 - 74 = 1322.
    const int o = (m_rcBody.right - m_nGutter * (c - 1) - m_rcBody.left) / c;
    m_nColumnStep = m_nGutter + o;
    m_nTextWidth = o - 2 * g;
    m_bNeedsPrepass = false;
}

int CWIPrintHandler::Paginate(plat::ui::Window* parent, gfx::DC& printerIC) {
    return Paginate(parent, nullptr, printerIC, false);
}

int CWIPrintHandler::Paginate(plat::ui::Window* parent, gfx::DC* /*screen*/, gfx::DC& printerIC,
                              bool /*duplex*/) {
    // Loaded before PaginateIndex builds the layout key, so that changed settings are noticed.
    if (CWordIndexPS* setup = Setup()) setup->Load();
    return PaginateIndex(parent, printerIC);
}

// Returns the stored page count when nothing relevant changed; otherwise measures the whole index,
// with a progress display if one was asked for. A cancelled layout ends with no pages and a count
// of 0.
int CWIPrintHandler::PaginateIndex(plat::ui::Window* parent, gfx::DC& printerIC) {
    // A preview asks on every page turn: an unchanged printer, zoom and setup keep the layout.
    const std::string key = LayoutKey();
    if (m_bLayoutValid && m_pLayoutDC == &printerIC && m_fLayoutZoom == m_fZoom && key == m_strLayoutKey)
        return m_nPageCount;

    m_nCancel = 0;
    // Pumping messages during the layout can bring in a paint request. While the depth is above
    // zero OnDrawPage returns at once, so it cannot touch the half-built page list.
    ++m_nPaginationDepth;
    if (m_bShowProgress) {
        m_pProgress =
            progressFactory() ? progressFactory()(parent) : std::make_unique<CSignatureProgressDlg>(parent);
        // The progress display gets the address of the cancel flag, which Repaginate checks at
        // every entry. The flag was zeroed above so that an earlier cancel does not stop this
        // layout.
        if (m_pProgress) m_pProgress->Begin(kProgressText, &m_nCancel);
    }
    // Without a drawing context SetupPageMetrics measures on the printer context alone.
    m_pDrawDC = nullptr;
    SetupPageMetrics(printerIC, m_fZoom);
    ++m_nLayouts;
    if (!Repaginate(false)) {
        m_pages.clear();
        m_nPageCount = 0;
    }
    // A cancelled layout stays cancelled: the preview that asks again gets no pages.
    m_bLayoutValid = true;
    m_strLayoutKey = key;
    DeleteFonts();
    // The first drawing lays the index out again on its own contexts.
    m_bNeedsPrepass = true;
    if (m_pProgress) {
        m_pProgress->End();
        m_pProgress.reset();
    }
    --m_nPaginationDepth;
    // The progress display belongs to the first layout; later ones run without it.
    m_bShowProgress = false;
    return m_nPageCount;
}

// Measures the whole index and rebuilds m_pages. It draws nothing even when the argument is true:
// the argument only turns off progress and cancelling. A missing printer context or word list
// gives zero pages and still counts as success.
bool CWIPrintHandler::Repaginate(bool drawing) {
    m_pages.clear();
    m_nPageCount = 0;
    m_nColumn = 0;
    m_nY = 0;
    m_bDrawing = false;
    m_bPageFull = false;
    if (!m_pPrinterDC || !m_pWordList) return true;
    gfx::DC& printerIC = *m_pPrinterDC;
    const int h = std::max(1, printerIC.dpiY());
    const int t = m_nWordHeight;
    const int c = Columns();
    const CWordIndexPS* setup = Setup();
    const bool separate = setup && setup->m_bWordIndexWordsSeparate;
    const int ppiX = std::max(1, printerIC.dpiX());
    const bool progress = !drawing && m_pProgress != nullptr;

    // Selected for the reference layout below. Every way out of the loop reaches the line that
    // restores the previous font.
    const gfx::FontSpec previous = printerIC.selectFont(m_refFontPrinter);
    bool ok = true;
    for (int i = 0; i < m_pWordList->GetEntryCount(); ++i) {
        const WordListEntry* entry = m_pWordList->GetEntry(i);
        if (!entry) break;
        if (progress) {
            m_pProgress->PumpMessages();
            if (m_nCancel) {
                ok = false;
                break;
            }
            m_pProgress->Update(i, m_pWordList->GetEntryCount());
        }
        // OutputLine stores this item in the page list when a word's references run onto a new
        // page, so it has to be current before LayoutReferences is called.
        m_nItem = i;
        if (entry->kind == WordListEntry::kHeading) {
            // A heading needs its gap, its letter and the space below it together, or it moves to
            // the next column. At 600 dpi that is 75 + t + 18 pixels.
            if (m_nColumnHeight < t + h / 32 + h / 8 + m_nY) {
                m_nY = 0;
                if (++m_nColumn >= c) m_nColumn = 0;
            }
            // The second value tells how a page starts: 0 goes with a heading, -1 with a word from
            // its beginning, and an index from 0 up with a word continued at that reference.
            if (m_nY == 0 && m_nColumn == 0) m_pages.emplace_back(i, 0);
            // Must equal what DoDrawPage adds for a heading: at 600 dpi 9 + t + 18 at the top of a
            // column and 75 + t + 18 elsewhere.
            m_nY += (m_nY == 0 ? h / 64 : h / 8) + t + h / 32;
            continue;
        }
        CConcordedWord* word = entry->word;
        // Words without hits take no room. DoDrawPage skips them by the same test, which keeps the
        // two passes in step.
        if (!word || word->GetCount() == 0) continue;
        if (m_nColumnHeight < t + m_nY) {
            m_nY = 0;
            if (++m_nColumn >= c) m_nColumn = 0;
        }
        if (m_nY == 0 && m_nColumn == 0) m_pages.emplace_back(i, -1);
        int firstX = 0;
        if (separate) {
            m_nY += t;
        } else {
            // References start after the word and a gap of 1/32 inch when they share its line.
            firstX = WordWidth(EntryText(word)) + ppiX / 32;
        }
        // All three values are needed to tell that no line was placed. With a single column, a
        // page break returns to column 0, and only the size of the page list shows it.
        const int before = m_nY;
        const int column = m_nColumn;
        const std::size_t pages = m_pages.size();
        m_bWordOnFirstLine = !separate;
        if (!LayoutReferences(word, 0, firstX)) {
            ok = false;
            break;
        }
        // A word whose references gave no line still takes its own line.
        if (!separate && m_nY == before && m_nColumn == column && m_pages.size() == pages) m_nY += t;
    }
    printerIC.selectFont(previous);
    m_nPageCount = static_cast<int>(m_pages.size());
    return ok;
}

// Places one finished reference line, moving to the next column when it does not fit. When
// measuring, passing the last column opens a new page that starts at this line's first reference.
// When drawing, it marks the page full and returns false, so the rest is left to the next page.
// The x position counts from the column's left edge.
bool CWIPrintHandler::OutputLine(int x, const std::string& text, int /*width*/, int height, int reference) {
    const int c = Columns();
    if (m_nY + height > m_nColumnHeight) {
        m_nY = 0;
        ++m_nColumn;
        if (!m_bDrawing) {
            if (m_nColumn >= c) m_nColumn = 0;
            if (m_nColumn == 0) {
                m_pages.emplace_back(m_nItem, reference);
                m_bContinued = true;
            }
        } else if (m_nColumn >= c) {
            m_bPageFull = true;
        }
    }
    if (m_bDrawing && m_bPageFull) return false;
    if (m_bDrawing && m_pDrawDC && m_pPrinterDC) {
        const int px = m_nColumnLeft + m_nColumn * m_nColumnStep + x;
        const int py = m_nColumnTop + m_nAscentDiff + m_nY;
        // A recorder, when set, receives each run with its position. Reference lines are stored as
        // they are, while DoDrawPage marks headings with "=" and words with "#".
        if (m_pRecorder) m_pRecorder->push_back({m_nDrawPage, m_nColumn, px, py, text});
        gfx::DC& out = *m_pDrawDC;
        const gfx::FontSpec previous = out.selectFont(&out == m_pPrinterDC ? m_refFontPrinter : m_refFontOut);
        CPrintUtil::DrawTextRun(out, *m_pPrinterDC, m_nCharWidths, px, py, m_fZoom, text,
                                static_cast<int>(text.size()), 0.0f);
        out.selectFont(previous);
    }
    m_nY += height;
    return true;
}

// Lets the reference renderer do the line breaking and collects its output through
// PrepareReferenceArea and DrawReference. A line position of -1 means that no line is open yet.
// DrawReference sends out a line only when another begins, so the last one is sent here.
bool CWIPrintHandler::LayoutReferences(CConcordedWord* word, int first, int firstX) {
    gfx::DC& dc = *m_pPrinterDC;
    m_nRendererLineY = -1;
    m_strRendererLine.clear();
    m_nRendererLineX = firstX;
    gfx::Rect area{0, 0, m_nTextWidth, 0};
    int y = 0;
    FormatWordReferences(dc, m_bDrawing ? modePaint : modeMeasure, &y, &area, word, first);
    // The last line of the renderer's layout.
    if (m_nRendererLineY >= 0 && !m_strRendererLine.empty())
        return OutputLine(m_nRendererLineX, m_strRendererLine, m_nRendererLineWidth, m_nRendererLineHeight,
                          m_nRendererLineRef);
    return true;
}

bool CWIPrintHandler::ShouldDrawReference(int /*mode*/) {
    return true;
}

void CWIPrintHandler::PrepareReferenceArea(gfx::DC& /*dc*/, int* x, int* /*y*/, gfx::Rect* /*area*/,
                                           int* /*indent*/, CConcordedWord* /*word*/, int /*firstIndex*/,
                                           int /*lineHeight*/, int /*mode*/) {
    *x = m_nRendererLineX;
}

void CWIPrintHandler::DrawReference(gfx::DC& /*dc*/, int x, int* y, CWordOffset* /*reference*/, int index,
                                    const char* text, int width, int lineHeight, int /*mode*/) {
    // The renderer places references one by one; a line goes out when the next one starts
    // another line.
    if (m_nRendererLineY != *y) {
        if (m_nRendererLineY >= 0 && !m_strRendererLine.empty())
            OutputLine(m_nRendererLineX, m_strRendererLine, m_nRendererLineWidth, m_nRendererLineHeight,
                       m_nRendererLineRef);
        m_nRendererLineY = *y;
        m_nRendererLineX = x;
        // Remembers the first reference of the line, which becomes the restart point if this line
        // opens a page.
        m_nRendererLineRef = index;
        m_strRendererLine.clear();
        m_nRendererLineWidth = 0;
    }
    // Gaps between references become spaces of the width table.
    const int end = m_nRendererLineX + m_nRendererLineWidth;
    const int space = m_nCharWidths[static_cast<unsigned char>(' ')];
    // With a gap of 25 and a space 10 wide, two spaces are added and 5 pixels remain; they count
    // towards the next gap, because the end is taken from the tracked width. A space width of zero
    // would never finish the loop, hence the test.
    if (!m_strRendererLine.empty() && x > end && space > 0)
        for (int gap = x - end; gap >= space; gap -= space) {
            m_strRendererLine += ' ';
            m_nRendererLineWidth += space;
        }
    m_strRendererLine += text;
    m_nRendererLineWidth += width;
    m_nRendererLineHeight = lineHeight;
}

// Shifts the page geometry for a back page and swaps the setup's margins, so a second call undoes
// the first. Margins count in thousandths of an inch: left 1000 and right 500 at 600 dpi give a
// shift of -300 pixels, then +300. The setup is shared, so calls must come in pairs.
void CWIPrintHandler::MirrorMargins() {
    CWordIndexPS* setup = Setup();
    if (!setup || !m_pPrinterDC) return;
    const int ppiX = std::max(1, m_pPrinterDC->dpiX());
    const int shift =
        static_cast<int>(static_cast<long long>(setup->m_nRightMargin - setup->m_nLeftMargin) * ppiX / 1000);
    m_nColumnLeft += shift;
    for (gfx::Rect* rc : {&m_rcBody, &m_rcFrame, &m_rcBorder}) {
        rc->left += shift;
        rc->right += shift;
    }
    std::swap(setup->m_nLeftMargin, setup->m_nRightMargin);
}

// Lays the index out again if the printer context, zoom or fonts changed or a prepass is due, then
// draws from back to front: header and footer, borders, watermarks, entries and column rules. The
// page index counts from 0 within the word index.
bool CWIPrintHandler::OnDrawPage(gfx::DC& out, gfx::DC& printerIC, int pageIndex, float zoom, bool backPage,
                                 int pageNumberBase) {
    VXLogPPDebugF("CWIPrintHandler::OnDrawPage(%d)", pageIndex);
    if (m_nPaginationDepth > 0) return true;
    // Set before SetupPageMetrics, which creates the output fonts for this context.
    m_pDrawDC = &out;
    if (&printerIC != m_pLayoutDC || zoom != m_fLayoutZoom || m_bNeedsPrepass || !m_bFonts) {
        keptPageCount() = m_nPageCount;
        SetupPageMetrics(printerIC, zoom);
        if (!Repaginate(true)) {
            VXLogPPInfo("Repaginate (true) failed in CWIPrintHandler::OnDrawPage");
            return false;
        }
        const int kept = keptPageCount();
        if (m_nPageCount != kept) {
            // A shorter index shortens the run; a longer one changes nothing the engine knows.
            if (m_nPageCount < kept)
                CPrintEngine::PostPageRangeReduction(kept - m_nPageCount);
            else
                VXLogPPInfo(
                    "API -BOOL CWIPrintHandler::OnDrawPage() - Call should not come here ;Unlikely that "
                    "Repginate() would increase beyond intial WI page count");
            keptPageCount() = m_nPageCount;
        }
    }
    m_fZoom = zoom;
    m_pDrawDC = &out;
    CWordIndexPS* setup = Setup();
    // There must be no return between this call and its counterpart at the end, or the shared
    // margins would stay swapped for the following pages.
    if (backPage) MirrorMargins();

    // A starting number of 1 or more in the setup takes precedence over the caller's base: page
    // index 4 with a start of 10 prints as 14.
    const int s = setup && setup->m_nPageNumbering >= 1 ? setup->m_nPageNumbering : pageNumberBase;
    const int number = pageIndex + s;
    gfx::Rect frame = m_rcFrame;
    DrawPageFurniture(&frame, number, false);
    if (setup && setup->m_nBorderBody) {
        gfx::Rect border = m_rcBorder;
        CPrintUtil::DrawBordersAndDraftMark(out, printerIC, *setup, &border, zoom, true, false, true);
    }
    // An empty page list means the watermark goes on every index page; otherwise the printed
    // number, not the index, is looked up in it.
    if (m_pTxFile && m_auxData.HasCustomWatermark() && !m_auxData.GetWatermarkText().empty() &&
        (m_auxData.GetWatermarkPageText().empty() ||
         CPrintUtil::PageInList(m_auxData.GetWatermarkPageText(), number))) {
        gfx::Rect rc = m_rcBody;
        CPrintUtil::DrawPageWatermarkText(
            out, printerIC, &rc, zoom, m_auxData.GetWatermarkText(),
            gfx::dt::kCenter | gfx::dt::kTop | gfx::dt::kSingleLine | gfx::dt::kNoClip,
            gfx::rgb(192, 192, 192));
    }
    {
        gfx::Rect rc = m_rcPage;
        DrawCustomWatermark(&rc);
    }
    bool ok = DoDrawPage(pageIndex);
    if (!ok) {
        VXLogPPInfo(
            "Logging for CWIPrintHandler::OnDrawPage called - !DoDrawPage (nPage) failed abort called");
    } else if (setup && setup->m_nBorderBody) {
        const int g = m_nUnit;
        for (int k = 0; k + 1 < Columns(); ++k) {
            // Column text ends one unit before the gutter and the next begins one unit after it.
            // With a text width of 1322, a unit of 37 and a gutter of 6, the rule covers 1359 to
            // 1365 and the next column starts at 1402. A gutter of zero still gets a rule one
            // pixel wide.
            const int x = m_nColumnLeft + k * m_nColumnStep + m_nTextWidth + g;
            CPrintUtil::FillRectConverted(out, printerIC,
                                          gfx::Rect{x, m_nColumnTop - g, x + std::max(1, m_nGutter),
                                                    m_nColumnTop + m_nColumnHeight + g},
                                          gfx::rgb(0, 0, 0), zoom);
        }
    }
    if (backPage) MirrorMargins();
    return ok;
}

// Repeats the walk of Repaginate for one page, starting from its entry in m_pages. Each height
// test and each advance has to match that pass, or entries would be lost or repeated at page
// breaks. After a cancelled layout the count is 0, so every page is out of range.
bool CWIPrintHandler::DoDrawPage(int page) {
    VXLogPPDebugF("CWIPrintHandler::DoDrawPage(%d)", page);
    if (page < 0 || page >= m_nPageCount) {
        VXLogPPInfoF("CWIPrintHandler::DoDrawPage - page %d is out of range (%d pages)", page, m_nPageCount);
        return false;
    }
    if (!m_pDrawDC || !m_pPrinterDC || !m_pWordList) return false;
    gfx::DC& out = *m_pDrawDC;
    gfx::DC& printerIC = *m_pPrinterDC;
    const bool printing = &out == &printerIC;
    const int h = std::max(1, printerIC.dpiY());
    const int t = m_nWordHeight;
    const int c = Columns();
    const CWordIndexPS* setup = Setup();
    const bool separate = setup && setup->m_bWordIndexWordsSeparate;
    const int ppiX = std::max(1, printerIC.dpiX());

    // Text is drawn without a background so that it does not blot out the watermark beneath it.
    const gfx::BkMode bk = out.setBkMode(gfx::BkMode::Transparent);
    const gfx::FontSpec previousOut = out.font();
    const gfx::FontSpec previousPrinter = printerIC.font();
    m_bDrawing = true;
    m_bPageFull = false;
    m_nDrawPage = page;
    m_nColumn = 0;
    m_nY = 0;
    const auto [firstItem, startPosition] = m_pages[static_cast<std::size_t>(page)];
    // The page ends before the next page's first item, or inside it when that page continues it.
    int end = m_pWordList->GetEntryCount();
    if (page + 1 < m_nPageCount) {
        const auto [nextItem, nextPosition] = m_pages[static_cast<std::size_t>(page) + 1];
        const WordListEntry* next = m_pWordList->GetEntry(nextItem);
        // If the next page starts at item 40 with reference 12, item 40 is still drawn here until
        // the page is full; if it starts with -1 or a heading, this page stops at item 39.
        end = next && next->kind == WordListEntry::kWord && nextPosition >= 0 ? nextItem + 1 : nextItem;
    }
    bool ok = true;
    for (int i = firstItem; i < end && ok && !m_bPageFull; ++i) {
        const WordListEntry* entry = m_pWordList->GetEntry(i);
        if (!entry) break;
        m_nItem = i;
        if (entry->kind == WordListEntry::kHeading) {
            if (m_nColumnHeight < m_nY + t + h / 8 + h / 32) {
                m_nY = 0;
                if (++m_nColumn >= c) {
                    m_bPageFull = true;
                    break;
                }
            }
            const int left = m_nColumnLeft + m_nColumn * m_nColumnStep;
            m_nY = m_nY == 0 ? h / 64 : m_nY + h / 8;
            if (m_pRecorder)
                m_pRecorder->push_back({page, m_nColumn, left, m_nColumnTop + m_nY,
                                        "=" + std::string(1, static_cast<char>(entry->heading))});
            CPrintUtil::FillHorizontalLine(out, printerIC, left, left + m_nTextWidth, m_nColumnTop + m_nY, 1,
                                           gfx::rgb(0, 0, 0), m_fZoom);
            out.selectFont(printing ? m_wordFontPrinter : m_wordFontOut);
            const std::string letter(1, static_cast<char>(entry->heading));
            const int width = m_wordWidths[static_cast<unsigned char>(letter[0])];
            const gfx::FontSpec measure = printerIC.selectFont(m_wordFontPrinter);
            const int leading = printerIC.textMetrics().internalLeading;
            printerIC.selectFont(measure);
            // The letter is centred in the column, and half the font's internal leading moves it
            // down between the two rules.
            CPrintUtil::DrawTextRun(out, printerIC, m_wordWidths, left + (m_nTextWidth - width) / 2,
                                    m_nColumnTop + m_nY + leading / 2, m_fZoom, letter, 1, 0.0f);
            m_nY += t;
            CPrintUtil::FillHorizontalLine(out, printerIC, left, left + m_nTextWidth, m_nColumnTop + m_nY, 1,
                                           gfx::rgb(0, 0, 0), m_fZoom);
            m_nY += h / 32;
            continue;
        }
        CConcordedWord* word = entry->word;
        if (!word || word->GetCount() == 0) continue;
        const bool continued = i == firstItem && startPosition >= 0;
        // A continued word is not printed again; its references start at the 1/8 inch indent that
        // CPubWIPrintHandler gives wrapped lines, so the lines break as they did when measured.
        int firstX = ppiX / 8;
        if (!continued) {
            if (m_nColumnHeight < t + m_nY) {
                m_nY = 0;
                if (++m_nColumn >= c) {
                    m_bPageFull = true;
                    break;
                }
            }
            const int x = m_nColumnLeft + m_nColumn * m_nColumnStep;
            const std::string text = EntryText(word);
            out.selectFont(printing ? m_wordFontPrinter : m_wordFontOut);
            if (printing) {
                DrawTextEllipsis(out, x, m_nColumnTop + m_nY, text, m_nTextWidth);
            } else {
                CPrintUtil::DrawTextRun(out, printerIC, m_wordWidths, x, m_nColumnTop + m_nY, m_fZoom, text,
                                        static_cast<int>(text.size()), 0.0f);
            }
            if (m_pRecorder) m_pRecorder->push_back({page, m_nColumn, x, m_nColumnTop + m_nY, "#" + text});
            if (separate) {
                m_nY += t;
                firstX = 0;
            } else {
                firstX = WordWidth(text) + ppiX / 32;
            }
        }
        // Selected again for every word, because when printing both contexts are the same object
        // and the word font was just selected on it.
        printerIC.selectFont(m_refFontPrinter);
        const int before = m_nY;
        const int column = m_nColumn;
        m_bWordOnFirstLine = !continued && !separate;
        // A false result with the page full is the normal end of a page whose last word continues
        // on the next one, not an error.
        if (!LayoutReferences(word, continued ? startPosition : 0, firstX) && !m_bPageFull) ok = false;
        // Comparing the column is enough here, since it only grows while a page is being drawn.
        if (!continued && !separate && m_nY == before && m_nColumn == column) m_nY += t;
    }
    m_bDrawing = false;
    printerIC.selectFont(previousPrinter);
    out.selectFont(previousOut);
    out.setBkMode(bk);
    return ok;
}

// Measures or draws the header, footer, page number and stationery, and reduces the given body to
// the room that is left. When measuring, everything goes to the printer context with drawing
// turned off.
void CWIPrintHandler::DrawPageFurniture(gfx::Rect* body, int number, bool measuring) {
    CWordIndexPS* setup = Setup();
    if (!setup || !m_pPrinterDC) return;
    gfx::DC& ref = *m_pPrinterDC;
    gfx::DC& out = measuring || !m_pDrawDC ? ref : *m_pDrawDC;
    const float zoom = m_fZoom;
    CTxPS* full = CurrentPrintSetups().fullSize;
    CHdrFtr profile(full ? full->GetHdrFtr() : setup->GetHdrFtr());
    if (m_pTxFile && m_bAuxRead)
        profile.SetLines(m_auxData.GetHdrFtrTexts());
    else
        profile.Clear();
    // An index page has no transcript page of its own: the page header and footer fields
    // ("<PAGEHDR[1]>" and the like) print empty instead of as their codes.
    CHdrFtr hdrFtr(profile);
    profile.ExpandFields(hdrFtr, std::string(), std::string());
    CPrintUtil::SHeaderFooterBlock block;
    block.draw = !measuring;
    block.numberShown = true;
    block.number = number;
    block.pageNumInside = setup->m_nPageNumInsideHdrFtr != 0;
    // An index embedded in a transcript print follows the padding of the full-size pages around
    // it.
    block.padding = m_bEmbedded && full ? full->m_nHdrFtrPadding : setup->m_nHdrFtrPadding;
    block.preview = &out != &ref;

    const SStationeryRecord stationery = m_pTxFile ? m_auxData.GetStationery() : SStationeryRecord{};
    if (stationery.type != -1) {
        // The body keeps the larger of the stationery's and the header's and footer's room.
        gfx::Rect band = *body;
        // Stationery and header each start from the untouched body, so their space is not added
        // up. Tops of 300 and 220 give 300, bottoms of 5800 and 5900 give 5800.
        CPrintUtil::DrawStationery(out, ref, &band, zoom, !measuring, stationery, m_rcPage, block.padding);
        gfx::Rect text = *body;
        CPrintUtil::DrawHeaderFooterBlock(out, ref, &text, zoom, *setup, hdrFtr, block);
        body->top = std::max(band.top, text.top);
        body->bottom = std::min(band.bottom, text.bottom);
        return;
    }
    CPrintUtil::DrawHeaderFooterBlock(out, ref, body, zoom, *setup, hdrFtr, block);
}

// Prints the watermark text from the word index setup; the one held in the transcript's data is
// drawn separately by OnDrawPage.
void CWIPrintHandler::DrawCustomWatermark(gfx::Rect* rc) {
    const CWordIndexPS* setup = Setup();
    if (!setup || !m_pPrinterDC || !setup->m_nPrintCustomWatermark || setup->m_strCustomWatermarkText.empty())
        return;
    gfx::DC& out = m_pDrawDC ? *m_pDrawDC : *m_pPrinterDC;
    CPrintUtil::DrawCustomWatermark(out, *m_pPrinterDC, setup->m_strCustomWatermarkText, rc, m_fZoom);
}

// CScxWIPrintHandler ----------------------------------------------------------------------------

CScxWIPrintHandler::CScxWIPrintHandler(CTXFile* file, CWordList* words, bool showProgress, CBasePS* setup)
    : CWIPrintHandler(words, nullptr, showProgress, setup), m_pCover(std::make_unique<CRTFPrintHandler>()) {
    m_pTxFile = file;
    m_pCover->SetPrintKind(kCoverKind);
    if (file) {
        std::uint16_t mark = 0;
        CThemeManager* themes = CThemeManager::GetThemeMgr(0);
        m_bAuxRead = themes && file->ReadAuxData(*themes, m_auxData, mark) == 1;
        if (!m_bAuxRead) VXLogPPError("Failed to read aux data");
        // The cover page and the header print the transcript's values, not their field tags.
        if (m_bAuxRead) m_auxData.InstantiateFieldsInto(m_auxData, nullptr);
        // Taken after the fields were replaced, so the cover receives the final text.
        const STXRtfText& rtf = m_auxData.m_coverPageRTF;
        if (m_bAuxRead && rtf.IsPresent() && !rtf.text.empty())
            m_pCover->SetRtfText(rtf.text.data(), static_cast<int>(rtf.text.size()));
    }
    Subscribe(kWordIndexCategory, kSetupChanged);
}

CScxWIPrintHandler::~CScxWIPrintHandler() {
    UnsubscribeAll();
}

// A changed setup only invalidates the layout; the pages are counted again at the next pagination
// or drawing.
void CScxWIPrintHandler::OnEvent(CKvoEvent* /*event*/) {
    ResetLayout();
}

void CScxWIPrintHandler::SetZoom(float zoom) {
    CWIPrintHandler::SetZoom(zoom);
    m_pCover->SetZoom(zoom);
}

// Counts the cover first and the index second, and returns the sum. OnDrawPage later uses the
// cover count to decide which part a page belongs to.
int CScxWIPrintHandler::Paginate(plat::ui::Window* parent, gfx::DC* screen, gfx::DC& printerIC, bool duplex) {
    CWordIndexPS* setup = Setup();
    if (setup) setup->Load();
    // Passes the index's choice of a blank page after the cover on to the cover's own setup,
    // unless both are the same object.
    if (CBasePS* cover = CurrentPrintSetups().cover; cover && setup && cover != setup)
        cover->m_nBlankDuplexAfterCover = setup->m_nBlankDuplexAfterCover;
    // Reset first, so that an embedded index or one printed without a cover has its pages start at
    // index 0.
    m_nCoverPages = 0;
    if (!m_bEmbedded && !(setup && setup->m_nNoCoverPagePrint))
        m_nCoverPages = m_pCover->Paginate(parent, screen, printerIC, duplex);
    return m_nCoverPages + PaginateIndex(parent, printerIC);
}

bool CScxWIPrintHandler::OnDrawPage(gfx::DC& out, gfx::DC& printerIC, int pageIndex, float zoom,
                                    bool backPage, int pageNumberBase) {
    // With two cover pages, indexes 0 and 1 go to the cover and index 2 becomes page 0 of the word
    // index.
    if (pageIndex < m_nCoverPages)
        return m_pCover->OnDrawPage(out, printerIC, pageIndex, zoom, backPage, pageNumberBase);
    return CWIPrintHandler::OnDrawPage(out, printerIC, pageIndex - m_nCoverPages, zoom, backPage,
                                       pageNumberBase);
}

// Numbers up to the cover's page count are answered by the cover. With two cover pages, number 3
// gives 2 + 3 - 1 = 4, the third page of the index; without a cover it gives 2.
int CScxWIPrintHandler::PageNumberToIndex(int number, bool first) {
    const CWordIndexPS* setup = Setup();
    if ((setup && setup->m_nNoCoverPagePrint) || number > m_nCoverPages) return m_nCoverPages + number - 1;
    return m_pCover->PageNumberToIndex(number, first);
}

// Ignores the count passed in and uses the last layout; while no pages have been counted it
// returns 0xFFFF instead of 0.
int CScxWIPrintHandler::GetLastPageNumber(int /*pageCount*/) {
    const int pages = m_nCoverPages + m_nPageCount;
    return pages ? pages : 0xFFFF;
}

void CScxWIPrintHandler::ResetLayout() {
    m_bNeedsPrepass = true;
    m_bLayoutValid = false;
    if (m_pPrinterDC) SetupPageMetrics(*m_pPrinterDC, m_fZoom);
    // SetupPageMetrics clears this flag, so it has to be set again afterwards for the next drawing
    // to repaginate.
    m_bNeedsPrepass = true;
    m_pCover->SetNeedsPrepass(true);
    m_pCover->ResetLayout();
}

// cui::CPubWIPrintHandler ------------------------------------------------------------------------

namespace cui {

CPubWIPrintHandler::CPubWIPrintHandler(CTXFile* file, CWordList* words, bool showProgress, CBasePS* setup)
    : CScxWIPrintHandler(file, words, showProgress, setup) {}

CPubWIPrintHandler::~CPubWIPrintHandler() {
    VXLogPPDebug("__thiscall cui::CPubWIPrintHandler::~CPubWIPrintHandler(void)");
    // Events are cut off before this part of the object goes away; the base destructor repeats the
    // call.
    UnsubscribeAll();
}

// Installs the function that creates the word index as part of a transcript print. Without a word
// list there is no part. Marking it embedded drops the cover and selects the full-size padding.
void CPubWIPrintHandler::RegisterAsWordIndexPart() {
    CBrevantTXPrintHandler::SetWordIndexPartFactory(
        [](CTXFile* file, CWordList* words) -> std::unique_ptr<CPreviewHandler> {
            if (!words) return nullptr;
            auto part = std::make_unique<CPubWIPrintHandler>(file, words, false, nullptr);
            part->SetEmbedded(true);
            return part;
        });
}

// Fills reference lines itself, grouping lines of the same page: 12:3, 12:7 and 14:1 become
// "12:3,7 14:1". The text depends only on the starting reference and position, so drawing can
// resume at a page break and produce the measured lines. Returns false only when OutputLine finds
// the drawn page full.
bool CPubWIPrintHandler::LayoutReferences(CConcordedWord* word, int first, int firstX) {
    gfx::DC& dc = *m_pPrinterDC;
    const int space = m_nCharWidths[static_cast<unsigned char>(' ')];
    const int lineHeight = m_nRefHeight;
    const int indent = std::max(1, dc.dpiX()) / 8;
    const int lineWidth = m_nTextWidth;
    const auto widthOf = [&](const std::string& text) {
        int w = 0;
        for (unsigned char ch : text) w += m_nCharWidths[ch];
        return w;
    };

    // The line being filled: where it starts, its text, the first reference on it; the word
    // itself counts as the first line's content when it shares that line.
    int lineStart = firstX;
    int x = firstX;
    std::string line;
    int lineRef = first;
    bool wordOnLine = m_bWordOnFirstLine;
    // Sends out the current line and starts the next at the indent. With an empty line it still
    // moves down one line, which is how references get below a word that fills its line.
    const auto flush = [&]() {
        const bool placed = OutputLine(lineStart, line, x - lineStart, lineHeight, lineRef);
        line.clear();
        wordOnLine = false;
        lineStart = x = indent;
        return placed;
    };

    // No page has been written yet, so the first reference shows its page number in full, also
    // when a word continues on a new page.
    int previousPage = -1;
    for (int i = first; i < word->GetCount(); ++i) {
        CWordOffset* reference = GetOffset(word, i);
        if (!reference) continue;
        std::optional<SCitation> citation = GetCitation(reference);
        if (!citation) continue;
        // A word's position holds the page's index in the transcript; the reference cites the
        // page's printed number, as the transcript pages and the word-index pane show it.
        if (citation->hasLine && m_pTxFile && citation->page >= 0 &&
            static_cast<unsigned>(citation->page) < m_pTxFile->GetPageCount())
            citation->page =
                static_cast<int>(m_pTxFile->GetPageNumber(static_cast<unsigned>(citation->page)));
        // The page was converted to its printed number before this point, so the grouping below
        // compares printed numbers.
        const std::string lineNo = std::to_string(citation->hasLine ? citation->line : citation->page);
        std::string text = std::to_string(citation->page);
        if (citation->hasLine) text += ":" + lineNo;
        int gap = 0;
        if (citation->page == previousPage) {
            // Same page: a comma and the line number right after the previous reference.
            const std::string tail = "," + lineNo;
            if (x + widthOf(tail) <= lineWidth) {
                line += tail;
                x += widthOf(tail);
                continue;
            }
            // The comma form did not fit, so the next line begins with the full page and line. A
            // page that resumes at this reference builds the same text.
            if (!flush()) return false;
        } else {
            // Another page: one space after the text before it on the line (none for the
            // entry's first reference, which follows the word's indent).
            gap = line.empty() ? 0 : space;
            // A reference wider than the whole line is placed anyway when nothing stands before
            // it, since a further line break would gain no room.
            if (x + gap + widthOf(text) > lineWidth && (!line.empty() || wordOnLine)) {
                if (!flush()) return false;
                gap = 0;
            }
        }
        // This is the index in the word's full reference list, skipped references included, so it
        // can serve directly as the starting point of a later call.
        if (line.empty()) lineRef = i;
        if (gap) line += ' ';
        line += text;
        x += gap + widthOf(text);
        previousPage = citation->page;
    }
    if (!line.empty()) return OutputLine(lineStart, line, x - lineStart, lineHeight, lineRef);
    return true;
}

}  // namespace cui
