#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Finding a typed text as it stands: marks included ("$39,347.20", "3:10 p.m.", "O'Brien",
// "CV-2023-0417"), whole words only, letter case ignored. A hit begins and ends where words
// begin and end by the word indexes' own rule (CWordBoundaries), so "10" is never found inside
// "3:10" or "04/10/2023", nor "six kilos" inside "twenty-six kilos", and "lease" is found in
// «‘lease’». Any run of blanks typed matches any run of white space, a line's end included,
// with whatever closing punctuation and quotes end the word before it and quotes open the word
// after it ("two weeks notice" is found in «two weeks’ notice»); a word processor's marks match
// the keyboard's (KeyboardMark: straight and curly quotes, a hyphen and an en dash). A text
// typed between double quotes is the text inside them.
class CTypedTextFinder {
public:
    struct Span {
        std::size_t start;  // the first character of the hit
        std::size_t end;    // one past the last
        bool operator==(const Span&) const = default;
    };

    // How a word broken after a hyphen at a line's end (CWordRule::GoesOnAfterLine) is met: as the
    // text stands, two words; or as the one word a reader reads, as a document viewer's search
    // does: a typed hyphen meets the hyphen with the line's break after it («cross-examination»),
    // and a typed word runs on over a hyphen or soft hyphen and the line's break («examination»
    // meets «exami-» and «nation»), the hit covering both lines' pieces; the next line's piece
    // begins no word («examination» is not found in «cross-» and «examination», as it is not in
    // «cross-examination»).
    enum class ELineEndHyphens { AsTheyStand, JoinWords };

    explicit CTypedTextFinder(std::string_view typed,
                              ELineEndHyphens lineEndHyphens = ELineEndHyphens::AsTheyStand);

    // The text looked for, blanks at its ends and an enclosing pair of quotes taken off; empty
    // when nothing else was typed.
    const std::string& Text() const { return m_text; }
    // Every hit in the text, in order; hits do not overlap.
    std::vector<Span> FindAll(std::string_view text) const;

private:
    // The length of the hit starting at `at`, or 0 when none starts there.
    std::size_t MatchAt(std::string_view text, std::size_t at) const;

    // The length of the line-end hyphen that stands at `at`, the line's break after it included;
    // 0 when none does (or this finder meets such hyphens as they stand). `soft` tells a soft
    // hyphen's.
    std::size_t LineEndHyphenAt(std::string_view text, std::size_t at, bool& soft) const;
    // Whether a line begins at `at` with the rest of a word the line before broke after its
    // hyphen: no word begins there (when this finder joins such words).
    bool GoesOnAt(std::string_view text, std::size_t at) const;

    std::string m_text;
    std::string m_folded;  // m_text with letter case and quote forms folded
    bool m_bJoinWords;
};

// True when a typed text asks what only the word index answers, so that a find which does not
// meet the text as it stands hands it to the word-index search: a text without a letter or a
// digit (the search says why nothing can be searched), more than one quoted phrase, an
// operator standing as its own word (&, %, AND, OR, BUT NOT, /n, +n) or a wildcard (a word
// with a letter or digit ending in !, marks before the ! included, or a word holding *).
bool IsWordIndexQuery(std::string_view typed);
