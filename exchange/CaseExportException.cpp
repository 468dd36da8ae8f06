/*
 * Builds and throws the failures of a case export as heap-allocated exceptions. The Throw helpers
 * pair a code with one of the fixed texts below, let Make allocate the object and pass it to
 * Raise, which logs it and throws the pointer. Details have to be set between those two steps,
 * since the log line reads them and nothing after Raise runs.
 */
#include "exchange/CaseExportException.h"

#include <cstring>

#include "devkit/VXLogger.h"

namespace {

constexpr const char* kInvalidDataText = "Invalid internal data encountered during export.";
constexpr const char* kFileErrorText = "A file I/O operation failed during export.";
constexpr const char* kDatabaseText = "A database operation failed during export.";
constexpr const char* kMemoryText = "A memory operation failed during export.";
constexpr const char* kUnsupportedText = "An unsupported operation was attempted during export";
constexpr const char* kUndeterminedText = "An undetermined error occurred during export.";
constexpr const char* kPathTooLongText =
    "The Export file path (including necessary subfolders) is too long.\n"
    " Choose a destination with a shorter path name.";

[[noreturn]] void Raise(CCaseExportException* e) {
    // GetText and GetDetails return strings by value; these temporaries live until the end of the
    // full statement, so the c_str() pointers stay valid during the call.
    VXLogPPDebugF("Case export failure %d: %s %s (%s %d)", e->GetErrorCode(), e->GetText().c_str(),
                  e->GetDetails().c_str(), e->GetSourceFile().c_str(), e->GetSourceLine());
    // What is thrown is a pointer, so a handler has to name a pointer type: this class or one of
    // its public bases.
    throw e;
}

CCaseExportException* Make(int code, const char* text, const char* file, int line, bool position) {
    auto* e = position ? new CCaseExportException(code, file, line) : new CCaseExportException(code);
    e->SetText(text);
    return e;
}

// The wrapped exception's message, read into a buffer of 255 characters as the framework does.
std::string MessageOf(CException* wrapped) {
    char buffer[256] = {};
    if (wrapped) {
        // The message has to be read before Delete, after which the caller may not use the wrapped
        // exception either. A null pointer skips both steps and yields empty details.
        wrapped->GetErrorMessage(buffer, 255);
        wrapped->Delete();
    }
    return buffer;
}

}  // namespace

CCaseExportException::CCaseExportException(int code) : CException(true), m_code(code) {}

CCaseExportException::CCaseExportException(int code, const char* sourceFile, int sourceLine)
    : CException(true), m_code(code), m_sourceFile(sourceFile ? sourceFile : ""), m_sourceLine(sourceLine) {}

CCaseExportException::~CCaseExportException() = default;

// Cuts the text to size - 1 characters and terminates it, so size 10 gives at most 9 characters.
// An empty text still puts an empty string into the buffer, but the result is false.
bool CCaseExportException::GetErrorMessage(char* buffer, unsigned size, unsigned*) const {
    if (!buffer || size == 0) return false;
    std::strncpy(buffer, m_text.c_str(), size - 1);
    buffer[size - 1] = '\0';
    return !m_text.empty();
}

void ThrowCaseExportInvalidData(const char* file, int line) {
    Raise(Make(CCaseExportException::kInvalidData, kInvalidDataText, file, line, true));
}

void ThrowCaseExportFileError(CException* wrapped, const char* file, int line) {
    ThrowCaseExportFileError(MessageOf(wrapped), file, line);
}

void ThrowCaseExportFileError(const std::string& details, const char* file, int line) {
    CCaseExportException* e = Make(CCaseExportException::kFileError, kFileErrorText, file, line, true);
    e->SetDetails(details.substr(0, 254));
    Raise(e);
}

void ThrowCaseExportError(int code, const char* file, int line) {
    Raise(Make(code, kFileErrorText, file, line, true));
}

void ThrowCaseExportDaoError(const std::string& description, const char* file, int line) {
    CCaseExportException* e = Make(CCaseExportException::kDatabaseError, kDatabaseText, file, line, true);
    e->SetDetails(description.substr(0, 254));
    Raise(e);
}

void ThrowCaseExportMemoryError(const std::string& details, const char* file, int line) {
    CCaseExportException* e = Make(CCaseExportException::kMemoryError, kMemoryText, file, line, true);
    e->SetDetails(details.substr(0, 254));
    Raise(e);
}

void ThrowCaseExportUnsupported(const char* file, int line) {
    Raise(Make(CCaseExportException::kUnsupported, kUnsupportedText, file, line, false));
}

void ThrowCaseExportUndetermined(const char* file, int line) {
    Raise(Make(CCaseExportException::kUndetermined, kUndeterminedText, file, line, false));
}

void ThrowCaseExportPathTooLong(const char* file, int line) {
    Raise(Make(CCaseExportException::kPathTooLong, kPathTooLongText, file, line, true));
}

// Later strerror calls may reuse the storage it returns, so the text is copied into a string at
// once.
std::string CaseExportErrorText(int error) {
    return std::strerror(error);
}
