/*
 * Lays out and draws transcript pages for printing and preview, with line numbers, time stamps,
 * signature pictures, the notary seal and a sheet footer. Paginate comes first: it fixes the
 * time-stamp sample and the pages per sheet that later steps read. DoDrawPage then counts the rows
 * of a page, searches for a text height that suits the whole transcript, sets the column
 * positions, builds the fonts, and draws pictures before text. Heights, widths and gaps are cached
 * between pages until ClearLayoutCache drops them. A derived handler puts cover pages in front and
 * shifts the sheet indexes by their number.
 */
#include "printing/TXPrintHandler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "display/DisplayResources.h"
#include "foundation/text/GuidText.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Resources.h"
#include "printing/PrintSetups.h"
#include "printing/PrintUtil.h"
#include "printing/iface/PrintHandlerFactory.h"
#include "printstyles/DocItemAdjustment.h"
#include "printstyles/Stationery.h"
#include "printstyles/ThemeEvent.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptPage.h"

namespace gfx = plat::gfx;

namespace {

// A text at most this long is drawn per piece of a line, and this much of a line in all.
constexpr std::size_t kPieceChars = 120;
constexpr std::size_t kLineChars = 255;
// The document-item kind of the notary seal adjustment.
constexpr int kNotarySealItem = 6;

// Zero counts as positive, so a step built from this sign is never 0.
int signOf(int v) {
    return v < 0 ? -1 : 1;
}

// The pieces of a line: its text cut at the line breaks, at most kLineChars in all.
std::vector<std::string> piecesOf(const std::string& text) {
    // The cut comes before the split, so a break past the limit makes no piece. An empty text
    // still yields one empty piece, which is how a blank line keeps its row when drawn.
    const std::string kept = text.substr(0, std::min(text.size(), kLineChars));
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = kept.find('\n', start);
        pieces.push_back(kept.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return pieces;
}

bool hasBreak(const CNumberedLine* line) {
    return line->GetText().find('\n') != std::string::npos;
}

// The static lives inside the function, so it is constructed on first use, whatever the order in
// which other static objects start. It stays empty until SetCoverPartFactory fills it.
CTXAndCoverPrintHandler::CoverPartFactory& coverFactory() {
    static CTXAndCoverPrintHandler::CoverPartFactory factory;
    return factory;
}

}  // namespace

// The file and the aux data may be null, and the methods test for that before using them; the
// setup is used without such a test.
CTXPrintHandler::CTXPrintHandler(CTXFile* file, CTXAuxData* aux, int kind, CTxPS* setup)
    : CBasePrintHandler(kind, setup), m_pAuxData(aux), m_pTxFile(file) {}

CTXPrintHandler::~CTXPrintHandler() {
    m_pSeal.reset();
    m_fontHeightCache.clear();
}

// Without a file the pages count from 1, so index 0 gives page 1.
int CTXPrintHandler::GetPageNumber(int index) {
    return m_pTxFile ? static_cast<int>(m_pTxFile->GetPageNumber(static_cast<unsigned>(index))) : index + 1;
}

bool CTXPrintHandler::HasAppendedWordIndex() {
    return m_pSetup->m_nAppendWordIndex != 0;
}

// Tries the title in the aux data, then the file name without its folders, then a fixed word. A
// path such as C:\jobs\day1.txt gives day1.txt; both kinds of slash end a folder.
std::string CTXPrintHandler::GetDocumentTitle() {
    if (m_pAuxData && !m_pAuxData->m_strTxTitle.empty()) return m_pAuxData->m_strTxTitle;
    if (m_pTxFile) {
        const std::string& path = m_pTxFile->GetFileName();
        if (!path.empty()) {
            const std::size_t cut = path.find_last_of("\\/");
            return cut == std::string::npos ? path : path.substr(cut + 1);
        }
    }
    return "Transcript";
}

// Goes straight to the fixed word when there is no title, without trying the file name as
// GetDocumentTitle does.
std::string CTXPrintHandler::GetFileDescriptor() {
    std::string title = "Transcript";
    if (m_pAuxData && !m_pAuxData->m_strTxTitle.empty())
        title = m_pAuxData->m_strTxTitle;
    else
        VXLogPPErrorF("TXPRINT(%d): Failed to read aux data", __LINE__);
    return title + " - " + (IsCondensedSetup() ? "Condensed" : "Full-Sized");
}

// The longest label serves as the sample by which MeasureLine reserves the time-stamp column, so
// this must run before pages are measured. Mode -1 turns the stamps off and leaves the count at 0,
// which the later column tests read as no stamps.
int CTXPrintHandler::Paginate(plat::ui::Window* /*parent*/, gfx::DC& /*printerIC*/) {
    m_nTimestampChars = 0;
    m_strTimestampSample.clear();
    if (m_pSetup->m_nTimeStampMode != -1 && m_pTxFile) {
        m_nTimestampChars = m_pTxFile->GetMaxLabelLength();
        if (m_nTimestampChars > 0) m_strTimestampSample = m_pTxFile->GetLongestLabel();
    }
    m_nPagesPerSheet = ComputePagesPerSheet();
    return GetSheetCount();
}

// Gives 0 for a negative index or an empty transcript. The clamp makes an index past the end
// report the last page's number.
int CTXPrintHandler::GetSheetPageNumber(int outputIndex) {
    if (outputIndex < 0 || GetTranscriptPageCount() == 0) return 0;
    const int first = GetSheetFirstPage(outputIndex, nullptr);
    return GetPageNumber(std::clamp(first, 0, GetTranscriptPageCount() - 1));
}

int CTXPrintHandler::GetFirstPageNumber() {
    return GetPageNumber(0);
}

int CTXPrintHandler::GetLastPageNumber(int /*pageCount*/) {
    return GetPageNumber(std::max(0, GetTranscriptPageCount() - 1));
}

// Leading and trailing pages take a sheet each, and those between share sheets. With 11 pages, 2
// leading, 1 trailing and 4 per sheet, last is 9: index 1 stays 1, index 9 gives 2 + 7 / 4 = 3,
// and index 10 gives 2 + 1 + 1 = 4.
int CTXPrintHandler::PageNumberToIndex(int number, bool /*first*/) {
    if (number == 1 || !m_pTxFile) return 0;
    const int index = m_pTxFile->FindPageIndex(static_cast<std::uint32_t>(number), true);
    int lead = 0, trail = 0;
    GetLeadTrail(&lead, &trail);
    const int last = GetTranscriptPageCount() - trail - 1;
    const int pps = std::max(1, m_nPagesPerSheet);
    if (index < lead) return index;
    if (index > last) return lead + (last - lead) / pps + index - last;
    return lead + (index - lead) / pps;
}

// Both counts are 0 when there is no file.
int CTXPrintHandler::GetFullSizeRange(int* leading, int* trailing) {
    std::uint16_t lead = 0, trail = 0;
    if (m_pTxFile) m_pTxFile->GetUnnumberedPageCounts(lead, trail);
    *leading = lead;
    *trailing = trail;
    return 1;
}

int CTXPrintHandler::GetTranscriptPageCount() {
    return m_pTxFile ? m_pTxFile->GetPageCount() : 0;
}

// A page taken with GetPage has to be given back with ReleasePage, so both strings are assigned
// before the release. When the result is false they are left as they were.
bool CTXPrintHandler::GetPageHeaderFooter(int page, std::string& header, std::string& footer) {
    if (!m_pTxFile) return false;
    CTranscriptPage* p = m_pTxFile->GetPage(static_cast<unsigned>(page));
    if (!p) return false;
    header = p->GetHeader();
    footer = p->GetFooter();
    m_pTxFile->ReleasePage(p);
    return true;
}

// A type of -1 stands for no stationery.
bool CTXPrintHandler::HasStationery() {
    return m_pAuxData && m_pAuxData->GetStationery().type != -1;
}

bool CTXPrintHandler::StationeryCoversPage() {
    return m_pAuxData && m_pAuxData->GetStationery().position == 0;
}

SStationeryRecord CTXPrintHandler::GetStationery() {
    return m_pAuxData ? m_pAuxData->GetStationery() : SStationeryRecord{};
}

bool CTXPrintHandler::IsDraft() {
    return m_pAuxData && m_pAuxData->IsDraft();
}

// Sets the slot count that GetLineHeight divides by. A missing file or page leaves it at 0, and
// GetLineHeight then gives 0.
void CTXPrintHandler::SelectPage(int page) {
    m_nLineSlots = 0;
    if (!m_pTxFile) return;
    CTranscriptPage* p = m_pTxFile->GetPage(static_cast<unsigned>(page));
    if (!p) return;
    for (CNumberedLine* line = p->GetFirstLine(); line; line = line->GetNext()) ++m_nLineSlots;
    m_pTxFile->ReleasePage(p);
}

CThemeVX* CTXPrintHandler::GetAuxTheme() {
    return m_pAuxData ? m_pAuxData->GetTheme() : nullptr;
}

// The extra flag adds room for two more lines: a height of 1000 with 23 slots gives 1000 / 25 =
// 40. Without slots the result is 0, which avoids a division by zero.
int CTXPrintHandler::GetLineHeight(int height, bool extra) const {
    const int slots = m_nLineSlots + (extra ? 2 : 0);
    return slots > 0 ? height / slots : 0;
}

// DoDrawPage stores the height; 0 means the page has not been drawn since the cache was last
// cleared.
int CTXPrintHandler::CachedFontHeight(int page) const {
    const auto it = m_fontHeightCache.find(page);
    return it == m_fontHeightCache.end() ? 0 : it->second;
}

// Goes through the whole transcript once and also sets m_nTranscriptLines, the line count of the
// fullest page, which DoDrawPage reads right after the call. The counts depend on the text and not
// on fonts, so ClearLayoutCache leaves them alone. A page that cannot be had keeps zero counts.
const std::vector<CTXPrintHandler::SPageRows>& CTXPrintHandler::PageRows() {
    if (m_bRowsCounted || !m_pTxFile) return m_pageRows;
    m_bRowsCounted = true;
    m_nTranscriptLines = 0;
    const int n = GetTranscriptPageCount();
    m_pageRows.assign(static_cast<std::size_t>(std::max(0, n)), SPageRows{});
    for (int i = 0; i < n; ++i) {
        CTranscriptPage* p = m_pTxFile->GetPage(static_cast<unsigned>(i));
        if (!p) continue;
        SPageRows& rows = m_pageRows[static_cast<std::size_t>(i)];
        for (CNumberedLine* line = p->GetFirstLine(); line; line = line->GetNext()) {
            ++rows.lines;
            const bool wrapped = hasBreak(line);
            rows.rows += wrapped ? 2 : 1;
            // These are the lines that get an additional gap under double spacing, so DoDrawPage
            // divides the spare height by their number.
            if (!wrapped) ++rows.singles;
        }
        m_pTxFile->ReleasePage(p);
        m_nTranscriptLines = std::max(m_nTranscriptLines, rows.lines);
    }
    return m_pageRows;
}

// Drops what was derived from fonts and cell sizes. Forgetting m_builtFonts as well makes the next
// UsePageFonts build again even for the same height.
void CTXPrintHandler::ClearLayoutCache() {
    m_fontHeightCache.clear();
    m_transcriptHeights.clear();
    m_transcriptGaps.clear();
    m_measured.clear();
    m_builtFonts.reset();
}

void CTXPrintHandler::PrepareSheet(gfx::DC& ref, float zoom) {
    // A copy is needed because the base call may rewrite the key, and the difference is what shows
    // that the fonts were replaced.
    const std::string before = m_strColumnKey;
    CBasePrintHandler::PrepareSheet(ref, zoom);
    // Screen fonts measured afresh replace the page's line-number and time-stamp fonts.
    if (m_strColumnKey != before) m_builtFonts.reset();
}

// Remembers only the last set built. The key holds the page's font type rather than the page, so
// neighbours in the same font share one build. An output height of 0 during the fit search and a
// real one for drawing are different keys.
void CTXPrintHandler::UsePageFonts(int height, int outputHeight, bool bold, int page, bool fullSize) {
    const FontKey key{height, outputHeight, bold, GetFontType(page, 1), fullSize};
    if (m_builtFonts == key) return;
    BuildPageFonts(*m_hdcRef, height, outputHeight, bold, page, fullSize, IsCondensedSetup());
    m_builtFonts = key;
}

// While PageDoesNotFit runs, the widths come from its cache, because the fonts built at that
// moment may belong to another height. The indexes 0 to 3 must follow the order of the types array
// there. At other times the current fonts answer.
const int* CTXPrintHandler::WidthsOf(int type) {
    if (m_pMeasured) {
        switch (type) {
            case CTxFonts::kText:
                return m_pMeasured->widths[0].data();
            case CTxFonts::kTextBold:
                return m_pMeasured->widths[1].data();
            case CTxFonts::kLineNumbers:
                return m_pMeasured->widths[2].data();
            case CTxFonts::kTimestamps:
                return m_pMeasured->widths[3].data();
            default:
                break;
        }
    }
    return GetFontSpec(type).GetCharWidths();
}

int CTXPrintHandler::RunWidth(int type, const std::string& text) {
    const int* widths = WidthsOf(type);
    gfx::DC& ref = *m_hdcRef;
    return CPrintUtil::MeasureTextRun(ref, m_hdcOut ? *m_hdcOut : ref, widths, 0, 0, m_fZoom, text,
                                      static_cast<int>(text.size()), m_nExpandBy / 4.0f, 0, nullptr);
}

// Returns the width even when nothing is drawn, so the caller can place the next run behind this
// one. The font selected before is put back.
int CTXPrintHandler::DrawRun(int type, int x, int y, const std::string& text, bool draw) {
    const int width = RunWidth(type, text);
    if (!draw || text.empty()) return width;
    gfx::DC& ref = *m_hdcRef;
    gfx::DC& out = m_hdcOut ? *m_hdcOut : ref;
    CFontSpec& spec = GetFontSpec(type);
    if (spec.GetFont()) {
        const gfx::FontSpec previous = out.selectFont(*spec.GetFont());
        CPrintUtil::DrawTextRun(out, ref, spec.GetCharWidths(), x, y, m_fZoom, text,
                                static_cast<int>(text.size()), m_nExpandBy / 4.0f);
        out.selectFont(previous);
    }
    return width;
}

// Gives the width of the widest piece, counting the number and time-stamp columns with the first
// piece, since they stand on the first row. Columns that go into the margin of a full-size sheet
// take nothing from the cell and are left out.
int CTXPrintHandler::MeasureLine(const CNumberedLine* line) {
    if (!line) return 0;
    int bold = 0, plain = 0;
    const bool anyBold = GetBoldRange(line, &bold, &plain);
    const std::vector<std::string> pieces = piecesOf(line->GetText());
    int widest = 0;
    std::size_t consumed = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string piece = pieces[i];
        // Trailing blanks are dropped, so a line padded with spaces does not force a smaller font
        // on the transcript. A piece of blanks alone becomes empty.
        const std::size_t end = piece.find_last_not_of(' ');
        piece = end == std::string::npos ? std::string() : piece.substr(0, end + 1);
        // The bold range counts through the whole line, breaks included. With 8 bold characters, a
        // first piece of 6 is all bold; 7 are then consumed with the break, which leaves 1 bold
        // character for the second piece.
        const int boldHere =
            anyBold ? std::clamp(bold - static_cast<int>(consumed), 0, int(piece.size())) : 0;
        int width = RunWidth(CTxFonts::kTextBold, piece.substr(0, boldHere)) +
                    RunWidth(CTxFonts::kText, piece.substr(boldHere));
        if (i == 0) {
            const bool fullMargin = IsFullSizeSheet();
            if (!(m_pSetup->m_nMarginLineNums && fullMargin))
                width += RunWidth(CTxFonts::kLineNumbers, m_pSetup->m_bLineNumberParens ? "(24)" : "24");
            if (m_nTimestampChars > 0 && m_pSetup->m_nTimeStampMode != -1 &&
                !(m_pSetup->m_nMarginTimeStamps && fullMargin))
                width += RunWidth(CTxFonts::kTimestamps, m_strTimestampSample);
        }
        widest = std::max(widest, width);
        consumed += pieces[i].size() + 1;
    }
    return widest;
}

// Works like MeasureLine but without the columns, because PageDoesNotFit adds this width to the
// place where the text starts.
int CTXPrintHandler::MeasureLineText(const CNumberedLine* line) {
    if (!line) return 0;
    int bold = 0, plain = 0;
    const bool anyBold = GetBoldRange(line, &bold, &plain);
    int widest = 0;
    std::size_t consumed = 0;
    for (const std::string& full : piecesOf(line->GetText())) {
        const std::size_t end = full.find_last_not_of(' ');
        const std::string piece = end == std::string::npos ? std::string() : full.substr(0, end + 1);
        const int boldHere =
            anyBold ? std::clamp(bold - static_cast<int>(consumed), 0, static_cast<int>(piece.size())) : 0;
        widest = std::max(widest, RunWidth(CTxFonts::kTextBold, piece.substr(0, boldHere)) +
                                      RunWidth(CTxFonts::kText, piece.substr(boldHere)));
        consumed += full.size() + 1;
    }
    return widest;
}

// Tests one height and, as a side effect, sets the x positions of numbers, stamps and text for it.
// The caller must have counted this page's rows into m_nRowCount first. DoDrawPage calls it once
// more with the final height just for those positions.
bool CTXPrintHandler::PageDoesNotFit(CTranscriptPage& page, int pageIndex, int height, const gfx::Rect& cell,
                                     bool bold, bool fullSize) {
    // The fonts of a height are measured once; later tests at that height reuse the widths.
    const FontKey key{height, 0, bold, GetFontType(pageIndex, 1), fullSize};
    auto found = m_measured.find(key);
    if (found == m_measured.end()) {
        UsePageFonts(height, 0, bold, pageIndex, fullSize);
        SMeasured measured;
        const int types[4] = {CTxFonts::kText, CTxFonts::kTextBold, CTxFonts::kLineNumbers,
                              CTxFonts::kTimestamps};
        for (std::size_t i = 0; i < 4; ++i) {
            const int* widths = GetFontSpec(types[i]).GetCharWidths();
            // The widths are copied because the next height tried replaces the fonts they come
            // from.
            std::copy(widths, widths + 256, measured.widths[i].begin());
        }
        measured.text = GetFontSpec(CTxFonts::kText).GetTextMetric();
        found = m_measured.emplace(key, measured).first;
    }
    m_pMeasured = &found->second;
    // Clears the pointer on each way out, so that drawing afterwards measures with the fonts
    // really built and not with the cached widths.
    struct Done {
        const SMeasured*& p;
        ~Done() { p = nullptr; }
    } done{m_pMeasured};
    int w = 0;
    int text = 0;
    for (CNumberedLine* line = page.GetFirstLine(); line; line = line->GetNext()) {
        w = std::max(w, MeasureLine(line));
        text = std::max(text, MeasureLineText(line));
    }
    const int* widths = WidthsOf(CTxFonts::kText);
    // The gap unit between columns: the wider of a space and a w in the text font.
    const int h = std::max(widths[static_cast<unsigned char>(' ')], widths[static_cast<unsigned char>('w')]);
    const int S = m_pSetup->m_nLineToTextSpaces;
    const int a = std::max(S - 1, 0);
    const int L = cell.left, R = cell.right;
    const int sheetL = m_rcSheet.left, sheetR = m_rcSheet.right;
    // These column widths belong to the sheet and do not change with the height under test.
    const int lnW = m_nLineNumberWidth, tsW = m_nTimestampWidth;
    const bool stamps = m_nTimestampChars > 0 && m_pSetup->m_nTimeStampMode != -1;
    const int mode = m_pSetup->m_nTimeStampMode;
    const bool stampsInMargin = m_pSetup->m_nMarginTimeStamps && fullSize;
    // k is the number of gap units that must fit in the cell beside the widest line. With numbers
    // in the cell, no stamps and S = 3, the text starts four gaps plus the number column from the
    // left, and k = 5 leaves one more gap at the right.
    int k = 0;
    // Numbers in the margin stand left of the sheet, so the text needs only S - 1 gaps from the
    // cell's edge. A cell that does not start at the sheet's left edge counts one gap more. The
    // positions of numbers and stamps are right edges, as drawing subtracts the width of the run.
    if (m_pSetup->m_nMarginLineNums && fullSize) {
        m_nLineNumberX = sheetL - h;
        const int notAtSheet = L != sheetL ? 1 : 0;
        m_nTextX = L + a * h;
        k = a + 1 + notAtSheet;
        // Mode 0 puts the stamps on the left, before the numbers or the text; other modes put them
        // on the right, either past the sheet's edge or one gap inside the cell.
        if (stamps && mode == 0 && stampsInMargin) {
            m_nTimestampX = m_nLineNumberX - lnW - h;
        } else if (stamps && mode == 0) {
            m_nTimestampX = tsW ? L + tsW + h : L;
            m_nTextX = m_nTimestampX + S * h;
            k = S + 1 + (tsW > 0 ? 1 : 0) + notAtSheet;
        } else if (stamps && stampsInMargin) {
            m_nTimestampX = sheetR + h + tsW;
        } else if (stamps) {
            m_nTimestampX = R - h;
            k = a + 3 + notAtSheet;
        }
    } else {
        m_nLineNumberX = L + lnW + h;
        k = S + 2;
        if (stamps && mode == 0 && stampsInMargin) {
            m_nTimestampX = sheetL - h;
        } else if (stamps && mode == 0) {
            m_nTimestampX = L + tsW + h;
            // Stamps on the left push the number column over, and the text follows it because
            // m_nTextX is worked out last.
            m_nLineNumberX = m_nTimestampX + lnW + h;
            k = S + 3;
        } else if (stamps && stampsInMargin) {
            m_nTimestampX = sheetR + h + tsW;
        } else if (stamps) {
            m_nTimestampX = R - h;
            k = S + 3;
        }
        m_nTextX = m_nLineNumberX + S * h;
    }
    // The height test packs the rows at the bare text height: 30 rows of 20 units need 600. The
    // line spacing is chosen later, from the room left over.
    const int textHeight = m_pMeasured->text.height;
    // The columns before the text are as wide as they are laid out (the number and time-stamp
    // columns come from the sheet), so the text must also end inside the cell where it starts.
    return k * h + w > cell.width() || m_nTextX + text > R || m_nRowCount * textHeight > cell.height();
}

// Returns 0 without a file, a reference context or the page, and 1 otherwise, also for a page with
// no lines. The order matters: the row count feeds the fit search, the height feeds the columns
// and fonts, and the spacing feeds both the pictures and the text.
int CTXPrintHandler::DoDrawPage(const SCellDraw& d) {
    if (!m_pTxFile || !m_hdcRef) return 0;
    m_nTextBold = d.textBold;
    m_nPageBold = d.bold;
    m_nExpandBy = d.expandBy;
    m_pCurrentPage = m_pTxFile->GetPage(static_cast<unsigned>(d.page));
    if (!m_pCurrentPage) return 0;
    // Gives the page back on each way out, including an exception from the fit search.
    struct Release {
        CTXPrintHandler& h;
        ~Release() {
            h.m_pTxFile->ReleasePage(h.m_pCurrentPage);
            h.m_pCurrentPage = nullptr;
        }
    } release{*this};
    CTranscriptPage& page = *m_pCurrentPage;
    gfx::DC& ref = *m_hdcRef;
    gfx::DC& out = m_hdcOut ? *m_hdcOut : ref;

    // The rows of a page: a line holding a break takes two. The line places are those of the
    // transcript's fullest page, so that every page is laid out alike.
    const int places = (d.doubleSpacing ? 2 : 1) * std::max(1, (PageRows(), m_nTranscriptLines));
    // PageDoesNotFit and GetLineHeight read these counts from members, so this has to run for a
    // page before it is tested, and again for the drawn page after others were tested. The slots
    // are the shared line places, or 0 for a page without lines.
    const auto countRows = [this, places](CTranscriptPage& of) {
        int lines = 0;
        m_nRowCount = 0;
        m_nSingleRowLines = 0;
        for (CNumberedLine* line = of.GetFirstLine(); line; line = line->GetNext()) {
            ++lines;
            const bool wrapped = hasBreak(line);
            m_nRowCount += wrapped ? 2 : 1;
            if (!wrapped) ++m_nSingleRowLines;
        }
        m_nLineSlots = lines ? places : 0;
    };
    countRows(page);
    // An empty page counts as drawn; it gets no page number, and the fit search is not entered for
    // it.
    if (m_nLineSlots == 0) return 1;

    // The page number inside the cell, when it is drawn there: its band is kept free of lines,
    // at the top or the bottom as its position says, on a condensed sheet, whose small cells
    // would otherwise put it over the first or last line.
    bool drawNumber = false;
    int numberPosition = -1;
    float numberPoints = 0;
    if (d.pageNumberInside) {
        int lead = 0, trail = 0;
        GetFullSizeRange(&lead, &trail);
        // The later of the two starts wins. With 1 leading page, a first-hide value of 3, 50 pages
        // and 1 trailing page, the numbers appear on indexes 3 to 48.
        lead = std::max(lead, m_pSetup->m_nFirstHidePageNumber);
        const int n = GetTranscriptPageCount();
        drawNumber = d.page >= lead && d.page < n - trail;
        numberPosition = d.fullSize ? m_pSetup->m_nPageNumPos : m_pSetup->m_nCondensedPagePos;
        // On a condensed sheet the number shrinks with the rows: 2 rows give 10 points and 4 rows
        // give 5. A single row is treated as two.
        numberPoints = d.fullSize ? float(m_pSetup->m_nPageNumberPitch)
                                  : 10.0f * 2 / std::max(m_pSetup->m_nTranscriptRows, 2);
    }
    // This copy loses the room for borders and the number band. The original d.cell stays whole
    // and is used again to draw the number.
    gfx::Rect cell = d.cell;
    if (!d.fullSize) {
        // The cells of a condensed sheet are alike: those of the first row and column keep the
        // room that the lines between the cells take from the others.
        const int lineW =
            CPrintUtil::UnitsToDeviceX(ref, CPrintUtil::BorderWidth(m_pSetup->m_nInternalBorder));
        const int lineH =
            CPrintUtil::UnitsToDeviceY(ref, CPrintUtil::BorderWidth(m_pSetup->m_nInternalBorder));
        if (m_nRow == 0) cell.top += lineH;
        if (m_nColumn == 0) cell.right -= lineW;
    }
    // The test leaves out drawNumber, so a page whose number is hidden gets the same cell as its
    // neighbours and can share their text height.
    if (!d.fullSize && d.pageNumberInside && numberPosition >= 0 && numberPosition <= 5) {
        CPrintUtil::DrawPageNumberText(out, ref, m_fZoom, *m_pSetup, &cell, false, numberPosition,
                                       m_pSetup->m_strPageNumberFont.c_str(), numberPoints, d.pageNumberBold,
                                       m_pSetup->m_nPageNumPage != 0, GetPageNumber(d.page), "",
                                       m_pSetup->m_bPageNumberBrackets, true);
    }

    const int request = d.fullSize ? CTxFonts::kFullSized : (IsCondensedSetup() ? CTxFonts::kCondensed : 3);
    // The start of the fit search for a page: its pitch's character height (negative), else a
    // cell height (positive).
    int pitch = 0;
    // Also leaves the pitch in the captured variable, which the choice of line spacing reads
    // further down.
    const auto startHeight = [&](int pageIndex) {
        const int type = GetFontType(pageIndex, request);
        pitch = 0;
        if (type == CTxFonts::kCondensed)
            pitch = IsCondensedSetup() ? m_pSetup->m_nPrintPitch : m_pSetup->m_nFullSizedPitch;
        else if (type == CTxFonts::kAlternate)
            pitch = m_pSetup->m_nAlternatePitch;
        else if (type == CTxFonts::kLineNumbers)
            pitch = m_pSetup->m_nLineNumberPitch;
        else if (type != 0)
            pitch = m_pSetup->m_nFullSizedPitch;
        const int cellPitch = GetLineHeight(cell.height(), false);
        // Without a pitch the search starts from the height of a line place, but from no more than
        // 16 points, which is 133 units at 600 dpi.
        const int h = pitch ? PointsToHeight(pitch, ref) : std::min(cellPitch, 16 * ref.dpiY() / 72);
        VXLogPPDebugF("Page: %d Initial Settings; nScale: %d; nPrintPitch: %d; Font Type: %s", pageIndex,
                      signOf(h), h, GetFontTypeName(type));
        return h;
    };
    // The largest height from the start down that lets the page fit the cell: in steps of 16,
    // then 2, then 1 device units.
    const auto fitHeight = [&](CTranscriptPage& of, int pageIndex, int h, const gfx::Rect& area) {
        // Heights may be negative or positive; stepping by the sign brings both towards zero.
        const int s = signOf(h);
        const auto fits = [&](int height) {
            return !PageDoesNotFit(of, pageIndex, height, area, d.bold, d.fullSize);
        };
        // The coarse steps rely on a smaller height fitting whenever a larger one does. From 100,
        // with 61 the largest that fits, 85 and 69 fail and 53 passes, which leaves h at 68; steps
        // of 2 bring it to 62 and the last step to 61. The limits 16 and 4 keep h from passing
        // zero.
        if (!fits(h - 15 * s))
            while (std::abs(h) > 16) {
                h -= 16 * s;
                if (fits(h - 15 * s)) break;
            }
        if (!fits(h - s))
            while (std::abs(h) > 4) {
                h -= 2 * s;
                if (fits(h - s)) break;
            }
        while (!fits(h)) {
            // At one unit there is nothing smaller to try, so the search ends in an error naming
            // the font.
            if (std::abs(h) <= 1) {
                char text[300];
                std::snprintf(text, sizeof text,
                              "The selected printer does not support the following font:  %s.",
                              d.face.c_str());
                ThrowVXExceptionFn(1, text, nullptr, "TXPRINT", __LINE__, true);
            }
            h -= s;
        }
        return h;
    };

    // One text height for the pages of the transcript on this kind of sheet in this font: the
    // largest from the setup's size at which every one of them fits the cell, so that a page of
    // short lines prints in the size of its neighbours.
    const int type = GetFontType(d.page, request);
    const int cellPitch = GetLineHeight(cell.height(), false);
    // Pages with the same sheet kind, font type and cell size share one height, so the walk
    // through the transcript is made once for such a group.
    const SizeKey sizeKey{d.fullSize, type, cell.width(), cell.height()};
    int h = 0;
    if (const auto known = m_transcriptHeights.find(sizeKey); known != m_transcriptHeights.end()) {
        h = known->second;
    } else {
        int lead = 0, trail = 0;
        GetLeadTrail(&lead, &trail);
        const int n = GetTranscriptPageCount();
        const bool oneCell =
            std::max(1, m_pSetup->m_nTranscriptRows) * std::max(1, m_pSetup->m_nTranscriptColumns) == 1;
        for (int other = 0; other < n; ++other) {
            // Tells whether the other page also goes on a full-size sheet: an uncondensed setup, a
            // leading or trailing page, or a grid of a single cell.
            const bool otherFull = !IsCondensedSetup() || other < lead || other >= n - trail || oneCell;
            if (otherFull != d.fullSize || GetFontType(other, request) != type) continue;
            // The drawn page is already held, so it is used as it is and not released in the loop;
            // the guard above gives it back.
            CTranscriptPage* of = other == d.page ? &page : m_pTxFile->GetPage(static_cast<unsigned>(other));
            if (!of) continue;
            countRows(*of);
            if (m_nLineSlots) {
                // The first page with lines sets the height, and later ones can only lower it,
                // since their search starts from the height reached so far. A page that already
                // fits costs a single test.
                if (h == 0)
                    h = fitHeight(*of, other, startHeight(other), cell);
                else if (PageDoesNotFit(*of, other, h, cell, d.bold, d.fullSize))
                    h = fitHeight(*of, other, h, cell);
            }
            if (of != &page) m_pTxFile->ReleasePage(of);
        }
        // The loop left the counts of another page in the members.
        countRows(page);
        // Reached with 0 when no page in the loop gave a height; the drawn page then decides
        // alone.
        if (h == 0) h = fitHeight(page, d.page, startHeight(d.page), cell);
        m_transcriptHeights[sizeKey] = h;
    }
    m_fontHeightCache[d.page] = h;
    startHeight(d.page);  // the page's own pitch for the line pitch below
    // A height of 0 says that the output is the reference context itself and needs no font of its
    // own.
    const int outputHeight = &out == &ref ? 0 : CPrintUtil::ToOutputY(out, ref, h, m_fZoom);
    // The page's columns for this height, then its fonts for drawing.
    PageDoesNotFit(page, d.page, h, cell, d.bold, d.fullSize);
    // The column pass may have found its widths in the cache without building anything, so the
    // fonts of another height could still be in place.
    UsePageFonts(h, outputHeight, d.bold, d.page, d.fullSize);
    VXLogPPDebugF("Transcript Page (%d) Final Screen Pitch: %d; Print Pitch: %d", d.page, outputHeight, h);

    const gfx::TextMetrics& tm = GetFontSpec(CTxFonts::kText).GetTextMetric();
    const int textHeight = tm.height;
    int p;
    if (d.fullPageHeight || !d.fullSize) {
        // Spreads the lines over the cell, keeping one text height in hand for the last: (1000 -
        // 25) / 25 gives 39. At least 2 slots are assumed, so a lone line is not given the whole
        // height.
        p = (cell.height() - textHeight) / (m_nLineSlots < 2 ? 2 : m_nLineSlots);
    } else if (textHeight >= cellPitch) {
        // Text as tall as its line place or taller is set solid, so that rows do not overlap.
        p = textHeight;
    } else if (!pitch) {
        // Without a pitch the lines open up to twice the text height, within the line place: text
        // of 20 in a place of 35 gives 35, in a place of 50 gives 40.
        p = 2 * textHeight < cellPitch ? 2 * textHeight : cellPitch;
    } else {
        // The font's external leading is added only while the sum stays below the line place.
        p = textHeight + tm.externalLeading < cellPitch ? textHeight + tm.externalLeading : textHeight;
    }
    m_nLineSpacing = p;
    // The gap after a line of one row: the same on every page, as wide as the fullest page
    // leaves room for.
    int g = p;
    // With p = 20 and a height of 1000, a page of 30 rows and 25 single lines leaves (1000 - 600)
    // / 25 = 16, so g falls from 20 to 16 on all pages. A page with no height to spare brings it
    // to 0, never below.
    if (d.doubleSpacing) {
        const auto known = m_transcriptGaps.find({p, cell.height()});
        if (known != m_transcriptGaps.end()) {
            g = known->second;
        } else {
            for (const SPageRows& rows : PageRows())
                if (rows.singles > 0)
                    g = std::min(g, std::max(0, (cell.height() - rows.rows * p) / rows.singles));
            m_transcriptGaps[{p, cell.height()}] = g;
        }
    }
    m_nLineGap = g;

    if (drawNumber) {
        // Uses the uncut cell, because the band for the number has already been taken out of the
        // other one.
        gfx::Rect numberRect = d.cell;
        CPrintUtil::DrawPageNumberText(out, ref, m_fZoom, *m_pSetup, &numberRect, true, numberPosition,
                                       m_pSetup->m_strPageNumberFont.c_str(), numberPoints, d.pageNumberBold,
                                       m_pSetup->m_nPageNumPage != 0, GetPageNumber(d.page), "",
                                       m_pSetup->m_bPageNumberBrackets, false);
    }

    // The pictures go down first and the text is then drawn over them. When none was drawn, the
    // hook receives -1 for both positions.
    if (!DrawSigImageAndSeal(d.page, cell, page.GetFirstLine(), p, d.doubleSpacing != 0,
                             d.fullPageHeight != 0, g, d.fullSize))
        OnSignaturePlaced(cell, -1, -1);

    // Bit 2 of the page flags turns off the line numbers for the page, as does a font type of 0.
    const bool numbers = !(page.GetPageFlags() & 2) && GetFontType(d.page, CTxFonts::kLineNumbers) != 0;
    const bool stamps = m_pSetup->m_nTimeStampMode != -1 && m_nTimestampChars > 0;
    int y = cell.top;
    // A transparent background keeps the text from blotting out a signature or seal beneath it.
    const int savedBkMode = static_cast<int>(out.setBkMode(gfx::BkMode::Transparent));
    for (CNumberedLine* line = page.GetFirstLine(); line; line = line->GetNext()) {
        if (numbers) {
            char text[16];
            std::snprintf(text, sizeof text, m_pSetup->m_bLineNumberParens ? "(%d)" : "%d",
                          line->GetLineNumber() & 0xFF);
            // Right-aligned on the column edge, so 9 and 10 line up on their last digit.
            DrawRun(CTxFonts::kLineNumbers, m_nLineNumberX - RunWidth(CTxFonts::kLineNumbers, text), y, text,
                    true);
        }
        if (stamps && line->GetLabel()) {
            const std::string label = line->GetLabel();
            DrawRun(CTxFonts::kTimestamps, m_nTimestampX - RunWidth(CTxFonts::kTimestamps, label), y, label,
                    true);
        }
        int bold = 0, plain = 0;
        const bool anyBold = GetBoldRange(line, &bold, &plain);
        const bool speakerOnly =
            (line->GetFlags() & TXLINE_COLLOQUY) && m_pSetup->m_bSpeakerBolding && m_pSetup->m_bSpeakerOnly;
        const std::vector<std::string> pieces = piecesOf(line->GetText());
        int boldLeft = anyBold ? bold : 0;
        for (const std::string& full : pieces) {
            // What is drawn is cut to the piece limit, but the bold count below still goes by the
            // full piece, so that the next one starts at the right character.
            const std::string piece = full.substr(0, std::min(full.size(), kPieceChars));
            const int boldHere = std::clamp(boldLeft, 0, static_cast<int>(piece.size()));
            const int boldWidth = DrawRun(CTxFonts::kTextBold, m_nTextX, y, piece.substr(0, boldHere), true);
            DrawRun(CTxFonts::kText, m_nTextX + boldWidth, y, piece.substr(boldHere), true);
            // The break counts as one character: 10 bold characters less a piece of 6 leave 3.
            // When only the speaker is to be bold, the range ends with the first piece.
            boldLeft = speakerOnly ? 0 : std::max(0, boldLeft - static_cast<int>(full.size()) - 1);
            y += p;
        }
        // A line with a break already takes two rows and gets no gap. DrawSigImageAndSeal repeats
        // this stepping to find its line, so the two must change together.
        if (d.doubleSpacing && pieces.size() == 1) y += g;
    }
    out.setBkMode(static_cast<gfx::BkMode>(savedBkMode));
    return 1;
}

// The flag is set before the attempt, so a missing resource is looked for only once.
void CTXPrintHandler::LoadSeal() {
    if (m_bSealLoaded) return;
    m_bSealLoaded = true;
    const std::optional<gfx::Image> bitmap = plat::ui::res::loadBitmap(IDB_NOTARY_SEAL);
    if (!bitmap) {
        m_bSealMissing = true;
        return;
    }
    m_pSeal = CreateSealImage(&*bitmap, kNotarySealSize, kNotarySealSize);
}

// Moves the seal by the adjustment, then brings it back into the cell, first sideways and then up
// or down. The seal's size members must be set before the call.
void CTXPrintHandler::PlaceSeal(int& x, int& baseline, int signatureX, const gfx::Rect& cell,
                                const CDocItemAdjustment* adjustment) {
    gfx::DC& ref = *m_hdcRef;
    int offX = 0, offY = 0;
    bool rightAlign = false, lift = false;
    if (adjustment) {
        // The adjustment keeps its offsets in inches, already converted by its unit scale.
        offX = static_cast<int>(adjustment->GetHorizontalOffset() * ref.dpiX());
        offY = static_cast<int>(adjustment->GetVerticalOffset() * ref.dpiY());
        rightAlign = adjustment->ForceSealRight();
        lift = adjustment->AdjustNotaryText();
    }
    // Offsets are in inches: 0.25 at 600 dpi moves the seal 150 units.
    x += offX;
    baseline += offY;
    bool moved = false;
    // A seal too wide for the room at the right goes to the cell's right edge if so adjusted, else
    // to the left of the signature. With a right edge at 1000, a signature at 500 and a seal 300
    // wide, x = 800 overflows and becomes 200. If that lies outside on the left, the seal starts
    // at the cell's left edge, where a negative offset is ignored.
    if (x + m_nSealWidth > cell.right) {
        if (rightAlign) {
            x = cell.right + offX - m_nSealWidth;
            moved = true;
        } else {
            x = signatureX + offX - m_nSealWidth;
            if (x < cell.left) {
                x = cell.left + std::max(offX, 0);
                moved = true;
            }
        }
    } else if (x < cell.left) {
        x = cell.left + std::max(offX, 0);
    }
    bool movedUp = false;
    const int top = CTxSigPicture::TopFromBaseline(baseline, m_nSealHeight);
    if (top < cell.top) {
        // The seal's top lands on the cell's top.
        baseline += cell.top - top;
    }
    // Tested after the top, so for a seal taller than the cell the bottom edge decides.
    const int bottom = CTxSigPicture::BottomFromBaseline(baseline, m_nSealHeight);
    if (bottom > cell.bottom) {
        baseline -= bottom - cell.bottom;
        movedUp = true;
    }
    // Raises a displaced seal from 60 % to about 85 % of its height above the baseline: at 160
    // units the shift is 135 - 96 = 39.
    if (lift && (movedUp || moved)) baseline -= m_nSealHeight * 848 / 1000 - m_nSealHeight * 6 / 10;
}

// Finds each signature's line on this page, works out a position and baseline there, and prints
// the seal and the picture. It reads m_nTextX and the text font, so the columns and fonts must be
// ready. The result is true once anything was printed.
bool CTXPrintHandler::DrawSigImageAndSeal(int page, const gfx::Rect& cell, const CNumberedLine* firstLine,
                                          int p, bool doubleSpacing, bool fullPageHeight, int g,
                                          bool fullSize) {
    if (!m_pAuxData || !m_hdcRef) return false;
    if (!m_pSetup->m_bPrintSigImage && !m_pSetup->m_bPrintSeal) return false;
    // The larger count is used, so a signature without a placed picture still gets its turn and
    // can carry the seal.
    const int signatures = std::max(m_pAuxData->GetSignatureCount(), m_pAuxData->GetPictureCount());
    if (signatures <= 0) return false;
    gfx::DC& ref = *m_hdcRef;
    gfx::DC& out = m_hdcOut ? *m_hdcOut : ref;
    // Built once for the handler, with one entry per signature, null entries included, so that the
    // index matches i.
    if (!m_bSigBitmapsBuilt) {
        m_bSigBitmapsBuilt = true;
        for (int i = 0; i < signatures; ++i) m_sigBitmaps.push_back(CreateSignatureImage(*m_pAuxData, i));
    }
    int lastLine = 0;
    for (const CNumberedLine* line = firstLine; line; line = line->GetNext())
        lastLine = std::max(lastLine, line->GetLineNumber());
    bool drew = false;
    for (int i = 0; i < signatures; ++i) {
        int sigPage = m_pAuxData->GetDefaultSignaturePage();
        int sigLine = lastLine - 5;
        int column = 37;
        std::shared_ptr<IPrintSigBitmap> picture =
            i < static_cast<int>(m_sigBitmaps.size()) ? m_sigBitmaps[i] : nullptr;
        if (const SSigPicture* placed = m_pAuxData->GetPlacedPicture(i)) {
            sigPage = placed->m_nPage;
            sigLine = placed->m_nLine;
            column = placed->m_nColumn;
        } else {
            picture.reset();
        }
        if (sigPage != page) continue;
        int y = cell.top;
        for (const CNumberedLine* line = firstLine; line; line = line->GetNext()) {
            const bool wrapped = hasBreak(line);
            // y is advanced before the line is compared, so at the match it lies below the line
            // and the baseline is counted upwards from it.
            y += wrapped ? 2 * p : p;
            if (doubleSpacing && !wrapped) y += g;
            if (line->GetLineNumber() != sigLine) continue;
            std::string text = line->GetText();
            // An empty line is filled with blanks, so that the column still leads to a position
            // across the page.
            if (text.empty()) text.assign(static_cast<std::size_t>(std::max(column, 0)), ' ');
            const int* widths = GetFontSpec(CTxFonts::kText).GetCharWidths();
            const double expand = m_nExpandBy / 4.0 * ref.dpiX() / 72.0;
            int x = m_nTextX;
            // Column 37 adds up to 36 character widths. A shorter text ends the sum early and puts
            // the picture just after it.
            for (int c = 1; c <= column - 1 && c < static_cast<int>(text.size()); ++c)
                x += static_cast<int>(widths[static_cast<unsigned char>(text[c])] + expand);
            // On a condensed sheet the pictures shrink with the cell: a cell 300 wide for content
            // 600 wide gives 0.5. A content width of 0 would divide by zero, so it counts as true
            // size.
            const float f = fullSize || m_rcContent.width() <= 0
                                ? 1.0f
                                : static_cast<float>(cell.width()) / static_cast<float>(m_rcContent.width());
            int b;
            if (wrapped)
                b = y;
            else
                b = doubleSpacing ? y - p - p / 4 : y - p / 4;
            // Seven dashes in a row are taken as a ruled signature line, and the picture is set to
            // stand on it. With p = 40 and no break, both spacings come to y - 40; other lines get
            // a baseline a quarter row higher than the start value.
            if (text.find("-------") != std::string::npos) {
                if (!wrapped) {
                    b += doubleSpacing ? p / 4 : -(3 * p / 4);
                } else {
                    b -= doubleSpacing || fullPageHeight ? p : p / 2;
                    if (doubleSpacing) b += p / 4;
                    if (fullPageHeight) b += p / 4;
                }
            } else {
                b -= p / 4;
                if (wrapped && fullPageHeight) b -= p / 2;
            }
            const std::size_t lf = text.find('\n');
            // With text both before and after the break, the baseline moves up one row, from the
            // second row to the first.
            if (wrapped && lf >= 2 && text.find_first_not_of(" \n", lf) != std::string::npos) b -= p;

            LoadSeal();
            const int pictureWidth =
                picture ? static_cast<int>(CPrintUtil::HundredthsToDeviceX(ref, picture->GetWidth()) * f) : 0;
            m_nSigWidth = pictureWidth;
            m_nSigHeight =
                picture ? static_cast<int>(CPrintUtil::HundredthsToDeviceY(ref, picture->GetHeight()) * f)
                        : 0;
            m_nSealWidth = static_cast<int>(CPrintUtil::HundredthsToDeviceX(ref, kNotarySealSize) * f);
            m_nSealHeight = static_cast<int>(CPrintUtil::HundredthsToDeviceY(ref, kNotarySealSize) * f);
            // One signature alone carries the seal. It starts at the right edge of the picture,
            // whose width counts even when the picture itself is not printed.
            if (i == GetSealSignatureIndex() && m_pSetup->m_bPrintSeal) {
                if (m_pSeal) {
                    int sealX = x + pictureWidth;
                    int sealBaseline = b;
                    const auto adjustment = m_pSetup->GetAdjustment(kNotarySealItem);
                    PlaceSeal(sealX, sealBaseline, x, cell, adjustment.get());
                    m_pSeal->Print(out, ref, sealX, sealBaseline, m_fZoom, f, &cell);
                    drew = true;
                } else {
                    VXLogPPErrorF("TXPRINT(%d): Unable to find the Notary Seal bitmap resource.", __LINE__);
                    m_bSealMissing = true;
                }
            }
            if (picture && m_pSetup->m_bPrintSigImage && IsSignaturePrintable(i)) {
                float scale = f;
                // A picture that would cross the right edge is scaled down while its left edge
                // stays. At x = 700, 400 wide with the edge at 1000, 100 stick out and the scale
                // becomes 0.75 of f.
                const int overflow = x + pictureWidth - cell.right;
                if (overflow > 0 && pictureWidth > 0)
                    scale = f * (1.0f - float(overflow) / float(pictureWidth));
                picture->Print(out, ref, x, b, m_fZoom, scale, &cell);
                drew = true;
            }
            // Reports the position even if neither picture was printed. The break below it stops
            // at the first line with this number.
            OnSignaturePlaced(cell, x, b);
            break;
        }
    }
    return drew;
}

// Without draw it only measures, so that the area can be shortened before the page is laid out.
// Drawing uses output units, while the area stays in reference units.
void CTXPrintHandler::DrawSheetFooter(gfx::DC& out, gfx::DC& ref, float zoom, gfx::Rect* area, bool draw) {
    if (!m_pAuxData || m_pAuxData->m_guidTx == GUID{}) return;
    const bool signedTx = m_pAuxData->HasElectronicSignatures();
    const bool details = m_pSetup->m_nPrintSigDetails && signedTx;
    if (!m_pSetup->m_nPrintUniqueID && !details) return;
    gfx::FontSpec refFont, outFont;
    CPrintUtil::CreateFontPair(out, ref, 8.0f, zoom, false, 0, "Arial", refFont, outFont);
    const gfx::FontSpec previous = out.selectFont(outFont);
    const int textHeight = out.textMetrics().height;
    const gfx::Rect page{CPrintUtil::ToOutputX(out, ref, m_rcPage.left, zoom),
                         CPrintUtil::ToOutputY(out, ref, m_rcPage.top, zoom),
                         CPrintUtil::ToOutputX(out, ref, m_rcPage.right, zoom),
                         CPrintUtil::ToOutputY(out, ref, m_rcPage.bottom, zoom)};
    const auto bkMode = out.setBkMode(gfx::BkMode::Transparent);
    if (draw && m_pSetup->m_nPrintUniqueID) {
        char text[40];
        GuidToString(m_pAuxData->m_guidTx, text);
        std::string id = text;
        // Lower-cased before it is measured, since the extent sets the right alignment.
        for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const gfx::Size size = out.textExtent(id);
        out.textOut(page.right - size.cx, page.bottom - size.cy, id);
    }
    int lines = 0;
    if (details) {
        // Lines are stacked upwards from the bottom edge, so the first printable signature stands
        // lowest. They are counted even when not drawn, because the area below depends on them.
        for (int i = 0; i < m_pAuxData->GetSignatureCount(); ++i) {
            if (!IsSignaturePrintable(i)) continue;
            const SScxSignature& sig = m_pAuxData->m_signatures[static_cast<std::size_t>(i)];
            std::string line =
                "Electronically signed by " + sig.m_strSignedBy + " (" + sig.m_strSignerNum + ")";
            if (!sig.m_strSignedFor.empty()) line += " for " + sig.m_strSignedFor;
            // Line breaks in a name become spaces, so that each signature keeps to its one row.
            for (char& c : line)
                if (c == '\n' || c == '\r') c = ' ';
            if (line.size() > 1023) line.resize(1023);
            ++lines;
            if (draw) out.textOut(page.left, page.bottom - lines * textHeight, line);
        }
    }
    out.setBkMode(bkMode);
    out.selectFont(previous);
    if (area) {
        // A font height may be negative, so its size is taken; 0 falls back on the measured text
        // height.
        const int refText = std::abs(refFont.height) ? std::abs(refFont.height) : textHeight;
        // Only an area reaching into the footer band is shortened. With a page bottom of 1000,
        // text of 20 and 2 lines, a bottom past 975 becomes 1000 - 60 = 940. The ID on its own
        // counts as one line.
        if (area->bottom > m_rcPage.bottom - (refText + 5))
            area->bottom = m_rcPage.bottom - static_cast<int>(1.5 * refText * std::max(lines, 1));
    }
}

// Has to be set before a handler is constructed for that handler to start with a cover part.
void CTXAndCoverPrintHandler::SetCoverPartFactory(CoverPartFactory factory) {
    coverFactory() = std::move(factory);
}

CTXAndCoverPrintHandler::CTXAndCoverPrintHandler(CTXFile* file, CTXAuxData* aux, int kind, CTxPS* setup)
    : CTXPrintHandler(file, aux, kind, setup) {
    MakeCoverPart();
    Subscribe(14100, 13);
    Subscribe(14200, 13);
}

CTXAndCoverPrintHandler::~CTXAndCoverPrintHandler() {
    // Ends the subscriptions made in the constructor, so that no event is sent to a destroyed
    // handler.
    UnsubscribeAll();
}

void CTXAndCoverPrintHandler::MakeCoverPart() {
    // The old part goes first, so nothing stale remains when the new one cannot be made, be it for
    // lack of aux data, a factory or cover text.
    m_pCover.reset();
    if (!m_pAuxData || !coverFactory()) return;
    const STXRtfText& rtf = m_pAuxData->m_coverPageRTF;
    if (!rtf.IsPresent() || rtf.text.empty()) return;
    m_pCover = coverFactory()(m_pSetup, rtf.text);
}

// A theme event brings a new header and footer, applied from a copy so that the theme's own stays
// untouched. Other events just reset the layout.
void CTXAndCoverPrintHandler::OnEvent(CKvoEvent* event) {
    if (auto* theme = dynamic_cast<CThemeEvent*>(event); theme && theme->m_pTheme) {
        CHdrFtr copy(theme->m_pTheme->GetHdrFtr());
        ApplyHeaderFooter(&copy);
        if (m_pAuxData) MakeCoverPart();
    }
    ResetLayout();
}

// The caches are emptied before the sheet is prepared again, so nothing measured earlier is
// reused. There may be no reference context yet, and the preparation is then skipped.
void CTXAndCoverPrintHandler::ResetLayout() {
    m_bNeedsPrepass = true;
    ClearLayoutCache();
    if (m_hdcRef) PrepareSheet(*m_hdcRef, m_fZoom);
    if (m_pCover) {
        m_pCover->SetNeedsPrepass(true);
        m_pCover->ResetLayout();
    }
}

void CTXAndCoverPrintHandler::SetZoom(float zoom) {
    m_fZoom = zoom;
    if (m_pCover) m_pCover->SetZoom(zoom);
}

int CTXAndCoverPrintHandler::Paginate(plat::ui::Window* parent, gfx::DC& printerIC) {
    return Paginate(parent, nullptr, printerIC, true);
}

int CTXAndCoverPrintHandler::Paginate(plat::ui::Window* parent, gfx::DC*, gfx::DC& printerIC, bool duplex) {
    // Set back to 0 first, so a cover that is missing or switched off takes up no sheet indexes.
    m_nCoverPages = 0;
    if (m_pCover && !m_pSetup->m_nNoCoverPagePrint)
        m_nCoverPages = m_pCover->Paginate(parent, nullptr, printerIC, duplex);
    return m_nCoverPages + CTXPrintHandler::Paginate(parent, printerIC);
}

bool CTXAndCoverPrintHandler::OnDrawPage(gfx::DC& out, gfx::DC& printerIC, int pageIndex, float zoom,
                                         bool backPage, int pageNumberBase) {
    // The count from Paginate divides the indexes: with 2 cover pages, index 2 is the first
    // transcript sheet and reaches the base as 0.
    if (pageIndex < m_nCoverPages)
        return m_pCover->OnDrawPage(out, printerIC, pageIndex, zoom, backPage, pageNumberBase);
    return CTXPrintHandler::OnDrawPage(out, printerIC, pageIndex - m_nCoverPages, zoom, backPage,
                                       pageNumberBase);
}

int CTXAndCoverPrintHandler::GetSheetPageNumber(int outputIndex) {
    // Cover pages carry no transcript page number and report 0.
    return outputIndex < m_nCoverPages ? 0 : CTXPrintHandler::GetSheetPageNumber(outputIndex - m_nCoverPages);
}

int CTXAndCoverPrintHandler::PageNumberToIndex(int number, bool first) {
    // Shifts the transcript's sheet past the cover: sheet 0 behind 2 cover pages is index 2.
    return CTXPrintHandler::PageNumberToIndex(number, first) + m_nCoverPages;
}

void RegisterPrintHandlers() {
    // The handler registered here is the plain transcript one, without a cover part.
    RegisterTranscriptPrintHandlerFactory([](CTXFile* file, CTXAuxData* aux, int kind, CTxPS* setup) {
        return std::shared_ptr<CPreviewHandler>(std::make_shared<CTXPrintHandler>(file, aux, kind, setup));
    });
}
