#pragma once
#include <string>

#include "devkit/Exception.h"
#include "printing/iface/CaseExport.h"

// The one failure of a case export: a code, the source position that raised it, a text for the
// user and optional details. Allocated on the heap, thrown as a pointer and deleted by the catch
// site (Delete()); the print controller's RunExport catches it as a cui::CCaseExportFailure*.
class CCaseExportException : public CException, public cui::CCaseExportFailure {
public:
    enum Code {
        kInvalidData = 0,
        kFileError = 1,
        kDatabaseError = 2,
        kMemoryError = 3,
        kUnsupported = 4,
        kUndetermined = 6,
        kPathTooLong = 7,
    };

    explicit CCaseExportException(int code);
    CCaseExportException(int code, const char* sourceFile, int sourceLine);
    ~CCaseExportException() override;

    void GetErrorText(std::string& out) const { out = m_text; }
    void GetErrorDetails(std::string& out) const { out = m_details; }
    int GetErrorCode() const { return m_code; }
    const std::string& GetSourceFile() const { return m_sourceFile; }
    int GetSourceLine() const { return m_sourceLine; }

    // The failure as the print controller shows it.
    std::string GetText() const override { return m_text; }
    std::string GetDetails() const override { return m_details; }
    bool GetErrorMessage(char* buffer, unsigned size, unsigned* helpContext = nullptr) const override;

    void SetText(std::string text) { m_text = std::move(text); }
    void SetDetails(std::string details) { m_details = std::move(details); }

private:
    int m_code = 0;
    std::string m_sourceFile;
    int m_sourceLine = 0;
    std::string m_text;
    std::string m_details;
};

// One helper per kind of failure; each allocates the exception and throws it.
[[noreturn]] void ThrowCaseExportInvalidData(const char* file, int line);
// Wraps a framework exception: its message becomes the details and it is deleted.
[[noreturn]] void ThrowCaseExportFileError(CException* wrapped, const char* file, int line);
// A failed file operation of our own: the system's error text as the details.
[[noreturn]] void ThrowCaseExportFileError(const std::string& details, const char* file, int line);
[[noreturn]] void ThrowCaseExportError(int code, const char* file, int line);
// A failed database operation: the database layer's description as the details.
[[noreturn]] void ThrowCaseExportDaoError(const std::string& description, const char* file, int line);
[[noreturn]] void ThrowCaseExportMemoryError(const std::string& details, const char* file, int line);
[[noreturn]] void ThrowCaseExportUnsupported(const char* file, int line);
[[noreturn]] void ThrowCaseExportUndetermined(const char* file, int line);
[[noreturn]] void ThrowCaseExportPathTooLong(const char* file, int line);

// The system's text for a POSIX error number, as file failures carry it in their details.
std::string CaseExportErrorText(int error);
