#pragma once
#include <string>

#include "platform/fs/File.h"

// Holds a build folder's "login.mtx" open for reading, shared for reading and writing, while a
// search client is open. Preparing or removing an index folder first opens that file with no
// sharing, which is refused while any client of any process holds it.
class CLoginLock {
public:
    CLoginLock() = default;
    virtual ~CLoginLock();
    CLoginLock(const CLoginLock&) = delete;
    CLoginLock& operator=(const CLoginLock&) = delete;

    // Lets go of a file it holds, then opens the existing file; whether it opened.
    bool Lock(const std::string& path);
    bool IsLocked() const { return m_file.isOpen(); }

private:
    plat::fs::File m_file;
};
