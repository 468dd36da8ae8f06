#include "foundation/files/XFileSys.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "foundation/files/XFileErrObj.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/proc/Process.h"
#include "platform/sys/LastError.h"
#include "platform/sys/Random.h"
#include "platform/sys/TempFolders.h"

namespace {

constexpr int kCopyBlockSize = 16384;
constexpr int kUniqueNameTries = 128;

std::uint32_t win32Code(int hostErrno) {
    return static_cast<std::uint32_t>(plat::sys::errorFromErrno(hostErrno));
}

void reportTempLimit() {
    XErrReport("XERR_DEVICETEMPLIMIT", "");
}

bool copyContent(XFile& source, XFile& target) {
    std::vector<char> buffer(kCopyBlockSize);
    for (;;) {
        const int got = source.Read(buffer.data(), kCopyBlockSize);
        if (got < 0) return false;
        if (got == 0) return true;
        if (!target.Write(buffer.data(), got)) return false;
    }
}

}  // namespace

bool XFileSys::CopyFile(const char* source, const char* target) {
    XFileStatus status;
    if (!GetFileStatus(source, status)) {
        XFileErrObj().ReportFileError(ENOENT, source);
        return false;
    }
    bool copied = false;
    {
        // The source is opened before the target is created, so that a source that cannot be
        // read never costs an existing target, and a target that is the source itself is
        // refused by the source's deny-write handle before anything is truncated.
        XFile from;
        if (!from.Open(source, XFILE_SHARE_DENYWRITE)) return false;
        XFile to;
        if (!to.Open(target, 0x1012)) return false;
        copied = copyContent(from, to);
        if (!to.Close()) copied = false;
    }
    if (!copied) {
        plat::fs::removeFile(target);
        return false;
    }
    return SetFileStatus(target, status);
}

bool MakeTempFileName(const char* prefix, std::string& name) {
    std::string created;
    const std::string folder = GetTempFolderPath();
    if (folder.empty() || plat::fs::makeTempFileName(folder, prefix ? prefix : "~sfx", created) != 0) {
        reportTempLimit();
        return false;
    }
    name = created;
    return true;
}

bool CreateUniqueTempFile(const char* prefix, const char* folder, std::string& name, const char* extension) {
    // An empty folder is a temporary folder that could not be had, never the current one.
    if (folder && !*folder) {
        reportTempLimit();
        return false;
    }
    std::string directory = folder ? folder : "";
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/')
        directory += directory.find('\\') != std::string::npos ? '\\' : '/';
    const std::string lead = prefix ? std::string(prefix).substr(0, 4) : "~sfx";
    std::string suffix = extension && *extension ? extension : "tmp";
    if (suffix[0] != '.') suffix = "." + suffix;
    for (int attempt = 0; attempt < kUniqueNameTries; ++attempt) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02X%02X", plat::sys::secureRandom() & 0xFF,
                      plat::sys::secureRandom() & 0xFF);
        const std::string candidate = directory + lead + digits + suffix;
        if (plat::fs::exists(candidate)) continue;
        // Create-new, so that a file that appeared meanwhile is never truncated.
        plat::fs::File file;
        if (file.open(candidate, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                      plat::fs::Disposition::CreateNew) != 0)
            continue;
        file.close();
        name = candidate;
        return true;
    }
    reportTempLimit();
    return false;
}

std::string GetTempFolderPath() {
    const std::string folder = plat::sys::processTempFolder();
    // Why the usual folder was passed over (someone else's folder under the user's name is a
    // sign of an attack), or why there is none, goes to the log once, at the level every log
    // keeps.
    static std::mutex mutex;
    static std::string logged;
    if (const std::string note = plat::sys::tempFolderNote(); !note.empty()) {
        std::lock_guard<std::mutex> guard(mutex);
        if (note != logged) {
            logged = note;
            VXLogPPErrorF("%s", note.c_str());
        }
    }
    return folder.empty() ? folder : plat::fs::fromHost(folder);
}

std::string TempFolderProblem() {
    const std::string note = plat::sys::tempFolderNote();
    return note.empty() ? "no private temporary folder can be made" : note;
}

std::string TempFolderForMessage() {
    const std::string folder = GetTempFolderPath();
    return folder.empty() ? TempFolderProblem() : folder;
}

bool LaunchProgram(const char* program, const char* arguments, int, bool) {
    const std::string name = program ? program : "";
    const std::string argumentText = arguments ? arguments : "";
    const std::string commandLine = "\"" + name + "\" " + argumentText;
    // The program's name is mapped like any other file name; a name that cannot exist here
    // is handed on unchanged so that the start fails with "file not found".
    const auto host = plat::fs::hostPath(name);
    plat::proc::Process process;
    const unsigned long error = plat::proc::Process::start(
        host ? plat::fs::fromHost(*host) : name, plat::proc::splitCommandLine(argumentText), process);
    if (error != 0) {
        XFileErrObj().ReportExecError(static_cast<std::uint32_t>(error), commandLine.c_str());
        return false;
    }
    process.detach();
    return true;
}

bool CopyFileReplacing(const char* source, const char* target) {
    auto fail = [&](int err) {
        std::string reason;
        GetWin32ErrorText(reason, win32Code(err));
        std::string details;
        FormatVXError(details, "Unable to copy %s to %s: %s", source, target, reason.c_str());
        ThrowVXExceptionFn(2, "File Copy Error", details.c_str(), __FILE__, __LINE__, true);
    };
    // Replacing a file by itself would delete it before the copy: refuse it as "in use".
    if (source && target && plat::fs::sameFile(source, target)) fail(EBUSY);
    if (plat::fs::exists(target)) {
        SetFileNormal(target);
        plat::fs::removeFile(target);
    }
    if (const int err = plat::fs::copyFile(source, target, false)) fail(err);
    return true;
}

bool GetFileStatus(const char* path, XFileStatus& out) {
    plat::fs::Status status;
    if (!path || plat::fs::status(path, status) != 0) return false;
    out.m_ctime = status.creationTime;
    out.m_mtime = status.modificationTime;
    out.m_atime = status.accessTime;
    out.m_size = status.size;
    out.m_attribute = static_cast<std::uint8_t>((status.readOnly ? XFILEATTR_READONLY : 0) |
                                                (status.hidden ? XFILEATTR_HIDDEN : 0) |
                                                (status.isDirectory ? XFILEATTR_DIRECTORY : 0));
    return true;
}

// Only the read-only bit and the modification time exist on this host: the hidden bit is
// a matter of the name, and a creation time cannot be set, so the copy keeps the source's
// modification time instead.
bool SetFileStatus(const char* path, const XFileStatus& status) {
    const std::string name = path ? path : "";
    const bool wantReadOnly = (status.m_attribute & XFILEATTR_READONLY) != 0;
    plat::fs::Status current;
    int err = plat::fs::status(name, current);
    if (err == 0 && current.readOnly && !wantReadOnly) err = plat::fs::setReadOnly(name, false);
    if (err == 0 && status.m_mtime != 0) err = plat::fs::setModificationTime(name, status.m_mtime);
    if (err == 0 && wantReadOnly) err = plat::fs::setReadOnly(name, true);
    if (err != 0) {
        XFileErrObj().ReportWin32Error(win32Code(err), name.c_str());
        return false;
    }
    return true;
}

bool IsFolder(const char* path) {
    return path && plat::fs::isDirectory(path);
}

void SetFileNormal(const char* path) {
    if (path) plat::fs::setReadOnly(path, false);
}

std::int64_t GetFileLength(const char* path) {
    plat::fs::File file;
    if (!path || file.open(path, plat::fs::Access::Read, plat::fs::Share::ReadWrite,
                           plat::fs::Disposition::OpenExisting) != 0)
        return 0;
    std::int64_t length = 0;
    return file.seek(0, 2, length) == 0 ? length : 0;
}

std::int64_t GetStreamLength(std::FILE* stream) {
    if (!stream || std::fseek(stream, 0, SEEK_END) != 0) return 0;
    const long length = std::ftell(stream);
    std::rewind(stream);
    return length < 0 ? 0 : length;
}
