#include "transcript/signature/SignServiceSettings.h"

bool CSignServiceSettings::Load(const char* unused) {
    CKvoSettings::Load(unused);
    ReadString("SignServer", m_service.m_strServer, kDefaultServer, kTextRoom);
    ReadString("SignAppPath", m_service.m_strAppPath, kDefaultAppPath, kTextRoom);
    ReadDWord("SignVendorID", m_service.m_dwVendorID, kDefaultVendorID);
    ReadDWord("SignAppID", m_service.m_dwAppID, kDefaultAppID);
    ReadString("SignCaFile", m_service.m_strCaFile, "", kTextRoom);
    return true;
}
