/*
 * Draws the pages of an image file into print cells through a hidden image view. DoDrawPage picks
 * the page, copies fit and zoom from the setup to the image, and leaves the cell, in output
 * pixels, in m_rcPrint. PrintImage then has UpdatePrintSize turn the image's resolution and fit
 * into a printed size, and draws at that size. The order matters, because best fit reads
 * m_rcPrint. The zoom commands update the setup as well as the image, since the next page drawn
 * takes its values from the setup again.
 */
#include "printing/content/ImagePrintHandler.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/FileText.h"
#include "images/engine/TzImage.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/ui/ImageDoc.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "printing/PrintUtil.h"
#include "printstyles/Stationery.h"
#include "printstyles/TxPS.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {
// Fit modes given to the image: kFitZoom prints at the zoom scale, kFitActual at the image's own
// size in inches, kFitBest as large as the print rectangle allows.
constexpr int kFitZoom = 0;
constexpr int kFitActual = 1;
constexpr int kFitBest = 2;
// The drawing layer's out-of-memory status, as the view reports a picture it could not make.
constexpr int kNoPicture = 3;
}  // namespace

CTzImagePrintHandler::CTzImagePrintHandler(int dataType, const std::string& path, CTxPS* setup)
    : CBasePrintHandler(1, setup), m_nDataType(dataType), m_strPath(path) {
    // The view is a hidden child of the main window; it is never shown.
    if (ui::Window* main = ui::mainWindow()) setParent(main);
    create(ui::mainWindow() ? ui::WindowKind::Child : ui::WindowKind::TopLevel, gfx::Rect{0, 0, 100, 100});
    hide();  // a child shows with its parent
    m_pDoc = std::make_unique<CTzImageDoc>();
    SetDocument(m_pDoc.get());
    Open(path);
    if (std::shared_ptr<CTzImage> image = m_pDoc->GetImage()) image->SetZoomFactor(kZoomStep);
}

CTzImagePrintHandler::~CTzImagePrintHandler() {
    // Members are destroyed before base classes, so m_pDoc would be freed while the view still
    // pointed at it; the document is detached first.
    SetDocument(nullptr);
}

// An empty path returns at once, without a message. A failed load is reported to the user but does
// not stop construction; the page count and the drawing check IsLoadedImage for themselves.
void CTzImagePrintHandler::Open(const std::string& path) {
    if (path.empty()) return;
    ui::WaitCursor wait;
    std::shared_ptr<CTzImage> image = m_pDoc->GetImage();
    bool loaded = false;
    try {
        loaded = image && image->Load(path, 0) != 0 && image->IsLoaded();
    } catch (CVXException* e) {
        // A package the engine cannot read raises; its text is the reason shown.
        g_strLastImageError = e->GetError();
        // The exception arrives as a pointer that this handler must free, so its text is taken
        // first.
        delete e;
    }
    if (loaded) {
        image->SetFit(m_pSetup->m_bIsBestFit ? kFitBest : kFitZoom);
    } else {
        // The fixed part of kOpenError takes 16 characters, so the 32 extra bytes hold it and the
        // terminating null.
        std::vector<char> text(path.size() + g_strLastImageError.size() + 32);
        std::snprintf(text.data(), text.size(), kOpenError, path.c_str(), g_strLastImageError.c_str());
        ui::messageBox(text.data(), "", 0);
        m_pDoc->SetTitle("Untitled");
    }
    OnInitialUpdate();
    m_pDoc->SetTitle("");
}

std::string CTzImagePrintHandler::GetDocumentTitle() {
    if (!m_strTitle.empty()) return m_strTitle;
    const std::string name = FileNameOfPath(m_strPath);
    return name.empty() ? "Document" : name;
}

int CTzImagePrintHandler::GetPrintType() {
    return IsCondensedSetup() ? 15 : 14;
}

int CTzImagePrintHandler::GetTranscriptPageCount() {
    return IsLoadedImage() ? GetImage()->GetPageCount() : 0;
}

int CTzImagePrintHandler::Paginate(ui::Window* /*parent*/, gfx::DC& /*printerIC*/) {
    m_nPagesPerSheet = ComputePagesPerSheet();
    return GetSheetCount();
}

SStationeryRecord CTzImagePrintHandler::GetStationery() {
    return {};
}

bool CTzImagePrintHandler::CanZoom() {
    return IsCurrentFullSizeSetup(m_pSetup);
}

bool CTzImagePrintHandler::IsBestFit() {
    return m_pSetup->m_bIsBestFit;
}

void CTzImagePrintHandler::StoreZoom() {
    // Kept as a whole percentage: a scale of 1.5 is stored as 150, and DoDrawPage divides by 100
    // to get it back. Callers check that there is an image first.
    m_pSetup->m_nZoomScale = static_cast<int>(GetImage()->GetZoomScale() * 100.0f);
}

// Works as a toggle. The setup's flag and the image's mode change together, because DoDrawPage
// reads the flag and UpdatePrintSize reads the mode. Leaving best fit also saves the image's
// scale, which printing then uses.
void CTzImagePrintHandler::BestFit() {
    if (!GetImage()) return;
    if (GetImage()->GetFit() == kFitBest) {
        m_pSetup->m_bIsBestFit = false;
        GetImage()->SetFit(kFitZoom);
        StoreZoom();
    } else {
        m_pSetup->m_bIsBestFit = true;
        GetImage()->SetFit(kFitBest);
    }
}

void CTzImagePrintHandler::ZoomIn() {
    if (!GetImage()) return;
    GetImage()->SetZoomScale(GetImage()->GetZoomScale() + GetImage()->GetZoomFactor());
    StoreZoom();
    m_pSetup->m_bIsBestFit = false;
    GetImage()->SetFit(kFitZoom);
}

void CTzImagePrintHandler::ZoomOut() {
    if (!GetImage()) return;
    const float zoom = GetImage()->GetZoomScale();
    // A step is taken only while the scale is larger than the step, so it stays above zero: with a
    // step of 0.1, 0.25 goes to 0.15, then 0.05, and stays there.
    if (zoom > GetImage()->GetZoomFactor()) GetImage()->SetZoomScale(zoom - GetImage()->GetZoomFactor());
    StoreZoom();
    m_pSetup->m_bIsBestFit = false;
    GetImage()->SetFit(kFitZoom);
}

void CTzImagePrintHandler::ScaleZoom(float factor) {
    if (!GetImage()) return;
    const float zoom = GetImage()->GetZoomScale();
    // The factor is relative to the present scale: 0.25 takes 1.0 to 1.25, and -0.25 takes it to
    // 0.75. The fit mode is left alone, unlike in ZoomIn and ZoomOut.
    GetImage()->SetZoomScale(zoom + zoom * factor);
    StoreZoom();
}

float CTzImagePrintHandler::GetZoomStep() {
    return GetImage() ? GetImage()->GetZoomFactor() : kZoomStep;
}

void CTzImagePrintHandler::ResetLayout() {
    if (GetImage()) GetImage()->SetFit(GetImage()->GetFit());
}

void CTzImagePrintHandler::DrawHeaderFooter(int page, gfx::Rect* rc, bool fullSize, bool numberShown,
                                            int number, const std::string& rangeText,
                                            bool /*withHeaderFooter*/, bool withStationery) {
    // An image carries no transcript header or footer.
    CBasePrintHandler::DrawHeaderFooter(page, rc, fullSize, numberShown, number, rangeText, false,
                                        withStationery);
}

int CTzImagePrintHandler::DoDrawPage(const SCellDraw& d) {
    if (!IsLoadedImage() || !m_hdcRef) return 1;
    gfx::DC& ref = *m_hdcRef;
    // Without a separate output context the page goes straight to the reference context.
    gfx::DC& out = m_hdcOut ? *m_hdcOut : ref;
    CTzImage& image = *GetImage();
    image.SetPage(d.page);
    if (m_pSetup->m_bIsBestFit) {
        image.SetFit(kFitBest);
    } else {
        image.SetZoomScale(static_cast<float>(m_pSetup->m_nZoomScale) / 100.0f);
        image.SetFit(kFitZoom);
    }

    // The page keeps off the page number's band and the number is drawn after it, so that the
    // page's white ground does not cover the number.
    gfx::Rect cell = d.cell;
    const int position = d.fullSize ? m_pSetup->m_nPageNumPos : m_pSetup->m_nCondensedPagePos;
    // A condensed number shrinks with the rows of the grid: up to 2 rows give 10 points, 4 rows
    // give 5.
    const float points = d.fullSize ? static_cast<float>(d.pageNumberPitch ? d.pageNumberPitch : 10)
                                    : 10.0f * 2 / std::max(m_pSetup->m_nTranscriptRows, 2);
    // Called twice with the same settings: first with draw false, to take the number's band off
    // the rectangle, then with draw true to write the number. d.page counts from 0, the printed
    // number from 1.
    const auto pageNumber = [&](gfx::Rect* rc, bool draw) {
        CPrintUtil::DrawPageNumberText(out, ref, m_fZoom, *m_pSetup, rc, draw, position,
                                       m_pSetup->m_strPageNumberFont.c_str(), points, d.pageNumberBold,
                                       m_pSetup->m_nPageNumPage != 0, d.page + 1, "",
                                       m_pSetup->m_bPageNumberBrackets, !draw);
    };
    if (d.pageNumberInside) pageNumber(&cell, false);

    // Converted only after the band is taken off, because the number is measured in reference
    // pixels.
    CPrintUtil::ToOutputRect(out, ref, cell, m_fZoom);
    m_rcPrint = cell;
    ResetImageBitmap();
    // A zoomed picture can be larger than its cell, and PrintImage does not limit it; the clip
    // keeps it out of the neighbouring cells and the number's band.
    out.setClipRect(cell);
    PrintImage(out, cell, d.fullSize);
    out.clearClip();
    if (d.pageNumberInside) {
        // Starts again from the untouched cell, since the local copy has lost the band and is in
        // output pixels by now. The clip is already cleared, as the band lies outside it.
        gfx::Rect numberRect = d.cell;
        pageNumber(&numberRect, true);
    }
    return 1;
}

void CTzImagePrintHandler::DrawingResolution(gfx::DC& dc, float& x, float& y) const {
    if (m_hdcRef && &dc != m_hdcRef) {
        x = static_cast<float>(CPrintUtil::ToOutputX(dc, *m_hdcRef, m_hdcRef->dpiX(), m_fZoom));
        y = static_cast<float>(CPrintUtil::ToOutputY(dc, *m_hdcRef, m_hdcRef->dpiY(), m_fZoom));
    } else {
        x = static_cast<float>(dc.dpiX());
        y = static_cast<float>(dc.dpiY());
    }
    // UpdatePrintSize divides by these values, so they must not reach zero.
    x = std::max(x, 1.0f);
    y = std::max(y, 1.0f);
}

// Goes from image pixels to inches, then to pixels of the context. For example, 1700 x 2200 pixels
// at 200 per inch is 8.5 x 11 inches; best fit in 2100 x 3000 pixels at 300 per inch takes the
// smaller of 7/8.5 and 10/11, about 0.82, and gives about 2100 x 2718.
void CTzImagePrintHandler::UpdatePrintSize(gfx::DC& dc, bool fullPage) {
    if (!IsLoadedImage()) return;
    CTzImage& image = *GetImage();
    float ppiX = 0, ppiY = 0;
    DrawingResolution(dc, ppiX, ppiY);
    TzImage::SizeF size = image.GetSize();
    TzImage::SizeF res = image.GetRes();
    // A page turned a quarter prints with its sides exchanged, as the view draws it.
    const int rotation = image.GetRotation();
    if (rotation == 90 || rotation == 270) {
        std::swap(size.Width, size.Height);
        std::swap(res.Width, res.Height);
    }
    // An image without a resolution takes that of the context, so at scale 1 one image pixel
    // covers one device pixel.
    if (res.Width <= 0) res.Width = ppiX;
    if (res.Height <= 0) res.Height = ppiY;
    const float inchesX = size.Width / res.Width;
    const float inchesY = size.Height / res.Height;
    float scale = 1.0f;
    switch (image.GetFit()) {
        case kFitActual:
            break;
        case kFitBest:
            if (inchesX > 0 && inchesY > 0)
                scale = std::min(static_cast<float>(m_rcPrint.width()) / ppiX / inchesX,
                                 static_cast<float>(m_rcPrint.height()) / ppiY / inchesY);
            break;
        default:
            scale = image.GetZoomScale();
            // The larger grid dimension divides both sides alike, which keeps the proportions: a
            // zoom of 1.5 in a grid of 2 by 3 prints at 0.5.
            if (!fullPage)
                scale /= static_cast<float>(
                    std::max({m_pSetup->m_nTranscriptColumns, m_pSetup->m_nTranscriptRows, 1}));
            break;
    }
    const float width = inchesX * scale * ppiX;
    const float height = inchesY * scale * ppiY;
    if (width != m_fPrintWidth || height != m_fPrintHeight) {
        m_fPrintWidth = width;
        m_fPrintHeight = height;
        UpdateScrollSizes();
    }
}

void CTzImagePrintHandler::SetScaledImageSize(int /*deviceDpiX*/, int /*deviceDpiY*/) {
    // The printed size for the drawing context in use, without the grid's division.
    if (m_hdcOut) UpdatePrintSize(*m_hdcOut, true);
}

void CTzImagePrintHandler::SetScaledImageSize() {
    if (m_hdcRef) UpdatePrintSize(*m_hdcRef, true);
}

void CTzImagePrintHandler::PrintImage(gfx::DC& dc, const gfx::Rect& cell, bool fullPage) {
    if (!IsLoadedImage()) return;
    UpdatePrintSize(dc, fullPage);
    int status = 0;
    // The page at its own pixels (hilites and rotation applied), drawn at the printed size:
    // one unit is one pixel of the drawing context. A bilevel scan without coloured hilites
    // stays bilevel on the printer, at a fraction of a colour page's size.
    if (std::optional<gfx::Image> picture = GetDisplayBitmap(false)) {
        // The cell is already in output pixels here. Adding 0.5 rounds the size to the nearest
        // pixel; a size that rounds to nothing is skipped without being reported as a failure.
        const gfx::Rect dest{cell.left, cell.top, cell.left + static_cast<int>(m_fPrintWidth + 0.5f),
                             cell.top + static_cast<int>(m_fPrintHeight + 0.5f)};
        if (!dest.isEmpty()) dc.drawImageBilevel(dest, *picture);
    } else {
        status = kNoPicture;
    }
    if (status != 0) OnDrawFailed(status);
}
