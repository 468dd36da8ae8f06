#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "search/indexfiles/IndexRows.h"
#include "search/indexfiles/WordTextOrder.h"
#include "search/mapfile/LookupTable.h"
#include "search/supplemental/SupplementalWordIndex.h"

class CNoiseWordSet;

// The pattern of a wildcard term: '%' ends a word with any ending (everything after the first
// '%' is ignored), '_' stands for exactly one character. Which characters of the text are
// wildcards may be told apart from the text, so that a '%' or '_' of the word is itself.
struct SWildCardPattern {
    // Leading characters that must match: the index of the first '_' wildcard when there is one,
    // else of the first '%'.
    int nPrefixLength = 0;
    // The term's text, NUL-terminated.
    const char* pText = nullptr;
    // Per character of the text, the wildcard standing there ('%' or '_') or a blank where the
    // character is itself; characters past its end are themselves. Null: every '%' and '_' of
    // the text is a wildcard.
    const char* pWildCards = nullptr;
    std::size_t nWildCards = 0;
    // The start of the text table the words are read from.
    const char* pWordBase = nullptr;
    // The text holds a '_' wildcard.
    bool bSingleChar = false;
    // Every '_' of the text is a wildcard and it holds no '%': the full comparison need not look
    // where the wildcards stand.
    bool bPlainUnderscores = true;
    // The words are a transcript's, which keep their marks: a word the full pattern matches
    // followed by an apostrophe or closing punctuation, or by a dash and the next word
    // (CWordRule::IsClosingTail), matches too, as the word typed bare finds such words: «lea_e»
    // finds «lease'» as «lease» does, «plaintiff_» «plaintiffs'—and» as «plaintiffs» does. The
    // characters the full pattern matches end where the word rule ends a word (CWordRule::
    // WordEnd), so that an index written before answers as one written now: «plaintiffs_» finds
    // «plaintiffs'—and» as it finds «plaintiffs'», while «notice_» does not find «notice.'» nor
    // «went_» «went—i», since «notice» and «went» are the words there.
    bool bClosingTails = false;
};

// The pattern of a term's text and, when given, where its wildcards stand (SWildCardPattern::
// pWildCards); with a prefix length of 0 and no '_' (a term that starts with '%') the pattern is
// never run: it matches no word.
SWildCardPattern MakeWildCardPattern(const char* text, const char* wildCards = nullptr);
bool IsRunnablePattern(const SWildCardPattern& pattern);

// 0 when the word matches the pattern, else the sign of the first difference, in the word
// order of the table: with the full pattern (prefix length = text length, holding '_') the
// lengths must be equal, or with bClosingTails the rest of a longer word a closing tail, '_'
// matches any character and a '%' wildcard none; otherwise the word must begin with the
// pattern's prefix.
int ComparePattern(const SWildCardPattern& pattern, std::string_view word, const WordTextOrder& order);

// The walk that expands a pattern into the words of a sorted word table, leaving out noise
// words.
class CWildCardWordFilter {
public:
    explicit CWildCardWordFilter(const CNoiseWordSet& noiseWords, const WordTextOrder& order)
        : m_NoiseWords(noiseWords), m_Order(order) {}
    virtual ~CWildCardWordFilter() = default;
    CWildCardWordFilter(const CWildCardWordFilter&) = delete;
    CWildCardWordFilter& operator=(const CWildCardWordFilter&) = delete;

    // Makes current any word with the pattern's prefix; false when none has it.
    virtual bool Seek(SWildCardPattern& pattern) = 0;
    virtual bool Prev() = 0;
    virtual bool Next() = 0;
    virtual bool Matches(SWildCardPattern& pattern) = 0;
    virtual std::string_view GetCurrentText() = 0;
    virtual void EmitCurrent(CMatchedWordList& words) = 0;

    // Appends every word with the prefix that matches the pattern and is not a noise word;
    // false when no word has the prefix. `walked`, when given, is told every few hundred words
    // how many more were walked; its false stops the walk (the words so far are kept).
    bool Run(const SWildCardPattern& pattern, CMatchedWordList& words,
             const std::function<bool(std::size_t)>* walked = nullptr);
    // The current word, or its first `length` characters, is not a noise word. For a table in
    // the case-insensitive order its lower-case form is looked up too, since the table keeps
    // spellings such as "The".
    bool IsNotExcluded(std::size_t length = std::string_view::npos);

protected:
    const CNoiseWordSet& m_NoiseWords;
    WordTextOrder m_Order;
};

// The walk over the main index's "looktext.idx" and "text.idx".
class CMainWildCardWordFilter : public CWildCardWordFilter {
public:
    CMainWildCardWordFilter(TLookupTable<SLookTextRow>& lookText, TLookupTable<char>& text,
                            const CNoiseWordSet& noiseWords, const WordTextOrder& order)
        : CWildCardWordFilter(noiseWords, order), m_LookText(lookText), m_Text(text) {}

    bool Seek(SWildCardPattern& pattern) override;
    bool Prev() override;
    bool Next() override;
    bool Matches(SWildCardPattern& pattern) override;
    std::string_view GetCurrentText() override;
    void EmitCurrent(CMatchedWordList& words) override;

private:
    std::string_view TextOfRow(const SLookTextRow* row) const;

    TLookupTable<SLookTextRow>& m_LookText;
    TLookupTable<char>& m_Text;
    const SLookTextRow* m_pCurrent = nullptr;
    bool m_bAtStart = false;
};
