#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/files/ModulePath.h"
#include "foundation/files/XFileName.h"

// Status of a file or folder as copying and searching use it.
struct XFileStatus {
    std::int64_t m_ctime = 0;  // creation, seconds since 1970 (0 when the host cannot tell)
    std::int64_t m_mtime = 0;  // last modification
    std::int64_t m_atime = 0;  // last access
    std::int64_t m_size = 0;
    std::uint8_t m_attribute = 0;  // XFILEATTR_ bits
};

enum : std::uint8_t {
    XFILEATTR_NORMAL = 0x00,
    XFILEATTR_READONLY = 0x01,
    XFILEATTR_HIDDEN = 0x02,
    XFILEATTR_SYSTEM = 0x04,
    XFILEATTR_DIRECTORY = 0x10,
    XFILEATTR_ARCHIVE = 0x20,
};

// File-system operations beside XFile. Failures go to the process-wide error record.
class XFileSys {
public:
    virtual ~XFileSys() = default;
    // Copies content, times and attributes; the target is replaced.
    bool CopyFile(const char* source, const char* target);
};

// A new, empty, uniquely named file in the temporary folder; prefix defaults to "~sfx"
// (its first three characters are used).
bool MakeTempFileName(const char* prefix, std::string& name);
// A new, empty file named <prefix 4 chars><4 hex digits>.<extension or "tmp"> in `folder`
// (the current folder when null; refused when empty).
bool CreateUniqueTempFile(const char* prefix, const char* folder, std::string& name, const char* extension);
// The process's own temporary folder (mode 0700, inside the user's private folder in the
// system's temporary folder) with a trailing separator, made on first use and removed when the
// process ends; empty when it cannot be made. Every temporary file and folder goes there.
std::string GetTempFolderPath();
// Why GetTempFolderPath gave no folder, for a message: names the folders and the reasons.
std::string TempFolderProblem();
// For a message about the temporary folder: the folder, or, when there is none, why.
std::string TempFolderForMessage();
// Starts the program with its arguments (split as a command line: blanks separate, quotes
// group) without a shell. showCommand and waitForIdle have no meaning on this host.
bool LaunchProgram(const char* program, const char* arguments, int showCommand, bool waitForIdle);
// Replaces the target; throws CVXException* (type 2, "File Copy Error") when the copy fails.
bool CopyFileReplacing(const char* source, const char* target);
bool GetFileStatus(const char* path, XFileStatus& out);
bool SetFileStatus(const char* path, const XFileStatus& status);
bool IsFolder(const char* path);
void SetFileNormal(const char* path);
// 0 when the file does not exist or cannot be opened.
std::int64_t GetFileLength(const char* path);
// The stream is rewound.
std::int64_t GetStreamLength(std::FILE* stream);
