#include "search/client/SearchClient.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>
#include <new>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/fs/FileSystem.h"
#include "platform/sys/LastError.h"
#include "search/build/BufferedFile.h"
#include "search/build/WordWheelFileWriter.h"
#include "search/indexers/BuildProgressWrap.h"
#include "search/indexers/FileIndexer.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexLookups.h"
#include "search/locations/MainDocLocationIndex.h"
#include "search/mapfile/DeferredTable.h"
#include "search/supplemental/InMemoryWordIndex.h"

namespace {

constexpr const char* kSource = "SearchClient";
constexpr const char* kWordsPerFileDefault =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><WordsPerFile><RAW>16</RAW></WordsPerFile>";

bool logging(int level) {
    const CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(level);
}

std::string errnoText(int err) {
    return plat::sys::errorText(plat::sys::errorFromErrno(err));
}

// The unsigned 32-bit number of a text of decimal digits (blanks around allowed); nullopt for
// anything else, an empty text or a value past 32 bits.
bool parseUnsigned(const std::string& text, std::uint32_t& value) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (begin == end) return false;
    std::uint64_t number = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + static_cast<unsigned>(text[i] - '0');
        if (number > std::numeric_limits<std::uint32_t>::max()) return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

// Whether a table that did not open is an existing empty file: a document without rows (all its
// words noise words), which reads as an empty table rather than as a missing wheel.
bool isEmptyTable(const CMemoryMapFile& table, const std::string& path) {
    plat::fs::Status status;
    return table.GetErrorClass() == 0 && plat::fs::status(path, status) == 0 && !status.isDirectory &&
           status.size == 0;
}

// The search's tables are read when a query first needs each one, not when the search is
// prepared: an exact word reads its look-ups and the line rows of its hits, not the paragraphs or
// the document-view pages, and an index opened but never searched reads nothing.
template <typename Row>
void openSearchTable(std::unique_ptr<TLookupTable<Row>>& table, const std::string& folder, const char* name,
                     const char* missingLine) {
    // Every search asks: the path is made only for a table not yet open.
    if (table) return;
    table = std::make_unique<TDeferredTable<Row>>(folder + name, [missingLine] {
        if (missingLine && logging(1)) VXLogPPInfo(missingLine);
    });
}

template <typename Row>
const TDeferredTable<Row>* deferred(const std::unique_ptr<TLookupTable<Row>>& table) {
    return dynamic_cast<const TDeferredTable<Row>*>(table.get());
}

}  // namespace

CSearchClient::CSearchClient(ISearchClientDBDelegate* delegate, bool ownsDelegate)
    : m_pLoginLock(std::make_unique<CLoginLock>()), m_bOwnsDelegate(ownsDelegate), m_pDelegate(delegate) {
    ResetSearchState();
}

CSearchClient::~CSearchClient() {
    CloseSearch();
    m_pLoginLock.reset();
    if (m_bOwnsDelegate) delete m_pDelegate;
    m_pDelegate = nullptr;
}

std::string CSearchClient::GetRootFolder(std::string& out) {
    out = m_strRootFolder;
    return out;
}

void CSearchClient::SetDocType(NDocumentsTbl::EDocType type) {
    if (m_pDelegate) m_pDelegate->SetDocType(type);
}

void CSearchClient::SetFileIndexer(const std::shared_ptr<CFileIndexer>& indexer) {
    if (indexer) m_pFileIndexer = indexer;
}

void CSearchClient::ResetFileIndexer() {
    m_pFileIndexer.reset();
}

std::shared_ptr<CFileIndexer>& CSearchClient::GetFileIndexer(std::shared_ptr<CFileIndexer>& out,
                                                             NDocumentsTbl::EDocType type) {
    if (type == NDocumentsTbl::eTranscript)
        out = m_pFileIndexer;
    else
        out.reset();
    return out;
}

std::uint32_t CSearchClient::GetFileId(std::uint32_t wordId) {
    return WordIndexFolder::WixFileNumber(wordId);
}

const SLookWordRow* CSearchClient::GetLookWordRow(std::uint32_t index) {
    if (!m_pLookWordTable) return nullptr;
    // The rows of a few words are read one by one and kept until CloseSearch; a search that
    // needs more (a wildcard's words) reads the table whole.
    const TDeferredTable<SLookWordRow>* table = deferred(m_pLookWordTable);
    if (!table || table->IsLoaded() || m_LookWordRowsRead.size() >= kLookWordRowsReadAlone)
        return m_pLookWordTable->Goto(index);
    LockScope lock(m_SearchLock);
    if (const auto found = m_LookWordRowsRead.find(index); found != m_LookWordRowsRead.end())
        return found->second ? &*found->second : nullptr;
    // A file that does not open is left to the whole read, which says so in the log.
    if (!table->FileSize()) return m_pLookWordTable->Goto(index);
    std::optional<SLookWordRow> row;
    SLookWordRow read{};
    if (table->ReadAt(std::uint64_t{index} * sizeof read, &read, sizeof read) == sizeof read) row = read;
    const auto stored = m_LookWordRowsRead.emplace(index, row).first;
    return stored->second ? &*stored->second : nullptr;
}

// Once the tables are read (a wildcard walked them), a look-up is made in them. Otherwise the
// binary search reads its rows and texts from the files, some twenty small reads for the first
// search of a word instead of reading both tables whole; a word looked up once is kept until
// CloseSearch (`found`, by `key`).
template <typename Found, typename InTables, typename ByReads>
Found CSearchClient::LookUpInWordTables(const std::string& key, std::unordered_map<std::string, Found>& found,
                                        const InTables& inTables, const ByReads& byReads) {
    if (!m_pLookTextTable || !m_pTextTable) return Found{};
    LockScope lock(m_SearchLock);
    const TDeferredTable<SLookTextRow>* lookText = deferred(m_pLookTextTable);
    const TDeferredTable<char>* words = deferred(m_pTextTable);
    if (!lookText || !words || (lookText->IsLoaded() && words->IsLoaded()))
        return inTables(*m_pLookTextTable, *m_pTextTable);
    if (const auto known = found.find(key); known != found.end()) return known->second;
    const std::optional<std::uint64_t> lookTextSize = lookText->FileSize();
    const std::optional<std::uint64_t> textSize = words->FileSize();
    if (!lookTextSize || !textSize) return inTables(*m_pLookTextTable, *m_pTextTable);
    Found result = byReads(
        *lookTextSize,
        [lookText](std::uint64_t at, void* out, std::size_t n) { return lookText->ReadAt(at, out, n); },
        *textSize, [words](std::uint64_t at, void* out, std::size_t n) { return words->ReadAt(at, out, n); });
    found.emplace(key, result);
    return result;
}

std::optional<std::uint32_t> CSearchClient::LookUpWordId(const std::string& text,
                                                         const WordTextOrder& order) {
    return LookUpInWordTables((m_bCaseInsensitiveOrder ? "i" : "s") + text, m_WordIdsFound,
                              [&](TLookupTable<SLookTextRow>& lookText, const TLookupTable<char>& words) {
                                  return WordIndexLookup::FindWordId(lookText, words, text, order);
                              },
                              [&](std::uint64_t lookTextSize, const WordIndexLookup::TableReader& lookText,
                                  std::uint64_t textSize, const WordIndexLookup::TableReader& words) {
                                  return WordIndexLookup::FindWordIdByReads(lookTextSize, lookText, textSize,
                                                                            words, text, order);
                              });
}

std::vector<std::uint32_t> CSearchClient::LookUpWordIds(const std::string& text, const WordTextOrder& order,
                                                        const WordIndexLookup::WordTails& tails) {
    return LookUpInWordTables((m_bCaseInsensitiveOrder ? "i" : "s") + text, m_WordIdsWithTailsFound,
                              [&](TLookupTable<SLookTextRow>& lookText, const TLookupTable<char>& words) {
                                  return WordIndexLookup::FindWordIds(lookText, words, text, order, tails);
                              },
                              [&](std::uint64_t lookTextSize, const WordIndexLookup::TableReader& lookText,
                                  std::uint64_t textSize, const WordIndexLookup::TableReader& words) {
                                  return WordIndexLookup::FindWordIdsByReads(lookTextSize, lookText, textSize,
                                                                             words, text, order, tails);
                              });
}

const SLookDocIdRow* CSearchClient::GetLookDocRow(std::uint32_t index) {
    return m_pLookDocTable ? m_pLookDocTable->Goto(index) : nullptr;
}

std::shared_ptr<TLookupTable<SWordIndexRow>>& CSearchClient::GetWordIndexFile(
    std::shared_ptr<TLookupTable<SWordIndexRow>>& out, std::uint32_t wordId) {
    LockScope lock(m_SearchLock);
    out.reset();
    // A closed client has no build folder to read.
    if (m_nOpen != 1) return out;
    const std::uint32_t fileNumber = WordIndexFolder::WixFileNumber(wordId);
    m_WordIndexStamps[fileNumber] = ++m_dwWordIndexUse;
    std::shared_ptr<WixRunsTable> table;
    if (const auto found = m_WordIndexFiles.find(fileNumber); found == m_WordIndexFiles.end()) {
        // A file that does not open is remembered as empty, so it is not tried again while cached.
        table = std::make_shared<WixRunsTable>();
        if (!ReadWordRun(*table, fileNumber, wordId)) table.reset();
        m_WordIndexFiles[fileNumber] = table;
    } else if (found->second && !ReadWordRun(*found->second, fileNumber, wordId)) {
        found->second.reset();
    } else {
        table = found->second;
    }
    // A running search keeps every file it read until it ends: the ranges it holds keep their
    // files anyway, and a wildcard's words spread over many files would otherwise read them again
    // and again.
    if (!m_bSearchRunning) TrimWordIndexCache();
    out = table;
    return out;
}

// Reads the word's run of references into its place in the table, once; the first call for a
// table sizes its block to the file. The rows of other words stay unread: every reader of the
// table reads only the run of a word it asked the table for (GetWordIndexFile). False when the
// file does not open or cannot be read.
bool CSearchClient::ReadWordRun(WixRunsTable& table, std::uint32_t fileNumber, std::uint32_t wordId) {
    const std::uint32_t slot = wordId % WordIndexFolder::kWordsPerWixFile;
    if (table.GetData() && table.wordsRead[slot]) return true;
    if (m_dwWixReaderFile != fileNumber || !m_WixReader.isOpen()) {
        m_WixReader.close();
        m_dwWixReaderFile = fileNumber;
        const std::string path = m_strBuildFolder + WordIndexFolder::WixFileName(fileNumber);
        if (m_WixReader.open(path, plat::fs::Access::Read, plat::fs::Share::Read,
                             plat::fs::Disposition::OpenExisting) != 0)
            return false;
    }
    if (!table.GetData()) {
        std::int64_t size = 0;
        // Sizes are 32-bit; an empty file is no table.
        if (m_WixReader.size(size) != 0 || size <= 0 || size >= (std::int64_t{1} << 32)) return false;
        std::unique_ptr<unsigned char[]> block(
            new (std::nothrow) unsigned char[static_cast<std::size_t>(size)]);
        if (!block) return false;
        table.AdoptHeapData(std::move(block), static_cast<std::uint32_t>(size));
    }
    const std::uint32_t count = table.GetCount();
    if (count == 0) return true;  // shorter than a row: a table without rows
    const SLookWordRow* row = GetLookWordRow(wordId);
    std::uint32_t first = 0;
    std::uint32_t last = count - 1;
    if (row && row->first <= row->last && row->first < count) {
        first = row->first;
        // A run that reaches past the table is read up to its end, where the readers stop.
        last = std::min<std::uint32_t>(row->last, count - 1);
        table.wordsRead[slot] = true;
    } else if (row && WordIndexLookup::IsEmptyRange({row->first, row->last})) {
        // A word without references reads no row.
        table.wordsRead[slot] = true;
        return true;
    } else {
        // A word without a run in the table: whoever asks reads the table as it is, whole.
        table.wordsRead.assign(table.wordsRead.size(), true);
    }
    const std::size_t bytes = std::size_t{last - first + 1} * sizeof(SWordIndexRow);
    const std::int64_t offset = std::int64_t{first} * static_cast<std::int64_t>(sizeof(SWordIndexRow));
    std::size_t done = 0;
    auto* place = static_cast<unsigned char*>(table.GetData()) + offset;
    return m_WixReader.readAt(offset, place, bytes, done) == 0 && done == bytes;
}

void CSearchClient::TrimWordIndexCache() {
    // No file stays open between searches: a build may replace it.
    m_WixReader.close();
    while (m_WordIndexFiles.size() > m_nWordIndexCapacity && !m_WordIndexStamps.empty()) {
        auto oldest = m_WordIndexStamps.begin();
        for (auto it = m_WordIndexStamps.begin(); it != m_WordIndexStamps.end(); ++it)
            if (it->second < oldest->second) oldest = it;
        m_WordIndexFiles.erase(oldest->first);
        m_WordIndexStamps.erase(oldest);
    }
}

std::vector<std::uint32_t> CSearchClient::GetCachedWordIndexFiles() const {
    std::vector<std::uint32_t> numbers;
    for (const auto& entry : m_WordIndexFiles) numbers.push_back(entry.first);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

ESCResult CSearchClient::ReadBuildNumbers() {
    std::uint32_t third = 0;
    return m_pDelegate->GetBuildNumbers(m_dwBuildNumber, m_dwWheelNumber, third, 0);
}

ESCResult CSearchClient::CheckVersion() {
    std::uint32_t major = 0, minor = 0;
    if (const ESCResult rc = m_pDelegate->GetMajorVersion(major)) return rc;
    if (const ESCResult rc = m_pDelegate->GetMinorVersion(minor)) return rc;
    if (major <= 1 || (major == 2 && minor <= 1)) return ESCR_INDEX_TOO_OLD;
    if (major > 2 || minor > 2) return ESCR_INDEX_TOO_NEW;
    return ESCR_SUCCESS;
}

std::uint32_t CSearchClient::GetMaxDocId() {
    return m_pDelegate->GetMaxDocId();
}

void CSearchClient::WriteDefaultWordsPerFile() const {
    CBufferedFile file;
    if (file.Open(m_strRootFolder + WordIndexFolder::kWordsPerFileName, false) == 0) {
        file.Write(kWordsPerFileDefault, std::char_traits<char>::length(kWordsPerFileDefault));
        file.Close();
    }
}

std::uint32_t CSearchClient::GetWordsPerRawFile() const {
    if (m_bWordsPerFileRead) return m_dwWordsPerRawFile;
    m_bWordsPerFileRead = true;
    const std::string wordsPerFile = m_strRootFolder + WordIndexFolder::kWordsPerFileName;
    XMLDoc doc(1);
    if (!doc.Load(wordsPerFile)) {
        // A file that does not load is replaced by the default, as a missing one is.
        WriteDefaultWordsPerFile();
        return m_dwWordsPerRawFile;
    }
    std::uint32_t raw = 0;
    const XmlNodePtr node = doc.GetRootChildNode("RAW");
    if (node && parseUnsigned(XMLDoc::GetNodeText(node), raw)) {
        m_dwWordsPerRawFile = raw <= 1 ? 1 : raw;
    } else if (logging(2)) {
        // Not a case the file's writers make; the default keeps the index usable.
        VXLogPPWarn(("CSearchClient::Open - " + wordsPerFile + " holds no numeric RAW; using " +
                     std::to_string(m_dwWordsPerRawFile))
                        .c_str());
    }
    return m_dwWordsPerRawFile;
}

ESCResult CSearchClient::Open(const std::string& folder, int connection, const char* noiseWordFile) {
    m_strRootFolder = folder;
    AddTrailingBackslash(m_strRootFolder);
    if (const ESCResult rc = m_pDelegate->OpenCatalog(m_strRootFolder, connection)) return rc;
    if (const ESCResult rc = CheckVersion()) {
        m_pDelegate->OnVersionMismatch();
        return rc;
    }
    if (const ESCResult rc = ReadBuildNumbers()) return rc;
    m_strBuildFolder = WordIndexFolder::BuildFolder(m_strRootFolder, m_dwBuildNumber);
    m_strWheelFolder = WordIndexFolder::WheelFolder(m_strRootFolder, m_dwWheelNumber);
    m_dwWordsPerRawFile = WordIndexFolder::kDefaultWordsPerRawFile;
    // A new index folder gets the default settings file now. An existing one is read when its
    // number is first asked for: a search never needs it, and parsing it for every index opened
    // would cost more than the open itself.
    m_bWordsPerFileRead = !plat::fs::exists(m_strRootFolder + WordIndexFolder::kWordsPerFileName);
    if (m_bWordsPerFileRead) WriteDefaultWordsPerFile();

    if (!m_pLoginLock->Lock(m_strBuildFolder + WordIndexFolder::kLoginLockName))
        return ESCR_LOGIN_LOCK_FAILED;
    if (noiseWordFile) m_NoiseWords.SetFileName(noiseWordFile);
    if (!m_pSupplementalWordIndex) m_pSupplementalWordIndex = std::make_shared<CInMemoryWordIndex>();
    m_nOpen = 1;
    return ESCR_SUCCESS;
}

void CSearchClient::ResetSearchState() {
    m_nContextWindow[0] = 1;
    m_nContextWindow[1] = 0;
    m_dwContextLines = 5;
    m_dwDocContextLines = 5;
    m_dwMaxDocId = 0;
    // The tables are only forgotten here: whoever opened them closes them (CloseSearch).
    m_pSearchHook.reset();
    m_WixReader.close();
    m_WordIndexFiles.clear();
    m_WordIndexStamps.clear();
    m_dwWordIndexUse = 0;
}

ESCResult CSearchClient::InitSearch() {
    if (logging(1)) VXLogPPInfo("CSearchClient::InitSearch( )");
    LockScope lock(m_SearchLock);
    if (m_nOpen != 1) return ESCR_SUCCESS;
    using namespace WordIndexFolder;
    const std::string& folder = m_strBuildFolder;
    openSearchTable(m_pSpeechTable, folder, kParaName, "NO SPEECH FILE!");
    openSearchTable(m_pPageTable, folder, kPageName, nullptr);
    openSearchTable(m_pVTPageTable, folder, kVTPageName, nullptr);
    openSearchTable(m_pLookWordTable, folder, kLookWordName, "NO WORD LOOKUP FILE!");
    openSearchTable(m_pLookSpeechTable, folder, kLookParaName, "NO SPEECH LOOKUP FILE!");
    openSearchTable(m_pLookPageTable, folder, kLookPageName, "NO PAGE LOOKUP FILE!");
    openSearchTable(m_pVTLookPageTable, folder, kVTLookPageName, "NO VT PAGE LOOKUP FILE!");
    openSearchTable(m_pLookDocTable, folder, kLookDocName, "NO DOCID LOOKUP FILE!");
    openSearchTable(m_pLookTextTable, folder, kLookTextName, "NO TEXT LOOKUP FILE!");
    openSearchTable(m_pTextTable, folder, kTextName, "NO TEXT WORD FILE!");
    if (m_dwMaxDocId == 0 && m_pDelegate) m_dwMaxDocId = m_pDelegate->GetMaxDocId();
    if (m_pSupplementalWordIndex) m_pSupplementalWordIndexSnapshot = m_pSupplementalWordIndex->Snapshot();
    return ESCR_SUCCESS;
}

void CSearchClient::CloseSearch() {
    if (logging(1)) VXLogPPInfo("CSearchClient::CloseSearch( )");
    LockScope lock(m_SearchLock);
    m_WordIndexFiles.clear();
    m_WordIndexStamps.clear();
    m_dwWordIndexUse = 0;
    m_WixReader.close();
    m_WordIdsFound.clear();
    m_WordIdsWithTailsFound.clear();
    m_LookWordRowsRead.clear();
    m_ProximityCache.clear();
    m_AscendingLines.clear();
    m_WheelPoints.clear();
    m_pProximityWheel.reset();
    m_pDocFilter.reset();
    m_pSpeechTable.reset();
    m_pPageTable.reset();
    m_pVTPageTable.reset();
    m_pLookWordTable.reset();
    m_pLookSpeechTable.reset();
    m_pLookPageTable.reset();
    m_pVTLookPageTable.reset();
    m_pLookDocTable.reset();
    m_pLookTextTable.reset();
    m_pTextTable.reset();
}

namespace {

void logNoSnapshot(int line, const char* signature) {
    if (logging(3))
        VXLogPPError(
            WithLogLocation("m_pSupplementalWordIndexSnapshot is empty", kSource, line, signature).c_str());
}

// The view of a document's rows: row docId of the lookup names them in the table.
template <typename View, typename Row, typename LookRow>
std::shared_ptr<View> documentView(TLookupTable<LookRow>* lookup, TLookupTable<Row>* table,
                                   std::uint32_t docId) {
    if (!lookup || !table) return nullptr;
    const LookRow* row = lookup->Goto(docId);
    if (!row) return nullptr;
    return std::make_shared<View>(table, static_cast<int>(row->first), static_cast<int>(row->last));
}

}  // namespace

std::shared_ptr<IDocPageIndex> CSearchClient::GetDocPageIndex(std::uint32_t docId) {
    std::shared_ptr<IDocPageIndex> index;
    if (m_pSupplementalWordIndexSnapshot)
        index = m_pSupplementalWordIndexSnapshot->GetDocPageIndex(docId);
    else
        logNoSnapshot(385,
                      "class std::shared_ptr<class IDocPageIndex> __thiscall "
                      "CSearchClient::GetDocPageIndex(unsigned long)");
    if (index) return index;
    return documentView<CMainDocPageIndex>(m_pLookPageTable.get(), m_pPageTable.get(), docId);
}

std::shared_ptr<IDocVTPageIndex> CSearchClient::GetDocVTPageIndex(std::uint32_t docId) {
    std::shared_ptr<IDocVTPageIndex> index;
    if (m_pSupplementalWordIndexSnapshot)
        index = m_pSupplementalWordIndexSnapshot->GetDocVTPageIndex(docId);
    else
        logNoSnapshot(414,
                      "class std::shared_ptr<class IDocVTPageIndex> __thiscall "
                      "CSearchClient::GetDocVTPageIndex(unsigned long)");
    if (index) return index;
    return documentView<CMainDocVTPageIndex>(m_pVTLookPageTable.get(), m_pVTPageTable.get(), docId);
}

std::shared_ptr<IDocSpeechIndex> CSearchClient::GetDocSpeechIndex(std::uint32_t docId) {
    std::shared_ptr<IDocSpeechIndex> index;
    if (m_pSupplementalWordIndexSnapshot)
        index = m_pSupplementalWordIndexSnapshot->GetDocSpeechIndex(docId);
    else
        logNoSnapshot(443,
                      "class std::shared_ptr<class IDocSpeechIndex> __thiscall "
                      "CSearchClient::GetDocSpeechIndex(unsigned long)");
    if (index) return index;
    return documentView<CMainDocSpeechIndex>(m_pLookSpeechTable.get(), m_pSpeechTable.get(), docId);
}

std::shared_ptr<TLookupTable<SWordWheelRowEx>> CSearchClient::GetWordWheelResultSet(std::uint32_t docId,
                                                                                    bool copyToHeap) {
    static constexpr const char* kSignature =
        "class std::shared_ptr<class TLookupTable<struct SWordWheelRowEx> > __thiscall "
        "CSearchClient::GetWordWheelResultSet(unsigned long,bool)";
    if (m_pSupplementalWordIndexSnapshot) {
        if (auto table = m_pSupplementalWordIndexSnapshot->GetWordWheelResultSet(docId)) return table;
    } else {
        logNoSnapshot(471, kSignature);
    }
    if (m_nOpen != 1) return nullptr;
    using namespace WordIndexFolder;
    const std::string idzName = IdzFileName(docId);
    auto rows = std::make_shared<TLookupTable<SWordWheelRowEx>>();
    if (rows->OpenRead(m_strWheelFolder + idzName, copyToHeap) ||
        isEmptyTable(*rows, m_strWheelFolder + idzName))
        return rows;
    if (logging(1)) VXLogPPInfo(("Failed to open " + m_strWheelFolder + idzName).c_str());

    const std::string idxName = IdxFileName(docId);
    TLookupTable<SWordWheelRow> legacy;
    if (!legacy.OpenRead(m_strWheelFolder + idxName, false)) {
        if (logging(1)) VXLogPPInfo(("Failed to open " + m_strWheelFolder + idxName).c_str());
        return nullptr;
    }
    // The older rows lack the rank: convert them once into a ".idz" ranked by reading order.
    CBufferedFile file;
    if (const int err = file.Open(m_strWheelFolder + idzName, false)) {
        if (logging(3))
            VXLogPPError(
                WithLogLocation("fopen() failed opening " + m_strWheelFolder + idzName + " " + errnoText(err),
                                kSource, 509, kSignature)
                    .c_str());
        return nullptr;
    }
    std::vector<SWordWheelRowEx> converted;
    converted.reserve(legacy.GetCount());
    for (const SWordWheelRow* row = legacy.First(); row; row = legacy.Next())
        converted.push_back({row->wordId, row->localDocId, row->point, row->secondPoint, 0, row->page});
    legacy.Close();
    RankWordWheelRows(converted);
    file.Write(converted.data(), converted.size() * sizeof(SWordWheelRowEx));
    if (!file.Close()) {
        if (logging(3))
            VXLogPPError(WithLogLocation("fclose() failed to close .IDX file for word index document id " +
                                             std::to_string(docId),
                                         kSource, 524, kSignature)
                             .c_str());
        // A part-written ".idz" would be read as the document's wheel next time.
        plat::fs::removeFile(m_strWheelFolder + idzName);
        return nullptr;
    }
    if (!rows->OpenRead(m_strWheelFolder + idzName, copyToHeap)) {
        if (logging(1)) VXLogPPInfo(("Failed to open " + m_strWheelFolder + idzName).c_str());
        return nullptr;
    }
    return rows;
}

std::shared_ptr<TLookupTable<char>> CSearchClient::GetWordWheelNamesResultSet(std::uint32_t docId,
                                                                              bool copyToHeap) {
    static constexpr const char* kSignature =
        "class std::shared_ptr<class TLookupTable<char> > __thiscall "
        "CSearchClient::GetWordWheelNamesResultSet(unsigned long,bool)";
    if (m_pSupplementalWordIndexSnapshot) {
        if (auto table = m_pSupplementalWordIndexSnapshot->GetWordWheelNamesResultSet(docId)) return table;
    } else {
        logNoSnapshot(590, kSignature);
    }
    if (m_nOpen != 1) return nullptr;
    const std::string name = WordIndexFolder::WrdFileName(docId);
    auto names = std::make_shared<TLookupTable<char>>();
    if (names->OpenRead(m_strWheelFolder + name, copyToHeap) || isEmptyTable(*names, m_strWheelFolder + name))
        return names;
    if (logging(3))
        VXLogPPError(
            WithLogLocation("Failed to open " + m_strWheelFolder + name, kSource, 601, kSignature).c_str());
    return nullptr;
}

ESCResult CreateSearchClient(const std::string& folder, std::shared_ptr<CSearchVX>& client, int connection,
                             const char* noiseWordFile) {
    auto created = std::make_shared<CSearchClient>(new CDefaultSearchClientDBDelegate, true);
    const ESCResult rc = created->Open(folder, connection, noiseWordFile);
    if (rc == ESCR_SUCCESS) client = created;
    return rc;
}

ESCResult BuildSearchIndex(const std::shared_ptr<CSearchVX>& client, const std::string& path,
                           NDocumentsTbl::EDocType kind, const CNoiseWordSet::WordMap& noise, bool keep) {
    const auto searchClient = std::dynamic_pointer_cast<CSearchClient>(client);
    if (!searchClient) return ESCR_DB_NOT_OPEN;
    return searchClient->BuildDocumentIndex(path, kind, noise, keep);
}
