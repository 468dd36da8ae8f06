#include "search/words/ConcordedWord.h"

#include "foundation/text/TextHelpers.h"

CConcordedWord::CConcordedWord(const char* text, int count, CConcordedWord* next)
    : m_pNext(next), m_strText(text ? text : ""), m_nCount(count) {}

CConcordedWord::~CConcordedWord() = default;

CWordOffset* CConcordedWord::GetOccurrence(int index) {
    if (index < 0 || index >= m_nCount || index >= GetOccurrenceRoom()) return nullptr;
    return &m_occurrenceBlocks[index / kOccurrenceGrowth][index % kOccurrenceGrowth];
}

void CConcordedWord::AppendOccurrence(CTranscriptPoint point) {
    if (m_nCount == GetOccurrenceRoom())
        m_occurrenceBlocks.push_back(std::make_unique<CWordOffset[]>(kOccurrenceGrowth));
    m_occurrenceBlocks[m_nCount / kOccurrenceGrowth][m_nCount % kOccurrenceGrowth].m_point = point;
    ++m_nCount;
}

void CConcordedWord::FreeOccurrences() {
    m_occurrenceBlocks.clear();
    m_nCount = 0;
}

CTXConcordedWord::CTXConcordedWord(unsigned hash, const char* text, CConcordedWord* next, int value)
    : CConcordedWord(text, 0, next),
      m_nHash(hash),
      m_nCaseClass(GetTextCase(m_strText.c_str())),
      m_bExcluded(value != 0),
      m_nValue(value) {}

void CTXConcordedWord::ReleaseOccurrences() {
    FreeOccurrences();
}
