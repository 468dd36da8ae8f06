#pragma once
#include <string>

#include "platform/convert/Convert.h"

// Turns a word-processor document (Word, WordPerfect, Write and whatever else LibreOffice's
// writer reads) into an RTF file with LibreOffice headless.
class CDocToRtf {
public:
    explicit CDocToRtf(plat::convert::Options options = {}) : m_Options(std::move(options)) {}
    virtual ~CDocToRtf() = default;

    // 0 converted; -1 LibreOffice or its writer module is missing; -2 the source cannot be
    // opened for reading; -3 LibreOffice refused the source (not a document it reads, password
    // protected, damaged) or ran out of time.
    virtual int Convert(const std::string& source, const std::string& target);
    // What LibreOffice said about the last failure, or how to install it.
    const std::string& GetDetails() const { return m_strDetails; }

private:
    plat::convert::Options m_Options;
    std::string m_strDetails;
};
