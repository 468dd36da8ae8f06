#pragma once
#include <string>

#include "platform/ui/Controls.h"

namespace plat::ui {

// A date picker (kind DateTime): a date in a format of the system's notation (" MM / dd / yyyy",
// "MMM d, yyyy", "h:mm tt"). Its kDateTimeChange notice comes when the user changes the date.
class DateEdit : public Control {
public:
    using Control::Control;
    DateEdit(const Control& c) : Control(c) {}

    struct Date {
        int year = 0;
        int month = 0;
        int day = 0;
        bool operator==(const Date&) const = default;
    };
    bool setDate(const Date& date);  // false for a date that does not exist; clears "none"
    // The empty date (the system picker's unchecked box): the picker shows "None" and date()
    // answers {0, 0, 0} until a date is set, by code or by the user.
    void setNone();
    bool isNone() const;
    Date date() const;
    // The time of day the picker holds (shown with a time format such as "h:mm tt").
    struct Time {
        int hour = 0;
        int minute = 0;
        bool operator==(const Time&) const = default;
    };
    bool setTime(const Time& time);  // false for a time that does not exist
    Time time() const;
    void setFormat(const std::string& format);
    std::string shownText() const;
};

}  // namespace plat::ui
