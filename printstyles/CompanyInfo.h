#pragma once
#include <string>

#include "printstyles/RgsObject.h"

// The addresses of the deposition-scheduling service that company pages point to. They are
// settings ("Settings\SchedulingService") with built-in defaults, so a site can move them.
struct SSchedulingService {
    std::string address;        // plain web address ("SchedulingAddress")
    std::string secureAddress;  // the same service over an encrypted connection ("SecureSchedulingAddress")
    std::string adminSite;      // administration page ("AdminSiteAddress")

    static SSchedulingService Read();
};

// The company information of a theme: the reporting company's contact texts, the about text
// shown with a transcript and the scheduling service's pages.
class CCompanyInfo : public CRgsObject {
public:
    CCompanyInfo(const char* root, const char* name, const char* subKey);
    CCompanyInfo(const CCompanyInfo& source) = default;
    CCompanyInfo& operator=(const CCompanyInfo& source);

    // Reads the eight texts; the about text and the admin site keep their current text when
    // missing, the others become empty.
    bool Load(const char* unused = nullptr) override;

    // Stores the address; the scheduling service's plain address (in any letter case) is
    // stored as its secure address.
    void SetSchedulingPage(const std::string& address);

    std::string m_strCompanyName;
    std::string m_strEmail;
    std::string m_strFaxNumber;
    std::string m_strPhoneNumber;
    std::string m_strHomePage;
    std::string m_strSchedulingPage;
    std::string m_strAboutText;
    std::string m_strAdminSite;
};
