#pragma once
#include <memory>
#include <string>
#include <vector>

#include "search/words/WordOffset.h"

// One word of a word list with its references. The words of a word tree are linked into the
// tree's hash chains through m_pNext (not owning: the tree owns its words).
class CConcordedWord {
public:
    // A null text gives an empty one. `count` is the number of references a subclass hands
    // out through its own GetOccurrence; the base class stores none.
    CConcordedWord(const char* text, int count, CConcordedWord* next);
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
    // Frees the stored references and sets the count to 0.
    void FreeOccurrences();
    int GetOccurrenceRoom() const { return static_cast<int>(m_occurrenceBlocks.size()) * kOccurrenceGrowth; }

    static constexpr int kOccurrenceGrowth = 8;

    int m_nCount;

private:
    std::vector<std::unique_ptr<CWordOffset[]>> m_occurrenceBlocks;
};

// A word of a transcript's word tree: the spelling that represents every case variant of the
// word, its references and its exclusion state.
class CTXConcordedWord : public CConcordedWord {
public:
    // A value other than 0 makes the word excluded from the start.
    CTXConcordedWord(unsigned hash, const char* text, CConcordedWord* next, int value);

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
