#pragma once
#include <string>

namespace plat::sys {

// The calling thread's last error, as the platform layer records it when a call fails.
// Codes are the Windows error numbers the system knows (2 file not found, 5 access denied,
// ...); errorFromErrno translates a POSIX errno into one of them.
unsigned long lastError();
void setLastError(unsigned long code);

// Windows error number for a POSIX errno: ENOENT 2, ENOTDIR 3, EACCES/EPERM 5, EBUSY 32,
// EEXIST 80, ENOSPC 112, EIO 31, ...; an errno without a counterpart is returned unchanged.
unsigned long errorFromErrno(int err);

// The English message for an error code, ending in "\r\n" as the system's own texts do.
// Windows error numbers from a short table come first; other codes are taken as errno
// values; an unknown code gives an empty text.
std::string errorText(unsigned long code);

}  // namespace plat::sys
