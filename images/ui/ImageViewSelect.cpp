/*
 * Handles the selection on the page, from mouse press to clipboard, and the mapping between client
 * coordinates and page pixels that it rests on. A selection is a tracker in client coordinates
 * plus m_selectionRect in page pixels; the tracker's existence says there is one, and
 * m_pSelectedHilite is set besides when it stands for a hilite. A left press may start a drag,
 * move the tracker or draw a rubber band, which ends as a new selection, a zoom or a plain click.
 * The copy and drag paths read the tracker to cut out the picture and the OCR text beneath it.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/text/TextHelpers.h"
#include "images/engine/TzImage.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/engine/convert/GdiPlusHelpers.h"
#include "images/engine/filters/ArgbBitmap.h"
#include "images/ui/ImageGeometry.h"
#include "images/ui/ImageView.h"
#include "platform/clip/Clipboard.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Input.h"
#include "platform/ui/dnd/DragSource.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kMinSelection = 25;

// A picture as the RTF picture group of the image engine.
std::string RtfPicture(const gfx::Image& image) {
    std::shared_ptr<TzImage::ArgbBitmap> bitmap =
        TzImage::ArgbBitmap::CreateForOverwrite(image.width(), image.height());
    if (!bitmap) return {};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const gfx::Color c = image.pixel(x, y);
            bitmap->SetPixel(x, y,
                             0xFF000000u | (std::uint32_t(gfx::redOf(c)) << 16) |
                                 (std::uint32_t(gfx::greenOf(c)) << 8) | std::uint32_t(gfx::blueOf(c)));
        }
    }
    return TzImage::CImageManagerGdiPlusBase::ToRtfPngPicture(*bitmap);
}

std::string EscapeRtf(const std::string& text) {
    std::string out;
    EscapeRtfText(out, text, true);
    return out;
}

}  // namespace

TzImage::RectF CTzImageView::ImageToDisplayRect(const TzImage::RectF& page) const {
    if (!IsLoadedImage()) return page;
    const TzImage::SizeF size = m_pImage->GetSize();
    return imggeo::ImageToDisplayRect(page, size.Width, size.Height, m_fDisplayWidth, m_fDisplayHeight,
                                      m_pImage->GetRotation());
}

gfx::Point CTzImageView::PageOrigin() const {
    const gfx::Point pos = scrollPosition();
    const gfx::Rect client = clientRect();
    const int shownWidth = static_cast<int>(m_fDisplayWidth);
    const int shownHeight = static_cast<int>(m_fDisplayHeight);
    // A page 500 wide in an 800 wide client is moved right by 150; one 2000 wide and scrolled by
    // 300 gets x = -300.
    const int x = IsLoadedImage() && shownWidth < client.width() ? (client.width() - shownWidth) / 2 : 0;
    const int y = IsLoadedImage() && shownHeight < client.height() ? (client.height() - shownHeight) / 2 : 0;
    return gfx::Point{x - pos.x, y - pos.y};
}

gfx::Rect CTzImageView::ImageToClientRect(const TzImage::RectF& page) const {
    TzImage::RectF shown = ImageToDisplayRect(page);
    const gfx::Point origin = PageOrigin();
    shown.X += static_cast<float>(origin.x);
    shown.Y += static_cast<float>(origin.y);
    return imggeo::RoundEdges(shown);
}

// Undoes ImageToClientRect apart from its rounding: the origin is taken off first, then scale and
// rotation are undone. Without a loaded image the result stays in displayed units.
TzImage::RectF CTzImageView::ClientToImageRect(const gfx::Rect& client) const {
    const gfx::Point origin = PageOrigin();
    const TzImage::RectF shown{static_cast<float>(client.left - origin.x),
                               static_cast<float>(client.top - origin.y), static_cast<float>(client.width()),
                               static_cast<float>(client.height())};
    if (!IsLoadedImage()) return shown;
    const TzImage::SizeF size = m_pImage->GetSize();
    return imggeo::DisplayToImageRect(shown, size.Width, size.Height, m_fDisplayWidth, m_fDisplayHeight,
                                      m_pImage->GetRotation());
}

TzImage::PointF CTzImageView::ClientToImagePoint(gfx::Point client) const {
    const gfx::Point origin = PageOrigin();
    const TzImage::PointF shown{static_cast<float>(client.x - origin.x),
                                static_cast<float>(client.y - origin.y)};
    if (!IsLoadedImage()) return shown;
    const TzImage::SizeF size = m_pImage->GetSize();
    return imggeo::DisplayToImagePoint(shown, size.Width, size.Height, m_fDisplayWidth, m_fDisplayHeight,
                                       m_pImage->GetRotation());
}

// The hilite is dropped even when there was no tracker, while the context hears of it only if a
// tracker was removed from a created window. m_selectionRect keeps its last value, so it means
// nothing without a tracker.
void CTzImageView::ClearSelection(bool notify) {
    if (m_pTracker) {
        m_pTracker.reset();
        if (isCreated()) {
            invalidate();
            if (notify && GetContext()) GetContext()->OnSelectionCleared();
        }
    }
    m_pSelectedHilite.reset();
}

void CTzImageView::SetSelectionRect(const TzImage::RectF& pageRect) {
    m_selectionRect = pageRect;
    m_pTracker = std::make_unique<ui::RectTracker>(ImageToClientRect(pageRect), kTrackerStyle);
    if (GetContext()) GetContext()->OnSelectionSet();
    invalidate();
}

void CTzImageView::SelectHilite(const std::shared_ptr<TzImage::CPageHilite>& hilite) {
    if (!hilite || !hilite->m_bInteractive) return;
    // Set before SetSelectionRect, so that the hilite already counts as selected when the context
    // gets OnSelectionSet.
    m_pSelectedHilite = hilite;
    SetSelectionRect(hilite->ScaledRect());
}

bool CTzImageView::HitTestHilites(std::shared_ptr<TzImage::CPageHilite>& out, int x, int y) {
    out.reset();
    if (!m_pDocument || !IsLoadedImage()) return false;
    const TzImage::PointF p = ClientToImagePoint(gfx::Point{x, y});
    TzImage::HiliteList hits;
    if (!m_pDocument->GetHilitesAt(hits, p.X, p.Y)) return false;
    out = hits.back();  // the topmost
    return true;
}

void CTzImageView::OnClickAt(int x, int y) {
    // Clears first even when the click lands on the hilite already selected, so the context may
    // get OnSelectionCleared and then OnSelectionSet.
    ClearSelection(true);
    if (!IsLoadedImage() || m_pImage->GetSelectMode() != 0) return;
    std::shared_ptr<TzImage::CPageHilite> hit;
    if (HitTestHilites(hit, x, y)) SelectHilite(hit);
}

void CTzImageView::onMouseMove(gfx::Point point, unsigned keys) {
    // A move of the mouse while a tracker exists arms dragging, so that a press must follow some
    // movement before it can start a drag; StartDrag disarms it again.
    if (m_pTracker) m_bDragArmed = true;
    ScrollView::onMouseMove(point, keys);
}

ui::Cursor CTzImageView::cursorAt(gfx::Point point) {
    if (m_pTracker) {
        if (std::optional<ui::Cursor> cursor = m_pTracker->cursorAt(point)) return *cursor;
    }
    if (IsLoadedImage() && m_pImage->GetSelectMode() == 1) return ui::Cursor{ui::Cursor::Shape::Cross};
    return ScrollView::cursorAt(point);
}

void CTzImageView::onMouseDown(ui::MouseButton button, gfx::Point point, unsigned keys) {
    // A click makes the picture the target of the keys and of the commands that follow it.
    setFocus();
    if (button == ui::MouseButton::Left) OnLButtonDown(point);
    ScrollView::onMouseDown(button, point, keys);
}

void CTzImageView::OnLButtonDown(gfx::Point p) {
    // Once armed, a press inside the rectangle drags the content out instead of moving the
    // tracker. Presses outside it, for instance on handles that kResizeOutside puts beyond the
    // edge, go on to hitTest.
    if (m_pTracker && m_bDragArmed && m_pTracker->rect.contains(p)) {
        StartDrag();
        invalidate();
        return;
    }
    if (m_pTracker) {
        VXLogPPDebug("Tracker found");
        const int hit = m_pTracker->hitTest(p);
        if (hit < 0) {
            VXLogPPDebug(" and not hit so clear tracker and check for hit Hilites");
            // No return follows: the same press goes on to the rubber band, so dragging from
            // outside the old selection draws a new one.
            OnClickAt(p.x, p.y);
        } else {
            bool tracked = false;
            OnSelectionHit(hit, p, tracked);
            if (tracked) {
                VXLogPPDebug("Was tracking");
                invalidate();
                return;
            }
        }
    }
    VXLogPPDebug("Was NOT tracking");
    VXLogPPDebug(", so begin TrackRubberBand");
    ui::RectTracker band;
    if (band.trackRubberBand(*this, p, true)) {
        VXLogPPDebug(", and end TrackRubberBand");
        gfx::Rect r = band.rect;
        // A band drawn up or to the left has its edges reversed. With left = 300 and right = 120
        // the swap gives a width of 180 instead of -180.
        if (r.left > r.right) std::swap(r.left, r.right);
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        // One side above 25 is enough: 26 x 1 counts and 25 x 25 does not. A band that is too
        // small is dropped without being treated as a click.
        if (r.width() > kMinSelection || r.height() > kMinSelection) {
            VXLogPPDebug(", and min size met");
            OnNewSelection(r);
        } else {
            VXLogPPDebug(", and min size NOT met");
        }
    } else {
        VXLogPPDebug(", and end with NO TrackRubberBand");
        OnClickAt(p.x, p.y);
    }
    invalidate();
}

// The return value says whether the select mode was one handled here; tracked says whether a new
// rectangle was taken over. With tracked left false OnLButtonDown goes on to the rubber band.
bool CTzImageView::OnSelectionHit(int hit, gfx::Point point, bool& tracked) {
    tracked = false;
    if (!IsLoadedImage()) return false;
    const int mode = m_pImage->GetSelectMode();
    if (mode != 0 && mode != 1) return false;
    VXLogPPDebugF(" and hit at %d begin track", hit);
    if (!m_pTracker->track(*this, point, true)) return true;
    gfx::Rect r = m_pTracker->rect;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    m_selectionRect = ClientToImageRect(r);
    VXLogPPDebug(" and end track");
    if (m_pSelectedHilite && m_pDocument) {
        TzImage::RectF stored = m_selectionRect;
        // The hilite keeps its rectangle before its scale.
        const float scale = m_pSelectedHilite->m_fScale;
        // With a scale of 0.5 a left edge of 100 page pixels is stored as 200. A scale of 0 is
        // left out because it would divide by zero.
        if (scale != 1.0f && scale != 0.0f)
            stored = {stored.X / scale, stored.Y / scale, stored.Width / scale, stored.Height / scale};
        m_pDocument->SetHiliteRect(*m_pSelectedHilite, stored);
        if (GetContext()) GetContext()->OnSelectionSet();
    }
    tracked = true;
    return true;
}

bool CTzImageView::OnNewSelection(const gfx::Rect& r) {
    VXLogPPDebugF(" rectNew(l=%d,t=%d,w=%d,h=%d)", r.left, r.top, r.width(), r.height());
    const int mode = IsLoadedImage() ? m_pImage->GetSelectMode() : -1;
    if (mode == 1) {
        ClearSelection(false);
        VXLogPPDebug(" -- Zoom Selection)");
        ZoomToSelection(r);
        return true;
    }
    if (mode == 0) {
        VXLogPPDebug(" -- Create New Selection Tracker");
        // Cleared without notice because OnSelectionSet follows at once. Dropping the selected
        // hilite here also keeps later tracking of the new rectangle from resizing that hilite.
        ClearSelection(false);
        m_selectionRect = ClientToImageRect(r);
        m_pTracker = std::make_unique<ui::RectTracker>(r, kTrackerStyle);
        if (GetContext()) GetContext()->OnSelectionSet();
        return true;
    }
    return false;
}

void CTzImageView::ScrollToHilite(TzImage::CPageHilite& hilite) {
    if (!IsLoadedImage()) return;
    ClearSelection(true);
    if (hilite.m_nPage >= 0 && hilite.m_nPage != m_pImage->GetPage()) {
        SetPageWaiting(hilite.m_nPage);
        // Needed before ImageToDisplayRect, as the new page may differ in size from the last one.
        SetScaledImageSize();
    }
    CentreDisplayRect(ImageToDisplayRect(hilite.ScaledRect()));
    ClearSelection(true);
    // The argument is a plain reference, so the shared pointer that m_pSelectedHilite must hold is
    // looked up from the image.
    std::shared_ptr<TzImage::CPageHilite> found;
    if (m_pImage->FindHilite(hilite, found) && found && m_pImage->GetSelectMode() == 0) SelectHilite(found);
}

void CTzImageView::ScrollToAnnotation(long id) {
    if (!IsLoadedImage()) return;
    CAnnotationHilite sample;
    sample.m_nAnnotationId = static_cast<int>(id);
    sample.m_nPage = -1;
    std::shared_ptr<TzImage::CPageHilite> found;
    if (m_pImage->FindHilite(sample, found) && found) {
        ScrollToHilite(*found);
        // m_nPage counts from 0 and the context is given a number from 1, so index 4 goes out as
        // 5.
        if (GetContext()) GetContext()->OnPageChanged(found->m_nPage + 1);
    } else {
        VXLogPPErrorF("Annotation(ID: %ld) not found.", id);
    }
}

void CTzImageView::ScrollTo(std::shared_ptr<IContentLocation> location) {
    auto* place = dynamic_cast<IImageLocation*>(location.get());
    if (place == nullptr || !IsLoadedImage()) return;
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
    place->GetRect(left, top, right, bottom);
    const int page = place->GetPageIndex();
    // A page index out of range is ignored, and the rectangle is then centred and selected on the
    // current page.
    if (page != m_pImage->GetPage() && page >= 0 && page < m_pImage->GetPageCount()) {
        SetPageWaiting(page);
        SetScaledImageSize();
    }
    const TzImage::RectF rect{static_cast<float>(left), static_cast<float>(top),
                              static_cast<float>(right - left), static_cast<float>(bottom - top)};
    CentreDisplayRect(ImageToDisplayRect(rect));
    ClearSelection(true);
    SetSelectionRect(rect);
}

bool CTzImageView::CanCopyText() {
    auto* fi = dynamic_cast<CTzImageFIImpl*>(m_pImage.get());
    // An exhibit without an OCR file names one where none is: it has no text to copy.
    return fi != nullptr && fi->IsLoaded() && !fi->GetOcrFilePath().empty() &&
           plat::fs::exists(fi->GetOcrFilePath());
}

std::optional<gfx::Image> CTzImageView::GetSelectionBitmap() {
    if (!m_pTracker || !IsLoadedImage()) return std::nullopt;
    gfx::Rect r = m_pTracker->rect;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    const gfx::Point origin = PageOrigin();
    // From client to displayed page: with origin (-100, -50) the rectangle {20, 30, 120, 130}
    // becomes {120, 80, 220, 180}. If nothing is left after the cut to the page, RenderRegion
    // fails and the result is null.
    r.offset(-origin.x, -origin.y);
    r = r.intersected(gfx::Rect{0, 0, static_cast<int>(m_fDisplayWidth), static_cast<int>(m_fDisplayHeight)});
    int status = 0;
    return RenderRegion(r, m_fDisplayWidth, m_fDisplayHeight, status);
}

std::string CTzImageView::GetSelectionOcrText() {
    if (!m_pTracker || !IsLoadedImage()) return {};
    const TzImage::RectF page = ClientToImageRect(m_pTracker->rect);
    // Brings page pixels to the coordinates GetOcrTextInRect is asked in. With k = 2, X = 10.3 and
    // a width of 20 the edges 20.6 and 60.6 round to 21 and 61.
    const float k = GetInverseHiliteScale();
    const auto round = [](float v) { return std::floor(v + 0.5f); };
    return m_pImage->GetOcrTextInRect(round(page.X * k), round(page.Y * k), round((page.X + page.Width) * k),
                                      round((page.Y + page.Height) * k));
}

void CTzImageView::StartDrag() {
    std::optional<gfx::Image> picture = GetSelectionBitmap();
    if (picture && !picture->isNull()) {
        ui::DataSource source;
        source.setData(plat::clip::kDib, picture->toPackedDib());
        if (CanCopyText()) {
            const std::string text = GetSelectionOcrText();
            // Rich text is offered along with the bitmap when there is OCR text; the leading line
            // break sets the text below the picture.
            if (!text.empty()) {
                const std::string rtf =
                    "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033 " +
                    RtfPicture(*picture) + EscapeRtf("\n" + text) + "}";
                source.setData(plat::clip::registerFormat("Rich Text Format"), rtf);
            }
        }
        source.doDragDrop(*this, ui::dropeffect::kCopy | ui::dropeffect::kMove | ui::dropeffect::kLink);
    }
    // Reached even without a picture or a drop: the selection goes, and the next one needs a fresh
    // mouse move before it can be dragged.
    m_bDragArmed = false;
    ClearSelection(true);
}

void CTzImageView::CopySelectionToClipboard() {
    // Flag 1 asks for the picture and 2 for the text, so 3 asks for both; citation 0 leaves the
    // citation out and -1 appends it.
    CopyOCRSelectionToClipboard(0, (CanCopyImage() ? 1 : 0) + (CanCopyText() ? 2 : 0));
}

void CTzImageView::CopySelectionToClipboardWithCitation() {
    CopyOCRSelectionToClipboard(-1, (CanCopyImage() ? 1 : 0) + (CanCopyText() ? 2 : 0));
}

void CTzImageView::CopyOCRSelectionToClipboard(short citation, long flags) {
    // Checked before the clipboard is opened, so a refused copy leaves its contents as they were.
    if (!HasSelection())
        ThrowVXExceptionFn(0, "Copy called without a selection.", "CopySelectionToClipboardWithCitation()",
                           "ImageView", __LINE__, true);
    const unsigned rtfFormat = plat::clip::registerFormat("Rich Text Format");
    plat::clip::Provider& board = plat::clip::provider();
    board.open();
    board.empty();
    const std::optional<gfx::Image> picture = (flags & 1) != 0 ? GetSelectionBitmap() : std::nullopt;
    const std::string ocr = (flags & 2) != 0 ? GetSelectionOcrText() : std::string();
    const std::string cite = imggeo::FormatImageCitation(IsLoadedImage() ? m_pImage->GetPage() + 1 : -1,
                                                         std::nullopt, GetTitle(), false);
    // Pieces are parted by an empty line. A picture, the text abc and the citation C give
    // "\n\nabc\n\nC\n"; without the picture it is "abc\n\nC\n".
    std::string plain;
    bool added = false;
    if (picture) {
        plain = "\n";
        added = true;
    }
    if (!ocr.empty()) {
        plain += (added ? "\n" : "") + ocr + "\n";
        added = true;
    }
    if (citation == -1) plain += (added ? "\n" : "") + cite + "\n";
    std::string rtf = "{\\rtf1 ";
    if (picture) {
        board.setData(plat::clip::kBitmap, picture->toPackedDib());
        rtf += RtfPicture(*picture);
    }
    if (!plain.empty()) {
        if (!board.setData(plat::clip::kText, plain)) VXLogPPErrorF("Failed to copy buffer: %d", 0);
        rtf += EscapeRtf(plain);
    }
    rtf += "}";
    board.setData(rtfFormat, rtf);
    board.close();
    // Told after close, so a listener that opens the clipboard does not find it still held by this
    // copy.
    if (GetContext()) GetContext()->OnCopied();
}
