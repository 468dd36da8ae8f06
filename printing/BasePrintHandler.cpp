/*
 * Lays out transcript pages on sheets for printing and preview, and draws what surrounds the page
 * text. OnDrawPage carries one sheet through the whole path: it maps the sheet to its first page,
 * lets PrepareSheet set margins and columns, mirrors a back page, draws the sheet decoration, then
 * visits the grid cells and hands them to DoDrawPage. The steps pass results through members such
 * as m_hdcRef, m_hdcOut and m_rcContent, so their order matters. The setup object is shared state
 * as well: several of its fields are changed while a sheet is drawn and put back at the end.
 */
#include "printing/BasePrintHandler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/PrintContext.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printing/PrintEngine.h"
#include "printing/PrintSetups.h"
#include "printing/PrintUtil.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/Stationery.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/text/TranscriptTextHelpers.h"

namespace gfx = plat::gfx;

namespace {

// Only one margin question is open in the process at a time.
bool g_marginQuestionOpen = false;

// An engine that only answers for the default printer.
class CPrinterProbe : public CPrintEngine {
public:
    // The probe serves only the GetDefaultPrinterIC call in the CBasePrintHandler constructor, so
    // it draws nothing and reports failure.
    bool DrawPage(gfx::PrintContext*, int, int, int) override { return false; }
};

// Rounds a quotient up for a of zero or more and b above zero: 7 / 4 gives (7 + 3) / 4 = 2, and 0
// / 4 stays 0. The parameters are 64-bit because the margin code passes distances multiplied by
// 1000.
int ceilDiv(long long a, long long b) {
    return static_cast<int>((a + b - 1) / b);
}

// Position mirror for a back page: 0 <-> 2 and 3 <-> 5.
int mirrorPosition(int pos) {
    // Applying the mapping twice gives back the first value, which lets a second call of
    // MirrorForDuplex undo the first. Values outside the two pairs stay as they are.
    switch (pos) {
        case 0:
            return 2;
        case 2:
            return 0;
        case 3:
            return 5;
        case 5:
            return 3;
        default:
            return pos;
    }
}

// The length of a question or answer mark: leading blanks, the letter and a "." or ":" that no
// letter follows.
int qaMarkLength(const std::string& text, char letter) {
    // For "  Q. Did" the index passes two blanks, the letter and the dot, and the result is 4. A
    // letter without "." or ":" after it gives 0, meaning no mark.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size() || text[i] != letter) return 0;
    ++i;
    if (i < text.size() && (text[i] == '.' || text[i] == ':')) {
        ++i;
        // "Q.Did" is rejected here, while "Q." at the end of the text counts as a mark of length
        // 2. The cast is needed because isalpha is undefined for negative char values.
        if (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) return 0;
        return static_cast<int>(i);
    }
    return 0;
}

}  // namespace

int CPreviewHandlerMessageUI::MessageBox(const char* text, const char* caption, unsigned type) {
    return plat::ui::messageBox(text ? text : "", caption ? caption : "", type);
}

// The handler owns a message UI from the start. ComputePageGeometry asks its margin question
// through m_pMessageUI and skips the question when the pointer is null.
CPreviewHandler::CPreviewHandler() : m_pMessageUI(std::make_unique<CPreviewHandlerMessageUI>()) {}

CPreviewHandler::~CPreviewHandler() = default;

CBasePS* CPreviewHandler::GetPrintSetup() {
    return CurrentPrintSetups().fullSize;
}

void CPreviewHandler::PreparePage(gfx::PrintContext* printer, int /*pageIndex*/, int /*option*/,
                                  bool portrait) {
    if (printer)
        printer->setNextOrientation(portrait ? gfx::Orientation::Portrait : gfx::Orientation::Landscape);
}

bool CPreviewHandler::GetOutputFolder(plat::ui::Window* owner, std::string& folder) {
    // The window layer has no folder browser of its own; a handler without a chooser has none.
    if (!m_pFolderChooser) return false;
    return m_pFolderChooser->ChooseFolder(owner, "Select Directory", folder);
}

// A null setup falls back to the current full-size setup. The chosen one is also stored as the
// cover setup in the shared set, so creating a handler changes state outside the object.
// Construction then depends on a default printer being available.
CBasePrintHandler::CBasePrintHandler(int /*kind*/, CTxPS* setup) {
    m_bAskMarginFix = true;
    m_bFixMargins = false;
    SPrintSetups& setups = CurrentPrintSetups();
    m_pSetup = setup ? setup : setups.fullSize;
    setups.cover = m_pSetup;
    CPrinterProbe probe;
    // Success ends the constructor here; all that follows is the failure path.
    if (CPrintEngine::GetDefaultPrinterIC(nullptr, nullptr, &probe)) return;
    if (CPrintEngine::GetLastPrinterError() == kPrinterErrorNoDefault)
        ThrowVXExceptionFn(0, "Printing Error",
                           "There is no default printer.\r\nPlease select a default printer and try again.",
                           "TXPRINT", __LINE__, true);
    // The engine's text is fetched into a local buffer and logged before the throw, because the
    // throw leaves the constructor.
    char text[513] = {};
    CPrintEngine::GetPrinterErrorText(text, sizeof text);
    VXLogPPErrorF("TXPRINT(%d): CPrintEngine error: %s", __LINE__, text);
    ThrowVXExceptionFn(0, "Printing Error", text, "TXPRINT", __LINE__, true);
}

CBasePrintHandler::~CBasePrintHandler() = default;

CBasePS* CBasePrintHandler::GetPrintSetup() {
    return m_pSetup;
}

bool CBasePrintHandler::IsCondensedSetup() const {
    return m_pSetup && m_pSetup->m_nCondensed != 0;
}

bool CBasePrintHandler::HasSignatures() {
    CTXAuxData* aux = GetAuxData();
    return aux && aux->GetSignatureCount() > 0;
}

void CBasePrintHandler::SetPrintOffsets(const gfx::Rect& base, const gfx::Rect& adjusted) {
    m_rcPrintBase = base;
    m_rcPrintAdjusted = adjusted;
    // The offsets are edge differences, not a rectangle with a size: left edges 10 and 14 give +4,
    // right edges 200 and 190 give -10.
    m_rcPrintOffsets = gfx::Rect{adjusted.left - base.left, adjusted.top - base.top,
                                 adjusted.right - base.right, adjusted.bottom - base.bottom};
}

// Reports no full-size pages at either end. GetLeadTrail falls back to these counts when the setup
// holds a negative number.
int CBasePrintHandler::GetFullSizeRange(int* leading, int* trailing) {
    *leading = 0;
    *trailing = 0;
    return 1;
}

// Gives the number of pages at the start and end that get a full-size sheet of their own. The
// sheet count, the page mapping and the page ranges all build on this pair, so they agree with
// each other.
void CBasePrintHandler::GetLeadTrail(int* lead, int* trail) {
    int ownLead = 0, ownTrail = 0;
    GetFullSizeRange(&ownLead, &ownTrail);
    // When m_nWhichCondensed is 1 the setup's start count is ignored and the handler's own leading
    // count applies. The trailing count has no such exception.
    const int start = m_pSetup->m_nWhichCondensed == 1 ? -1 : m_pSetup->m_nStartFullSized;
    *lead = start < 0 ? ownLead : start;
    *trail = m_pSetup->m_nEndFullSized < 0 ? ownTrail : m_pSetup->m_nEndFullSized;
    // The lead is clamped first and the trail gets only what is left, so their sum cannot pass the
    // page count. With 5 pages, a lead of 3 and a trail of 4 become 3 and 2.
    const int n = GetTranscriptPageCount();
    *lead = std::clamp(*lead, 0, n);
    *trail = std::clamp(*trail, 0, n - *lead);
}

// Counts the grid cells that hold transcript pages. A grid of 2 rows and 3 columns gives 4 in
// notes mode 2, which gives up the last column, 5 in mode 4, which gives up the last cell, and 6
// otherwise. GridCell marks the same cells as notes cells, so the two must change together.
int CBasePrintHandler::ComputePagesPerSheet() const {
    if (!IsCondensedSetup()) return 1;
    const int rows = std::max(1, m_pSetup->m_nTranscriptRows);
    const int columns = std::max(1, m_pSetup->m_nTranscriptColumns);
    const int cells = rows * columns;
    if (m_pSetup->m_nNotesMode == 2 && columns > 1) return rows * (columns - 1);
    if (m_pSetup->m_nNotesMode == 4 && cells > 1) return cells - 1;
    return cells;
}

// With 20 pages, a lead of 2, a trail of 3 and 4 pages per sheet, the 15 pages in between need 4
// sheets, for a total of 9.
int CBasePrintHandler::GetSheetCount() {
    int lead = 0, trail = 0;
    GetLeadTrail(&lead, &trail);
    const int n = GetTranscriptPageCount();
    const int pps = std::max(1, m_nPagesPerSheet);
    return lead + trail + ceilDiv(n - lead - trail, pps);
}

// Maps a sheet index to the index of its first page, in three stretches: leading, condensed and
// trailing. The examples below use 20 pages, lead 2, trail 3 and 4 pages per sheet, which makes 9
// sheets. The result is not limited to existing pages, so the caller has to check it.
int CBasePrintHandler::GetSheetFirstPage(int sheet, bool* fullSize) {
    int lead = 0, trail = 0;
    GetLeadTrail(&lead, &trail);
    const int n = GetTranscriptPageCount();
    const int count = GetSheetCount();
    const int pps = std::max(1, m_nPagesPerSheet);
    int first;
    bool full;
    if (sheet < lead) {
        first = sheet;
        full = true;
    } else if (sheet < count - trail) {
        // Sheet 5 starts at page 2 + 3 * 4 = 14.
        first = lead + (sheet - lead) * pps;
        full = false;
    } else {
        // Trailing sheets are counted back from the end, because the last condensed sheet may be
        // only partly filled: sheet 6 gives 6 + 20 - 9 = 17, and sheet 8 gives page 19.
        first = sheet + n - count;
        full = true;
    }
    // Without a condensed setup the middle stretch is full size too. Callers that need only the
    // page may pass null.
    if (fullSize) *fullSize = full || !IsCondensedSetup();
    return first;
}

// Both limits are counts of pages left out, at the start and at the end, and a negative one stands
// for the lead or trail. With 20 pages, start 2 and end 3 accept page indexes 2 to 16.
bool CBasePrintHandler::PageInRange(int page, int start, int end) {
    int lead = 0, trail = 0;
    GetLeadTrail(&lead, &trail);
    const int n = GetTranscriptPageCount();
    const int first = start < 0 ? lead : start;
    const int lastCount = end < 0 ? trail : end;
    return page >= first && page < n - lastCount;
}

// Picks the font type for a page. Request 0 asks for the body text.
int CBasePrintHandler::GetFontType(int pageIndex, int request) {
    int type = CTxFonts::kFullSized;
    if (IsCondensedSetup() && PageInRange(pageIndex, -1, -1)) type = CTxFonts::kCondensed;
    // This test comes second so that the alternate font wins over the condensed one. It applies to
    // pages outside the range, that is, to those the two alternate counts cut off at the ends.
    if (!PageInRange(pageIndex, m_pSetup->m_nStartAlternate, m_pSetup->m_nEndAlternate))
        type = CTxFonts::kAlternate;
    // Line numbers take the type of the body text on their page, and 0 tells the caller that the
    // page has none.
    if (request == CTxFonts::kLineNumbers)
        return PageInRange(pageIndex, m_pSetup->m_nFirstPageLineNumber, m_pSetup->m_nLastPagesLineNumber)
                   ? type
                   : 0;
    if (request == CTxFonts::kPageNumbers || request == CTxFonts::kTimestamps) return request;
    return type;
}

// Converts the setup's margins to device units, offers to widen those that are too small, and sets
// m_rcPage and m_rcContent. The extras are the widths needed in the side margins for line numbers
// and time stamps. Accepted corrections change the setup and are saved.
void CBasePrintHandler::ComputePageGeometry(gfx::DC& out, gfx::DC& ref, int leftExtra, int rightExtra) {
    CTxPS& s = *m_pSetup;
    const int offX = ref.deviceCaps(gfx::caps::kPhysicalOffsetX);
    const int offY = ref.deviceCaps(gfx::caps::kPhysicalOffsetY);
    const int width = ref.deviceCaps(gfx::caps::kHorzRes);
    const int height = ref.deviceCaps(gfx::caps::kVertRes);
    const int dpiX = std::max(1, ref.dpiX());
    const int dpiY = std::max(1, ref.dpiY());
    int L = 0, T = 0, R = 0, B = 0;
    // Margins are held in thousandths of an inch: 750 at 600 dpi becomes 450 device units. The
    // product is formed in 64 bits, and the conversion runs again after a correction.
    const auto convert = [&] {
        L = static_cast<int>(static_cast<long long>(s.m_nLeftMargin) * dpiX / 1000);
        R = static_cast<int>(static_cast<long long>(s.m_nRightMargin) * dpiX / 1000);
        T = static_cast<int>(static_cast<long long>(s.m_nTopMargin) * dpiY / 1000);
        B = static_cast<int>(static_cast<long long>(s.m_nBottomMargin) * dpiY / 1000);
    };
    convert();
    const bool leftSmall = L < leftExtra + offX;
    const bool rightSmall = R < rightExtra + offX;
    const bool verticalSmall = T < offY || B < offY;
    if (leftSmall || rightSmall || verticalSmall) {
        // A message box can let the window repaint and bring control back here. The flag makes
        // such a nested call go on with the margins as they are, with neither a second question
        // nor a correction.
        if (!g_marginQuestionOpen) {
            g_marginQuestionOpen = true;
            if (m_bAskMarginFix && m_pMessageUI) {
                const int answer = m_pMessageUI->MessageBox(
                    kMarginQuestion, "", plat::msgbox::MB_YESNO | plat::msgbox::MB_ICONQUESTION);
                // The answer is kept for the life of the handler: the question comes once, and
                // after a yes later sheets are corrected without asking.
                if (answer == plat::msgbox::IDYES) m_bFixMargins = true;
                m_bAskMarginFix = false;
            }
            if (m_bFixMargins) {
                // A side margin grows only when something is to be printed in it. Rounding up
                // matters because the conversion back cuts off: 100 units at 600 dpi need 167
                // thousandths, which convert to 100 again, whereas 166 would give 99.
                if (leftExtra != 0 && leftSmall)
                    s.m_nLeftMargin = std::max(s.m_nLeftMargin, ceilDiv((leftExtra + offX) * 1000LL, dpiX));
                if (rightExtra != 0 && rightSmall)
                    s.m_nRightMargin =
                        std::max(s.m_nRightMargin, ceilDiv((rightExtra + offX) * 1000LL, dpiX));
                if (verticalSmall) {
                    const int v = ceilDiv(offY * 1000LL, dpiY);
                    s.m_nTopMargin = std::max(s.m_nTopMargin, v);
                    s.m_nBottomMargin = std::max(s.m_nBottomMargin, v);
                }
                s.Save();
                convert();
            }
            g_marginQuestionOpen = false;
        }
    }
    // Different contexts for output and reference mean a preview. Its origin is the paper's
    // corner, while a printer's origin is the corner of the printable area, so margins lose the
    // physical offset there. With a width of 4900, an offset of 100 and margins of 600, the
    // content runs from 600 to 4500 in preview and from 500 to 4400 in print.
    const bool preview = &out != &ref;
    gfx::Rect page{0, 0, width, height};
    if (preview) page = gfx::Rect{0, 0, width + 2 * offX, height + 2 * offY};
    m_rcPage = gfx::Rect{page.left + offX, page.top + offY, page.right - offX, page.bottom - offY};
    if (preview)
        m_rcContent = gfx::Rect{L, T, width + 2 * offX - R, height + 2 * offY - B};
    else
        m_rcContent = gfx::Rect{L - offX, T - offY, width - (R - offX), height - (B - offY)};
}

// Measures the line number and time stamp columns, passes their margin needs to
// ComputePageGeometry and then places them relative to the content rectangle. The full-size flag
// must be set before this call, since line numbers go into the margin only on full-size sheets.
void CBasePrintHandler::PrepareSheet(gfx::DC& ref, float zoom) {
    m_hdcRef = &ref;
    m_fZoom = zoom;
    m_nTimestampWidth = 0;
    m_nLineNumberWidth = 0;
    CTxPS& s = *m_pSetup;
    // The column widths depend on the fonts, the sample and the printer only: measured again
    // only when one of them changed since the last sheet.
    const CTxPS* fontSetup =
        IsCondensedSetup() ? CurrentPrintSetups().condensed : CurrentPrintSetups().fullSize;
    // The key joins the values that decide the column widths. A new setting that affects these
    // widths has to be added here, or old measurements stay in use.
    std::string key = std::to_string(ref.dpiX()) + "/" + std::to_string(ref.dpiY()) + "/" +
                      std::to_string(s.m_bLineNumberParens) + "/" + std::to_string(s.m_nTimeStampMode) + "/" +
                      std::to_string(m_nTimestampChars) + "/" + m_strTimestampSample;
    if (fontSetup)
        key += "/" + fontSetup->m_strLineNumberFont + "/" + std::to_string(fontSetup->m_nLineNumberPitch) +
               "/" + std::to_string(fontSetup->m_nLineNumberBold) + "/" + fontSetup->m_strTimeStampFont +
               "/" + std::to_string(fontSetup->m_nTimeStampPitch) + "/" +
               std::to_string(fontSetup->m_nTimeStampBold) + "/" + fontSetup->m_strHdrFtrFont + "/" +
               std::to_string(fontSetup->m_nHdrFtrPitch);
    if (key != m_strColumnKey) {
        // The fonts must be built before GetFontSpec supplies their character widths for
        // measuring.
        BuildScreenFonts(ref, IsCondensedSetup());
        gfx::DC& out = m_hdcOut ? *m_hdcOut : ref;
        const auto measure = [&](int type, const std::string& text) {
            const int* widths = GetFontSpec(type).GetCharWidths();
            return CPrintUtil::MeasureTextRun(ref, out, widths, 0, 0, zoom, text,
                                              static_cast<int>(text.size()), 0.0f, 0, nullptr);
        };
        // Two digits stand for the widest line number, with parentheses when the setup prints
        // them.
        m_nMeasuredLineNumberWidth = measure(CTxFonts::kLineNumbers, s.m_bLineNumberParens ? "(24)" : "24");
        m_nMeasuredTimestampWidth = m_nTimestampChars > 0 && s.m_nTimeStampMode != -1
                                        ? measure(CTxFonts::kTimestamps, m_strTimestampSample)
                                        : 0;
        m_strColumnKey = key;
    }
    const int u = CPrintUtil::UnitsToDeviceX(ref, 14);
    m_nLineNumberWidth = m_nMeasuredLineNumberWidth;
    const bool marginNumbers = s.m_nMarginLineNums && IsFullSizeSheet();
    int leftExtra = marginNumbers ? u + m_nLineNumberWidth : 0;
    int rightExtra = 0;
    if (m_nTimestampChars > 0) {
        m_nTimestampWidth = m_nMeasuredTimestampWidth;
        // Mode 0 puts time stamps on the left, -1 turns them off and other values put them on the
        // right. In the left margin they stand outside the line numbers, so their width is added
        // to the space already claimed.
        if (s.m_nMarginTimeStamps) {
            if (s.m_nTimeStampMode != 0)
                rightExtra = u + m_nTimestampWidth;
            else
                leftExtra = u + m_nTimestampWidth + leftExtra;
        }
    }
    // The geometry has to be computed before the columns are placed, as a margin correction moves
    // m_rcContent.
    gfx::DC* outDc = m_hdcOut ? m_hdcOut : &ref;
    ComputePageGeometry(*outDc, ref, leftExtra, rightExtra);

    const int left = m_rcContent.left;
    const int right = m_rcContent.right;
    const int lnW = m_nLineNumberWidth;
    const int tsW = m_nTimestampWidth;
    const bool noStamps = s.m_nTimeStampMode == -1 || tsW == 0;
    // Line numbers as in the "no time stamps" row unless time stamps go left.
    const auto plainNumbers = [&] {
        if (marginNumbers) {
            m_nLineNumberX = left - u;
            m_nLineNumberGap = 0;
        } else {
            m_nLineNumberX = left + lnW;
            m_nLineNumberGap = lnW;
        }
    };
    m_nTimestampGap = 0;
    m_nTimestampX = 0;
    // Positions mark the right edge of a column, and gaps tell how far the text is moved in from
    // the content's edge. A column in the margin takes no room from the text, so its gap is 0.
    if (noStamps) {
        plainNumbers();
    } else if (s.m_nTimeStampMode != 0) {
        plainNumbers();
        if (s.m_nMarginTimeStamps) {
            m_nTimestampX = right + u + tsW;
        } else {
            m_nTimestampX = right - u;
            m_nTimestampGap = -u;
        }
    } else if (s.m_nMarginTimeStamps) {
        if (marginNumbers) {
            m_nLineNumberX = left - u;
            // With left 500, u 10, number width 30 and stamp width 80, numbers end at 490 and
            // stamps at 450. The stamps then begin at 370, exactly the 130 units requested as
            // leftExtra.
            m_nTimestampX = left - u - lnW - u;
            m_nLineNumberGap = 0;
        } else {
            m_nLineNumberX = left + lnW;
            m_nLineNumberGap = lnW;
            m_nTimestampX = left - u;
        }
    } else {
        // Both columns inside the text area: with the same widths the stamps end at 590 and the
        // numbers at 630, which leaves the numbers a gap of 130.
        m_nTimestampX = left + u + tsW;
        m_nTimestampGap = u + tsW;
        if (marginNumbers) {
            m_nLineNumberX = left - u;
            m_nLineNumberGap = 0;
        } else {
            m_nLineNumberX = left + u + tsW + u + lnW;
            m_nLineNumberGap = m_nLineNumberX - left;
        }
    }
}

// Swaps the sides for a back page and is its own inverse: OnDrawPage calls it once before drawing
// and again at the end. It has to follow PrepareSheet, which sets m_rcContent afresh and may save
// the setup while the margins are still unswapped.
void CBasePrintHandler::MirrorForDuplex(bool fullSize) {
    CTxPS& s = *m_pSetup;
    if (s.m_nPageNumSwapDuplex && !fullSize) {
        s.m_nPageNumPos = mirrorPosition(s.m_nPageNumPos);
        s.m_nPageRangePos = mirrorPosition(s.m_nPageRangePos);
        s.m_nPageOrderPos = mirrorPosition(s.m_nPageOrderPos);
    }
    if (m_hdcRef) {
        // The shift must be taken before the margins are swapped. Left 1000 and right 500 at 600
        // dpi move the content by -300; on the second call the difference has changed sign and
        // moves it back by 300.
        const int shift = static_cast<int>(static_cast<long long>(s.m_nRightMargin - s.m_nLeftMargin) *
                                           m_hdcRef->dpiX() / 1000);
        m_rcContent.left += shift;
        m_rcContent.right += shift;
    }
    std::swap(s.m_nLeftMargin, s.m_nRightMargin);
    if (s.m_nPageNumSwapDuplex) s.m_nPageNumPos = mirrorPosition(s.m_nPageNumPos);
}

// Returns the rectangle left for one grid cell after separator lines and insets, and draws those
// lines on the way. It also reports whether the cell is kept for notes. m_hdcRef must be set.
gfx::Rect CBasePrintHandler::GridCell(int r, int c, int rows, int columns, bool fullSize,
                                      const gfx::Rect& work, bool* notes) {
    CTxPS& s = *m_pSetup;
    gfx::DC& ref = *m_hdcRef;
    gfx::DC& out = m_hdcOut ? *m_hdcOut : ref;
    const int edge = CPrintUtil::UnitsToDeviceY(ref, 15) * 3 / 2;
    gfx::Rect w = work;
    w.top += edge;
    w.bottom -= edge;
    m_rcCell = w;
    // These conditions mirror ComputePagesPerSheet; a mismatch would drop pages or leave cells
    // blank.
    const int cells = rows * columns;
    *notes = (s.m_nNotesMode == 4 && cells > 1 && r == rows - 1 && c == columns - 1) ||
             (s.m_nNotesMode == 2 && columns > 1 && c == columns - 1);
    gfx::Rect cell;
    // One cell's end and the next one's start come from the same formula, so rounding leaves no
    // gaps: a height of 100 in 3 rows splits at 33 and 66.
    cell.top = w.top + static_cast<int>(static_cast<long long>(w.height()) * r / rows);
    cell.bottom = w.top + static_cast<int>(static_cast<long long>(w.height()) * (r + 1) / rows);
    // Two columns with this option leave a free strip around the middle of the sheet instead of
    // meeting there.
    const bool centred = columns == 2 && s.m_nCentreNotesColumn;
    if (centred) {
        const int middle = (w.left + w.right) / 2;
        const int half = CPrintUtil::UnitsToDeviceX(ref, 72);
        cell.left = c == 0 ? w.left : middle + half;
        cell.right = c == 0 ? middle - half : w.right;
    } else {
        cell.left = w.left + static_cast<int>(static_cast<long long>(w.width()) * c / columns);
        cell.right = w.left + static_cast<int>(static_cast<long long>(w.width()) * (c + 1) / columns);
    }
    // Notes mode 1 keeps a strip free below every condensed cell, so it is cut off before the
    // lines are placed.
    if (s.m_nNotesMode == 1 && !fullSize) cell.bottom -= CPrintUtil::UnitsToDeviceY(ref, 96);
    const int lineW = CPrintUtil::UnitsToDeviceX(ref, CPrintUtil::BorderWidth(s.m_nInternalBorder));
    const int lineH = CPrintUtil::UnitsToDeviceY(ref, CPrintUtil::BorderWidth(s.m_nInternalBorder));
    constexpr gfx::Color kGrey = gfx::rgb(128, 128, 128);
    if (lineW > 0) {
        if (centred && c == 0)
            CPrintUtil::FillVerticalLine(out, ref, cell.right - lineW, cell.top, cell.bottom, lineW, kGrey,
                                         m_fZoom);
        // Once a line is drawn, the cell edge moves past it so that the text cannot run over it.
        if (c > 0 && !centred && (!m_pSetup->AnnotationsInFooter() || r == 0)) {
            CPrintUtil::FillVerticalLine(out, ref, cell.left, cell.top, cell.bottom, lineW, kGrey, m_fZoom);
            cell.left += lineW;
        }
        // The notes column of mode 2 gets no row lines and remains one undivided area.
        if (r > 0 && !(s.m_nNotesMode == 2 && *notes)) {
            CPrintUtil::FillHorizontalLine(out, ref, cell.left, cell.right, cell.top, lineH, kGrey, m_fZoom);
            cell.top += lineH;
        }
        if (!fullSize || s.m_nNotesMode == 1 || (s.m_nNotesMode == 3 && r == rows - 1)) {
            CPrintUtil::FillHorizontalLine(out, ref, cell.left, cell.right, cell.bottom - lineH, lineH, kGrey,
                                           m_fZoom);
            cell.bottom -= lineH;
        }
    }
    // The inset is divided by the number of rows, so that small cells lose less of their height.
    const int shrink = 3 * CPrintUtil::UnitsToDeviceY(ref, 15) / (2 * rows);
    cell.top += shrink;
    cell.bottom -= shrink;
    return cell;
}

// Draws one sheet, where pageIndex counts sheets, not transcript pages. It returns false only when
// called while another sheet is being drawn; a sheet without pages counts as done.
bool CBasePrintHandler::OnDrawPage(gfx::DC& out, gfx::DC& printerIC, int pageIndex, float zoom, bool backPage,
                                   int pageNumberBase) {
    // Drawing may open the margin question, whose message loop can ask for another paint. The
    // nested call must stay out, because the members and the setup are in use. The guard clears
    // the flag on every way out, exceptions included.
    if (m_bBusy) return false;
    m_bBusy = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_bBusy};

    CTxPS& s = *m_pSetup;
    m_hdcOut = &out;
    m_hdcRef = &printerIC;
    m_fZoom = zoom;
    bool fullSize = true;
    const int first = GetSheetFirstPage(pageIndex, &fullSize);
    SetFullSizeSheet(fullSize);
    const int n = GetTranscriptPageCount();
    if (first < 0 || first >= n) return true;

    int rows = 1, columns = 1;
    if (!fullSize) {
        rows = std::max(1, s.m_nTranscriptRows);
        columns = std::max(1, s.m_nTranscriptColumns);
        // A grid with a single cell is treated as a full-size sheet. The flag is set again because
        // PrepareSheet and the calls after it depend on it.
        if (rows == 1 && columns == 1) {
            fullSize = true;
            SetFullSizeSheet(true);
        }
    }
    PrepareSheet(printerIC, zoom);
    if (backPage) MirrorForDuplex(fullSize);

    gfx::Rect rc = m_rcContent;
    bool numberShown = (s.m_nPageNumInMargin && fullSize) || (s.m_nCondensedPageNum && !fullSize);
    // These are saved after the mirroring on purpose: the restore brings back the mirrored
    // position, which the closing MirrorForDuplex call then turns back.
    const int savedPageNumPage = s.m_nPageNumPage;
    const int savedPageNumPos = s.m_nPageNumPos;

    int lead = 0, trail = 0;
    GetLeadTrail(&lead, &trail);
    const int lastCondensed = n - trail - 1;
    const int pps = std::max(1, m_nPagesPerSheet);
    const int firstNo = GetPageNumber(first);
    // The last number stops at the end of the condensed stretch. With 20 pages, trail 3 and 4
    // pages per sheet, a sheet starting at index 14 ends at 16, not 17. The outer max covers
    // trailing sheets, whose first page lies beyond that stretch.
    const int lastNo = GetPageNumber(std::max(first, std::min(lastCondensed, first + pps - 1)));

    int number;
    if (s.m_nCondensedPageNum && !fullSize) {
        // Condensed sheets are numbered by sheet, starting at 1, and not by transcript page.
        s.m_nPageNumPage = 0;
        number = pageIndex + 1;
    } else {
        // A leading or trailing full-size page shows no number, but keeps the number's band, so
        // that its frame stands where the numbered pages' frames stand.
        number = first < lead || first >= n - trail ? 0 : GetPageNumber(first);
    }
    std::string rangeText;
    // Beside a sheet number the range goes in parentheses, as in "(Pages 5 to 8)". On its own it
    // takes the number's place, so numberShown is switched on to get it drawn.
    if (s.m_nCondensedPageRange && !fullSize) {
        char range[32];
        if (firstNo == lastNo)
            std::snprintf(range, sizeof range, "Page %d", firstNo);
        else
            std::snprintf(range, sizeof range, "Pages %d to %d", firstNo, lastNo);
        if (numberShown) {
            rangeText = std::string(" (") + range + ")";
        } else {
            number = 0;
            rangeText = range;
            numberShown = true;
        }
    }

    SelectPage(first);
    DrawSheetBackground(out, printerIC, zoom, backPage, fullSize, &rc);
    // The copy is taken before DrawHeaderFooter can narrow rc, so the sheet footer works from the
    // area as it was before the header.
    gfx::Rect footerArea = rc;
    if (!IsCondensedSetup()) s.m_nHdrOnCondensedPgs = 0;
    if (fullSize || !s.m_nHdrOnCondensedPgs)
        DrawHeaderFooter(first, &rc, fullSize, numberShown, number, rangeText, true, true);
    DrawSheetFooter(out, printerIC, zoom, &footerArea, true);

    s.m_nPageNumPage = savedPageNumPage;
    s.m_nPageNumPos = savedPageNumPos;
    const int savedExternal = s.m_nExternalBorder;
    const int savedInternal = s.m_nInternalBorder;
    const int savedShadow = s.m_nExternalShadow;
    // Borders are switched off in the setup itself because the border code and GridCell read them
    // from there. They must stay off until the cell loop is done.
    if (!s.m_nBorderBody || SuppressBorders()) {
        s.m_nExternalBorder = 0;
        s.m_nInternalBorder = 0;
        s.m_nExternalShadow = 0;
    }
    CPrintUtil::DrawBordersAndDraftMark(out, printerIC, s, &rc, zoom, true, IsDraft(), true);
    m_rcSheet = rc;
    // Notes mode 3 reserves a strip at the foot of a condensed sheet. m_rcSheet has already kept
    // the full frame.
    if (s.m_nNotesMode == 3 && !fullSize) rc.bottom -= CPrintUtil::UnitsToDeviceY(printerIC, 216);

    if (CTXAuxData* aux = GetAuxData()) {
        if (aux->HasCustomWatermark() && !aux->GetWatermarkText().empty() &&
            (aux->GetWatermarkPageText().empty() ||
             CPrintUtil::PageInList(aux->GetWatermarkPageText(), number)))
            CPrintUtil::DrawPageWatermarkText(
                out, printerIC, &rc, zoom, aux->GetWatermarkText(),
                gfx::dt::kCenter | gfx::dt::kTop | gfx::dt::kSingleLine | gfx::dt::kNoClip,
                gfx::rgb(0xC0, 0xC0, 0xC0));
    }

    const int padX = CPrintUtil::UnitsToDeviceX(printerIC, 14) / columns;
    const int padY = 3 * CPrintUtil::UnitsToDeviceY(printerIC, 14) / (2 * rows);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            m_nColumn = c;
            m_nRow = r;
            bool notes = false;
            gfx::Rect cell = GridCell(r, c, rows, columns, fullSize, rc, &notes);
            int page;
            // Nonzero order fills row by row, otherwise column by column. For first page 8 in a
            // grid of 2 rows and 3 columns, row 1 of column 0 holds page 11 or page 9; with a
            // notes column in mode 2 the row-wise step is 2 and it holds page 10.
            if (s.m_nPageLayoutOrder) {
                const int C = s.m_nNotesMode == 2 ? std::max(1, columns - 1) : columns;
                page = first + r * C + c;
            } else {
                page = first + c * rows + r;
            }
            // Here the header belongs to the single page in the cell. Only top and bottom are
            // taken over, since the side padding is applied again further down.
            if (!fullSize && s.m_nHdrOnCondensedPgs && !notes) {
                gfx::Rect inner{cell.left + padX, cell.top, cell.right - padX, cell.bottom};
                DrawHeaderFooter(page, &inner, false, false, number, rangeText, true, false);
                cell.top = inner.top;
                cell.bottom = inner.bottom;
            }
            if (s.m_nExternalBorder) {
                // Inside a frame every cell keeps off its sides, so that neither a right-aligned
                // page number nor the longest line touches the frame's line.
                cell = gfx::Rect{cell.left + padX, cell.top + padY, cell.right - padX, cell.bottom - padY};
            } else if (!fullSize) {
                cell = gfx::Rect{cell.left + padX, cell.top + padY, cell.right - padX, cell.bottom - padY};
            }
            // GridCell has drawn the separators of a notes cell by now, and no page text goes into
            // it.
            if (notes) continue;
            SCellDraw draw;
            draw.cell = cell;
            draw.page = page;
            draw.fullSize = fullSize;
            const int type = GetFontType(page, 0);
            if (type == CTxFonts::kCondensed) {
                draw.face = s.m_strCondensedFont;
                draw.pitch = s.m_nPrintPitch;
            } else if (type == CTxFonts::kAlternate) {
                draw.face = s.m_strAlternateFont;
                draw.pitch = s.m_nAlternatePitch;
                draw.bold = s.m_nAlternateBold != 0;
            } else {
                draw.face = s.m_strFullSizedFont;
                draw.pitch = s.m_nFullSizedPitch;
                draw.bold = s.m_nFullSizedBold != 0;
            }
            if (fullSize) {
                draw.doubleSpacing = s.m_nDoubleSpacing;
                draw.fullPageHeight = s.m_nFullPageHeight;
                draw.expandBy = s.m_nExpandBy;
                draw.pageNumberInside = !s.m_nPageNumInMargin;
            } else {
                draw.pageNumberInside = true;
                // Cells past the condensed stretch stay empty on a partly filled sheet, as those
                // pages have their own full-size sheets. AnnotationsInFooter lifts this limit, but
                // pages past the end are still skipped below.
                if ((page > lastCondensed || page >= n) && !s.AnnotationsInFooter()) continue;
            }
            if (page >= n) continue;
            draw.pageNumberPitch = s.m_nPageNumberPitch;
            draw.pageNumberFont = s.m_strPageNumberFont;
            draw.pageNumberBold = s.m_nPageNumberBold != 0;
            draw.textBold = s.m_nTextBold;
            BeforeCell(out, printerIC, page);
            // The background comes before the text so that it lies beneath it, and it receives the
            // cell by pointer, so a change to the rectangle reaches DoDrawPage.
            DrawCellBackground(out, printerIC, page, &draw.cell);
            DoDrawPage(draw);
            AfterCellText(out, printerIC, page);
            AfterCell(page);
        }
    }
    // This has to precede the closing mirror call, which moves m_rcContent back.
    AfterSheet(out, printerIC, m_rcContent, rc, zoom, pageIndex, pageNumberBase);
    AfterSheetDrawn();
    DrawCustomWatermark(&rc);

    s.m_nExternalBorder = savedExternal;
    s.m_nInternalBorder = savedInternal;
    s.m_nExternalShadow = savedShadow;
    if (backPage) MirrorForDuplex(fullSize);
    return true;
}

// Draws no text. OnDrawPage does not look at the returned value.
int CBasePrintHandler::DoDrawPage(const SCellDraw& /*draw*/) {
    return 1;
}

bool CBasePrintHandler::PrintsHeaderFooter() {
    return m_pSetup->m_nPrintHeaderFooter != 0;
}

// Draws the header, footer and page number for one page and narrows rc to what is left for the
// text. Pages outside the transcript are ignored, which covers empty cells on the last sheet.
void CBasePrintHandler::DrawHeaderFooter(int page, gfx::Rect* rc, bool fullSize, bool numberShown, int number,
                                         const std::string& rangeText, bool withHeaderFooter,
                                         bool withStationery) {
    if (page < 0 || page >= GetTranscriptPageCount() || !m_hdcRef) return;
    gfx::DC& ref = *m_hdcRef;
    gfx::DC& out = m_hdcOut ? *m_hdcOut : ref;
    CTxPS& s = *m_pSetup;
    const bool wanted = withHeaderFooter && PrintsHeaderFooter();
    CBasePS* fullSetup = CurrentPrintSetups().fullSize ? CurrentPrintSetups().fullSize : m_pSetup;
    // The lines come from the full-size setup even on condensed sheets. Working on a copy keeps
    // the replaced texts and expanded fields out of the setup.
    CHdrFtr copy(fullSetup->GetHdrFtr());
    CThemeVX* theme = CurrentPrintSetups().theme;
    CTXAuxData* aux = GetAuxData();
    if (wanted && theme && theme->m_bHasHdrFtr) {
        if (aux) copy.SetLines(aux->GetHdrFtrTexts());
    } else if (!wanted) {
        // Clearing the lines leaves a block that can still carry the page number.
        copy.Clear();
    }
    std::string header, footer;
    if (PrintsHeaderFooter() && GetPageHeaderFooter(page, header, footer)) {
        CHdrFtr expanded(copy);
        copy.ExpandFields(expanded, header, footer);
        copy = expanded;
    }
    CPrintUtil::SHeaderFooterBlock block;
    block.numberShown = numberShown;
    block.number = number;
    block.fullSize = fullSize;
    block.rangeText = rangeText;
    block.pageNumInside = s.m_nPageNumInsideHdrFtr != 0;
    block.padding = s.m_nHdrFtrPadding;
    // For the first full-size page the block is passed on with drawing turned off instead of being
    // left out.
    block.draw = !(page == 0 && fullSize && s.m_nNoHdrFirstPage);
    if (withStationery && HasStationery()) {
        const SStationeryRecord stationery = GetStationery();
        // Position 0 covers the whole page and works on a copy, so rc is unchanged and the normal
        // header follows. Other positions take a band from the text area.
        if (stationery.position == 0) {
            gfx::Rect whole = m_rcPage;
            CPrintUtil::DrawStationery(out, ref, &whole, m_fZoom, true, stationery, m_rcPage,
                                       s.m_nHdrFtrPadding);
        } else {
            gfx::Rect band = *rc;
            CPrintUtil::DrawStationery(out, ref, &band, m_fZoom, true, stationery, m_rcPage,
                                       s.m_nHdrFtrPadding);
            if (wanted) {
                // Stationery and header text both start from the same rectangle, and the tighter
                // edge wins: tops of 120 and 90 leave 120.
                gfx::Rect text = *rc;
                CPrintUtil::DrawHeaderFooterBlock(out, ref, &text, m_fZoom, s, copy, block);
                rc->top = std::max(band.top, text.top);
                rc->bottom = std::min(band.bottom, text.bottom);
            } else {
                *rc = band;
            }
            return;
        }
    }
    if (wanted || numberShown) CPrintUtil::DrawHeaderFooterBlock(out, ref, rc, m_fZoom, s, copy, block);
}

void CBasePrintHandler::DrawCustomWatermark(gfx::Rect* rc) {
    if (!m_hdcRef || !m_pSetup->m_nPrintCustomWatermark || m_pSetup->m_strCustomWatermarkText.empty()) return;
    gfx::DC& out = m_hdcOut ? *m_hdcOut : *m_hdcRef;
    CPrintUtil::DrawCustomWatermark(out, *m_hdcRef, m_pSetup->m_strCustomWatermarkText, rc, m_fZoom);
}

// Copies the four header and footer lines into the transcript's data. DrawHeaderFooter reads them
// from there when the theme has its own header and footer.
void CBasePrintHandler::ApplyHeaderFooter(const CHdrFtr* hdrFtr) {
    CTXAuxData* aux = GetAuxData();
    if (!aux || !hdrFtr) return;
    for (int line = 0; line < 4; ++line)
        aux->SetHdrFtrLine(line, hdrFtr->GetLeft(line), hdrFtr->GetCenter(line), hdrFtr->GetRight(line));
}

// Splits a line into bold characters at the start and plain ones after them. False means nothing
// is bold, which includes a null line and an empty one.
bool CBasePrintHandler::GetBoldRange(const CNumberedLine* line, int* boldChars, int* plainChars) {
    *boldChars = 0;
    *plainChars = 0;
    if (!line) return false;
    const std::string& text = line->GetText();
    const int length = static_cast<int>(text.size());
    const int flags = line->GetFlags();
    const int textBold = m_nTextBold;
    const auto whole = [&] {
        *boldChars = length;
        return length > 0;
    };
    const auto leading = [&](int n) {
        if (n <= 0) return false;
        *boldChars = n;
        *plainChars = length - n;
        return true;
    };
    // Mode 2 makes all text bold. Modes 0, 1 and 4 do so for questions, answers or both, and modes
    // 5, 6 and 7 limit it to the mark in the same way.
    if (textBold == 2) return whole();
    // Speaker lines are settled before the question and answer tests. With speaker bolding off,
    // the line goes on to those tests.
    if ((flags & TXLINE_COLLOQUY) && m_pSetup->m_bSpeakerBolding) {
        if (!m_pSetup->m_bSpeakerOnly) return whole();
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string::npos) return false;
        // The label is counted from the text's first character, blanks included; the helper
        // takes index 0 as "no text", so the text goes behind one blank.
        const int n = GetSpeakerLabelLength(" " + text, 1);
        const std::size_t colon = text.find(": ", start);
        // The colon must be followed by a blank and lie more than 4 characters past the first
        // letter. "MR. SMITH: Yes" passes with a distance of 9, while "Q: Yes" does not. The bold
        // length itself comes from the helper.
        if (n >= 1 && colon != std::string::npos && colon - start > 4) return leading(n);
        return false;
    }
    const bool marker = (flags & TXLINE_QA_START) != 0;
    if (flags & TXLINE_QUESTION) {
        if (textBold == 0 || textBold == 4) return whole();
        // Only the line that opens the question carries the mark; on following lines a leading
        // "Q." is plain text.
        if ((textBold == 5 || textBold == 7) && marker) return leading(qaMarkLength(text, 'Q'));
        return false;
    }
    if (flags & TXLINE_ANSWER) {
        if (textBold == 1 || textBold == 4) return whole();
        if ((textBold == 6 || textBold == 7) && marker) return leading(qaMarkLength(text, 'A'));
        return false;
    }
    return false;
}

// Returns an empty pointer when no picture is placed at this index, so callers must test the
// result.
std::shared_ptr<IPrintSigBitmap> CBasePrintHandler::CreateSignatureImage(CTXAuxData& auxData, int index) {
    if (!auxData.GetPlacedPicture(index)) return {};
    return std::make_shared<CSigBmp>(auxData.GetSignatureBitmap(index), IPrintSigBitmap::kSignature);
}

std::shared_ptr<IPrintSigBitmap> CBasePrintHandler::CreateSealImage(const gfx::Image* bitmap, int width,
                                                                    int height) {
    // The mask is built before the seal is handed out, so the caller receives it ready for use.
    auto seal = std::make_shared<CSigBmp>(bitmap, width, height, IPrintSigBitmap::kSeal);
    seal->BuildMask();
    return seal;
}
