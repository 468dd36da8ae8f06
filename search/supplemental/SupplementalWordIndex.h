#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "search/indexfiles/IndexRows.h"

class CNoiseWordSet;
class ILocatableWord;
class IDocPageIndex;
class IDocSpeechIndex;
class IDocVTPageIndex;
template <typename T>
class TLookupTable;
// The wildcard pattern of a query term (its fixed prefix and '_' positions).
struct SWildCardPattern;

// The words a query term matched, each able to give its references.
using CMatchedWordList = std::list<std::shared_ptr<ILocatableWord>>;

// A word index held in memory beside the index files, consulted by the search client.
class ISupplementalWordIndex {
public:
    // Appends the documents' entries for the word; false when none has it.
    virtual bool FindWord(const std::string& text, CMatchedWordList& words) = 0;
    // Appends the documents' words that match the pattern and are not noise words; false when none does.
    virtual bool FindWildCardWords(const SWildCardPattern& pattern, CMatchedWordList& words,
                                   const CNoiseWordSet& noiseWords) = 0;
    // A copy that the caller owns and reads without locking.
    virtual std::unique_ptr<ISupplementalWordIndex> Snapshot() = 0;
    // The document's views and word wheel; empty when the index does not hold the document.
    virtual std::shared_ptr<IDocPageIndex> GetDocPageIndex(std::uint32_t docId) = 0;
    virtual std::shared_ptr<IDocVTPageIndex> GetDocVTPageIndex(std::uint32_t docId) = 0;
    virtual std::shared_ptr<IDocSpeechIndex> GetDocSpeechIndex(std::uint32_t docId) = 0;
    virtual std::shared_ptr<TLookupTable<SWordWheelRowEx>> GetWordWheelResultSet(std::uint32_t docId) = 0;
    virtual std::shared_ptr<TLookupTable<char>> GetWordWheelNamesResultSet(std::uint32_t docId) = 0;
    virtual ~ISupplementalWordIndex() = default;
};
