#pragma once
#include <string>

namespace plat::docview {

// What the flattening pass changed.
struct FlattenReport {
    int tables = 0;    // tables (with their rows and cells) turned into paragraphs
    int elements = 0;  // elements deeper than the limit whose content moved up
    int runs = 0;      // texts broken into pieces of at most the run limit
    std::string describe() const;
};

inline constexpr int kMaxElementDepth = 256;
inline constexpr std::size_t kMaxRunBytes = 65536;

// Parses HTML (charset from its byte-order mark or meta element, else Windows-1252) and gives it
// back as UTF-8 HTML that the rich-text layout can lay out in bounded time: tables nested deeper
// than `maxTableNesting` become paragraphs, elements deeper than kMaxElementDepth give their
// content to the element above, texts longer than kMaxRunBytes are broken by line breaks after a
// blank, else (a word longer than that) at a character boundary. Never recurses, so any depth of input is
// safe.
std::string flattenHtml(const std::string& bytes, int maxTableNesting, FlattenReport& report);

}  // namespace plat::docview
