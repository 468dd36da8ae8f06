/*
 * Holds a theme's company texts and their fallbacks. The constructor sets the about text to a
 * built-in text and takes the admin site from the scheduling service's own settings section; Load
 * then uses these current values as the defaults for the stored ones. Setting the scheduling page
 * reads the same service settings again to swap a plain address for its secure one.
 */
#include "printstyles/CompanyInfo.h"

#include "platform/text/CharClass.h"

namespace {

constexpr const char* kDefaultAboutText =
    "This transcript created and delivered by\r\n<COMPANY>.\r\nPh: <COMPANYPHONE>\r\nEmail: "
    "<COMPANYEMAIL>\r\n<COMPANYHOMEPAGE>";

// Room of the stored texts in bytes, terminating zero included.
constexpr int kTextRoom = 255;
constexpr int kAboutTextRoom = 4000;

// The section is fixed, so the service addresses do not depend on a theme's keys.
class CSchedulingServiceSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "Settings\\SchedulingService"; }
};

}  // namespace

SSchedulingService SSchedulingService::Read() {
    plat::reg::ReadBatch batch;
    CSchedulingServiceSettings settings;
    SSchedulingService service;
    settings.ReadString("SchedulingAddress", service.address, "http://schedule.tessaly.example/", kTextRoom);
    settings.ReadString("SecureSchedulingAddress", service.secureAddress, "https://schedule.tessaly.example/",
                        kTextRoom);
    settings.ReadString("AdminSiteAddress", service.adminSite, "https://schedule.tessaly.example/admin/",
                        kTextRoom);
    return service;
}

CCompanyInfo::CCompanyInfo(const char* root, const char* name, const char* subKey)
    : CRgsObject(root, name, subKey),
      m_strAboutText(kDefaultAboutText),
      m_strAdminSite(SSchedulingService::Read().adminSite) {}

CCompanyInfo& CCompanyInfo::operator=(const CCompanyInfo& source) {
    if (this != &source) {
        // The base assignment moves the target to the source's section but keeps its own name.
        CRgsObject::operator=(source);
        m_strCompanyName = source.m_strCompanyName;
        m_strEmail = source.m_strEmail;
        m_strFaxNumber = source.m_strFaxNumber;
        m_strPhoneNumber = source.m_strPhoneNumber;
        m_strHomePage = source.m_strHomePage;
        m_strSchedulingPage = source.m_strSchedulingPage;
        m_strAboutText = source.m_strAboutText;
        m_strAdminSite = source.m_strAdminSite;
    }
    return *this;
}

bool CCompanyInfo::Load(const char* /*unused*/) {
    ReadString("CompanyName", m_strCompanyName, "", kTextRoom);
    ReadString("PhoneNumber", m_strPhoneNumber, "", kTextRoom);
    ReadString("FaxNumber", m_strFaxNumber, "", kTextRoom);
    ReadString("Email", m_strEmail, "", kTextRoom);
    ReadString("HomePage", m_strHomePage, "", kTextRoom);
    // The default is a copy because the read writes into the same member; passing the member's own
    // buffer would hand the call a pointer into the string it is changing.
    const std::string aboutText = m_strAboutText;
    ReadString("AboutText", m_strAboutText, aboutText.c_str(), kAboutTextRoom);
    ReadString("SchedulingPage", m_strSchedulingPage, "", kTextRoom);
    const std::string adminSite = m_strAdminSite;
    ReadString("AdminSite", m_strAdminSite, adminSite.c_str(), kTextRoom);
    return true;
}

void CCompanyInfo::SetSchedulingPage(const std::string& address) {
    // The settings are read on each call, and only the member changes here. Whole texts are
    // compared, so an address that merely lacks the final slash is kept as given.
    const SSchedulingService service = SSchedulingService::Read();
    if (plat::text::equalNoCase(address, service.address))
        m_strSchedulingPage = service.secureAddress;
    else
        m_strSchedulingPage = address;
}
