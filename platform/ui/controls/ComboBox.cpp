/*
 * Gives a QComboBox owner drawing, a coloured frame, key filtering and a hook before the first
 * paint, without subclassing it. The ComboBox methods look the widget up through the handle at
 * each call and do nothing, or return a neutral value, when it is gone. What they add is kept in
 * helper objects that are children of the QComboBox: a delegate for the rows of the list, and
 * event filters for the closed box, the keys and the first paint. The delegate, painter and key
 * filter are made when first needed and found again later, so handles to the same widget share
 * them.
 */
#include "platform/ui/controls/ComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <optional>

#include "platform/gfx/DC.h"
#include "platform/gfx/QtBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/BuiltinControls.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {

// Null when the handle is empty, when the widget is gone, and also when the control is not a combo
// box; callers test for it.
QComboBox* comboOf(const Control& control) {
    return qobject_cast<QComboBox*>(widgetOfControl(control));
}

using ItemDrawer = std::function<void(gfx::DC&, const ComboItem&)>;

// Built from the width because QRect::right() is one less than the edge: left 10 and width 20 give
// right 30 here, where right() would say 29.
gfx::Rect toRect(const QRect& r) {
    return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The list's rows: of one height when one is set, drawn by the owner when it draws them.
class ComboDelegate : public QStyledItemDelegate {
public:
    explicit ComboDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    int height = 0;  // 0: the standard height
    ItemDrawer drawer;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize standard = QStyledItemDelegate::sizeHint(option, index);
        return height > 0 ? QSize(standard.width(), height) : standard;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!drawer) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Keeps a pen, clip or transform set by the drawer from leaking into the next row. The
        // inner block ends the DC before the painter is restored.
        painter->save();
        {
            gfx::DC dc = gfx::qt::makeDC(*painter);
            const ComboItem item{index.row(), toRect(option.rect),
                                 (option.state & QStyle::State_Selected) != 0, false};
            callGuarded([&] { drawer(dc, item); });
        }
        painter->restore();
    }
};

// Replaces the box's standard delegate at first use. Height and drawer share the one delegate, so
// setting either keeps the other.
ComboDelegate& delegateOf(QComboBox& combo) {
    if (auto* delegate = dynamic_cast<ComboDelegate*>(combo.itemDelegate())) return *delegate;
    auto* delegate = new ComboDelegate(&combo);
    combo.setItemDelegate(delegate);
    return *delegate;
}

// The closed box: after the standard painting, the owner's entry over the emptied field and
// the frame in the colour of the focus.
class ComboPainter : public QObject {
public:
    explicit ComboPainter(QComboBox* combo) : QObject(combo), m_combo(combo) {
        setObjectName(QStringLiteral("platComboPainter"));
        combo->installEventFilter(this);
    }
    ItemDrawer drawer;
    std::optional<std::pair<gfx::Color, gfx::Color>> frame;  // focused, unfocused

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_combo) return false;
        // The frame colour and the selected flag depend on the focus, so a change of focus needs a
        // repaint.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) m_combo->update();
        // The sendEvent below comes back through this filter; m_inside lets that inner paint pass
        // to the box. Without it the filter would call itself without end.
        if (event->type() != QEvent::Paint || m_inside) return false;
        // The standard painting first, through the box's own handler.
        m_inside = true;
        QCoreApplication::sendEvent(m_combo, event);
        m_inside = false;
        QPainter painter(m_combo);
        const bool focused = m_combo->hasFocus();
        // With no entry chosen, the standard painting of the field stays as it is.
        if (drawer && m_combo->currentIndex() >= 0) {
            QStyleOptionComboBox option;
            // initFrom fills in only the general widget state. The style needs the editable flag
            // and the sub-controls as well to work out the field's rectangle.
            option.initFrom(m_combo);
            option.editable = m_combo->isEditable();
            option.subControls = QStyle::SC_All;
            const QRect field = m_combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                 QStyle::SC_ComboBoxEditField, m_combo);
            // Wipes out the text that the standard painting has just drawn, so the owner's entry
            // does not land on top of it.
            painter.fillRect(field, m_combo->palette().color(QPalette::Base));
            painter.save();
            {
                gfx::DC dc = gfx::qt::makeDC(painter);
                const ComboItem item{m_combo->currentIndex(), toRect(field), focused, true};
                callGuarded([&] { drawer(dc, item); });
            }
            painter.restore();
        }
        if (frame) {
            painter.setPen(gfx::qt::toQColor(focused ? frame->first : frame->second));
            painter.setBrush(Qt::NoBrush);
            // An outline drawn with a thin pen reaches one pixel past the rectangle's width and
            // height. In a box 100 wide the unadjusted right edge would fall on column 100,
            // outside the widget; this puts it on 99.
            painter.drawRect(m_combo->rect().adjusted(0, 0, -1, -1));
        }
        // The box has already painted itself through the inner event; passing this one on would
        // paint over the additions.
        return true;
    }

private:
    QComboBox* m_combo;
    bool m_inside = false;
};

ComboPainter& painterOf(QComboBox& combo) {
    auto* painter =
        combo.findChild<ComboPainter*>(QStringLiteral("platComboPainter"), Qt::FindDirectChildrenOnly);
    return painter != nullptr ? *painter : *new ComboPainter(&combo);
}

class KeyFilter : public QObject {
public:
    explicit KeyFilter(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("platKeyFilter")); }
    std::function<bool(const KeyStroke&)> filter;
    // One key press can reach the filter twice: first as a virtual key and, if that is not taken,
    // as the character it types. Taking the virtual key therefore suppresses the character too.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !filter) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int vk = virtualKeyOf(*key);
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, which is counted as shifted here.
        const bool shift = (key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
        if (vk != 0 && filter(KeyStroke{vk, 0, shift})) return true;
        // Keys without text, such as the arrows, and Ctrl combinations are not typed characters,
        // so they end here and go on to the combo box.
        if (key->text().isEmpty() || (key->modifiers() & Qt::ControlModifier)) return false;
        // Looks at the first UTF-16 unit of the text. U+00E9 passes as 233, while U+0416 is above
        // 0xFF and becomes '?'.
        const int ch = key->text().at(0).unicode();
        return filter(KeyStroke{0, ch < 0x100 ? ch : '?'});
    }
};

class FirstPaint : public QObject {
public:
    FirstPaint(QObject* parent, std::function<void()> hook) : QObject(parent), m_hook(std::move(hook)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_hook) {
            // The hook is taken out and the filter removed before the call, so a paint caused by
            // the hook cannot run it again. The local copy keeps the function alive meanwhile.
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
    // Zero or less restores 32767, the default limit of QLineEdit. Text already longer than a new
    // limit is cut.
    if (QComboBox* combo = comboOf(*this); combo != nullptr && combo->lineEdit() != nullptr)
        combo->lineEdit()->setMaxLength(characters > 0 ? characters : 32767);
}

void ComboBox::setEditSel(int start, int end) {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr || combo->lineEdit() == nullptr) return;
    // setSelection wants a length, not an end: 2 and 5 select three characters from position 2.
    if (start == end)
        combo->lineEdit()->setCursorPosition(start);
    else
        combo->lineEdit()->setSelection(start, end - start);
}

std::pair<int, int> ComboBox::editSel() const {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr || combo->lineEdit() == nullptr) return {0, 0};
    const QLineEdit* edit = combo->lineEdit();
    // selectionStart() is -1 without a selection, so the caret is returned twice; handing that
    // pair to setEditSel puts the caret back.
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
    // A height that was set comes first, then the first row's own hint. An empty list has no such
    // hint, so the font height plus 2 stands in.
    if (auto* delegate = dynamic_cast<ComboDelegate*>(combo->itemDelegate());
        delegate != nullptr && delegate->height > 0)
        return delegate->height;
    return combo->view()->sizeHintForRow(0) > 0 ? combo->view()->sizeHintForRow(0)
                                                : combo->fontMetrics().height() + 2;
}

void ComboBox::setItemHeight(int height) {
    if (QComboBox* combo = comboOf(*this)) delegateOf(*combo).height = height;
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
    // The filter object is installed once, on the box, its edit part and the list, since the keys
    // go to whichever has the focus. Later calls just swap the function; an empty one lets the
    // keys through.
    if (keys == nullptr) {
        keys = new KeyFilter(combo);
        combo->installEventFilter(keys);
        if (combo->lineEdit() != nullptr) combo->lineEdit()->installEventFilter(keys);
        combo->view()->installEventFilter(keys);
    }
    keys->filter = std::move(filter);
}

void ComboBox::setItemDrawer(std::function<void(gfx::DC&, const ComboItem&)> drawer) {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr) return;
    // Two helpers need the drawer, so the first gets a copy and the second the moved original. In
    // the reverse order the delegate would be left with an emptied function.
    delegateOf(*combo).drawer = drawer;
    painterOf(*combo).drawer = std::move(drawer);
    combo->update();
    combo->view()->viewport()->update();
}

void ComboBox::setFrameColors(gfx::Color focused, gfx::Color unfocused) {
    QComboBox* combo = comboOf(*this);
    if (combo == nullptr) return;
    painterOf(*combo).frame = std::make_pair(focused, unfocused);
    combo->update();
}

void ComboBox::onFirstPaint(std::function<void()> hook) {
    // Each call adds its own filter, and Qt runs the filter installed last first, so of several
    // hooks the newest runs before the older ones.
    if (QComboBox* combo = comboOf(*this)) combo->installEventFilter(new FirstPaint(combo, std::move(hook)));
}

}  // namespace plat::ui
