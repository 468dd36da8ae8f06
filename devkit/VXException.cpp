/*
 * Builds, throws, logs and shows heap-allocated CVXException objects, and gives other framework
 * exceptions the same treatment. ThrowVXExceptionFn logs the developer text and throws the
 * pointer, which a catch site then hands to a Log or Report function. Those functions copy what
 * they need, free the exception if they are to, and only then test the log level or open a box, so
 * it is freed even when nothing is written or shown. A framework exception without a message takes
 * the unknown-exception path.
 */
#include "devkit/VXException.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "devkit/VXLogger.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/sys/LastError.h"

#include "devkit/TextFormat.h"

namespace {

using kelvra::Format;
using kelvra::FormatV;

const char* const kUnspecifiedError = "An unspecified error occurred.";
// Framework messages are read into a buffer of this size (one byte for the terminator).
const unsigned kMessageBufferSize = 2048;

// GetLogger creates the logger on first use, so even this test can open the log file. It gives
// null after a shutdown or a failed start, which counts as logging being off.
bool LoggingAt(int level) {
    CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(level);
}

const char* OrEmpty(const char* text) {
    return text ? text : "";
}

// The message of a framework exception, empty when it has none.
std::string MessageOf(const CException* e) {
    char message[kMessageBufferSize];
    if (!e->GetErrorMessage(message, sizeof message)) return {};
    // Ends the text inside the buffer whatever an override of GetErrorMessage wrote, so that
    // building the string cannot read past it.
    message[kMessageBufferSize - 1] = '\0';
    return message;
}

int ShowInformation(const std::string& text) {
    return plat::msgbox::show(text, std::string(), plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
}

}  // namespace

CVXException::CVXException() = default;

CVXException::CVXException(int type, const char* error, const char* details, const char* fileName,
                           unsigned long line)
    : m_type(type),
      m_error(OrEmpty(error)),
      m_details(OrEmpty(details)),
      m_fileName(OrEmpty(fileName)),
      m_line(line) {}

CVXException::~CVXException() = default;

std::string CVXException::GetTypeAsString(int type) {
    switch (type) {
        case 1:
            return "Invalid Data Error";
        case 2:
            return "File Error";
        case 3:
            return "Database Error";
        case 4:
            return "Memory Error";
        case 5:
            return "Network Error";
        case 7:
            return "User Error";
        // Types 0, 6, 8, 9 and 10 have no name of their own and end here, as does a value the
        // constructor stored unchecked.
        default:
            return "Error";
    }
}

std::string CVXException::GetDevString() const {
    // The temporary from GetTypeAsString lives until the whole call ends, so its c_str() is still
    // valid while Format reads it.
    return Format("VXException Type: %s Text: %s Details: %s FileName: %s LineNum: %lu",
                  GetTypeAsString(m_type).c_str(), m_error.c_str(), m_details.c_str(), m_fileName.c_str(),
                  m_line);
}

std::string CVXException::GetUserString() const {
    if (m_details.empty()) return m_error;
    return m_error + "\n\n" + m_details;
}

unsigned int CVXException::GetMessageboxParams() const {
    return plat::msgbox::MB_ICONINFORMATION;
}

// A text longer than the buffer is cut to fit: a catch site asking for the message must
// not fail because the message is long.
bool CVXException::GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext) const {
    if (m_error.empty()) return CException::GetErrorMessage(buffer, size, helpContext);
    if (!buffer || size == 0) return false;
    // One byte is kept for the terminator: with a size of 16 and a 40-character error, 15
    // characters are copied and the zero goes to index 15.
    size_t length = std::min<size_t>(m_error.size(), size - 1);
    std::memcpy(buffer, m_error.data(), length);
    buffer[length] = '\0';
    return true;
}

int CVXException::ReportError(unsigned, unsigned) {
    // Passes false because the caller still owns the exception and must free it afterwards.
    return ReportVXException(this, nullptr, false);
}

void ThrowVXExceptionFn(int type, const char* error, const char* details, const char* fileName,
                        unsigned long line, bool warn) {
    // The constructor stores a type as it comes, so the range is enforced here: -1 and 11 both
    // become 0.
    if (type < 0 || type > 10) type = 0;
    auto* e = new CVXException(type, error, details, fileName, line);
    int level = warn ? 2 : 0;
    if (LoggingAt(level)) {
        // The file and line inside the developer string are the thrower's; the part after the tab
        // gives the position of this statement, so its number moves when lines are added above.
        std::string text = e->GetDevString() + "\tvxexception " + std::to_string(__LINE__) +
                           " void __cdecl ThrowVXExceptionFn(int,const char *,const char *,const char "
                           "*,unsigned long,bool)";
        VXLogPP(level, text.c_str());
    }
    // Throws the pointer itself, so a handler must catch a pointer type and takes over ownership.
    throw e;
}

void LogVXException(CVXException* e, const char* fileName, unsigned long line, bool deleteException) {
    if (!e) return;
    // The text must be copied before Delete, since the exception may not be touched afterwards.
    std::string userText = e->GetUserString();
    if (deleteException) e->Delete();
    if (!LoggingAt(1)) return;
    VXLogPPInfo(Format("  VX Exception Logged: (%s) (%lu) ", OrEmpty(fileName), line).c_str());
    VXLogPPInfo(userText.c_str());
}

void LogMFCException(CException* e, const char* fileName, unsigned long line) {
    if (!e) return;
    std::string message = MessageOf(e);
    e->Delete();
    // The exception is already freed here, so the fallback gets only the position. It logs at
    // level 2, while a message is logged at level 1.
    if (message.empty()) {
        LogUnknownException(fileName, line);
        return;
    }
    if (!LoggingAt(1)) return;
    VXLogPPInfo(Format("  MFC Exception Logged: (%s) (%lu) ", OrEmpty(fileName), line).c_str());
    VXLogPPInfo(message.c_str());
}

void LogUnknownException(const char* fileName, unsigned long line) {
    if (!LoggingAt(2)) return;
    std::string text = Format("  Unk Exception Logged: (%s) (%lu) ", OrEmpty(fileName), line) +
                       "\tvxexception " + std::to_string(__LINE__) +
                       " void __cdecl LogUnknownException(const char *,unsigned long)";
    VXLogPPWarn(text.c_str());
}

int ReportVXException(CVXException* e, VXWindowHandle, bool deleteException) {
    if (!e) return plat::msgbox::IDOK;
    // Types 9 (reported elsewhere) and 10 (the user cancelled) show no box.
    bool silent = e->GetType() == 9 || e->GetType() == 10;
    // Type and text are both read before the exception is freed. Silent types pass through Delete
    // too, so a cancelled operation does not leak its exception.
    std::string userText = e->GetUserString();
    if (deleteException) e->Delete();
    if (silent) return 1;
    return ShowInformation(userText);
}

void ReportMFCException(CException* e, VXWindowHandle window) {
    if (!e) return;
    std::string message = MessageOf(e);
    e->Delete();
    if (message.empty()) {
        ReportUnknownException(window);
        return;
    }
    ShowInformation(message);
}

void ReportUnknownException(VXWindowHandle) {
    ShowInformation(kUnspecifiedError);
}

void FormatVXError(std::string& target, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // FormatV finishes a separate string before the assignment, so target's own text may be among
    // the arguments. A null format leaves target empty.
    target = FormatV(format, args);
    va_end(args);
}

// There is no per-thread COM error object here, so the text is always the result alone
// ("%0x" then a literal 'd').
void VXLogGetErrorInfo(long result, const std::string& operation) {
    if (!LoggingAt(3)) return;
    // The cast keeps the low 32 bits and matches what %x expects: -2147467259 gives "HRESULT =
    // 80004005d".
    std::string errorText = Format("HRESULT = %0xd", static_cast<unsigned>(result));
    std::string text = operation + " failed: " + errorText + "\tComErr " + std::to_string(__LINE__) +
                       " void __cdecl VXLogGetErrorInfo(long,const class ATL::CStringT<char,class "
                       "StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > &)";
    VXLogPPError(text.c_str());
}

// The text is fetched once, here, so later system errors do not change it. Code 2 gives "
// GetLastError() = 2; " followed by the system's message.
CLogWin32Error::CLogWin32Error(unsigned long code)
    : m_code(code), m_text(Format(" GetLastError() = %lu; ", code) + plat::sys::errorText(code)) {}

CLogWin32Error::CLogWin32Error(const CLogWin32Error& other) = default;

CLogWin32Error& CLogWin32Error::operator=(const CLogWin32Error& other) = default;

CLogWin32Error::~CLogWin32Error() = default;
