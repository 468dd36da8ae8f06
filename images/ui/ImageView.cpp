/*
 * A scrolling view shows one page of an image document and carries out the zoom, rotation, paging
 * and selection commands on it. The image holds page, scale, fit mode and rotation; the view
 * derives the displayed size from them in SetScaledImageSize, which also sets the scroll range and
 * marks the cached bitmap stale. Document changes arrive through OnUpdate, user actions through
 * the handlers of RegisterCommands. SetDocument has to come before OnInitialUpdate, which fetches
 * the image. Page indexes are zero-based towards the image and one-based towards the user.
 */
#include "images/ui/ImageView.h"

#include <cmath>
#include <cstdio>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "images/engine/TzImage.h"
#include "images/ui/ImageGeometry.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printing/iface/PrintUI.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

CTzImageView::CTzImageView() {
    RegisterCommands();
    // Posted by UpdateScrollSizes when it is called during a paint; the work is then done once the
    // message is handled.
    onMessage(kUpdateScrollMessage, [this](std::uintptr_t, std::intptr_t) {
        UpdateScrollSizes();
        return std::intptr_t{0};
    });
    onMessage(kDrawErrorMessage, [this](std::uintptr_t status, std::intptr_t) {
        OnDrawFailed(static_cast<int>(status));
        return std::intptr_t{0};
    });
}

CTzImageView::~CTzImageView() {
    ClearSelection(false);
    // The document is told to drop this view before the window goes, so it keeps no pointer to a
    // destroyed view.
    if (m_pDocument) m_pDocument->RemoveView(this);
    if (isCreated()) destroy();
}

void CTzImageView::SetDocument(CTzImageDoc* document) {
    // Leaving the old document first keeps the view registered with at most one; null merely
    // detaches it. The image is not fetched here but in OnInitialUpdate.
    if (m_pDocument) m_pDocument->RemoveView(this);
    m_pDocument = document;
    if (m_pDocument) m_pDocument->AddView(this);
}

int CTzImageView::IsImageLoaded() const {
    return m_pImage && m_pImage->IsLoaded() ? 1 : 0;
}

void CTzImageView::OnInitialUpdate() {
    setScrollSizes(gfx::Size{0, 0});
    // No page has number -1, so the next UpdatePageBox writes the page number even if the previous
    // document was on the same page.
    m_nLastPageShown = -1;
    m_strPageText.clear();
    if (m_pDocument) {
        m_pImage = m_pDocument->GetImage();
        m_pDocument->UnblockImageNotifications();
    }
    if (IsLoadedImage()) {
        m_pImage->SetPage(0);
        SetScaledImageSize();
    }
    // Runs the page-change path by hand, so the first page gets its size, scroll position and
    // cleared selection like any later one.
    OnUpdate(nullptr, imagehint::kPageChanged, nullptr);
}

void CTzImageView::UpdateScrollSizes() {
    if (!m_pImage) return;
    if (m_bPainting) {
        // Scroll bars that come or go resize the picture being painted: after the paint.
        postMessage(kUpdateScrollMessage);
        return;
    }
    if (IsLoadedImage())
        setScrollSizes(gfx::Size{static_cast<int>(m_fDisplayWidth), static_cast<int>(m_fDisplayHeight)});
    else
        setScrollSizes(gfx::Size{0, 0});
}

void CTzImageView::OnUpdate(IImageDocView*, long hint, const void* object) {
    if (!m_pImage) return;
    // The range is refreshed before a case below scrolls and again at the end, since a case may
    // change the displayed size.
    UpdateScrollSizes();
    if (IsLoadedImage()) {
        // The object is read as a hilite hint whatever the hint is, but it is used in the two
        // hilite cases alone, each after a null test. Senders of those hints must pass a
        // CUpdateHintHilite or null.
        const auto* hilite = static_cast<const CUpdateHintHilite*>(object);
        switch (hint) {
            case imagehint::kPageChanged: {
                m_bBitmapDirty = true;
                // Size before position: the stored scroll position counts displayed pixels, so the
                // page must have its new extent before the view scrolls to it.
                SetScaledImageSize();
                TzImage::CPageViewProperties& props =
                    m_pImage->GetViewPropertiesProvider()->GetPageViewProperties(m_pImage->GetPage());
                scrollToPosition(gfx::Point{static_cast<int>(std::floor(props.m_fScrollX + 0.5f)),
                                            static_cast<int>(std::floor(props.m_fScrollY + 0.5f))});
                ClearSelection(true);
                break;
            }
            case imagehint::kHiliteRemoved:
                // A selection on another hilite survives; the bitmap is redrawn in either case
                // because the removed one may still be painted in it.
                if (m_pSelectedHilite && hilite && hilite->m_hilite.Matches(m_pSelectedHilite.get()))
                    ClearSelection(true);
                m_bBitmapDirty = true;
                break;
            case imagehint::kShowHilite:
                m_bBitmapDirty = true;
                if (hilite) ScrollToHilite(hilite->m_hilite);
                break;
            default:
                m_bBitmapDirty = true;
                break;
        }
    }
    UpdateScrollSizes();
    invalidate();
}

void CTzImageView::SetScaledImageSize() {
    // Overload for callers without a resolution of their own: it measures with the window's device
    // context.
    const gfx::DC dc = measuringDC();
    SetScaledImageSize(dc.dpiX(), dc.dpiY());
}

void CTzImageView::SetScaledImageSize(int deviceDpiX, int deviceDpiY) {
    // The client size is stored even without an image; the zoom and centring methods read these
    // fields instead of asking the window again.
    m_clientRect = clientRect();
    m_fClientWidth = static_cast<float>(m_clientRect.width());
    m_fClientHeight = static_cast<float>(m_clientRect.height());
    if (!IsLoadedImage()) return;
    imggeo::DisplayInput in;
    in.clientWidth = m_fClientWidth;
    in.clientHeight = m_fClientHeight;
    // A missing resolution becomes 96, because ComputeDisplaySize divides by it.
    in.deviceDpiX = static_cast<float>(deviceDpiX > 0 ? deviceDpiX : 96);
    in.deviceDpiY = static_cast<float>(deviceDpiY > 0 ? deviceDpiY : 96);
    const TzImage::SizeF size = m_pImage->GetSize();
    const TzImage::SizeF res = m_pImage->GetRes();
    in.pageWidth = size.Width;
    in.pageHeight = size.Height;
    in.resX = res.Width;
    in.resY = res.Height;
    in.rotation = m_pImage->GetRotation();
    in.fit = m_pImage->GetFit();
    in.zoomScale = m_pImage->GetZoomScale();
    // The present state of the bar goes in, because the client width already excludes a shown bar
    // and the fit-to-width correction has to know which state it measures.
    in.verticalBarShown = isScrollBarShown(ui::ScrollBar::Vertical);
    in.scrollBarWidth = ui::scrollBarMetrics().horizontalArrowWidth;
    const imggeo::DisplaySize shown = imggeo::ComputeDisplaySize(in);
    if (shown.widthCorrected) VXLogPPDebug("Updating to next width scale.");
    // The scale goes back to the image in every fit mode, so GetZoomScale, and with it the zoom
    // box, reports what is really shown.
    m_pImage->SetZoomScaleAsResultOfFit(shown.scale);
    // An unchanged size stops here. That ends the circle in which a new scroll range shows or
    // hides a bar, the bar resizes the client, and onSize comes back to this method.
    if (shown.width != m_fDisplayWidth || shown.height != m_fDisplayHeight) {
        m_fDisplayWidth = shown.width;
        m_fDisplayHeight = shown.height;
        m_bBitmapDirty = true;
        UpdateScrollSizes();
    }
}

void CTzImageView::onSize(int width, int height) {
    ScrollView::onSize(width, height);
    // While a zoom is under way the size is left to that method; recomputing in the middle would
    // alter the lengths it is working with.
    if (IsLoadedImage() && !m_bBusy) SetScaledImageSize();
    // A fitted page takes a new scale, and a centred one a new place: the whole page is drawn
    // again, not only the strip a larger window uncovers.
    invalidate();
}

bool CTzImageView::onMouseWheel(int delta, gfx::Point screen, unsigned keys) {
    const bool taken = ScrollView::onMouseWheel(delta, screen, keys);
    // The scroll position is copied to the image after the base class has moved, so the image has
    // the final position and not the requested one.
    if (taken && IsLoadedImage()) {
        const gfx::Point p = scrollPosition();
        m_pImage->SetScrollPosition(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    return taken;
}

int CTzImageView::GetSelectModeCommand() {
    // The result serves as the icon of the select-mode button; without a loaded image it is the
    // plain select icon.
    return IsLoadedImage() && m_pImage->GetSelectMode() == 1 ? ID_ZOOM_SELECT_MODE : ID_SELECT_MODE_BUTTON;
}

float CTzImageView::GetInverseHiliteScale() {
    return m_pDocument ? m_pDocument->GetInverseHiliteScale() : 1.0f;
}

bool CTzImageView::onScrollBy(gfx::Size delta, bool doScroll) {
    const bool scrolled = ScrollView::onScrollBy(delta, doScroll);
    // With a tracker on screen the whole client area is painted again after a real move; a call
    // with doScroll false asks for no repaint.
    if (scrolled && doScroll && m_pTracker) invalidate();
    return scrolled;
}

bool CTzImageView::onScroll(ui::ScrollBar bar, int code, int pos, bool doScroll) {
    const bool scrolled = ScrollView::onScroll(bar, code, pos, doScroll);
    // The position is stored whenever scrolling was requested, even if the view did not move;
    // storing the same position again does no harm.
    if (doScroll && IsLoadedImage()) {
        const gfx::Point p = scrollPosition();
        m_pImage->SetScrollPosition(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    return scrolled;
}

void CTzImageView::ScrollToImagePosition(float x, float y) {
    scrollToPosition(
        gfx::Point{static_cast<int>(std::floor(x + 0.5f)), static_cast<int>(std::floor(y + 0.5f))});
    // The position is read back instead of storing x and y, so the image gets the one the scroll
    // view actually took, in whole pixels.
    if (IsLoadedImage()) {
        const gfx::Point p = scrollPosition();
        m_pImage->SetScrollPosition(static_cast<float>(p.x), static_cast<float>(p.y));
    }
}

void CTzImageView::CentreDisplayRect(const TzImage::RectF& shown) {
    // Takes a rectangle in displayed pixels of the whole page. With X 500, width 100 and a client
    // 400 wide, the view scrolls to 550 - 200 = 350; near the left or top edge it stops at 0.
    const float x = std::max(0.0f, shown.X + shown.Width / 2 - m_fClientWidth / 2);
    const float y = std::max(0.0f, shown.Y + shown.Height / 2 - m_fClientHeight / 2);
    ScrollToImagePosition(x, y);
}

void CTzImageView::ZoomKeepingCentre(float scale, bool setBusy) {
    if (!IsLoadedImage()) return;
    // The old lengths and centre must be taken before the scale changes, since SetScaledImageSize
    // overwrites the display fields and may move the scroll bars.
    const float oldWidth = m_fDisplayWidth;
    const float oldHeight = m_fDisplayHeight;
    const gfx::Point pos = scrollPosition();
    const float cx = static_cast<float>(pos.x) + m_fClientWidth / 2;
    const float cy = static_cast<float>(pos.y) + m_fClientHeight / 2;
    // Keeps onSize from recomputing when a scroll bar appears or vanishes during the zoom.
    if (setBusy) m_bBusy = 1;
    m_pImage->SetZoomScale(scale);
    SetScaledImageSize();
    // The ratio comes from the displayed lengths, not from the requested scale, because the image
    // may limit that scale. A page going from 1000 to 1500 wide, at scroll 300 in a client of 400,
    // has its centre move from 500 to 750 and scrolls to 550.
    const gfx::Point target{imggeo::KeepCentre(m_fDisplayWidth, oldWidth, cx, m_fClientWidth),
                            imggeo::KeepCentre(m_fDisplayHeight, oldHeight, cy, m_fClientHeight)};
    // With setBusy the new position is also recorded in the image; otherwise just the window
    // scrolls.
    if (setBusy)
        ScrollToImagePosition(static_cast<float>(target.x), static_cast<float>(target.y));
    else
        scrollToPosition(target);
    m_bBusy = 0;
    invalidate();
}

void CTzImageView::ZoomToSelection(const gfx::Rect& r) {
    if (!IsLoadedImage()) return;
    m_bBusy = 1;
    // The rectangle's corner in scroll coordinates of the page.
    const gfx::Point origin = PageOrigin();
    // PageOrigin gives the page's corner in client pixels; negated, it turns client positions into
    // positions on the displayed page. It must be read before the scale changes.
    const gfx::Point scroll{-origin.x, -origin.y};
    const float w0 = m_fDisplayWidth;
    const float h0 = m_fDisplayHeight;
    // The page is laid out at scale 1 for a moment to measure it. If it shrinks from 2000 to 1000
    // wide, kx is 0.5, a selection 200 wide counts as 100, and a client 800 wide asks for a zoom
    // of 8.
    m_pImage->SetZoomScale(1.0f);
    SetScaledImageSize();
    const float kx = w0 > 0 ? m_fDisplayWidth / w0 : 1.0f;
    const float ky = h0 > 0 ? m_fDisplayHeight / h0 : 1.0f;
    const float z =
        imggeo::ZoomToSelectionScale(m_fClientWidth, m_fClientHeight, static_cast<float>(r.width()),
                                     static_cast<float>(r.height()), kx, ky);
    m_pImage->SetZoomScale(z);
    // The image holds the scale within its own limits; the selection's zoom goes beyond them.
    if (m_pImage->GetZoomScale() != z) m_pImage->SetZoomScaleAsResultOfFit(z);
    SetScaledImageSize();
    // The corner is carried from the old display to scale 1 by kx and ky, then to the new zoom by
    // z: position 600 with kx 0.5 and z 8 becomes 2400.
    ScrollToImagePosition(static_cast<float>(scroll.x + r.left) * kx * z,
                          static_cast<float>(scroll.y + r.top) * ky * z);
    m_bBusy = 0;
    invalidate();
}

void CTzImageView::Rotate(int degrees) {
    if (!IsLoadedImage()) return;
    // Cleared so that a resize caused by the turned page is handled by onSize.
    m_bBusy = 0;
    invalidate();
    if (degrees == 90)
        m_pImage->RotateRight();
    else if (degrees == -90)
        m_pImage->RotateLeft();
    else
        m_pImage->Rotate180();
    SetScaledImageSize();
    // The old position belongs to the axes before the turn, so the view starts again at the top
    // left corner.
    ScrollToImagePosition(0, 0);
}

void CTzImageView::FitToWidth() {
    if (!IsLoadedImage()) return;
    m_pImage->SetFit(1);
    SetScaledImageSize();
}

void CTzImageView::FitToHeight() {
    if (!IsLoadedImage()) return;
    // Mode 2 takes the smaller of the width and height scales, so the whole page fits and not just
    // its height.
    m_pImage->SetFit(2);
    SetScaledImageSize();
}

void CTzImageView::GetZoom(float& factor) {
    // This is the step that the zoom commands add or subtract, not the current scale. Without an
    // image the caller's variable keeps its value, so it should be initialised.
    if (m_pImage) factor = m_pImage->GetZoomFactor();
}

void CTzImageView::SetPageWaiting(int index) {
    // The wait cursor lasts until this method returns, thus for the whole page change. Callers
    // must have checked that an image is loaded, since m_pImage is used without a test.
    ui::WaitCursor wait;
    m_pImage->SetPage(index);
}

void CTzImageView::PrevPage() {
    if (!IsLoadedImage()) return;
    // The toolbar command is disabled on the first page, so this exception concerns callers that
    // come directly and not through the button.
    if (!m_pImage->HasPrevPage())
        ThrowVXExceptionFn(0, "PrevPage called when already at the beginning.", "PrevPage()", "ImageView",
                           __LINE__, true);
    SetPageWaiting(m_pImage->GetPage() - 1);
}

void CTzImageView::NextPage() {
    if (!IsLoadedImage()) return;
    if (!m_pImage->HasNextPage())
        ThrowVXExceptionFn(0, "NextPage called when already at the end.", "NextPage()", "ImageView", __LINE__,
                           true);
    SetPageWaiting(m_pImage->GetPage() + 1);
}

void CTzImageView::GoToPage(int page) {
    if (!IsLoadedImage()) return;
    const int count = m_pImage->GetPageCount();
    // Takes a page number starting at 1 and throws outside the range, whereas OnPageBoxEntered
    // shows a message box for the same mistake.
    if (page < 1 || page > count) {
        char text[64];
        std::snprintf(text, sizeof text, "Enter a number between 1 and %d.", count);
        ThrowVXExceptionFn(0, text, "GoToPage()", "ImageView", __LINE__, true);
    }
    // Already on that page: returning here avoids loading it again.
    if (page == m_pImage->GetPage() + 1) return;
    SetPageWaiting(page - 1);
}

void CTzImageView::GetPageCount(int& count) {
    // The caller's variable is left alone when no image is loaded; GetCurrentPage behaves the same
    // way.
    if (IsLoadedImage()) count = m_pImage->GetPageCount();
}

void CTzImageView::GetCurrentPage(int& page) {
    if (IsLoadedImage()) page = m_pImage->GetPage() + 1;
}

void CTzImageView::CopyFullDocumentOCRToClipboard() {
    ThrowVXExceptionFn(0, "CopyFullDocumentOCRToClipboard is not implemented.",
                       "CTzImageView::CopyFullDocumentOCRToClipboard()", "ImageView", __LINE__, true);
}

void CTzImageView::RegisterCommands() {
    // Shared update handler for commands that need nothing more than a loaded image. It is copied
    // into each registration, so it may end with this function.
    const auto loaded = [this](ui::CommandUI& c) { c.enable(IsLoadedImage()); };
    onCommand(ID_ZOOM_IN, [this] {
        if (!IsLoadedImage()) return;
        // The step is added, not multiplied: a scale of 1.0 with a factor of 0.25 becomes 1.25.
        ZoomKeepingCentre(m_pImage->GetZoomScale() + m_pImage->GetZoomFactor(), true);
        // An axis without a scroll bar starts at its origin.
        gfx::Point p = scrollPosition();
        if (!isScrollBarShown(ui::ScrollBar::Horizontal)) p.x = 0;
        if (!isScrollBarShown(ui::ScrollBar::Vertical)) p.y = 0;
        scrollToPosition(p);
    });
    onUpdate(ID_ZOOM_IN, loaded);
    onCommand(ID_ZOOM_OUT, [this] {
        if (IsLoadedImage()) ZoomKeepingCentre(m_pImage->GetZoomScale() - m_pImage->GetZoomFactor(), true);
    });
    onUpdate(ID_ZOOM_OUT, loaded);
    onCommand(ID_FIT_HEIGHT, [this] { FitToHeight(); });
    onUpdate(ID_FIT_HEIGHT, [this](ui::CommandUI& c) {
        c.enable(IsLoadedImage());
        c.setCheck(IsLoadedImage() && m_pImage->GetFit() == 2);
    });
    onCommand(ID_FIT_WIDTH, [this] { FitToWidth(); });
    onUpdate(ID_FIT_WIDTH, [this](ui::CommandUI& c) {
        c.enable(IsLoadedImage());
        c.setCheck(IsLoadedImage() && m_pImage->GetFit() == 1);
    });
    onCommand(ID_ZOOM_BOX, [this] {
        ui::ListControl box(m_zoomBox.control());
        const int sel = box.curSel();
        // The item data holds the percentage, so 125 asks for 1.25 without parsing the displayed
        // text. A selection below 0 means no entry is chosen.
        if (sel >= 0) Zoom(static_cast<float>(box.itemData(sel)) / 100.0f);
    });
    onUpdate(ID_ZOOM_BOX, [this](ui::CommandUI& c) { UpdateZoomBox(c); });
    onCommand(ID_ROTATE_LEFT, [this] { Rotate(-90); });
    onUpdate(ID_ROTATE_LEFT, loaded);
    onCommand(ID_ROTATE_RIGHT, [this] { Rotate(90); });
    onUpdate(ID_ROTATE_RIGHT, loaded);
    onCommand(ID_FLIP, [this] { Rotate(180); });
    onUpdate(ID_FLIP, loaded);
    onCommand(ID_PREV_PAGE, [this] { PrevPage(); });
    onUpdate(ID_PREV_PAGE,
             [this](ui::CommandUI& c) { c.enable(IsLoadedImage() && m_pImage->HasPrevPage()); });
    onCommand(ID_NEXT_PAGE, [this] { NextPage(); });
    onUpdate(ID_NEXT_PAGE,
             [this](ui::CommandUI& c) { c.enable(IsLoadedImage() && m_pImage->HasNextPage()); });
    onCommand(ID_FIRST_PAGE, [this] {
        if (IsLoadedImage()) SetPageWaiting(0);
    });
    onUpdate(ID_FIRST_PAGE, [this](ui::CommandUI& c) {
        c.enable(IsLoadedImage() && m_pImage->IsMultiPage() && m_pImage->GetPage() > 0);
    });
    onCommand(ID_LAST_PAGE, [this] {
        if (IsLoadedImage()) SetPageWaiting(m_pImage->GetPageCount() - 1);
    });
    onUpdate(ID_LAST_PAGE, [this](ui::CommandUI& c) {
        c.enable(IsLoadedImage() && m_pImage->IsMultiPage() && m_pImage->GetPageCount() > 1 &&
                 m_pImage->GetPage() < m_pImage->GetPageCount() - 1);
    });
    RegisterPageBox();
    onCommand(ID_SELECT_MODE, [this] {
        if (IsLoadedImage()) m_pImage->SetSelectMode(0);
    });
    onUpdate(ID_SELECT_MODE, [this](ui::CommandUI& c) {
        c.enable(IsLoadedImage());
        c.setCheck(IsLoadedImage() && m_pImage->GetSelectMode() == 0);
    });
    onCommand(ID_ZOOM_SELECT_MODE, [this] {
        if (IsLoadedImage()) m_pImage->SetSelectMode(1);
    });
    onUpdate(ID_ZOOM_SELECT_MODE, [this](ui::CommandUI& c) {
        c.enable(IsLoadedImage());
        c.setCheck(IsLoadedImage() && m_pImage->GetSelectMode() == 1);
    });
    onUpdate(ID_SELECT_MODE_BUTTON, [this](ui::CommandUI& c) {
        c.enable(IsLoadedImage());
        // The button carries the icon of the mode in force, refreshed with each update.
        if (c.control != nullptr) ui::ToolControl(*c.control).setIconId(GetSelectModeCommand());
    });
    onUpdate(1442, loaded);
    onUpdate(57604, loaded);
    // The print commands go through printing's interface; while it is absent they stay off
    // and say why.
    const auto printing = [this](ui::CommandUI& c, bool always) {
        const bool available = cui::CPrintUI::GetPrintUI() != nullptr;
        c.enable(available && (always || IsLoadedImage()));
        if (!available) c.setText(cui::kPrintUnavailable);
    };
    onUpdate(ID_PRINT, [printing](ui::CommandUI& c) { printing(c, false); });
    onUpdate(ID_PRINT_DIRECT, [printing](ui::CommandUI& c) { printing(c, true); });
    onUpdate(ID_PRINT_PREVIEW, [printing](ui::CommandUI& c) { printing(c, false); });
    onCommand(ID_PRINT_SETUP,
              [] { VXLogPPErrorF("UNIMPLEMENTED CODE section.\nFile: %s\nLine: %d\n", __FILE__, __LINE__); });
    onUpdate(ID_PRINT_SETUP, loaded);
    onCommand(ID_HELP_CONTENTS, [] { VXLogPPDebug("CTzImageView::OnHelpContents"); });
    onUpdate(ID_HELP_CONTENTS, [](ui::CommandUI& c) { c.enable(); });
    onCommand(ID_DOC_PROPERTIES, [] { VXLogPPDebug("CTzImageView::OnDocProperties"); });
    onUpdate(ID_DOC_PROPERTIES, loaded);
    onUpdate(1462, [](ui::CommandUI& c) { c.enable(); });
    onUpdate(1463, [](ui::CommandUI& c) { c.enable(); });
    onCommand(ID_EDIT_COPY, [this] { CopySelectionToClipboard(); });
    onUpdate(ID_EDIT_COPY, [this](ui::CommandUI& c) {
        // Only when the copy would carry something.
        c.enable(IsLoadedImage() && m_pImage->GetSelectMode() == 0 && m_pTracker != nullptr &&
                 (CanCopyImage() || CanCopyText()));
    });
    onCommand(ID_EDIT_DELETE, [this] {
        if (!m_pSelectedHilite || !m_pDocument) return;
        // This copy keeps the hilite alive during the deletion: a resulting kHiliteRemoved update
        // can clear m_pSelectedHilite while DeleteHilite still uses the object.
        const std::shared_ptr<TzImage::CPageHilite> selected = m_pSelectedHilite;
        if (m_pDocument->DeleteHilite(*selected)) ClearSelection(true);
    });
    onUpdate(ID_EDIT_DELETE,
             [this](ui::CommandUI& c) { c.enable(IsLoadedImage() && m_pSelectedHilite != nullptr); });
}

void CTzImageView::UpdateZoomBox(ui::CommandUI& c) {
    // The control is remembered because the ID_ZOOM_BOX command handler reads the selection from
    // it without being given a control.
    if (c.control != nullptr) m_zoomBox = ui::ToolControl(*c.control);
    ui::ListControl box(m_zoomBox.control());
    c.enable(IsLoadedImage());
    if (!IsLoadedImage()) {
        if (box.count() > 0) box.resetContent();
        // Resetting the remembered percentage makes the next loaded image fill the box again.
        m_nLastZoomShown = -1;
        return;
    }
    // Rounded so that a scale of 1.0 stored as 0.99999 still reads 100.
    const int percent = static_cast<int>(m_pImage->GetZoomScale() * 100.0f + 0.5f);
    // Update handlers run repeatedly; rebuilding the list each time would disturb a user who is
    // choosing from it.
    if (percent == m_nLastZoomShown && box.count() > 0) return;
    m_nLastZoomShown = percent;
    box.resetContent();
    int selected = 0;
    for (int value : imggeo::ZoomBoxEntries(percent)) {
        char text[16];
        std::snprintf(text, sizeof text, "%3d%%", value);
        // The index returned by the box is used for data and selection, so both stay right
        // wherever the box places the entry.
        const int index = box.addString(text);
        box.setItemData(index, value);
        if (value == percent) selected = index;
    }
    box.setCurSel(selected);
}

void CTzImageView::RegisterPageBox() {
    onUpdate(ID_PAGE_BOX, [this](ui::CommandUI& c) { UpdatePageBox(c); });
    onNotify(ID_PAGE_BOX, ui::notify::kEditChange, [this] { OnPageBoxChanged(); });
    onCommand(ID_PAGE_BOX, [this] { OnPageBoxEntered(); });
    // Leaving the box without pressing Enter discards the typed number and shows the real page
    // again.
    onNotify(ID_PAGE_BOX, ui::notify::kEditKillFocus, [this] { ShowPageNumber(); });
}

void CTzImageView::UpdatePageBox(ui::CommandUI& c) {
    if (c.control != nullptr) m_pageBox = ui::ToolControl(*c.control);
    ui::Control edit = m_pageBox.control();
    c.enable(IsLoadedImage());
    if (!IsLoadedImage()) {
        if (!edit.text().empty()) edit.setText("");
        return;
    }
    const int number = m_pImage->GetPage() + 1;
    // Text is written on a page change alone, so a number half typed by the user is not
    // overwritten by the next update.
    if (number == m_nLastPageShown) return;
    m_nLastPageShown = number;
    m_strPageText = std::to_string(number);
    edit.setText(m_strPageText);
}

void CTzImageView::ShowPageNumber() {
    if (!IsLoadedImage()) return;
    // Unlike UpdatePageBox this writes even when the page is unchanged, which is what replaces
    // rejected or abandoned input.
    m_nLastPageShown = m_pImage->GetPage() + 1;
    m_strPageText = std::to_string(m_nLastPageShown);
    m_pageBox.control().setText(m_strPageText);
}

void CTzImageView::OnPageBoxChanged() {
    ui::Control edit = m_pageBox.control();
    const std::string text = edit.text();
    for (char ch : text) {
        // One character other than a digit brings back the last accepted text, so "1a" typed after
        // "1" becomes "1" again. Empty text passes, which lets the user clear the box before
        // typing.
        if (ch < '0' || ch > '9') {
            ui::messageBeep(plat::msgbox::MB_ICONERROR);
            edit.setText(m_strPageText);
            return;
        }
    }
    m_strPageText = text;
}

void CTzImageView::OnPageBoxEntered() {
    if (!IsLoadedImage()) return;
    // Empty text converts to 0 and so ends in the range message below.
    const int number = std::atoi(m_pageBox.control().text().c_str());
    const int count = m_pImage->GetPageCount();
    // Entering the current page's number loads nothing.
    if (number != m_pImage->GetPage() + 1) {
        if (number < 1 || number > count) {
            char text[64];
            std::snprintf(text, sizeof text, "Enter a number between 1 and %d.", count);
            // The application's name is the caption, as for every box of the viewer.
            ui::messageBox(text, "", plat::msgbox::MB_OK);
        } else {
            SetPageWaiting(number - 1);
        }
    }
    // Runs after success and refusal alike, so the box ends up with the page the image is really
    // on.
    ShowPageNumber();
}
