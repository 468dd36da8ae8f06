/*
 * Closes the held file before opening the next, so failure leaves none held.
 */
#include "search/client/LoginLock.h"

CLoginLock::~CLoginLock() = default;

bool CLoginLock::Lock(const std::string& path) {
    m_file.close();
    using namespace plat::fs;
    return m_file.open(path, Access::Read, Share::ReadWrite, Disposition::OpenExisting) == 0;
}
