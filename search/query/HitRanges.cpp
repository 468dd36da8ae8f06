/*
 * Holds the hits of a word as ranges of rows in its word index table, and turns them into result
 * rows on request. A word's look-up row gives the full range; AppendRuns cuts it into runs whose
 * documents pass the filters and adds them to a CWordHitList. The list also takes single hits,
 * stored in a shared pool, and keeps a hash set of the starts it has been given so that a repeat
 * can be refused. A range fetches its table on first read and keeps it for as long as it is asked
 * with the same index files.
 */
#include "search/query/HitRanges.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <string>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "search/indexfiles/IndexLookups.h"

namespace {

constexpr const char* kSource = "MainHitRangeRow";
constexpr const char* kGetHitResultAtSignature =
    "bool __thiscall CMainHitRangeRow::GetHitResultAt(unsigned long,struct SResultSetRow &,unsigned long &,"
    "class IWordIndexFiles *)";

// Word 2 and row 5 give 0x0000000200000005; the halves cannot overlap, so two different starts
// never share a key.
std::uint64_t rangeKey(std::uint32_t wordId, std::uint32_t first) {
    return (std::uint64_t{wordId} << 32) | first;
}

// The first slot to probe for a key in a table of `size` slots (a power of two): the top bits of
// the key times the golden ratio, which spreads the consecutive rows of one word over the table
// instead of laying them in a few strides that the probes then walk along.
std::size_t slotOf(std::uint64_t key, std::size_t size) {
    // A table of 64 slots gives 6 bits and a shift by 58, so the result lies in 0 to 63. Size 1 is
    // handled apart because shifting a 64-bit value by 64 is undefined.
    const int bits = std::countr_zero(size);
    return bits == 0 ? 0 : static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace

// Adds without asking whether the start is already held. Only main ranges have a start to
// remember; other kinds of hits go into the list alone. The key is taken before the pointer is
// moved away.
void CWordHitList::Add(std::shared_ptr<IWordHits> hits) {
    if (const auto* range = dynamic_cast<const CMainHitRangeRow*>(hits.get()))
        RememberStart(rangeKey(range->GetWordId(), range->GetFirst()));
    m_items.push_back(std::move(hits));
}

// Adds the hit even when its start is already known; AddSingleIfNew is the form that refuses
// repeats.
void CWordHitList::AddSingle(const CMainHitRangeRow& from, std::uint32_t row) {
    RememberStart(rangeKey(from.m_dwWordId, row));
    PlaceSingle(from, row);
}

// On a repeat the list is left unchanged and false comes back.
bool CWordHitList::AddSingleIfNew(const CMainHitRangeRow& from, std::uint32_t row) {
    if (!RememberNewStart(rangeKey(from.m_dwWordId, row))) return false;
    PlaceSingle(from, row);
    return true;
}

void CWordHitList::PlaceSingle(const CMainHitRangeRow& from, std::uint32_t row) {
    if (!m_pSinglePool) m_pSinglePool = std::make_shared<SingleHitPool>();
    SingleHitPool& pool = *m_pSinglePool;
    // A full chunk is never grown, because the list holds pointers to the hits inside it and a
    // reallocation would leave them dangling. A new chunk is started instead.
    if (pool.chunks.empty() || pool.chunks.back().size() == pool.chunks.back().capacity()) {
        // Chunks grow with the list, up to a few thousand hits each.
        const std::size_t size =
            pool.chunks.empty() ? 64 : std::min<std::size_t>(pool.chunks.back().size() * 2, 4096);
        // Reserved in full at once, so that filling the chunk never moves its hits.
        pool.chunks.emplace_back().reserve(size);
    }
    CMainHitRangeRow& single = pool.chunks.back().emplace_back(from.m_dwWordId, row, row);
    // The single row reads the same table, held by the pool. A table held by another pool (the
    // range given is a single hit itself) is asked for again when first read.
    if (from.m_pTable) {
        // The pool needs one reference to keep a table alive, so a short ring of recent tables
        // avoids storing one per hit. A table that has left the ring may be stored again, which
        // costs just another reference.
        const TLookupTable<SWordIndexRow>* table = from.m_pTable.get();
        if (std::find(std::begin(pool.recent), std::end(pool.recent), table) == std::end(pool.recent)) {
            pool.tables.push_back(from.m_pTable);
            pool.recent[pool.nextRecent++ % std::size(pool.recent)] = table;
        }
        // The single hit gets the plain row pointer and not the shared one; the pool it lives in
        // keeps the table alive.
        single.m_pTableFiles = from.m_pTableFiles;
        single.m_pTableRows = from.m_pTableRows;
    } else if (!from.m_pTableRows) {
        // The table was asked for and is missing, or is not asked for yet.
        single.m_pTableFiles = from.m_pTableFiles;
    }
    // Shares the pool's ownership: no allocation of its own.
    m_items.push_back(std::shared_ptr<IWordHits>(m_pSinglePool, &single));
}

void CWordHitList::RememberStart(std::uint64_t key) {
    RememberNewStart(key);
}

bool CWordHitList::RememberNewStart(std::uint64_t key) {
    // This value marks an empty slot, so a real key equal to it cannot be stored in the table and
    // has its own flag.
    if (key == kNoStart) {
        const bool fresh = !m_bHoldsNoStartKey;
        m_bHoldsNoStartKey = true;
        return fresh;
    }
    // The table is kept at most half full, so a probe always reaches an empty slot. With 64 slots
    // the 33rd key doubles it; the first key makes the initial 64. Sizes stay powers of two, as
    // the mask and slotOf need.
    if ((m_nStarts + 1) * 2 > m_starts.size()) {
        std::vector<std::uint64_t> old(std::max<std::size_t>(64, m_starts.size() * 2), kNoStart);
        old.swap(m_starts);
        // Set to zero because putting the old keys back counts them again. The doubled table has
        // room for all of them, so no further growth starts in between.
        m_nStarts = 0;
        for (const std::uint64_t held : old)
            if (held != kNoStart) RememberStart(held);
    }
    const std::size_t mask = m_starts.size() - 1;
    // Walks on from the key's first slot and wraps at the end; the first empty slot proves the key
    // is new and is where it goes.
    for (std::size_t i = slotOf(key, m_starts.size());; i = (i + 1) & mask) {
        if (m_starts[i] == key) return false;
        if (m_starts[i] == kNoStart) {
            m_starts[i] = key;
            ++m_nStarts;
            return true;
        }
    }
}

// True when a range or single hit of this word starts at this row; a row in the middle of a longer
// range does not count.
bool CWordHitList::HoldsRangeAt(std::uint32_t wordId, std::uint32_t firstRow) const {
    const std::uint64_t key = rangeKey(wordId, firstRow);
    if (key == kNoStart) return m_bHoldsNoStartKey;
    // Without slots the mask would wrap and the probe would read outside the vector.
    if (m_starts.empty()) return false;
    const std::size_t mask = m_starts.size() - 1;
    for (std::size_t i = slotOf(key, m_starts.size());; i = (i + 1) & mask) {
        if (m_starts[i] == key) return true;
        if (m_starts[i] == kNoStart) return false;
    }
}

void CWordHitList::clear() {
    m_items.clear();
    m_starts.clear();
    m_nStarts = 0;
    m_bHoldsNoStartKey = false;
    // Hits that someone else still holds keep the old pool alive, since they share its ownership;
    // the next single hit starts a new one.
    m_pSinglePool.reset();
}

namespace WordHits {

// Rows 10 to 13 of documents 5, 5, 7 and 8 with a filter of 5 and 8 give the runs 10-11 and 13-13.
// A missing table adds nothing.
void AppendRuns(std::uint32_t wordId, std::uint32_t first, std::uint32_t last, const CDocIdSet& filter,
                const CDocIdSet* second, bool exclude, CWordHitList& out, IWordIndexFiles& files) {
    const std::uint32_t count = WordIndexLookup::RangeCount({first, last});
    if (count == 0) return;
    std::shared_ptr<TLookupTable<SWordIndexRow>> table;
    files.GetWordIndexFile(table, wordId);
    if (!table) return;
    bool inRun = false;
    std::uint32_t runFirst = 0;
    std::uint32_t lastDoc = 0;
    bool lastPassed = false;
    bool haveDoc = false;
    std::uint32_t k = 0;
    for (; k < count; ++k) {
        const std::uint32_t index = first + k;
        const SWordIndexRow* row = table->Goto(index);
        if (!row) break;
        const std::uint32_t docId = row->docId;
        // The filters are asked once per stretch of equal documents. haveDoc is needed because a
        // first document id of 0 would equal the initial lastDoc and skip the test.
        if (!haveDoc || docId != lastDoc) {
            lastDoc = docId;
            haveDoc = true;
            // With no second set, the first alone decides and `exclude` has no effect. Otherwise
            // the document must be in the second set, or out of it when `exclude` is true.
            lastPassed = filter.count(docId) != 0 && (!second || (second->count(docId) != 0) != exclude);
        }
        if (lastPassed && !inRun) {
            inRun = true;
            runFirst = index;
        } else if (!lastPassed && inRun) {
            inRun = false;
            out.Add(std::make_shared<CMainHitRangeRow>(wordId, runFirst, index - 1));
        }
    }
    // Closes a run still open at the end. k counts the rows really read, so if the table ended
    // early the run stops at its last row.
    if (inRun) out.Add(std::make_shared<CMainHitRangeRow>(wordId, runFirst, first + k - 1));
}

}  // namespace WordHits

// Makes the range from the look-up row alone, without touching the word's table; an unknown word
// gives a null pointer.
std::shared_ptr<IWordHits> CMainLocatableWord::GetHits(IWordIndexFiles& files) {
    const SLookWordRow* row = files.GetLookWordRow(m_dwWordId);
    if (!row) return {};
    const std::uint32_t first = row->first;
    const std::uint32_t last = row->last;
    return std::make_shared<CMainHitRangeRow>(m_dwWordId, first, last);
}

void CMainLocatableWord::GetHitsInDocs(const CDocIdSet& docs, CWordHitList& out, IWordIndexFiles& files) {
    const SLookWordRow* row = files.GetLookWordRow(m_dwWordId);
    if (!row) return;
    const std::uint32_t first = row->first;
    const std::uint32_t last = row->last;
    WordHits::AppendRuns(m_dwWordId, first, last, docs, nullptr, false, out, files);
}

void CMainHitRangeRow::FilterByDocs(const CDocIdSet& filter, CWordHitList& out, IWordIndexFiles& files,
                                    const CDocIdSet* second, bool exclude) {
    WordHits::AppendRuns(m_dwWordId, m_dwFirst, m_dwLast, filter, second, exclude, out, files);
}

void CMainHitRangeRow::CollectDocs(CDocIdSet& docs, IWordIndexFiles& files) {
    const std::uint32_t count = GetCount();
    if (count == 0) return;
    std::shared_ptr<TLookupTable<SWordIndexRow>> table;
    files.GetWordIndexFile(table, m_dwWordId);
    if (!table) return;
    bool haveDoc = false;
    std::uint32_t lastDoc = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        // A table shorter than the range ends the loop, and the documents found so far are kept.
        const SWordIndexRow* row = table->Goto(m_dwFirst + k);
        if (!row) break;
        const std::uint32_t docId = row->docId;
        // Skips the insert while the document stays the same, which saves a set operation for each
        // further hit in it.
        if (!haveDoc || docId != lastDoc) docs.insert(docId);
        haveDoc = true;
        lastDoc = docId;
    }
}

std::uint32_t CMainHitRangeRow::GetCount() {
    return WordIndexLookup::RangeCount({m_dwFirst, m_dwLast});
}

bool CMainHitRangeRow::GetHitResultAt(std::uint32_t i, SResultSetRow& row, std::uint32_t& localDocId,
                                      IWordIndexFiles& files) {
    row.contextStart = 0;
    row.contextEnd = 0;
    row.wordId = m_dwWordId;
    // Used by both failures, so a refused row carries no leftovers from an earlier call; the word
    // id and the empty context set above remain.
    const auto zeroFields = [&] {
        row.localDocId = 0;
        row.docKind = 0;
        row.page = 0;
        row.point = 0;
        row.secondPoint = 0;
        localDocId = 0;
    };
    SWordIndexRow ref{};
    if (!ReadReference(files, i, ref)) {
        VXLogPPError(WithLogLocation("Index out of range, " + std::to_string(i), kSource, 156,
                                     kGetHitResultAtSignature)
                         .c_str());
        zeroFields();
        return false;
    }
    const SLookDocIdRow* doc = files.GetLookDocRow(ref.docId);
    if (!doc) {
        VXLogPPError(WithLogLocation("Word index document id out of range, " + std::to_string(ref.docId),
                                     kSource, 151, kGetHitResultAtSignature)
                         .c_str());
        zeroFields();
        return false;
    }
    // The row takes the id from the word index, while the separate output takes the document's
    // local id from its look-up row. The two must not be swapped.
    row.localDocId = ref.docId;
    row.docKind = doc->docKind;
    row.page = ref.page;
    row.point = ref.point;
    row.secondPoint = ref.secondPoint;
    localDocId = doc->localDocId;
    return true;
}

TLookupTable<SWordIndexRow>* CMainHitRangeRow::Table(IWordIndexFiles& files) {
    // Asks for the table once per set of index files. A missing table is remembered as well, so
    // later reads do not ask again.
    if (m_pTableFiles != &files) {
        m_pTableFiles = &files;
        files.GetWordIndexFile(m_pTable, m_dwWordId);
        m_pTableRows = m_pTable.get();
    }
    return m_pTableRows;
}

// The reference at occurrence i, read by value; false past the table.
bool CMainHitRangeRow::ReadReference(IWordIndexFiles& files, std::uint32_t i, SWordIndexRow& out) {
    TLookupTable<SWordIndexRow>* table = Table(files);
    // Only the end of the table is checked here, not m_dwLast, so a caller that must stay in the
    // range keeps i below GetCount().
    const SWordIndexRow* row = table ? table->Goto(m_dwFirst + i) : nullptr;
    if (!row) return false;
    out = *row;
    return true;
}

bool CMainHitRangeRow::GetIndexRowAt(std::uint32_t i, SWordIndexRow& row, IWordIndexFiles& files) {
    if (ReadReference(files, i, row)) return true;
    // Clears the output, so a caller that overlooks the false does not work with an old row.
    row = SWordIndexRow{};
    return false;
}

// Gives false when the list already has a hit starting at this row, be it a single one or a longer
// range. The row itself is not read, so i is not checked here.
bool CMainHitRangeRow::AddSingleHit(std::uint32_t i, CWordHitList& out) {
    // One probe of the list's starts both tests and remembers the hit.
    return out.AddSingleIfNew(*this, m_dwFirst + i);
}

bool CMainHitRangeRow::IsSameWord(const IWordHits& other) const {
    // The pointer form gives null for another kind of hit, which then counts as a different word
    // instead of throwing.
    const auto* range = dynamic_cast<const CMainHitRangeRow*>(&other);
    return range && range->m_dwWordId == m_dwWordId;
}
