/*
 * Answers word look-ups by asking each document entry in the map in turn and joining the results,
 * while the per-document views come back as null. Look-ups take no lock themselves: a map that
 * another thread may change has to be read through Snapshot, which copies it under the mutex.
 */
#include "search/supplemental/InMemoryWordIndex.h"

#include "search/locations/DocLocationIndex.h"
#include "search/mapfile/LookupTable.h"

namespace {

// Holds a lock of the thread-synchronisation classes for one scope.
class ScopedLock {
public:
    // Copying is deleted because a second holder would unlock the same lock again when it went out
    // of scope.
    explicit ScopedLock(TZFC::LSyncObject& lock) : m_lock(lock) { m_lock.Lock(); }
    ~ScopedLock() { m_lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    // Only a reference, so the lock has to outlive the scope.
    TZFC::LSyncObject& m_lock;
};

}  // namespace

namespace InMemoryWordIndex {

// Leaves the word list untouched, so the caller's earlier matches stay.
bool CDocWordIndex::FindWord(const std::string&, CMatchedWordList&) const {
    return false;
}

bool CDocWordIndex::FindWildCardWords(const SWildCardPattern&, CMatchedWordList&,
                                      const CNoiseWordSet&) const {
    return false;
}

}  // namespace InMemoryWordIndex

CInMemoryWordIndex::~CInMemoryWordIndex() {
    // Gives up this map's share of the entries; one that a snapshot also holds lives on with it.
    m_Documents.clear();
}

bool CInMemoryWordIndex::FindWord(const std::string& text, CMatchedWordList& words) {
    bool found = false;
    // The call stands left of ||, so a match in one document does not keep later documents from
    // adding theirs.
    for (const auto& entry : m_Documents) found = entry.second->FindWord(text, words) || found;
    return found;
}

bool CInMemoryWordIndex::FindWildCardWords(const SWildCardPattern& pattern, CMatchedWordList& words,
                                           const CNoiseWordSet& noiseWords) {
    bool found = false;
    for (const auto& entry : m_Documents)
        found = entry.second->FindWildCardWords(pattern, words, noiseWords) || found;
    return found;
}

std::unique_ptr<ISupplementalWordIndex> CInMemoryWordIndex::Snapshot() {
    auto snapshot = std::make_unique<CInMemoryWordIndex>();
    ScopedLock lock(m_Mutex);
    // Copies the map but shares the entries through their pointers, so the lock is held for the
    // map copy alone.
    snapshot->m_Documents = m_Documents;
    snapshot->m_bSnapshot = true;
    return snapshot;
}

// A document entry holds no locations or word wheel, so every per-document look-up is empty.
std::shared_ptr<IDocPageIndex> CInMemoryWordIndex::GetDocPageIndex(std::uint32_t) {
    return nullptr;
}

std::shared_ptr<IDocVTPageIndex> CInMemoryWordIndex::GetDocVTPageIndex(std::uint32_t) {
    return nullptr;
}

std::shared_ptr<IDocSpeechIndex> CInMemoryWordIndex::GetDocSpeechIndex(std::uint32_t) {
    return nullptr;
}

std::shared_ptr<TLookupTable<SWordWheelRowEx>> CInMemoryWordIndex::GetWordWheelResultSet(std::uint32_t) {
    return nullptr;
}

std::shared_ptr<TLookupTable<char>> CInMemoryWordIndex::GetWordWheelNamesResultSet(std::uint32_t) {
    return nullptr;
}
