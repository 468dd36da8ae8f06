/*
 * Works a QDateEdit through the DateEdit handle; each method looks the widget up again and falls
 * back to false, an empty value or no action when the control is no date edit. "None" has no flag
 * of its own: it is a special text together with a date equal to the minimum, so setDate(),
 * setNone(), isNone() and date() must agree on that encoding.
 */
#include "platform/ui/controls/DateEdit.h"

#include <QDateEdit>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/controls/ControlAccess.h"

namespace plat::ui {

namespace {

QDateEdit* editOf(const Control& control) {
    return qobject_cast<QDateEdit*>(widgetOfControl(control));
}

// The system's format pictures are Qt's, but for the AM/PM marks ("tt", "t").
QString qtFormat(const std::string& format) {
    QString result;
    const QString text = gfx::qt::toQString(format);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('t')) {
            // Takes a pair of marks as one, so "h:mm tt" becomes "h:mm AP" and a single "t"
            // becomes "A".
            const bool twice = i + 1 < text.size() && text[i + 1] == QLatin1Char('t');
            result += twice ? QStringLiteral("AP") : QStringLiteral("A");
            if (twice) ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

}  // namespace

bool DateEdit::setDate(const Date& date) {
    QDateEdit* edit = editOf(*this);
    const QDate value(date.year, date.month, date.day);
    if (edit == nullptr || !value.isValid()) return false;
    edit->setSpecialValueText(QString());
    // The minimum left by setNone() must go before the date is set, or an earlier date would be
    // held at that minimum.
    edit->clearMinimumDate();
    edit->setDate(value);
    return true;
}

void DateEdit::setNone() {
    QDateEdit* edit = editOf(*this);
    if (edit == nullptr) return;
    // The minimum stands for "none": the day before today, so that the user's first step up
    // lands on today.
    const QDate marker = QDate::currentDate().addDays(-1);
    edit->setMinimumDate(marker);
    edit->setSpecialValueText(QStringLiteral("None"));
    edit->setDate(marker);
}

bool DateEdit::isNone() const {
    QDateEdit* edit = editOf(*this);
    // Both tests are needed: the minimum date is an ordinary date while no special text is set.
    return edit != nullptr && !edit->specialValueText().isEmpty() && edit->date() == edit->minimumDate();
}

DateEdit::Date DateEdit::date() const {
    QDateEdit* edit = editOf(*this);
    if (edit == nullptr || isNone()) return {};
    const QDate value = edit->date();
    return Date{value.year(), value.month(), value.day()};
}

bool DateEdit::setTime(const Time& time) {
    QDateEdit* edit = editOf(*this);
    // Seconds are set to zero, as the two-argument QTime does.
    const QTime value(time.hour, time.minute);
    if (edit == nullptr || !value.isValid()) return false;
    edit->setTime(value);
    return true;
}

DateEdit::Time DateEdit::time() const {
    QDateEdit* edit = editOf(*this);
    if (edit == nullptr) return {};
    const QTime value = edit->time();
    return Time{value.hour(), value.minute()};
}

void DateEdit::setFormat(const std::string& format) {
    if (QDateEdit* edit = editOf(*this)) edit->setDisplayFormat(qtFormat(format));
}

std::string DateEdit::shownText() const {
    QDateEdit* edit = editOf(*this);
    return edit != nullptr ? gfx::qt::fromQString(edit->text()) : std::string();
}

}  // namespace plat::ui
