#pragma once
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "search/client/SearchVX.h"
#include "search/indexfiles/IndexRows.h"
#include "search/mapfile/LookupTable.h"

class IWordHits;
class CMainHitRangeRow;
struct SingleHitPool;

// A set of document ids (the search's document filter and the operators' sets).
using CDocIdSet = std::unordered_set<std::uint32_t>;

// The hit ranges of a search in order. Remembers which single rows it holds, so that adding a
// single occurrence is tested in constant time however long the list grows.
class CWordHitList {
public:
    using Items = std::vector<std::shared_ptr<IWordHits>>;

    void Add(std::shared_ptr<IWordHits> hits);
    // Appends the one-row range of `from`'s word at that row, reading `from`'s table. Its room
    // comes from a pool of the list, in blocks, instead of one allocation per hit; the pool
    // lives while any of its ranges is held.
    void AddSingle(const CMainHitRangeRow& from, std::uint32_t row);
    // AddSingle unless the list holds a range of the word that starts at that row (then false).
    bool AddSingleIfNew(const CMainHitRangeRow& from, std::uint32_t row);
    // Whether the list holds a range of the word that starts at that row.
    bool HoldsRangeAt(std::uint32_t wordId, std::uint32_t firstRow) const;
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const std::shared_ptr<IWordHits>& operator[](std::size_t i) const { return m_items[i]; }
    Items::const_iterator begin() const { return m_items.begin(); }
    Items::const_iterator end() const { return m_items.end(); }
    void clear();

private:
    void RememberStart(std::uint64_t key);
    // RememberStart; false when the key was held already.
    bool RememberNewStart(std::uint64_t key);
    void PlaceSingle(const CMainHitRangeRow& from, std::uint32_t row);

    Items m_items;
    // The starts (word id << 32 | first row) of the ranges held, in an open-addressing table
    // kept at most half full; kNoStart marks a free slot, and the key equal to it is a flag.
    static constexpr std::uint64_t kNoStart = ~std::uint64_t{0};
    std::vector<std::uint64_t> m_starts;
    std::size_t m_nStarts = 0;
    bool m_bHoldsNoStartKey = false;
    std::shared_ptr<SingleHitPool> m_pSinglePool;
};

// A run of consecutive rows of one word's reference table (".wix"): a term's occurrences, or
// the part of them that an operator kept.
class IWordHits {
public:
    // Appends the runs of this range's rows whose document passes: in the filter and, when a
    // second set is given, in it (exclude false) or not in it (exclude true).
    virtual void FilterByDocs(const CDocIdSet& filter, CWordHitList& out, IWordIndexFiles& files,
                              const CDocIdSet* second, bool exclude) = 0;
    // Inserts the document id of every row of the range.
    virtual void CollectDocs(CDocIdSet& docs, IWordIndexFiles& files) = 0;
    virtual std::uint32_t GetCount() = 0;
    // Fills a result row (context fields 0) for occurrence i; a row whose reference or document
    // cannot be read is logged and left with zeros from field 4 on. False in that case.
    virtual bool GetHitResultAt(std::uint32_t i, SResultSetRow& row, std::uint32_t& localDocId,
                                IWordIndexFiles& files) = 0;
    // Copies the reference of occurrence i; all zero when it does not exist (then false).
    virtual bool GetIndexRowAt(std::uint32_t i, SWordIndexRow& row, IWordIndexFiles& files) = 0;
    // Appends a one-row range for occurrence i unless the list holds one already (then false).
    virtual bool AddSingleHit(std::uint32_t i, CWordHitList& out) = 0;
    virtual bool IsSameWord(const IWordHits& other) const = 0;
    virtual ~IWordHits() = default;
};

// A word that a query term matched, able to give its references.
class ILocatableWord {
public:
    // The word's whole run of references; empty when the word has no lookup row.
    virtual std::shared_ptr<IWordHits> GetHits(IWordIndexFiles& files) = 0;
    // Appends the runs of the word's references whose document is in the set.
    virtual void GetHitsInDocs(const CDocIdSet& docs, CWordHitList& out, IWordIndexFiles& files) = 0;
    virtual ~ILocatableWord() = default;
};

// A word of the main index ("looktext.idx"), by its id.
class CMainLocatableWord : public ILocatableWord {
public:
    explicit CMainLocatableWord(std::uint32_t wordId) : m_dwWordId(wordId) {}
    std::shared_ptr<IWordHits> GetHits(IWordIndexFiles& files) override;
    void GetHitsInDocs(const CDocIdSet& docs, CWordHitList& out, IWordIndexFiles& files) override;
    std::uint32_t GetWordId() const { return m_dwWordId; }

private:
    std::uint32_t m_dwWordId;
};

// Rows first..last (inclusive) of a word's ".wix" table; last = first - 1 holds no row.
class CMainHitRangeRow : public IWordHits {
public:
    CMainHitRangeRow(std::uint32_t wordId, std::uint32_t first, std::uint32_t last)
        : m_dwWordId(wordId), m_dwFirst(first), m_dwLast(last) {}

    void FilterByDocs(const CDocIdSet& filter, CWordHitList& out, IWordIndexFiles& files,
                      const CDocIdSet* second, bool exclude) override;
    void CollectDocs(CDocIdSet& docs, IWordIndexFiles& files) override;
    std::uint32_t GetCount() override;
    bool GetHitResultAt(std::uint32_t i, SResultSetRow& row, std::uint32_t& localDocId,
                        IWordIndexFiles& files) override;
    bool GetIndexRowAt(std::uint32_t i, SWordIndexRow& row, IWordIndexFiles& files) override;
    bool AddSingleHit(std::uint32_t i, CWordHitList& out) override;
    bool IsSameWord(const IWordHits& other) const override;

    std::uint32_t GetWordId() const { return m_dwWordId; }
    std::uint32_t GetFirst() const { return m_dwFirst; }
    std::uint32_t GetLast() const { return m_dwLast; }

private:
    friend class CWordHitList;
    // The word's reference table, asked of `files` once and kept while the range lives.
    TLookupTable<SWordIndexRow>* Table(IWordIndexFiles& files);
    bool ReadReference(IWordIndexFiles& files, std::uint32_t i, SWordIndexRow& out);

    std::uint32_t m_dwWordId;
    std::uint32_t m_dwFirst;
    std::uint32_t m_dwLast;
    IWordIndexFiles* m_pTableFiles = nullptr;
    // The table read; held by m_pTable, or for a single hit by the pool it lives in.
    TLookupTable<SWordIndexRow>* m_pTableRows = nullptr;
    std::shared_ptr<TLookupTable<SWordIndexRow>> m_pTable;
};

// The single hits of a hit list: in chunks that never move, so that a hit is one slot and no
// allocation of its own, with the tables they read held once for all of them.
struct SingleHitPool {
    std::vector<std::vector<CMainHitRangeRow>> chunks;
    std::vector<std::shared_ptr<TLookupTable<SWordIndexRow>>> tables;
    // the tables held last, looked at before another is held
    const TLookupTable<SWordIndexRow>* recent[4] = {};
    std::size_t nextRecent = 0;
};

namespace WordHits {
// The run rule over rows first..last of the word's table: consecutive rows whose document
// passes become one range. Stops at the first row the table cannot supply.
void AppendRuns(std::uint32_t wordId, std::uint32_t first, std::uint32_t last, const CDocIdSet& filter,
                const CDocIdSet* second, bool exclude, CWordHitList& out, IWordIndexFiles& files);
}  // namespace WordHits
