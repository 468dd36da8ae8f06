// The content-window operations of the document view: paging, fitting, zoom, go-to and the
// rejected operations.
#include <cmath>
#include <string>

#include "devkit/VXLogger.h"
#include "docview/content/PageMLDoc.h"
#include "docview/window/ViewerTechWnd.h"
#include "platform/msgbox/MessageBox.h"

namespace dv = plat::docview;

namespace {

// Callers pass their own __LINE__, so the report names the place of the failure and not this
// helper. As it does not return, checks that call it need no return of their own.
[[noreturn]] void raiseError(const char* error, const char* details, unsigned long line) {
    ThrowVXExceptionFn(0, error, details, "ViewerTechWnd", line, true);
}

}  // namespace

// Finds the annotation by walking the viewer's list from the beginning, brings its start to the
// top and selects it. The walk skips negative ids, so asking for one ends in the message box like
// any id that is not found.
void CViewerTechWnd::ScrollToAnnotation(long id) {
    CViewerTechApi::Enumerator walk(m_pViewer.get());
    dv::FoundAnnotation found;
    bool located = false;
    while (walk.Next(found)) {
        if (found.id == id) {
            located = true;
            break;
        }
    }
    if (!located) {
        const char* text =
            "The annotation you are seeking cannot be displayed.  This may be due to your display option settings.  "
            "In rare circumstances you may have multiple annotations beginning at the same location, or an "
            "annotation created in a previous version which rendered the document passage differently.";
        VXLogPPError(text);
        plat::msgbox::show(text, "", plat::msgbox::MB_OK);
        return;
    }
    ViewerGoTo(dv::kGoToTop, found.start);
    // While this flag is set, onSelectionChanged returns early, so the selection made here is not
    // reported as the user's.
    m_nFlags |= kProgramSelecting;
    CViewerTechApi(m_pViewer.get()).SelectPositions(found.start, found.end);
    m_nFlags &= ~kProgramSelecting;
}

void CViewerTechWnd::ScrollToExhibitLink(long) {
    ThrowNotImplemented("ScrollToExhibitLink");
}

// Shows and selects a stored location. A location that is not a native one is ignored without an
// error, while offsets outside the document body raise one.
void CViewerTechWnd::ScrollTo(std::shared_ptr<IContentLocation> location) {
    auto native = std::dynamic_pointer_cast<INativeLocation>(location);
    if (!native) return;
    const std::uint32_t start = native->GetStartOffset(), end = native->GetEndOffset();
    // A start before the body is rejected at once, without waiting for the document's end, which
    // the other checks need. With a body from 10 to 500, 20 to 600 is refused and 20 to 500 is
    // accepted. The two offsets are not compared with each other.
    bool invalid = start < GetBodyStart();
    if (!invalid) {
        WaitForDocumentEnd();
        invalid = start > m_nDocumentEnd || end < GetBodyStart() || end > m_nDocumentEnd;
    }
    if (invalid) raiseError("Invalid location information.", "", __LINE__);
    GotoPosition(start);
    SelectRange(start, end);
}

void CViewerTechWnd::PrevPage() {
    if (m_nCurrentPage < 2) raiseError("Cannot move to previous page, current page is 1.", "PrevPage()", __LINE__);
    GoToPage(m_nCurrentPage - 1);
}

void CViewerTechWnd::NextPage() {
    int count = 0;
    // The count is asked for on each call, so the limit follows the page list's present state.
    GetPageCount(count);
    if (m_nCurrentPage < count)
        GoToPage(m_nCurrentPage + 1);
    else
        raiseError("There are no more pages to view.", "NextPage()", __LINE__);
}

void CViewerTechWnd::PrevReportItem() {
    ThrowNotImplemented("PrevReportItem");
}

void CViewerTechWnd::NextReportItem() {
    ThrowNotImplemented("NextReportItem");
}

void CViewerTechWnd::FitToWidth() {
    SetViewerOption(dv::kOptionFit, 3, dv::kFitWidth);
}

void CViewerTechWnd::FitToHeight() {
    SetViewerOption(dv::kOptionFit, 3, dv::kFitPage);
}

void CViewerTechWnd::ActualSize() {
    SetViewerOption(dv::kOptionFit, 3, dv::kFitNative);
}

void CViewerTechWnd::Zoom(float factor) {
    // The factor becomes a whole percentage with the fraction cut off, not rounded: 1.25 gives 125
    // and 1.256 gives 125 as well.
    SetZoom(float(int(factor * 100.0f)));
}

void CViewerTechWnd::GetZoom(float& factor) {
    // Turns the stored percentage back into a factor, so 125 is returned as 1.25.
    factor = m_fZoom / 100.0f;
}

void CViewerTechWnd::CopySelectionToClipboardWithCitation() {
    raiseError("This method must be implemented by a derived class.",
          "CViewerTechWnd::CopySelectionToClipboardWithCitation()", __LINE__);
}

void CViewerTechWnd::CopyOCRSelectionToClipboard(short, long) {
    raiseError("This method should not be called for a viewer tech window.",
          "CViewerTechWnd::CopyOCRSelectionToClipboard()", __LINE__);
}

void CViewerTechWnd::CopyFullDocumentOCRToClipboard() {
    raiseError("This method should not be called for a native document types.",
          "CViewerTechWnd::CopyOCRSelectionToClipboard()", __LINE__);
}

void CViewerTechWnd::CopyActiveReportItemToClipboardWithCitation() {
    ThrowNotImplemented("CopyActiveReportItemToClipboardWithCitation");
}

void CViewerTechWnd::CopyFullReportToClipboardWithCitation() {
    ThrowNotImplemented("CopyFullReportToClipboardWithCitation");
}

void CViewerTechWnd::GetPageCount(int& count) {
    count = m_pPageList->GetPageCount();
}

void CViewerTechWnd::GetCurrentPage(int& page) {
    page = m_nCurrentPage;
}

// Moves to a page in one of three ways, depending on the file class: to the very top, to a known
// text offset, or to a computed scroll position. While the window is busy, or when the content is
// not textual, the request is dropped without an error.
void CViewerTechWnd::GoToPage(int page) {
    if (m_bBusy || !IsTextual()) return;
    const int count = m_pPageList->GetPageCount();
    // With a count of 0 every page number is refused here, so the division by count further down
    // cannot meet a zero.
    if (page < 1 || page > count) {
        std::string details;
        FormatVXError(details, "Enter a number between 1 and %d.", count);
        raiseError("", details.c_str(), __LINE__);
    }
    if (page == 1 && m_nFileClass == kWordProcessing) {
        ViewerScroll(dv::kScrollTop, 0);
        m_nCurrentPage = 1;
        return;
    }
    if (m_nFileClass == kSpreadSheet) {
        const std::uint32_t start = m_pPageList->GetPageStart(page);
        // A start offset of 0 ends the call without moving, and the current page keeps its value.
        if (start == 0) return;
        ShowPosition(start);
        m_nCurrentPage = page;
        return;
    }
    // Spreads the pages evenly over the scroll range. For a range of 1000 and 3 pages, page 2
    // gives 333.3 + 0.5, cut to 333, and page 3 gives 666.7 + 0.5, cut to 667. Page 1 gives 0.
    const double range = double(std::uint32_t(m_nVertMax - m_nVertMin));
    const auto position = std::uint32_t(range / count * (page - 1) + 0.5);
    // The page is recorded just when the scroll succeeded, so a failed one leaves the old number
    // in place.
    if (ViewerScroll(dv::kScrollPosition, int(position)) == dv::kOk) m_nCurrentPage = page;
}

void CViewerTechWnd::GetReportItems(long) {
    ThrowNotImplemented("GetReportItems");
}

void CViewerTechWnd::GetActiveReportItem(long) {
    ThrowNotImplemented("GetActiveReportItem");
}

void CViewerTechWnd::SetActiveReportItem(int) {
    ThrowNotImplemented("SetActiveReportItem");
}

// Waits for the document's end because the offset is checked against it; an offset equal to the
// end is accepted. The position goes to the top of the view, while ShowPosition uses the show mode
// and makes neither the wait nor the range check.
bool CViewerTechWnd::GotoPosition(std::uint32_t offset) {
    WaitForDocumentEnd();
    if (offset > m_nDocumentEnd || !m_pViewer) return false;
    VTPosition position;
    if (m_pViewer->offsetToPosition(offset, position) != dv::kOk) return false;
    return ViewerGoTo(dv::kGoToTop, position) == dv::kOk;
}

bool CViewerTechWnd::ShowPosition(std::uint32_t offset) {
    VTPosition position;
    if (!m_pViewer || m_pViewer->offsetToPosition(offset, position) != dv::kOk) return false;
    return ViewerGoTo(dv::kGoToShow, position) == dv::kOk;
}

// Follows the page in view after scrolling and tells the context when the number differs from the
// recorded one. Repeated view changes within one page therefore cause no further calls.
void CViewerTechWnd::ViewChangedPageTracking() {
    if (m_bBusy || !IsTextual()) return;
    const int answer = ViewerCurrentPage();
    const int count = m_pPageList->GetPageCount();
    if (answer >= 1 && answer <= count) {
        if (answer != m_nCurrentPage) {
            m_nCurrentPage = answer;
            if (GetContext()) GetContext()->OnPageChanged(answer);
        }
    } else if (m_nCurrentPage != 1) {
        m_nCurrentPage = 1;
        if (GetContext()) GetContext()->OnPageChanged(1);
    }
}
