#pragma once
#include <map>
#include <memory>

#include "foundation/tzfc/TzfcSync.h"
#include "search/supplemental/SupplementalWordIndex.h"

namespace InMemoryWordIndex {

// The in-memory index of one document. Nothing in this system fills one, so it holds no word
// and no location: its look-ups find nothing.
class CDocWordIndex {
public:
    bool FindWord(const std::string& text, CMatchedWordList& words) const;
    bool FindWildCardWords(const SWildCardPattern& pattern, CMatchedWordList& words,
                           const CNoiseWordSet& noiseWords) const;
};

}  // namespace InMemoryWordIndex

// The supplemental index: a map from document id to the document's in-memory index, guarded
// by its mutex. Look-ups run on snapshots, which share the entries and are never changed.
class CInMemoryWordIndex : public ISupplementalWordIndex {
public:
    CInMemoryWordIndex() = default;
    ~CInMemoryWordIndex() override;

    bool FindWord(const std::string& text, CMatchedWordList& words) override;
    bool FindWildCardWords(const SWildCardPattern& pattern, CMatchedWordList& words,
                           const CNoiseWordSet& noiseWords) override;
    std::unique_ptr<ISupplementalWordIndex> Snapshot() override;
    std::shared_ptr<IDocPageIndex> GetDocPageIndex(std::uint32_t docId) override;
    std::shared_ptr<IDocVTPageIndex> GetDocVTPageIndex(std::uint32_t docId) override;
    std::shared_ptr<IDocSpeechIndex> GetDocSpeechIndex(std::uint32_t docId) override;
    std::shared_ptr<TLookupTable<SWordWheelRowEx>> GetWordWheelResultSet(std::uint32_t docId) override;
    std::shared_ptr<TLookupTable<char>> GetWordWheelNamesResultSet(std::uint32_t docId) override;

    bool IsSnapshot() const { return m_bSnapshot; }
    std::size_t GetDocumentCount() const { return m_Documents.size(); }

private:
    using DocumentMap = std::map<unsigned long, std::shared_ptr<InMemoryWordIndex::CDocWordIndex>>;

    TZFC::LMutex m_Mutex;
    DocumentMap m_Documents;
    bool m_bSnapshot = false;
};
