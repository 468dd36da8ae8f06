#include "platform/ui/controls/ControlFactory.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <map>

#include "platform/ui/ControlWidgets.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/BuiltinControls.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {

std::map<std::string, ControlFactory>& classFactories() {
    static std::map<std::string, ControlFactory> factories;
    return factories;
}

// Keeps an adopted window object alive as long as its widget: a child object of the widget,
// deleted with it.
class WindowHolder : public QObject {
public:
    WindowHolder(QWidget* widget, std::unique_ptr<Window> window)
        : QObject(widget), m_window(std::move(window)) {
        setObjectName(QStringLiteral("platWindowHolder"));
    }
    ~WindowHolder() override {
        // The widget is in the middle of its destruction (its own part gone already): the
        // window object only forgets it, so that its destructor leaves it alone.
        m_window->impl().widget.clear();
    }

private:
    std::unique_ptr<Window> m_window;
};

// A control with the group style ends the open radio group of its parent, whatever its kind.
void endRadioGroup(QWidget* host) {
    if (auto* open = host->findChild<QButtonGroup*>(QStringLiteral("radioGroup"), Qt::FindDirectChildrenOnly))
        open->setObjectName(QString());
}

// The up-down's buddy is the edit made just before it; aligned right, the arrows take the
// buddy's right end.
void attachUpDownBuddy(QWidget* host, UpDownWidget* updown, const ControlRow& row, const gfx::Rect& r) {
    const QList<QLineEdit*> edits = host->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    if (edits.isEmpty()) return;
    QLineEdit* buddy = edits.back();
    updown->setBuddy(buddy);
    if (row.style & style::kUpDownAlignRight) {
        const QRect b = buddy->geometry();
        const int arrows = std::max(r.width(), 1);
        buddy->setGeometry(b.left(), b.top(), b.width() - arrows, b.height());
        updown->setGeometry(b.right() + 1 - arrows, b.top(), arrows, b.height());
    }
}

}  // namespace

void registerControlClass(const std::string& className, ControlFactory factory) {
    classFactories()[className] = std::move(factory);
}

bool isControlClassRegistered(const std::string& className) {
    return classFactories().count(className) != 0;
}

Control createControl(Window& parent, const ControlRow& row, const gfx::Rect& r) {
    QWidget* host = widgetOf(&parent);
    if (host == nullptr) return Control();
    if ((row.style & style::kGroup) != 0) endRadioGroup(host);
    QWidget* w = nullptr;
    if (!row.className.empty()) {
        const auto it = classFactories().find(row.className);
        if (it == classFactories().end()) return Control();
        w = widgetOfControl(ControlFactory(it->second)(parent, row, r));
        if (w == nullptr) return Control();
        if (!w->property("platControl").isValid()) markControl(w, row.id, ControlKind::Custom);
        w->setObjectName(QStringLiteral("id%1").arg(row.id));
        w->setProperty("platControl", row.id);
    } else {
        w = makeBuiltinControl(parent, row, r);
        if (w == nullptr) return Control();
        if (!w->property("platControl").isValid()) markControl(w, row.id, row.kind);
    }
    w->setProperty("platGroupStart", (row.style & style::kGroup) != 0);
    applyFont(w, fontOf(host));
    int height = r.height();
    if (row.kind == ControlKind::ComboBox && row.className.empty())
        height = std::min(height, w->sizeHint().height());
    w->setGeometry(r.left, r.top, r.width(), height);
    if (row.kind == ControlKind::GroupBox) w->lower();
    Control control = controlFor(w);
    if (!row.text.empty()) control.setText(row.text);
    if (row.style & style::kDisabled) w->setEnabled(false);
    // A control made in code on a window already shown must be shown itself.
    w->setVisible((row.style & style::kHidden) == 0);
    if (auto* updown = dynamic_cast<UpDownWidget*>(w); updown && (row.style & style::kUpDownAutoBuddy))
        attachUpDownBuddy(host, updown, row, r);
    return control;
}

Control adoptControl(std::unique_ptr<Window> window, int id) {
    HostWidget* widget = window ? window->impl().widget.data() : nullptr;
    if (widget == nullptr) return Control();
    markControl(widget, id, ControlKind::Custom);
    new WindowHolder(widget, std::move(window));
    return controlFor(widget);
}

Window* windowOfControl(const Control& control) {
    auto* host = dynamic_cast<HostWidget*>(widgetOfControl(control));
    return host != nullptr ? host->owner : nullptr;
}

bool createInPlaceOf(Window& window, int placeholderId) {
    Window* parent = window.parent();
    if (parent == nullptr || window.isCreated()) return false;
    const Control placeholder = parent->control(placeholderId);
    QWidget* old = widgetOfControl(placeholder);
    if (old == nullptr) return false;
    const ControlKind kind = placeholder.kind();
    if (!window.create(WindowKind::Child, placeholder.rect())) return false;
    QWidget* w = widgetOf(&window);
    // A window-based kind keeps its kind; any other placeholder (usually a static) becomes custom.
    const bool windowKind =
        kind == ControlKind::ListView || kind == ControlKind::TreeView || kind == ControlKind::TextBrowser;
    markControl(w, placeholderId, windowKind ? kind : ControlKind::Custom);
    w->stackUnder(old);
    w->setVisible(!old->isHidden());
    w->setEnabled(old->isEnabled());
    old->setObjectName(QString());
    old->setProperty("platControl", QVariant());
    old->hide();
    old->deleteLater();
    return true;
}

}  // namespace plat::ui
