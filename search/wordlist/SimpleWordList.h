#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/indexfiles/IndexRows.h"
#include "search/mapfile/LookupTable.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"
#include "search/words/WordOffset.h"

class CSearchVX;

// One reference of a word of the word-index pane: the word-wheel row it comes from.
class CSimpleWordOffset : public CWordOffset {
public:
    // The tag of a valid reference.
    static constexpr std::uint32_t kValidTag = 0x716DF30E;

    bool IsValid() const { return m_dwTag == kValidTag && m_pRow != nullptr; }

    const SWordWheelRowEx* m_pRow = nullptr;
    std::uint32_t m_dwTag = kValidTag;
    // The row as the word list hands it out (a transcript row at the line where it is cited);
    // m_pRow points here then.
    SWordWheelRowEx m_row{};
};

// A word of a word wheel: its rows are consecutive in the wheel, from its first row on.
class CSimpleConcordedWord : public CConcordedWord {
public:
    // `text` points into the wheel's word list and stays owned there; the rows are read
    // through `occurrences`, which the list owns. With `citedLines` (a transcript's wheel) a
    // row is handed out at the line where it is cited.
    CSimpleConcordedWord(std::uint32_t wordId, const char* text, TLookupTable<SWordWheelRowEx>* occurrences,
                         int firstRow, bool citedLines = false);
    ~CSimpleConcordedWord() override;

    // The reference at that index in the one process-wide holder, which the next call
    // overwrites; null outside 0 .. GetCount() - 1.
    CWordOffset* GetOccurrence(int index) override;
    // Words whose text starts with '#' have no references.
    virtual void SetCount(int count);

    std::uint32_t GetWordId() const { return m_dwWordId; }
    int GetFirstRow() const { return m_nFirstRow; }
    // The rows handed out, when not every row from the first one on is (a document's word is
    // cited once per page); SetCount follows.
    void SetRows(std::vector<std::uint32_t> rows) { m_rows = std::move(rows); }

private:
    std::vector<std::uint32_t> m_rows;
    const char* m_pText;
    std::uint32_t m_dwWordId;
    int m_nFirstRow;
    TLookupTable<SWordWheelRowEx>* m_pOccurrences;
    bool m_bCitedLines;
};

// The word list of the word-index pane and of printed word indexes: the words of one word
// wheel in wheel order, each letter or digit heading in front of the words it heads (a heading
// without words is left out); a transcript's word has a reference per row, a document's one
// per page. The first load stops after 50
// entries; asking for an entry near the end of what was read reads the rest.
class CSimpleWordList : public CWordList {
public:
    static constexpr int kFirstLoadEntries = 50;

    explicit CSimpleWordList(std::shared_ptr<CSearchVX> client);
    ~CSimpleWordList() override;

    // The pane reads the list through these three of the base.
    WordListEntry* GetEntry(int index) override { return GetAt(index); }
    int GetEntryCount() const override { return GetCount(); }
    void Clear() override { Flush(); }

    // The entry at the index (reading the rest of the wheel first when the index is near the
    // end of what was read); null beyond the end.
    WordListEntry* GetAt(int index);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Empties the list and lets go of the wheel.
    void Flush();
    // Words that do not start with a digit first, then the collation without regard to case.
    int CompareWords(const char* a, const char* b) const override;
    // The typed word in the form of the loaded wheel's words: an OCR image's are letters and
    // digits only, a native document's runs of them.
    std::string TypedWord(const std::string& typed) const override;

    // Loads the word wheel of that kind and document key; false without a client or when the
    // client gives no wheel (a list that holds a wheel already is not reloaded by this).
    virtual bool LoadWordWheel(int type, int argument);
    // True at once when the same wheel is loaded and the list not empty; else flushes and loads.
    virtual bool LoadWordWheelCached(int type, int argument);

    bool IsComplete() const { return m_bComplete; }

private:
    // Reads words from the resume row on; with `limited` it stops before a word that would come
    // after the first 50 entries.
    void ReadWords(bool limited);
    // The next word text of the list; null when the list has none left inside its table.
    const char* NextText();
    void InsertWord(CSimpleConcordedWord* word);

    std::uint16_t m_nType = 0;
    int m_nArgument = 0;
    // rows of a transcript's wheel are handed out at their cited line
    bool m_bCitedLines = false;
    bool m_bComplete = false;
    int m_nThreshold = 0;
    // where the next word's text and row are
    std::uint32_t m_dwTextOffset = 0;
    std::uint32_t m_dwNextRow = 0;
    std::shared_ptr<CSearchVX> m_pClient;
    std::shared_ptr<TLookupTable<SWordWheelRowEx>> m_pWheel;
    std::shared_ptr<TLookupTable<SWordWheelRowEx>> m_pOccurrences;
    std::shared_ptr<TLookupTable<char>> m_pTexts;
    std::vector<std::unique_ptr<CSimpleConcordedWord>> m_words;
};
