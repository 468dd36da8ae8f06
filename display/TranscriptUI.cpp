/*
 * Runs the window of one transcript: it loads the document with its aux data, measures the fonts,
 * and gives the layout the metrics, margin and client size it needs. Scroll, key and navigation
 * calls go to the layout, which answers through Sink with scroll bar changes, moved pixels and
 * repaints. A change of font, option or document has to pass through ComputeMargin and SyncLayout
 * before the scroll ranges are computed, since the ranges rest on both. The document is borrowed
 * from the session manager and goes back to it in CloseDocument. Many steps are virtual so that
 * derived views can change them.
 */
#include "display/TranscriptUI.h"

#include <algorithm>
#include <cstdio>

#include "devkit/VXException.h"
#include "display/DisplayResources.h"
#include "display/TXOptions.h"
#include "display/TxClipboard.h"
#include "platform/ui/Resources.h"
#include "printing/iface/PrintHandlerFactory.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/TxPS.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// The bits of the style argument that Create acts on; it ignores the others.
constexpr std::uint32_t kStyleVisible = 0x10000000;
constexpr std::uint32_t kStyleVScroll = 0x00200000;
constexpr std::uint32_t kStyleHScroll = 0x00100000;

}  // namespace

// Turns the layout's requests into the window's scroll bars, moved pixels and repaints.
class CTranscriptUI::Sink : public ITxScrollSink {
public:
    // The window owns the sink through m_pSink, so the reference stays valid for the sink's whole
    // life.
    explicit Sink(CTranscriptUI& owner) : m_owner(owner) {}
    void SetVScrollRange(int max) override { m_owner.setScrollRange(ui::ScrollBar::Vertical, 0, max); }
    void SetVScrollPos(int pos, bool redraw) override {
        m_owner.setScrollPos(ui::ScrollBar::Vertical, pos, redraw);
    }
    void SetHScrollRange(int max) override { m_owner.setScrollRange(ui::ScrollBar::Horizontal, 0, max); }
    void SetHScrollPos(int pos) override { m_owner.setScrollPos(ui::ScrollBar::Horizontal, pos); }
    void ScrollPixels(int dx, int dy) override { m_owner.scrollWindow(dx, dy); }
    // A null rectangle asks for the whole window to be repainted.
    void InvalidateArea(const gfx::Rect* rect) override {
        if (rect != nullptr)
            m_owner.invalidateRect(*rect);
        else
            m_owner.invalidate();
    }
    // This call and the next go on to virtual hooks, so a derived view can follow the scrolling
    // without knowing the layout.
    void TopPageChanged(int pageIndex) override { m_owner.OnTopPageChanged(pageIndex); }
    void VScrolled(bool redraw, int oldPos, int newPos) override {
        m_owner.OnVScrolled(redraw, oldPos, newPos);
    }

private:
    CTranscriptUI& m_owner;
};

// Virtual calls made here reach this class's versions even when a derived view is being built, so
// the fonts and metrics set now are those of the plain renderer. The sink stores just a reference
// to the window and uses nothing of it yet.
CTranscriptUI::CTranscriptUI(std::shared_ptr<CTXOptions> options, CTXSessionMgr* sessions)
    : m_pOptions(std::move(options)), m_pSessions(sessions), m_pSink(std::make_unique<Sink>(*this)) {
    RegisterDisplayResources();
    // The option getters dereference m_pOptions without a test, so it must never stay null.
    if (!m_pOptions) m_pOptions = std::make_shared<CTXOptions>();
    CreateFonts(100);
    m_layout.SetSource(&m_source);
    m_layout.SetSink(m_pSink.get());
    m_layout.SetPageGap(m_nPageGap != 0);
    m_layout.SetTextIndent(m_nTextIndent);
}

// Destroy is virtual, but from a destructor this class's version runs; an override in a derived
// view is not reached.
CTranscriptUI::~CTranscriptUI() {
    Destroy();
}

// Integer arithmetic: zoom 100 gives -12, 150 gives -18 and 105 still gives -12. The smallest zoom
// SetZoom allows, 10, gives -1; below 9 the result would be 0, which is no usable pixel height.
int CTranscriptUI::FontHeight(int zoom) {
    return -(12 * zoom / 100);
}

// Measures on a device context of its own at 96 dpi, so it works before the window exists. The
// character width comes from the bold font, the line height and average width from the normal one.
// Text positions depend on these numbers, so a caller with an open window has to compute the
// margin again afterwards, as SetZoom does.
void CTranscriptUI::CreateFonts(int zoom) {
    const int height = FontHeight(zoom);
    m_normalFont = gfx::FontSpec{"Courier New", height, 400};
    m_boldFont = gfx::FontSpec{"Courier New", height, 900};
    gfx::DC measure = gfx::DC::measuring(96, 96);
    measure.selectFont(m_boldFont);
    m_nCharWidth = measure.textMetrics().aveCharWidth;
    measure.selectFont(m_normalFont);
    const gfx::TextMetrics normal = measure.textMetrics();
    m_nLineHeight = normal.height;
    m_nAveWidth = normal.aveCharWidth;
    m_layout.SetMetrics(m_nCharWidth, m_nLineHeight, m_nAveWidth);
}

// Copies the window's current size and column count into the layout. Callers run it before the
// layout's UpdateScrollRanges, which would otherwise work from old values.
void CTranscriptUI::SyncLayout() {
    const gfx::Rect client = clientRect();
    m_layout.SetClientSize(client.width(), client.height());
    m_layout.SetColumns(m_nColumns);
    // The views set their own gap and indent after this class was built: the layout that
    // scrolls and hit-tests must walk the rows exactly as the paint lays them out.
    m_layout.SetPageGap(m_nPageGap != 0);
    m_layout.SetTextIndent(m_nTextIndent);
}

// Works out the space left of the text. A longest label of 11 characters gives a label column of
// 12, one more as a gap; without a document, timestamps or labels the column is 0.
void CTranscriptUI::ComputeMargin() {
    m_nLabelColumn = 0;
    if (m_pDocument != nullptr && GetShowTimestamps()) {
        const int longest = m_pDocument->GetMaxLabelLength();
        if (longest != 0) m_nLabelColumn = longest + 1;
    }
    // The digits and the label column are set before GetTextLeft is called, so an override that
    // uses them finds current values.
    m_nPageDigits = GetPageDigits();
    m_layout.SetPageGap(m_nPageGap != 0);
    m_layout.SetTextIndent(m_nTextIndent);
    m_layout.SetTextLeft(GetTextLeft(m_nCharWidth));
    // Label rows take up height in the layout, so they are switched on just when timestamps show
    // and the view puts them above the line.
    m_layout.SetLabelRows(GetShowTimestamps() && TimestampOnOwnRow());
}

// snprintf returns the number of characters, so a last page numbered 1250 gives 4 and an empty
// transcript, with 0, gives 1. The number printed on the last page counts here, not the number of
// pages.
int CTranscriptUI::GetPageDigits() {
    char text[16];
    return std::snprintf(text, sizeof text, "%d", m_nLastPageNumber);
}

// A null document, or the one already open, means a reload: the document stays open and just the
// data derived from it is rebuilt. A different document first sends the old one back through
// CloseDocument.
void CTranscriptUI::LoadDocument(CTXFile* document, bool inCreate) {
    if (document != nullptr && document != m_pDocument) {
        CloseDocument();
        m_pDocument = document;
    }
    m_source.SetDocument(m_pDocument);
    m_sigPictures.clear();
    // The handler was made with a plain pointer to the current aux data, so it has to go before
    // that data is replaced on the next line.
    m_pPrintHandler.reset();
    m_pAux = std::make_unique<CTXAuxData>();
    // Mark, version and read keep these zero values when there is no document or no theme manager;
    // the transcript then does not count as full text, unless a view overrides IsVersionZero.
    std::uint16_t mark = 0;
    std::uint32_t version = 0;
    bool read = false;
    if (m_pDocument != nullptr) {
        if (CThemeManager* themes = CThemeManager::GetThemeMgr(0)) {
            SAuxReadOptions options;
            options.storedSetupsUpdateTheme = GetUseReporterSettings();
            read = m_pDocument->ReadAuxData(*themes, *m_pAux, mark, options, &version) != 0;
        }
        // SetDocument passes false for inCreate and fills the fields itself after the load, so
        // they are not filled twice.
        if (inCreate && read) m_pAux->InstantiateFieldsInto(*m_pAux, nullptr);
        // Two columns more than the longest line: 60 characters give 62.
        m_nColumns = m_pDocument->GetMaxLineLength() + 2;
        const int count = m_pDocument->GetPageCount();
        // These are the numbers the pages carry, not indexes. Fifty pages numbered from 101 give
        // 101 and 150, the limits GoToPage checks against; a transcript without pages gives 0 and
        // 0.
        m_nFirstPageNumber = count > 0 ? static_cast<int>(m_pDocument->GetPageNumber(0)) : 0;
        m_nLastPageNumber = count > 0 ? static_cast<int>(m_pDocument->GetPageNumber(count - 1)) : 0;
    }
    const bool draft = GetAuxDraftFlag();
    m_nSecurityVersion = version;
    // A nonzero mark from the aux data makes the transcript full text; both this test and the
    // draft flag below pass through hooks that a view may override.
    m_nFullText = IsVersionZero(mark) ? 0 : 1;
    m_bDraft = FilterDraftFlag(draft);
}

int CTranscriptUI::Create(ui::Window* parent, CTXFile* document, const char*, gfx::Rect rect, int, int,
                          std::uint32_t style) {
    LoadDocument(document, true);
    // An empty rectangle without a parent is used as it is, since there is no client area to take.
    if (rect.isEmpty() && parent != nullptr) {
        rect = parent->clientRect();
        rect.top = 20;
    }
    setParent(parent);
    if (create(ui::WindowKind::Child, rect)) {
        // The scroll bars have to be in place before the layout sends its first ranges through the
        // sink.
        setScrollBarStyle((style & kStyleHScroll) != 0, (style & kStyleVScroll) != 0);
        m_layout.ResetView();
        m_nFirstVisiblePage = 1;
        m_nLastVisiblePage = 1;
        // The margin comes first, then the client size, then the ranges that depend on both.
        // Showing the window comes last, when its content can be painted in the right place.
        ComputeMargin();
        CreateBrushes();
        SyncLayout();
        m_layout.UpdateScrollRanges();
        OnVisiblePagesChanged();
        invalidate();
        if ((style & kStyleVisible) != 0) show();
    }
    return 1;
}

// The window goes first, so it no longer paints or scrolls while its data is released. A later
// call, such as the destructor's, finds no document and does not hand it back a second time.
void CTranscriptUI::Destroy() {
    destroy();
    m_pAux.reset();
    CloseDocument();
}

void CTranscriptUI::CloseDocument() {
    if (m_pDocument == nullptr) return;
    // The handler was built over this document, so it is released before the session manager gets
    // the document back.
    m_pPrintHandler.reset();
    if (m_pSessions != nullptr) m_pSessions->CloseSession(m_pDocument);
    m_pDocument = nullptr;
    // The layout reads its pages through m_source, which must not keep pointing at a document that
    // was handed back.
    m_source.SetDocument(nullptr);
}

// The window keeps ownership of the handler, and the pointer is good until the document is closed
// or loaded again. A failure is logged and gives null; nothing is remembered about it, so the next
// call tries again.
CPreviewHandler* CTranscriptUI::GetPrintHandler() {
    if (!m_pPrintHandler && m_pDocument != nullptr) {
        try {
            m_pPrintHandler = MakeTranscriptPrintHandler(m_pDocument, m_pAux.get(), m_nFullText, nullptr);
        } catch (CVXException* e) {
            LogVXException(e, "TranscriptUI", __LINE__);
        }
    }
    return m_pPrintHandler.get();
}

void CTranscriptUI::SetDocument(CTXFile* document, CTxPS* printSetup) {
    LoadDocument(document, false);
    if (m_pDocument != nullptr) {
        if (m_pAux) m_pAux->InstantiateFieldsInto(*m_pAux, nullptr);
        ComputeMargin();
        SyncLayout();
        // The view is reset before the ranges are computed, so no scroll place of the previous
        // document is carried over; the position is then set to the top of the first page.
        m_layout.ResetView();
        m_layout.UpdateScrollRanges();
        m_layout.SetScrollPosition(0, 0);
    }
    OnVisiblePagesChanged();
    if (printSetup != nullptr) ApplyPrintSetup(printSetup);
    invalidate();
    updateWindow();
    show();
}

// Writes into the shared options object, so whoever else holds the same options sees the new
// values too.
void CTranscriptUI::ApplyPrintSetup(CTxPS* printSetup) {
    if (printSetup == nullptr) return;
    m_pOptions->m_nBolding = printSetup->m_nTextBold;
    m_pOptions->m_bSpeakerBolding = printSetup->m_bSpeakerBolding ? 1 : 0;
    m_pOptions->m_bSpeakerOnly = printSetup->m_bSpeakerOnly ? 1 : 0;
    // Just -1 turns the timestamps off; mode 0 turns them on like any other value.
    m_pOptions->m_nShowTimestamps = printSetup->m_nTimeStampMode != -1 ? 1 : 0;
    m_pOptions->m_nPrintSigImage = printSetup->m_bPrintSigImage ? 1 : 0;
    m_pOptions->m_nPrintSeal = printSetup->m_bPrintSeal ? 1 : 0;
    // The timestamps decide the margin and the label rows.
    RefreshLayout();
    updateWindow();
    show();
}

void CTranscriptUI::SetFocus() {
    setFocus();
}

bool CTranscriptUI::HasFocus() {
    return hasFocus();
}

bool CTranscriptUI::GetShowTimestamps() {
    return m_pOptions->m_nShowTimestamps != 0;
}

int CTranscriptUI::GetBoldMode() {
    return m_pOptions->m_nBolding;
}

void CTranscriptUI::ShowWindow(bool visible) {
    if (visible)
        show();
    else
        hide();
}

// Takes a position relative to the parent's client area, while windowRect gives screen
// coordinates. With the parent's origin at (100, 50), a window at (110, 80) on the screen is at
// (10, 30) here.
void CTranscriptUI::MoveWindow(int x, int y, int width, int height) {
    const gfx::Rect target{x, y, x + width, y + height};
    const gfx::Rect now = windowRect();
    const gfx::Point origin =
        parent() != nullptr ? parent()->clientToScreen(gfx::Point{0, 0}) : gfx::Point{0, 0};
    const gfx::Rect current{now.left - origin.x, now.top - origin.y, now.right - origin.x,
                            now.bottom - origin.y};
    // An unchanged place causes no move, but the scroll ranges are computed again in either case.
    if (!(current == target)) moveWindow(target);
    UpdateScrollRanges();
}

// The fonts come first because the margin is a multiple of the character width they give. A
// request of 5 becomes 10, and one of 2000 becomes 1000.
void CTranscriptUI::SetZoom(int percent) {
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    CreateFonts(percent);
    m_nZoom = percent;
    // Before the window exists just the fonts and the zoom are kept; Create computes the margin
    // and ranges from them.
    if (!isCreated()) return;
    ComputeMargin();
    invalidate();
    UpdateScrollRanges();
    // The old offset within the page was in pixels of the former line height, so the page restarts
    // at offset 0.
    m_layout.SetScrollPosition(m_layout.TopPage(), 0);
}

int CTranscriptUI::GetZoom() {
    return m_nZoom;
}

// Probes one line height in from each edge, so that a line cut off at the edge is not counted.
// With lines of 15 pixels in a window 600 high, it asks at y = 14 and y = 586. The positions found
// are then replaced to cover whole lines.
bool CTranscriptUI::GetVisibleRange(CTranscriptPoint& start, CTranscriptPoint& end) {
    const plat::gfx::Size client = GetClientSize();
    if (!PointFromPosition(0, m_nLineHeight - 1, start) ||
        !PointFromPosition(0, client.cy + 1 - m_nLineHeight, end))
        return false;
    start.Set(start.GetPage(), start.GetLine(), 1);
    end.Set(end.GetPage(), end.GetLine(), CTranscriptPoint::kEndOfLine);
    return true;
}

// The result of GetSelection is dropped here; CopySelection and FormatSelection test for a
// document and a selection before they call this.
CTranscriptRange CTranscriptUI::GetOrderedSelection() {
    CTranscriptRange range;
    GetSelection(range);
    return range;
}

bool CTranscriptUI::CopySelection(bool withNumbers, bool keepLineBreaks) {
    if (m_pDocument == nullptr || !HasSelection()) return false;
    CTxClipboard clipboard;
    // The citation comes from the option and not from an argument, which is why CopyWithCitation
    // changes the option around this call.
    return clipboard.CopyToClipboard(m_pDocument, GetOrderedSelection(), this, GetCopyCitation(), withNumbers,
                                     false, keepLineBreaks, nullptr, nullptr);
}

std::string CTranscriptUI::FormatSelection(bool headingCitation, bool withNumbers) {
    if (m_pDocument == nullptr || !HasSelection()) return {};
    CTxClipboard clipboard;
    return clipboard
        .FormatText(m_pDocument, GetOrderedSelection(), headingCitation, withNumbers, false, false, nullptr,
                    nullptr)
        .value_or(std::string{});
}

bool CTranscriptUI::GetCopyPageLine() {
    return m_pOptions->m_nCopyNums != 0;
}

bool CTranscriptUI::GetCopyCitation() {
    return m_pOptions->m_nCopyCite != 0;
}

void CTranscriptUI::ScrollTo(int pageIndex, int line, bool redraw, bool atTop) {
    if (m_pDocument == nullptr) return;
    m_layout.ScrollTo(pageIndex, line, redraw, atTop);
}

void CTranscriptUI::GetScrollPosition(int& topPage, int& topOffset) {
    topPage = m_layout.TopPage();
    topOffset = m_layout.TopOffset();
}

void CTranscriptUI::SetScrollPosition(int topPage, int topOffset) {
    m_layout.SetScrollPosition(topPage, topOffset);
}

void CTranscriptUI::Invalidate(bool flag) {
    if (flag) invalidate();
}

// Repeats the margin and the ranges without touching the fonts, so it suits changes of options but
// not of zoom.
void CTranscriptUI::RefreshLayout() {
    ComputeMargin();
    invalidate();
    UpdateScrollRanges();
}

bool CTranscriptUI::IsVersionZero(std::uint16_t version) {
    return version == 0;
}

bool CTranscriptUI::FilterDraftFlag(bool) {
    return false;
}

gfx::Size CTranscriptUI::GetClientSize() {
    const gfx::Rect client = clientRect();
    return gfx::Size{client.width(), client.height()};
}

bool CTranscriptUI::GetAuxDraftFlag() {
    return m_pAux && (m_pAux->m_dwStatus & CTXAuxData::kStatusDraft) != 0;
}

void CTranscriptUI::UpdateScrollRanges() {
    // Picks up the client size and the views' own gap and indent before the layout computes with
    // them.
    SyncLayout();
    m_layout.UpdateScrollRanges();
}

void CTranscriptUI::OnVScroll(int code, int pos) {
    m_layout.OnVScroll(code, pos);
    // Paints at once instead of waiting for the next paint message, so the strip uncovered by the
    // moved pixels is filled at every step of a drag.
    updateWindow();
    if (m_nFocusAfterScroll != 0) setFocus();
}

bool CTranscriptUI::PointFromPosition(int x, int y, CTranscriptPoint& point) {
    if (m_pDocument == nullptr) return false;
    TxPoint found;
    if (!m_layout.PointFromPosition(x, y, found)) return false;
    point.Set(static_cast<unsigned>(found.page), static_cast<unsigned>(found.line),
              static_cast<unsigned>(std::min(found.pos, static_cast<int>(CTranscriptPoint::kEndOfLine))));
    return true;
}

void CTranscriptUI::GetLineRect(int pageIndex, int line, gfx::Rect& rect, int position) {
    rect = m_pDocument != nullptr ? m_layout.GetLineRect(pageIndex, line, position) : gfx::Rect{};
}

// The size arguments are not needed, because SyncLayout reads the client rectangle itself.
void CTranscriptUI::onSize(int, int) {
    UpdateScrollRanges();
}

// Filters the scroll bar's own events before the virtual OnVScroll acts on them. Codes above
// kThumbTrack are dropped, and for the two thumb codes the bar's tracking position replaces the
// one passed in.
void CTranscriptUI::onVScroll(int code, int pos) {
    if (code > ui::sb::kThumbTrack) return;
    if (code == ui::sb::kThumbPosition || code == ui::sb::kThumbTrack)
        pos = scrollInfo(ui::ScrollBar::Vertical).trackPos;
    OnVScroll(code, pos);
}

void CTranscriptUI::onHScroll(int code, int pos) {
    if (code > ui::sb::kThumbTrack) return;
    if (code == ui::sb::kThumbPosition || code == ui::sb::kThumbTrack)
        pos = scrollInfo(ui::ScrollBar::Horizontal).trackPos;
    m_layout.OnHScroll(code, pos);
    updateWindow();
    if (m_nFocusAfterScroll != 0) setFocus();
}

// Returns true for a key that scrolled and false for one left to others. Page keys move by a full
// client height, arrows by one line or one character width.
bool CTranscriptUI::onKeyDown(int virtualKey) {
    const int height = m_layout.ClientHeight();
    switch (virtualKey) {
        case ui::vk::kTab:
            return false;  // the parent moves the focus
        case ui::vk::kPrior:
            m_layout.ScrollBy(-height, true);
            break;
        case ui::vk::kNext:
            m_layout.ScrollBy(height, true);
            break;
        case ui::vk::kEnd:
            // A page spans a fixed number of scroll units, so the last page starts at (pages - 1)
            // times that: 10 pages of 40 units give 360.
            m_layout.GoToScrollPos((m_layout.PageCount() - 1) * m_layout.UnitsPerPageNow());
            break;
        case ui::vk::kHome:
            m_layout.GoToScrollPos(0);
            break;
        case ui::vk::kLeft:
            m_layout.ScrollHorz(-m_nCharWidth);
            break;
        case ui::vk::kRight:
            m_layout.ScrollHorz(m_nCharWidth);
            break;
        case ui::vk::kUp:
            m_layout.ScrollBy(-m_nLineHeight, true);
            break;
        case ui::vk::kDown:
            m_layout.ScrollBy(m_nLineHeight, true);
            break;
        default:
            return false;
    }
    updateWindow();
    return true;
}

bool CTranscriptUI::onMouseWheel(int delta, gfx::Point, unsigned) {
    // Puts the distance into the high word, as the Win32 wheel message does. The mask keeps the
    // sign bits of a negative value out of the rest: -120 becomes 0xFF88, then 0xFF880000.
    HandleMouseWheel(0, (static_cast<unsigned long>(delta) & 0xFFFFul) << 16, 0);
    return true;
}

void CTranscriptUI::ScrollStep(long, int, int backward, int) {
    OnVScroll(backward != 0 ? ui::sb::kLineDown : ui::sb::kLineUp, 0);
}

ui::Cursor CTranscriptUI::cursorAt(gfx::Point point) {
    // The horizontal offset turns the client x into a place on the scrolled strip. With text
    // starting at 24 and an offset of 10, x = 13 is in the margin and x = 14 is in the text.
    if (point.x + m_layout.HOffset() < m_layout.TextLeft()) {
        // If the margin cursor cannot be found, the default cursor takes its place.
        if (ui::res::findCursor(IDC_TRANSCRIPT_MARGIN) != nullptr)
            return ui::Cursor::resource(IDC_TRANSCRIPT_MARGIN);
        return ui::Cursor{};
    }
    if (SignatureIndexAt(point.x, point.y) >= 0) return ui::Cursor{ui::Cursor::Shape::Hand};
    return ui::Cursor{ui::Cursor::Shape::IBeam};
}

// ---- content-window operations ----

void CTranscriptUI::ScrollTo(std::shared_ptr<IContentLocation> location) {
    // The cast gives null for a null location as well as for one of another kind, so both are
    // ignored.
    const auto* transcript = dynamic_cast<const ITranscriptLocation*>(location.get());
    if (transcript == nullptr) return;
    const CTranscriptPoint point = transcript->GetPoint();
    ScrollTo(static_cast<int>(point.GetPage()), static_cast<int>(point.GetLine()), true, false);
}

// Goes to the top of the page before; on the first page, or without a document, it ends in the
// error.
void CTranscriptUI::PrevPage() {
    if (m_pDocument != nullptr && m_layout.TopPage() > 0) {
        ScrollTo(m_layout.TopPage() - 1, 0, true, true);
        return;
    }
    ThrowVXExceptionFn(0, "Cannot move to previous page, current page is 1.", "PrevPage()", "TXUI", 1005,
                       true);
}

void CTranscriptUI::NextPage() {
    // Page indexes run from 0 to PageCount - 1, so with 10 pages index 9 is the last and moving on
    // from it is an error.
    if (m_pDocument != nullptr && m_layout.TopPage() < m_layout.PageCount() - 1) {
        ScrollTo(m_layout.TopPage() + 1, 0, true, true);
        return;
    }
    ThrowVXExceptionFn(0, "Cannot move to next page, current page is last page.", "NextPage()", "TXUI", 1020,
                       true);
}

void CTranscriptUI::PrevReportItem() {
    ThrowNotImplemented("PrevReportItem");
}

void CTranscriptUI::NextReportItem() {
    ThrowNotImplemented("NextReportItem");
}

void CTranscriptUI::FitToWidth() {
    ThrowNotImplemented("FitToWidth", 1031);
}

void CTranscriptUI::FitToHeight() {
    ThrowNotImplemented("FitToHeight", 1037);
}

// A factor of 1.5 becomes 150 percent; fractions of a percent are cut off, and SetZoom applies the
// limits.
void CTranscriptUI::Zoom(float factor) {
    SetZoom(static_cast<int>(factor * 100.0f));
}

void CTranscriptUI::GetZoom(float& factor) {
    factor = static_cast<float>(m_nZoom) / 100.0f;
}

// CopySelection has no argument for the citation, so the option is set for the one copy and then
// put back. The page and line numbers still follow the user's option.
void CTranscriptUI::CopyWithCitation(bool cite) {
    const int kept = m_pOptions->m_nCopyCite;
    m_pOptions->m_nCopyCite = cite ? 1 : 0;
    CopySelection(GetCopyPageLine(), false);
    m_pOptions->m_nCopyCite = kept;
}

void CTranscriptUI::CopySelectionToClipboard() {
    CopyWithCitation(false);
}

void CTranscriptUI::CopySelectionToClipboardWithCitation() {
    CopyWithCitation(true);
}

// A first argument of -1 adds the citation; any other value, 1 included, copies without it. The
// second argument is not used.
void CTranscriptUI::CopyOCRSelectionToClipboard(short first, long) {
    CopyWithCitation(first == -1);
}

void CTranscriptUI::CopyFullDocumentOCRToClipboard() {
    ThrowVXExceptionFn(0, "The CopyFullDocumentOCRToClipboard method should not be called for a transcript.",
                       "CTranscriptUI::CopyOCRSelectionToClipboard()", "TXUI", 1086, true);
}

void CTranscriptUI::CopyActiveReportItemToClipboardWithCitation() {
    ThrowNotImplemented("CopyActiveReportItemToClipboardWithCitation");
}

void CTranscriptUI::CopyFullReportToClipboardWithCitation() {
    ThrowNotImplemented("CopyFullReportToClipboardWithCitation");
}

void CTranscriptUI::GetPageCount(int& count) {
    count = m_pDocument != nullptr ? m_pDocument->GetPageCount() : 0;
}

void CTranscriptUI::GetCurrentPage(int& page) {
    // Gives the number the top page carries, not its index, so the result can be passed to
    // GoToPage.
    page = m_pDocument != nullptr ? static_cast<int>(m_pDocument->GetPageNumber(m_layout.TopPage())) : 0;
}

// Takes a page number as the transcript prints it and turns it into an index for ScrollTo. The
// range is checked first, so the error can name the two limits.
void CTranscriptUI::GoToPage(int page) {
    if (m_pDocument == nullptr) return;
    if (page < m_nFirstPageNumber || page > m_nLastPageNumber) {
        std::string details;
        FormatVXError(details, "Enter a number between %d and %d.", m_nFirstPageNumber, m_nLastPageNumber);
        ThrowVXExceptionFn(0, "", details.c_str(), "TXUI", 1127, true);
    }
    const std::uint16_t index = m_pDocument->FindPageIndex(static_cast<std::uint32_t>(page), false);
    // Page numbers can have gaps, so a number within the limits may still be missing; 0xFFFF
    // reports that and must not reach ScrollTo as an index.
    if (index == 0xFFFF)
        ThrowVXExceptionFn(0, "", "The page you have specified is not present in this transcipt.", "TXUI",
                           1134, true);
    ScrollTo(index, 0, true, false);
}

void CTranscriptUI::GetReportItems(long) {
    ThrowNotImplemented("GetReportItems");
}

void CTranscriptUI::GetActiveReportItem(long) {
    ThrowNotImplemented("GetActiveReportItem");
}

void CTranscriptUI::SetActiveReportItem(int) {
    ThrowNotImplemented("SetActiveReportItem");
}
