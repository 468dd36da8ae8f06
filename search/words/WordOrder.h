#pragma once
#include <string>
#include <string_view>

// The order of index words: words that do not begin with a decimal digit come before words
// that do; within each group the process's collation decides (plat::text::processCollation).

// -1 when only a begins with a non-digit, 1 when only b does, 0 when both are in one group.
int CompareDigitGroups(std::string_view a, std::string_view b);

// The sort key of a word in the case-sensitive order (strcoll): its group, then its collation key.
std::string AlphaBeforeNumericKey(std::string_view word);
// The same key appended to `out`: many words' keys in one buffer.
void AppendAlphaBeforeNumericKey(std::string_view word, std::string& out);

// A word together with its sort key, made once when the word is first stored.
struct SortedWord {
    explicit SortedWord(std::string word) : text(std::move(word)), key(AlphaBeforeNumericKey(text)) {}
    // A word whose key was made already (AlphaBeforeNumericKey of the word).
    SortedWord(std::string word, std::string madeKey) : text(std::move(word)), key(std::move(madeKey)) {}

    std::string text;
    std::string key;
};

// Letters first, then digits, each group in the case-sensitive collation order. Comparing
// SortedWord values compares their keys; comparing texts makes both keys on the spot.
struct AlphaBeforeNumericLessThan {
    bool operator()(std::string_view a, std::string_view b) const;
    bool operator()(const SortedWord& a, const SortedWord& b) const { return a.key < b.key; }
};
