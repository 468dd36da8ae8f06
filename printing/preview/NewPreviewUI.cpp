/*
 * Shows a print handler's pages in a scrolling window and prints them to a printer or to a PDF,
 * with a single handler pointer and page count serving both jobs. ShowPreview attaches the handler
 * to the default printer's context, sets the zoom, paginates, builds the designation map and goes
 * to a page; every later page turn, zoom or refresh ends in RecalcLayout, which measures the
 * paper, paginates again and places the canvas. Painting is split: this window draws the
 * surroundings, and the canvas calls back into renderCanvas for the page itself. Print may run
 * with or without the window; it borrows the handler, lays it out on the chosen printer's context
 * and, if a preview is open, lays it out for the preview again afterwards. Page indexes count from
 * 0, while the page arguments of the print engine count from 1.
 */
#include "printing/preview/NewPreviewUI.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "controllers/core/AppManager.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "pdf/PdfPrinter.h"
#include "platform/gfx/PrintContext.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/print/PrintDialog.h"
#include "platform/ui/print/Printers.h"
#include "printing/BasePrintHandler.h"
#include "printing/PrintUtil.h"
#include "printing/preview/PreviewStatusBar.h"
#include "printing/preview/PreviewToolbar.h"
#include "printstyles/BasePS.h"
#include "printstyles/ThemeEvent.h"
#include "printstyles/TxPS.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace mb = plat::msgbox;

namespace {

constexpr int kNotGiven = 0xFFFF;
constexpr int kPageSetupCode = 21;
// These ids serve twice: as the toolbar buttons that EnableNavigation switches and as the commands
// that OnPreviewCommand receives.
constexpr int kFirstPage = 53;
constexpr int kPreviousPage = 54;
constexpr int kNextPage = 55;
constexpr int kLastPage = 56;

// The page-setup event category of a print type; 0 for a type without one.
int pageSetupCategory(int printType) {
    switch (printType) {
        case 1:
        case 14:
        case 16:
            return 14100;
        case 2:
        case 15:
        case 17:
            return 14200;
        case 3:
            return 14300;
        case 5:
            return 14400;
        case 6:
            return 14500;
        case 7:
            return 14600;
        case 24:
            return 15500;
        case 25:
            return 16000;
        default:
            return 0;
    }
}

}  // namespace

CNewPreviewUI::CNewPreviewUI(CPreviewToolbarVX* toolbar, CPreviewStatusBar* statusBar, ui::Window* parent)
    : Window(nullptr), m_pToolbar(toolbar), m_pStatusBar(statusBar), m_hParent(parent) {
    for (const int category : {14100, 14200}) {
        // The check keeps a pair that already has a producer from being registered again.
        if (!IsProduced(category, kPageSetupCode)) RegisterProducer(category, kPageSetupCode);
    }
}

CNewPreviewUI::~CNewPreviewUI() {
    // The canvas goes before destroy(), because it was made with this window as its parent and its
    // renderer.
    m_pCanvas.reset();
    m_pHandler = nullptr;
    destroy();
}

void CNewPreviewUI::SetOwner(ui::Window* parent, std::function<void()> onClose) {
    m_hParent = parent;
    m_onClose = std::move(onClose);
}

// Layout ---------------------------------------------------------------------------------------

int CNewPreviewUI::CurrentZoomPercent() const {
    // A zoom factor of 2.0 is 100 percent, so percent is the factor times 50: the initial 1.50075
    // gives 75.0375, cut to 75. The cast truncates, which is why factors are set slightly above
    // the exact value.
    return static_cast<int>(m_fZoom * 50.0f);
}

// Writes the zoom into the handler's print setup, from where ShowPreview takes it the next time. A
// handler without a setup does not keep its zoom.
void CNewPreviewUI::StoreZoomPercent() {
    if (m_pHandler == nullptr) return;
    if (CBasePS* setup = m_pHandler->GetPrintSetup()) setup->m_nZoomPercent = CurrentZoomPercent();
}

// The screen context may be null, as when Print counts pages without a window. m_pHandler must be
// set, since it is not checked here.
int CNewPreviewUI::Paginate(gfx::DC* screen, gfx::DC& printerIC) {
    return m_pHandler->Paginate(m_hParent, screen, printerIC, GetDuplexMode() != 0);
}

void CNewPreviewUI::RecalcLayout() {
    // The flag stops a nested call while the layout is being changed. Without a handler, window or
    // printer context there is nothing to measure, so SetZoomPercent then only changes m_fZoom.
    if (m_bInRecalc || m_pHandler == nullptr || !isCreated() || !m_hPrinterIC) return;
    m_bInRecalc = true;
    StoreZoomPercent();

    gfx::DC screen = measuringDC();
    gfx::Rect paper;
    gfx::Point margin;
    CPrintUtil::GetPreviewPaperRect(screen, *m_hPrinterIC, m_fZoom, &paper, &margin);
    const gfx::Rect client = clientRect();
    const ui::ScrollBarMetrics bars = ui::scrollBarMetrics();
    // The 32 is a margin of 16 on either side of the page. With a bar of 17, paper 1000 high and a
    // client area of 600, the range is 17 + 1000 - 600 + 32 = 449; a negative result means that
    // the page fits and becomes 0.
    m_nVScrollRange = std::max(0, bars.horizontalHeight + paper.height() - client.height() + 32);
    m_nHScrollRange = std::max(0, bars.verticalWidth + paper.width() - client.width() + 32);
    // Each recalculation goes back to the top left corner. The canvas is placed below at the
    // unscrolled m_rcPage, so positions other than 0 would not agree with it.
    m_nVScrollPos = m_nHScrollPos = 0;
    setScrollInfo(ui::ScrollBar::Vertical, ui::ScrollInfo{0, m_nVScrollRange, 0, 0});
    setScrollInfo(ui::ScrollBar::Horizontal, ui::ScrollInfo{0, m_nHScrollRange, 0, 0});

    // A page that scrolls starts 16 below the edge, and one that fits is centred: paper 500 high
    // in a client area of 600 starts at 50. The same holds across.
    const int top = m_nVScrollRange > 0 ? 16 : (client.height() - paper.height()) / 2;
    const int left = m_nHScrollRange > 0 ? 16 : (client.width() - paper.width()) / 2;
    // Kept without the scroll offset; DrawBackground subtracts the positions itself.
    m_rcPage = gfx::Rect{left, top, left + paper.width(), top + paper.height()};
    m_rcPrintable = gfx::Rect{m_rcPage.left + margin.x, m_rcPage.top + margin.y, m_rcPage.right - margin.x,
                              m_rcPage.bottom - margin.y};

    if (m_pToolbar) m_pToolbar->ShowZoomPercent(static_cast<int>(m_fZoom * 100.0f * 0.5f));
    m_pHandler->SetZoom(m_fZoom);
    m_nPageCount = Paginate(&screen, *m_hPrinterIC);

    if (m_hParent) m_hParent->invalidate();
    invalidate();
    if (m_pCanvas) {
        m_pCanvas->moveWindow(m_rcPage);
        // Relative to the canvas, whose origin is the corner of the page, unlike m_rcPrintable,
        // which is relative to this window.
        m_pCanvas->setPrintableRect(
            gfx::Rect{margin.x, margin.y, paper.width() - margin.x, paper.height() - margin.y});
        m_pCanvas->show();
        m_pCanvas->invalidate();
    }
    m_bInRecalc = false;
}

void CNewPreviewUI::SetZoomPercent(int percent) {
    if (percent == 0) percent = 75;
    if (percent < 25) percent = 25;
    // The added 0.001 keeps float rounding from costing a percent when CurrentZoomPercent
    // truncates. 75 becomes 1.501, which reads back as 75.05 and so as 75.
    m_fZoom = static_cast<float>(percent) * 2.0f / 100.0f + 0.001f;
    RecalcLayout();
}

void CNewPreviewUI::SetZoomEnabled(bool enabled) {
    // The zoom goes to 100 percent in both cases, also when the box is being enabled.
    SetZoomPercent(100);
    if (m_pToolbar) m_pToolbar->EnableButton(CPreviewToolbarVX::kZoomBoxId, enabled);
}

// Showing --------------------------------------------------------------------------------------

int CNewPreviewUI::ShowPreview(const gfx::Rect& rect, CPreviewHandler* handler, int startPage,
                               ui::Window* windowToHide) {
    // Another handler's preview is ended without notifying the owner, because the window stays in
    // use. This also drops the printer context, so a new one is fetched below.
    if (m_pHandler != nullptr && m_pHandler != handler) ClosePreview(false);
    m_pHandler = handler;
    m_pAuxShared = handler->CopyAuxShared();

    if (!isCreated()) {
        if (windowToHide) windowToHide->hide();
        setParent(m_hParent);
        create(ui::WindowKind::Child, rect, "PrintPreview");
        setScrollBarStyle(true, true);
        show();
    }
    if (!m_hPrinterIC) {
        m_hPrinterIC = GetDefaultPrinterIC(m_hParent, nullptr, this);
        if (!m_hPrinterIC) {
            ShowPrinterError(m_hParent);
            return -1;
        }
    }
    if (!m_pCanvas) {
        m_pCanvas = std::make_unique<ui::PageCanvas>(this);
        // A small place outside the client area, where the canvas waits until RecalcLayout moves
        // it onto the page.
        m_pCanvas->createCanvas(gfx::Rect{-10, -10, -5, -5});
        m_pCanvas->setRenderer(this);
    }

    gfx::DC screen = measuringDC();
    handler->Attach(m_hParent, m_hPrinterIC.get(), this);
    print::PrintRequest dialog;
    InitPrintDlg(dialog);
    if (CBasePS* setup = handler->GetPrintSetup()) {
        // This already paginates through RecalcLayout, so the count below is made only if that
        // left it at 0. The handler must be attached and the canvas created by now.
        SetZoomPercent(setup->m_nZoomPercent);
    } else {
        SetZoomPercent(0);
    }
    if (m_nPageCount == 0) m_nPageCount = Paginate(&screen, *m_hPrinterIC);
    dialog.minPage = handler->GetFirstPageNumber();
    dialog.maxPage = handler->GetLastPageNumber(m_nPageCount);
    DoPrintDlg(m_hParent, &dialog, true);
    // While the flag is set DrawBackground paints nothing, so no paint sees a half-finished
    // layout. The pages are counted again because the dialog call above comes after the first
    // count.
    m_bInLayout = true;
    m_nPageCount = Paginate(&screen, *m_hPrinterIC);
    BuildDesignationPageMap();
    m_nMappedPageCount = static_cast<int>(m_pageMap.size());
    m_bInLayout = false;

    if (m_nPageCount == 0) {
        ui::messageBox("Nothing to preview.", RqxGetAppName(), mb::MB_OK | mb::MB_ICONINFORMATION);
        ClosePreview(true);
        return 0;
    }

    // startPage is an index from 0. The search begins after the index it is given, so one less is
    // passed: 0 searches from -1 and finds page 0, or in designation mode the first mapped page.
    const int first = FindMappedPage(startPage - 1, false);
    if (IsDesignationMode() && m_pageMap.empty()) {
        // With the mode on but nothing selected, -1 makes renderCanvas draw no page.
        m_nCurrentPage = -1;
        EnableNavigation(false, false, false, false);
    } else {
        GoToPage(first, true);
    }

    // The callback holds this object, so ClosePreview takes it back from the handler.
    handler->SetRefresh([this] { RefreshPreview(); });
    if (m_hParent) m_hParent->setFocus();
    if (m_pToolbar) {
        m_pToolbar->SetZoomAvailable(handler->CanZoom());
        m_pToolbar->SetBestFitState(handler->IsBestFit());
    }
    return 1;
}

// Ends the preview but leaves the window and canvas in place; without a handler they draw nothing.
// The owner's callback comes last, when the handler and the printer context have already been let
// go.
void CNewPreviewUI::ClosePreview(bool notify) {
    if (m_pHandler) {
        m_pHandler->SetRefresh({});
        m_pHandler = nullptr;
    }
    m_hPrinterIC.reset();
    if (notify && m_onClose) m_onClose();
}

bool CNewPreviewUI::IsDesignationMode() const {
    // Without designation ranges nothing could be shown or printed: the mode waits for ranges.
    if (m_ranges.empty() || m_pHandler == nullptr || m_pHandler->GetPrintType() != 1) return false;
    // The checked cast matters beyond this method: BuildDesignationPageMap relies on it for its
    // static_cast. The answer is worked out afresh on each call, whereas m_pageMap is not, so a
    // changed setup or new ranges need the map rebuilt.
    const auto* setup = dynamic_cast<const CTxPS*>(m_pHandler->GetPrintSetup());
    return setup != nullptr && setup->m_bPrintDesignationPagesOnly;
}

// Maps the index of each selected page to its running number from 1. With ranges 3 to 5 and 5 to 6
// in a document of 10 pages, the last 2 of them a word index, pages 3, 4, 5 and 6 get 1 to 4 and
// pages 8 and 9 get 5 and 6. Call it after Paginate, since the word index is located from the end
// of m_nPageCount.
void CNewPreviewUI::BuildDesignationPageMap() {
    m_pageMap.clear();
    if (!IsDesignationMode()) return;
    const auto* setup = static_cast<const CTxPS*>(m_pHandler->GetPrintSetup());
    std::vector<int> selected;
    const bool all = setup->GetDesignationTypes(selected);
    // The set merges overlapping ranges and sorts the pages, so a page is numbered once and in
    // document order.
    std::set<std::uint16_t> pages;
    for (const SDesignationRange& range : m_ranges) {
        if (!all && std::find(selected.begin(), selected.end(), range.id) == selected.end()) continue;
        // The int counter lets the loop end even when last is 65535, where a 16-bit one would wrap
        // round.
        for (int page = range.first; page <= range.last; ++page)
            pages.insert(static_cast<std::uint16_t>(page));
    }
    // A word index alone is not numbered: with no selected page the map stays empty, which callers
    // take as nothing to show.
    if (pages.empty()) return;
    int number = 1;
    for (const std::uint16_t page : pages) m_pageMap[page] = number++;
    const int wordIndex = m_pHandler->GetWordIndexPageCount();
    for (int page = m_nPageCount - wordIndex; wordIndex > 0 && page < m_nPageCount; ++page)
        m_pageMap[static_cast<std::uint16_t>(page)] = number++;
}

// Returns the next page to show after index, or before it when going backward. In designation mode
// it also sets m_nCurrentMappedPage, which GoToPage reads for the status bar and the buttons, so
// call it first.
int CNewPreviewUI::FindMappedPage(int index, bool backward) {
    // Not limited to the document: GoToPage clamps the result, and going back from page 0 gives
    // -1, which OnPreviewCommand ignores.
    if (!IsDesignationMode()) return backward ? index - 1 : index + 1;
    if (m_pageMap.empty()) return -1;
    if (backward) {
        for (int page = index - 1; page >= 0; --page) {
            const auto it = m_pageMap.find(static_cast<std::uint16_t>(page));
            if (it != m_pageMap.end()) {
                m_nCurrentMappedPage = it->second;
                return page;
            }
        }
    } else {
        for (int page = index + 1; page <= m_nPageCount - 1; ++page) {
            const auto it = m_pageMap.find(static_cast<std::uint16_t>(page));
            if (it != m_pageMap.end()) {
                m_nCurrentMappedPage = it->second;
                return page;
            }
        }
    }
    // No mapped page lies in that direction, so the result falls back to page 0 with number 1.
    m_nCurrentMappedPage = 1;
    return 0;
}

void CNewPreviewUI::EnableNavigation(bool first, bool previous, bool next, bool last) {
    if (!m_pToolbar) return;
    m_pToolbar->EnableButton(kFirstPage, first);
    m_pToolbar->EnableButton(kPreviousPage, previous);
    m_pToolbar->EnableButton(kNextPage, next);
    m_pToolbar->EnableButton(kLastPage, last);
}

void CNewPreviewUI::GoToPage(int index, bool force) {
    if (m_pHandler == nullptr) return;
    // The inner max keeps the upper bound from falling below 0 for an empty document, as
    // std::clamp requires.
    index = std::clamp(index, 0, std::max(m_nPageCount - 1, 0));
    // Callers pass force when the layout may have changed under an unchanged index.
    if (index == m_nCurrentPage && !force) return;
    m_nCurrentPage = index;
    invalidate();

    const bool designation = IsDesignationMode();
    bool atFirst = index == 0;
    if (designation) {
        // First means that no mapped page lies before this one: with pages 3 to 6 mapped, index 3
        // is the first although it is not 0.
        atFirst = std::none_of(m_pageMap.begin(), m_pageMap.end(),
                               [index](const auto& entry) { return entry.first < index; });
    }
    const bool atLast =
        index == m_nPageCount - 1 || (designation && m_nCurrentMappedPage >= m_nMappedPageCount);
    EnableNavigation(!atFirst, !atFirst, !atLast, !atLast);

    if (m_pStatusBar) {
        if (designation) {
            m_pStatusBar->SetPageText(m_nCurrentMappedPage, m_nCurrentMappedPage, m_nMappedPageCount);
        } else {
            m_pStatusBar->SetPageText(m_pHandler->GetSheetPageNumber(index), index + 1, m_nPageCount);
        }
    }
    if (m_hPrinterIC) m_pHandler->PreparePage(nullptr, index, 1, m_bPrinterPortrait);
    // Also scrolls the new page back to its top left corner.
    RecalcLayout();
}

void CNewPreviewUI::RefreshPreview() {
    if (!isCreated() || m_pHandler == nullptr || !m_hPrinterIC) return;
    // The order matters: the old layout is dropped, the handler attached and the pages counted
    // before the map is built from that count.
    m_pHandler->ResetLayout();
    m_pHandler->Attach(m_hParent, m_hPrinterIC.get(), this);
    gfx::DC screen = measuringDC();
    m_nPageCount = Paginate(&screen, *m_hPrinterIC);
    BuildDesignationPageMap();
    m_nMappedPageCount = static_cast<int>(m_pageMap.size());
    int page = m_nCurrentPage;
    if (IsDesignationMode()) {
        // The old page may no longer be among the selected ones, so designation mode starts again
        // at its first page. If the map is empty, the -1 stays and no page is drawn.
        m_nCurrentPage = -1;
        page = FindMappedPage(-1, false);
    }
    if (IsDesignationMode() && m_pageMap.empty()) {
        EnableNavigation(false, false, false, false);
    } else {
        GoToPage(page, true);
    }
    if (auto* setup = dynamic_cast<CTxPS*>(m_pHandler->GetPrintSetup())) {
        // A condensed setup goes by its own designation setting, any other by whether a left or
        // right designation margin is set. Either one locks the zoom box, with the zoom at 100
        // percent.
        const bool margins = setup->m_nCondensed
                                 ? setup->m_nPrintDesignationsCondensed != 0
                                 : setup->m_nDesignsLeftMargin || setup->m_nDesignsRightMargin;
        SetZoomEnabled(!margins);
    } else if (m_pHandler->GetPrintSetup()) {
        SetZoomEnabled(true);
    }
}

// Commands -------------------------------------------------------------------------------------

void CNewPreviewUI::FirePageSetup() {
    // The event hands over the handler, so its setup must hold the current zoom before Fire.
    // m_pHandler is not checked here; OnPreviewCommand has already done so.
    StoreZoomPercent();
    const int type = m_pHandler->GetPrintType();
    const int category = pageSetupCategory(type);
    if (category == 0) {
        VXLogPPErrorF("UNIMPLEMENTED CODE section.\nFile: %s\nLine: %d\n", "newPrevwui", 1445);
        return;
    }
    CPageSetupEvent event(category, kPageSetupCode, m_pHandler);
    Fire(&event);
}

void CNewPreviewUI::OnPreviewCommand(int id) {
    setFocus();
    // Closing works without a handler too, so that the owner is still notified.
    if (m_pHandler == nullptr && id != 52) return;
    switch (id) {
        case 50:
            Print(m_pHandler, kNotGiven, kNotGiven, 1, false, nullptr, false, false);
            break;
        case 51:
            FirePageSetup();
            break;
        case 52:
            ClosePreview(true);
            break;
        case kFirstPage:
        case kPreviousPage:
        case kNextPage:
        case kLastPage: {
            // First and last search inward from just outside the document, from -1 and from
            // m_nPageCount, so designation mode lands on the outermost mapped pages.
            const int target = id == kFirstPage      ? FindMappedPage(-1, false)
                               : id == kPreviousPage ? FindMappedPage(m_nCurrentPage, true)
                               : id == kNextPage     ? FindMappedPage(m_nCurrentPage, false)
                                                     : FindMappedPage(m_nPageCount, true);
            if (target >= 0) GoToPage(target, false);
            break;
        }
        case 60: {
            if (!m_pToolbar) break;
            // atoi stops at the first character that is not a digit, so "150%" gives 150, and text
            // without a leading number gives 0 and is ignored.
            const int value = std::atoi(m_pToolbar->GetZoomBox().text().c_str());
            const int current = CurrentZoomPercent();
            if (value <= 0 || value == current) break;
            const float old = m_fZoom;
            m_fZoom = static_cast<float>(value) * 2.0f / 100.0f + 0.001f;
            // The handler gets the relative change, so the old factor is kept until here: from 75
            // to 150 percent it is (3.001 - 1.501) / 1.501, about 1.
            m_pHandler->ScaleZoom((m_fZoom - old) / old);
            RecalcLayout();
            break;
        }
        case 5000:
            // The handler does this zooming itself. m_fZoom and the size of the paper stay as they
            // are, so repainting is enough and no new layout is made.
            m_pHandler->ZoomIn();
            invalidate();
            if (m_pCanvas) m_pCanvas->invalidate();
            break;
        case 5001:
            m_pHandler->ZoomOut();
            invalidate();
            if (m_pCanvas) m_pCanvas->invalidate();
            break;
        case 5002:
            m_pHandler->BestFit();
            invalidate();
            if (m_pCanvas) m_pCanvas->invalidate();
            if (m_pToolbar) m_pToolbar->SetBestFitState(m_pHandler->IsBestFit());
            break;
        default:
            break;
    }
}

// Scrolling ------------------------------------------------------------------------------------

void CNewPreviewUI::Scroll(ui::ScrollBar bar, int code, int pos) {
    const bool vertical = bar == ui::ScrollBar::Vertical;
    const int line = vertical ? 16 : 32;
    const gfx::Rect client = clientRect();
    const int page = vertical ? client.height() : client.width();
    const int range = vertical ? m_nVScrollRange : m_nHScrollRange;
    // A reference, so that the assignment at the end updates the member of the chosen direction.
    int& position = vertical ? m_nVScrollPos : m_nHScrollPos;
    int next = position;
    switch (code) {
        case ui::sb::kLineUp:
            next -= line;
            break;
        case ui::sb::kLineDown:
            next += line;
            break;
        case ui::sb::kPageUp:
            next -= page;
            break;
        case ui::sb::kPageDown:
            next += page;
            break;
        case ui::sb::kThumbPosition:
        case ui::sb::kThumbTrack:
            next = pos;
            break;
        default:
            break;
    }
    next = std::clamp(next, 0, range);
    const int delta = next - position;
    // At either end of the range nothing moves, so neither the window nor the bar is touched.
    if (delta == 0) return;
    if (vertical) {
        scrollWindow(0, -delta);
    } else {
        scrollWindow(-delta, 0);
    }
    position = next;
    setScrollPos(bar, next);
}

void CNewPreviewUI::onVScroll(int code, int pos) {
    Scroll(ui::ScrollBar::Vertical, code, pos);
}

void CNewPreviewUI::onHScroll(int code, int pos) {
    Scroll(ui::ScrollBar::Horizontal, code, pos);
}

void CNewPreviewUI::ScrollStep(long, int, int code, int) {
    // Only the code is used. The position of 0 would matter only for a thumb code, which would go
    // to the top.
    Scroll(ui::ScrollBar::Vertical, code, 0);
}

bool CNewPreviewUI::onMouseWheel(int delta, gfx::Point, unsigned) {
    // Packs the delta into the high word, as in the Windows wheel message. Going through 16 bits
    // first keeps the sign from spreading: -120 becomes 0xFF88 and then 0xFF880000.
    HandleMouseWheel(0, static_cast<unsigned long>(static_cast<std::uint16_t>(delta)) << 16, 0);
    return true;
}

// Drawing --------------------------------------------------------------------------------------

void CNewPreviewUI::onPaint(gfx::DC& dc) {
    DrawBackground(dc);
}

void CNewPreviewUI::DrawBackground(gfx::DC& dc) {
    if (m_pHandler == nullptr || m_bInLayout) return;
    const gfx::Rect client = clientRect();
    gfx::Rect page = m_rcPage;
    page.offset(-m_nHScrollPos, -m_nVScrollPos);
    const gfx::Color grey = gfx::rgb(128, 128, 128);
    // Four strips around the page instead of one fill, so the area of the canvas is left alone.
    // The frame and shadow are painted over the grey and must come after it.
    dc.fillRect(gfx::Rect{client.left, client.top, client.right, page.top}, grey);
    dc.fillRect(gfx::Rect{client.left, page.bottom, client.right, client.bottom}, grey);
    dc.fillRect(gfx::Rect{client.left, page.top, page.left, page.bottom}, grey);
    dc.fillRect(gfx::Rect{page.right, page.top, client.right, page.bottom}, grey);
    const gfx::Color frame = gfx::rgb(0, 0, 127);
    dc.fillRect(gfx::Rect{page.left - 2, page.top - 2, page.right + 2, page.top}, frame);
    dc.fillRect(gfx::Rect{page.left - 2, page.bottom, page.right + 2, page.bottom + 2}, frame);
    dc.fillRect(gfx::Rect{page.left - 2, page.top, page.left, page.bottom}, frame);
    dc.fillRect(gfx::Rect{page.right, page.top, page.right + 2, page.bottom}, frame);
    const gfx::Color shadow = gfx::rgb(0, 0, 0);
    // The frame takes the 2 pixels next to the page and the shadow the 2 beyond, on the right and
    // below only: for page.right 500, the frame covers 500 to 502 and the shadow 502 to 504.
    dc.fillRect(gfx::Rect{page.right + 2, page.top, page.right + 4, page.bottom + 4}, shadow);
    dc.fillRect(gfx::Rect{page.left, page.bottom + 2, page.right + 4, page.bottom + 4}, shadow);
    if (m_pHandler->CanZoom() && m_pToolbar) m_pToolbar->SetBestFitState(m_pHandler->IsBestFit());
}

void CNewPreviewUI::renderCanvas(gfx::DC& dc) {
    if (m_pHandler == nullptr || !m_hPrinterIC || m_nCurrentPage < 0) return;
    try {
        const int origin[2] = {0, 0};
        m_pHandler->SetPreviewOffset(origin);
        // With duplex on, odd indexes are the backs of sheets: index 1, the second page, is the
        // back of the first sheet.
        const bool back = GetDuplexMode() != 0 && (m_nCurrentPage % 2) == 1;
        // A requested prepass draws the page once into memory before the real drawing. Clearing
        // the flag keeps later paints from repeating it.
        if (m_pHandler->NeedsPrepass()) {
            gfx::DC prepass = m_pCanvas->memoryDC();
            m_pHandler->OnDrawPage(prepass, *m_hPrinterIC, m_nCurrentPage, m_fZoom, back, 1);
            m_pHandler->SetNeedsPrepass(false);
        }
        m_pAuxShared = m_pHandler->CopyAuxShared();
        m_pHandler->OnDrawPage(dc, *m_hPrinterIC, m_nCurrentPage, m_fZoom, back, 1);
    } catch (CVXException* e) {
        char text[1024] = "";
        e->GetErrorMessage(text, sizeof text);
        VXLogPPError(text);
        ui::messageBox(text, RqxGetAppName(), mb::MB_OK | mb::MB_ICONERROR);
        // The exception is thrown as a pointer and is released here, after its text has been
        // copied and shown.
        e->Delete();
    } catch (...) {
        VXLogPPError("Unexpected unknown exception during print preview");
        ui::messageBox("Unexpected unknown exception during print preview", RqxGetAppName(),
                       mb::MB_OK | mb::MB_ICONERROR);
    }
}

// Printing -------------------------------------------------------------------------------------

int CNewPreviewUI::StartPrintJob(gfx::PrintContext* dc, gfx::DocInfo& doc, int& cancelled) {
    m_hDC = dc;
    return CPrintEngine::StartPrintJob(dc, doc, cancelled);
}

// Page numbers from the engine start at 1, so page 4 is looked up as index 3. Returning 0 skips a
// page that is not designated without calling the engine.
int CNewPreviewUI::PrintBandedPage(int page, int backPage, long total, long& pagesDone, int option) {
    if (IsDesignationMode()) {
        const int index = page - 1;
        const int wordIndex = m_pHandler->GetWordIndexPageCount();
        // Print builds the map before it lays the pages out on the chosen printer, so the word
        // index pages are recognised from the current count and not from the map.
        const bool trailing = wordIndex > 0 && index >= m_nPageCount - wordIndex;
        if (!trailing && !m_pageMap.count(static_cast<std::uint16_t>(index))) return 0;
    }
    return CPrintEngine::PrintBandedPage(page, backPage, total, pagesDone, option);
}

void CNewPreviewUI::PreparePage(gfx::PrintContext* dc, int index, int option) {
    m_pHandler->PreparePage(dc, index, option, m_bPrinterPortrait);
}

bool CNewPreviewUI::DrawPage(gfx::PrintContext* dc, int index, int backPage, int option) {
    // 2.0 is the factor for 100 percent; the zoom of the preview does not affect printing. The
    // printer's context serves both for drawing and for measuring.
    return m_pHandler->OnDrawPage(*dc, *dc, index, 2.0f, backPage != 0, option);
}

std::string CNewPreviewUI::ProposedPdfName(CPreviewHandler& handler) {
    const int type = handler.GetPrintType();
    std::string name = type == 25  ? "Witness Certificate"
                       : type == 6 ? "Errata Sheet"
                                   : handler.GetDocumentTitle();
    for (char& c : name) {
        // Replaces characters that Windows does not accept in file names, along with tabs and line
        // breaks: "A: 1/2" becomes "A_ 1_2".
        if (std::string_view("<>:\"/\\|*?\t\r\n").find(c) != std::string_view::npos) c = '_';
    }
    return name;
}

std::unique_ptr<CPdfPrinter> CNewPreviewUI::CreatePdfPrinter(
    const std::string& printerName, std::function<bool(std::unique_ptr<gfx::PrintContext>&)> pages) {
    return std::make_unique<CPdfPrinter>(printerName, kPdfProfileName, std::move(pages));
}

bool CNewPreviewUI::PrintToPdf(CPreviewHandler* handler, print::PrintRequest& dialog) {
    // Without a chosen page range, the flag is missing and the whole numbered range is taken.
    if (!(dialog.flags & print::pd::kPageNums)) {
        dialog.fromPage = dialog.minPage;
        dialog.toPage = dialog.maxPage;
    }
    m_nFirstPage = dialog.fromPage;
    m_nLastPage = dialog.toPage;
    m_nStoredFlags = dialog.flags;
    // Called back by the PDF printer with its context, which is lent to a nested Print and moved
    // back afterwards. As a batch print with a context, that call shows no dialog; it reaches
    // PrintPages only if IsToPdfPrinter() answers false by then.
    auto pages = [this, handler](std::unique_ptr<gfx::PrintContext>& dc) {
        print::PrintRequest request;
        FillPdfPrintRequest(request, std::move(dc));
        const bool printed =
            Print(handler, request.fromPage, request.toPage, 0, true, &request, false, false);
        dc = std::move(request.dc);
        return printed;
    };
    std::unique_ptr<CPdfPrinter> pdf = CreatePdfPrinter(print::pdfPrinterName(), pages);
    // abs makes the count right for a reversed range as well: 3 to 7 and 7 to 3 both give 5.
    pdf->SetPageCount(static_cast<unsigned>(std::abs(dialog.toPage - dialog.fromPage) + 1));
    if (!pdf->PromptForOutputPath(ProposedPdfName(*handler), m_hParent)) return false;
    const bool printed = pdf->Print();
    if (printed && OffersPdfDisplay()) pdf->DisplayPdf();
    return printed;
}

bool CNewPreviewUI::Print(CPreviewHandler* handler, int fromPage, int toPage, int selectPages,
                          bool batchPrinting, print::PrintRequest* printDialog, bool noSelectPrinter,
                          bool startAndEndJob) {
    // An object that already has a handler, as during a preview, prints only that one.
    if (m_pHandler != nullptr && m_pHandler != handler) {
        VXLogPPError("Handler mismatch");
        return false;
    }
    CPreviewHandler* const previous = m_pHandler;
    m_pHandler = handler;
    m_pAuxShared = handler->CopyAuxShared();
    // The previous handler comes back on every way out.
    struct Restore {
        CNewPreviewUI& self;
        CPreviewHandler* previous;
        ~Restore() { self.m_pHandler = previous; }
    } restore{*this, previous};

    if (!handler->InitPrint()) {
        VXLogPPError("Failed to InitPrint");
        return false;
    }
    bool noPrinter = false;
    // With a window the preview has already counted the pages. Without one they are counted on the
    // default printer, so that the dialog can offer a page range.
    if (!isCreated()) {
        if (std::unique_ptr<gfx::DC> ic = GetDefaultPrinterIC(m_hParent, nullptr, this)) {
            handler->Attach(m_hParent, ic.get(), this);
            m_nPageCount = Paginate(nullptr, *ic);
        } else {
            m_nPageCount = 0;
            noPrinter = true;
        }
    }
    BuildDesignationPageMap();

    print::PrintRequest local;
    print::PrintRequest* dialog = printDialog != nullptr ? printDialog : &local;
    if (!batchPrinting) InitPrintDlg(*dialog);
    dialog->minPage = handler->GetFirstPageNumber();
    dialog->maxPage = handler->GetLastPageNumber(m_nPageCount);
    // A handler that answers fewer numbers than pages numbers its pages on; cover pages bear no
    // number.
    const int numbered = m_nPageCount - handler->GetCoverPageCount();
    // With 12 pages, 2 of them covers, and numbers from 1, a handler that answers 8 is raised to
    // 10 + 1 - 1 = 10.
    if (dialog->maxPage < numbered + dialog->minPage - 1) dialog->maxPage = numbered + dialog->minPage - 1;
    // One given end is enough for both to be taken over. The range takes effect only if kPageNums
    // is set, here through selectPages or already in the caller's request.
    if (fromPage != kNotGiven || toPage != kNotGiven) {
        if (selectPages) dialog->flags |= print::pd::kPageNums;
        dialog->fromPage = fromPage;
        dialog->toPage = toPage;
    }
    // Only a batch print that brings its own context skips the dialog call. Leaving here needs no
    // new preview layout, because an open preview has not been attached elsewhere yet.
    if (!((batchPrinting && dialog->dc) || DoPrintDlg(m_hParent, dialog, noSelectPrinter))) {
        VXLogPPDebug(
            "( bBatchPrinting && pPd->hDC ) || DoPrintDlg( m_hParent, pPd, bNoSelectPrinter ) ) not true");
        return false;
    }

    bool result = false;
    const bool toPdf = IsToPdfPrinter();
    if (!toPdf) {
        if (handler->HasAppendedWordIndex()) handler->SetNeedsPrepass(true);
        // Laid out on the chosen printer's own context, which the pages are drawn with.
        handler->Attach(m_hParent, dialog->dc.get(), this);
        m_nPageCount = Paginate(dialog->dc.get(), *dialog->dc);
    }
    // A print without pages would make an empty file or job and report it made: the user is told
    // instead. (Without a default printer the PDF printer's pages are counted as it prints.)
    if (m_nPageCount <= 0 && !(toPdf && noPrinter)) {
        VXLogPPWarnF("Nothing to print: %s has no pages", handler->GetDocumentTitle().c_str());
        ui::messageBox("Nothing to print: no page of \"" + handler->GetDocumentTitle() +
                           "\" could be laid out for printing.",
                       RqxGetAppName(), mb::MB_OK | mb::MB_ICONINFORMATION);
    } else if (toPdf) {
        result = PrintToPdf(handler, *dialog);
    } else {
        int first = 1;
        int last = m_nPageCount;
        if (dialog->flags & print::pd::kPageNums) {
            // Converts the numbers the user sees into indexes from 0, and adds 1 for the engine's
            // counting.
            first = handler->PageNumberToIndex(dialog->fromPage, true) + 1;
            last = handler->PageNumberToIndex(dialog->toPage, false) + 1;
        }
        dialog->fromPage = first;
        dialog->toPage = last;
        // A print of its own starts and ends its job; a batch print does so only when asked, which
        // lets several prints share one job.
        const int job = (!batchPrinting || startAndEndJob) ? 1 : 0;
        result = PrintPages(m_hParent, handler->GetDocumentTitle().c_str(), dialog->dc.get(), first, last,
                            job, job, 1) != 0;
        VXLogPPDebug((std::string("1st bRet: ") + (result ? "1" : "0")).c_str());
    }

    // Only the context of the local request is released here; a caller's request keeps its own.
    if (printDialog == nullptr && !batchPrinting) dialog->dc.reset();
    if (noPrinter) ShowPrinterError(m_hParent);
    // Printing attached the handler to another context and may have changed the page count, so an
    // open preview is laid out again on its own.
    if (isCreated() && m_hPrinterIC) {
        gfx::DC screen = measuringDC();
        handler->Attach(m_hParent, m_hPrinterIC.get(), this);
        m_nPageCount = Paginate(&screen, *m_hPrinterIC);
        invalidate();
    }
    return result;
}
