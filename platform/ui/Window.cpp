#include "platform/ui/Window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "platform/gfx/DC.h"
#include "platform/gfx/QtBridge.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

QRect toQRect(const gfx::Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}
gfx::Rect fromQRect(const QRect& r) {
    return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

HostWidget::HostWidget(Window* owner_, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), owner(owner_) {}

void HostWidget::paintEvent(QPaintEvent*) {
    if (owner == nullptr) return;
    QPainter painter(this);
    gfx::DC dc = gfx::qt::makeDC(painter);
    HostAccess::paint(*owner, dc);
}

void HostWidget::timerEvent(QTimerEvent* event) {
    if (owner == nullptr) return;
    const int id = owner->impl().userTimerFor(event->timerId());
    if (id != -1) HostAccess::timer(*owner, id);
}

void HostWidget::closeEvent(QCloseEvent* event) {
    // The window decides itself whether a close destroys it.
    event->ignore();
    if (owner != nullptr) HostAccess::close(*owner);
}

void HostWidget::resizeEvent(QResizeEvent*) {
    if (owner != nullptr) HostAccess::size(*owner, width(), height());
}

void HostWidget::keyPressEvent(QKeyEvent* event) {
    const bool escape = event->key() == Qt::Key_Escape;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (owner != nullptr && (escape || enter) && HostAccess::dialogKey(*owner, escape)) return;
    QWidget::keyPressEvent(event);
}

int Window::Impl::userTimerFor(int qtId) const {
    for (const auto& [id, qt] : timers) {
        if (qt == qtId) return id;
    }
    return -1;
}

QWidget* widgetOf(const Window* window) {
    return window != nullptr ? window->impl().widget.data() : nullptr;
}

Window::Window(Window* parent) : m_parent(parent), m_impl(std::make_unique<Impl>()) {}

Window::~Window() {
    destroy();
}

bool Window::create(WindowKind kind, const gfx::Rect& rect, const std::string& text) {
    if (isCreated()) return false;
    QWidget* parentWidget = widgetOf(m_parent);
    if (kind == WindowKind::Child && parentWidget == nullptr) return false;
    const Qt::WindowFlags flags = kind == WindowKind::Child ? Qt::Widget : Qt::Window;
    m_impl->kind = kind;
    // A top-level window has no Qt parent: disabling its owner must not disable it too.
    m_impl->widget = new HostWidget(this, kind == WindowKind::Child ? parentWidget : nullptr, flags);
    m_impl->widget->setWindowTitle(gfx::qt::toQString(text));
    m_impl->widget->setGeometry(toQRect(rect));
    if (kind == WindowKind::Child) m_impl->widget->show();  // a child shows with its parent
    return true;
}

bool Window::isCreated() const {
    return m_impl->widget != nullptr;
}

void Window::destroy() {
    HostWidget* widget = m_impl->widget.data();
    if (widget == nullptr) return;
    for (const auto& [id, qtId] : m_impl->timers) widget->killTimer(qtId);
    m_impl->timers.clear();
    widget->owner = nullptr;
    widget->hide();
    m_impl->widget.clear();
    // Deleted later: the window may be destroyed from one of its own event handlers.
    widget->deleteLater();
}

void Window::show() {
    if (QWidget* w = widgetOf(this)) w->show();
}

void Window::hide() {
    if (QWidget* w = widgetOf(this)) w->hide();
}

bool Window::isVisible() const {
    const QWidget* w = widgetOf(this);
    return w != nullptr && w->isVisible();
}

void Window::enable(bool enabled) {
    if (QWidget* w = widgetOf(this)) w->setEnabled(enabled);
}

bool Window::isEnabled() const {
    const QWidget* w = widgetOf(this);
    return w != nullptr && w->isEnabled();
}

void Window::setFocus() {
    if (QWidget* w = widgetOf(this)) w->setFocus(Qt::OtherFocusReason);
}

bool Window::hasFocus() const {
    const QWidget* w = widgetOf(this);
    return w != nullptr && w->hasFocus();
}

void Window::setText(const std::string& text) {
    if (QWidget* w = widgetOf(this)) w->setWindowTitle(gfx::qt::toQString(text));
}

std::string Window::text() const {
    const QWidget* w = widgetOf(this);
    return w != nullptr ? gfx::qt::fromQString(w->windowTitle()) : std::string();
}

void Window::setFont(const gfx::FontSpec& font) {
    if (QWidget* w = widgetOf(this)) applyFont(w, font);
}

gfx::FontSpec Window::font() const {
    return fontOf(widgetOf(this));
}

gfx::Rect Window::windowRect() const {
    const QWidget* w = widgetOf(this);
    if (w == nullptr) return {};
    if (w->isWindow()) return fromQRect(w->frameGeometry());
    return fromQRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

gfx::Rect Window::clientRect() const {
    const QWidget* w = widgetOf(this);
    return w != nullptr ? gfx::Rect{0, 0, w->width(), w->height()} : gfx::Rect{};
}

gfx::Point Window::clientToScreen(gfx::Point point) const {
    const QWidget* w = widgetOf(this);
    if (w == nullptr) return point;
    const QPoint global = w->mapToGlobal(QPoint(point.x, point.y));
    return gfx::Point{global.x(), global.y()};
}

void Window::moveWindow(const gfx::Rect& rect) {
    QWidget* w = widgetOf(this);
    if (w == nullptr) return;
    if (!w->isWindow()) {
        w->setGeometry(toQRect(rect));
        return;
    }
    // A top-level rectangle includes the frame; Qt sizes the client area.
    const QSize frameExtra = w->frameGeometry().size() - w->size();
    w->move(rect.left, rect.top);
    w->resize(rect.width() - frameExtra.width(), rect.height() - frameExtra.height());
}

void Window::centerOver(const Window* other) {
    QWidget* w = widgetOf(this);
    if (w == nullptr) return;
    QRect area;
    if (const QWidget* o = widgetOf(other)) {
        area = QRect(o->mapToGlobal(QPoint(0, 0)), o->size());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    const gfx::Rect mine = windowRect();
    const int left = area.left() + (area.width() - mine.width()) / 2;
    const int top = area.top() + (area.height() - mine.height()) / 2;
    if (w->isWindow()) {
        w->move(left, top);
    } else {
        w->move(w->parentWidget()->mapFromGlobal(QPoint(left, top)));
    }
}

Placement Window::placement() const {
    Placement p;
    const QWidget* w = widgetOf(this);
    if (w == nullptr) return p;
    if (w->isMinimized()) {
        p.showCommand = Placement::kShowMinimized;
    } else if (w->isMaximized()) {
        p.showCommand = Placement::kShowMaximized;
    }
    if (!w->isWindow()) {
        p.normalRect = fromQRect(w->geometry());
    } else if (p.showCommand == Placement::kShowNormal) {
        // The frame's position with the client's size: the desktop adds its frame only once the
        // window is on the screen, so a frame size saved from a shown window and applied to a new
        // hidden one would make the window grow each time it reopens.
        p.normalRect = fromQRect(QRect(w->frameGeometry().topLeft(), w->size()));
    } else {
        p.normalRect = fromQRect(w->normalGeometry());
    }
    return p;
}

void Window::setPlacement(const Placement& placement) {
    QWidget* w = widgetOf(this);
    if (w == nullptr) return;
    if (w->isWindow()) {
        // As placement() reads it: the frame's position and the client's size.
        w->move(placement.normalRect.left, placement.normalRect.top);
        w->resize(placement.normalRect.width(), placement.normalRect.height());
    } else {
        moveWindow(placement.normalRect);
    }
    switch (placement.showCommand) {
        case Placement::kHide:
            w->hide();
            break;
        case Placement::kShowMinimized:
        case 6:  // minimise
        case 7:  // minimised without activation
            w->showMinimized();
            break;
        case Placement::kShowMaximized:
            w->showMaximized();
            break;
        default:
            // A hidden window keeps hidden: its owner shows it when it is ready.
            if (w->isVisible()) w->showNormal();
            break;
    }
}

int Window::setTimer(int id, int milliseconds) {
    QWidget* w = widgetOf(this);
    if (w == nullptr) return 0;
    killTimer(id);
    m_impl->timers[id] = w->startTimer(milliseconds);
    return id;
}

void Window::killTimer(int id) {
    const auto it = m_impl->timers.find(id);
    if (it == m_impl->timers.end()) return;
    if (QWidget* w = widgetOf(this)) w->killTimer(it->second);
    m_impl->timers.erase(it);
}

bool Window::hasTimer(int id) const {
    // The timers of a window whose host went with its parent went too.
    return isCreated() && m_impl->timers.count(id) != 0;
}

void Window::fireTimer(int id) {
    // Only a running timer ticks: a killed one, or one of a destroyed window, stays silent.
    if (hasTimer(id)) onTimer(id);
}

void Window::close() {
    if (isCreated()) onClose();
}

void Window::invalidate() {
    if (QWidget* w = widgetOf(this)) w->update();
}

void Window::repaintNow() {
    if (QWidget* w = widgetOf(this)) w->repaint();
}

gfx::Image Window::grab() {
    gfx::Image image;
    if (QWidget* w = widgetOf(this)) {
        image.impl().image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

std::vector<Control> Window::children() const {
    std::vector<Control> result;
    const QWidget* w = widgetOf(this);
    if (w == nullptr) return result;
    for (QObject* child : w->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget->property("platControl").isValid())
            result.push_back(controlFor(widget));
    }
    return result;
}

Control Window::control(int id) const {
    const QWidget* w = widgetOf(this);
    if (w == nullptr) return Control();
    const QString name = QStringLiteral("id%1").arg(id);
    for (QObject* child : w->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget->objectName() == name) return controlFor(widget);
    }
    return Control();
}

bool Window::routeCommand(int id, int code) {
    return sendCommand(*this, id, code);
}

void Window::onPaint(gfx::DC&) {}
void Window::onTimer(int) {}
void Window::onClose() {
    destroy();
}
void Window::onSize(int, int) {}
bool Window::onDialogKey(bool) {
    return false;
}

}  // namespace plat::ui
