#pragma once
#include <memory>
#include <string>
#include <vector>

class CConcordedWord;
class CWordTree;

// One entry of a word list or of its alphabet: a heading with its character, or a word.
struct WordListEntry {
    static constexpr int kHeading = 0;
    static constexpr int kWord = 1;

    int kind = kHeading;
    int heading = 0;  // the heading character, sign-extended as a char
    CConcordedWord* word = nullptr;
};

// The sequence that a word-index pane shows: letter and digit headings, each in front of the
// words it heads (a letter without words has no heading), and the words in display order. The words belong to
// the word tree (or, in subclasses, to the list itself); the list owns the tree unless it was lent.
class CWordList {
public:
    CWordList(CWordTree* tree, int initialCapacity, bool treeBorrowed);
    virtual ~CWordList();
    CWordList(const CWordList&) = delete;
    CWordList& operator=(const CWordList&) = delete;

    // Null outside 0 .. GetEntryCount() - 1. Valid until the next AddEntry or Clear.
    virtual WordListEntry* GetEntry(int index);
    virtual CWordTree* GetWordTree() const { return m_pWordTree; }
    virtual int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // Empties the entries, the current heading and the alphabet, and clears the word tree.
    virtual void Clear();
    // <0, 0, >0: words that do not begin with a digit first, then the process's collation
    // without regard to case (_stricoll).
    virtual int CompareWords(const char* a, const char* b) const;
    // The word of the list that text typed to look for it stands for: its first word as the
    // word index cuts words (CWordRule), marks inside it kept, leading punctuation taken off
    // ("$39,347.20" is "39,347.20"); empty when it holds no word.
    virtual std::string TypedWord(const std::string& typed) const;
    // The headings: A-Z (with Ñ after N when the process's collation language is Spanish),
    // then 0-9; the first heading becomes the next to place.
    virtual void BuildAlphabet();
    virtual int GetAlphabetCount() const { return m_nAlphabetCount; }
    // Null outside 0 .. GetAlphabetCount() - 1.
    virtual const WordListEntry* GetAlphabetEntry(int index) const;
    // Appends the word after the headings that come before it. Words must arrive in display
    // order. A word of punctuation only is logged at debug level and left out.
    virtual void AddEntry(CConcordedWord* word);

protected:
    // Moves past the heading at the alphabet cursor. The heading is placed in front of the first
    // word that comes under it (PlaceWord); a heading no word comes under is left out.
    void EmitHeading();
    // Appends the word, after the heading it comes under when that is not placed yet.
    void PlaceWord(CConcordedWord* word);

    std::vector<WordListEntry> m_entries;
    CWordTree* m_pWordTree;
    // The heading character at the alphabet cursor; empty before the first heading is placed.
    std::string m_strCurrentHeading;
    std::vector<WordListEntry> m_alphabet;
    int m_nLetterCount = 0;
    int m_nAlphabetCount = 0;
    int m_nAlphabetCursor = 0;
    int m_nPendingHeading = -1;  // the alphabet entry passed last, until a word comes under it

private:
    std::unique_ptr<CWordTree> m_ownedTree;
};
