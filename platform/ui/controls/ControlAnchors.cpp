/*
 * Moves and stretches a window's controls as the window is resized. The window's size at
 * construction is the base, and each anchored control's rectangle is stored as it would be at that
 * size. A resize works out the places from these stored rectangles rather than from the current
 * ones, so rounding errors do not add up. The window must have its widget before a ControlAnchors
 * is made for it, or resizes go unnoticed.
 */
#include "platform/ui/controls/ControlAnchors.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <map>

#include "platform/ui/Window.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

struct ControlAnchors::Impl : public QObject {
    Window& window;
    QPointer<QWidget> widget;
    QSize base;
    struct Anchored {
        gfx::Rect initial;
        AnchorPoint topLeft;
        AnchorPoint bottomRight;
    };
    std::map<int, Anchored> controls;

    explicit Impl(Window& w) : window(w), widget(widgetOf(&w)) {
        if (widget == nullptr) return;
        base = widget->size();
        allowUserResize(widget);
        // The base is also the smallest size, so the growth that place() shares out does not
        // normally go below zero.
        widget->setMinimumSize(base);
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget && event->type() == QEvent::Resize) place();
        return false;
    }
    void place() {
        if (widget == nullptr) return;
        const int dx = widget->width() - base.width();
        const int dy = widget->height() - base.height();
        // A share of 0 keeps an edge in place and 1 moves it by the full change. With 101 pixels
        // more and a share of 0.5, the edge moves by 51.
        const auto shift = [](int change, double share) {
            return static_cast<int>(std::lround(change * share));
        };
        for (const auto& [id, a] : controls) {
            Control control = window.control(id);
            if (!control.isValid()) continue;
            control.move(gfx::Rect{
                a.initial.left + shift(dx, a.topLeft.x), a.initial.top + shift(dy, a.topLeft.y),
                a.initial.right + shift(dx, a.bottomRight.x), a.initial.bottom + shift(dy, a.bottomRight.y)});
        }
    }
};

ControlAnchors::ControlAnchors(Window& window) : m_impl(std::make_unique<Impl>(window)) {}

ControlAnchors::~ControlAnchors() = default;

void ControlAnchors::setAnchor(int controlId, AnchorPoint topLeft, AnchorPoint bottomRight) {
    const Control control = m_impl->window.control(controlId);
    if (!control.isValid()) return;
    // The control's place as it would be at the base size.
    gfx::Rect initial = control.rect();
    if (m_impl->widget != nullptr) {
        // Undoes what place() would add at the present size, so a control anchored after a resize
        // stays where it is. Growth of 40 and a share of 1 turn a left edge of 140 into a stored
        // 100.
        const int dx = m_impl->widget->width() - m_impl->base.width();
        const int dy = m_impl->widget->height() - m_impl->base.height();
        if (dx != 0 || dy != 0) {
            initial.left -= static_cast<int>(std::lround(dx * topLeft.x));
            initial.right -= static_cast<int>(std::lround(dx * bottomRight.x));
            initial.top -= static_cast<int>(std::lround(dy * topLeft.y));
            initial.bottom -= static_cast<int>(std::lround(dy * bottomRight.y));
        }
    }
    m_impl->controls[controlId] = Impl::Anchored{initial, topLeft, bottomRight};
    m_impl->place();
}

void ControlAnchors::setDirections(bool horizontal, bool vertical) {
    QWidget* w = m_impl->widget;
    if (w == nullptr) return;
    w->setMinimumSize(m_impl->base);
    // In a direction that is switched off, the maximum equals the minimum, which fixes the size
    // there.
    w->setMaximumSize(horizontal ? QWIDGETSIZE_MAX : m_impl->base.width(),
                      vertical ? QWIDGETSIZE_MAX : m_impl->base.height());
}

void ControlAnchors::apply() {
    m_impl->place();
}

}  // namespace plat::ui
