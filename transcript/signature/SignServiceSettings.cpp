/*
 * Reads the notary service's address, ids and authority file from the settings, and decides from
 * the host name alone whether there is a service to call.
 */
#include "transcript/signature/SignServiceSettings.h"

#include "platform/text/CharClass.h"

bool IsSignServiceConfigured(const SSignService& service) {
    // Port and trailing dots go first, so "Notary.Example.:443" is tested as "Notary.Example".
    std::string host = service.m_strServer.substr(0, service.m_strServer.find(':'));
    while (!host.empty() && host.back() == '.') host.pop_back();
    constexpr std::string_view kReserved = ".example";
    if (host.empty() || plat::text::equalNoCase(host, kReserved.substr(1))) return false;
    // The length test comes first because the subtraction below it would wrap for a host shorter
    // than the suffix.
    return !(
        host.size() > kReserved.size() &&
        plat::text::equalNoCase(std::string_view(host).substr(host.size() - kReserved.size()), kReserved));
}

bool CSignServiceSettings::Load(const char* unused) {
    CKvoSettings::Load(unused);
    ReadString("SignServer", m_service.m_strServer, kDefaultServer, kTextRoom);
    ReadString("SignAppPath", m_service.m_strAppPath, kDefaultAppPath, kTextRoom);
    ReadDWord("SignVendorID", m_service.m_dwVendorID, kDefaultVendorID);
    ReadDWord("SignAppID", m_service.m_dwAppID, kDefaultAppID);
    ReadString("SignCaFile", m_service.m_strCaFile, "", kTextRoom);
    return true;
}
