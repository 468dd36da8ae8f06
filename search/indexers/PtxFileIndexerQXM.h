#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/text/WordRule.h"
#include "search/indexers/PtxFileIndexer.h"

class CTXWordTree;

// The indexer of every transcript: reads it page by page and line by line, cuts each line into
// words by the word index's rule (CWordRule), settles each word's spelling through the word tree and
// records it. Speeches are stretches of lines of one kind: a line that starts a speech, or whose kind
// differs, ends the current one.
//
// Word locations: the point (page index, line ordinal on the page from 1, start offset) and the
// second location (stored page number, stored line number, start offset); offsets keep their
// low 8 bits.
class CPtxFileIndexerQXM : public CPtxFileIndexer {
public:
    // Without a tree the indexer makes one of its own.
    explicit CPtxFileIndexerQXM(std::shared_ptr<CTXWordTree> wordTree);
    ~CPtxFileIndexerQXM() override;

    // Resets the word tree (no exclusion) and indexes the transcript. A cancel returns 4 at once;
    // the transcript stays open until CloseFile or the destructor.
    ESCResult IndexLines(CBuildProgressWrap* progress, const std::string& path) override;
    // One entry per word whatever its case, spelled in the smallest case class seen (GetTextCase;
    // the first of equals).
    void AddWord(std::string& word, std::uint16_t page, std::uint32_t location,
                 std::uint32_t secondLocation) override;
    bool Reset() override;
    std::vector<SIndexedWord> GetIndexedWords() const override;

    const std::shared_ptr<CTXWordTree>& GetWordTree() const { return m_pWordTree; }

private:
    using WordEntry = CWordMap::value_type;

    void IndexLine(const CNumberedLine& line, std::uint32_t point, std::uint32_t pageNumber);
    // Moves the locators gathered by the loop into the word map, each word under its tree spelling.
    void StorePendingWords();
    // Stores the pending locators of a loop into an empty output: the words in map order with
    // their occurrences in three flat buffers, the word map left empty until someone asks for it.
    void StoreFlatWords();
    void SettleWordMap() const override;
    void DropFlatWords() const;
    // The pending locators gathered per word, by tree ordinal, in the order they were found.
    std::vector<std::vector<CWordLocator>> TakePendingByWord();
    // The entry of the word's case variants, made with this spelling when there is none.
    WordEntry& EntryFor(const std::string& spelling);
    // Fills the folded index from the word map when a bulk store left it behind.
    void CatchUpFoldedIndex();
    // Moves the entry to the spelling when that has fewer capitals.
    void Respell(WordEntry& entry, const std::string& spelling);

    std::shared_ptr<CTXWordTree> m_pWordTree;
    CWordRule m_tokenizer;
    // The word map's entries by their lower-case text: all case variants of a word meet here.
    // Entries are re-keyed in place (node extraction), so these pointers stay valid.
    std::unordered_map<std::string, WordEntry*> m_foldedIndex;
    // True when the word map holds entries the folded index lacks: a store into an empty map
    // leaves the index to the first look-up that needs it, which most builds never make.
    mutable bool m_bFoldedIndexBehind = false;
    // The words of a loop stored into an empty output, in map order (StoreFlatWords): each word's
    // text in m_flatText (followed by a NUL) and its occurrences in m_flatLocators.
    struct FlatWord {
        std::uint32_t textOffset;
        std::uint32_t textLength;
        std::uint32_t first;
        std::uint32_t count;
    };
    mutable bool m_bFlat = false;
    mutable std::vector<FlatWord> m_flatWords;
    mutable std::string m_flatText;
    mutable std::vector<CWordLocator> m_flatLocators;
    // The loop's locators in the order found, each with the ordinal of its word in the word tree;
    // stored into the map when the loop ends. The tree has already matched the case variants, so
    // a token costs no map look-up.
    struct PendingLocator {
        std::uint32_t ordinal;
        CWordLocator locator;
    };
    std::vector<PendingLocator> m_pendingLocators;
};
