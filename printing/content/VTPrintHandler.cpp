/*
 * Prints the document inside an exhibit by having a viewer draw each page into its cell. Open
 * chooses the exhibit's first or second file, shows it in the viewer and loads the page
 * information, from which the page count comes. DoDrawPage leaves the free area in m_rcPrint in
 * reference pixels, DrawDocumentPage converts it and shapes it to a letter page, and SendDrawPage
 * fits the page's own proportions and calls the viewer. m_rendered remembers which pages were
 * handed to the viewer, for layers that need them in order. Drawing errors come back as codes and
 * are logged.
 */
#include "printing/content/VTPrintHandler.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "docview/ViewerTechErrors.h"
#include "docview/ViewerTechInfoCreators.h"
#include "docview/content/PageMLDoc.h"
#include "foundation/files/FileText.h"
#include "images/exhibits/PEXFile.h"
#include "platform/docview/Docview.h"
#include "platform/docview/Viewer.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/frame/Desktop.h"
#include "printing/PrintUtil.h"
#include "printstyles/Stationery.h"
#include "printstyles/TxPS.h"

namespace gfx = plat::gfx;
namespace dv = plat::docview;
namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {
// Percentages. A stored zoom of 0 means best fit, so the minimum of 10 also keeps zooming out from
// switching to it.
constexpr int kZoomStart = 100;
constexpr int kZoomStep = 10;
constexpr int kZoomMax = 2000;
constexpr int kZoomMin = 10;
constexpr const char* kSource = "VTPrintHandler";
constexpr unsigned long kPageInfoLine = 488;

// The last-page code also counts as success, so a call that ends on the last page is not logged as
// an error.
bool drawn(std::uint32_t code) {
    return code == dv::kOk || code == dv::kAtLastPage;
}
}  // namespace

CVTPrintHandler::CVTPrintHandler(int dataType, const std::string& path, CTxPS* setup)
    : CBasePrintHandler(1, setup),
      m_nDataType(dataType),
      m_strPath(path),
      m_pPageInfo(std::make_unique<CPageMLDoc>()) {
    // A hidden child of the main window: it is never shown.
    Create(ui::mainWindow(), gfx::Rect{0, 0, 100, 100}, kWindowId);
    hide();  // a child shows with its parent
    Open(path);
    // Sized after Open, which loads the page information the count comes from. A negative count is
    // raised to 0, as it would turn into a huge unsigned size.
    m_rendered.assign(static_cast<std::size_t>(std::max(0, GetTranscriptPageCount())), 0);
    if (dv::Viewer* viewer = GetViewer()) viewer->beginDrawing();
    m_bDrawingBegun = true;
}

CVTPrintHandler::~CVTPrintHandler() {
    // Closes the beginDrawing of the constructor, before the exhibit that supplied the viewed file
    // is released.
    if (dv::Viewer* viewer = GetViewer()) viewer->endDrawing();
    m_bDrawingBegun = false;
    m_pExhibit.reset();
    m_rendered.clear();
    m_pPageInfo.reset();
}

// An empty path counts as success and leaves the handler without a document, so the page count
// stays that of the empty page information.
bool CVTPrintHandler::Open(const std::string& path) {
    if (path.empty()) return true;
    plat::ui::WaitCursor wait;
    // Released separately because a plain assignment would open the new exhibit before letting go
    // of the old one.
    m_pExhibit.reset();
    m_pExhibit = CPEXFileFactory::OpenTextPEXFile(path);

    // The second file is used only under a condensed setup. The flag then makes Paginate put one
    // page on a sheet, GetSheetFirstPage report full size and DoDrawPage count one row.
    m_bSecondRtf = m_pExhibit->GetPageCount() >= 2 && IsCondensedSetup();
    std::string rtf;
    m_pExhibit->GetFile(m_bSecondRtf ? 1 : 0, rtf);
    if (m_bSecondRtf) {
        std::error_code error;
        // The overload with an error code does not throw for a missing file, so a missing and an
        // empty second file both fall back to the first. The flag is cleared too, which brings
        // back the normal grid.
        const auto length = fs::file_size(rtf, error);
        if (error || length == 0) {
            VXLogPPWarnF(kEmptySecondRtf, path.c_str());
            m_bSecondRtf = false;
            rtf.clear();
            m_pExhibit->GetFile(0, rtf);
        }
    }
    m_strRtf = rtf;
    m_drawn.clear();
    ViewFile(rtf);

    std::string pageInfo;
    bool madePageInfo = false;
    if (m_bSecondRtf) {
        // Written beside the second file under a fixed name; unlike the temporary page information
        // below, it is not removed after loading.
        pageInfo = (fs::path(rtf).parent_path() / kSecondPageInfoName).string();
        try {
            CViewerTechPageInfoCreator creator(CViewerTechInfoCreator::BaseLineAppExists());
            creator.CreatePageInfo(rtf, pageInfo);
        } catch (CVXException* e) {
            LogVXException(e, kSource, kPageInfoLine);
        } catch (...) {
            LogUnknownException(kSource, kPageInfoLine);
        }
    } else if (!m_pExhibit->GetPageMLFile(pageInfo)) {
        // An exhibit packed without its page information (its view shows the document all the
        // same): the pages are taken from the document, as its view takes them.
        try {
            CViewerTechPageInfoCreator creator(CViewerTechInfoCreator::BaseLineAppExists());
            pageInfo = creator.CreateTmpPageInfo(rtf);
            // Set only once the creator has returned, so the removal below touches just the
            // temporary file made here, not page information that came with the exhibit.
            madePageInfo = true;
        } catch (CVXException* e) {
            LogVXException(e, kSource, kPageInfoLine);
        } catch (...) {
            LogUnknownException(kSource, kPageInfoLine);
        }
    }
    if (!pageInfo.empty()) m_pPageInfo->Load(pageInfo);
    if (madePageInfo) plat::fs::removeFile(pageInfo);
    m_strPath = path;
    return true;
}

std::string CVTPrintHandler::GetDocumentTitle() {
    if (!m_strTitle.empty()) return m_strTitle;
    const std::string name = FileNameOfPath(m_strPath);
    return name.empty() ? "Document" : name;
}

int CVTPrintHandler::GetPrintType() {
    return IsCondensedSetup() ? 17 : 16;
}

int CVTPrintHandler::GetTranscriptPageCount() {
    return m_pPageInfo ? m_pPageInfo->GetPageCount() : 0;
}

int CVTPrintHandler::Paginate(plat::ui::Window* /*parent*/, gfx::DC& /*printerIC*/) {
    // The condensed second document is printed one page per sheet.
    m_nPagesPerSheet = m_bSecondRtf ? 1 : ComputePagesPerSheet();
    return GetSheetCount();
}

int CVTPrintHandler::GetSheetFirstPage(int sheet, bool* fullSize) {
    const int first = CBasePrintHandler::GetSheetFirstPage(sheet, fullSize);
    // The setup is still condensed, but a page of the second document has the sheet to itself and
    // is laid out as full size. Callers may pass null when they do not need the flag.
    if (fullSize && m_bSecondRtf && IsCondensedSetup()) *fullSize = true;
    return first;
}

SStationeryRecord CVTPrintHandler::GetStationery() {
    return {};
}

// The offset is in output pixels. DrawDocumentPage adds it after conversion, and only when the
// output is not the printer context itself.
void CVTPrintHandler::SetPreviewOffset(const int offset[2]) {
    m_ptPreviewOffset[0] = offset[0];
    m_ptPreviewOffset[1] = offset[1];
}

bool CVTPrintHandler::CanZoom() {
    return IsCurrentFullSizeSetup(m_pSetup);
}

bool CVTPrintHandler::IsBestFit() {
    return m_pSetup->m_nZoomPercent == 0;
}

void CVTPrintHandler::BestFit() {
    m_pSetup->m_nZoomPercent = 0;
}

void CVTPrintHandler::ZoomIn() {
    int& zoom = m_pSetup->m_nZoomPercent;
    // Best fit has no percentage to step from, so stepping starts at 100: the first ZoomIn gives
    // 110, the first ZoomOut 90.
    if (zoom == 0) zoom = kZoomStart;
    zoom = std::min(zoom + kZoomStep, kZoomMax);
}

void CVTPrintHandler::ZoomOut() {
    int& zoom = m_pSetup->m_nZoomPercent;
    if (zoom == 0) zoom = kZoomStart;
    zoom = std::max(zoom - kZoomStep, kZoomMin);
}

void CVTPrintHandler::DrawHeaderFooter(int page, gfx::Rect* rc, bool fullSize, bool numberShown, int number,
                                       const std::string& rangeText, bool /*withHeaderFooter*/,
                                       bool withStationery) {
    // A document carries no transcript header or footer.
    CBasePrintHandler::DrawHeaderFooter(page, rc, fullSize, numberShown, number, rangeText, false,
                                        withStationery);
}

int CVTPrintHandler::DoDrawPage(const SCellDraw& d) {
    const gfx::Rect& bounds = d.cell;
    VXLogPPDebugF("CVTPrintHandler::DoDrawPage page %d rBounds: %d, %d, %d, %d", d.page, bounds.left,
                  bounds.top, bounds.right, bounds.bottom);
    if (!m_hdcRef) return 1;
    gfx::DC& ref = *m_hdcRef;
    gfx::DC& out = m_hdcOut ? *m_hdcOut : ref;

    // The document's page keeps off the frame's lines and off the page number's band, and the
    // number is drawn after the page, so the page's white ground covers neither.
    const int rows = m_bSecondRtf ? 1 : m_pSetup->m_nTranscriptRows;
    const int position = d.fullSize ? m_pSetup->m_nPageNumPos : m_pSetup->m_nCondensedPagePos;
    // The second document counts as one row, and fewer than 2 rows are taken as 2, so its number
    // would be 10 points here as well; 4 rows give 5.
    const float points = d.fullSize ? static_cast<float>(d.pageNumberPitch ? d.pageNumberPitch : 10)
                                    : 10.0f * 2 / std::max(rows, 2);
    const auto pageNumber = [&](gfx::Rect* rc, bool draw) {
        CPrintUtil::DrawPageNumberText(out, ref, CBasePrintHandler::m_fZoom, *m_pSetup, rc, draw, position,
                                       m_pSetup->m_strPageNumberFont.c_str(), points, d.pageNumberBold,
                                       m_pSetup->m_nPageNumPage != 0, d.page + 1, "",
                                       m_pSetup->m_bPageNumberBrackets, !draw);
    };
    gfx::Rect area = bounds;
    const int border = CPrintUtil::BorderWidth(m_pSetup->m_nExternalBorder);
    if (border > 0) {
        // Converted separately for each axis, as the two resolutions of a printer can differ.
        const int bx = CPrintUtil::UnitsToDeviceX(ref, border);
        const int by = CPrintUtil::UnitsToDeviceY(ref, border);
        area = gfx::Rect{area.left + bx, area.top + by, area.right - bx, area.bottom - by};
    }
    // Remembers the area inside the border before the number's band is taken off, so that the
    // number is later drawn in the band that was measured.
    const gfx::Rect framed = area;
    if (d.pageNumberInside) pageNumber(&area, false);

    // Stays in reference pixels because DrawDocumentPage does the conversion for whichever context
    // it gets; only the clip copy is converted here, or the area would be scaled twice.
    m_rcPrint = area;
    gfx::Rect clip = area;
    CPrintUtil::ToOutputRect(out, ref, clip, CBasePrintHandler::m_fZoom);
    out.setClipRect(clip);
    VXLogPPDebugF("OnPrintPage(%d) clip rect %d, %d, %d, %d", d.page, clip.left, clip.top, clip.right,
                  clip.bottom);

    // A layer that lays pages out in order has every earlier page drawn once, into a context
    // thrown away.
    if (DrawsPagesInOrder()) {
        // If only page 0 has been drawn and page 3 is asked for, pages 1 and 2 are drawn first.
        // The flags keep later calls from repeating them.
        for (int earlier = 0; earlier < d.page && earlier < static_cast<int>(m_rendered.size()); ++earlier) {
            if (m_rendered[static_cast<std::size_t>(earlier)]) continue;
            VXLogPPDebugF("Printing VT dummy page %d", earlier);
            // At least one pixel each way, so that an empty clip still gives an image to draw
            // into.
            gfx::Image scratch(std::max(1, clip.width()), std::max(1, clip.height()));
            gfx::DC dummy(scratch);
            const gfx::Rect saved = m_rcPrint;
            DrawDocumentPage(earlier, dummy, ref);
            // The real page is drawn from m_rcPrint next, so the area must be the same after a
            // dummy page as before it.
            m_rcPrint = saved;
            // Marked whether or not the viewer succeeded, since DrawDocumentPage only logs a
            // failure; a failed page is not tried again here.
            m_rendered[static_cast<std::size_t>(earlier)] = 1;
        }
    }

    DrawDocumentPage(d.page, out, ref);
    // The page itself is drawn even when it has no flag; the check only protects the vector.
    if (d.page >= 0 && d.page < static_cast<int>(m_rendered.size()))
        m_rendered[static_cast<std::size_t>(d.page)] = 1;
    out.clearClip();
    if (d.pageNumberInside) {
        gfx::Rect numberRect = framed;
        pageNumber(&numberRect, true);
    }
    return 1;
}

void CVTPrintHandler::DrawDocumentPage(int page, gfx::DC& dc, gfx::DC& printerDC) {
    gfx::Rect target = m_rcPrint;
    CPrintUtil::ToOutputRect(dc, printerDC, target, CBasePrintHandler::m_fZoom);
    if (&dc != &printerDC) {
        target.left += m_ptPreviewOffset[0];
        target.right += m_ptPreviewOffset[0];
        target.top += m_ptPreviewOffset[1];
        target.bottom += m_ptPreviewOffset[1];
    }
    // A letter page: as tall as its width allows, else scaled down to the height and centred.
    const int width = target.width();
    const int height = target.height();
    const int pageHeight = static_cast<int>(std::lround(width * kLetterProportion));
    if (pageHeight > height && pageHeight > 0) {
        // With a target 1000 wide, 650 high and a letter height of 1300, the width becomes 500 and
        // the left edge moves 250 to the right. The top stays where it is.
        const int scaledWidth =
            static_cast<int>(std::lround(static_cast<double>(width) * height / pageHeight));
        target.left += (width - scaledWidth) / 2;
        target.right = target.left + scaledWidth;
    }

    SVTDrawPage record;
    record.page = static_cast<std::uint32_t>(page);
    record.top = target.top;
    record.left = target.left;
    record.bottom = target.bottom;
    record.right = target.right;
    record.output = &dc;
    // Carries the reference context along with the request; SendDrawPage itself draws on output
    // only.
    record.format = &printerDC;
    const std::uint32_t result = SendDrawPage(record);
    if (!drawn(result))
        VXLogPPWarnF("VT rendering error: %s %s", GetViewerTechErrorText(result).c_str(),
                     GetViewerTechErrorDetails(result).c_str());
}

std::uint32_t CVTPrintHandler::SendDrawPage(const SVTDrawPage& record) {
    // Stored before the checks, so it holds the last request even when that request was refused.
    m_lastRecord = record;
    dv::Viewer* viewer = GetViewer();
    const dv::Handle document = viewer ? viewer->document() : 0;
    if (!document) return dv::kNoFile;
    if (!record.output) return dv::kBadParameter;
    const int page = static_cast<int>(record.page);
    int twipsWidth = 0, twipsHeight = 0;
    // Only the ratio of the two sides is used below, so the unit cancels out.
    const std::uint32_t sized = dv::pageSizeTwips(document, page, twipsWidth, twipsHeight);
    if (!drawn(sized)) return sized;
    const int targetWidth = record.right - record.left;
    const int targetHeight = record.bottom - record.top;
    if (targetWidth <= 0 || targetHeight <= 0 || twipsWidth <= 0 || twipsHeight <= 0)
        return dv::kBadParameter;
    // The page in its own proportion at the target's width, narrower when that is too tall.
    int width = targetWidth;
    // A page of 12240 x 20160 twips in a target of 500 x 650 would be 823 high, so the width drops
    // to 394 and the height becomes 649. Cutting the fraction off the width keeps the height
    // within the target.
    if (static_cast<double>(twipsHeight) * width / twipsWidth > targetHeight)
        width = std::max(1, static_cast<int>(static_cast<double>(targetHeight) * twipsWidth / twipsHeight));
    const int height =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(twipsHeight) * width / twipsWidth)));
    // Drawn, not copied as a picture: a text page keeps its text and stays sharp on the paper and
    // in a PDF.
    const std::uint32_t code = viewer->drawPageOn(
        page, *record.output, gfx::Rect{record.left, record.top, record.left + width, record.top + height});
    if (!drawn(code)) return code;
    // Lists successful draws in order, dummy pages and repeats included, until Open clears it.
    m_drawn.push_back(page);
    return code;
}
