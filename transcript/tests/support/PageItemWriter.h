#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace txtest {

struct LineRecord {
    int number = 0;
    std::string text;   // may hold line feeds
    std::string label;  // empty: no label
};

// How much of the optional tail after the line records a page item carries.
enum class PageTail {
    None,          // ends after the line records
    HeaderFooter,  // header and footer texts only
    PageFlags,     // header, footer and page flags, no line flags
    Full,          // everything, as the transcript writer stores it (see serializePage)
};

struct PageRecord {
    std::vector<LineRecord> lines;
    std::string header;
    std::string footer;
    std::uint32_t flags = 0;
    std::vector<std::uint16_t> lineFlags;  // Full tail: one per line; missing entries are 0
    PageTail tail = PageTail::Full;
};

// The decoded bytes of one page item of a transcript container. A Full record that the
// transcript writer can store (line numbers up to 255, labels up to 255 characters without NUL,
// texts up to 65,535 characters, line flags 0 or with TXLINE_SET) is serialised by the writer
// itself (CTXWriteFile::SerializePage); any other record is written byte for byte as given, so
// that readers can be tested on items the writer never makes.
std::vector<std::uint8_t> serializePage(const PageRecord& page);

}  // namespace txtest
