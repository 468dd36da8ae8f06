/*
 * Writes starting inputs for two fuzz targets, one folder of the corpus for each. The text
 * transcripts come from a shared generator: a layout object is filled in, turned into one string
 * and written, so each seed differs from the generator's defaults only in the fields set here. The
 * option seeds instead pair fixed rows with varying number pairs. The two functions share no state
 * and can run in either order.
 */
#include "tools/fuzz/seedgen/AsciiImportSeeds.h"
#include "tools/fuzz/seedgen/SeedFiles.h"

#include <fstream>
#include <string>

#include "importlib/tests/support/TextTranscriptGen.h"

namespace seedgen {

namespace {

}  // namespace

void asciiImportSeeds(const std::filesystem::path& corpus) {
    using importtest::PageNumberStyle;
    // The replay test looks for a target's files in the folder that bears the target's name, and
    // skips names that begin with "open-".
    const std::filesystem::path folder = corpus / "ascii_import";
    std::filesystem::create_directories(folder);

    importtest::TextTranscriptLayout plain;
    plain.pages = 3;
    plain.header = "   SMITH v. JONES";
    plain.footer = "   Acme Reporting";
    writeSeedFile(folder, "seed-numbered.txt", importtest::MakeTextTranscript(plain));

    // Starts as a copy, so the three pages, header and footer of the plain seed carry over.
    importtest::TextTranscriptLayout layouts = plain;
    layouts.formFeeds = false;
    layouts.pageNumberStyle = PageNumberStyle::VolumePage;
    layouts.clockTimes = true;
    layouts.clip = "clip.mpg";
    layouts.pageNumbers = {{2, 40}};
    layouts.pageLines = {{1, 24}};
    layouts.blankRuns = {{{0, 10}, 9}};
    writeSeedFile(folder, "seed-layouts.txt", importtest::MakeTextTranscript(layouts));

    importtest::TextTranscriptLayout unnumbered;
    unnumbered.pages = 3;
    // Pages count from 0: these are the first and third of three.
    unnumbered.unnumberedPages = {0, 2};
    unnumbered.pageNumberStyle = PageNumberStyle::Dashed;
    unnumbered.pageLines = {{2, 10}};
    unnumbered.text = [](int page, int line) {
        if (page == 2 && line == 3) return std::string("          DIRECT EXAMINATION BY MR. SMITH:");
        if (page == 2 && line == 5) return std::string("                   JOHN DOE,");
        return importtest::LineText(page, line);
    };
    writeSeedFile(folder, "seed-unnumbered.txt", importtest::MakeTextTranscript(unnumbered));

    // Text in UTF-8: one whose characters Windows-1252 holds, and one with a character it lacks,
    // which the import refuses.
    const struct {
        const char* name;
        // The euro literal is split before the 5 because a hex escape takes every hex digit that
        // follows; unsplit, it would read as \xAC5.
        const char* answer;
    } utf8Seeds[] = {
        {"seed-utf8.txt", "Ana Mu\xC3\xB1oz, \xE2\x82\xAC" "5."},
        {"seed-unkeepable.txt", "Ana Mu\xC3\xB1oz, 5 \xCE\xA9."},
    };
    for (const auto& seed : utf8Seeds) {
        importtest::TextTranscriptLayout utf8;
        utf8.pages = 1;
        utf8.linesPerPage = 6;
        // The lambda holds its own copy of the answer.
        utf8.text = [answer = std::string(seed.answer)](int page, int line) {
            return line == 2 ? "     A.  " + answer : importtest::LineText(page, line);
        };
        writeSeedFile(folder, seed.name, importtest::MakeTextTranscript(utf8));
    }

    // Pages opened by "Page N" headings without form feeds: unequal pages, a number skipped, a
    // line of testimony that reads "Page 4"; and the same saved as UTF-16 with its mark.
    importtest::TextTranscriptLayout headed;
    headed.pages = 4;
    headed.unnumberedPages = {0, 1, 2, 3};
    headed.pageNumberStyle = PageNumberStyle::PageWord;
    headed.pageNumberOnTop = true;
    headed.blankAfter = 0;
    headed.formFeeds = false;
    // The third and fourth pages are headed 4 and 5, so 3 is the number skipped.
    headed.pageNumbers = {{2, 4}, {3, 5}};
    headed.pageLines = {{1, 18}, {3, 12}};
    headed.text = [](int page, int line) {
        return page == 3 && line == 10 ? std::string("Page 4") : importtest::LineText(page, line);
    };
    const std::string headedText = importtest::MakeTextTranscript(headed);
    writeSeedFile(folder, "seed-headings.txt", headedText);
    std::string utf16 = "\xFF\xFE";
    // Widening a byte with a zero gives correct little-endian UTF-16 only for ASCII text: "P"
    // becomes 50 00. The braces matter, since parentheses would mean a count of zero characters.
    for (const char c : headedText) utf16 += std::string{c, '\0'};
    writeSeedFile(folder, "seed-headings-utf16.txt", utf16);

    importtest::TextTranscriptLayout small;
    small.pages = 1;
    small.linesPerPage = 6;
    writeSeedFile(folder, "seed-startpoints.pts",
          "MPEGSTARTPOINTS:\r\na.mpg:1 2^3^4;\r\nb.mpg:10 20^30^40;\r\n" +
              importtest::MakeTextTranscript(small));
}

void sanctionOptionsSeeds(const std::filesystem::path& corpus) {
    const std::filesystem::path folder = corpus / "sanction_options";
    std::filesystem::create_directories(folder);
    // The rows as the Sanction reader writes them: a time text, the line number, the text; a
    // form feed before each page's first row.
    const std::string rows =
        "10:00:01  1  Q.  Please state your name.\r\n10:00:02  2  A.  Ana Mu\xF1oz.\r\n"
        "\f10:00:03  1  Q.  Where do you live?\r\n10:00:04  2  A.  On Elm Street.\r\n";
    const struct {
        const char* name;
        const char* options;
    } seeds[] = {
        {"seed-particulars.txt", "5 25"},    {"seed-none.txt", "0 0"},
        {"seed-short.txt", "1 1"},           {"seed-last-page.txt", "65535 25"},
        {"seed-extremes.txt", "2147483647 -2147483648"}, {"seed-negative.txt", "-3 100000"},
    };
    // The number pair takes the first line and the rows follow unchanged, so only the options
    // differ between seeds, from ordinary values to both ends of a 32-bit int.
    for (const auto& seed : seeds) writeSeedFile(folder, seed.name, std::string(seed.options) + "\n" + rows);
}

}  // namespace seedgen
