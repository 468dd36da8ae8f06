#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The process-wide record of the foundation library's last failure: an "XERR_" name and
// a message for the user. File and folder routines fill it instead of throwing.
class XErrHandler {
public:
    XErrHandler() = default;
    virtual ~XErrHandler() = default;

    virtual void CopyFrom(const XErrHandler& other);
    virtual void SetError(const char* name, const char* message);
    // Shows the message once (exclamation icon, OK); later calls show nothing until the
    // next error.
    virtual void ShowError();
    // The first call records and shows "XERR_CRITICAL"; every call is counted.
    virtual void Critical();
    virtual void ClearError();
    // Called after every SetError.
    virtual void OnError() {}

    const std::string& GetErrorName() const { return m_errorName; }
    const std::string& GetErrorMessage() const { return m_message; }
    bool HasError() const { return m_errorRecorded; }
    bool IsNothingToShow() const { return m_nothingToShow; }
    int GetCriticalCount() const { return m_criticalCount; }

private:
    std::string m_errorName;
    std::string m_message;
    bool m_errorRecorded = false;
    bool m_nothingToShow = true;
    int m_criticalCount = 0;
};

// The record of this process image (each deliverable has its own).
XErrHandler& XErrGetHandler();

void XErrSetError(const char* name, const char* message);
void XErrShowError();
void XErrClearError();
// The recorded name; empty when there is none.
const char* XErrGetErrorName();
// Records `name` with its text formatted with up to three strings, or
// "Problem <name>  occurred." when the name has no text.
void XErrReport(const char* name, const char* text1 = nullptr, const char* text2 = nullptr,
                const char* text3 = nullptr);
// The error text kept under `name` (or under the name in double quotes).
bool LoadRcDataText(std::string& text, const char* name);
// malloc'ed memory (free with free()); null with "XERR_OUTOFMEMORY" recorded on failure.
void* XAllocate(std::size_t size);
// The system's text for a Win32 error code, or "<error lookup failed!>".
const std::string& GetWin32ErrorText(std::string& text, std::uint32_t code);
