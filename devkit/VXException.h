#pragma once
#include <string>

#include "devkit/Exception.h"
#include "devkit/KelvraApi.h"
#include "platform/sys/LastError.h"

// A window handle as the report functions accept it; they do not use it.
using VXWindowHandle = void*;

// The system's one exception class. It is created on the heap by ThrowVXExceptionFn, thrown
// as a CVXException* and freed exactly once by the catch site (Report/LogVXException with the
// delete flag, or Delete()).
class KELVRA_API CVXException : public CException {
public:
    CVXException();
    // A null text leaves that field empty; the type is stored unchanged.
    CVXException(int type, const char* error, const char* details, const char* fileName, unsigned long line);
    ~CVXException() override;

    int GetType() const { return m_type; }
    std::string GetError() const { return m_error; }
    std::string GetDetails() const { return m_details; }
    std::string GetFilename() const { return m_fileName; }
    unsigned long GetLineNum() const { return m_line; }

    // "Error", "Invalid Data Error", "File Error", ... by type.
    static std::string GetTypeAsString(int type);
    std::string GetDevString() const;
    // The error text, followed by a blank line and the details when there are details.
    std::string GetUserString() const;
    unsigned int GetMessageboxParams() const;

    // Copies the error text (not the details); false with an empty buffer when it is empty.
    bool GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext = nullptr) const override;
    // Same as ReportVXException(this, nullptr, false); both arguments are ignored.
    int ReportError(unsigned type = 0, unsigned messageId = 0) override;

private:
    int m_type = 0;
    std::string m_error;
    std::string m_details;
    std::string m_fileName;
    unsigned long m_line = 0;
};

// Throws a new CVXException* after logging its developer text at warn (or at debug when
// warn is false). A type outside 0..10 becomes 0.
[[noreturn]] KELVRA_API void ThrowVXExceptionFn(int type, const char* error, const char* details,
                                                const char* fileName, unsigned long line, bool warn);

// Catch-site helpers. The file name and line are the caller's own.
KELVRA_API void LogVXException(CVXException* e, const char* fileName, unsigned long line,
                               bool deleteException = true);
// Always frees the exception.
KELVRA_API void LogMFCException(CException* e, const char* fileName, unsigned long line);
KELVRA_API void LogUnknownException(const char* fileName, unsigned long line);
// Shows the user text in a message box (none for types 9 and 10, which answer 1).
KELVRA_API int ReportVXException(CVXException* e, VXWindowHandle window = nullptr,
                                 bool deleteException = true);
// Always frees the exception.
KELVRA_API void ReportMFCException(CException* e, VXWindowHandle window = nullptr);
KELVRA_API void ReportUnknownException(VXWindowHandle window = nullptr);

// printf-style formatting into target.
KELVRA_API void FormatVXError(std::string& target, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Logs "<operation> failed: HRESULT = <hex>d" at error.
KELVRA_API void VXLogGetErrorInfo(long result, const std::string& operation);

// A system error code with its text: " GetLastError() = <code>; " and the system's message.
class KELVRA_API CLogWin32Error {
public:
    // Takes the calling thread's last error. Inline so that it reads the last error of the
    // caller's own platform layer.
    CLogWin32Error() : CLogWin32Error(plat::sys::lastError()) {}
    explicit CLogWin32Error(unsigned long code);
    CLogWin32Error(const CLogWin32Error& other);
    CLogWin32Error& operator=(const CLogWin32Error& other);
    virtual ~CLogWin32Error();

    const std::string& ToString() const { return m_text; }

private:
    [[maybe_unused]] unsigned long m_code;  // kept with the text for debuggers; nothing reads it
    std::string m_text;
};
