/*
 * Stores a word's references in fixed blocks that a store carves from slabs. Appending takes a new
 * block only when the word's blocks are full, and lookup divides the index by the block size.
 * Freed blocks go on the store's returned list, which is used up before a slab is touched.
 */
#include "search/words/ConcordedWord.h"

#include <algorithm>

#include "foundation/text/TextHelpers.h"

CWordOffset* COccurrenceStore::TakeBlock() {
    if (!m_returned.empty()) {
        CWordOffset* block = m_returned.back();
        m_returned.pop_back();
        return block;
    }
    if (m_nUsedInLastSlab == m_nLastSlabBlocks) {
        // Slab sizes run 1, 2, 4 and so on up to 512 blocks, starting over after Clear. Earlier
        // slabs stay allocated, so blocks handed out keep their addresses.
        m_nLastSlabBlocks = std::min(kMaxSlabBlocks, std::max<std::size_t>(1, m_nLastSlabBlocks * 2));
        m_slabs.push_back(std::make_unique<CWordOffset[]>(m_nLastSlabBlocks * kBlockSize));
        m_nUsedInLastSlab = 0;
    }
    return &m_slabs.back()[m_nUsedInLastSlab++ * kBlockSize];
}

void COccurrenceStore::ReturnBlock(CWordOffset* block) {
    if (block) m_returned.push_back(block);
}

void COccurrenceStore::Clear() {
    m_slabs.clear();
    m_returned.clear();
    m_nLastSlabBlocks = m_nUsedInLastSlab = 0;
}

CConcordedWord::CConcordedWord(const char* text, int count, CConcordedWord* next, COccurrenceStore* store)
    : m_pNext(next), m_strText(text ? text : ""), m_nCount(count), m_pStore(store) {}

CConcordedWord::~CConcordedWord() = default;

CWordOffset* CConcordedWord::GetOccurrence(int index) {
    // The room test covers a word built with a count but no stored blocks, where an index can pass
    // the count test alone.
    if (index < 0 || index >= m_nCount || index >= GetOccurrenceRoom()) return nullptr;
    return &m_occurrenceBlocks[index / kOccurrenceGrowth][index % kOccurrenceGrowth];
}

void CConcordedWord::AppendOccurrence(CTranscriptPoint point) {
    if (m_nCount == GetOccurrenceRoom()) {
        if (!m_pStore) {
            m_pOwnStore = std::make_unique<COccurrenceStore>();
            m_pStore = m_pOwnStore.get();
        }
        m_occurrenceBlocks.push_back(m_pStore->TakeBlock());
    }
    m_occurrenceBlocks[m_nCount / kOccurrenceGrowth][m_nCount % kOccurrenceGrowth].m_point = point;
    ++m_nCount;
}

void CConcordedWord::FreeOccurrences() {
    // Blocks exist only after an append, which makes a store if none was given, so the pointer is
    // set here.
    for (CWordOffset* block : m_occurrenceBlocks) m_pStore->ReturnBlock(block);
    m_occurrenceBlocks.clear();
    m_occurrenceBlocks.shrink_to_fit();
    m_nCount = 0;
}

CTXConcordedWord::CTXConcordedWord(unsigned hash, const char* text, CConcordedWord* next, int value,
                                   COccurrenceStore* store)
    : CConcordedWord(text, 0, next, store),
      m_nHash(hash),
      m_nCaseClass(GetTextCase(m_strText.c_str())),
      m_bExcluded(value != 0),
      m_nValue(value) {}

void CTXConcordedWord::ReleaseOccurrences() {
    FreeOccurrences();
}
