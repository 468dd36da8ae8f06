#pragma once
#include <string>

#include "foundation/settings/KvoSettings.h"

// The company details last used for cover pages ("LastCompanyInfo"). The bundle manager loads
// them into the publisher record of every new bundle; the system itself never writes them.
class CCoverPageSettings : public CKvoSettings {
public:
    CCoverPageSettings() = default;
    ~CCoverPageSettings() override = default;

    bool Save(const char* argument = nullptr) override;
    // Never fails: a missing key, section or value gives an empty text.
    bool Load(const char* argument = nullptr) override;
    const char* GetSectionKey() override { return "LastCompanyInfo"; }

    std::string CompanyName;
    std::string Address;
    std::string City;
    std::string ZipCode;
    std::string PhoneNumber;
    std::string FaxNumber;
    std::string EmailAddress;
    std::string SchedulingPage;
    std::string LogoPath;  // full path of the logo picture to copy into a new bundle
    std::string Logo;      // file name of the logo inside the bundle folder
    std::string State;
};
