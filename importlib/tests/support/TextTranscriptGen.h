#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace importtest {

// How a generated page shows its page number.
enum class PageNumberStyle {
    None,       // no page number
    Plain,      // "12"
    Dashed,     // "-12-"
    PageWord,   // "Page 12"
    VolumePage  // "IV Page 12"
};

// The layout of a plain-text court transcript made for tests and benchmarks. Pages hold a
// header, numbered lines (line number in a column, a gap, the text), a footer and the page
// number; page i (0-based) is numbered firstPage + i unless pageNumbers says otherwise.
struct TextTranscriptLayout {
    int pages = 3;
    int linesPerPage = 25;
    int firstPage = 1;
    // Columns before the line-number column, and between the number and the text.
    int numberIndent = 0;
    int gap = 3;
    // Numbers right-aligned in two columns (" 1" .. "25"), or left-aligned ("1 " .. "25").
    bool rightAlignNumbers = true;
    PageNumberStyle pageNumberStyle = PageNumberStyle::Plain;
    // Page number as the page's first line (before the header) instead of its last.
    bool pageNumberOnTop = false;
    // Columns before the page number.
    int pageNumberIndent = 30;
    std::string header;  // one line above the numbered lines; empty: none
    std::string footer;  // one line below them; empty: none
    // Blank lines between the header block and the first numbered line, and after the last.
    int blankBefore = 1;
    int blankAfter = 1;
    bool formFeeds = true;
    // Each numbered line starts with a clock time "HH:MM:SS " (10:00:00 onward, a second a line).
    bool clockTimes = false;
    // A video reference line "[<name>]" before the first line of the first page.
    std::string clip;
    // Per page index: a page number other than the sequence (0: none printed).
    std::map<int, int> pageNumbers;
    // Per page index: a number of text lines other than linesPerPage.
    std::map<int, int> pageLines;
    // Page indexes whose lines carry no line numbers.
    std::set<int> unnumberedPages;
    // Per page index and line (1-based): blank lines inserted before that line.
    std::map<std::pair<int, int>, int> blankRuns;
    // Text of a line, given the page's place in the sequence (firstPage + index, whatever is
    // printed on it) and the line; default LineText.
    std::function<std::string(int page, int line)> text;
    // Line ending.
    std::string eol = "\r\n";
};

// "Page <p> line <l> text" with letters, so that every line is told apart.
std::string LineText(int page, int line);
// The printed page number text of `number` in `style`.
std::string PageNumberText(PageNumberStyle style, int number);

std::string MakeTextTranscript(const TextTranscriptLayout& layout);
void WriteTextTranscript(const std::filesystem::path& path, const TextTranscriptLayout& layout);

}  // namespace importtest
