#pragma once
#include <string>

class CContentId;
class CPubBundle;

namespace cui {

// A case exporter: writes a bundle, or one of its transcripts, in another format to a target
// path. The print controller runs it under one error-reporting frame (RunExport).
class ICaseExporter {
public:
    virtual ~ICaseExporter() = default;
    // The whole bundle for the empty content id (kind -1), else the transcript the id names.
    // Failures are thrown as CCaseExportFailure.
    virtual void Export(const char* target, CPubBundle* bundle, const CContentId& content) = 0;
};

// What a case export that failed reports: a text for the user and, when there are any, details.
// Thrown by pointer (the catch site deletes it) or by value.
class CCaseExportFailure {
public:
    virtual ~CCaseExportFailure() = default;
    virtual std::string GetText() const = 0;
    virtual std::string GetDetails() const = 0;
};

}  // namespace cui
