#pragma once
#include <memory>
#include <string>
#include <vector>

#include "search/words/WordOffset.h"

// Room for word references, handed out in blocks of kBlockSize carved from large slabs. A word
// tree keeps one for all its words: adding a reference costs no allocation per block, and the
// slabs are freed all at once. Blocks given back are handed out again.
class COccurrenceStore {
public:
    static constexpr int kBlockSize = 8;

    COccurrenceStore() = default;
    COccurrenceStore(const COccurrenceStore&) = delete;
    COccurrenceStore& operator=(const COccurrenceStore&) = delete;

    // A block of kBlockSize references, valid until Clear or the store's end.
    CWordOffset* TakeBlock();
    void ReturnBlock(CWordOffset* block);
    // Frees every slab: every block handed out becomes invalid.
    void Clear();

private:
    // Slabs grow from one block to this many, so that a store with few references stays small.
    static constexpr std::size_t kMaxSlabBlocks = 512;

    std::vector<std::unique_ptr<CWordOffset[]>> m_slabs;
    std::size_t m_nLastSlabBlocks = 0;
    std::size_t m_nUsedInLastSlab = 0;
    std::vector<CWordOffset*> m_returned;
};

// One word of a word list with its references. The words of a word tree are linked into the
// tree's hash chains through m_pNext (not owning: the tree owns its words).
class CConcordedWord {
public:
    // A null text gives an empty one. `count` is the number of references a subclass hands
    // out through its own GetOccurrence; the base class stores none. References appended later
    // take their room from the store (not owned; it must outlive the word's references), or
    // from a store of the word's own when there is none.
    CConcordedWord(const char* text, int count, CConcordedWord* next, COccurrenceStore* store = nullptr);
    virtual ~CConcordedWord();
    CConcordedWord(const CConcordedWord&) = delete;
    CConcordedWord& operator=(const CConcordedWord&) = delete;

    virtual int GetCount() const { return m_nCount; }
    // The reference at that index; null outside 0 .. GetCount() - 1.
    virtual CWordOffset* GetOccurrence(int index);

    const std::string& GetText() const { return m_strText; }

    CConcordedWord* m_pNext;
    std::string m_strText;

protected:
    // Appends a reference, adding room for kOccurrenceGrowth more whenever the room is full.
    // Room is added in blocks that never move, so a frequent word costs no copying.
    void AppendOccurrence(CTranscriptPoint point);
    // Gives the stored references' room back to the store and sets the count to 0.
    void FreeOccurrences();
    int GetOccurrenceRoom() const { return static_cast<int>(m_occurrenceBlocks.size()) * kOccurrenceGrowth; }

    static constexpr int kOccurrenceGrowth = COccurrenceStore::kBlockSize;

    int m_nCount;

private:
    COccurrenceStore* m_pStore;
    std::unique_ptr<COccurrenceStore> m_pOwnStore;  // made when the word was given no store
    std::vector<CWordOffset*> m_occurrenceBlocks;
};

// A word of a transcript's word tree: the spelling that represents every case variant of the
// word, its references and its exclusion state.
class CTXConcordedWord : public CConcordedWord {
public:
    // A value other than 0 makes the word excluded from the start. References take their room
    // from the store (see CConcordedWord).
    CTXConcordedWord(unsigned hash, const char* text, CConcordedWord* next, int value,
                     COccurrenceStore* store = nullptr);

    // Frees the references; count and room become 0.
    virtual void ReleaseOccurrences();

    using CConcordedWord::AppendOccurrence;
    int GetCapacity() const { return GetOccurrenceRoom(); }

    unsigned m_nHash;
    // The word's number in its tree: 0, 1, ... in the order the words were first added.
    int m_nOrdinal = 0;
    // GetTextCase of the stored spelling: 0 lower case only, 1 mixed, 2 no lower-case letter.
    int m_nCaseClass;
    bool m_bExcluded;
    int m_nValue;
};
