// The transcript renderer's painting: the pages from the top page down to the bottom edge, with
// the margin, numbers, labels, bolding, rules, draft label, watermark, signatures and seal, and
// the selected columns of each row inverted.
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "devkit/VXLogger.h"
#include "display/DisplayResources.h"
#include "display/TXOptions.h"
#include "display/TranscriptUI.h"
#include "display/TxPaintRules.h"
#include "platform/ui/Resources.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptPage.h"
#include "transcript/text/TranscriptTextHelpers.h"

namespace gfx = plat::gfx;

namespace {

constexpr gfx::Color kWhite = gfx::rgb(255, 255, 255);
constexpr gfx::Color kBlack = gfx::rgb(0, 0, 0);
constexpr gfx::Color kGreyNumber = gfx::rgb(128, 128, 128);
constexpr gfx::Color kOwnRowLabel = gfx::rgb(128, 0, 0);
constexpr gfx::Color kLabelGrey = gfx::rgb(192, 192, 192);
constexpr int kWatermarkHeight = 72;
constexpr int kDraftLabelHeight = 144;
// A longer row is cut here: only its first 255 characters are drawn, remembered in m_paintedRows
// and open to selection.
constexpr std::size_t kMaxRowCharacters = 255;

// Selecting a font makes the context measure its characters again, so a paint selects one only
// when it differs from the current.
void useFont(gfx::DC& dc, const gfx::FontSpec& font) {
    if (!(dc.font() == font)) dc.selectFont(font);
}

void drawLine(gfx::DC& dc, int x1, int y1, int x2, int y2) {
    dc.moveTo(x1, y1);
    dc.lineTo(x2, y2);
}

// The speaker label at the start of a row: the text helper counts from an offset above 0, so
// the row is handed to it behind one blank.
int speakerLabelAtRowStart(std::string_view row) {
    std::string shifted;
    shifted.reserve(row.size() + 1);
    shifted.push_back(' ');
    shifted.append(row);
    return GetSpeakerLabelLength(shifted, 1);
}

}  // namespace

// What one paint needs, gathered by OnDraw and passed down to the helpers. Most of it is set
// before the first page. The fields y, pageIndex, firstVisible and lastVisible move on as rows are
// painted.
struct CTranscriptUI::PaintState {
    gfx::Rect client;
    gfx::TextMetrics metrics;
    int lineHeight = 0;
    int aveWidth = 1;
    // Measured without the horizontal scroll, so a position on screen is textLeft - hOffset.
    int textLeft = 0;
    int hOffset = 0;
    // Top of the next row in client coordinates. It starts at or above the client's top edge and
    // grows by whole rows and page gaps.
    int y = 0;
    int pageIndex = 0;
    bool showTimestamps = false;
    int boldMode = 3;
    CTranscriptRange selection;
    gfx::Color textColor = 0;
    gfx::Color ruleColor = 0;
    bool draftLabel = false;
    gfx::FontSpec draftFont;
    int draftHeight = 0;
    bool watermarkOn = false;
    gfx::FontSpec watermarkFont;
    // Page numbers as the pages carry them, not indexes. -1 means that no row has been wholly
    // visible so far.
    int firstVisible = -1;
    int lastVisible = -1;
};

gfx::FontSpec CTranscriptUI::CreateLabelFont(int height) {
    return gfx::FontSpec{"Times New Roman", height, 400};
}

// Takes the page's own number, because the range text is matched against that, while the signature
// functions work with page indexes.
bool CTranscriptUI::PageShowsWatermark(int pageNumber) {
    return m_pAux && m_pAux->HasCustomWatermark() &&
           IsPageInRangeText(m_pAux->GetWatermarkPageText(), pageNumber);
}

// A signature without a placed picture counts as being on the default signature page. Signatures
// that are not shown do not make a page a signature page.
bool CTranscriptUI::IsSignaturePage(int pageIndex) {
    if (!m_pAux) return false;
    for (int i = 0; i < m_pAux->GetSignatureCount(); ++i) {
        const SSigPicture* placed = m_pAux->GetPlacedPicture(i);
        const int page = placed != nullptr ? placed->m_nPage : m_pAux->GetDefaultSignaturePage();
        if (page == pageIndex && IsSignatureShown(i)) return true;
    }
    return false;
}

// Draws the rule at the font's ascent, so it runs along the baseline of the row from the left edge
// to the right. Signature pages get none from here.
void CTranscriptUI::DrawLineDecoration(gfx::DC& dc, int pageIndex, int, int, int, int y,
                                       const gfx::TextMetrics& metrics, int right, const std::string&, int,
                                       int, bool) {
    if (m_pOptions->m_nDrawRules != 0 && !IsSignaturePage(pageIndex))
        drawLine(dc, 0, y + metrics.ascent, right, y + metrics.ascent);
}

void CTranscriptUI::DrawLinkedText(gfx::DC& dc, int x, int y, std::string_view text, int, int, int, int,
                                   const gfx::TextMetrics&) {
    dc.textOut(x, y, text);
}

gfx::Image CTranscriptUI::CreatePaintImage(int width, int height) {
    return gfx::Image(width, height);
}

// Paints into an image in memory and copies it over in one step, so the white fill and the rows
// drawn after it are not seen separately. Without an image the same drawing goes straight to the
// window.
void CTranscriptUI::onPaint(gfx::DC& dc) {
    const gfx::Rect client = clientRect();
    if (m_pDocument == nullptr || client.isEmpty()) return;
    gfx::Image image = CreatePaintImage(client.width(), client.height());
    if (image.isNull()) {
        VXLogPPDebugF("CTranscriptUI::OnDraw: Mem DC aquisition failed creating bitmap. Error = %d.", errno);
        OnDraw(dc, client);
        return;
    }
    gfx::DC memory(image);
    OnDraw(memory, client);
    dc.drawImage(0, 0, image);
}

void CTranscriptUI::OnDraw(gfx::DC& dc, const gfx::Rect& client) {
    if (m_pDocument == nullptr) return;
    const gfx::FontSpec oldFont = dc.selectFont(m_normalFont);
    PaintState s;
    s.client = client;
    s.ruleColor = GetRuleColor();
    dc.setPen(s.ruleColor);
    // Read only after m_normalFont is selected, since the metrics belong to the font current in
    // the context. The row positions and signature placement rest on these values.
    s.metrics = dc.textMetrics();
    s.aveWidth = std::max(s.metrics.aveCharWidth, 1);
    s.lineHeight = m_nLineHeight;
    dc.setClipRect(client);

    s.textLeft = AdjustTextLeft(m_layout.TextLeft());
    s.hOffset = m_layout.HOffset();
    // The margin strip ends where the text area begins on screen: with textLeft 120 and a scroll
    // of 30 it ends 90 pixels from the origin.
    const gfx::Rect margin{client.left, client.top, s.textLeft - s.hOffset, client.bottom};
    // A true result is taken to mean that the strip is already painted, so only the area to its
    // right is whitened.
    if (PaintMargin(dc, margin))
        dc.fillRect(gfx::Rect{margin.right, client.top, client.right, client.bottom}, kWhite);
    else
        dc.fillRect(client, kWhite);

    s.showTimestamps = GetShowTimestamps();
    s.boldMode = GetBoldMode();
    s.selection = CurrentSelection();
    s.textColor = GetTextColor();
    // Rows are painted over the grey labels, rules and signature pictures, so an opaque text
    // background would wipe these out behind each character.
    const gfx::BkMode oldMode = dc.setBkMode(gfx::BkMode::Transparent);

    BeforePaint();
    if (m_pAux && m_pAux->HasCustomWatermark()) {
        s.watermarkOn = true;
        s.watermarkFont = CreateLabelFont(kWatermarkHeight);
    }
    if (m_nFullText != 0 && m_bDraft) {
        s.draftLabel = true;
        s.draftFont = CreateLabelFont(kDraftLabelHeight);
        // The draft font is selected just to measure it. The height decides later whether both
        // words fit on a page.
        useFont(dc, s.draftFont);
        s.draftHeight = dc.textMetrics().height;
        useFont(dc, m_normalFont);
    }

    // Rebuilt by each paint, so it describes just the rows that the latest paint put in the
    // window.
    m_paintedRows.clear();
    const int pageCount = m_pDocument->GetPageCount();
    const bool gap = m_nPageGap != 0;
    s.pageIndex = m_layout.TopPage();
    // Starts above the window by the part of the top page that is scrolled away. With an offset of
    // 30 and rows of 16, the rows at -30 are skipped, and those at -14 are partly visible and
    // drawn.
    s.y = client.top - m_layout.TopOffset();
    CTranscriptPage* page = nullptr;
    const CNumberedLine* line = nullptr;
    // Each turn does one of three things: closes a finished page, opens the next, or paints one
    // line. A null line marks a page boundary, and page then tells whether a page is still to be
    // closed.
    while (s.y < client.bottom && s.pageIndex < pageCount) {
        if (line == nullptr) {
            if (page != nullptr) {
                // The end of a page: two lines close it and, unless it was the last, a third
                // opens the next one 5 pixels below.
                dc.setPen(kBlack);
                if (gap) {
                    drawLine(dc, client.left, s.y + 2, client.right, s.y + 2);
                    // This line starts 2 pixels from the left of the page itself and so moves with
                    // the horizontal scroll, while the one above spans the window.
                    drawLine(dc, 2 - s.hOffset, s.y + 3, client.right, s.y + 3);
                }
                // At most one page is held at a time. Setting page to null after the release keeps
                // the release behind the loop from giving it back twice.
                m_pDocument->ReleasePage(page);
                page = nullptr;
                ++s.pageIndex;
                if (s.pageIndex >= pageCount) {
                    dc.setPen(s.ruleColor);
                    break;
                }
                if (gap) {
                    drawLine(dc, client.left, s.y + 5, client.right, s.y + 5);
                    s.y += CTxLayout::kPageGap;
                }
                dc.setPen(s.ruleColor);
                continue;
            }
            page = m_pDocument->GetPage(static_cast<unsigned>(s.pageIndex));
            if (page == nullptr) break;
            line = page->GetFirstLine();
            // Called before the page's rows so that labels and signatures lie beneath the text. It
            // runs for the top page even when its top is scrolled off, since a tall label may
            // still reach into the window.
            PaintPageTop(dc, s, *page);
            continue;  // a page without lines ends on the next turn
        }
        // The flag does not drop the numbers; PaintLine draws them in grey instead of the text
        // colour.
        const bool normalNumbers = (page->GetPageFlags() & TXPAGE_NO_LINE_NUMBERS) == 0;
        if (PaintLine(dc, s, *line, normalNumbers)) {
            const int number = static_cast<int>(page->GetPageNumber());
            if (s.firstVisible < 0) s.firstVisible = number;
            s.lastVisible = number;
        }
        line = line->GetNext();
    }
    // Reached with a page still held when the window's bottom edge ended the loop in the middle of
    // it.
    if (page != nullptr) m_pDocument->ReleasePage(page);

    // No row fitted wholly, for example in a window lower than one row. The top page then stands
    // for both ends of the visible range.
    if (s.firstVisible < 0) {
        const int top =
            static_cast<int>(m_pDocument->GetPageNumber(static_cast<unsigned>(m_layout.TopPage())));
        s.firstVisible = top;
        s.lastVisible = top;
    }
    // The members are stored before the call, so the handler finds the new range in them, and a
    // repaint that leaves the range as it was does not call it.
    if (s.firstVisible != m_nFirstVisiblePage || s.lastVisible != m_nLastVisiblePage) {
        m_nFirstVisiblePage = s.firstVisible;
        m_nLastVisiblePage = s.lastVisible;
        OnVisiblePagesChanged();
    }

    OnAfterPaint(dc, s.metrics);
    // Leaves room for the page digits and three more characters left of the text: textLeft 120, a
    // character width of 8 and 4 digits give 120 - 56 = 64.
    OnPaintCorner(dc, s.textLeft - m_nCharWidth * (GetPageDigits() + 3), s.hOffset);

    dc.setBkMode(oldMode);
    dc.selectFont(oldFont);
    dc.clearClip();
}

void CTranscriptUI::PaintPageTop(gfx::DC& dc, PaintState& s, const CTranscriptPage& page) {
    const int x = s.textLeft - s.hOffset + 5;
    int watermarkTop = s.y;
    // The label needs a page taller than its two words. At a draft height of 160 and rows of 16, a
    // page of 20 lines is 320 high and gets none, while one of 25 lines is 400 high and gets it.
    if (s.draftLabel && 2 * s.draftHeight < page.GetPhysicalLineCount() * s.lineHeight) {
        useFont(dc, s.draftFont);
        const gfx::Color old = dc.setTextColor(kLabelGrey);
        dc.textOut(x, s.y, "DRAFT");
        dc.textOut(x, s.y + s.draftHeight, "COPY");
        dc.setTextColor(old);
        // Moves the watermark below the two draft words, so the labels do not overprint each other
        // on a page that has both.
        watermarkTop += 2 * s.draftHeight;
    }
    if (s.watermarkOn && PageShowsWatermark(static_cast<int>(page.GetPageNumber()))) {
        useFont(dc, s.watermarkFont);
        const gfx::Color old = dc.setTextColor(kLabelGrey);
        dc.textOut(x, watermarkTop, m_pAux->GetWatermarkText());
        dc.setTextColor(old);
    }
    useFont(dc, m_normalFont);
    PaintSignatures(dc, s, page);
    const int marginX = s.textLeft - s.hOffset;
    dc.setPen(GetMarginPen().value_or(s.ruleColor));
    // The maximum keeps a negative page height from drawing the margin line upwards.
    drawLine(dc, marginX, s.y, marginX, s.y + std::max(m_layout.PageHeight(s.pageIndex), 0));
    dc.setPen(s.ruleColor);
}

void CTranscriptUI::PaintSignatures(gfx::DC& dc, PaintState& s, const CTranscriptPage& page) {
    if (!m_pAux) return;
    const int count = m_pAux->GetSignatureCount();
    if (count <= 0) return;
    // The pictures are built once and kept between paints. They are loaded again when the number
    // of signatures differs, so emptying the vector also forces a reload.
    if (static_cast<int>(m_sigPictures.size()) != count) {
        m_sigPictures.clear();
        m_sigPictures.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            m_sigPictures.emplace_back(m_pAux->GetSignatureBitmap(i), CTxSigPicture::contentSignature);
    }
    const int h = s.lineHeight;
    // The zoom is held in percent, so 150 gives 1.5, and 0 counts as unzoomed.
    const double zoom = m_nZoom != 0 ? m_nZoom / 100.0 : 1.0;
    for (int i = 0; i < count; ++i) {
        const SSigPicture* placed = m_pAux->GetPlacedPicture(i);
        const int sigPage = placed != nullptr ? placed->m_nPage : m_pAux->GetDefaultSignaturePage();
        if (sigPage != s.pageIndex || !IsSignatureShown(i)) continue;
        // Searches the whole page for the highest line number instead of trusting the last line to
        // carry it.
        int highest = 0;
        for (const CNumberedLine* l = page.GetFirstLine(); l != nullptr; l = l->GetNext())
            highest = std::max(highest, l->GetLineNumber());
        const STxSignatureSpot spot = GetSignatureSpot(placed != nullptr, placed ? placed->m_nLine : 0,
                                                       placed ? placed->m_nColumn : 0, highest);
        // B: the bottom of the signature's line, walking the page's rows from its top.
        int bottom = s.y;
        const CNumberedLine* sigLine = nullptr;
        for (const CNumberedLine* l = page.GetFirstLine(); l != nullptr; l = l->GetNext()) {
            if (s.showTimestamps && l->GetLabel() != nullptr) bottom += h;
            // A line takes one row more than it has line breaks: a text with one break adds 32
            // pixels at a row height of 16.
            bottom += h * (1 + static_cast<int>(std::count(l->GetText().begin(), l->GetText().end(), '\n')));
            // Tested after the line's height is added, so bottom is its lower edge. If no line has
            // the wanted number, bottom ends below the last line and sigLine stays null.
            if (l->GetLineNumber() == spot.line) {
                sigLine = l;
                break;
            }
        }
        // A line without text stands for as many blanks as the column.
        std::string text = sigLine != nullptr ? sigLine->GetText() : std::string();
        if (text.empty()) text.assign(static_cast<std::size_t>(std::max(spot.column, 0)), ' ');
        const std::size_t lineBreak = text.find('\n');
        const bool multiRow = lineBreak != std::string::npos;
        // True when the signature's column lies in the first row: a break at 40 with column 10
        // qualifies, a break at 5 does not.
        const bool breakAfterColumn = multiRow && static_cast<int>(lineBreak) > spot.column;
        const bool ruled = text.find("-------") != std::string::npos;
        const CTxSigPicture& picture = m_sigPictures[static_cast<std::size_t>(i)];
        const STxSignatureDraw draw =
            GetSignatureDraw(spot, placed != nullptr, bottom, h, s.metrics.height, s.aveWidth,
                             s.textLeft - s.hOffset, multiRow, breakAfterColumn, ruled, picture.GetWidth());
        // The seal goes first so that the signature picture lands on top of it. It is drawn for
        // its signature even when that has no placed picture.
        if (i == GetSealedSignatureIndex()) {
            // Scaled to its fixed size on first use and kept for later paints.
            if (!m_pSealPicture) {
                gfx::Image sized(kNotarySealSize, kNotarySealSize);
                if (const std::optional<gfx::Image> seal = plat::ui::res::loadBitmap(IDB_NOTARY_SEAL)) {
                    gfx::DC sizer(sized);
                    sizer.fillRect(gfx::Rect{0, 0, kNotarySealSize, kNotarySealSize}, kWhite);
                    sizer.drawImage(gfx::Rect{0, 0, kNotarySealSize, kNotarySealSize}, *seal);
                }
                const std::string packed = sized.toPackedDib();
                const DibBlock block(packed.begin(), packed.end());
                m_pSealPicture = std::make_unique<CTxSigPicture>(&block, CTxSigPicture::contentSeal);
            }
            DrawSigBitmap(dc, draw.sealX, draw.sealY, *m_pSealPicture, s.client, s.hOffset, zoom, true);
        }
        if (placed != nullptr)
            DrawSigBitmap(dc, draw.x, draw.imageY, picture, s.client, s.hOffset, zoom, false);
    }
}

// Paints one numbered line with its rows and moves s.y past them, including those above the
// window, because the next line starts from that value. Returns whether at least one text row was
// wholly inside the window; a timestamp row does not count.
bool CTranscriptUI::PaintLine(gfx::DC& dc, PaintState& s, const CNumberedLine& line, bool normalNumbers) {
    const int h = s.lineHeight;
    const int w = s.aveWidth;
    const int lineNumber = line.GetLineNumber();
    const char* label = line.GetLabel();
    const bool hasLabel = label != nullptr && *label != '\0';
    const bool ownRow = TimestampOnOwnRow();
    if (ownRow && s.showTimestamps && hasLabel) {
        useFont(dc, m_normalFont);
        const gfx::Color old = dc.setTextColor(kOwnRowLabel);
        dc.textOut(m_nTextIndent + s.textLeft - s.hOffset, s.y, label);
        dc.setTextColor(old);
        if (m_pOptions->m_nDrawRules != 0)
            drawLine(dc, s.client.left, s.y + s.metrics.ascent, s.client.right, s.y + s.metrics.ascent);
        s.y += h;
    }

    char number[16];
    const int digits = std::snprintf(number, sizeof number, "%d", lineNumber);
    useFont(dc, m_normalFont);
    dc.setTextColor(normalNumbers ? s.textColor : kGreyNumber);
    bool labelDrawn = false;
    // A true result means the number has been dealt with, so neither it nor the label beside it is
    // drawn here.
    if (!DrawLineNumberSpecial(dc, s.pageIndex, lineNumber, number, label, s.y, s.metrics)) {
        if (s.showTimestamps && !ownRow && hasLabel) {
            dc.textOut(w / 2 - s.hOffset + 8 + (IsWideLabelIndent() ? 32 : 0), s.y, label);
            labelDrawn = true;
        }
        // Right-aligns the number half a character before the text. With textLeft 120, a width of
        // 8 and no scroll, "12" starts at 100 and "7" at 108, and both end at 116.
        dc.textOut(s.textLeft - w / 2 - digits * w - s.hOffset, s.y, number);
    }

    const std::string& text = line.GetText();
    const STxLineBolding bolding =
        GetLineBolding(s.boldMode, line.GetFlags(), text, m_pOptions->m_bSpeakerBolding != 0,
                       m_pOptions->m_bSpeakerOnly != 0);
    const gfx::FontSpec& lineFont = bolding.whole ? m_boldFont : m_normalFont;
    const bool speakerLabels = (line.GetFlags() & TXLINE_COLLOQUY) != 0 &&
                               m_pOptions->m_bSpeakerBolding != 0 && m_pOptions->m_bSpeakerOnly != 0;
    const int left = m_nTextIndent + s.textLeft - s.hOffset;

    bool visible = false;
    std::size_t rowStart = 0;
    // Splits the text at its line breaks, with first and end counted from the start of the whole
    // line. "Q. Yes\nNo" gives the ranges 0 to 6 and 7 to 9. An empty text still makes one empty
    // row, so its number has a row beside it.
    for (int ordinal = 0;; ++ordinal) {
        const std::size_t rowBreak = text.find('\n', rowStart);
        const std::size_t rowEndInText = rowBreak == std::string::npos ? text.size() : rowBreak;
        const std::string_view row =
            std::string_view(text).substr(rowStart, std::min(rowEndInText - rowStart, kMaxRowCharacters));
        const int first = static_cast<int>(rowStart);
        const int end = first + static_cast<int>(row.size());
        // Rows wholly above the window are not drawn, but they still advance s.y below.
        if (s.y + h > s.client.top) {
            dc.setTextColor(s.textColor);
            DrawLineDecoration(dc, s.pageIndex, lineNumber, ordinal, left, s.y, s.metrics, s.client.right,
                               text, first, end, labelDrawn);
            int x = left;
            std::size_t drawn = 0;
            if (ordinal == 0 && bolding.prefix > 0) {
                drawn = std::min(bolding.prefix, row.size());
                useFont(dc, m_boldFont);
                dc.textOut(x, s.y, row.substr(0, drawn));
                // Takes each bold character to be as wide as the average normal one. The inverted
                // columns use the same width, so text and selection line up only while the fonts
                // share it.
                x += static_cast<int>(drawn) * w;
            }
            // Looks for a label in each row of a colloquy line, not just the first, unless the
            // prefix above has already been set in bold.
            if (drawn == 0 && speakerLabels) {
                const int length = speakerLabelAtRowStart(row);
                const std::string rowText(row);
                if (length > 0 && IsSpeakerLabelText(rowText, 0) &&
                    !IsSpeakerExcluded(rowText, m_speakerExclusions)) {
                    drawn = std::min(static_cast<std::size_t>(length), row.size());
                    useFont(dc, m_boldFont);
                    dc.textOut(x, s.y, row.substr(0, drawn));
                    x += static_cast<int>(drawn) * w;
                }
            }
            useFont(dc, lineFont);
            const std::string_view rest = row.substr(drawn);
            if (LineHasLinks(s.pageIndex, lineNumber))
                DrawLinkedText(dc, x, s.y, rest, first + static_cast<int>(drawn), end, s.pageIndex,
                               lineNumber, s.metrics);
            else
                dc.textOut(x, s.y, rest);
            // Stricter than the test for drawing: with a window from 0 to 100 and rows of 16, the
            // row at 84 counts, while the one at 90 is painted but cut off.
            if (s.y >= s.client.top && s.y + h <= s.client.bottom) visible = true;
            // A line that begins inside the window can run past its bottom edge. Those rows are
            // clipped and must not be remembered as painted.
            if (s.y < s.client.bottom)
                m_paintedRows.push_back(PaintedRow{s.y, s.pageIndex, lineNumber, ordinal, std::string(row)});
            // Comes after the text, so that characters and background are inverted together.
            // Columns 3 to 6 with left 100 and a width of 8 cover 124 to 148.
            if (const auto columns = SelectedRowColumns(s.selection, s.pageIndex, lineNumber, first, end))
                dc.invertRect(gfx::Rect{left + w * columns->first, s.y, left + w * columns->second, s.y + h});
            DrawHitHighlight(dc, s.pageIndex, lineNumber, left, s.y, first, end, s.metrics);
            DrawLineOverlay(dc, s.pageIndex, lineNumber, left, s.y, first, end, s.metrics);
        }
        s.y += h;
        if (rowBreak == std::string::npos) break;
        rowStart = rowBreak + 1;
    }
    return visible;
}

// Finds the signature for a click by its page alone: the position need not be on the picture.
// Returns -1 when there is none to show.
int CTranscriptUI::SignatureIndexAt(int x, int y) {
    if (!m_pAux || !m_pAux->HasElectronicSignatures() || !SignaturesEnabled()) return -1;
    CTranscriptPoint point;
    if (!PointFromPosition(x, y, point)) return -1;
    const int pageIndex = static_cast<int>(point.GetPage());
    if (!IsSignaturePage(pageIndex)) return -1;
    int index = -1;
    bool anyPlaced = false;
    for (int i = 0; i < m_pAux->GetSignatureCount(); ++i) {
        const SSigPicture* placed = m_pAux->GetPlacedPicture(i);
        if (placed == nullptr) continue;
        anyPlaced = true;
        // The first picture placed on the page wins. The loop goes on because anyPlaced covers the
        // other pages as well.
        if (index < 0 && placed->m_nPage == pageIndex) index = i;
    }
    // The default page stands for the first signature only while no signature has been placed
    // anywhere.
    if (!anyPlaced && pageIndex == m_pAux->GetDefaultSignaturePage()) index = 0;
    return index >= 0 && IsSignatureShown(index) ? index : -1;
}

// Returns true when the click opened a signature, and false, having done nothing, when there was
// none at that position.
bool CTranscriptUI::OnLButtonDownHook(int x, int y) {
    const int index = SignatureIndexAt(x, y);
    if (index < 0) return false;
    ShowSignature(index);
    return true;
}
