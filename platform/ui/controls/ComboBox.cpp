#include "platform/ui/controls/ComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/BuiltinControls.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {

QComboBox* comboOf(const Control& control) {
    return qobject_cast<QComboBox*>(widgetOfControl(control));
}

// Entries of one height.
class HeightDelegate : public QStyledItemDelegate {
public:
    HeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_height);
    }
    int height() const { return m_height; }

private:
    int m_height;
};

class KeyFilter : public QObject {
public:
    explicit KeyFilter(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("platKeyFilter")); }
    std::function<bool(const KeyStroke&)> filter;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !filter) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int vk = virtualKeyOf(*key);
        const bool shift = (key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
        if (vk != 0 && filter(KeyStroke{vk, 0, shift})) return true;
        if (key->text().isEmpty() || (key->modifiers() & Qt::ControlModifier)) return false;
        const int ch = key->text().at(0).unicode();
        return filter(KeyStroke{0, ch < 0x100 ? ch : '?'});
    }
};

class FirstPaint : public QObject {
public:
    FirstPaint(QObject* parent, std::function<void()> hook) : QObject(parent), m_hook(std::move(hook)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_hook) {
            const std::function<void()> hook = std::move(m_hook);
            m_hook = nullptr;
            watched->removeEventFilter(this);
            hook();
        }
        return false;
    }

private:
    std::function<void()> m_hook;
};

}  // namespace

void ComboBox::setLimitText(int characters) {
    if (QComboBox* combo = comboOf(*this); combo != nullptr && combo->lineEdit() != nullptr)
        combo->lineEdit()->setMaxLength(characters > 0 ? characters : 32767);
}

void ComboBox::setEditSel(int start, int end) {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr || combo->lineEdit() == nullptr) return;
    if (start == end)
        combo->lineEdit()->setCursorPosition(start);
    else
        combo->lineEdit()->setSelection(start, end - start);
}

std::pair<int, int> ComboBox::editSel() const {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr || combo->lineEdit() == nullptr) return {0, 0};
    const QLineEdit* edit = combo->lineEdit();
    if (!edit->hasSelectedText()) return {edit->cursorPosition(), edit->cursorPosition()};
    return {edit->selectionStart(), edit->selectionStart() + static_cast<int>(edit->selectedText().size())};
}

void ComboBox::setOwner(Window* owner) {
    if (QComboBox* combo = comboOf(*this)) setNoticeOwner(combo, owner);
}

bool ComboBox::isDroppedDown() const {
    QComboBox* combo = comboOf(*this);
    return combo != nullptr && combo->view()->isVisible();
}

void ComboBox::showDropDown(bool show) {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr) return;
    if (show) {
        combo->showPopup();
    } else {
        combo->hidePopup();
    }
}

int ComboBox::itemHeight() const {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr) return 0;
    if (auto* delegate = dynamic_cast<HeightDelegate*>(combo->itemDelegate())) return delegate->height();
    return combo->view()->sizeHintForRow(0) > 0 ? combo->view()->sizeHintForRow(0)
                                                : combo->fontMetrics().height() + 2;
}

void ComboBox::setItemHeight(int height) {
    if (QComboBox* combo = comboOf(*this)) combo->setItemDelegate(new HeightDelegate(height, combo));
}

int ComboBox::editHeight() const {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr) return 0;
    return combo->lineEdit() != nullptr ? combo->lineEdit()->height() : combo->height();
}

void ComboBox::setKeyFilter(std::function<bool(const KeyStroke&)> filter) {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr) return;
    auto* keys = combo->findChild<KeyFilter*>(QStringLiteral("platKeyFilter"), Qt::FindDirectChildrenOnly);
    if (keys == nullptr) {
        keys = new KeyFilter(combo);
        combo->installEventFilter(keys);
        if (combo->lineEdit() != nullptr) combo->lineEdit()->installEventFilter(keys);
        combo->view()->installEventFilter(keys);
    }
    keys->filter = std::move(filter);
}

void ComboBox::onFirstPaint(std::function<void()> hook) {
    if (QComboBox* combo = comboOf(*this)) combo->installEventFilter(new FirstPaint(combo, std::move(hook)));
}

}  // namespace plat::ui
