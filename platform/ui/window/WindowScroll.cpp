// The standard scroll bars of a window.
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

int index(ScrollBar bar) {
    return bar == ScrollBar::Vertical ? 1 : 0;
}

// The highest position the system allows: the last page ends at the range's end.
int maxPos(const ScrollInfo& info) {
    return std::max(info.min, info.max - std::max(info.page - 1, 0));
}

// A bar shows while its range is not covered by one page, as the system hides an empty one.
bool needed(const ScrollBarState& state) {
    if (!state.styled) return false;
    const ScrollInfo& i = state.info;
    return i.page == 0 ? i.max > i.min : i.page <= i.max - i.min;
}

int codeOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return sb::kLineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return sb::kLineDown;
        case QAbstractSlider::SliderPageStepSub:
            return sb::kPageUp;
        case QAbstractSlider::SliderPageStepAdd:
            return sb::kPageDown;
        case QAbstractSlider::SliderToMinimum:
            return sb::kTop;
        case QAbstractSlider::SliderToMaximum:
            return sb::kBottom;
        case QAbstractSlider::SliderMove:
            return sb::kThumbTrack;
        default:
            return -1;
    }
}

// Shows the window's state on the Qt bar; Qt's bar never moves on its own.
void syncBar(QScrollBar* bar, const ScrollBarState& state) {
    const ScrollInfo& i = state.info;
    const QSignalBlocker quiet(bar);
    bar->setRange(i.min, maxPos(i));
    bar->setPageStep(std::max(i.page, 1));
    bar->setSingleStep(1);
    if (!bar->isSliderDown()) bar->setValue(i.pos);
    bar->setEnabled(state.enabled);
}

void deliver(QPointer<HostWidget> widget, ScrollBar which, int code, int pos) {
    if (widget == nullptr || widget->owner == nullptr) return;
    HostAccess::scroll(*widget->owner, which, code, pos);
}

// The system's scroll bars belong to the window: a wheel turned over one is the window's, and
// scrolls as the window scrolls for the wheel, not by the bar's own step of one position. The
// turn is handed to the window's widget itself, since Qt passes a wheel event that was not the
// system's no further than the widget it was sent to.
class WindowScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void wheelEvent(QWheelEvent* event) override {
        QWidget* host = parentWidget();
        QWheelEvent turn(host->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                         event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                         event->phase(), event->inverted());
        QApplication::sendEvent(host, &turn);
        event->accept();
    }
};

QScrollBar* makeBar(HostWidget* host, ScrollBar which) {
    auto* bar = new WindowScrollBar(which == ScrollBar::Vertical ? Qt::Vertical : Qt::Horizontal, host);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->hide();
    const QPointer<HostWidget> widget(host);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [widget, bar, which](int action) {
        const int code = codeOf(action);
        if (code < 0 || widget == nullptr || widget->owner == nullptr) return;
        ScrollBarState& state = widget->owner->impl().bars[index(which)];
        if (code == sb::kThumbTrack) {
            state.info.trackPos = bar->sliderPosition();
            deliver(widget, which, code, state.info.trackPos);
            return;
        }
        // The window moves the bar itself, when it sets the position; Qt's step is undone.
        bar->setSliderPosition(state.info.pos);
        deliver(widget, which, code, state.info.pos);
        deliver(widget, which, sb::kEndScroll, 0);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [widget, bar, which] {
        if (widget == nullptr || widget->owner == nullptr) return;
        const int track = widget->owner->impl().bars[index(which)].info.trackPos;
        deliver(widget, which, sb::kThumbPosition, track);
        deliver(widget, which, sb::kEndScroll, 0);
        if (widget != nullptr && widget->owner != nullptr)
            syncBar(bar, widget->owner->impl().bars[index(which)]);
    });
    return bar;
}

}  // namespace

ScrollBarMetrics scrollBarMetrics() {
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return ScrollBarMetrics{extent, extent, extent, extent};
}

void layoutScrollBars(Window& window) {
    HostWidget* w = window.impl().widget.data();
    if (w == nullptr) return;
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool showH = needed(window.impl().bars[0]);
    const bool showV = needed(window.impl().bars[1]);
    const int width = w->width() - (showV ? extent : 0);
    const int height = w->height() - (showH ? extent : 0);
    if (QScrollBar* h = w->bars[0]) {
        h->setGeometry(0, height, std::max(0, width), extent);
        h->setVisible(showH);
        if (showH) h->raise();
    }
    if (QScrollBar* v = w->bars[1]) {
        v->setGeometry(width, 0, extent, std::max(0, height));
        v->setVisible(showV);
        if (showV) v->raise();
    }
    w->updateClientArea();
}

void Window::setScrollBarStyle(bool horizontal, bool vertical) {
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr) return;
    const bool styles[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        m_impl->bars[i].styled = styles[i];
        if (styles[i] && w->bars[i] == nullptr) {
            w->bars[i] = makeBar(w, i == 1 ? ScrollBar::Vertical : ScrollBar::Horizontal);
            syncBar(w->bars[i], m_impl->bars[i]);
        }
    }
    layoutScrollBars(*this);
}

void Window::setScrollInfo(ScrollBar bar, const ScrollInfo& info, bool redraw) {
    ScrollBarState& state = m_impl->bars[index(bar)];
    ScrollInfo& i = state.info;
    i.min = info.min;
    i.max = std::max(info.min, info.max);
    i.page = std::clamp(info.page, 0, i.max - i.min + 1);
    i.pos = std::clamp(info.pos, i.min, maxPos(i));
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr || w->bars[index(bar)] == nullptr) return;
    syncBar(w->bars[index(bar)], state);
    if (redraw) layoutScrollBars(*this);
}

ScrollInfo Window::scrollInfo(ScrollBar bar) const {
    return m_impl->bars[index(bar)].info;
}

int Window::setScrollPos(ScrollBar bar, int pos, bool redraw) {
    ScrollInfo info = scrollInfo(bar);
    const int previous = info.pos;
    info.pos = pos;
    setScrollInfo(bar, info, redraw);
    return previous;
}

int Window::scrollPos(ScrollBar bar) const {
    return scrollInfo(bar).pos;
}

void Window::setScrollRange(ScrollBar bar, int min, int max, bool redraw) {
    ScrollInfo info = scrollInfo(bar);
    info.min = min;
    info.max = max;
    setScrollInfo(bar, info, redraw);
}

void Window::enableScrollBar(ScrollBar bar, bool enable) {
    ScrollBarState& state = m_impl->bars[index(bar)];
    state.enabled = enable;
    HostWidget* w = m_impl->widget.data();
    if (w != nullptr && w->bars[index(bar)] != nullptr) w->bars[index(bar)]->setEnabled(enable);
}

bool Window::isScrollBarEnabled(ScrollBar bar) const {
    return m_impl->bars[index(bar)].enabled;
}

bool Window::isScrollBarShown(ScrollBar bar) const {
    const HostWidget* w = m_impl->widget.data();
    return w != nullptr && w->bars[index(bar)] != nullptr && !w->bars[index(bar)]->isHidden();
}

void Window::onVScroll(int, int) {}
void Window::onHScroll(int, int) {}

}  // namespace plat::ui
