/*
 * Chooses the "XERR_" name for a failure number and hands it to XErrReport with the file name,
 * folder or drive that the message should mention. Host error numbers, Win32 codes of file
 * operations and Win32 codes of starting a program each have their own table, with a generic
 * report for numbers not listed. The methods keep no state of their own; the result lands in the
 * process-wide record. MapWin32ToErrno is a separate table that records nothing.
 */
#include "foundation/files/XFileErrObj.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileName.h"
#include "platform/fs/FileSystem.h"

namespace {

// The "drive" a message names: the drive letter of a drive name, otherwise the mount point
// of the file system that holds the file (or the nearest existing folder above it).
std::string DriveOf(const char* fileName) {
    const std::string name = fileName ? fileName : "";
    // A drive name such as "C:\data\a.txt" gives "C:"; a network name gives just its two leading
    // backslashes.
    if (HasDriveOrUncRoot(name.c_str())) return name.substr(0, 2);
    const auto host = plat::fs::hostPath(name);
    if (!host) return name.substr(0, 2);
    std::error_code error;
    // If this fails the path is empty, the stat calls below fail too, and the answer is "/".
    std::filesystem::path path = std::filesystem::absolute(*host, error);
    struct stat st;
    // The file may not exist yet, for instance when creating it failed, so the walk goes up until
    // something can be examined.
    while (path.has_parent_path() && path != path.root_path() && ::stat(path.c_str(), &st) != 0)
        path = path.parent_path();
    if (::stat(path.c_str(), &st) != 0) return "/";
    const dev_t device = st.st_dev;
    // Climbs while the parent lies on the same device. With a file system mounted at /mnt/usb,
    // "/mnt/usb/a/b.txt" stops at "/mnt/usb", because /mnt has another device number.
    while (path != path.root_path()) {
        struct stat parent;
        if (::stat(path.parent_path().c_str(), &parent) != 0 || parent.st_dev != device) break;
        path = path.parent_path();
    }
    return plat::fs::fromHost(path.string());
}

}  // namespace

void XFileErrObj::ReportFileError(int errnoValue, const char* fileName) const {
    switch (errnoValue) {
        case EPERM:
        case EACCES:
        case EROFS:
        case EBUSY:  // in use: a share mode of another handle refused it
        case ETXTBSY:
            XErrReport("XERR_FILEACCESSDENIED", fileName);
            break;
        case ENOENT:
        case ENFILE:
            XErrReport("XERR_FILENOTFOUND", fileName);
            break;
        case EIO:
        case EINVAL:
            // Passes two strings, file name first and drive second; the text's %s must follow that
            // order. The temporary string from DriveOf lives until XErrReport returns.
            XErrReport("XERR_FILEHARDIO", fileName, DriveOf(fileName).c_str());
            break;
        case EBADF:
            XErrReport("XERR_FILEBADHANDLE", fileName);
            break;
        case ENOTDIR:
            XErrReport("XERR_FILEBADPATH", fileName);
            break;
        case EMFILE:
            XErrReport("XERR_FILETOOMANYOPEN", fileName);
            break;
        case ENOSPC:
        case EDQUOT:
            // A full disk concerns the drive, so the file name is not passed on.
            XErrReport("XERR_FILEDISKFULL", DriveOf(fileName).c_str());
            break;
        case EDEADLK:  // a refused lock
        // On Linux EAGAIN has the same value, so adding it as a further case would not compile.
        case EWOULDBLOCK:
            XErrReport("XERR_FILESHAREVIOLATION", fileName);
            break;
        default:
            XErrReport("XERR_FILEGENERIC", fileName);
            break;
    }
}

void XFileErrObj::ReportWin32Error(std::uint32_t code, const char* fileName) const {
    // Stands for codes that the switch does not list.
    const char* name = "XERR_FILEGENERIC";
    switch (code) {
        case 2:
        case 67:
            name = "XERR_FILENOTFOUND";
            break;
        case 3:
        case 15:
            name = "XERR_FILEBADPATH";
            break;
        case 4:
        case 35:
            name = "XERR_FILETOOMANYOPEN";
            break;
        case 5:
        case 65:
        case 82:
            name = "XERR_FILEACCESSDENIED";
            break;
        case 6:
            name = "XERR_FILEBADHANDLE";
            break;
        case 16:
            name = "XERR_FILEREMOVECURRENT";
            break;
        case 18:
            name = "XERR_FILEDIRECTORYFULL";
            break;
        case 25:
            name = "XERR_FILEBADSEEK";
            break;
        case 29:
        case 30:
        case 31:
        case 88:
            name = "XERR_FILEHARDIO";
            break;
        case 32:
        case 36:
            name = "XERR_FILESHAREVIOLATION";
            break;
        case 33:
            name = "XERR_FILELOCKVIOLATION";
            break;
        default:
            break;
    }
    XErrReport(name, fileName);
}

void XFileErrObj::ReportExecError(std::uint32_t code, const char* commandOrPath) const {
    switch (code) {
        case 2:
            XErrReport("XERR_FILENOTFOUND", commandOrPath);
            break;
        case 11:
            XErrReport("XERR_EXECBADEXEC", commandOrPath);
            break;
        case 14:
            XErrReport("XERR_OUTOFMEMORY");
            break;
        case 161:
            // Names the folder instead of the program: "C:\bin\a.exe" is reported as "C:\bin".
            XErrReport("XERR_FILEBADPATH", XFileName(commandOrPath).GetFolder().c_str());
            break;
        default:
            XErrReport("XERR_FILEGENERIC", commandOrPath);
            break;
    }
}

// Several codes share one result, so the way back is not unique. Passing the result to
// ReportFileError can also differ from ReportWin32Error: 36 becomes EMFILE and reports too many
// open files, while ReportWin32Error calls it a share violation. Call this for failures only,
// since 0 gives EACCES like other unlisted codes.
int MapWin32ToErrno(std::uint32_t win32Code) {
    switch (win32Code) {
        case 2:
            return ENOENT;
        case 3:
        case 53:
        case 111:
        case 161:
            return ENOTDIR;
        case 4:
        case 36:
            return EMFILE;
        case 6:
            return EBADF;
        case 39:
        case 110:
        case 112:
            return ENOSPC;
        case 183:
            return EEXIST;
        default:
            return EACCES;
    }
}
