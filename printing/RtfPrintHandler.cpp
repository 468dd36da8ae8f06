/*
 * Prints and previews a block of RTF page by page, or draws it as page stationery. Paginate
 * measures through RenderRtf and DrawMultiPageRtf, which stores each page's starting text position
 * in m_pageStarts; OnDrawPage takes the same route to draw one page and relies on the page count
 * Paginate left. Layout is done in twips with the printer context as reference, and a preview only
 * adds a scaling mapping to the output context. SetRtfText comes first, as it drops the load
 * result, page starts and counts. Stationery skips pagination and draws one range from the start
 * of the text.
 */
#include "printing/RtfPrintHandler.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "devkit/VXLogger.h"
#include "platform/docview/Formats.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Device.h"
#include "platform/ui/print/RichTextRange.h"
#include "printing/PrintSetups.h"
#include "printing/PrintUtil.h"
#include "printing/TXPrintHandler.h"
#include "printstyles/BasePS.h"
#include "printstyles/Stationery.h"

namespace gfx = plat::gfx;
using plat::ui::print::RichTextRange;

namespace {

constexpr const char* kDefaultTitle = "Rich Text Document";

// Each axis uses its own resolution, as the two can differ: at 600 by 300 dpi, a square inch of
// 600 by 300 pixels becomes 1440 by 1440 twips.
gfx::Rect ToTwips(const gfx::Rect& rc, int dpiX, int dpiY) {
    return gfx::Rect{gfx::pixelsToTwips(rc.left, dpiX), gfx::pixelsToTwips(rc.top, dpiY),
                     gfx::pixelsToTwips(rc.right, dpiX), gfx::pixelsToTwips(rc.bottom, dpiY)};
}

// Sets a scaling mapping on a context and puts the old one back when it goes.
class ScopedScale {
public:
    // The scale is the ratio of viewport to window extent, rounded to 1/10000: 0.16 gives a
    // viewport of 1600 over a window of 10000. The floor of 1 keeps a tiny scale from producing a
    // zero extent.
    ScopedScale(gfx::DC& dc, double scaleX, double scaleY) : m_dc(dc) {
        constexpr int kBase = 10000;
        m_mode = dc.setMapMode(gfx::MapMode::Anisotropic);
        m_window = dc.setWindowExt(gfx::Size{kBase, kBase});
        m_viewport = dc.setViewportExt(gfx::Size{std::max(1, static_cast<int>(kBase * scaleX + 0.5)),
                                                 std::max(1, static_cast<int>(kBase * scaleY + 0.5))});
    }
    ~ScopedScale() {
        // Undone in reverse order, so the extents go back while the anisotropic mode is still set.
        m_dc.setViewportExt(m_viewport);
        m_dc.setWindowExt(m_window);
        m_dc.setMapMode(m_mode);
    }
    ScopedScale(const ScopedScale&) = delete;
    ScopedScale& operator=(const ScopedScale&) = delete;

private:
    gfx::DC& m_dc;
    gfx::MapMode m_mode;
    gfx::Size m_window, m_viewport;
};

}  // namespace

CRTFPrintHandler::CRTFPrintHandler() : m_pText(std::make_unique<RichTextRange>()) {
    m_nPrintType = 0;
}

// Defined here, where RichTextRange is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CRTFPrintHandler::~CRTFPrintHandler() = default;

// Clearing m_loaded makes the next LoadText read the new bytes, and clearing the page starts keeps
// old positions from being applied to new text when the rectangle is unchanged. With the counts at
// zero, OnDrawPage draws nothing until Paginate runs again.
void CRTFPrintHandler::SetRtfText(const char* text, int length) {
    m_pRtf = text;
    m_nRtfLength = text ? length : 0;
    m_loaded.reset();
    m_pageStarts = {};
    m_nRtfPages = m_nPages = 0;
}

std::string CRTFPrintHandler::GetDocumentTitle() {
    return m_strTitle.empty() ? kDefaultTitle : m_strTitle;
}

CBasePS* CRTFPrintHandler::GetPrintSetup() {
    // Looked up on each call and not cached; Paginate and RenderRtf test the result for null
    // before reading its fields.
    return CurrentPrintSetups().cover;
}

// The outcome is kept either way, so a refused text is checked and logged once and stays refused
// until SetRtfText replaces it.
bool CRTFPrintHandler::LoadText() {
    if (!m_loaded) {
        const std::string_view rtf(m_pRtf, static_cast<std::size_t>(m_nRtfLength));
        // The bounds the document view puts on an RTF before it lays one out: beyond them the
        // reader and the layout would not end in time, so the text is refused for the view's
        // reason before either sees it.
        std::string reason;
        if (!plat::docview::rtfWithinBounds(rtf, reason)) {
            VXLogPPError(plat::docview::tooLargeToShow(reason).c_str());
            m_loaded = false;
        } else {
            m_loaded = m_pText->load(rtf);
        }
        // The reader refused the text (or none is registered): nothing is streamed in.
        if (!*m_loaded) VXLogPPErrorF("RichEdit Streaming Error: %d", -1);
        VXLogPPDebugF("lTextLength: %d", m_pText->length());
    }
    return *m_loaded;
}

int CRTFPrintHandler::Paginate(plat::ui::Window* parent, gfx::DC& printerIC) {
    // Without a screen context, RenderRtf measures on the printer context itself.
    return Paginate(parent, nullptr, printerIC, true);
}

int CRTFPrintHandler::Paginate(plat::ui::Window* /*parent*/, gfx::DC* screen, gfx::DC& printerIC,
                               bool duplex) {
    m_nRtfPages = m_nPages = 0;
    if (m_pRtf == nullptr || m_nRtfLength < 1) return 0;
    // Stationery counts as one page without being laid out.
    m_nRtfPages = m_bStationery ? 1 : RenderRtf(screen, printerIC, 0, false, true);
    m_nPages = m_nRtfPages;
    const CBasePS* setup = GetPrintSetup();
    // An odd count gets a blank back: 3 RTF pages make m_nPages 4 while m_nRtfPages stays 3, so
    // index 3 fails the test in OnDrawPage and stays empty.
    if (duplex && setup && setup->m_nBlankDuplexAfterCover && m_nRtfPages % 2 == 1) ++m_nPages;
    return m_nPages;
}

// The busy flag turns away, with false, a call that arrives while a page is still being drawn.
// Otherwise the result is true, even for an index past the RTF pages.
bool CRTFPrintHandler::OnDrawPage(gfx::DC& out, gfx::DC& printerIC, int pageIndex, float zoom, bool backPage,
                                  int /*pageNumberBase*/) {
    if (m_bBusy) return false;
    m_bBusy = true;
    if (pageIndex < m_nRtfPages) {
        m_pDrawDC = &out;
        // RenderRtf reads the zoom from this member, not from a parameter, so it has to be set
        // before the call.
        m_fZoom = zoom;
        RenderRtf(&out, printerIC, pageIndex, backPage, false);
    }
    m_bBusy = false;
    return true;
}

void CRTFPrintHandler::ComputeRects(gfx::DC& out, gfx::DC& printerIC) {
    CPrintUtil::ComputeMarginRects(out, printerIC, GetPrintSetup(), &m_rcPage, &m_rcBody);
}

int CRTFPrintHandler::RenderRtf(gfx::DC* out, gfx::DC& printerIC, int page, bool backPage, bool measureOnly) {
    gfx::DC& target = out ? *out : printerIC;
    m_pDrawDC = &target;
    m_pPrinterDC = &printerIC;
    // The rectangles are kept between calls and computed again when NeedsPrepass asks for it or
    // the body is still empty.
    if (NeedsPrepass() || m_rcBody.isEmpty()) ComputeRects(target, printerIC);

    gfx::Rect rc = m_rcBody;
    if (backPage) {
        // A back page mirrors the margins about the page.
        rc.left = m_rcPage.left + (m_rcPage.right - m_rcBody.right);
        // For a page from 0 to 2550 and a body from 300 to 2400, left becomes 150 and right 2250,
        // so the width stays 2100. Only the local copy changes, as front pages still need
        // m_rcBody.
        rc.right = m_rcPage.right - (m_rcBody.left - m_rcPage.left);
    }
    CBasePS* setup = GetPrintSetup();
    if (setup && setup->m_nBorderCover) {
        setup->m_nInternalBorder = 0;
        // Called when measuring too, with !measureOnly then false. The rectangle goes in by
        // pointer, so it can change here before the gaps below are taken off.
        CPrintUtil::DrawBordersAndDraftMark(target, printerIC, *setup, &rc, m_fZoom, !measureOnly, false,
                                            true);
        if (setup->m_nExternalBorder) {
            const int gapX = CPrintUtil::UnitsToDeviceX(printerIC, 18);
            const int gapY = CPrintUtil::UnitsToDeviceY(printerIC, 18);
            const bool preview = &target != &printerIC;
            if (setup->m_nBorderLeft) rc.left += gapX;
            if (setup->m_nBorderRight) rc.right -= gapX;
            if (setup->m_nBorderTop) rc.top += gapY;
            // With a gapY of 75 the bottom gives up 150 on the printer and 300 in preview. A
            // switch between the two changes the rectangle, which makes DrawMultiPageRtf measure
            // the page starts again.
            if (setup->m_nBorderBottom) rc.bottom -= gapY * (preview ? 4 : 2);
        }
    }
    return DrawMultiPageRtf(target, printerIC, page, m_fZoom, rc, measureOnly);
}

int CRTFPrintHandler::DrawMultiPageRtf(gfx::DC& out, gfx::DC& printerIC, int page, float zoom,
                                       const gfx::Rect& rc, bool measureOnly) {
    // The floor of 1 avoids a division by zero in the scales below.
    const int dpiX = std::max(1, printerIC.dpiX());
    const int dpiY = std::max(1, printerIC.dpiY());
    const gfx::Rect twips = ToTwips(rc, dpiX, dpiY);
    CPrintUtil::LogRect("fmtRange.rc: ", rc);
    CPrintUtil::LogRect("fmtRange.rc in twips: ", twips);
    if (measureOnly) m_fPrinterDpi = static_cast<float>(dpiX);
    if (!LoadText()) return 0;
    const int length = m_pText->length();
    if (length == 0 || rc.isEmpty()) return 0;

    // The page starts are kept while the rectangle and the resolution stay the same.
    SPageStarts& known = m_pageStarts;
    // An empty list also counts as unknown, so a layout that gave no page is tried again at the
    // next call.
    if (!(known.twips == twips) || known.dpiX != dpiX || known.dpiY != dpiY || known.starts.empty()) {
        known = SPageStarts{twips, dpiX, dpiY, {}};
        // Pages until the text is consumed; a page that takes nothing ends the layout.
        for (int pos = 0; pos < length;) {
            // Without an output context this only measures, returning where the next page begins.
            // For a length of 5000 and results 2100, 4300 and 5000, starts becomes 0, 2100, 4300:
            // three pages.
            const int next = m_pText->formatRange(printerIC, nullptr, twips, pos);
            // Without this stop, a position that does not advance would repeat forever. The pages
            // found so far are kept and counted.
            if (next <= pos) {
                VXLogPPWarnF("DrawMultiPage - Page: %d takes no text at %d of %d; the rest is not printed",
                             static_cast<int>(known.starts.size()) + 1, pos, length);
                break;
            }
            known.starts.push_back(pos);
            pos = next;
        }
    }
    const int pages = static_cast<int>(known.starts.size());
    // A page out of range draws nothing, yet the count is still returned.
    if (!measureOnly && page >= 0 && page < pages) {
        const double scale = &out == &printerIC ? 1.0 : zoom * 0.5;
        // Preview at zoom 2.0 on a 96 dpi screen for a 600 dpi printer: 2.0 * 0.5 * 96 / 600 =
        // 0.16, so 5100 printer pixels cover 816 on the screen.
        const double sx = scale * out.dpiX() / dpiX;
        const double sy = scale * out.dpiY() / dpiY;
        const int from = known.starts[static_cast<std::size_t>(page)];
        int to = 0;
        if (&out == &printerIC) {
            to = m_pText->formatRange(printerIC, &out, twips, from);
        } else {
            ScopedScale mapping(out, sx, sy);
            to = m_pText->formatRange(printerIC, &out, twips, from);
        }
        VXLogPPDebugF("DrawMultiPage - Page: %d From %d To %d; Draw: 1", page + 1, from, to);
    }
    return pages;
}

// Draws a single range from position 0, and text that does not fit is not carried on to another
// page. True means the RTF was read, not that text was drawn.
bool CRTFPrintHandler::DrawStationeryRtf(gfx::DC& out, gfx::DC& printerIC, float zoom, const gfx::Rect& rc) {
    if (!LoadText()) return false;
    const int dpiX = std::max(1, printerIC.dpiX());
    const int dpiY = std::max(1, printerIC.dpiY());
    double sx = 0, sy = 0;
    if (&out == &printerIC) {
        // Slightly enlarged in print, more on an axis the printer prints to the edge of.
        sx = 1.02 + (printerIC.deviceCaps(gfx::caps::kPhysicalOffsetX) == 0 ? 0.04 : 0.0);
        // The axes are judged separately: an offset of 0 on one axis alone gives 1.06 there and
        // 1.02 on the other.
        sy = 1.02 + (printerIC.deviceCaps(gfx::caps::kPhysicalOffsetY) == 0 ? 0.04 : 0.0);
    } else {
        sx = zoom / 1.88 * out.dpiX() / dpiX;
        sy = zoom / 1.88 * out.dpiY() / dpiY;
    }
    ScopedScale mapping(out, sx, sy);
    m_pText->formatRange(printerIC, &out, ToTwips(rc, dpiX, dpiY), 0);
    return true;
}

bool CRTFPrintHandler::DrawStationery(gfx::DC& out, gfx::DC& ref, float zoom,
                                      const SStationeryRecord& stationery) {
    if (stationery.type != CStationery::kRawData || stationery.data.empty()) return false;
    // One handler keeps the stationery read last: every page of a print draws the same one.
    static CRTFPrintHandler* s_handler = nullptr;
    // The handler holds just a pointer to its RTF, so the bytes are copied here, where they
    // outlive the caller's record.
    static std::vector<std::uint8_t> s_bytes;
    if (!s_handler) s_handler = new CRTFPrintHandler();
    // Contents are compared, not addresses, so an equal record held elsewhere reuses the loaded
    // text. The copy must precede SetRtfText, since the assignment can move the buffer the handler
    // points into.
    if (s_bytes != stationery.data) {
        s_bytes = stationery.data;
        s_handler->SetRtfText(reinterpret_cast<const char*>(s_bytes.data()),
                              static_cast<int>(s_bytes.size()));
        s_handler->SetStationeryMode(true);
    }
    const int offX = ref.deviceCaps(gfx::caps::kPhysicalOffsetX);
    const int offY = ref.deviceCaps(gfx::caps::kPhysicalOffsetY);
    const int width = ref.deviceCaps(gfx::caps::kHorzRes);
    const int height = ref.deviceCaps(gfx::caps::kVertRes);
    // A preview gets the whole paper, taking the unprintable margin as equal on both sides: 4800
    // printable pixels with an offset of 150 make 5100.
    const gfx::Rect area =
        &out == &ref ? gfx::Rect{0, 0, width, height} : gfx::Rect{0, 0, width + 2 * offX, height + 2 * offY};
    return s_handler->DrawStationeryRtf(out, ref, zoom, area);
}

void CRTFPrintHandler::RegisterAsCoverPart() {
    // The setup argument goes unused because the part finds its own through CurrentPrintSetups. An
    // empty text makes the part's Paginate return 0.
    CTXAndCoverPrintHandler::SetCoverPartFactory(
        [](CTxPS* /*setup*/, const std::string& rtf) -> std::unique_ptr<CPreviewHandler> {
            // The text belongs to the transcript's aux data, which outlives the print.
            auto part = std::make_unique<CRTFPrintHandler>();
            part->SetPrintKind(7);
            part->SetRtfText(rtf.data(), static_cast<int>(rtf.size()));
            return part;
        });
}
