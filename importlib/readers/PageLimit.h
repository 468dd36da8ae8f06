#pragma once
#include <cstddef>
#include <string>

// A transcript addresses its pages in 16 bits: its points, page directory look-ups, structure
// items and case exports hold a page index in 16 bits, 0xFFFF standing for none. Every reader
// that writes a transcript keeps to this many pages and refuses an input with more.
inline constexpr std::size_t kMaxTranscriptPages = 65535;
inline constexpr const char* kTooManyPagesErrorName = "XERR_TOOMANYPAGES";

// Why such an input is refused: "it has more than N pages, more than a transcript can hold".
std::string TooManyPagesReason(std::size_t ceiling = kMaxTranscriptPages);

// Records the refusal of `inputFile` under kTooManyPagesErrorName in the foundation's error
// record and logs it: "The file NAME cannot be imported: " and the reason.
void RecordTooManyPages(const std::string& inputFile, std::size_t ceiling = kMaxTranscriptPages);

// A fast look at a text transcript before any analysis: its pages, and where the headings that
// open them first go out of sequence.
struct STextPageScan {
    // The pages it holds at least: the parts its form feeds separate that hold more than blanks
    // and line ends, and within them the pages that "Page N" headings open (SPageHeadingLook: a
    // heading after text of the page that one opened), each a page of its own for every layout.
    std::size_t pages = 0;
    // What the layout page says of the first heading among those whose number does not follow the
    // one before (PageHeadingsOutOfSequence), or empty.
    std::string outOfSequence;
};
// Reading stops once `stopAbove` pages are passed (the count is then stopAbove + 1). No pages when
// the file cannot be read. A host (UTF-8) path.
STextPageScan ScanTextPages(const std::string& hostPath, std::size_t stopAbove = kMaxTranscriptPages);
inline std::size_t CountTextPages(const std::string& hostPath, std::size_t stopAbove = kMaxTranscriptPages) {
    return ScanTextPages(hostPath, stopAbove).pages;
}

// The page lengths a transcript page may have: those the wizard offers for reading a text and for
// repaginating a transcript. A length from outside (a database's particulars, a caller's options)
// beyond them is refused, not read: the pre-parser's line ring holds pages of this size, and it
// asks about every page on which fewer than 21 numbered lines line up.
inline constexpr int kMinTextLinesPerPage = 21;
inline constexpr int kMaxTextLinesPerPage = 60;
inline constexpr const char* kLinesPerPageErrorName = "XERR_LINESPERPAGE";
inline bool IsReadableLinesPerPage(int linesPerPage) {
    return linesPerPage >= kMinTextLinesPerPage && linesPerPage <= kMaxTextLinesPerPage;
}
// The range every refusal of a page length names: "a transcript page holds 21 to 60 lines".
std::string LinesPerPageRange();
// Why such a page length is refused: "it gives N lines per page; a transcript page holds 21 to 60
// lines".
std::string LinesPerPageReason(int linesPerPage);
