#pragma once
#include <cstdint>
#include <string>

namespace plat::db {

// The value of one field, as a database hands it over. Text holds Windows-1252 bytes; a date
// is a count of days from 30 December 1899, its fraction the time of day.
struct Variant {
    enum class Type { Empty, Null, Int16, Int32, Bool, Single, Double, Date, Text };

    Type type = Type::Empty;
    std::int32_t intValue = 0;  // Int16, Int32
    bool boolValue = false;
    float singleValue = 0;
    double doubleValue = 0;  // Double, Date
    std::string text;

    static Variant null() { return make(Type::Null); }
    static Variant int16(std::int16_t v) {
        Variant r = make(Type::Int16);
        r.intValue = v;
        return r;
    }
    static Variant int32(std::int32_t v) {
        Variant r = make(Type::Int32);
        r.intValue = v;
        return r;
    }
    static Variant boolean(bool v) {
        Variant r = make(Type::Bool);
        r.boolValue = v;
        return r;
    }
    static Variant single(float v) {
        Variant r = make(Type::Single);
        r.singleValue = v;
        return r;
    }
    static Variant dbl(double v) {
        Variant r = make(Type::Double);
        r.doubleValue = v;
        return r;
    }
    static Variant date(double days) {
        Variant r = make(Type::Date);
        r.doubleValue = days;
        return r;
    }
    static Variant string(std::string v) {
        Variant r = make(Type::Text);
        r.text = std::move(v);
        return r;
    }

    bool isEmptyOrNull() const { return type == Type::Empty || type == Type::Null; }
    bool isNumeric() const {
        return type == Type::Int16 || type == Type::Int32 || type == Type::Bool || type == Type::Single ||
               type == Type::Double || type == Type::Date;
    }
    // The numeric value of a numeric variant (true is -1); 0 for the others.
    double number() const;
    // The value as text: numbers in their shortest decimal form, true as "True", a date as
    // "M/d/yyyy h:mm:ss AM/PM" (the date alone at midnight, the time alone on day 0).
    std::string toText() const;

    bool operator==(const Variant& other) const;

private:
    static Variant make(Type t) {
        Variant r;
        r.type = t;
        return r;
    }
};

// A date variant's days written as the US English locale writes a date and time.
std::string formatUsDateTime(double days);
// Days from 30 December 1899 of a calendar date and time.
double daysFromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace plat::db
