/*
 * Keeps one error number per thread and translates between POSIX errno values, Windows error
 * numbers and English messages. A failed call's errno goes through errorFromErrno, the result is
 * stored with setLastError, and errorText later turns the stored number into a message. The
 * thread-local number is the one piece of mutable state; both tables are constant, so the lookups
 * need no lock.
 */
#include "platform/sys/LastError.h"

#include <cerrno>
#include <cstring>

namespace plat::sys {
namespace {

// Starts at 0 in a new thread, which errorText reads as success. A value set in one thread is not
// seen by another.
thread_local unsigned long t_lastError = 0;

// The text carries no line ending; errorText appends "\r\n".
struct ErrorEntry {
    unsigned long code;
    const char* text;
};

// The Windows error numbers the system meets, with the texts Windows gives them.
constexpr ErrorEntry kWindowsErrors[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {15, "The system cannot find the drive specified."},
    {16, "The directory cannot be removed."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {19, "The media is write protected."},
    {21, "The device is not ready."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {38, "Reached the end of the file."},
    {39, "The disk is full."},
    {50, "The request is not supported."},
    {53, "The network path was not found."},
    {80, "The file exists."},
    {82, "The directory or file cannot be created."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {145, "The directory is not empty."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {267, "The directory name is invalid."},
    {1223, "The operation was canceled by the user."},
};

struct ErrnoEntry {
    int err;
    unsigned long code;
};

// Several errno values may share a code (EACCES and EPERM both give 5), so the mapping cannot be
// reversed. The first match wins.
constexpr ErrnoEntry kErrnoToWindows[] = {
    {0, 0},           {ENOENT, 2},  {ENOTDIR, 3},  {ENAMETOOLONG, 206}, {EMFILE, 4},  {EACCES, 5},
    {EPERM, 5},       {EROFS, 19},  {EBADF, 6},    {ENOMEM, 8},         {EXDEV, 17},  {EBUSY, 32},
    {ETXTBSY, 32},    {EAGAIN, 33}, {ENOSPC, 112}, {EDQUOT, 112},       {EEXIST, 80}, {EINVAL, 87},
    {ENOTEMPTY, 145}, {EISDIR, 5},  {ENOTSUP, 50}, {ECANCELED, 1223},
    // errno values that equal unrelated Windows numbers of the table above (EIO is 5,
    // "Access is denied.") must be translated, never passed through.
    {EIO, 31},        {ENXIO, 21},  {ENODEV, 21},  {ENOMEDIUM, 21},     {EPIPE, 109}, {ENOSYS, 50},
};

}  // namespace

unsigned long lastError() {
    return t_lastError;
}

void setLastError(unsigned long code) {
    t_lastError = code;
}

unsigned long errorFromErrno(int err) {
    for (const auto& entry : kErrnoToWindows)
        if (entry.err == err) return entry.code;
    // ELOOP, 40 on Linux, comes back as 40; no Windows entry has that number, so errorText then
    // describes it as an errno.
    return static_cast<unsigned long>(err);
}

std::string errorText(unsigned long code) {
    // The Windows table is searched first, so 5 gives "Access is denied." and not the text of EIO.
    for (const auto& entry : kWindowsErrors)
        if (entry.code == code) return std::string(entry.text) + "\r\n";
    // strerrordesc_np gives the English text whatever the locale, and null for an unknown value.
    if (code <= static_cast<unsigned long>(__INT_MAX__)) {
        // The bound above keeps the cast from changing the value: 0xFFFFFFFF would otherwise
        // become -1.
        if (const char* text = ::strerrordesc_np(static_cast<int>(code))) return std::string(text) + "\r\n";
    }
    return {};
}

}  // namespace plat::sys
