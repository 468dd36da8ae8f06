/*
 * Supplies RTF together with the text it should give, from two sources: a fixed table of small
 * handwritten documents, and a prose document that LibreOffice converts at run time. The second
 * source chains two conversions, flat document to RTF and that RTF to plain text, and reports
 * trouble in the returned struct instead of throwing for it. A word splitter reduces a text to its
 * words, so that differences in blanks and line ends drop out.
 */
#include "tools/testsupport/RtfCodePages.h"

#include <filesystem>

#include "platform/convert/Convert.h"
#include "tools/testsupport/TestEnvironment.h"

namespace testsupport {

std::vector<RtfCodePageCase> rtfCodePageCases() {
    return {
        {"the document's code page 1250, a font without a character set",
         R"({\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fswiss Arial;}}\f0 Dvo\'f8\'e1k \'f8ekl, \'9ee \'e8\'edsla sed\'ed.\par})",
         "Dvořák řekl, že čísla sedí."},
        {"the document's code page 1251",
         R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fswiss Arial;}}\f0 \'c8\'e2\'e0\'ed \'cf\'e5\'f2\'f0\'ee\'e2\'e8\'f7\par})",
         "Иван Петрович"},
        {"a Mac document: dashes, ellipsis, quotes",
         R"({\rtf1\mac\deff0{\fonttbl{\f0\fswiss Helvetica;}}\f0 10\'d012, yes\'d1I did\'c9 \'d2so\'d3 caf\'8e\par})",
         "10–12, yes—I did… “so” café"},
        {"a DOS document (437)",
         R"({\rtf1\pc\deff0{\fonttbl{\f0\fmodern Courier;}}\f0 Caf\'82 na\'8bve M\'81ller \'9c5\par})",
         "Café naïve Müller £5"},
        {"a DOS document (850)", R"({\rtf1\pca\deff0{\fonttbl{\f0\fmodern Courier;}}\f0 S\'9bren \'9d\par})",
         "Søren Ø"},
        {"the third and fourth fonts of a 1252 document in 1250 (238) and 1251 (204), each for its group",
         R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset0 Times;})"
         R"({\f2\fswiss\fcharset238 Arial CE;}{\f3\fswiss\fcharset204 Arial Cyr;}})"
         R"(\f0 caf\'e9 {\f3 \'c8\'e2\'e0\'ed} caf\'e9 {\f2 \'e8}{\f3 \'e8}\'e8\par})",
         "café Иван café čиè"},
        // LibreOffice reads "ИIвr end": it skips the lead byte alone and shows the trail.
        {"\\uc1: a stand-in that is a lead and trail byte of Shift-JIS (128) is skipped whole",
         R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\fnil\fcharset128 MS Mincho;}})"
         R"(\f1\uc1\u1048\'84\'49\u1074\'84\'72 end\par})",
         "Ив end"},
        {"\\uc2: the same stand-ins, and two single bytes in another font",
         R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\fnil\fcharset128 MS Mincho;}})"
         R"(\f1\uc2\u1048\'84\'49\u1074\'84\'72 {\f0\u1072??x}\par})",
         "Ив аx"},
        {"Shift-JIS text, trail bytes written as plain letters",
         R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\fnil\fcharset128 MS Mincho;}})"
         R"(\f1 \'84\'49\'84r\'84p\'84~ \'93\'fa\'96\'7b\par})",
         "Иван 日本"},
        {"a font's \\cpg",
         R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0\cpg1251 Arial;}}\f0 \'c8\'e2\'e0\'ed\par})",
         "Иван"},
        {"\\uN in a 1250 document, its stand-in a byte of that code page",
         R"({\rtf1\ansi\ansicpg1250\deff0{\fonttbl{\f0\fswiss Arial;}}\f0 Dvo\u345\'f8\'e1k \u269\'e8\par})",
         "Dvořák č"},
        {"a character beyond 0xFFFF in two halves",
         R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0 a\u-10179?\u-8704?b\par})", "a😀b"},
    };
}

namespace {

// The flat document: Czech and Russian paragraphs, the second words repeated in the third.
const char* const kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
    "<office:body><office:text>"
    "<text:p>Dvořák řekl, že čísla sedí.</text:p>"
    "<text:p>Иван Иванов: «да», 10–12, yes—I did…</text:p>"
    "<text:p>Q. Mr. Dvořák, Иван? A. Yes.</text:p>"
    "</office:text></office:body></office:document>\n";

}  // namespace

OfficeRtf officeRtfOfCzechAndRussian() {
    OfficeRtf made;
    const std::string program = plat::convert::findOfficeProgram("");
    // Sets both fields, so that a caller can tell an absent program from a conversion that went
    // wrong, where only the failure text is set.
    if (program.empty() || !plat::convert::hasModule(program, "libswlo.so")) {
        made.missing = true;
        made.failure = "LibreOffice with its writer is not installed (libreoffice-writer-nogui)";
        return made;
    }
    // makeTempDir empties a folder of the same name, so a second call in one test does not find
    // the first call's output.
    const std::filesystem::path dir = makeTempDir("office-rtf");
    writeFile(dir / "prose.fodt", kDocument);
    plat::convert::Options options;
    options.program = program;
    options.profile = (dir / "profile").string();
    // The text filter by name: plain "txt" writes in the locale's encoding.
    const struct {
        std::filesystem::path input;
        const char* format;
        std::string* into;
    } steps[] = {{dir / "prose.fodt", "rtf", &made.rtf},
                 {dir / "rtf" / "prose.rtf", "txt:Text (encoded):UTF8", &made.text}};
    // The order matters: the second step reads the file that the first one leaves in the "rtf"
    // folder.
    for (const auto& step : steps) {
        // The first three letters of the format name the output folder: "rtf" stays as it is and
        // "txt:Text (encoded):UTF8" becomes "txt". The second step's input path relies on this.
        const std::filesystem::path out = dir / std::string(step.format).substr(0, 3);
        std::filesystem::create_directories(out);
        std::string produced, details;
        if (plat::convert::convert(options, step.input.string(), out.string(), step.format, produced, details,
                                   [](const std::string&) {}) != plat::convert::Result::Ok) {
            // When the second step fails, the RTF of the first is already filled in, so success
            // shows in an empty failure text and not in a filled rtf.
            made.failure = "LibreOffice could not convert " + step.input.string() + ": " + details;
            return made;
        }
        *step.into = readFile(produced);
    }
    if (made.text.starts_with("\xEF\xBB\xBF")) made.text.erase(0, 3);
    // One word of each language must have survived both conversions. A text file that could not be
    // read comes back from readFile as an empty string and is caught here too. Both strings are
    // still returned, to help in finding the cause.
    if (made.text.find("Dvořák") == std::string::npos || made.text.find("Иван") == std::string::npos)
        made.failure = "LibreOffice's text of its RTF lacks the document's words: " + made.text;
    return made;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added blank ends the last word; without it "a b" would give only "a".
    for (const char c : text + " ") {
        // Splitting byte by byte cannot cut a UTF-8 letter, whose bytes are all 0x80 or above. A
        // no-break space is therefore part of a word.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // Runs of blanks give no empty words: "a", two blanks and "b" make two words.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

}  // namespace testsupport
