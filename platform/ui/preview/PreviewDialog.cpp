/*
 * Runs a modal dialog that takes the main window's place on the screen and can be resized by
 * dragging a rubber band from a given handle. onInitDialog records the rectangle to cover and
 * posts a message; deferredStart answers it by correcting the position, calling the
 * onDeferredStart hook and hiding the window in m_toHide. When the modal loop ends, doModal shows
 * that window again.
 */
#include "platform/ui/preview/PreviewDialog.h"

#include <QWidget>
#include <algorithm>
#include <optional>

#include "platform/ui/WindowImpl.h"
#include "platform/ui/draw/RectTracker.h"
#include "platform/ui/frame/Desktop.h"

namespace plat::ui {

namespace {

// The rubber band of the size command: the dialog's rectangle with its handles outside, kept
// on the screen.
class SizeTracker : public RectTracker {
public:
    SizeTracker(const gfx::Rect& rect, const gfx::Rect& bounds)
        : RectTracker(rect, kSolidLine | kResizeOutside), m_bounds(bounds) {}

protected:
    // Each edge is limited on its own, so a rectangle pushed off the screen is cut, not shifted:
    // left -20 and right 300 become 0 and 300.
    void adjustRect(int, gfx::Rect& r) override {
        r.left = std::max(r.left, m_bounds.left);
        r.top = std::max(r.top, m_bounds.top);
        r.right = std::min(r.right, m_bounds.right);
        r.bottom = std::min(r.bottom, m_bounds.bottom);
    }

private:
    gfx::Rect m_bounds;
};

// The point of a handle of the tracker's rectangle, where a press grabs that handle.
std::optional<gfx::Point> handlePoint(const RectTracker& tracker, int handle) {
    const gfx::Rect r = tracker.rect;
    // Steps outwards until hitTest reports the wanted handle. For edges at 100 and 300, the first
    // try uses x = 99 or x = 300, since the right edge itself already counts as outside.
    for (int reach = 1; reach <= tracker.handleSize + 1; ++reach) {
        // Both arrays are indexed by handle number, which must be 0 to 7: the corners clockwise
        // from the top left, then the top, right, bottom and left sides.
        const int xs[] = {r.left - reach,         r.right + reach - 1,    r.right + reach - 1,
                          r.left - reach,         (r.left + r.right) / 2, r.right + reach - 1,
                          (r.left + r.right) / 2, r.left - reach};
        const int ys[] = {r.top - reach,        r.top - reach,         r.bottom + reach - 1,
                          r.bottom + reach - 1, r.top - reach,         (r.top + r.bottom) / 2,
                          r.bottom + reach - 1, (r.top + r.bottom) / 2};
        const gfx::Point p{xs[handle], ys[handle]};
        if (tracker.hitTest(p) == handle) return p;
    }
    return std::nullopt;
}

}  // namespace

PreviewDialog::PreviewDialog(int templateId, Window* parent) : Dialog(templateId, parent) {
    onMessage(kPreviewDeferredStart, [this](std::uintptr_t, std::intptr_t) { return deferredStart(); });
}

PreviewDialog::PreviewDialog(DialogTemplate dialogTemplate, Window* parent)
    : Dialog(std::move(dialogTemplate), parent) {
    onMessage(kPreviewDeferredStart, [this](std::uintptr_t, std::intptr_t) { return deferredStart(); });
}

std::intptr_t PreviewDialog::deferredStart() {
    // Shown now, the dialog's frame is known: it takes the main window's place exactly.
    if (!m_cover.isEmpty() && windowRect() != m_cover) moveWindow(m_cover);
    onDeferredStart();
    if (m_toHide != nullptr) m_toHide->hide();
    return 0;
}

PreviewDialog::~PreviewDialog() {
    *m_alive = false;
}

int PreviewDialog::doModal() {
    // The dialog may be destroyed while its modal loop runs. The shared flag and the copied
    // pointer are locals, so no member is touched afterwards unless the flag is still true. As the
    // copy is taken here, m_toHide has to be set before this call.
    const std::shared_ptr<bool> alive = m_alive;
    Window* toHide = m_toHide;
    const int result = Dialog::doModal();
    if (*alive && toHide != nullptr) toHide->show();
    return result;
}

bool PreviewDialog::onInitDialog() {
    const bool focus = Dialog::onInitDialog();
    const Window* over = mainWindow() != nullptr ? mainWindow() : parent();
    m_cover = over != nullptr && over->isCreated() ? over->windowRect() : gfx::Rect{};
    if (!m_cover.isEmpty()) moveWindow(m_cover);
    setOwnTaskbarEntry(*this);
    // Posted rather than called, so the start runs from the message loop after this method has
    // returned.
    postMessage(kPreviewDeferredStart);
    return focus;
}

void PreviewDialog::onDeferredStart() {}

gfx::Point PreviewDialog::sizeHandlePoint(int handle) const {
    const RectTracker tracker(windowRect(), RectTracker::kSolidLine | RectTracker::kResizeOutside);
    return handlePoint(tracker, handle).value_or(gfx::Point{});
}

bool PreviewDialog::sizeCommand(int handle) {
    if (!isCreated() || handle < RectTracker::kHitTopLeft || handle > RectTracker::kHitLeft) return false;
    const gfx::Size desktop = screenSize();
    const gfx::Rect bounds{0, 0, desktop.cx, desktop.cy};
    SizeTracker tracker(windowRect(), bounds);
    const std::optional<gfx::Point> start = handlePoint(tracker, handle);
    if (!start) return false;
    // The band is drawn on a window over the whole screen, see-through where the desktop
    // allows it: its client points are screen points.
    Window band;
    if (!band.create(WindowKind::Popup, bounds)) return false;
    widgetOf(&band)->setWindowOpacity(0.35);
    band.show();
    const gfx::Rect before = tracker.rect;
    const bool changed = tracker.track(band, *start);
    band.destroy();
    // A drag that is abandoned, ends where it began or leaves an empty rectangle does not move the
    // dialog.
    if (!changed || tracker.rect == before || tracker.rect.isEmpty()) return false;
    moveWindow(tracker.rect);
    show();
    return true;
}

}  // namespace plat::ui
