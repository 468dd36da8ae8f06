/*
 * Turns a control row of a dialog into a live Qt widget: makeBuiltinControl looks up the row's
 * kind in a table and runs the factory found there, which reads the row's style bits and connects
 * the widget's signals. Those signals end in routeNotice, which decides at the moment of the
 * notice who gets it, the owner recorded by setNoticeOwner or else the parent window. The
 * connections hold the parent as a bare pointer, so routeNotice checks first that the parent still
 * owns the host widget. List views, tree views and text browsers are window objects instead and
 * are created through makeWindowKind.
 */
#include "platform/ui/controls/BuiltinControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTextEdit>
#include <functional>
#include <map>

#include "platform/ui/ControlWidgets.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlAccess.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/RichEditImpl.h"
#include "platform/ui/controls/TextBrowser.h"
#include "platform/ui/controls/TreeView.h"

namespace plat::ui {

namespace {

// The owner a control's notices go to instead of its parent.
class NoticeOwner : public QObject {
public:
    // Being a child of the control, the link dies with it. The class has no Q_OBJECT macro, so
    // findChild cannot tell it from another QObject by type; the object name is what identifies
    // it.
    explicit NoticeOwner(QWidget* control) : QObject(control) {
        setObjectName(QStringLiteral("platNoticeOwner"));
    }
    // Turns null by itself when the owner's widget is destroyed, after which the notices go to the
    // parent again.
    QPointer<HostWidget> owner;
};

}  // namespace

// Reuses the link from an earlier call, so the last owner set wins. A null owner, or one that has
// no widget at this moment, leaves the link empty and the notices go to the parent.
void setNoticeOwner(QWidget* control, Window* owner) {
    auto* link =
        control->findChild<NoticeOwner*>(QStringLiteral("platNoticeOwner"), Qt::FindDirectChildrenOnly);
    if (link == nullptr) link = new NoticeOwner(control);
    link->owner = owner != nullptr ? owner->impl().widget.data() : nullptr;
}

// The control must sit directly under the parent's host widget for its notices to pass. The check
// compares the address of parent without reading the object, and it has to come before
// routeCommand, which does use it.
void routeNotice(QWidget* control, Window& parent, int id, int code) {
    // A control of a window being destroyed tells nobody.
    if (!ownsWidget(parent, control->parentWidget())) return;
    const auto* link =
        control->findChild<NoticeOwner*>(QStringLiteral("platNoticeOwner"), Qt::FindDirectChildrenOnly);
    // Two steps can fail here: the owner's widget may be gone, or it may remain while its window
    // has already let go of it. Both give null and so fall back to the parent.
    Window* owner = link != nullptr && link->owner != nullptr ? link->owner->owner : nullptr;
    (owner != nullptr ? *owner : parent).routeCommand(id, code);
}

namespace {

// Focus notices of a control (and of its edit part) as codes of its own.
class FocusNotices : public QObject {
public:
    // One filter object serves both the control and its edit part. It reports m_control rather
    // than the widget that got the event, so the receiver sees a single control with a single id.
    FocusNotices(QWidget* control, Window& parent, int id, int setFocus, int killFocus)
        : QObject(control),
          m_control(control),
          m_parent(parent),
          m_id(id),
          m_set(setFocus),
          m_kill(killFocus) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) routeNotice(m_control, m_parent, m_id, m_set);
        if (event->type() == QEvent::FocusOut) {
            // Moving between the combo box and its own edit part is no loss of focus.
            const QWidget* now = QApplication::focusWidget();
            // By the time FocusOut arrives, focusWidget() already names the widget taking the
            // focus. Null means that no widget of the application has it, which counts as a loss.
            if (now == nullptr || (now != m_control && !m_control->isAncestorOf(now)))
                routeNotice(m_control, m_parent, m_id, m_kill);
        }
        // The event goes on to the widget, which still has to show its caret and focus state.
        return false;
    }

private:
    QWidget* m_control;
    Window& m_parent;
    int m_id;
    int m_set;
    int m_kill;
};

using BuiltinFactory =
    std::function<QWidget*(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect& rect)>;

QWidget* makeStatic(Window&, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    // The low five bits hold one type number, not separate flags, so they are masked and compared
    // as a whole.
    if ((row.style & 0x1F) == style::kStaticIcon) {
        // An icon static shows a picture (setSystemIcon), not its text.
        auto* icon = new QLabel(host);
        icon->setProperty("platIcon", true);
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return icon;
    }
    auto* label = new StaticWidget(host, (row.style & style::kStaticNoPrefix) != 0);
    label->setWordWrap(true);
    Qt::Alignment align = Qt::AlignTop;
    // Centre wins when both bits are set; with neither, the text is left-aligned.
    align |= (row.style & style::kStaticCenter)  ? Qt::AlignHCenter
             : (row.style & style::kStaticRight) ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    label->setAlignment(align);
    label->setProperty("platNoPrefix", (row.style & style::kStaticNoPrefix) != 0);
    return label;
}

// The read-only bit counts for both forms; the password and number bits are looked at for a
// single-line field alone.
QWidget* makeEdit(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    const int id = row.id;
    Window* owner = &parent;
    if (row.style & style::kEditMultiLine) {
        auto* edit = new QPlainTextEdit(host);
        edit->setReadOnly(row.style & style::kEditReadOnly);
        // textChanged also fires when the program sets the text, so filling the field from code
        // routes kEditChange too. With host as context object, the connection ends when the host
        // is destroyed.
        QObject::connect(edit, &QPlainTextEdit::textChanged, host,
                         [owner, id, edit] { routeNotice(edit, *owner, id, notify::kEditChange); });
        return edit;
    }
    auto* edit = new QLineEdit(host);
    if (row.style & style::kEditPassword) edit->setEchoMode(QLineEdit::Password);
    if (row.style & style::kEditNumber) {
        // Checks what is typed: after "12" an "a" is refused. The star lets the field be emptied
        // again, and text set from code is not held back by a validator.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    edit->setReadOnly(row.style & style::kEditReadOnly);
    QObject::connect(edit, &QLineEdit::textChanged, host,
                     [owner, id, edit] { routeNotice(edit, *owner, id, notify::kEditChange); });
    return edit;
}

// Serves three kinds; whatever is neither Button nor CheckBox becomes a radio button, so a further
// kind mapped here in the table needs a branch of its own.
QWidget* makeButton(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    QAbstractButton* button = nullptr;
    if (row.kind == ControlKind::Button) {
        auto* push = new QPushButton(host);
        // With auto-default on, a push button in a dialog would become the default as soon as it
        // got the focus, taking Enter from the button whose style asks for it.
        push->setAutoDefault(false);
        push->setDefault(row.style & style::kDefaultButton);
        button = push;
    } else if (row.kind == ControlKind::CheckBox) {
        button = new QCheckBox(host);
    } else {
        button = new QRadioButton(host);
        // The radio buttons of one host share one exclusive group, made with the first of them and
        // found again by name. Checking one therefore clears the others of that host, wherever
        // they stand in the template.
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
    // clicked comes from a click or its keyboard equivalent, not from setChecked, so code can
    // preset a box without causing a notice.
    QObject::connect(button, &QAbstractButton::clicked, host,
                     [owner, id, button] { routeNotice(button, *owner, id, notify::kButtonClicked); });
    return button;
}

QWidget* makeGroupBox(Window&, QWidget* host, const ControlRow&, const gfx::Rect&) {
    return new GroupBoxWidget(host);
}

QWidget* makeComboBox(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* combo = new QComboBox(host);
    // The low two bits are a type number. The drop-down list is the pick-only type; the others get
    // an edit part.
    const std::uint32_t type = row.style & 0x3;
    combo->setEditable(type != style::kComboDropDownList);
    // Otherwise Enter in the edit part would add the typed text to the list as a new entry.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setProperty("platSorted", (row.style & style::kComboSort) != 0);
    const int id = row.id;
    Window* owner = &parent;
    // activated fires when the user picks an entry, even the one already chosen, and not when code
    // sets the index. Receivers get kSelChange before kComboSelEndOk.
    QObject::connect(combo, &QComboBox::activated, host, [owner, combo, id] {
        routeNotice(combo, *owner, id, notify::kSelChange);
        routeNotice(combo, *owner, id, notify::kComboSelEndOk);
    });
    // The edit part exists only once setEditable(true) has run, so this must stay below that call.
    // textEdited, unlike textChanged, leaves out text put there by code or by picking an entry.
    if (QLineEdit* edit = combo->lineEdit()) {
        // Every change the user types is a notice of its own.
        QObject::connect(edit, &QLineEdit::textEdited, host,
                         [owner, combo, id] { routeNotice(combo, *owner, id, notify::kComboEditChange); });
    }
    auto* focus = new FocusNotices(combo, parent, id, notify::kComboSetFocus, notify::kComboKillFocus);
    combo->installEventFilter(focus);
    if (combo->lineEdit() != nullptr) combo->lineEdit()->installEventFilter(focus);
    return combo;
}

QWidget* makeListBox(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* list = new QListWidget(host);
    list->setProperty("platSorted", (row.style & style::kListSort) != 0);
    if (row.style & style::kListExtendedSel) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const int id = row.id;
    Window* owner = &parent;
    // A click on an entry that is already selected sends kSelChange as well. The first click of a
    // double-click has thus sent its own notice before kDoubleClick arrives.
    QObject::connect(list, &QListWidget::itemClicked, host,
                     [owner, id, list] { routeNotice(list, *owner, id, notify::kSelChange); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, host,
                     [owner, id, list] { routeNotice(list, *owner, id, notify::kDoubleClick); });
    return list;
}

QWidget* makeUpDown(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* updown = new UpDownWidget(host, row.style & style::kUpDownSetBuddyInt);
    const int id = row.id;
    Window* owner = &parent;
    updown->onChanged = [owner, id, updown] { routeNotice(updown, *owner, id, notify::kUpDownDeltaPos); };
    return updown;
}

QWidget* makeProgressBar(Window&, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* bar = new QProgressBar(host);
    bar->setTextVisible(false);
    // A range of 0 to 0 is Qt's busy indicator, which moves without showing a value; otherwise the
    // value is a percentage.
    bar->setRange(0, (row.style & style::kProgressMarquee) ? 0 : 100);
    bar->setValue(0);
    return bar;
}

QWidget* makeAnimation(Window&, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    return new AnimationWidget(host, row.style & style::kAnimateCenter);
}

QWidget* makeRichEdit(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* edit = new QTextEdit(host);
    Window* owner = &parent;
    // The command number takes the place of the control's id in this notice, so the receiver sees
    // the command itself, with kCommand as the code. Text changes below carry the row's id.
    setUpRichEdit(edit, [owner, edit](int command) { routeNotice(edit, *owner, command, notify::kCommand); });
    const int id = row.id;
    QObject::connect(edit, &QTextEdit::textChanged, host,
                     [owner, id, edit] { routeNotice(edit, *owner, id, notify::kEditChange); });
    return edit;
}

QWidget* makeDateTime(Window& parent, QWidget* host, const ControlRow& row, const gfx::Rect&) {
    auto* edit = new QDateEdit(host);
    // Month and day have no leading zero, whatever the locale: 3 July 2024 shows as 7/3/2024.
    edit->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    const int id = row.id;
    Window* owner = &parent;
    // Despite its name this signal follows any change of the date, so setDate from code sends the
    // notice too.
    QObject::connect(edit, &QDateEdit::userDateChanged, host,
                     [owner, edit, id] { routeNotice(edit, *owner, id, notify::kDateTimeChange); });
    return edit;
}

// Kinds that are windows of this layer: the control owns the window object.
template <typename W>
QWidget* makeWindowKind(Window& parent, QWidget*, const ControlRow& row, const gfx::Rect& rect) {
    // The window object stays in this unique_ptr until it is created, so a failed create destroys
    // it and the caller gets null.
    auto window = std::make_unique<W>(&parent);
    if (!window->create(WindowKind::Child, rect)) return nullptr;
    // The move leaves window empty, so the widget has to be reached through the control that
    // adoptControl returns.
    QWidget* w = widgetOfControl(adoptControl(std::move(window), row.id));
    markControl(w, row.id, row.kind);
    return w;
}

// Built once, at the first call. A new built-in kind needs an entry here, or makeBuiltinControl
// returns null for it.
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
        {ControlKind::TextBrowser, makeWindowKind<TextBrowser>},
        {ControlKind::DateTime, makeDateTime},
    };
    return factories;
}

}  // namespace

// Null has three causes: the parent has no widget yet, the kind is not in the table, or a window
// kind could not be created.
QWidget* makeBuiltinControl(Window& parent, const ControlRow& row, const gfx::Rect& rect) {
    QWidget* host = widgetOf(&parent);
    const auto it = builtinFactories().find(row.kind);
    if (host == nullptr || it == builtinFactories().end()) return nullptr;
    return it->second(parent, host, row, rect);
}

}  // namespace plat::ui
