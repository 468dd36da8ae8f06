/*
 * Carries out the calls of the control handles on the Qt widgets behind them. Each call looks up
 * the widget through the shared Ref and casts it to the Qt class it needs; when the widget is gone
 * or of another class, the call does nothing or returns a neutral value. What a Qt widget has no
 * place for, such as the control id, the kind, the text with its prefixes, the exact font request
 * and a text limit, is kept in dynamic properties named "plat...". markControl() has to run on a
 * widget before its id and kind mean anything. Text is converted between std::string and QString
 * at this boundary.
 */
#include "platform/ui/Controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "platform/gfx/QtBridge.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

using gfx::qt::fromQString;
using gfx::qt::toQString;

// A static control shows "&x" as x (the system underlines it) and "&&" as one '&'.
QString withoutPrefixes(const QString& text) {
    // "&Save" gives "Save" and "A && B" gives "A & B". A lone '&' at the very end has nothing to
    // mark and stays.
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// Every handle method starts here, directly or through as(). The result is null for a default-made
// handle and for one whose widget pointer is null, so callers must test it.
QWidget* widget(const std::shared_ptr<Control::Ref>& ref) {
    return ref ? ref->widget.data() : nullptr;
}

// Null also when the widget is of another class, which lets a method try several classes in turn
// without asking for the kind.
template <typename T>
T* as(const std::shared_ptr<Control::Ref>& ref) {
    return qobject_cast<T*>(widget(ref));
}

}  // namespace

// Each call makes a new Ref, so two handles to one widget don't share it; copies of one handle do.
Control controlFor(QWidget* w) {
    auto ref = std::make_shared<Control::Ref>();
    ref->widget = w;
    return Control(ref);
}

// Control::id() and Control::kind() read these properties back. The object name is derived from
// the id too: id 1001 becomes "id1001".
void markControl(QWidget* w, int id, ControlKind kind) {
    w->setObjectName(QStringLiteral("id%1").arg(id));
    w->setProperty("platControl", id);
    w->setProperty("platKind", static_cast<int>(kind));
}

// The QFont is worked out for the widget's vertical DPI at the time of the call. The request
// itself is stored beside it, so that fontOf() returns exactly the face, height and weight asked
// for and needn't derive them from the QFont.
void applyFont(QWidget* w, const gfx::FontSpec& font) {
    w->setFont(gfx::qt::toQFont(font, w->logicalDpiY()));
    w->setProperty("platFontFace", toQString(font.face));
    w->setProperty("platFontHeight", font.height);
    w->setProperty("platFontWeight", font.weight);
    // One bit per style: italic with strike-out is 1 + 4 = 5. fontOf() tests the same bits, so the
    // two must change together.
    w->setProperty("platFontFlags",
                   (font.italic ? 1 : 0) | (font.underline ? 2 : 0) | (font.strikeOut ? 4 : 0));
}

gfx::FontSpec fontOf(const QWidget* w) {
    // The face property marks a widget that went through applyFont(); a null widget or one without
    // it reports the default GUI font.
    if (w == nullptr || !w->property("platFontFace").isValid())
        return gfx::stockFont(gfx::StockFont::DefaultGui);
    gfx::FontSpec font;
    font.face = fromQString(w->property("platFontFace").toString());
    font.height = w->property("platFontHeight").toInt();
    font.weight = w->property("platFontWeight").toInt();
    const int flags = w->property("platFontFlags").toInt();
    font.italic = (flags & 1) != 0;
    font.underline = (flags & 2) != 0;
    font.strikeOut = (flags & 4) != 0;
    return font;
}

bool Control::isValid() const {
    return widget(m_ref) != nullptr;
}

int Control::id() const {
    const QWidget* w = widget(m_ref);
    // A widget that was never marked has no such property, and the empty QVariant converts to 0,
    // the same answer as for a missing widget.
    return w != nullptr ? w->property("platControl").toInt() : 0;
}

ControlKind Control::kind() const {
    const QWidget* w = widget(m_ref);
    // Static is also the answer for a handle without a widget, so isValid() has to tell the two
    // apart.
    return w != nullptr ? static_cast<ControlKind>(w->property("platKind").toInt()) : ControlKind::Static;
}

bool Control::startsGroup() const {
    const QWidget* w = widget(m_ref);
    return w != nullptr && w->property("platGroupStart").toBool();
}

namespace {

// The text a control shows, as Qt holds it.
QString shownText(QWidget* w) {
    // The stored text comes first because setText() strips the prefixes from what a label holds;
    // reading the label would lose the '&' marks.
    if (w->property("platText").isValid()) return w->property("platText").toString();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    // QPlainTextEdit and QTextEdit are unrelated classes in Qt, so each needs its own test.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return rich->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
    // A list box answers with its current row's text, or an empty string when no row is current.
    if (auto* list = qobject_cast<QListWidget*>(w))
        return list->currentItem() != nullptr ? list->currentItem()->text() : QString();
    return w->windowTitle();
}

}  // namespace

std::string Control::text() const {
    QWidget* w = widget(m_ref);
    return w != nullptr ? fromQString(shownText(w)) : std::string();
}

std::string Control::unkeptCharacters() const {
    QWidget* w = widget(m_ref);
    // Looks at the text as Qt holds it, before the conversion that text() makes, since characters
    // lost there could no longer be named.
    return w != nullptr ? plat::text::charactersOutsideCp1252(shownText(w).toStdString()) : std::string();
}

void Control::setText(const std::string& text) {
    QWidget* w = widget(m_ref);
    if (w == nullptr) return;
    const QString qs = toQString(text);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // Setting the property also notifies a StaticWidget, which renews its mnemonic shortcut.
        // The label itself gets the text without prefixes, unless it is marked as having none:
        // then "R&D" stays "R&D".
        w->setProperty("platText", qs);
        label->setText(w->property("platNoPrefix").toBool() ? qs : withoutPrefixes(qs));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(qs);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(qs);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->setPlainText(qs);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(qs);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(qs);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Only an editable combo box has text of its own to set; for any other the call changes
        // nothing, and setCurSel() chooses the entry.
        if (combo->isEditable()) combo->setEditText(qs);
    } else {
        w->setWindowTitle(qs);
    }
}

void Control::enable(bool enabled) {
    if (QWidget* w = widget(m_ref)) w->setEnabled(enabled);
}

void Control::setReadableWhenDisabled() {
    QWidget* w = widget(m_ref);
    if (w == nullptr) return;
    // The palette reaches the parts inside the control (a date field's edit, a list's rows).
    QPalette palette = w->palette();
    // Copies the active colours into the disabled group only, so the enabled look is unchanged.
    // They are taken once: a palette set later isn't followed.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    w->setPalette(palette);
}

bool Control::isEnabled() const {
    const QWidget* w = widget(m_ref);
    return w != nullptr && w->isEnabled();
}

void Control::show(bool visible) {
    if (QWidget* w = widget(m_ref)) w->setVisible(visible);
}

bool Control::isVisible() const {
    const QWidget* w = widget(m_ref);
    // isHidden() reflects the widget's own flag, whereas QWidget::isVisible() would be false for
    // every control while the window is still hidden.
    return w != nullptr && !w->isHidden();
}

void Control::setFocus() {
    if (QWidget* w = widget(m_ref)) w->setFocus(Qt::OtherFocusReason);
}

bool Control::hasFocus() const {
    const QWidget* w = widget(m_ref);
    return w != nullptr && w->hasFocus();
}

gfx::Rect Control::rect() const {
    const QWidget* w = widget(m_ref);
    if (w == nullptr) return {};
    const QRect g = w->geometry();
    // Right and bottom are exclusive here, but QRect::right() is the last pixel inside. A control
    // at 10 with width 80 gives 90, where g.right() would give 89.
    return gfx::Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void Control::move(const gfx::Rect& rect) {
    if (QWidget* w = widget(m_ref)) w->setGeometry(rect.left, rect.top, rect.width(), rect.height());
}

void Control::setFont(const gfx::FontSpec& font) {
    if (QWidget* w = widget(m_ref)) applyFont(w, font);
}

gfx::FontSpec Control::font() const {
    return fontOf(widget(m_ref));
}

void Control::click() {
    // A handle to something other than a button ignores the click, and so does a disabled button.
    if (auto* button = as<QAbstractButton>(m_ref)) {
        if (button->isEnabled()) button->click();
    }
}

void Control::typeText(const std::string& text) {
    QWidget* w = widget(m_ref);
    if (w == nullptr) return;
    for (const QChar ch : toQString(text)) {
        // Qt's key codes for Latin letters are those of the capitals, so 'a' is sent with the code
        // of 'A' while the event's text keeps the small letter.
        const int key = ch.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        // sendEvent() delivers at once, so each character is processed before the next is made,
        // and the events can live on the stack; a posted event would have to be on the heap.
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &release);
    }
}

int Button::checked() const {
    const auto* button = as<QAbstractButton>(m_ref);
    return button != nullptr && button->isChecked() ? 1 : 0;
}

void Button::setCheck(int state) {
    if (auto* button = as<QAbstractButton>(m_ref)) {
        if (!button->isCheckable()) return;
        // A radio button of an exclusive group is cleared from code too (BM_SETCHECK does), so
        // that a group can show no choice.
        QButtonGroup* group = button->group();
        // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
        // just for that case. Turning it on again doesn't check another button. Checking needs no
        // lift: the group clears the previous choice itself.
        const bool lift = state == 0 && button->isChecked() && group != nullptr && group->exclusive();
        if (lift) group->setExclusive(false);
        button->setChecked(state != 0);
        if (lift) group->setExclusive(true);
    }
}

void Edit::setLimitText(int characters) {
    // A limit of 0 or less means no special limit; 32767 is QLineEdit's own default length.
    if (auto* edit = as<QLineEdit>(m_ref)) edit->setMaxLength(characters > 0 ? characters : 32767);
    auto* plain = as<QPlainTextEdit>(m_ref);
    if (plain == nullptr) return;
    // A multi-line edit has no limit of its own: what goes past it is taken out again, the
    // characters just typed or pasted before the caret first.
    plain->setProperty("platTextLimit", characters > 0 ? characters : 0);
    // The handler is connected once per widget and reads the limit from the property each time it
    // runs. A later call therefore only changes the number; connecting again would stack up
    // handlers. Text already too long is cut at its next change, not here.
    if (plain->property("platTextLimitHooked").toBool()) return;
    plain->setProperty("platTextLimitHooked", true);
    QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [plain] {
        const int limit = plain->property("platTextLimit").toInt();
        // The document counts its closing paragraph mark as a character, which is no part of the
        // user's text.
        const int length = plain->document()->characterCount() - 1;
        if (limit <= 0 || length <= limit) return;
        const int over = length - limit;
        QTextCursor cursor = plain->textCursor();
        const int caret = cursor.position();
        // With limit 10, length 13 and the caret at 8, 3 are over, so characters 5 to 7 go. With
        // the caret at 2 there aren't 3 characters before it, so the tail from 10 to 12 goes
        // instead.
        const int start = caret >= over ? caret - over : limit;
        cursor.setPosition(start);
        cursor.setPosition(start + over, QTextCursor::KeepAnchor);
        // The removal emits textChanged again; that inner run finds the length equal to the limit
        // and returns, so the recursion ends after one level.
        cursor.removeSelectedText();
        plain->setTextCursor(cursor);
    });
}

void Edit::setSel(int start, int end) {
    auto* edit = as<QLineEdit>(m_ref);
    if (edit == nullptr) return;
    const int length = static_cast<int>(edit->text().size());
    // A negative start drops the selection and must be tested before end is adjusted, since (-1,
    // ...) selects nothing whatever end is.
    if (start < 0) {
        edit->deselect();
        return;
    }
    // In a text of 5 characters, (0, -1) becomes 0 to 5, and (3, 1) is swapped below to 1 to 3.
    // setSelection() takes a start and a length, hence the subtraction.
    if (end < 0 || end > length) end = length;
    start = std::min(start, length);
    if (start > end) std::swap(start, end);
    edit->setSelection(start, end - start);
}

std::pair<int, int> Edit::getSel() const {
    auto* edit = as<QLineEdit>(m_ref);
    if (edit == nullptr) return {0, 0};
    // selectionStart() is -1 without a selection, so the caret position is returned for both ends
    // instead.
    if (!edit->hasSelectedText()) return {edit->cursorPosition(), edit->cursorPosition()};
    const int start = edit->selectionStart();
    return {start, start + static_cast<int>(edit->selectedText().size())};
}

void Edit::setReadOnly(bool readOnly) {
    if (auto* edit = as<QLineEdit>(m_ref)) edit->setReadOnly(readOnly);
    if (auto* plain = as<QPlainTextEdit>(m_ref)) plain->setReadOnly(readOnly);
}

namespace {

// The row where a sorted list puts a new text: after every text that sorts before or equal.
int sortedRow(const QStringList& texts, const QString& text) {
    // Adding "b" to "a", "B", "c" gives row 2: case is ignored and an equal text stays ahead of
    // the new one. The scan stops at the first greater text, so it relies on the rows being in
    // order already.
    int row = 0;
    while (row < texts.size() && QString::compare(texts[row], text, Qt::CaseInsensitive) <= 0) ++row;
    return row;
}

QStringList textsOf(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

QStringList textsOf(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

}  // namespace

int ListControl::addString(const std::string& text) {
    const QString qs = toQString(text);
    const bool sorted = widget(m_ref) != nullptr && widget(m_ref)->property("platSorted").toBool();
    if (auto* combo = as<QComboBox>(m_ref)) {
        const int row = sorted ? sortedRow(textsOf(combo), qs) : combo->count();
        // Adding an item never selects it: a combo box without a selection keeps none (the
        // toolkit would make the first item added the current one).
        const bool noSelection = combo->currentIndex() < 0;
        // Has to be read before the insertion, because selecting an entry, or clearing the
        // selection below, replaces what the user typed in the edit part.
        const QString typed = combo->isEditable() ? combo->currentText() : QString();
        combo->insertItem(row, qs);
        if (noSelection && combo->currentIndex() >= 0) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable()) combo->setEditText(typed);
        }
        // The row where the text landed, which in a sorted list need not be the last. Callers need
        // this index for setItemData(), and rows at or after it have moved down by one.
        return row;
    }
    if (auto* list = as<QListWidget>(m_ref)) {
        const int row = sorted ? sortedRow(textsOf(list), qs) : list->count();
        list->insertItem(row, qs);
        return row;
    }
    return -1;
}

int ListControl::count() const {
    if (auto* combo = as<QComboBox>(m_ref)) return combo->count();
    if (auto* list = as<QListWidget>(m_ref)) return list->count();
    return 0;
}

std::string ListControl::itemText(int index) const {
    if (auto* combo = as<QComboBox>(m_ref)) return fromQString(combo->itemText(index));
    if (auto* list = as<QListWidget>(m_ref)) {
        // item() is null for an index outside the list, so a wrong index gives an empty string, as
        // QComboBox::itemText() does.
        return list->item(index) != nullptr ? fromQString(list->item(index)->text()) : std::string();
    }
    return {};
}

void ListControl::resetContent() {
    if (auto* combo = as<QComboBox>(m_ref)) combo->clear();
    if (auto* list = as<QListWidget>(m_ref)) list->clear();
}

int ListControl::curSel() const {
    if (auto* combo = as<QComboBox>(m_ref)) return combo->currentIndex();
    if (auto* list = as<QListWidget>(m_ref)) return list->currentRow();
    return -1;
}

void ListControl::setCurSel(int index) {
    if (auto* combo = as<QComboBox>(m_ref)) combo->setCurrentIndex(index);
    // An index of -1 clears the current entry in both classes, matching the -1 that curSel()
    // returns for none.
    if (auto* list = as<QListWidget>(m_ref)) list->setCurrentRow(index);
}

int ListControl::findStringExact(const std::string& text) const {
    const QString qs = toQString(text);
    QStringList texts;
    if (auto* combo = as<QComboBox>(m_ref)) texts = textsOf(combo);
    if (auto* list = as<QListWidget>(m_ref)) texts = textsOf(list);
    for (int i = 0; i < texts.size(); ++i) {
        // The whole text must match, though case doesn't matter: "abc" finds "ABC" but not "abcd".
        // The first match wins among duplicates.
        if (QString::compare(texts[i], qs, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void ListControl::setItemData(int index, long long data) {
    if (auto* combo = as<QComboBox>(m_ref)) combo->setItemData(index, QVariant::fromValue(data));
    if (auto* list = as<QListWidget>(m_ref)) {
        // Qt::UserRole is also the default role of QComboBox::setItemData(), so both classes keep
        // the number in the same role.
        if (list->item(index) != nullptr) list->item(index)->setData(Qt::UserRole, QVariant::fromValue(data));
    }
}

long long ListControl::itemData(int index) const {
    // An entry without data, or an index out of range, yields an empty QVariant and so 0; a stored
    // 0 looks the same.
    if (auto* combo = as<QComboBox>(m_ref)) return combo->itemData(index).toLongLong();
    if (auto* list = as<QListWidget>(m_ref)) {
        return list->item(index) != nullptr ? list->item(index)->data(Qt::UserRole).toLongLong() : 0;
    }
    return 0;
}

void UpDown::setRange(int lower, int upper) {
    // Needs dynamic_cast, here and for AnimationWidget: these classes carry no Q_OBJECT macro,
    // which qobject_cast, and therefore as(), requires.
    if (auto* w = dynamic_cast<UpDownWidget*>(widget(m_ref))) w->setRange(lower, upper);
}

void UpDown::setPos(int pos) {
    if (auto* w = dynamic_cast<UpDownWidget*>(widget(m_ref))) w->setPos(pos);
}

int UpDown::pos() const {
    auto* w = dynamic_cast<UpDownWidget*>(widget(m_ref));
    // The widget may take the number from the buddy's text, so the answer can differ from the last
    // setPos().
    return w != nullptr ? w->pos() : 0;
}

void UpDown::step(int delta) {
    if (auto* w = dynamic_cast<UpDownWidget*>(widget(m_ref))) w->step(delta);
}

void ProgressBar::setRange(int lower, int upper) {
    if (auto* bar = as<QProgressBar>(m_ref)) bar->setRange(lower, upper);
}

void ProgressBar::setPos(int pos) {
    // QProgressBar ignores a value outside its range, so setRange() has to come before positions
    // that need the new range.
    if (auto* bar = as<QProgressBar>(m_ref)) bar->setValue(pos);
}

int ProgressBar::pos() const {
    auto* bar = as<QProgressBar>(m_ref);
    return bar != nullptr ? bar->value() : 0;
}

bool Animation::open(int resourceId) {
    auto* w = dynamic_cast<AnimationWidget*>(widget(m_ref));
    const res::AnimationFrames* animation = res::findAnimation(resourceId);
    // All checks come before the widget is touched, so a failed open leaves the earlier frames and
    // any running playback alone.
    if (w == nullptr || animation == nullptr || animation->frames.empty()) return false;
    std::vector<QImage> frames;
    for (const gfx::Image& frame : animation->frames) frames.push_back(frame.impl().image);
    // setFrames() stops the playback and shows the first frame; play() must follow to start the
    // new animation.
    w->setFrames(std::move(frames), animation->frameMs);
    return true;
}

bool Animation::play(int from, int to, int repeat) {
    auto* w = dynamic_cast<AnimationWidget*>(widget(m_ref));
    // False also when no frames were set, so open() has to succeed first.
    return w != nullptr && w->play(from, to, repeat);
}

void Animation::stop() {
    if (auto* w = dynamic_cast<AnimationWidget*>(widget(m_ref))) w->stop();
}

bool Animation::isPlaying() const {
    auto* w = dynamic_cast<AnimationWidget*>(widget(m_ref));
    return w != nullptr && w->isPlaying();
}

int Animation::currentFrame() const {
    auto* w = dynamic_cast<AnimationWidget*>(widget(m_ref));
    // The frame shown last; it keeps its value after stop(), and 0 is also the answer for a handle
    // of another kind.
    return w != nullptr ? w->currentFrame() : 0;
}

}  // namespace plat::ui
