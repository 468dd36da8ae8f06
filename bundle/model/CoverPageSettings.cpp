#include "bundle/model/CoverPageSettings.h"

namespace {

// Values in the order they are read and written.
struct Value {
    const char* name;
    std::string CCoverPageSettings::*member;
};

constexpr Value kValues[] = {
    {"CompanyName", &CCoverPageSettings::CompanyName},
    {"Address", &CCoverPageSettings::Address},
    {"City", &CCoverPageSettings::City},
    {"ZipCode", &CCoverPageSettings::ZipCode},
    {"PhoneNumber", &CCoverPageSettings::PhoneNumber},
    {"FaxNumber", &CCoverPageSettings::FaxNumber},
    {"EmailAddress", &CCoverPageSettings::EmailAddress},
    {"SchedulingPage", &CCoverPageSettings::SchedulingPage},
    {"State", &CCoverPageSettings::State},
    {"LogoPath", &CCoverPageSettings::LogoPath},
    {"Logo", &CCoverPageSettings::Logo},
};

// A value of this many bytes or more (with its terminating zero) does not fit and reads as empty.
constexpr int kValueSize = 255;

}  // namespace

bool CCoverPageSettings::Load(const char* argument) {
    CKvoSettings::Load(argument);
    for (const Value& value : kValues) ReadString(value.name, this->*value.member, "", kValueSize);
    return true;
}

bool CCoverPageSettings::Save(const char* argument) {
    CKvoSettings::Save(argument);
    for (const Value& value : kValues) WriteString(value.name, (this->*value.member).c_str());
    return true;
}
