#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/words/ConcordedWord.h"

// A dictionary of words that ignores letter case: words hash into kChainCount chains. The
// tree owns its words; Clear deletes them. Beside the chains the tree keeps an open-addressing
// table of its words' case-folded hashes, so that finding a word never walks a chain: the word
// found is the one its chain holds, since texts equal without regard to case hash alike.
class CWordTree {
public:
    static constexpr unsigned kChainCount = 1024;

    CWordTree();
    virtual ~CWordTree();
    CWordTree(const CWordTree&) = delete;
    CWordTree& operator=(const CWordTree&) = delete;

    // Deletes every word and frees the chain table (no table until the next Reset).
    void Clear();
    int GetDistinctCount() const { return m_nDistinctWords; }
    // The number of words made since the last Reset, excluded ones included: one more than the
    // highest word ordinal.
    int GetWordCount() const { return static_cast<int>(m_words.size()); }
    // The word with that ordinal; null outside 0 .. GetWordCount() - 1.
    const CTXConcordedWord* GetWord(int ordinal) const;
    // The first word of a chain; null when the chain is empty or there is no table.
    CConcordedWord* GetChainHead(unsigned chain) const;

protected:
    std::unique_ptr<std::array<CConcordedWord*, kChainCount>> m_pHashTable;
    // The room of the words' references; it outlives the words.
    COccurrenceStore m_occurrences;
    // The words in the order they were made; kept together in blocks, for the look-ups' sake.
    std::deque<CTXConcordedWord> m_words;
    // The look-up table of the words: a slot is 0 when free, else the high half of the word's
    // case-folded hash over its ordinal + 1.
    std::vector<std::uint64_t> m_lookup;
    // The case-folded hash of every word, by ordinal: the look-up table grows without hashing
    // the texts again.
    std::vector<std::uint64_t> m_foldedHashes;
    // Every word's text in lower case, one after another, and where each starts, by ordinal
    // (one more entry for the end of the last): a look-up compares the text it finds here, in a
    // few compact buffers, rather than in the word's entry.
    std::string m_foldedTexts;
    std::vector<std::uint32_t> m_foldedStarts;
    // By ordinal, the case class of the word's stored spelling (m_nCaseClass), or kKeptSpelling
    // for an excluded word: a look-up settles the spelling without reading the word's entry.
    static constexpr std::uint8_t kKeptSpelling = 3;
    std::vector<std::uint8_t> m_spellingClasses;
    int m_nMaxOccurrences = 100;
    int m_nDistinctWords = 0;
    bool m_bExclude = false;
};

// The word tree of a transcript build: it settles one spelling for all case variants of a word
// (the one with the fewest capitals seen first) and records the word's places.
class CTXWordTree : public CWordTree {
public:
    // Starts a new, empty table. A maximum other than 0 excludes every word that reaches that
    // many references.
    void Reset(int maxOccurrences);

    // Adds one reference of the word at page << 16 | line << 8 | position and returns the word's
    // entry. A leading '#' is not part of the word and counts in the position. A new word made
    // with a value other than 0 is returned without a reference. Null when there is no table
    // (no Reset) or the text is null.
    CTXConcordedWord* AddWord(const char* text, unsigned page, unsigned line, unsigned position, int value);
    // The same for a text given by its characters (no terminating NUL needed).
    CTXConcordedWord* AddWord(std::string_view text, unsigned page, unsigned line, unsigned position,
                              int value);
    // The ordinal of the word's entry (see GetWord), made when new, with its spelling settled as
    // AddWord settles it, but no reference recorded: for a build that keeps the places itself
    // and reads only the spellings. Such words count toward no exclusion. -1 when there is no
    // table.
    int SettleWord(std::string_view text);

    // The hash of a text: h = toupper(c) ^ (h * 2) over its characters; the chain is its low bits.
    static unsigned HashText(const char* text);

private:
    // The ordinal of the text's entry, made when new with the value, its spelling settled;
    // `isNew` tells whether it was made.
    std::size_t FindOrMake(std::string_view text, int value, bool& isNew);
    // The ordinal of the word equal to the text without regard to case, or -1; `foldedHash` is
    // the text's.
    std::ptrdiff_t FindWord(std::string_view text, std::uint64_t foldedHash) const;
    // Enters the newest word, whose text is given, into the look-up table, growing it to keep it
    // at most half full.
    void IndexNewestWord(std::string_view text, std::uint64_t foldedHash);
};
