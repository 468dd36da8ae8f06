#include "platform/ui/Dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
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
#include <QTextEdit>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalDriver.h"
#include "platform/ui/Resources.h"
#include "platform/ui/RichEditImpl.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

struct Dialog::Loop {
    QEventLoop loop;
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

}  // namespace

Dialog::Dialog(DialogTemplate dialogTemplate, Window* parent)
    : Window(parent), m_template(std::move(dialogTemplate)) {}

Dialog::Dialog(int templateId, Window* parent)
    : Window(parent), m_template(templateFor(templateId, m_hasTemplate)) {}

Dialog::~Dialog() = default;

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
    Qt::WindowFlags flags = Qt::Dialog;
    if (!m_template.titleBar) flags |= Qt::FramelessWindowHint;
    w->setWindowFlags(flags);
    const gfx::FontSpec font = templateFont(m_template, w->logicalDpiY());
    applyFont(w, font);
    m_baseUnits = baseUnitsOf(w->font());
    const gfx::Rect client = mapDialogRect(gfx::Rect{0, 0, m_template.width, m_template.height});
    w->resize(client.width(), client.height());
    for (const ControlRow& row : m_template.controls) createControl(row);
    centerOver(parent());
    return true;
}

void Dialog::createControl(const ControlRow& row) {
    QWidget* host = widgetOf(this);
    const int id = row.id;
    QWidget* w = nullptr;
    // A control with the group style ends the radio group before it, whatever its kind.
    if ((row.style & style::kGroup) != 0) {
        if (auto* open =
                host->findChild<QButtonGroup*>(QStringLiteral("radioGroup"), Qt::FindDirectChildrenOnly))
            open->setObjectName(QString());
    }
    switch (row.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(host);
            label->setWordWrap(true);
            Qt::Alignment align = Qt::AlignTop;
            align |= (row.style & style::kStaticCenter)  ? Qt::AlignHCenter
                     : (row.style & style::kStaticRight) ? Qt::AlignRight
                                                         : Qt::AlignLeft;
            label->setAlignment(align);
            label->setProperty("platNoPrefix", (row.style & style::kStaticNoPrefix) != 0);
            w = label;
            break;
        }
        case ControlKind::Edit:
            if (row.style & style::kEditMultiLine) {
                auto* edit = new QPlainTextEdit(host);
                edit->setReadOnly(row.style & style::kEditReadOnly);
                QObject::connect(edit, &QPlainTextEdit::textChanged, host,
                                 [this, id] { routeCommand(id, notify::kEditChange); });
                w = edit;
            } else {
                auto* edit = new QLineEdit(host);
                if (row.style & style::kEditPassword) edit->setEchoMode(QLineEdit::Password);
                if (row.style & style::kEditNumber) {
                    edit->setValidator(
                        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
                }
                edit->setReadOnly(row.style & style::kEditReadOnly);
                QObject::connect(edit, &QLineEdit::textChanged, host,
                                 [this, id] { routeCommand(id, notify::kEditChange); });
                w = edit;
            }
            break;
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: {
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
            QObject::connect(button, &QAbstractButton::clicked, host,
                             [this, id] { routeCommand(id, notify::kButtonClicked); });
            w = button;
            break;
        }
        case ControlKind::GroupBox:
            w = new QGroupBox(host);
            break;
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(host);
            const std::uint32_t type = row.style & 0x3;
            combo->setEditable(type != style::kComboDropDownList);
            combo->setProperty("platSorted", (row.style & style::kComboSort) != 0);
            QObject::connect(combo, &QComboBox::activated, host,
                             [this, id] { routeCommand(id, notify::kSelChange); });
            w = combo;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new QListWidget(host);
            list->setProperty("platSorted", (row.style & style::kListSort) != 0);
            QObject::connect(list, &QListWidget::itemClicked, host,
                             [this, id] { routeCommand(id, notify::kSelChange); });
            QObject::connect(list, &QListWidget::itemDoubleClicked, host,
                             [this, id] { routeCommand(id, notify::kDoubleClick); });
            w = list;
            break;
        }
        case ControlKind::UpDown: {
            auto* updown = new UpDownWidget(host, row.style & style::kUpDownSetBuddyInt);
            updown->onChanged = [this, id] { routeCommand(id, notify::kUpDownDeltaPos); };
            w = updown;
            break;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(host);
            bar->setTextVisible(false);
            bar->setRange(0, 100);
            bar->setValue(0);
            w = bar;
            break;
        }
        case ControlKind::Animation:
            w = new AnimationWidget(host, row.style & style::kAnimateCenter);
            break;
        case ControlKind::RichEdit: {
            auto* edit = new QTextEdit(host);
            setUpRichEdit(edit, [this](int command) { routeCommand(command); });
            QObject::connect(edit, &QTextEdit::textChanged, host,
                             [this, id] { routeCommand(id, notify::kEditChange); });
            w = edit;
            break;
        }
    }
    markControl(w, id, row.kind);
    w->setProperty("platGroupStart", (row.style & style::kGroup) != 0);
    applyFont(w, fontOf(host));
    // A control's position and size convert on their own, as the system creates controls from a
    // template (not edge by edge as mapDialogRect does).
    const int left = mulDiv(row.x, m_baseUnits.cx, 4);
    const int top = mulDiv(row.y, m_baseUnits.cy, 8);
    const gfx::Rect r{left, top, left + mulDiv(row.width, m_baseUnits.cx, 4),
                      top + mulDiv(row.height, m_baseUnits.cy, 8)};
    int height = r.height();
    if (row.kind == ControlKind::ComboBox) height = std::min(height, w->sizeHint().height());
    w->setGeometry(r.left, r.top, r.width(), height);
    if (row.kind == ControlKind::GroupBox) w->lower();
    Control control = controlFor(w);
    if (!row.text.empty()) control.setText(row.text);
    if (row.style & style::kDisabled) w->setEnabled(false);
    if (row.style & style::kHidden) w->hide();
    if (row.kind == ControlKind::UpDown && (row.style & style::kUpDownAutoBuddy)) {
        // The buddy is the control made just before; aligned right, the arrows take its right end.
        const QList<QLineEdit*> edits = host->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
        if (!edits.isEmpty()) {
            QLineEdit* buddy = edits.back();
            static_cast<UpDownWidget*>(w)->setBuddy(buddy);
            if (row.style & style::kUpDownAlignRight) {
                const QRect b = buddy->geometry();
                const int arrows = std::max(r.width(), 1);
                buddy->setGeometry(b.left(), b.top(), b.width() - arrows, b.height());
                w->setGeometry(b.right() + 1 - arrows, b.top(), arrows, b.height());
            }
        }
    }
}

int Dialog::doModal() {
    if (!build()) return -1;
    m_ended = false;
    m_result = 0;
    // The owner may be destroyed while the dialog runs (its work ends it): re-enable it only if
    // it is still there.
    const QPointer<QWidget> owner = widgetOf(parent());
    const bool ownerWasEnabled = owner != nullptr && owner->isEnabled();
    if (owner != nullptr) owner->setEnabled(false);
    if (onInitDialog()) {
        const std::vector<Control> controls = children();
        if (!controls.empty()) Control(controls.front()).setFocus();
    }
    if (!m_ended) {
        QWidget* w = widgetOf(this);
        if (ModalDriver* driver = modalDriver()) {
            w->show();
            const int answer = driver->runDialog(*this);
            if (!m_ended) endDialog(answer);
        } else {
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            m_loop = std::make_unique<Loop>();
            m_loop->loop.exec();
            m_loop.reset();
        }
    }
    if (owner != nullptr && ownerWasEnabled) owner->setEnabled(true);
    destroy();
    return m_result;
}

bool Dialog::createModeless() {
    if (!build()) return false;
    m_ended = false;
    onInitDialog();
    if (m_template.visible) show();
    return true;
}

void Dialog::endDialog(int result) {
    m_result = result;
    m_ended = true;
    hide();
    if (m_loop) m_loop->loop.quit();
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
    int id = IDOK;
    for (QPushButton* button : widgetOf(this)->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isDefault()) {
            id = button->property("platControl").toInt();
            break;
        }
    }
    const Control button = control(id);
    if (button.isValid() && !button.isEnabled()) return true;
    routeCommand(id);
    return true;
}

}  // namespace plat::ui
