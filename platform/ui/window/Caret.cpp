// The caret, and what else is drawn over a window's picture on the screen only.
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

// The program's one caret, as the system keeps one per thread.
struct CaretState {
    // Qt sets this to null when the widget is destroyed, so visible() and refresh() then treat the
    // caret as ownerless.
    QPointer<HostWidget> owner;
    QSize size;
    QPoint pos;
    int hideLevel = 1;  // made hidden; each showCaret() takes one away, each hideCaret() adds one
    bool blinkOn = true;
    QTimer* timer = nullptr;

    QRect rect() const { return QRect(pos, size); }
    bool visible() const { return owner != nullptr && hideLevel == 0; }
    void refresh() const {
        if (owner != nullptr) owner->update(rect());
    }
    // Starts again with the lit half, so a caret that has just moved is seen at once. The timer
    // flips it every half flash time: 1000 ms gives 500 lit and 500 dark. A flash time of 0 stops
    // the timer and leaves the caret lit.
    void restartBlink() {
        blinkOn = true;
        if (timer == nullptr) {
            timer = new QTimer(QApplication::instance());
            QObject::connect(timer, &QTimer::timeout, [this] {
                blinkOn = !blinkOn;
                refresh();
            });
        }
        const int flash = QApplication::cursorFlashTime();
        if (visible() && flash > 0) {
            timer->start(flash / 2);
        } else {
            timer->stop();
        }
    }
};

CaretState& caret() {
    static CaretState state;
    return state;
}

bool owns(const Window& window) {
    return window.impl().widget != nullptr && caret().owner == window.impl().widget;
}

}  // namespace

void Window::createCaret(int width, int height) {
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr) return;
    CaretState& c = caret();
    // Must come before the owner, size and position change: refresh() repaints the old caret's
    // place from those fields.
    c.refresh();
    c.owner = w;
    c.size = QSize(std::max(1, width), std::max(1, height));
    c.pos = QPoint(0, 0);
    c.hideLevel = 1;
    c.restartBlink();
}

void Window::destroyCaret() {
    if (!owns(*this)) return;
    CaretState& c = caret();
    // Repaints while the owner is still known; after clear() there would be no widget to ask.
    c.refresh();
    c.owner.clear();
    c.restartBlink();
}

void Window::setCaretPos(gfx::Point point) {
    if (!owns(*this)) return;
    CaretState& c = caret();
    // Two repaints are needed, this one for the place left and the last one for the place reached.
    c.refresh();
    c.pos = QPoint(point.x, point.y);
    c.restartBlink();
    c.refresh();
}

gfx::Point Window::caretPos() const {
    if (!owns(*this)) return gfx::Point{};
    return gfx::Point{caret().pos.x(), caret().pos.y()};
}

void Window::showCaret() {
    // The level stops at 0, so extra calls store nothing up: after two hideCaret() calls it still
    // takes two showCaret() calls.
    if (!owns(*this) || caret().hideLevel == 0) return;
    CaretState& c = caret();
    --c.hideLevel;
    c.restartBlink();
    c.refresh();
}

void Window::hideCaret() {
    if (!owns(*this)) return;
    CaretState& c = caret();
    ++c.hideLevel;
    c.restartBlink();
    c.refresh();
}

bool Window::isCaretShown() const {
    return owns(*this) && caret().visible() && caret().blinkOn;
}

void caretScrolled(Window& window, int dx, int dy) {
    if (!owns(window)) return;
    CaretState& c = caret();
    c.refresh();
    c.pos += QPoint(dx, dy);
    c.refresh();
}

void paintOverPicture(HostWidget& widget, QPainter& painter) {
    const CaretState& c = caret();
    if (c.owner == &widget && c.visible() && c.blinkOn) {
        painter.save();
        // Inverts the pixels below, so the black given to fillRect() does not matter and the caret
        // shows on light and dark.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillRect(c.rect(), Qt::black);
        painter.restore();
    }
    // A pop-up's border: the system draws it outside the client area, this layer over its edge.
    if (widget.owner != nullptr && widget.owner->impl().kind == WindowKind::Popup) {
        painter.save();
        painter.setPen(Qt::black);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height: for a widget
        // 100 wide, 99 puts the right edge on the last column.
        painter.drawRect(widget.rect().adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

}  // namespace plat::ui
