#pragma once
#include <cstdint>

// Turns error numbers of file operations into "XERR_" reports on the process-wide record.
class XFileErrObj {
public:
    // errnoValue is a C run-time error number of this host (EACCES, ENOENT, ENOSPC ...).
    void ReportFileError(int errnoValue, const char* fileName) const;
    // Win32 error codes of file operations (2 file not found, 5 access denied ...).
    void ReportWin32Error(std::uint32_t code, const char* fileName) const;
    // Win32 error codes of starting a program.
    void ReportExecError(std::uint32_t code, const char* commandOrPath) const;
};

// The C run-time error number that a Win32 error code stands for (2 gives ENOENT, 112
// gives ENOSPC, an unknown code EACCES). plat::sys::errorFromErrno goes the other way.
int MapWin32ToErrno(std::uint32_t win32Code);
