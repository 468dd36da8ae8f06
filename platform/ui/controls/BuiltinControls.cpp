#include "platform/ui/controls/BuiltinControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <functional>
#include <map>

#include "platform/ui/ControlWidgets.h"
#include "platform/ui/RichEditImpl.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAccess.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/TreeView.h"

namespace plat::ui {

namespace {

using BuiltinFactory =
    std::function<QWidget*(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect& rect)>;

QWidget* makeStatic(Window&, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* label = new QLabel(host);
    label->setWordWrap(true);
    Qt::Alignment align = Qt::AlignTop;
    align |= (row.style & style::kStaticCenter)  ? Qt::AlignHCenter
             : (row.style & style::kStaticRight) ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    label->setAlignment(align);
    label->setProperty("platNoPrefix", (row.style & style::kStaticNoPrefix) != 0);
    return label;
}

QWidget* makeEdit(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    const int id = row.id;
    Window* owner = &parent;
    if (row.style & style::kEditMultiLine) {
        auto* edit = new QPlainTextEdit(host);
        edit->setReadOnly(row.style & style::kEditReadOnly);
        QObject::connect(edit, &QPlainTextEdit::textChanged, host,
                         [owner, id] { owner->routeCommand(id, notify::kEditChange); });
        return edit;
    }
    auto* edit = new QLineEdit(host);
    if (row.style & style::kEditPassword) edit->setEchoMode(QLineEdit::Password);
    if (row.style & style::kEditNumber) {
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    edit->setReadOnly(row.style & style::kEditReadOnly);
    QObject::connect(edit, &QLineEdit::textChanged, host,
                     [owner, id] { owner->routeCommand(id, notify::kEditChange); });
    return edit;
}

QWidget* makeButton(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    QAbstractButton* button = nullptr;
    if (row.kind == ControlKind::Button) {
        auto* push = new QPushButton(host);
        push->setAutoDefault(false);
        push->setDefault(row.style & style::kDefaultButton);
        button = push;
    } else if (row.kind == ControlKind::CheckBox) {
        button = new QCheckBox(host);
    } else {
        button = new QRadioButton(host);
        auto* group =
            host->findChild<QButtonGroup*>(QStringLiteral("radioGroup"), Qt::FindDirectChildrenOnly);
        if (group == nullptr) {
            group = new QButtonGroup(host);
            group->setObjectName(QStringLiteral("radioGroup"));
        }
        group->addButton(button);
    }
    const int id = row.id;
    Window* owner = &parent;
    QObject::connect(button, &QAbstractButton::clicked, host,
                     [owner, id] { owner->routeCommand(id, notify::kButtonClicked); });
    return button;
}

QWidget* makeGroupBox(Window&, QWidget* host, const ControlRow&, const gfx::Rect&) {
    return new QGroupBox(host);
}

QWidget* makeComboBox(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* combo = new QComboBox(host);
    const std::uint32_t type = row.style & 0x3;
    combo->setEditable(type != style::kComboDropDownList);
    combo->setProperty("platSorted", (row.style & style::kComboSort) != 0);
    const int id = row.id;
    Window* owner = &parent;
    QObject::connect(combo, &QComboBox::activated, host,
                     [owner, id] { owner->routeCommand(id, notify::kSelChange); });
    return combo;
}

QWidget* makeListBox(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* list = new QListWidget(host);
    list->setProperty("platSorted", (row.style & style::kListSort) != 0);
    const int id = row.id;
    Window* owner = &parent;
    QObject::connect(list, &QListWidget::itemClicked, host,
                     [owner, id] { owner->routeCommand(id, notify::kSelChange); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, host,
                     [owner, id] { owner->routeCommand(id, notify::kDoubleClick); });
    return list;
}

QWidget* makeUpDown(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* updown = new UpDownWidget(host, row.style & style::kUpDownSetBuddyInt);
    const int id = row.id;
    Window* owner = &parent;
    updown->onChanged = [owner, id] { owner->routeCommand(id, notify::kUpDownDeltaPos); };
    return updown;
}

QWidget* makeProgressBar(Window&, QWidget* host, const ControlRow&, const gfx::Rect&) {
    auto* bar = new QProgressBar(host);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

QWidget* makeAnimation(Window&, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    return new AnimationWidget(host, row.style & style::kAnimateCenter);
}

QWidget* makeRichEdit(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* edit = new QTextEdit(host);
    Window* owner = &parent;
    setUpRichEdit(edit, [owner](int command) { owner->routeCommand(command); });
    const int id = row.id;
    QObject::connect(edit, &QTextEdit::textChanged, host,
                     [owner, id] { owner->routeCommand(id, notify::kEditChange); });
    return edit;
}

// Kinds that are windows of this layer: the control owns the window object.
template <typename W>
QWidget* makeWindowKind(Window& parent, QWidget*, const ControlRow& row, const gfx::Rect& rect) {
    auto window = std::make_unique<W>(&parent);
    if (!window->create(WindowKind::Child, rect)) return nullptr;
    QWidget* w = widgetOfControl(adoptControl(std::move(window), row.id));
    markControl(w, row.id, row.kind);
    return w;
}

const std::map<ControlKind, BuiltinFactory>& builtinFactories() {
    static const std::map<ControlKind, BuiltinFactory> factories = {
        {ControlKind::Static, makeStatic},
        {ControlKind::Edit, makeEdit},
        {ControlKind::Button, makeButton},
        {ControlKind::CheckBox, makeButton},
        {ControlKind::RadioButton, makeButton},
        {ControlKind::GroupBox, makeGroupBox},
        {ControlKind::ComboBox, makeComboBox},
        {ControlKind::ListBox, makeListBox},
        {ControlKind::UpDown, makeUpDown},
        {ControlKind::ProgressBar, makeProgressBar},
        {ControlKind::Animation, makeAnimation},
        {ControlKind::RichEdit, makeRichEdit},
        {ControlKind::ListView, makeWindowKind<ListView>},
        {ControlKind::TreeView, makeWindowKind<TreeView>},
    };
    return factories;
}

}  // namespace

QWidget* makeBuiltinControl(Window& parent, const ControlRow& row, const gfx::Rect& rect) {
    QWidget* host = widgetOf(&parent);
    const auto it = builtinFactories().find(row.kind);
    if (host == nullptr || it == builtinFactories().end()) return nullptr;
    return it->second(parent, host, row, rect);
}

}  // namespace plat::ui
