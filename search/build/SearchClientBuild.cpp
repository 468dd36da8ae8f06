// The index build of one document: the build steps of CSearchClient.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <unordered_set>

#include "devkit/VXLogger.h"
#include "foundation/files/ScopeGuard.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/FolderListingCache.h"
#include "platform/sys/LastError.h"
#include "search/build/BufferedFile.h"
#include "search/build/WordWheelFileWriter.h"
#include "search/client/SearchClient.h"
#include "search/indexers/BuildProgressWrap.h"
#include "search/indexers/FileIndexer.h"
#include "search/indexers/OcrFileIndexer.h"
#include "search/indexers/PtxFileIndexerQXM.h"
#include "search/indexers/ScratchBuffers.h"
#include "search/indexers/ViewerTechFileIndexer.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexLookups.h"
#include "search/indexfiles/WordTextOrder.h"

namespace {

constexpr const char* kSource = "SearchClientBuild";

bool logging(int level) {
    const CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(level);
}

void logInfo(const std::string& text) {
    if (logging(1)) VXLogPPInfo(text.c_str());
}

void logError(const std::string& text) {
    if (logging(3)) VXLogPPError(text.c_str());
}

// An error line located in this source at the given line, in the given operation.
void logLocatedError(const std::string& text, int line, const char* signature) {
    if (logging(3)) VXLogPPError(WithLogLocation(text, kSource, line, signature).c_str());
}

std::string errorNumber(int err) {
    return std::to_string(plat::sys::errorFromErrno(err));
}

// A table that opened as missing or empty has no recorded error; anything else has one.
bool openedOrEmpty(bool opened, const CMemoryMapFile& table) {
    return opened || table.GetErrorClass() == 0;
}

// Unmaps a table that was written through its view: false when writing it back failed.
bool closeWritten(CMemoryMapFile& table) {
    const bool hadError = table.GetErrorClass() != 0;
    table.Close();
    return hadError || table.GetErrorClass() == 0;
}

// Reads a whole file into `out`; a missing file reads as empty. 0 or the POSIX error.
int readWholeFile(const std::string& path, std::string& out) {
    using namespace plat::fs;
    out.clear();
    File file;
    if (const int err = file.open(path, Access::Read, Share::ReadWrite, Disposition::OpenExisting))
        return err == ENOENT ? 0 : err;
    std::int64_t size = 0;
    if (const int err = file.size(size)) return err;
    out.resize(static_cast<std::size_t>(size));
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t done = 0;
        if (const int err = file.read(out.data() + at, out.size() - at, done)) return err;
        if (done == 0) break;
        at += done;
    }
    out.resize(at);
    return 0;
}

// The sink of a build that shows nothing: it asks to cancel once the client's flag is set.
class CancelFlagProgress : public CBuildProgress {
public:
    explicit CancelFlagProgress(const std::atomic<bool>* flag) : m_flag(flag) {}
    void SetProgress(int, int, bool* cancel) override {
        if (m_flag && cancel && m_flag->load(std::memory_order_relaxed)) *cancel = true;
    }

private:
    const std::atomic<bool>* m_flag;
};

bool isIndexedKind(NDocumentsTbl::EDocType kind) {
    return kind >= NDocumentsTbl::eTranscript && kind <= NDocumentsTbl::eOcrImage7;
}

}  // namespace

ESCResult CSearchClient::IndexContent(const std::string& path, NDocumentsTbl::EDocType kind, bool keep,
                                      std::shared_ptr<CFileIndexer>& indexer) {
    char line[64 + 4096];
    if (NDocumentsTbl::isTranscript(kind)) {
        GetFileIndexer(indexer, kind);
        // The word-index manager registers one before every transcript build; without it the
        // transcript is indexed over a word tree of its own.
        if (!indexer) indexer = std::make_shared<CPtxFileIndexerQXM>(nullptr);
        std::snprintf(line, sizeof line, "_SearchClient_: Building transcript name: %s.", path.c_str());
        if (logging(0)) VXLogPPDebug(line);
        return indexer->IndexLines(m_pBuildProgress, path);
    }
    if (NDocumentsTbl::isOcrImage(kind)) {
        indexer = std::make_shared<COcrFileIndexer>();
        std::snprintf(line, sizeof line, "_SearchClient_: Building image name: %s.", path.c_str());
        if (logging(0)) VXLogPPDebug(line);
        return indexer->IndexWords(m_pBuildProgress, path);
    }
    auto native = std::make_shared<CViewerTechFileIndexer>(false);
    if (!keep) native->SetSecondOpenFlag(true);
    indexer = native;
    std::snprintf(line, sizeof line, "_SearchClient_: Building text name: %s.", path.c_str());
    if (logging(0)) VXLogPPDebug(line);
    return indexer->IndexTextPieces(m_pBuildProgress, path);
}

ESCResult CSearchClient::BuildDocumentIndex(const std::string& path, NDocumentsTbl::EDocType kind,
                                            const NoiseWords& noise, bool keep) {
    // Each creation of a name that is not there yet looks for it without regard to case.
    // Keeping the listings for the build lists each of its folders once instead of once per file.
    plat::fs::FolderListingCache listings;
    // What the steps hand on in memory is dropped when the build ends, whatever the outcome.
    m_BuildScratch = {};
    ScopeGuard dropScratch([this] { m_BuildScratch = {}; });
    TLookupTable<SLookSpeechRow> lookSpeech;
    TLookupTable<SLookPageRow> lookPage;
    TLookupTable<SLookPageRow> vtLookPage;
    TLookupTable<SLookDocIdRow> lookDoc;
    TLookupTable<SLookWordRow> lookWord;
    // Owns the build's sink; when it goes, it tells the sink how the build ended.
    CBuildProgressWrap progress(std::make_unique<CancelFlagProgress>(m_pBuildCancel));
    m_pBuildProgress = &progress;
    ScopeGuard forgetProgress([this] { m_pBuildProgress = nullptr; });

    m_dwNewBuildNumber = m_dwBuildNumber;
    m_dwNewWheelNumber = m_dwWheelNumber;
    m_strNewBuildFolder = m_strBuildFolder;
    m_strNewWheelFolder = m_strWheelFolder;

    if (!ResizeDocLookups(lookSpeech, lookPage, vtLookPage, lookDoc)) return ESCR_LOOKUP_SIZE_FAILED;
    constexpr std::uint32_t kDocId = 1, kLocalId = 1;
    lookDoc.SetRow(kDocId, {kLocalId, static_cast<std::uint16_t>(kind)});

    if (isIndexedKind(kind)) {
        std::shared_ptr<CFileIndexer> indexer;
        if (const ESCResult rc = IndexContent(path, kind, keep, indexer)) return rc;
        if (!StoreFileIndex(indexer->GetIndexedWords(), *indexer->GetSpeeches(), lookSpeech,
                            *indexer->GetLines(), *indexer->GetPageLines(), lookPage, vtLookPage, kDocId,
                            kLocalId, kind, noise))
            return ESCR_STORE_DOCUMENT_FAILED;
    }
    if (!ResizeWordLookup(lookWord)) return ESCR_LOOKUP_SIZE_FAILED;
    if (const ESCResult rc = MergeIndexFiles(lookWord)) return rc;

    // Rows written into the views reach the files here; a failed write-back loses them. The
    // word lookup's rows were made in memory: they are written whole.
    bool written = true;
    for (CMemoryMapFile* table :
         std::initializer_list<CMemoryMapFile*>{&lookSpeech, &lookPage, &vtLookPage, &lookDoc})
        if (!closeWritten(*table)) {
            logError("CSearchClient::BuildDocumentIndex - Failed to write " + table->GetName());
            written = false;
        }
    CBufferedFile lookWordFile;
    const std::string lookWordPath = m_strNewBuildFolder + WordIndexFolder::kLookWordName;
    if (lookWordFile.Open(lookWordPath, false) != 0 ||
        !lookWordFile.Write(lookWord.GetData(), lookWord.GetSize()) || !lookWordFile.Close()) {
        lookWordFile.Close();
        logError("CSearchClient::BuildDocumentIndex - Failed to write " + lookWordPath +
                 " - Error = " + errorNumber(lookWordFile.GetError()));
        written = false;
    }
    lookWord.Close();
    if (!written) return ESCR_STORE_DOCUMENT_FAILED;
    m_NoiseWords.Assign(noise);
    return ESCR_SUCCESS;
}

bool CSearchClient::ResizeDocLookups(TLookupTable<SLookSpeechRow>& speech, TLookupTable<SLookPageRow>& page,
                                     TLookupTable<SLookPageRow>& vtPage, TLookupTable<SLookDocIdRow>& docs) {
    static constexpr const char* kSignature =
        "bool __thiscall CSearchClient::ResizeDocLookups(class TLookupTable<struct SLookSpeechRow> &,class "
        "TLookupTable<struct SLookPageRow> &,class TLookupTable<struct SLookPageRow> &,class "
        "TLookupTable<struct SLookDocIdRow> &)";
    using namespace WordIndexFolder;
    const std::uint32_t rows = GetMaxDocId() + 1;
    const std::string& folder = m_strNewBuildFolder;
    if (!speech.OpenResized(folder + kLookParaName, rows * sizeof(SLookSpeechRow))) {
        logLocatedError("ResizeDocLookups - Resize error for SpeechRowLookup - Check for read-only files",
                        1620, kSignature);
        return false;
    }
    if (!page.OpenResized(folder + kLookPageName, rows * sizeof(SLookPageRow))) {
        logLocatedError("ResizeDocLookups - Resize error for PageOffsetLookup - Check for read-only files",
                        1628, kSignature);
        return false;
    }
    if (!vtPage.OpenResized(folder + kVTLookPageName, rows * sizeof(SLookPageRow))) {
        logLocatedError("ResizeDocLookups - Resize error for VT PageLookup - Check for read-only files", 1636,
                        kSignature);
        return false;
    }
    if (!docs.OpenResized(folder + kLookDocName, rows * sizeof(SLookDocIdRow))) {
        logLocatedError("ResizeDocLookups - Resize error for DocIDLookup - Check for read-only files", 1644,
                        kSignature);
        return false;
    }
    return true;
}

bool CSearchClient::StoreFileIndex(
    const std::vector<SIndexedWord>& words, const std::vector<CSpeechLocator>& speeches,
    TLookupTable<SLookSpeechRow>& lookSpeech, const std::vector<std::uint32_t>& pages,
    const std::vector<CVTPageLineInfo>& vtLines, TLookupTable<SLookPageRow>& lookPage,
    TLookupTable<SLookPageRow>& vtLookPage, std::uint32_t docId, std::uint32_t localId,
    NDocumentsTbl::EDocType kind, const NoiseWords& noise) {
    logInfo("CSearchClient::StoreFileIndex - dwDocID = " + std::to_string(docId) +
            ", dwLocalID = " + std::to_string(localId));
    if (!WriteIndexFiles(words, docId, localId, kind, noise)) return false;
    logInfo("CSearchClient::StoreFileIndex - MergeTextWordFiles");
    if (!MergeTextWordFiles()) return false;
    logInfo("CSearchClient::StoreFileIndex - WriteSpeechIndexFiles");
    if (!WriteSpeechIndexFiles(speeches, lookSpeech, docId)) return false;
    logInfo("CSearchClient::StoreFileIndex - WritePageIndexFiles");
    if (!WritePageIndexFiles(pages, lookPage, docId)) return false;
    logInfo("CSearchClient::StoreFileIndex - WriteVTPageIndexFiles");
    return WriteVTPageIndexFiles(vtLines, vtLookPage, docId);
}

bool CSearchClient::WriteIndexFiles(const std::vector<SIndexedWord>& words, std::uint32_t docId,
                                    std::uint32_t localId, NDocumentsTbl::EDocType kind,
                                    const NoiseWords& noise) {
    static constexpr const char* kSignature =
        "bool __thiscall CSearchClient::WriteIndexFiles(class std::map<...> &,unsigned long,unsigned "
        "long,enum "
        "NDocumentsTbl::EDocType,class std::map<...> &)";
    using namespace WordIndexFolder;
    const std::string& folder = m_strNewBuildFolder;
    logInfo(std::string("CSearchClient::WriteIndexFiles - Opening ") + kLookTextName + " and " + kTextName);
    TLookupTable<SLookTextRow> lookText;
    TLookupTable<char> text;
    for (auto [table, name] : {std::pair<CMemoryMapFile*, const char*>{&lookText, kLookTextName},
                               std::pair<CMemoryMapFile*, const char*>{&text, kTextName}}) {
        if (!openedOrEmpty(table->OpenRead(folder + name, false), *table)) {
            logError("CSearchClient::WriteIndexFiles - Failed to open/read file: " + folder + name +
                     " - Error = " + plat::sys::errorText(plat::sys::lastError()));
            return false;
        }
    }
    std::uint32_t nextId = lookText.GetCount() + 1;
    std::uint32_t nextOffset = text.GetSize();

    logInfo("CSearchClient::WriteIndexFiles - Opening other files");
    CWordWheelFileWriter writer(m_strNewWheelFolder, docId, localId, kind);
    if (!writer.OpenForWrite()) {
        writer.Close();
        return false;
    }

    logInfo("CSearchClient::WriteIndexFiles - Looping through words");
    const WordTextOrder order = WordTextOrder::ForCaseInsensitive(m_bCaseInsensitiveOrder);
    // Noise words are matched without regard to case: by their folded keys.
    const WordTextOrder folded(WordTextOrder::Kind::CaseInsensitive);
    std::unordered_set<std::u16string> noiseKeys;
    for (const auto& entry : noise) noiseKeys.insert(folded.key(entry.first));
    const std::uint32_t reserved = ReservedCode(kind);

    // New words and every reference are kept for the merges, which write them into "text.idx",
    // "looktext.idx" and the ".wix" files; no scratch file is written in between.
    BuildScratch& scratch = m_BuildScratch;
    scratch = {};
    bool ok = true;
    try {
        std::size_t references = 0;
        for (const SIndexedWord& word : words) references += word.count;
        scratch.references = TakeScratch<SWordIndexRow>();
        scratch.referenceWords = TakeScratch<std::uint32_t>();
        scratch.references.reserve(references);
        scratch.referenceWords.reserve(references);
        writer.Reserve(references);
        std::u16string noiseKey;
        for (const SIndexedWord& word : words) {
            const std::string_view wordText = word.text;
            bool isNoise = false;
            if (!noiseKeys.empty()) {
                folded.keyInto(wordText, noiseKey);
                isNoise = noiseKeys.count(noiseKey) != 0;
            }
            std::optional<std::uint32_t> known;
            if (lookText.GetCount() > 0) known = WordIndexLookup::FindWordId(lookText, text, wordText, order);
            std::uint32_t wordId;
            if (known) {
                wordId = *known;
            } else {
                scratch.newLookText.push_back({nextId, nextOffset});
                scratch.newText.append(wordText);
                scratch.newText.push_back('\0');
                wordId = nextId++;
                nextOffset += static_cast<std::uint32_t>(wordText.size() + 1);
            }
            if (!isNoise && !writer.WriteWord(wordText)) {
                ok = false;
                break;
            }
            for (const CWordLocator& locator : std::span(word.locators, word.count)) {
                const std::uint32_t second =
                    reserved != 0 ? (reserved | (locator.secondLocation & 0xFFFF)) : locator.secondLocation;
                scratch.references.push_back({docId, locator.location, second, locator.page});
                scratch.referenceWords.push_back(wordId);
                if (!isNoise) writer.AddReference(wordId, locator);
            }
        }
    } catch (const std::bad_alloc&) {
        logLocatedError("CSearchClient::WriteIndexFiles - Out of memory holding the references", 1790,
                        kSignature);
        ok = false;
    }
    if (ok && !writer.Finish()) ok = false;
    logInfo("CSearchClient::WriteIndexFiles - Finished Looping through words");
    lookText.Close();
    text.Close();
    if (!writer.Close()) ok = false;
    logInfo("CSearchClient::WriteIndexFiles - Exiting");
    return ok;
}

bool CSearchClient::MergeTextWordFiles() {
    using namespace WordIndexFolder;
    const std::string& folder = m_strNewBuildFolder;
    BuildScratch& scratch = m_BuildScratch;
    // The words of earlier builds in this folder (none for a fresh folder): their texts give the
    // keys of their rows, which are sorted again together with the new ones.
    std::string text, lookBytes;
    const int errors[2] = {readWholeFile(folder + kTextName, text),
                           readWholeFile(folder + kLookTextName, lookBytes)};
    static constexpr const char* kOpenLines[2] = {
        "CSearchClient::MergeTextWordFiles - Failed to open Text - Error = ",
        "CSearchClient::MergeTextWordFiles - Failed to open Text Look - Error = ",
    };
    bool ok = true;
    for (int i = 0; i < 2; ++i)
        if (errors[i] != 0) {
            logError(kOpenLines[i] + errorNumber(errors[i]));
            ok = false;
        }
    if (!ok) return false;

    // The new words' texts go after those of earlier builds, where their rows point.
    logInfo("CSearchClient::MergeTextWordFiles - Merging TextRaw");
    CBufferedFile textIdx;
    int err = textIdx.Open(folder + kTextName, true);
    if (err == 0 && !textIdx.Write(scratch.newText.data(), scratch.newText.size())) err = textIdx.GetError();
    if (!textIdx.Close() && err == 0) err = textIdx.GetError();
    if (err != 0) {
        logError("CSearchClient::MergeTextWordFiles - Failed to write " + folder + kTextName +
                 " - Error = " + errorNumber(err));
        return false;
    }
    text += scratch.newText;
    std::string().swap(scratch.newText);

    logInfo("CSearchClient::MergeTextWordFiles - Merging TextLookRaw");
    std::vector<SLookTextRow> rows(lookBytes.size() / sizeof(SLookTextRow));
    if (!rows.empty()) std::memcpy(rows.data(), lookBytes.data(), rows.size() * sizeof(SLookTextRow));
    std::string().swap(lookBytes);
    rows.insert(rows.end(), scratch.newLookText.begin(), scratch.newLookText.end());
    std::vector<SLookTextRow>().swap(scratch.newLookText);

    logInfo("CSearchClient::MergeTextWordFiles - Sorting");
    if (!rows.empty()) {
        // Each word's sort key is made once, all into one buffer; the rows are then ordered by
        // key, in the word order that the search's binary search of "looktext.idx" expects.
        const WordTextOrder order = WordTextOrder::ForCaseInsensitive(m_bCaseInsensitiveOrder);
        struct Keyed {
            std::size_t keyOffset;
            std::size_t keyLength;
            SLookTextRow row;
        };
        std::u16string keys;
        keys.reserve(text.size());
        std::u16string key;
        std::vector<Keyed> keyed;
        keyed.reserve(rows.size());
        for (const SLookTextRow& row : rows) {
            const std::uint32_t offset = row.textOffset;
            // A text without its NUL within the file has no word: it sorts first.
            const std::size_t end = offset < text.size() ? text.find('\0', offset) : std::string::npos;
            key.clear();
            if (end != std::string::npos)
                order.keyInto(std::string_view(text).substr(offset, end - offset), key);
            keyed.push_back({keys.size(), key.size(), row});
            keys += key;
        }
        const std::u16string_view allKeys(keys);
        std::stable_sort(keyed.begin(), keyed.end(), [allKeys](const Keyed& a, const Keyed& b) {
            return allKeys.substr(a.keyOffset, a.keyLength) < allKeys.substr(b.keyOffset, b.keyLength);
        });
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = keyed[i].row;

        CBufferedFile lookTextIdx;
        err = lookTextIdx.Open(folder + kLookTextName, false);
        if (err == 0 && !lookTextIdx.Write(rows.data(), rows.size() * sizeof(SLookTextRow)))
            err = lookTextIdx.GetError();
        if (!lookTextIdx.Close() && err == 0) err = lookTextIdx.GetError();
        if (err != 0) {
            logError("CSearchClient::MergeTextWordFiles - Failed to write " + folder + kLookTextName +
                     " - Error = " + errorNumber(err));
            return false;
        }
    }
    logInfo("CSearchClient::MergeTextWordFiles - Exiting");
    return true;
}

namespace {

// Appends a document's rows to a table file of the build folder and records their range in the
// document's lookup row.
template <typename Row, typename LookRow, typename Item, typename MakeRow>
bool appendDocumentRows(const std::string& path, const char* name, const std::vector<Item>& items,
                        TLookupTable<LookRow>& lookup, std::uint32_t docId, MakeRow makeRow) {
    CBufferedFile file;
    if (const int err = file.Open(path, true)) {
        logError(std::string("CSearchClient::") + name + " - Error opening - " + path +
                 " - Error num = " + errorNumber(err));
        return false;
    }
    const auto first =
        static_cast<std::uint32_t>(file.GetStartSize() / static_cast<std::int64_t>(sizeof(Row)));
    LookRow range;
    range.first = first;
    range.last = first + static_cast<std::uint32_t>(items.size()) - 1;
    bool ok = lookup.SetRow(docId, range);
    for (const Item& item : items) {
        const Row row = makeRow(item);
        file.Write(&row, sizeof row);
    }
    if (!file.Close() || !ok) {
        logError(std::string("CSearchClient::") + name + " - Error writing - " + path +
                 " - Error num = " + errorNumber(file.GetError()));
        return false;
    }
    logInfo(std::string("CSearchClient::") + name + " - Exiting");
    return true;
}

}  // namespace

bool CSearchClient::WriteSpeechIndexFiles(const std::vector<CSpeechLocator>& speeches,
                                          TLookupTable<SLookSpeechRow>& lookSpeech, std::uint32_t docId) {
    return appendDocumentRows<SSpeechIndexRow>(
        m_strNewBuildFolder + WordIndexFolder::kParaName, "WriteSpeechIndexFiles", speeches, lookSpeech,
        docId, [](const CSpeechLocator& s) {
            return SSpeechIndexRow{s.start, s.end, static_cast<std::uint16_t>(s.kind)};
        });
}

bool CSearchClient::WritePageIndexFiles(const std::vector<std::uint32_t>& pages,
                                        TLookupTable<SLookPageRow>& lookPage, std::uint32_t docId) {
    return appendDocumentRows<SPageIndexRow>(m_strNewBuildFolder + WordIndexFolder::kPageName,
                                             "WritePageIndexFiles", pages, lookPage, docId,
                                             [](std::uint32_t point) { return SPageIndexRow{point}; });
}

bool CSearchClient::WriteVTPageIndexFiles(const std::vector<CVTPageLineInfo>& lines,
                                          TLookupTable<SLookPageRow>& vtLookPage, std::uint32_t docId) {
    return appendDocumentRows<SVTPageIndexRow>(m_strNewBuildFolder + WordIndexFolder::kVTPageName,
                                               "WriteVTPageIndexFiles", lines, vtLookPage, docId,
                                               [](const CVTPageLineInfo& line) {
                                                   return SVTPageIndexRow{line.offset, line.pageLine};
                                               });
}

bool CSearchClient::ResizeWordLookup(TLookupTable<SLookWordRow>& lookWord) {
    using namespace WordIndexFolder;
    using namespace plat::fs;
    const std::string& folder = m_strNewBuildFolder;
    std::int64_t size = 0;
    {
        File lookText;
        int err =
            lookText.open(folder + kLookTextName, Access::Read, Share::ReadWrite, Disposition::OpenExisting);
        if (err == 0) err = lookText.size(size);
        if (err != 0 && err != ENOENT) {
            logError("CSearchClient::ResizeWordLookup - Failed to open/read file: " + folder + kLookTextName +
                     " - Error = " + errorNumber(err));
            return false;
        }
    }
    // One row per word plus row 0. The rows are set in memory during the merge and written in
    // one piece when the build ends (BuildDocumentIndex); the file gets its size here, so that a
    // file that cannot be written fails this step.
    const auto bytes = static_cast<std::uint32_t>(size) / 8 * 8 + 8;
    File file;
    int err = file.open(folder + kLookWordName, Access::ReadWrite, Share::ReadWrite, Disposition::OpenAlways);
    if (err == 0) err = file.truncate(bytes);
    if (file.isOpen()) {
        const int closed = file.close();
        if (err == 0) err = closed;
    }
    if (err != 0) {
        logError("CSearchClient::ResizeWordLookup - Failed to size " + folder + kLookWordName +
                 " - Error = " + errorNumber(err));
        return false;
    }
    const std::vector<unsigned char> zeros(bytes);
    return lookWord.SetHeapData(zeros.data(), bytes);
}

ESCResult CSearchClient::MergeIndexFiles(TLookupTable<SLookWordRow>& lookWord) {
    static constexpr const char* kSignature =
        "enum ESCResult __thiscall CSearchClient::MergeIndexFiles(class TLookupTable<struct SLookWordRow> &)";
    using namespace WordIndexFolder;
    const std::string& folder = m_strNewBuildFolder;
    CBuildProgressWrap* progress = m_pBuildProgress;
    const std::uint32_t rowCount = lookWord.GetCount();
    // The references are released when the merge ends, whatever the outcome.
    std::vector<SWordIndexRow> raw = std::move(m_BuildScratch.references);
    std::vector<std::uint32_t> rawWords = std::move(m_BuildScratch.referenceWords);
    m_BuildScratch.references = {};
    m_BuildScratch.referenceWords = {};
    std::vector<SWordIndexRow> sorted;
    // Their room is kept for the thread's next build.
    ScopeGuard keepRoom([&] {
        GiveBackScratch(raw);
        GiveBackScratch(rawWords);
        GiveBackScratch(sorted);
    });
    if (progress && !progress->StartMerge(rowCount)) return ESCR_CANCELLED;

    // The references in the order of the ".wix" files: by word id, then document id, page and
    // location point; references equal in all four keep the order in which they were found.
    // A counting pass places each word's references together in their found order (a word id
    // outside the lookup table has no row to point at and is dropped); each word's run is then
    // sorted stably on its own, and is usually in order already, since an indexer finds a word's
    // occurrences in document order. When the word ids rise already (the words of a fresh folder
    // take their ids in the order they are written), the references are in place as they are.
    std::vector<std::uint32_t> start;
    try {
        start.assign(static_cast<std::size_t>(rowCount) + 1, 0);
        bool rising = true;
        std::uint32_t previous = 1;
        for (const std::uint32_t id : rawWords) {
            if (id != 0 && id < rowCount) ++start[id];
            rising = rising && id >= previous && id < rowCount;
            previous = id;
        }
        std::uint32_t total = 0;
        for (std::uint32_t id = 0; id < rowCount; ++id) {
            const std::uint32_t count = start[id];
            start[id] = total;
            total += count;
        }
        start[rowCount] = total;
        if (rising) {
            sorted.swap(raw);
        } else {
            sorted.resize(total);
            std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
            for (std::size_t k = 0; k < raw.size(); ++k) {
                const std::uint32_t id = rawWords[k];
                if (id != 0 && id < rowCount) sorted[next[id]++] = raw[k];
            }
        }
    } catch (const std::bad_alloc&) {
        logLocatedError("CSearchClient::MergeIndexFiles - Out of memory sorting the references", 2350,
                        kSignature);
        return ESCR_OUT_OF_MEMORY;
    }
    GiveBackScratch(raw);
    GiveBackScratch(rawWords);
    const auto referenceLess = [](const SWordIndexRow& a, const SWordIndexRow& b) {
        const std::uint32_t docA = a.docId, docB = b.docId;
        if (docA != docB) return docA < docB;
        const std::uint16_t pageA = a.page, pageB = b.page;
        if (pageA != pageB) return pageA < pageB;
        const std::uint32_t pointA = a.point, pointB = b.point;
        return pointA < pointB;
    };

    CBufferedFile wix;
    std::uint32_t wixNumber = 0;
    std::uint32_t wixRows = 0;
    auto closeWix = [&]() -> bool {
        if (!wix.IsOpen() || wix.Close()) return true;
        logLocatedError("CSearchClient::MergeIndexFiles - Failed to write " + wix.GetPath() +
                            " - Error = " + errorNumber(wix.GetError()),
                        2391, kSignature);
        return false;
    };
    for (std::uint32_t wordId = 1; wordId < rowCount; ++wordId) {
        const std::uint32_t wixFile = WixFileNumber(wordId);
        if (wixFile != wixNumber) {
            if (!closeWix()) return ESCR_WIX_CREATE_FAILED;
            wixNumber = wixFile;
            wixRows = 0;
            if (const int err = wix.Open(folder + WixFileName(wixFile), false)) {
                logLocatedError("CSearchClient::MergeIndexFiles - Failed to create " + folder +
                                    WixFileName(wixFile) + " - Error = " + errorNumber(err),
                                2370, kSignature);
                return ESCR_WIX_CREATE_FAILED;
            }
        }
        SWordIndexRow* first = sorted.data() + start[wordId];
        SWordIndexRow* last = sorted.data() + start[wordId + 1];
        if (!std::is_sorted(first, last, referenceLess)) std::stable_sort(first, last, referenceLess);
        wix.Write(first, static_cast<std::size_t>(last - first) * sizeof(SWordIndexRow));
        SLookWordRow range;
        range.first = wixRows;
        wixRows += static_cast<std::uint32_t>(last - first);
        range.last = wixRows - 1;
        lookWord.SetRow(wordId, range);
        if (progress && !progress->NextRow()) {
            closeWix();
            return ESCR_CANCELLED;
        }
    }
    if (!closeWix()) return ESCR_WIX_CREATE_FAILED;
    if (progress && !progress->Optimizing()) return ESCR_CANCELLED;
    return ESCR_SUCCESS;
}
