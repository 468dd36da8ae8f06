#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalDriver.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAccess.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace plat::ui {

struct Dialog::Loop {
    QEventLoop loop;
    bool gone = false;  // the dialog was deleted while the run went on
    bool ended = false;
    int result = 0;
};

namespace {

DialogTemplate templateFor(int id, bool& found) {
    const DialogTemplate* t = res::findDialog(id);
    found = t != nullptr;
    return found ? *t : DialogTemplate{};
}

gfx::FontSpec templateFont(const DialogTemplate& t, int dpi) {
    return gfx::FontSpec{t.fontFace, gfx::heightForPoints(t.fontPoints, dpi), 400};
}

// The system's dialog base units: the average width of the letters, rounded, and the height.
gfx::Size baseUnitsOf(const QFont& font) {
    const QFontMetrics fm(font);
    const int letters =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return gfx::Size{(letters / 26 + 1) / 2, fm.height()};
}

// a * b / c rounded to the nearest integer, halves away from zero, as the system converts
// dialog units; plain integer division would put odd coordinates a pixel short.
int mulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// Marks a top-level window whose size the user may not change (Dialog::isResizable).
constexpr const char* kFixedSizeProperty = "platFixedSize";
// Marks a window whose controls follow its size, whatever its dialog class says (allowUserResize).
constexpr const char* kResizableProperty = "platResizable";

// The desktop cuts a caption that does not fit the title bar. A dialog too narrow for its
// caption is widened (up to nine tenths of the screen), its controls moved by half the growth so
// that they stay centred, and the dialog moved back by as much so that it stays where it stood.
void fitCaption(QWidget* w) {
    if (w == nullptr || w->windowTitle().isEmpty() || (w->windowFlags() & Qt::FramelessWindowHint)) return;
    const int grow = captionFitWidth(w) - w->width();
    if (grow <= 0) return;
    for (QObject* object : w->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !child->isWindow()) child->move(child->pos() + QPoint(grow / 2, 0));
    }
    resizeTopLevel(w, w->width() + grow, w->height());
    w->move(w->x() - grow / 2, w->y());
}

}  // namespace

void setDialogWindowFlags(QWidget* w, bool titleBar) {
    w->setWindowFlags(titleBar ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                               : Qt::Dialog | Qt::FramelessWindowHint);
}

void resizeTopLevel(QWidget* w, int width, int height) {
    if (w->property(kFixedSizeProperty).toBool()) {
        w->setFixedSize(width, height);
    } else {
        w->resize(width, height);
    }
}

void allowUserResize(QWidget* w) {
    if (w == nullptr) return;
    w->setProperty(kResizableProperty, true);
    if (!w->property(kFixedSizeProperty).toBool()) return;
    w->setProperty(kFixedSizeProperty, false);
    w->setMinimumSize(w->size());
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

int captionFitWidth(const QWidget* w) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    // The desktop's title font may be larger than the program's: a fifth more for the text,
    // and room beside it for the window's icon, the title bar's buttons and its margins.
    const int needed = fm.horizontalAdvance(w->windowTitle()) * 6 / 5 + 5 * fm.height() + 16;
    int limit = needed;
    if (const QScreen* screen = w->screen()) limit = screen->availableGeometry().width() * 9 / 10;
    return std::min(needed, limit);
}

Dialog::Dialog(DialogTemplate dialogTemplate, Window* parent)
    : Window(parent), m_template(std::move(dialogTemplate)) {}

Dialog::Dialog(int templateId, Window* parent)
    : Window(parent), m_template(templateFor(templateId, m_hasTemplate)) {}

Dialog::~Dialog() {
    // Deleted by a handler during its own modal run: the run ends without touching this object.
    if (m_loop != nullptr) {
        m_loop->gone = true;
        m_loop->ended = m_ended;
        m_loop->result = m_result;
        m_loop->loop.quit();
    }
}

gfx::Rect Dialog::mapDialogRect(const gfx::Rect& r) const {
    const auto x = [this](int v) { return mulDiv(v, m_baseUnits.cx, 4); };
    const auto y = [this](int v) { return mulDiv(v, m_baseUnits.cy, 8); };
    return gfx::Rect{x(r.left), y(r.top), x(r.right), y(r.bottom)};
}

bool Dialog::build() {
    if (!m_hasTemplate) return false;
    if (isCreated()) return true;
    if (!create(WindowKind::TopLevel, gfx::Rect{}, m_template.caption)) return false;
    QWidget* w = widgetOf(this);
    setDialogWindowFlags(w, m_template.titleBar);
    // A pop-up shows no caption, but the desktop still names its window in its lists and task
    // switcher, by the program's file name when the window has no title: the program's name.
    if (!m_template.titleBar && m_template.caption.empty())
        w->setWindowTitle(gfx::qt::toQString(defaultCaption()));
    const gfx::FontSpec font = templateFont(m_template, w->logicalDpiY());
    applyFont(w, font);
    m_baseUnits = baseUnitsOf(w->font());
    const gfx::Rect client = mapDialogRect(gfx::Rect{0, 0, m_template.width, m_template.height});
    w->resize(client.width(), client.height());
    for (const ControlRow& row : m_template.controls) createControl(row);
    // One default button: of several rows marked, the last one keeps it.
    int last = 0;
    for (QPushButton* button : w->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isDefault()) last = button->property("platControl").toInt();
    }
    if (last != 0) setDefaultButton(last);
    centerOver(parent());
    return true;
}

void Dialog::setDefaultButton(int id) {
    QWidget* w = widgetOf(this);
    if (w == nullptr) return;
    for (QPushButton* button : w->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        button->setDefault(button->property("platControl").toInt() == id);
    }
}

int Dialog::defaultButton() const {
    const QWidget* w = widgetOf(this);
    if (w == nullptr) return IDOK;
    for (QPushButton* button : w->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isDefault()) return button->property("platControl").toInt();
    }
    return IDOK;
}

void Dialog::createControl(const ControlRow& row) {
    // A control's position and size convert on their own, as the system creates controls from a
    // template (not edge by edge as mapDialogRect does).
    const int left = mulDiv(row.x, m_baseUnits.cx, 4);
    const int top = mulDiv(row.y, m_baseUnits.cy, 8);
    const gfx::Rect r{left, top, left + mulDiv(row.width, m_baseUnits.cx, 4),
                      top + mulDiv(row.height, m_baseUnits.cy, 8)};
    plat::ui::createControl(*this, row, r);
}

int Dialog::doModal() {
    if (!build()) return -1;
    m_ended = false;
    m_result = 0;
    // The owner may be destroyed while the dialog runs (its work ends it): re-enable it only if
    // it is still there.
    const QPointer<QWidget> owner = widgetOf(parent());
    const bool ownerWasEnabled = owner != nullptr && owner->isEnabled();
    // Disabling the owner takes the keyboard focus from its control, and enabling it again does not
    // give it back: the keys (and the commands that follow the focus) would go to whichever control
    // comes first. The control that had the focus gets it back when the run ends, if still there.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // Nor does the desktop always give the activation back when the dialog goes (the owner is
    // still disabled then): the caption would stay grey and the focused control draw no frame,
    // though the keys reach it. The window that was active is made active again first.
    const QPointer<QWidget> active = QApplication::activeWindow();
    const auto giveFocusBack = [&focused, &active] {
        if (active != nullptr && active->isVisible() && QApplication::activeWindow() != active)
            active->activateWindow();  // its answer comes with the next events, as the focus does
        if (focused != nullptr && focused->isEnabled() && focused->isVisible())
            focused->setFocus(Qt::OtherFocusReason);
    };
    if (owner != nullptr) owner->setEnabled(false);
    // The run's state lives here, not in the dialog, which a handler may delete.
    Loop run;
    m_loop = &run;
    if (onInitDialog() && !run.gone) focusFirstField(*this);
    if (!run.gone && !m_ended) {
        QWidget* w = widgetOf(this);
        fitCaption(w);
        fixSizeUnlessResizable();
        if (ModalDriver* driver = modalDriver()) {
            w->show();
            const int answer = driver->runDialog(*this);
            if (!run.gone && !m_ended) endDialog(answer);
        } else {
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            run.loop.exec();
        }
    }
    if (owner != nullptr && ownerWasEnabled) owner->setEnabled(true);
    if (run.gone) {
        giveFocusBack();
        return run.ended ? run.result : IDCANCEL;
    }
    m_loop = nullptr;
    destroy();
    giveFocusBack();
    return m_result;
}

void Dialog::focusFirstField(const Window& holder) {
    const QWidget* dialog = widgetOf(this);
    if (dialog == nullptr) return;
    const auto takesKeys = [dialog](const QWidget* w) {
        return w != nullptr && w->isEnabled() && w->isVisibleTo(dialog) && (w->focusPolicy() & Qt::TabFocus);
    };
    // In template order; a label before its field takes no keys (typing into it goes nowhere).
    for (const Control& c : holder.children()) {
        QWidget* w = widgetOfControl(c);
        if (!takesKeys(w) || qobject_cast<QPushButton*>(w) != nullptr) continue;
        if (const QVariant readOnly = w->property("readOnly"); readOnly.isValid() && readOnly.toBool())
            continue;
        // A group of radio buttons takes the keys on its chosen button: a key there changes nothing.
        if (const auto* radio = qobject_cast<QAbstractButton*>(w);
            radio != nullptr && radio->group() != nullptr) {
            QAbstractButton* chosen = radio->group()->checkedButton();
            if (chosen != nullptr && takesKeys(chosen)) w = chosen;
        }
        w->setFocus(Qt::TabFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
        return;
    }
    if (QWidget* button = widgetOfControl(control(defaultButton())); takesKeys(button)) {
        button->setFocus(Qt::TabFocusReason);
        return;
    }
    for (const Control& c : children()) {
        QWidget* w = widgetOfControl(c);
        if (takesKeys(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool Dialog::createModeless() {
    if (!build()) return false;
    m_ended = false;
    if (m_keepsInput) widgetOf(this)->setWindowModality(Qt::ApplicationModal);
    onInitDialog();
    fitCaption(widgetOf(this));
    fixSizeUnlessResizable();
    if (m_template.visible) show();
    return true;
}

void Dialog::fixSizeUnlessResizable() {
    QWidget* w = widgetOf(this);
    if (w == nullptr || !w->isWindow() || isResizable() || w->property(kResizableProperty).toBool()) return;
    // Its smallest and largest sizes are its size: the desktop offers no border or grip to drag.
    w->setProperty(kFixedSizeProperty, true);
    w->setFixedSize(w->size());
}

void Dialog::setKeepsInput(bool keeps) {
    m_keepsInput = keeps;
    QWidget* w = widgetOf(this);
    if (w != nullptr && m_loop == nullptr) w->setWindowModality(keeps ? Qt::ApplicationModal : Qt::NonModal);
}

void Dialog::endDialog(int result) {
    m_result = result;
    m_ended = true;
    hide();
    if (m_loop != nullptr) m_loop->loop.quit();
}

bool Dialog::updateData(bool save) {
    DataExchange dx(*this, save);
    try {
        doDataExchange(dx);
    } catch (const DataExchange::Failure&) {
        control(dx.lastControl()).setFocus();
        return false;
    }
    return true;
}

bool Dialog::onCmdMsg(CommandMessage& msg) {
    if (handleOwn(msg)) return true;
    if (msg.code != notify::kCommand || (msg.id != IDOK && msg.id != IDCANCEL)) return false;
    if (msg.update != nullptr) return false;
    if (!msg.probe) {
        if (msg.id == IDOK) {
            onOK();
        } else {
            onCancel();
        }
    }
    return true;
}

bool Dialog::onInitDialog() {
    updateData(false);
    return true;
}

void Dialog::onOK() {
    if (updateData(true)) endDialog(IDOK);
}

void Dialog::onCancel() {
    endDialog(IDCANCEL);
}

void Dialog::doDataExchange(DataExchange&) {}

void Dialog::onClose() {
    routeCommand(IDCANCEL);
}

bool Dialog::onDialogKey(bool escape) {
    if (escape) {
        routeCommand(IDCANCEL);
        return true;
    }
    // Enter presses the push button that has the focus, elsewhere the default button (controls
    // that take Enter themselves, such as a multi-line edit, keep it).
    QWidget* focus = widgetOf(this)->focusWidget();
    if (auto* push = qobject_cast<QPushButton*>(focus);
        push != nullptr && push->parentWidget() == widgetOf(this)) {
        if (push->isEnabled()) push->click();
        return true;
    }
    const int id = defaultButton();
    const Control button = control(id);
    if (button.isValid() && !button.isEnabled()) return true;
    routeCommand(id);
    return true;
}

}  // namespace plat::ui
