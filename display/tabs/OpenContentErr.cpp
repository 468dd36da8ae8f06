/*
 * Translates failures to open content between system error numbers, codes, tag names and user
 * messages. FromWin32Error and FromHostError reduce many system errors to a few codes, TagText
 * puts a code's name in front of a text, and FromErrorText reads it back. Input that is not
 * recognised becomes eOpenFail, for which Message has a general text. The functions keep no state,
 * so they can be called in any order.
 */
#include "display/tabs/OpenContentErr.h"

#include <cerrno>
#include <cstring>

#include "platform/text/CharClass.h"

namespace OpenContentErr {
namespace {

constexpr const char* kOpenTag = "<OpenContentErr>";
constexpr const char* kCloseTag = "</OpenContentErr>";

struct Win32Entry {
    unsigned long error;
    int code;
};

// The Windows errors of the file-access check, kept as the table the error codes were
// defined by.
constexpr Win32Entry kWin32Table[] = {
    {2, eOpenFailNoFile},     // ERROR_FILE_NOT_FOUND
    {3, eOpenFailNoFile},     // ERROR_PATH_NOT_FOUND
    {15, eOpenFailNoFile},    // ERROR_INVALID_DRIVE
    {21, eOpenFailNoFile},    // ERROR_NOT_READY
    {51, eOpenFailNoFile},    // ERROR_REM_NOT_LIST
    {53, eOpenFailNoFile},    // ERROR_BAD_NETPATH
    {55, eOpenFailNoFile},    // ERROR_DEV_NOT_EXIST
    {64, eOpenFailNoFile},    // ERROR_NETNAME_DELETED
    {67, eOpenFailNoFile},    // ERROR_BAD_NET_NAME
    {5, eOpenFailAccess},     // ERROR_ACCESS_DENIED
    {12, eOpenFailAccess},    // ERROR_INVALID_ACCESS
    {65, eOpenFailAccess},    // ERROR_NETWORK_ACCESS_DENIED
    {32, eOpenFailInUse},     // ERROR_SHARING_VIOLATION
    {33, eOpenFailInUse},     // ERROR_LOCK_VIOLATION
    {108, eOpenFailInUse},    // ERROR_DRIVE_LOCKED
    {4, eOpenFailResource},   // ERROR_TOO_MANY_OPEN_FILES
    {8, eOpenFailResource},   // ERROR_NOT_ENOUGH_MEMORY
    {14, eOpenFailResource},  // ERROR_OUTOFMEMORY
    {36, eOpenFailResource},  // ERROR_SHARING_BUFFER_EXCEEDED
};

// Indexed by code minus 2, so the order must follow the enum: code 6 is entry 4. A code added at
// the end of the enum needs a name here and a new upper bound in Name and FromErrorText.
constexpr const char* kNames[] = {"eOpenFailNoFile", "eOpenFailAccess", "eOpenFailInUse", "eOpenFailResource",
                                  "eOpenFailContentDamaged"};

// Compares directly because std::isspace is undefined for the negative values a plain char can
// hold.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

const char* Name(int code) {
    if (code < eOpenFailNoFile || code > eOpenFailContentDamaged) return "";
    return kNames[code - eOpenFailNoFile];
}

std::string Message(int code) {
    switch (code) {
        case eOpenFailNoFile:
            return "Could not locate content file on the hard drive or network.";
        case eOpenFailAccess:
            return "Could not access content file (you do not have file read permission).";
        case eOpenFailInUse:
            return "Could not access content file (file is locked by another user).";
        case eOpenFailResource:
            return "Could not open content file (memory is becoming full, please close some additional tabs "
                   "and try "
                   "again).";
        case eOpenFailContentDamaged:
            return "Could not open content file (file is damaged).";
        default:
            return "Could not open content file.";
    }
}

int FromWin32Error(unsigned long error) {
    for (const Win32Entry& entry : kWin32Table) {
        if (entry.error == error) return entry.code;
    }
    return eOpenFail;
}

int FromHostError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return eOpenFailNoFile;
        case EACCES:
        case EPERM:
        // A folder where a file was expected counts as refused access, not as a missing file.
        case EISDIR:
            return eOpenFailAccess;
        case EBUSY:
            return eOpenFailInUse;
        case EMFILE:
        case ENFILE:
        case ENOMEM:
            return eOpenFailResource;
        default:
            return eOpenFail;
    }
}

int FromErrorText(const std::string& text) {
    const std::size_t openLength = std::strlen(kOpenTag);
    // compare cuts its range to the text's length, so a text shorter than the tag, even an empty
    // one, simply fails to match and does not throw.
    if (text.compare(0, openLength, kOpenTag) != 0) return eOpenFail;
    const std::size_t close = text.find(kCloseTag, openLength);
    if (close == std::string::npos) return eOpenFail;
    std::size_t first = openLength;
    std::size_t last = close;
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    // For "<OpenContentErr> eopenfailinuse </OpenContentErr>" the tag is 16 long, first moves to
    // 17 past the blank, and the remaining name matches code 4. Nothing but blanks leaves an empty
    // name, which matches no code from 2 to 6.
    const std::string name = text.substr(first, last - first);
    for (int code = eOpenFailNoFile; code <= eOpenFailContentDamaged; ++code) {
        if (plat::text::equalNoCase(name, Name(code))) return code;
    }
    return eOpenFail;
}

std::string TagText(int code, const std::string& description) {
    // Code 1 and unknown codes have no name and give an empty pair of tags, which FromErrorText
    // reads back as 1.
    return std::string(kOpenTag) + Name(code) + kCloseTag + description;
}

}  // namespace OpenContentErr
