#pragma once
#include <cstddef>
#include <string_view>

// Where words begin and end, by the rule the word indexes are built with: a word is a token as
// NextWordToken cuts it (without wildcards), less its leading punctuation ("$39,347.20" is the
// word "39,347.20", "#12" the word "12"), as the indexers keep it.

// True when position `p` of the text (0 to the text's length) does not fall strictly inside
// a word: before a word's first character, after its last, or between characters of no word.
// Only the run of non-blank characters around `p` is read.
bool IsWordBoundary(std::string_view text, std::size_t p);
