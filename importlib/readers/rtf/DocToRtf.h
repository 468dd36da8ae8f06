#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "platform/convert/Convert.h"

// Turns a word-processor document (Word, WordPerfect, Write and whatever else LibreOffice's
// writer reads) into an RTF file with LibreOffice headless.
class CDocToRtf {
public:
    // Codes of Convert.
    static constexpr int kConverted = 0;
    static constexpr int kOfficeMissing = -1;  // LibreOffice or its writer module is missing
    static constexpr int kUnreadable = -2;     // the source cannot be opened for reading
    static constexpr int kRefused = -3;        // LibreOffice failed (not a document it reads, damaged)
    static constexpr int kTimedOut = -4;       // LibreOffice did not finish within the time limit
    static constexpr int kCancelled = -5;      // Cancel() stopped it

    explicit CDocToRtf(plat::convert::Options options = {}) : m_Options(std::move(options)) {}
    virtual ~CDocToRtf() = default;

    // One of the codes above; GetDetails says what happened for every code but kConverted.
    virtual int Convert(const std::string& source, const std::string& target);
    // Stops a conversion running on another thread (LibreOffice and every process it started);
    // Convert then answers kCancelled.
    void Cancel() { m_bCancel = true; }
    // What happened, naming the file: how to install LibreOffice, the time it was given, or its
    // exit status and the last line it printed.
    const std::string& GetDetails() const { return m_strDetails; }
    // Every line LibreOffice printed during the last conversion.
    const std::vector<std::string>& GetConverterLines() const { return m_Lines; }

private:
    plat::convert::Options m_Options;
    std::atomic<bool> m_bCancel{false};
    std::string m_strDetails;
    std::vector<std::string> m_Lines;
};
