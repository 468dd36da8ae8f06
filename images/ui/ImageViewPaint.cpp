/*
 * Paints the page from a cached picture of its visible part and makes bitmaps of the page for
 * other callers. onDraw refreshes the displayed size, rebuilds the cache through
 * CacheDisplayBitmap when it is stale or no longer covers the view, and tries a direct picture
 * when that fails. RenderRegion makes these pictures: it maps the region back to the unrotated
 * page, renders it, applies the hilites and then rotates the pixels. A failed paint keeps its
 * status and posts a message instead of throwing.
 */
#include <algorithm>
#include <cmath>
#include <span>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "images/engine/TzImage.h"
#include "images/ui/ImageGeometry.h"
#include "images/ui/ImageView.h"
#include "images/ui/PageRender.h"

namespace gfx = plat::gfx;

namespace {

// Status codes of drawing failures (the graphics library's values).
constexpr int kOutOfMemory = 3;
constexpr int kInsufficientBuffer = 5;
constexpr int kFileNotFound = 10;
constexpr int kAccessDenied = 12;
constexpr int kGenericError = 1;

// The most pixels one cached picture may hold; the visible part of any page fits far below it.
constexpr long long kMaxCachedPixels = 64LL * 1024 * 1024;

bool IsSideways(int rotation) {
    return rotation == 90 || rotation == 270;
}

gfx::Image ToImage(const SPageRegion& region) {
    return gfx::Image::fromRgb32(region.width, region.height,
                                 std::span<const std::uint32_t>(region.pixels.data(), region.pixels.size()));
}

}  // namespace

std::optional<gfx::Image> CTzImageView::RenderRegion(const gfx::Rect& region, float displayWidth,
                                                     float displayHeight, int& status) {
    status = 0;
    // One forced failure is used up per call. A paint that must rebuild its cache can call twice,
    // so a count of 1 fails the cache and lets the direct draw succeed, while 2 fails the whole
    // paint.
    if (m_nForcedFailureCount > 0) {
        --m_nForcedFailureCount;
        status = m_nForcedFailure;
        return std::nullopt;
    }
    const std::shared_ptr<const CPagePicture> picture = m_pImage ? m_pImage->GetPagePicture() : nullptr;
    if (!picture || region.isEmpty()) {
        status = kGenericError;
        return std::nullopt;
    }
    // Widened before multiplying because 50000 x 50000 is 2.5 billion and overflows an int.
    // Exactly 8192 x 8192 pixels still passes.
    if (static_cast<long long>(region.width()) * region.height() > kMaxCachedPixels) {
        VXLogPPErrorF("Failed to create bitmap [%d x %d]", region.width(), region.height());
        status = kOutOfMemory;
        return std::nullopt;
    }
    const int rotation = m_pImage->GetRotation();
    // Filtered before rotation: the hilites live on the unrotated page.
    const int sw = static_cast<int>(IsSideways(rotation) ? displayHeight : displayWidth);
    const int sh = static_cast<int>(IsSideways(rotation) ? displayWidth : displayHeight);
    // The region is given on the rotated page. At 90 degrees a page shown as 400 x 200 has sw =
    // 200 and sh = 400, and the region is mapped onto that unrotated page before rendering.
    const gfx::Rect unrotated = UnrotatedRegion(region, sw, sh, rotation);
    SPageRegion pixels =
        RenderScaledRegion(*picture, static_cast<float>(sw), static_cast<float>(sh), unrotated);
    ApplyPageFilter(pixels, unrotated, static_cast<float>(sw), static_cast<float>(sh));
    gfx::Image image = ToImage(RotateRegion(pixels, rotation));
    if (image.isNull()) {
        status = kOutOfMemory;
        return std::nullopt;
    }
    return image;
}

int CTzImageView::CacheDisplayBitmap(const gfx::Rect& visible) {
    // The visible part with half a window of margin on each side, within the page.
    const int mx = visible.width() / 2;
    // For a view of 800 x 600 the margins are 400 and 300, so up to 1600 x 1200 pixels are cached
    // and a short scroll can be painted without rendering again.
    const int my = visible.height() / 2;
    const gfx::Rect page{0, 0, static_cast<int>(m_fDisplayWidth), static_cast<int>(m_fDisplayHeight)};
    const gfx::Rect wanted =
        gfx::Rect{visible.left - mx, visible.top - my, visible.right + mx, visible.bottom + my}.intersected(
            page);
    // No part of the page in view counts as success without a picture; onDraw tells it from a
    // failure by the status of 0.
    if (wanted.isEmpty()) {
        m_cachedBitmap.reset();
        m_cachedRect = gfx::Rect{};
        return 0;
    }
    int status = 0;
    std::optional<gfx::Image> picture = RenderRegion(wanted, m_fDisplayWidth, m_fDisplayHeight, status);
    // A forced failure may carry status 0, which would read as success, so kGenericError replaces
    // it. The old picture and its rectangle stay as they were.
    if (!picture) return status != 0 ? status : kGenericError;
    m_cachedBitmap = std::move(picture);
    m_cachedRect = wanted;
    return 0;
}

int CTzImageView::ResetImageBitmap() {
    m_bBitmapDirty = true;
    return 0;
}

// Renders the whole page in one piece, so a page above kMaxCachedPixels at the asked size yields
// null. Unscaled, a 1000 x 2000 page turned by 90 degrees is asked for as 2000 x 1000.
std::optional<gfx::Image> CTzImageView::GetDisplayBitmap(bool scaled) {
    if (!IsLoadedImage()) return std::nullopt;
    float width = m_fDisplayWidth;
    float height = m_fDisplayHeight;
    if (!scaled) {
        const TzImage::SizeF size = m_pImage->GetSize();
        const bool sideways = IsSideways(m_pImage->GetRotation());
        width = sideways ? size.Height : size.Width;
        height = sideways ? size.Width : size.Height;
    }
    int status = 0;
    const gfx::Rect whole{0, 0, static_cast<int>(width), static_cast<int>(height)};
    std::optional<gfx::Image> out = RenderRegion(whole, width, height, status);
    if (!out) VXLogPPErrorF("Failed to create GDI+ bitmap [%d x %d]", whole.width(), whole.height());
    return out;
}

void CTzImageView::ReportDrawError(int status) {
    if (status == 0) return;
    std::string text = "Error encountered drawing image";
    if (status == kOutOfMemory || status == kInsufficientBuffer)
        text += " (memory is becoming full, please close some additional tabs and try again)";
    else if (status == kFileNotFound)
        text += " (file not found)";
    else if (status == kAccessDenied)
        text += " (you do not have permission)";
    text += ".";
    ThrowVXExceptionFn(0, text.c_str(), "CTzImageView::OnDraw()", "ImageView", __LINE__, true);
}

void CTzImageView::OnDrawFailed(int status) {
    try {
        ReportDrawError(status);
    } catch (CVXException* e) {
        ReportVXException(e);
    }
}

void CTzImageView::onDraw(gfx::DC& dc) {
    if (m_bBusy) return;
    const gfx::Rect client = clientRect();
    if (!IsLoadedImage()) {
        VXLogPPDebug("No bitmap available - just filling background");
        const gfx::Point pos = scrollPosition();
        dc.fillRect(gfx::Rect{pos.x, pos.y, pos.x + client.width(), pos.y + client.height()}, kBackground);
        return;
    }
    m_bPainting = true;
    // Has to come before PageOrigin and the rectangles below, since they are worked out from the
    // displayed size.
    SetScaledImageSize(dc.dpiX(), dc.dpiY());
    m_bPainting = false;
    // Drawn in page coordinates from the page's place in the client area (centred when smaller).
    const gfx::Point origin = PageOrigin();
    dc.setViewportOrg(origin);
    // In an 800 x 600 client a 400 x 900 page scrolled down by 100 has origin (200, -100), visible
    // {-200, 100, 600, 700} and needed {0, 100, 400, 700}.
    const gfx::Rect visible{-origin.x, -origin.y, client.width() - origin.x, client.height() - origin.y};
    dc.fillRect(visible, kBackground);
    const gfx::Rect page{0, 0, static_cast<int>(m_fDisplayWidth), static_cast<int>(m_fDisplayHeight)};
    const gfx::Rect needed = visible.intersected(page);
    const bool covered = m_cachedBitmap && needed.intersected(m_cachedRect) == needed;
    int status = 0;
    if (m_bBitmapDirty || !covered) {
        status = CacheDisplayBitmap(visible);
        if (status == 0) m_bBitmapDirty = false;
    }
    if (status == 0 && m_cachedBitmap) {
        VXLogPPDebug("Current cached bitmap DrawCachedBitmap");
        dc.drawImage(m_cachedRect.left, m_cachedRect.top, *m_cachedBitmap);
    } else if (status == 0 && needed.isEmpty()) {
        // Nothing of the page is in view.
    } else {
        // The cached picture is released before the retry, which renders just the part in view
        // without margin and so may need less memory. The dirty flag makes the next paint try the
        // cache again.
        m_bBitmapDirty = true;
        m_cachedBitmap.reset();
        VXLogPPDebug("Falling back to DrawImage");
        std::optional<gfx::Image> direct = RenderRegion(needed, m_fDisplayWidth, m_fDisplayHeight, status);
        if (direct) {
            status = 0;
            dc.drawImage(needed.left, needed.top, *direct);
        } else {
            VXLogPPDebugF("Last resort draw failed with status = %d", status);
        }
    }
    const bool failed = status != 0;
    m_nLastDrawStatus = status;
    if (failed) {
        // Painting never throws: the grey placeholder stays and the error is told once, after
        // this paint, by whoever hosts the view.
        if (!m_bDrawErrorReported) {
            // One message is posted per run of failing paints; the next paint that succeeds clears
            // the flag.
            m_bDrawErrorReported = true;
            postMessage(kDrawErrorMessage, static_cast<std::uintptr_t>(status));
        }
        return;
    }
    m_bDrawErrorReported = false;
    if (m_pTracker) {
        // The tracker is placed anew from the selection in page pixels, so it follows scrolling
        // and zoom. Its rectangle is in client coordinates, hence the origin set back to (0, 0).
        m_pTracker->rect = ImageToClientRect(m_selectionRect);
        dc.setViewportOrg(gfx::Point{0, 0});
        m_pTracker->draw(dc);
    }
}
