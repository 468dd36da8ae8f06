#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/tzfc/TzfcSync.h"
#include "platform/fs/File.h"
#include "search/DocumentsTbl.h"
#include "search/ESCResult.h"
#include "search/client/LoginLock.h"
#include "search/client/SearchClientDBDelegate.h"
#include "search/client/SearchVX.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexLookups.h"
#include "search/indexfiles/IndexRows.h"
#include "search/indexfiles/WordTextOrder.h"
#include "search/mapfile/LookupTable.h"
#include "search/query/QueryRefusal.h"
#include "search/words/NoiseWordSet.h"

class CBuildProgressWrap;
class CSearchTree;
class CWordHitList;
class IWordHits;
class CFileIndexer;
class CInMemoryWordIndex;
class ISupplementalWordIndex;
class IDocPageIndex;
class IDocSpeechIndex;
class IDocVTPageIndex;
class IModalProgressBar;
struct CSpeechLocator;
struct CVTPageLineInfo;
struct CWordLocator;
struct SIndexedWord;
struct SortedWord;
struct AlphaBeforeNumericLessThan;

// The word-index engine over one index folder: it opens the folder, builds the index of one
// document into it, hands out the tables and per-document views that the word-index pane and
// the finds read, and runs the searches.
class CSearchClient : public CSearchVX, public IVTImgCacheFileIdFinder, public IWordIndexFiles {
public:
    // The words of a build with their occurrences (CWordMap of the indexers).
    using WordMap = std::map<SortedWord, std::vector<CWordLocator>, AlphaBeforeNumericLessThan>;
    using NoiseWords = CNoiseWordSet::WordMap;

    static constexpr std::uint32_t kDefaultMaxResultRows = 100000;
    // The terms a query may hold; a longer one is refused as not well formed.
    static constexpr std::uint32_t kDefaultMaxQueryTerms = 1000;
    static constexpr std::size_t kWordIndexCacheCapacity = 5;
    // A search's rows stay in memory up to this many (the result limit, 3.2 MB) when its result
    // set has no name: no temporary file to write, map and sort.
    static constexpr std::uint32_t kInMemoryResultRows = kDefaultMaxResultRows;
    // A search's work between two reports to its sink: a few milliseconds at most.
    static constexpr std::size_t kProgressWork = 8192;
    // The most a query may cost, estimated before any occurrence is read (QueryCost): the
    // nanoseconds of its steps on the reference machine. A query estimated above it is refused as
    // not well formed, with its cause (EQueryRefusal), since its search could not answer within
    // two seconds.
    static constexpr double kMaxSearchWork = 2e9;
    // The words a query's wildcards may match in all, counted once per term: each is carried
    // through the search with its hits.
    static constexpr std::uint64_t kMaxMatchedWords = 200'000;

    // Takes the delegate; owned when `ownsDelegate`.
    CSearchClient(ISearchClientDBDelegate* delegate, bool ownsDelegate);
    ~CSearchClient() override;
    CSearchClient(const CSearchClient&) = delete;
    CSearchClient& operator=(const CSearchClient&) = delete;

    // CSearchVX
    void SetMaxResultRows(std::uint32_t maxRows) override { m_dwMaxResultRows = maxRows; }
    // The terms a query may hold (0: the default).
    void SetMaxQueryTerms(std::uint32_t maxTerms) {
        m_dwMaxQueryTerms = maxTerms ? maxTerms : kDefaultMaxQueryTerms;
    }
    std::uint32_t GetMaxQueryTerms() const { return m_dwMaxQueryTerms; }
    // The work bound of the estimate (nanoseconds; 0: kMaxSearchWork). The benchmark lifts it to
    // time the queries the estimate refuses.
    void SetMaxSearchWork(double work) { m_dMaxSearchWork = work > 0 ? work : kMaxSearchWork; }
    // What the last search was estimated to cost (nanoseconds; QueryCost), also when it was
    // refused for it; 0 when it ended before its words were looked up. For the benchmark.
    double GetSearchEstimate() const { return m_dSearchEstimate; }
    // Why the last search was refused as not well formed, for the user ("A search can hold at
    // most 1,000 terms."); empty when it was not refused (a plain syntax error included).
    std::string GetSearchRefusal() const { return QueryRefusalMessage(m_eRefusal, m_dwMaxQueryTerms); }
    std::string GetRootFolder(std::string& out) override;
    void SetDocType(NDocumentsTbl::EDocType type) override;
    void SetFileIndexer(const std::shared_ptr<CFileIndexer>& indexer) override;
    void ResetFileIndexer() override;
    std::shared_ptr<CFileIndexer>& GetFileIndexer(std::shared_ptr<CFileIndexer>& out,
                                                  NDocumentsTbl::EDocType type) override;
    void SetCaseInsensitiveOrder(bool caseInsensitive) override { m_bCaseInsensitiveOrder = caseInsensitive; }
    void SetSearchOption(int option) override { m_nSearchOption = option; }

    // The search (SearchClientSearch.cpp in search/query).
    ESCResult Search(const std::string& query, TLookupTable<SResultSetRow>* resultSet,
                     const unsigned long* docIds, unsigned long docCount, IModalProgressBar* progress,
                     unsigned long flags) override;
    ESCResult GetWordWheel(NDocumentsTbl::EDocType type, std::uint32_t docKey,
                           std::shared_ptr<TLookupTable<SWordWheelRowEx>>& wheel,
                           std::shared_ptr<TLookupTable<char>>& names, bool copyToHeap) override;
    ESCResult GetHitContext(const SResultSetRow& row, std::uint32_t& start, std::uint32_t& end) override;
    using SearchNodes = std::vector<std::unique_ptr<CSearchTree>>;
    using DocIdSet = std::unordered_set<std::uint32_t>;
    std::string NormalizeQuery(const std::string& query);
    virtual ESCResult ParseTerms(const std::string& query, SearchNodes& nodes);
    virtual CSearchTree* BuildSearchTree(SearchNodes& nodes);
    ESCResult SearchInt(const std::string& query, CWordHitList& hits, const unsigned long* docIds,
                        unsigned long docCount, unsigned long flags);
    virtual ESCResult GetDocList(const unsigned long* docIds, unsigned long docCount, unsigned long flags);
    virtual ESCResult FindWordIds(CSearchTree* root);
    virtual ESCResult FindRanges(CSearchTree* root, CWordHitList& hits);
    virtual ESCResult EvaluateNode(CSearchTree* node, CWordHitList& out);
    virtual void CollectTermHits(CSearchTree* term, CWordHitList& out);
    virtual void CollectTermHitsInDocs(CSearchTree* term, CWordHitList& out);
    virtual void CombineOr(CWordHitList& out, const CWordHitList& left, const CWordHitList& right);
    virtual void CombineAnd(CWordHitList& out, const CWordHitList& left, const CWordHitList& right);
    // A chain of ORs or of ANDs over all its operands at once (each hit read once).
    void CombineAllOr(CWordHitList& out, const std::vector<std::unique_ptr<CWordHitList>>& operands);
    void CombineAllAnd(CWordHitList& out, const std::vector<std::unique_ptr<CWordHitList>>& operands);
    virtual void IntersectByDocument(CWordHitList& outLeft, CWordHitList& outRight, const CWordHitList& left,
                                     const CWordHitList& right);
    virtual void CombineButNot(CWordHitList& out, const CWordHitList& left, const CWordHitList& right);
    virtual void CombineNear(CWordHitList& out, const CWordHitList& left, const CWordHitList& right,
                             int distance, bool ordered);
    // From an occurrence of a range of one side, adds the neighbouring words of a phrase.
    void ExtendPhraseChain(const CWordHitList& side, std::size_t rangeIndex, std::uint32_t occurrence,
                           bool toTheRight, CWordHitList& out);
    // 1 within, 0 not, 46 without the document's word wheel.
    virtual int IsWithin(const SWordIndexRow& a, const SWordIndexRow& b, int distance);
    virtual ESCResult CollectWordRows(const SWordIndexRow& a, const SWordIndexRow& b,
                                      std::vector<SWordWheelRowEx>& rows);
    // 1 within, 0 not, -1 when a or b is not among the rows.
    virtual int CompareWordRanks(const std::vector<SWordWheelRowEx>& rows, const SWordIndexRow& a,
                                 const SWordIndexRow& b, int distance);
    // 1 when fewer than `distance` words lie between, 0 not, 46 without the word wheel.
    virtual int CountWordsBetween(const SWordIndexRow& a, const SWordIndexRow& b, int distance);
    virtual ESCResult WriteResultSet(CWordHitList& hits, TLookupTable<SResultSetRow>* resultSet);
    virtual ESCResult WriteScore(TLookupTable<SResultSetRow>* resultSet);

    // IVTImgCacheFileIdFinder: word id / 256 + 1.
    std::uint32_t GetFileId(std::uint32_t wordId) override;

    // IWordIndexFiles
    const SLookWordRow* GetLookWordRow(std::uint32_t index) override;
    // The id of a word of the main index ("looktext.idx" searched with `order`), or nullopt.
    std::optional<std::uint32_t> LookUpWordId(const std::string& text, const WordTextOrder& order);
    // The ids of a word of the main index and of the words that are it followed by one of `tails`
    // (WordIndexLookup::FindWordIds); the same tails for every call of a client.
    std::vector<std::uint32_t> LookUpWordIds(const std::string& text, const WordTextOrder& order,
                                             const WordIndexLookup::WordTails& tails);
    std::shared_ptr<TLookupTable<SWordIndexRow>>& GetWordIndexFile(
        std::shared_ptr<TLookupTable<SWordIndexRow>>& out, std::uint32_t wordId) override;
    const SLookDocIdRow* GetLookDocRow(std::uint32_t index) override;

    // Opens the index folder (the root; a separator is added when missing): catalogue, version,
    // build numbers, "WordsPerFile.xml", the login lock, the noise-word file, the supplemental
    // index. 0, the catalogue's result, 37/38 for the version or 34 without the login lock.
    virtual ESCResult Open(const std::string& folder, int connection, const char* noiseWordFile);
    // A flag that, once set, stops the builds of this client at their next progress step
    // (ESCR_CANCELLED); null for none. The caller keeps it alive while a build runs.
    void SetBuildCancel(const std::atomic<bool>* cancel) { m_pBuildCancel = cancel; }
    // Builds the index of one document (id 1) into the active build and wheel folders.
    virtual ESCResult BuildDocumentIndex(const std::string& path, NDocumentsTbl::EDocType kind,
                                         const NoiseWords& noise, bool keep);
    virtual ESCResult ReadBuildNumbers();
    virtual ESCResult CheckVersion();
    virtual std::uint32_t GetMaxDocId();

    // Settings of the search back to their defaults, open tables and the ".wix" cache forgotten.
    void ResetSearchState();
    // Opens the search's tables that are not open yet and renews the supplemental snapshot. 0.
    ESCResult InitSearch();
    // Makes now what the searches derive from the index rather than at the first search: the
    // tables of InitSearch, each document's check of its line rows (a transcript's) and its
    // word-wheel rows sorted by location. Kept, like the tables, until CloseSearch; called when
    // an index is opened for searching.
    void PrepareSearch();
    // Closes the search's tables, drops the document filter and the ".wix" cache.
    void CloseSearch();

    // Per-document views over the open tables (after InitSearch); empty when the document has
    // no row.
    std::shared_ptr<IDocPageIndex> GetDocPageIndex(std::uint32_t docId);
    std::shared_ptr<IDocSpeechIndex> GetDocSpeechIndex(std::uint32_t docId);
    std::shared_ptr<IDocVTPageIndex> GetDocVTPageIndex(std::uint32_t docId);
    // A document's word-wheel rows (".idz"; a legacy ".idx" is converted once) and its word list
    // (".wrd"); empty when they cannot be had.
    std::shared_ptr<TLookupTable<SWordWheelRowEx>> GetWordWheelResultSet(std::uint32_t docId,
                                                                         bool copyToHeap);
    std::shared_ptr<TLookupTable<char>> GetWordWheelNamesResultSet(std::uint32_t docId, bool copyToHeap);

    // State that tests and the word-index manager read.
    bool IsOpen() const { return m_nOpen == 1; }
    // The words per ".wir" file of the folder's settings file, read on the first call.
    std::uint32_t GetWordsPerRawFile() const;
    const std::string& GetBuildFolder() const { return m_strBuildFolder; }
    const std::string& GetWheelFolder() const { return m_strWheelFolder; }
    std::uint32_t GetMaxResultRows() const { return m_dwMaxResultRows; }
    int GetSearchOption() const { return m_nSearchOption; }
    bool GetCaseInsensitiveOrder() const { return m_bCaseInsensitiveOrder; }
    CNoiseWordSet& GetNoiseWordSet() { return m_NoiseWords; }
    // The file numbers of the ".wix" cache, ascending.
    std::vector<std::uint32_t> GetCachedWordIndexFiles() const;
    ISearchClientDBDelegate* GetDelegate() const { return m_pDelegate; }

private:
    using WixTable = TLookupTable<SWordIndexRow>;
    // A ".wix" table of which only the runs of the words asked for are read: the block has the
    // file's size, and a word's rows are read into their place when the word is first asked for.
    struct WixRunsTable : WixTable {
        std::vector<bool> wordsRead = std::vector<bool>(WordIndexFolder::kWordsPerWixFile, false);
    };

    // Holds the search lock for a scope.
    class LockScope {
    public:
        explicit LockScope(TZFC::LMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
        ~LockScope() { m_mutex.Unlock(); }
        LockScope(const LockScope&) = delete;
        LockScope& operator=(const LockScope&) = delete;

    private:
        TZFC::LMutex& m_mutex;
    };

    // Build steps (SearchClientBuild.cpp).
    bool ResizeDocLookups(TLookupTable<SLookSpeechRow>& speech, TLookupTable<SLookPageRow>& page,
                          TLookupTable<SLookPageRow>& vtPage, TLookupTable<SLookDocIdRow>& docs);
    bool StoreFileIndex(const std::vector<SIndexedWord>& words, const std::vector<CSpeechLocator>& speeches,
                        TLookupTable<SLookSpeechRow>& lookSpeech, const std::vector<std::uint32_t>& pages,
                        const std::vector<CVTPageLineInfo>& vtLines, TLookupTable<SLookPageRow>& lookPage,
                        TLookupTable<SLookPageRow>& vtLookPage, std::uint32_t docId, std::uint32_t localId,
                        NDocumentsTbl::EDocType kind, const NoiseWords& noise);
    bool WriteIndexFiles(const std::vector<SIndexedWord>& words, std::uint32_t docId, std::uint32_t localId,
                         NDocumentsTbl::EDocType kind, const NoiseWords& noise);
    bool MergeTextWordFiles();
    bool WriteSpeechIndexFiles(const std::vector<CSpeechLocator>& speeches,
                               TLookupTable<SLookSpeechRow>& lookSpeech, std::uint32_t docId);
    bool WritePageIndexFiles(const std::vector<std::uint32_t>& pages, TLookupTable<SLookPageRow>& lookPage,
                             std::uint32_t docId);
    bool WriteVTPageIndexFiles(const std::vector<CVTPageLineInfo>& lines,
                               TLookupTable<SLookPageRow>& vtLookPage, std::uint32_t docId);
    bool ResizeWordLookup(TLookupTable<SLookWordRow>& lookWord);
    ESCResult MergeIndexFiles(TLookupTable<SLookWordRow>& lookWord);
    // Runs the indexer of the kind over the file; the indexer is left in `indexer`.
    ESCResult IndexContent(const std::string& path, NDocumentsTbl::EDocType kind, bool keep,
                           std::shared_ptr<CFileIndexer>& indexer);

    void TrimWordIndexCache();
    // Reports the running search's steps to its sink: false once the sink has cancelled it.
    bool SearchGoesOn();
    // Counts `units` of the running search's work (a row read, an occurrence tested, a word
    // walked) and asks the sink whether to go on every kProgressWork units, so that a long step
    // reports at a steady pace; false once the search is cancelled.
    bool SearchWork(std::size_t units) {
        m_nSearchWork += units;
        if (m_nSearchWork < m_nNextReport) return !m_bSearchCancelled;
        m_nNextReport = m_nSearchWork + kProgressWork;
        return SearchGoesOn();
    }
    // Asks the sink now whether to go on (at the end of a phase of a step); false once the search
    // is cancelled.
    bool SearchReport() {
        m_nNextReport = m_nSearchWork;
        return SearchWork(0);
    }
    struct WheelPoints;
    // Search steps (SearchClientSearch.cpp).
    // The right-hand occurrences of a proximity step in one document: in list order (range,
    // then occurrence) and, as positions in that order, sorted by location point.
    struct NearCandidate {
        SWordIndexRow row;
        std::uint32_t range;
        std::uint32_t index;
    };
    struct NearCandidates {
        std::vector<NearCandidate> inOrder;
        std::vector<std::uint32_t> byPoint;
        // the candidates' points in byPoint's order: searched without reaching into inOrder
        std::vector<std::uint32_t> sortedPoints;
        // The sorted wheel row found for the left occurrence before.
        std::uint32_t finger = 0;
        // The left occurrences' word and where they were found among its rows of the wheel
        // (WheelPoints::wordRows), walked along as they come in location order.
        std::uint32_t fingerWord = UINT32_MAX;
        std::uint32_t wordFinger = 0;
        // With `ranked`, every candidate's row in the document's sorted wheel is known and is
        // the first at its point, and every row's rank is its position (a transcript's wheel):
        // sortedRows holds those rows in byPoint's order, and the candidates within a distance
        // of an occurrence are a run of them.
        const WheelPoints* wheel = nullptr;
        bool ranked = false;
        std::vector<std::uint32_t> sortedRows;
        // suffixFirst[j]: the smallest list position among byPoint[j..]; made when asked for
        std::vector<std::uint32_t> suffixFirst;
    };
    // The first candidate in list order that passes CombineNear's order and distance tests with a.
    // A side's occurrences by document.
    using SideCandidates = std::unordered_map<std::uint32_t, NearCandidates>;
    // Gathers the occurrences of a side's ranges by document (counted as work); false when the
    // search was cancelled meanwhile.
    // With `ranks`, each candidate's row in its document's sorted wheel is found too
    // (NearCandidates::ranked).
    bool GatherCandidates(const CWordHitList& side, SideCandidates& out, bool ranks = false);
    void RankCandidates(const CWordHitList& side, std::uint32_t docId, NearCandidates& document);
    // The rows of a document's word wheel around occurrence a that IsWithin(a, b, distance) can
    // answer yes for: every b within lies between lowPoint and highPoint, and Within(b) gives
    // IsWithin's answer for such a b. Made only for an occurrence that is not an OCR one in a
    // document whose reading order follows the location point (a transcript's).
    struct NearWindow {
        const WheelPoints* wheel = nullptr;
        std::uint32_t docId = 0;
        std::uint32_t point = 0;
        std::uint32_t count = 0;
        std::uint32_t rowA = 0;
        long long rankA = 0;
        int distance = 0;
        long long wanted = 1;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::uint32_t lowPoint = 0;
        std::uint32_t highPoint = 0;
        // the document has no word wheel: nothing is within
        bool noWheel = false;
    };
    // False when a has no such window (IsWithin is then asked pair by pair). `finger` is the
    // row found for the occurrence before, kept by the caller for its next occurrence.
    // `words`, when given, holds a's word id and its finger among that word's wheel rows.
    struct WordFinger {
        std::uint32_t wordId;
        std::uint32_t* next;
    };
    bool OpenNearWindow(const SWordIndexRow& a, std::uint32_t& finger, int distance, NearWindow& window,
                        const WordFinger* word = nullptr);
    bool WithinWindow(const NearWindow& window, const SWordIndexRow& b);
    const NearCandidate* FindNearMatch(const SWordIndexRow& a, NearCandidates& document, int distance,
                                       bool ordered, std::uint32_t wordOfA = UINT32_MAX);
    // ExtendPhraseChain through the side's occurrences gathered by document: only those inside
    // each occurrence's window are tested, in list order, with the same rows as testing all.
    void ExtendPhraseChainIn(const CWordHitList& side, SideCandidates& candidates,
                             const std::vector<std::uint32_t>& rangeWords, std::size_t rangeIndex,
                             std::uint32_t occurrence, bool toTheRight, CWordHitList& out);
    bool HoldProximityWheel(std::uint32_t docId);
    // The document's word-wheel rows sorted by location, made once and kept until CloseSearch;
    // null without a wheel.
    const std::vector<SWordWheelRowEx>* SortedWheelRows(std::uint32_t docId);
    // The word-wheel rows of the documents of the search's filter: the words of their reading order.
    std::uint64_t RankedWordsSearched();
    // The form of the words the open index holds, which a query's terms take: that of its
    // documents' kind (transcripts, OCR images or native documents); the transcripts' when the
    // index holds no document or documents of several kinds. 0 transcript, 1 OCR, 2 document.
    int IndexWordForm();
    struct LineRowsCheck;
    // The document's rows in "page.idx" (`rows`, `count`) and whether they rise strictly, checked
    // once until CloseSearch; null when the document has no valid range there.
    const LineRowsCheck* CheckedLineRows(std::uint32_t docId, const SPageIndexRow*& rows,
                                         std::uint32_t& count);
    // The line index of the document whose rows WriteResultSet writes.
    struct ContextLines {
        bool held = false;
        std::uint32_t docId = 0;
        std::unique_ptr<IDocPageIndex> ascending;
        std::shared_ptr<IDocPageIndex> view;
        // the context of the line found last through `ascending` (its key: the point without
        // its low byte); the words of one match mostly share a line
        bool lineHeld = false;
        std::uint32_t lineKey = 0;
        std::uint32_t lineStart = 0;
        std::uint32_t lineEnd = 0;
    };
    void TranscriptContext(const SResultSetRow& row, ContextLines& lines, std::uint32_t& start,
                           std::uint32_t& end);
    // GetHitContext over the tables already open.
    ESCResult ContextOfHit(const SResultSetRow& row, std::uint32_t& start, std::uint32_t& end);

    // 1. words per ".wir" file, as "WordsPerFile.xml" gives it; a build keeps its references in
    // memory and writes no ".wir" file
    mutable std::uint32_t m_dwWordsPerRawFile = 16;
    mutable bool m_bWordsPerFileRead = false;
    void WriteDefaultWordsPerFile() const;
    // 2. guards the open tables of the search; re-entrant
    TZFC::LMutex m_SearchLock;
    // 3.-4. the active build and its folders (each ending with the separator)
    std::uint32_t m_dwBuildNumber = 0;
    std::uint32_t m_dwWheelNumber = 0;
    std::string m_strRootFolder;
    std::string m_strBuildFolder;
    std::string m_strWheelFolder;
    // 5.-6.
    std::unique_ptr<CLoginLock> m_pLoginLock;
    int m_nOpen = 0;
    // 7.
    int m_nSearchOption = 0;
    // 8.
    bool m_bOwnsDelegate = false;
    ISearchClientDBDelegate* m_pDelegate = nullptr;
    // 9. word-wheel rows per document for the proximity steps, kept until CloseSearch
    std::map<std::uint32_t, std::vector<SWordWheelRowEx>> m_ProximityCache;
    // per document, whether its line rows in "page.idx" rise strictly; kept until CloseSearch
    // and, when they do, where each page's rows start (HitContext::AscendingLines::PageStarts)
    struct LineRowsCheck {
        bool rising = false;
        std::vector<std::uint32_t> pageStarts;
    };
    std::map<std::uint32_t, LineRowsCheck> m_AscendingLines;
    // per document of the proximity cache: its rows' points and ranks in arrays of their own
    // (small to walk), whether the ranks grow with the location point, and whether no row is an
    // OCR row (a row is then found by its point alone)
    struct WheelPoints {
        std::vector<std::uint32_t> points;
        // empty when every row's rank is its position here (a transcript's wheel): no array to
        // read then
        std::vector<std::uint32_t> ranks;
        // every kSampleStride-th point: a search looks here first and then inside one stride of
        // `points`, touching a few cache lines instead of one per halving of the whole array
        static constexpr std::uint32_t kSampleStride = 64;
        std::vector<std::uint32_t> samples;
        bool rankFollowsPoint = false;
        bool plainRows = false;
        // The rows of each word, ascending: wordRows[wordStarts[w] .. wordStarts[w + 1]) are the
        // positions in `points` of word w's rows; empty when the word ids are too sparse to
        // index. An occurrence of a known word is found here by walking along its word's rows.
        std::vector<std::uint32_t> wordStarts;
        std::vector<std::uint32_t> wordRows;
        // the points of wordRows' rows, beside them: walking a word's rows reads two arrays
        // front to back instead of reaching into `points` at every step
        std::vector<std::uint32_t> wordPoints;
        // set in a wordRows entry whose row follows another row at the same point
        static constexpr std::uint32_t kNotFirstAtPoint = 0x80000000u;
        // the searches that ranked candidates in this document (counted once per search), the
        // last of them by its serial number: the word rows are made at the second
        std::uint32_t searches = 0;
        std::uint64_t lastSearch = 0;
        // The first row at an occurrence of `wordId` at `point`, found from `next` (a position
        // among the word's rows, moved along); count when it cannot be told this way.
        std::uint32_t WordRowAt(std::uint32_t wordId, std::uint32_t point, std::uint32_t& next) const;
        // The first row from `from` on whose point is at least `point` (rows.size() when none).
        std::uint32_t LowerBound(std::uint32_t from, std::uint32_t point) const;
    };
    std::map<std::uint32_t, WheelPoints> m_WheelPoints;
    // numbers the searches (SearchInt), so that a document's wheel tells one search from the next
    std::uint64_t m_nSearchSerial = 0;
    void MakeWordRows(WheelPoints& wheel, const std::vector<SWordWheelRowEx>& rows);
    // Whether sorted row k of a document's wheel is the occurrence (isRowOf), reading the row
    // itself only for OCR rows.
    static bool IsWheelRowAt(const WheelPoints& wheel, const std::vector<SWordWheelRowEx>& rows,
                             std::uint32_t k, const SWordIndexRow& occurrence);
    // 10. where a build writes (the active folders in this system)
    std::uint32_t m_dwNewBuildNumber = 0;
    std::uint32_t m_dwNewWheelNumber = 0;
    std::string m_strNewBuildFolder;
    std::string m_strNewWheelFolder;
    // 10a. what a build keeps between its steps instead of scratch files: the texts of the words
    // new to the folder with their text-lookup rows, and every reference with its word id, until
    // the merges write them into the index files
    struct BuildScratch {
        std::string newText;
        std::vector<SLookTextRow> newLookText;
        // every reference and, at the same position, its word id: the references of words
        // taken in rising id order already lie as the ".wix" files want them
        std::vector<SWordIndexRow> references;
        std::vector<std::uint32_t> referenceWords;
    };
    BuildScratch m_BuildScratch;
    // 11.
    CBuildProgressWrap* m_pBuildProgress = nullptr;
    const std::atomic<bool>* m_pBuildCancel = nullptr;
    IModalProgressBar* m_pProgressBar = nullptr;
    // the running search's steps done and in all, and whether its sink cancelled it
    std::size_t m_nSearchStepsDone = 0;
    std::size_t m_nSearchSteps = 0;
    bool m_bSearchCancelled = false;
    // the running search's work counted by SearchWork and when it next asks the sink
    std::size_t m_nSearchWork = 0;
    std::size_t m_nNextReport = 0;
    // why the last search was refused (none when it was not), and what it was estimated to cost
    EQueryRefusal m_eRefusal = EQueryRefusal::None;
    // the word form the last query's terms took (IndexWordForm)
    int m_nQueryWordForm = 0;
    double m_dSearchEstimate = 0;
    // 12. search settings
    std::uint32_t m_dwMaxDocId = 0;
    int m_nContextWindow[2] = {1, 0};
    // lines of a transcript hit's context and of a native document hit's context
    std::uint32_t m_dwContextLines = 5;
    std::uint32_t m_dwDocContextLines = 5;
    // 13.
    std::uint32_t m_dwMaxResultRows = kDefaultMaxResultRows;
    std::uint32_t m_dwMaxQueryTerms = kDefaultMaxQueryTerms;
    double m_dMaxSearchWork = kMaxSearchWork;
    // 14. the document filter and the tables of InitSearch
    std::unique_ptr<std::unordered_set<std::uint32_t>> m_pDocFilter;
    std::unique_ptr<TLookupTable<SSpeechIndexRow>> m_pSpeechTable;
    std::unique_ptr<TLookupTable<SPageIndexRow>> m_pPageTable;
    std::unique_ptr<TLookupTable<SVTPageIndexRow>> m_pVTPageTable;
    std::unique_ptr<TLookupTable<SLookWordRow>> m_pLookWordTable;
    std::unique_ptr<TLookupTable<SLookSpeechRow>> m_pLookSpeechTable;
    std::unique_ptr<TLookupTable<SLookPageRow>> m_pLookPageTable;
    std::unique_ptr<TLookupTable<SLookPageRow>> m_pVTLookPageTable;
    std::unique_ptr<TLookupTable<SLookDocIdRow>> m_pLookDocTable;
    std::unique_ptr<TLookupTable<SLookTextRow>> m_pLookTextTable;
    std::unique_ptr<TLookupTable<char>> m_pTextTable;
    // 15.
    CNoiseWordSet m_NoiseWords;
    // 16. never set in this system
    std::shared_ptr<void> m_pSearchHook;
    // 17.-18.
    std::shared_ptr<CInMemoryWordIndex> m_pSupplementalWordIndex;
    std::shared_ptr<ISupplementalWordIndex> m_pSupplementalWordIndexSnapshot;
    // 19. open ".wix" tables by file number, their last-use stamps
    std::unordered_map<std::uint32_t, std::shared_ptr<WixRunsTable>> m_WordIndexFiles;
    // the ".wix" file whose runs were read last, kept open for the next word of the same file
    plat::fs::File m_WixReader;
    std::uint32_t m_dwWixReaderFile = 0;
    bool ReadWordRun(WixRunsTable& table, std::uint32_t fileNumber, std::uint32_t wordId);
    std::unordered_map<std::uint32_t, std::uint32_t> m_WordIndexStamps;
    std::uint32_t m_dwWordIndexUse = 0;
    std::size_t m_nWordIndexCapacity = kWordIndexCacheCapacity;
    // a search is running: the cache is trimmed when it ends
    bool m_bSearchRunning = false;
    // Words looked up in the files before their tables were read (key: the order's letter and
    // the word), and "lookword.idx" rows read one by one; both kept until CloseSearch.
    static constexpr std::size_t kLookWordRowsReadAlone = 64;
    std::unordered_map<std::string, std::optional<std::uint32_t>> m_WordIdsFound;
    std::unordered_map<std::string, std::vector<std::uint32_t>> m_WordIdsWithTailsFound;
    template <typename Found, typename InTables, typename ByReads>
    Found LookUpInWordTables(const std::string& key, std::unordered_map<std::string, Found>& found,
                             const InTables& inTables, const ByReads& byReads);
    std::unordered_map<std::uint32_t, std::optional<SLookWordRow>> m_LookWordRowsRead;
    // the word-wheel table that the proximity steps hold, and its document
    std::shared_ptr<TLookupTable<SWordWheelRowEx>> m_pProximityWheel;
    std::uint32_t m_dwProximityWheelDoc = 0;
    // 20.-21.
    std::shared_ptr<CFileIndexer> m_pFileIndexer;
    bool m_bCaseInsensitiveOrder = false;
};

// Creates a client with its own default delegate and opens it on the folder; on 0 the client is
// stored in `client`, otherwise `client` is left as it was. The result of Open.
ESCResult CreateSearchClient(const std::string& folder, std::shared_ptr<CSearchVX>& client, int connection,
                             const char* noiseWordFile);
// Builds the document's index through the client (5 when it is not a CSearchClient).
ESCResult BuildSearchIndex(const std::shared_ptr<CSearchVX>& client, const std::string& path,
                           NDocumentsTbl::EDocType kind, const CNoiseWordSet::WordMap& noise, bool keep);
