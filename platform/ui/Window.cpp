#include "platform/ui/Window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWindow>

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
    : QWidget(parent, flags), owner(owner_), picture(std::make_shared<QImage>()) {
    // The picture covers every pixel: Qt need not erase first. Moves arrive without a button
    // pressed too, as the system sends them.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

// The capture, the caret and the tool tips keep guarded pointers to the widget: they let go
// by themselves.
HostWidget::~HostWidget() = default;

QRect HostWidget::clientArea() const {
    int width = this->width();
    int height = this->height();
    if (bars[1] != nullptr && !bars[1]->isHidden()) width -= bars[1]->width();
    if (bars[0] != nullptr && !bars[0]->isHidden()) height -= bars[0]->height();
    return QRect(0, 0, std::max(0, width), std::max(0, height));
}

void HostWidget::markForPaint(const QRegion& region) {
    const QRegion inside = region & clientArea();
    if (inside.isEmpty()) return;
    needsPaint += inside;
    markForShow(inside);
}

void HostWidget::markForShow(const QRegion& region) {
    const QRegion inside = region & clientArea();
    if (inside.isEmpty()) return;
    needsShow += inside;
    update(inside);
}

void HostWidget::paintPicture() {
    const QRegion region = needsPaint & clientArea();
    needsPaint = QRegion();
    if (region.isEmpty() || owner == nullptr) return;
    Window& window = *owner;
    QPainter painter(currentPicture().get());
    painter.setClipRegion(region);
    painter.fillRect(region.boundingRect(), palette().color(backgroundRole()));
    gfx::DC dc = gfx::qt::makeDC(painter);
    window.impl().painting = true;
    HostAccess::paint(window, dc);
    if (owner != nullptr) owner->impl().painting = false;
}

void HostWidget::paintEvent(QPaintEvent* event) {
    paintPicture();
    QPainter painter(this);
    const QRegion shown = event->region() & clientArea();
    const QImage& image = *currentPicture();
    for (const QRect& r : shown) painter.drawImage(r, image, r);
    needsShow -= shown;
    // The corner between two scroll bars belongs to neither bar nor the client area: it gets
    // the face colour, not whatever was on the screen before.
    QRegion corner = event->region() - clientArea();
    for (const QScrollBar* bar : bars) {
        if (bar != nullptr && bar->isVisible()) corner -= bar->geometry();
    }
    for (const QRect& r : corner) painter.fillRect(r, palette().color(QPalette::Button));
    paintOverPicture(*this, painter);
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
    if (owner != nullptr) {
        layoutScrollBars(*owner);  // which brings the client area up to date
    } else {
        updateClientArea();
    }
}

void HostWidget::updateClientArea() {
    // A handler of the size change may change the scroll bars and so the client area again;
    // the system sends nested size messages then, and so does this, a few levels deep. The
    // count is this window's own: the children a handler sizes each get their full depth.
    const QRect client = clientArea();
    if (client.size() == clientSize || sizeDepth > 3) return;
    // Only what the new size uncovers waits for a paint; the picture follows when it is used.
    const QSize before = clientSize;
    clientSize = client.size();
    needsPaint &= client;
    needsShow &= client;
    markForPaint(QRegion(client) - QRegion(QRect(QPoint(0, 0), before)));
    if (owner == nullptr) return;
    ++sizeDepth;
    const QPointer<HostWidget> alive(this);  // the handler may destroy the window
    HostAccess::size(*owner, client.width(), client.height());
    if (alive) --sizeDepth;
}

const std::shared_ptr<QImage>& HostWidget::currentPicture() {
    if (picture->size() == clientSize) return picture;
    // Every pixel of the client area the old picture does not hold has waited for a paint since
    // the resize that uncovered it, and a paint fills what it paints with the background first:
    // nothing is filled here, and nothing copied when every kept pixel waits for a paint anyway.
    const QRect kept = QRect(QPoint(0, 0), picture->size()) & QRect(QPoint(0, 0), clientSize);
    const QRegion valid = QRegion(kept) - needsPaint;
    auto resized = std::make_shared<QImage>(clientSize, QImage::Format_ARGB32_Premultiplied);
    // A window without its owner is never painted again: its picture gets the background.
    if (owner == nullptr) resized->fill(palette().color(backgroundRole()));
    // A client area of no width or height has an empty picture, on which nothing can paint.
    if (!valid.isEmpty() && !picture->isNull() && !resized->isNull()) {
        QPainter copy(resized.get());
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(0, 0, *picture);
    }
    picture = std::move(resized);
    return picture;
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
    m_impl->kind = kind;
    HostWidget* widget = nullptr;
    switch (kind) {
        case WindowKind::Child:
            widget = new HostWidget(this, parentWidget, Qt::Widget);
            break;
        case WindowKind::TopLevel:
            // No Qt parent: disabling the owner must not disable its dialogs. The owner is the
            // transient parent instead, so the desktop keeps the window above it.
            widget = new HostWidget(this, nullptr, Qt::Window);
            break;
        case WindowKind::Popup:
            widget = new HostWidget(this, nullptr,
                                    Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                        Qt::WindowTransparentForInput);
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            break;
    }
    m_impl->widget = widget;
    widget->setWindowTitle(gfx::qt::toQString(text));
    widget->setGeometry(toQRect(rect));
    // The size message comes with the window, as the system sends its first size message while
    // it creates one; the picture comes when the window is first painted or drawn on.
    widget->updateClientArea();
    if (kind == WindowKind::Child) widget->show();  // a child shows with its parent
    return true;
}

bool Window::setParent(Window* parent) {
    if (isCreated()) return false;
    m_parent = parent;
    return true;
}

bool Window::isCreated() const {
    return m_impl->widget != nullptr;
}

void Window::destroy() {
    HostWidget* widget = m_impl->widget.data();
    if (widget == nullptr) return;
    onDestroy();
    windowGoing(*this);
    for (const auto& [id, qtId] : m_impl->timers) widget->killTimer(qtId);
    m_impl->timers.clear();
    widget->owner = nullptr;
    widget->hide();
    m_impl->widget.clear();
    // Deleted later: the window may be destroyed from one of its own event handlers.
    widget->deleteLater();
}

void Window::onDestroy() {}

void Window::show() {
    if (QWidget* w = widgetOf(this)) w->show();
}

void Window::hide() {
    QWidget* w = widgetOf(this);
    if (w == nullptr) return;
    if (hasCapture()) loseCapture(*this);
    w->hide();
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
    const HostWidget* w = m_impl->widget.data();
    return w != nullptr ? fromQRect(w->clientArea()) : gfx::Rect{};
}

gfx::Point Window::clientToScreen(gfx::Point point) const {
    const QWidget* w = widgetOf(this);
    if (w == nullptr) return point;
    const QPoint global = w->mapToGlobal(QPoint(point.x, point.y));
    return gfx::Point{global.x(), global.y()};
}

gfx::Point Window::screenToClient(gfx::Point point) const {
    const QWidget* w = widgetOf(this);
    if (w == nullptr) return point;
    const QPoint local = w->mapFromGlobal(QPoint(point.x, point.y));
    return gfx::Point{local.x(), local.y()};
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
    resizeTopLevel(w, rect.width() - frameExtra.width(), rect.height() - frameExtra.height());
}

void Window::centerOver(const Window* other, bool overItself) {
    QWidget* w = widgetOf(this);
    if (w == nullptr) return;
    QRect area;
    if (const QWidget* o = widgetOf(other)) {
        // A window of its own stands over its owner's window, not over the control or pane
        // that asked for it (a dialog opened from the navigation tree centres over the frame).
        if (w->isWindow() && !overItself) o = o->window();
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
        resizeTopLevel(w, placement.normalRect.width(), placement.normalRect.height());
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
    if (HostWidget* w = m_impl->widget.data()) w->markForPaint(w->clientArea());
}

void Window::invalidateRect(const gfx::Rect& rect) {
    if (HostWidget* w = m_impl->widget.data()) w->markForPaint(toQRect(rect));
}

void Window::repaintNow() {
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr) return;
    w->markForPaint(w->clientArea());
    updateWindow();
}

void Window::updateWindow() {
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr) return;
    // The picture is brought up to date even when the screen cannot show it yet (a window the
    // desktop has not exposed).
    w->paintPicture();
    if (w->isVisible() && !w->needsShow.isEmpty()) w->repaint(w->needsShow);
}

gfx::DC Window::windowDC() {
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr) return gfx::DC::measuring(96, 96);
    // The context keeps the picture it draws on alive: the window may be resized or destroyed
    // while it draws. After a resize its drawing stays in the old picture, which the new one
    // copies where it is still valid; after the picture is replaced it goes nowhere.
    std::shared_ptr<QImage> picture = w->currentPicture();
    // A client area of no width or height has no picture to draw on: the context measures, at
    // the window's resolution, and its drawing goes nowhere.
    if (picture->isNull()) return measuringDC();
    auto painter = std::make_unique<QPainter>(picture.get());
    QPointer<HostWidget> target(w);
    return gfx::qt::makeDC(std::move(painter), [picture, target](const QRect& touched) {
        if (target != nullptr && target->picture == picture) target->markForShow(touched);
    });
}

gfx::DC Window::measuringDC() const {
    const QWidget* w = widgetOf(this);
    return w != nullptr ? gfx::DC::measuring(w->logicalDpiX(), w->logicalDpiY()) : gfx::DC::measuring(96, 96);
}

void Window::scrollWindow(int dx, int dy) {
    HostWidget* w = m_impl->widget.data();
    if (w == nullptr || (dx == 0 && dy == 0)) return;
    const QRect client = w->clientArea();
    QImage& picture = *w->currentPicture();
    {
        // Copy from a snapshot: source and target overlap.
        const QImage before = picture.copy();
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(dx, dy), before);
    }
    // What still waits to be painted moves with the pixels; the uncovered strip is new.
    QRegion pending = w->needsPaint.translated(dx, dy);
    const QRegion uncovered = QRegion(client) - QRegion(client.translated(dx, dy));
    w->needsPaint = QRegion();
    w->markForPaint(pending + uncovered);
    w->markForShow(client);
    for (QObject* object : w->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr || child->isWindow() || child == w->bars[0] || child == w->bars[1]) continue;
        child->move(child->pos() + QPoint(dx, dy));
    }
    caretScrolled(*this, dx, dy);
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
