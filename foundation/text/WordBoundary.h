#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

// Where words begin and end, by the rule the word indexes are built with (CWordRule): a word is
// a token as that rule cuts it, less its leading punctuation ("$39,347.20" is the word
// "39,347.20", "#12" the word "12"), as the indexers keep it.

// True when position `p` of the text (0 to the text's length) does not fall strictly inside
// a word: before a word's first character, after its last, before an apostrophe that ends it
// (which may close a quotation: «lease» ends a word in «‘lease’»), or between characters of
// no word.
// Only the run of non-blank characters around `p` is read.
bool IsWordBoundary(std::string_view text, std::size_t p);

// The same answers for many positions of one text: each run of non-blank characters is cut
// into words once, when a position in it is first asked about, and kept while the positions
// asked stay in it. The text must outlive the object.
class CWordBoundaries {
public:
    explicit CWordBoundaries(std::string_view text) : m_text(text) {}
    bool IsBoundary(std::size_t p);

private:
    void ScanRun(std::size_t p);

    std::string_view m_text;
    std::size_t m_runStart = 0;
    std::size_t m_runEnd = 0;    // m_runStart == m_runEnd: no run kept
    std::vector<bool> m_inside;  // per character of the run: strictly inside a word
};
