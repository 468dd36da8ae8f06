#pragma once
#include <string>
#include <vector>

namespace testsupport {

// An RTF text whose letters are bytes of a declared code page, or \uN with stand-ins, and the
// text it says (UTF-8), as LibreOffice reads it but where the case's name says otherwise.
struct RtfCodePageCase {
    const char* name;
    std::string rtf;
    const char* text;
};
std::vector<RtfCodePageCase> rtfCodePageCases();

// A document of Czech and Russian prose that LibreOffice wrote as RTF here, and LibreOffice's own
// plain text (UTF-8, without its byte-order mark) of that RTF.
struct OfficeRtf {
    std::string rtf;
    std::string text;
    std::string failure;   // why there is none: LibreOffice is missing, or a conversion failed
    bool missing = false;  // LibreOffice with its writer is not installed
};
OfficeRtf officeRtfOfCzechAndRussian();

// The words of a text, as blanks and line ends separate them.
std::vector<std::string> wordsOf(const std::string& text);

}  // namespace testsupport
