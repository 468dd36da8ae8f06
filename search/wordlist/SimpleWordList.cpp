/*
 * Turns a document's word wheel into a browsable list of words under alphabet headings. The
 * wheel's rows are sorted by word and run in step with a table of NUL-terminated texts; ReadWords
 * walks both, makes one word object per word id and has InsertWord place it. Loading first reads a
 * limited part, and GetAt reads the rest once an index comes near its end. Words keep plain
 * pointers into the tables, so the list holds those tables until Flush.
 */
#include "search/wordlist/SimpleWordList.h"

#include <algorithm>
#include <cstring>

#include "devkit/VXLogger.h"
#include "platform/text/CharClass.h"
#include "platform/text/ProcessCollation.h"
#include "search/client/SearchVX.h"
#include "search/query/SearchTree.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Headings and words are compared with the same process collation, which keeps the two orders in
// agreement.
int collateNoCase(std::string_view a, std::string_view b) {
    return plat::text::collateNoCase(a, b, plat::text::processCollation());
}

// The one reference that GetOccurrence hands out.
CSimpleWordOffset& occurrenceHolder() {
    // One object for the whole process, overwritten by each successful GetOccurrence call on any
    // word.
    static CSimpleWordOffset holder;
    return holder;
}

}  // namespace

// Text and occurrence table are borrowed, not copied, and must outlive the word for as long as it
// is used.
CSimpleConcordedWord::CSimpleConcordedWord(std::uint32_t wordId, const char* text,
                                           TLookupTable<SWordWheelRowEx>* occurrences, int firstRow,
                                           bool citedLines)
    : CConcordedWord(text, 0, nullptr),
      m_pText(text),
      m_dwWordId(wordId),
      m_nFirstRow(firstRow),
      m_pOccurrences(occurrences),
      m_bCitedLines(citedLines) {}

CSimpleConcordedWord::~CSimpleConcordedWord() {
    m_pText = nullptr;
}

// The result is valid only until the next call, so a caller that needs two references at once must
// copy the first. When the row cannot be fetched, the holder still comes back, with a null row and
// a point made from 0.
CWordOffset* CSimpleConcordedWord::GetOccurrence(int index) {
    if (index < 0 || index >= m_nCount || !m_pOccurrences) return nullptr;
    CSimpleWordOffset& holder = occurrenceHolder();
    // Without a row list, the word's rows are consecutive from its first row; with one, the index
    // selects from the rows that were kept.
    const std::uint32_t rowIndex = m_rows.empty() ? static_cast<std::uint32_t>(m_nFirstRow + index)
                                                  : m_rows[static_cast<std::size_t>(index)];
    const SWordWheelRowEx* row = m_pOccurrences->Goto(rowIndex);
    holder.m_pRow = nullptr;
    if (row) {
        holder.m_row = *row;
        // A transcript reference is shown at the line where it is cited: the row is rewritten
        // here, as it is handed out, instead of every row of the wheel when it is loaded.
        if (m_bCitedLines) {
            const std::uint32_t point = row->point, second = row->secondPoint;
            // Replaces bits 8 to 15 of the point with those of the second point: 0x00010203 with
            // 0x00010500 becomes 0x00010503.
            holder.m_row.point = (point & ~0xFF00u) | (second & 0xFF00u);
        }
        holder.m_pRow = &holder.m_row;
    }
    holder.m_dwTag = CSimpleWordOffset::kValidTag;
    holder.m_point = CTranscriptPoint::FromValue(holder.m_pRow ? holder.m_pRow->point : 0);
    return &holder;
}

// Must follow SetRows, whose size caps the count. A text starting with '#' gets the count 0, so
// GetOccurrence returns null for it.
void CSimpleConcordedWord::SetCount(int count) {
    if (!m_rows.empty()) count = std::min(count, static_cast<int>(m_rows.size()));
    m_nCount = m_pText && m_pText[0] == '#' ? 0 : count;
}

CSimpleWordList::CSimpleWordList(std::shared_ptr<CSearchVX> client)
    : CWordList(nullptr, 0, true), m_pClient(std::move(client)) {}

CSimpleWordList::~CSimpleWordList() {
    Flush();
    m_pClient.reset();
}

// Reaching the threshold reads all remaining words in one go, after which the list is complete and
// this branch is not taken again. An index outside the list gives null.
WordListEntry* CSimpleWordList::GetAt(int index) {
    if (!m_bComplete && m_pWheel && index >= m_nThreshold) {
        ReadWords(false);
        // The headings after the last word head no words: they are passed, not placed; the
        // last one is current.
        while (m_nAlphabetCursor < m_nAlphabetCount) EmitHeading();
        if (m_nAlphabetCount > 0)
            m_strCurrentHeading =
                static_cast<char>(m_alphabet[static_cast<std::size_t>(m_nAlphabetCount - 1)].heading);
    }
    return index >= 0 && index < GetCount() ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
}

void CSimpleWordList::Flush() {
    VXLogPPDebug("void __thiscall CSimpleWordList::Flush(void)");
    // Entries and words go before the tables they point into.
    m_entries.clear();
    m_words.clear();
    m_pTexts.reset();
    m_pWheel.reset();
    m_pOccurrences.reset();
    m_bComplete = false;
    m_nThreshold = 0;
    m_dwTextOffset = 0;
    m_dwNextRow = 0;
}

// Words that start with a digit sort after all others, as the digit headings follow the letter
// headings: apple comes before 3d. Within each group the collation decides.
int CSimpleWordList::CompareWords(const char* a, const char* b) const {
    const bool digitA = isDigit(a[0]);
    const bool digitB = isDigit(b[0]);
    if (digitA != digitB) return digitA ? 1 : -1;
    return collateNoCase(a, b);
}

// The word form depends on the type stored by the last successful load, so a wheel should be
// loaded first.
std::string CSimpleWordList::TypedWord(const std::string& typed) const {
    return SearchQuery::IndexWordOf(typed, SearchQuery::WordFormOf(static_cast<NDocumentsTbl::EDocType>(m_nType)));
}

// Reuses the list only for the same type and argument and when it has entries; an empty list is
// loaded again each time.
bool CSimpleWordList::LoadWordWheelCached(int type, int argument) {
    if (m_pWheel && GetCount() > 0 && static_cast<std::uint16_t>(type) == m_nType && argument == m_nArgument)
        return true;
    Flush();
    return LoadWordWheel(type, argument);
}

bool CSimpleWordList::LoadWordWheel(int type, int argument) {
    if (!m_pClient) return false;
    auto occurrences = std::make_shared<TLookupTable<SWordWheelRowEx>>();
    // Works on copies of the pointers, so a failed request leaves the current tables in place.
    std::shared_ptr<TLookupTable<SWordWheelRowEx>> wheel = m_pWheel;
    std::shared_ptr<TLookupTable<char>> texts = m_pTexts;
    if (m_pClient->GetWordWheel(static_cast<NDocumentsTbl::EDocType>(type),
                                static_cast<std::uint32_t>(argument), wheel, texts, true) != ESCR_SUCCESS)
        return false;
    m_pWheel = std::move(wheel);
    m_pTexts = std::move(texts);
    m_pOccurrences = std::move(occurrences);
    m_pOccurrences->Attach(*m_pWheel);
    m_nType = static_cast<std::uint16_t>(type);
    m_nArgument = argument;
    // A transcript reference is shown at the line where it is cited: each row handed out by
    // GetOccurrence is rewritten there, so that loading reads no row of the wheel.
    m_bCitedLines = type == 1 || type == 11;
    BuildAlphabet();
    m_bComplete = true;
    m_dwNextRow = 0;
    m_dwTextOffset = 0;
    ReadWords(true);
    // With 200 entries read, the threshold is 198: asking for either of the last two brings in the
    // rest.
    if (!m_bComplete) m_nThreshold = GetCount() - 2;
    return true;
}

// Returns a pointer into the table and moves the offset past the NUL. For hello and world the
// offset goes from 0 to 6 to 12, and the next call gives null. A tail without a NUL is skipped and
// also gives null.
const char* CSimpleWordList::NextText() {
    if (!m_pTexts || !m_pTexts->GetData()) return nullptr;
    const char* base = static_cast<const char*>(m_pTexts->GetData());
    const std::uint32_t size = m_pTexts->GetSize();
    if (m_dwTextOffset >= size) return nullptr;
    const void* end = std::memchr(base + m_dwTextOffset, '\0', size - m_dwTextOffset);
    if (!end) {
        m_dwTextOffset = size;
        return nullptr;
    }
    const char* text = base + m_dwTextOffset;
    m_dwTextOffset = static_cast<std::uint32_t>(static_cast<const char*>(end) - base) + 1;
    return text;
}

// Continues at the stored row and text offset, so a second call picks up where a limited one
// stopped. Each new word id takes exactly one text, so texts must be in the order of the ids'
// first rows, and rows of a word must be adjacent.
void CSimpleWordList::ReadWords(bool limited) {
    const std::uint32_t rows = m_pWheel ? m_pWheel->GetCount() : 0;
    CSimpleConcordedWord* current = nullptr;
    std::uint32_t currentId = 0;
    int currentCount = 0;
    // A document's row cites a page (a transcript's has page 0 and cites a line): of a word's
    // rows on one page of a document only the first counts.
    std::vector<std::uint32_t> pageRows;
    std::uint16_t lastPage = 0;
    // Closes the current word. A row list is stored only when rows were dropped; otherwise the
    // first row and the count are enough.
    const auto finish = [&] {
        if (!current) return;
        if (static_cast<int>(pageRows.size()) < currentCount) {
            currentCount = static_cast<int>(pageRows.size());
            current->SetRows(std::move(pageRows));
        }
        current->SetCount(currentCount);
        current = nullptr;
        pageRows.clear();
    };
    m_bComplete = true;
    while (m_dwNextRow < rows) {
        const SWordWheelRowEx* row = m_pWheel->Goto(m_dwNextRow);
        const std::uint32_t wordId = row->wordId;
        if (current && wordId == currentId) {
            ++currentCount;
            // For rows on pages 3, 3 and 4, the first and third are kept and the count becomes 2.
            // Rows with page 0 are all kept.
            if (row->page == 0 || row->page != lastPage) pageRows.push_back(m_dwNextRow);
            lastPage = row->page;
            ++m_dwNextRow;
            continue;
        }
        finish();
        // Checked between words, before the next text is taken, so no word is split and the next
        // call starts on this same row.
        if (limited && GetCount() >= kFirstLoadEntries) {
            m_bComplete = false;
            return;
        }
        auto word = std::make_unique<CSimpleConcordedWord>(wordId, NextText(), m_pOccurrences.get(),
                                                           static_cast<int>(m_dwNextRow), m_bCitedLines);
        current = word.get();
        currentId = wordId;
        currentCount = 1;
        pageRows.push_back(m_dwNextRow);
        lastPage = row->page;
        // The list owns the word from here on; the plain pointer stays valid because moving the
        // owner does not move the word.
        m_words.push_back(std::move(word));
        InsertWord(current);
        ++m_dwNextRow;
    }
    finish();
}

// Emits the headings that come at or before the word, then places it. For banana, headings A and B
// are emitted, and C, which sorts after it, ends the loop.
void CSimpleWordList::InsertWord(CSimpleConcordedWord* word) {
    const std::string& text = word->GetText();
    // A word without text is not shown, though it remains owned by the list.
    if (text.empty()) return;
    while (m_nAlphabetCursor < m_nAlphabetCount) {
        if (text[0] == '#') return;
        const bool digitLed = isDigit(text[0]);
        if (m_nAlphabetCursor < m_nLetterCount) {
            // A word led by a digit passes all the remaining letter headings.
            if (!digitLed && collateNoCase(m_strCurrentHeading, text) > 0) break;
        } else {
            // Digit headings are compared with the first character only, so 19 goes under 1. A
            // word not led by a digit stops here without emitting any.
            if (!digitLed || collateNoCase(m_strCurrentHeading, std::string_view(text).substr(0, 1)) > 0)
                break;
        }
        EmitHeading();
    }
    PlaceWord(word);
}
