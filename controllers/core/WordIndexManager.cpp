/*
 * Builds a word index folder for each item and hands out the search client that reads it, keeping
 * both until the item is released. A build passes through PrepareBuild, RunBuild and AdoptBuild;
 * only RunBuild may run on a worker thread, and it touches nothing but its own SBuild. Running
 * builds sit in m_workers and finished ones in m_clients, under a key of index root and item id.
 * These maps have no lock, so lookups, starts and releases belong on one thread, which joins a
 * worker before it takes over the result. The rest creates and destroys the single manager object.
 */
#include "controllers/core/WordIndexManager.h"

#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/settings/TxImportLocale.h"
#include "foundation/text/LogLocation.h"
#include "images/exhibits/ExhibitFiles.h"
#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchClient.h"
#include "search/indexers/PtxFileIndexerQXM.h"
#include "search/words/WordTree.h"

namespace {

// Returns a reference to the pointer itself, so that creation and destruction change the same
// variable.
CSimpleWordIndexManager*& instance() {
    static CSimpleWordIndexManager* manager = nullptr;
    return manager;
}

// Removes one separator at most, so "idx/" and "idx" lead to the same key and the same folder
// comparison.
std::string withoutTrailingSeparator(std::string folder) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

}  // namespace

// One item's build: what it reads and where it writes, set on the interface thread; the client
// and the result, set by the thread that runs it.
struct CSimpleSearchClientUser::SBuild {
    std::string root;
    std::string id;
    std::string folder;
    std::string source;
    NDocumentsTbl::EDocType type = NDocumentsTbl::eTranscript;
    // The noise words as they were when the build was asked for: the manager's own set may be
    // reloaded while a worker reads this copy.
    CNoiseWordSet::WordMap noise;
    // Kept until the build has read it.
    std::unique_ptr<IExtractedExhibitFile> exhibit;
    // The client and both results are plain members: they are read after the worker has been
    // joined, or on the thread that ran the build. Only the flag is read while a worker may still
    // be running, so only it is atomic.
    std::shared_ptr<CSearchVX> client;
    ESCResult openResult = ESCR_SUCCESS;
    ESCResult buildResult = ESCR_SUCCESS;
    std::atomic<bool> finished{false};
};

CSimpleSearchClientUser::CSimpleSearchClientUser() = default;

CSimpleSearchClientUser::ItemKey CSimpleSearchClientUser::KeyOf(const std::string& root,
                                                                const std::string& id) {
    return {withoutTrailingSeparator(root), id};
}

CSimpleSearchClientUser::~CSimpleSearchClientUser() {
    // A worker writes inside its item's folder: each ends before the folders go.
    for (auto& [key, worker] : m_workers) {
        if (worker.second.joinable()) worker.second.join();
        // The client is null when the index could not be opened; RemoveItemFolder then finds no
        // folder name and does nothing.
        SItem item{std::move(worker.first->client), worker.first->root};
        RemoveItemFolder(item);
    }
    m_workers.clear();
    for (auto& [key, item] : m_clients) RemoveItemFolder(item);
    m_clients.clear();
}

void CSimpleSearchClientUser::RemoveItemFolder(SItem& item) {
    std::string folder;
    // The name has to be fetched before the client is released below, as the item itself stores
    // only the root.
    if (item.client) item.client->GetRootFolder(folder);
    folder = withoutTrailingSeparator(folder);
    // The client holds the folder open: it goes first.
    item.client.reset();
    // A folder that went with its index base (a closed bundle's working folder) is removed
    // already: there is nothing to check or remove.
    std::error_code gone;
    // The overload with an error code does not throw, which matters because the destructor comes
    // through here.
    if (folder.empty() || !std::filesystem::exists(folder, gone)) return;
    if (!RemoveIndexFolder(item.root, folder))
        VXLogPPErrorF("Unable to remove the word index folder %s", folder.c_str());
}

std::shared_ptr<CSearchVX> CSimpleSearchClientUser::GetSearchClientForItem(const std::string& root,
                                                                           const std::string& id,
                                                                           NDocumentsTbl::EDocType type,
                                                                           const std::string& file) {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    VXLogPPDebug(KVO_LOG_LOCATION("Locale: " + CTxImportLocale::QueryLocale(0)).c_str());
    const ItemKey key = KeyOf(root, id);
    // A finished client is returned at once. An item whose worker is still running is waited for
    // rather than built a second time into the same folder.
    if (const auto it = m_clients.find(key); it != m_clients.end()) return it->second.client;
    if (m_workers.count(key) != 0) return FinishWorkerBuild(key);

    const std::shared_ptr<SBuild> build = PrepareBuild(root, id, type, file);
    if (!build) return {};
    RunBuild(*build);
    // An empty result means that the preparation or the build failed, whereas an index that could
    // not be opened ends in an exception from here.
    return AdoptBuild(*build);
}

bool CSimpleSearchClientUser::StartSearchClientBuild(const std::string& root, const std::string& id,
                                                     NDocumentsTbl::EDocType type, const std::string& file,
                                                     std::function<void()> finished) {
    const ItemKey key = KeyOf(root, id);
    // An item that already has a client or a worker is refused, so no two builds share a key.
    // False therefore also means "already there", not only "could not be prepared".
    if (m_clients.count(key) != 0 || m_workers.count(key) != 0) return false;
    std::shared_ptr<SBuild> build = PrepareBuild(root, id, type, file);
    if (!build) return false;
    // The thread holds its own reference to the build and does not capture this object, so it
    // never reads the maps.
    std::thread worker([build, finished = std::move(finished)] {
        // Nothing may leave a worker: a failure is kept as the build's result, as a failed
        // build on the interface thread would be reported.
        try {
            RunBuild(*build);
        } catch (CVXException* e) {
            VXLogPPErrorF("The word index of %s could not be built: %s", build->id.c_str(),
                          e->GetDevString().c_str());
            e->Delete();
            build->buildResult = ESCR_FAILED;
        } catch (const std::exception& e) {
            VXLogPPErrorF("The word index of %s could not be built: %s", build->id.c_str(), e.what());
            build->buildResult = ESCR_FAILED;
        }
        // Set after the results are stored, so whoever sees true finds the build complete. The
        // callback then runs on the worker thread, before that thread ends: it must not throw, and
        // it must not adopt the build itself, as that would make the thread join itself. Handing a
        // message to the interface thread fits both.
        build->finished = true;
        if (finished) finished();
    });
    // The lambda copied the pointer earlier, so moving this one into the map leaves both sides
    // with a reference.
    m_workers.emplace(key, std::make_pair(std::move(build), std::move(worker)));
    return true;
}

// False for an unknown item and for one already adopted, as well as for one still being built.
bool CSimpleSearchClientUser::IsSearchClientBuildFinished(const std::string& root,
                                                          const std::string& id) const {
    const auto it = m_workers.find(KeyOf(root, id));
    return it != m_workers.end() && it->second.first->finished;
}

// Searches by id alone. If two roots hold the same id, the first in key order wins, and finished
// items go before running ones.
std::shared_ptr<CSearchVX> CSimpleSearchClientUser::FindSearchClientForItem(const std::string& id) {
    for (const auto& [key, item] : m_clients)
        if (key.second == id) return item.client;
    // The key is copied for the call because FinishWorkerBuild erases the map entry that this
    // reference points into.
    for (const auto& [key, worker] : m_workers)
        if (key.second == id) return FinishWorkerBuild(ItemKey(key));
    return {};
}

std::shared_ptr<CSearchVX> CSimpleSearchClientUser::FinishWorkerBuild(const ItemKey& key) {
    const auto it = m_workers.find(key);
    if (it == m_workers.end()) return {};
    // Taken out of the map first, so the build outlives the erase below.
    std::shared_ptr<SBuild> build = std::move(it->second.first);
    // Blocks until the worker ends. The join also makes everything it wrote visible to this
    // thread.
    if (it->second.second.joinable()) it->second.second.join();
    // Erased before the adoption, which may throw, so that a failed build leaves no entry with a
    // finished thread behind.
    m_workers.erase(it);
    return AdoptBuild(*build);
}

std::shared_ptr<CSimpleSearchClientUser::SBuild> CSimpleSearchClientUser::PrepareBuild(
    const std::string& root, const std::string& id, NDocumentsTbl::EDocType type, const std::string& file) {
    auto build = std::make_shared<SBuild>();
    build->root = root;
    build->id = id;
    build->type = type;
    build->source = file;
    if (type == NDocumentsTbl::eOcrImage) {
        // On success source names the extracted text instead of the exhibit file. The build keeps
        // the extracted object, so the file behind that path stays available to the indexer.
        build->exhibit = OpenPexForIndexing(file, build->source);
        if (!build->exhibit) {
            VXLogPPDebugF("Word Index Extract Image OCR File failed: %s", file.c_str());
            return nullptr;
        }
    }

    // The folder is named only by the item-folder helper: an id never walks out of the root.
    if (!MakeItemIndexFolder(root, id, build->folder)) {
        VXLogPPErrorF("No word index folder for %s: the index root is empty", id.c_str());
        return nullptr;
    }
    VXLogPPDebug(KVO_LOG_LOCATION("Opening Word Index at " + build->folder).c_str());
    // The folder is made ready here, before any worker starts, so a failure shows up as a null
    // build and no thread is created.
    if (!PrepareIndexFolder(root, build->folder)) return nullptr;
    // Without a loaded set the copy stays empty and the build runs with no noise words.
    if (const CNoiseWordSet::WordMap* noise = m_noiseWords.Get()) build->noise = *noise;
    return build;
}

// Runs on the calling thread or on a worker. Results go into the build rather than being reported,
// because AdoptBuild reports them on the thread that owns the maps.
void CSimpleSearchClientUser::RunBuild(SBuild& build) {
    std::shared_ptr<CSearchVX> client;
    build.openResult = CreateSearchClient(build.folder, client, 0, nullptr);
    if (build.openResult != ESCR_SUCCESS) {
        // Nothing will read the extracted file once opening has failed, so it is let go here.
        build.exhibit.reset();
        return;
    }
    // Kept at once, so that a build that fails midway still names the folder to remove.
    build.client = client;
    const bool transcript = build.type == NDocumentsTbl::eTranscript;
    if (transcript) {
        // The indexer and its word tree belong to this build alone.
        auto wordTree = std::make_shared<CTXWordTree>();
        client->SetFileIndexer(std::make_shared<CPtxFileIndexerQXM>(wordTree));
        wordTree->Clear();
        wordTree->Reset(0);
    }
    // Set before the index is built; transcripts get the case-insensitive order and other types do
    // not.
    client->SetCaseInsensitiveOrder(transcript);
    build.buildResult = BuildSearchIndex(client, build.source, build.type, build.noise, false);
    // Detaches the indexer set above for this build, so the client that is kept no longer refers
    // to it or to its word tree.
    if (transcript) client->ResetFileIndexer();
    build.exhibit.reset();
}

// Turns a finished build into a stored item. A failed opening throws, a failed build gives an
// empty pointer, and only a success reaches m_clients.
std::shared_ptr<CSearchVX> CSimpleSearchClientUser::AdoptBuild(SBuild& build) {
    if (build.openResult != ESCR_SUCCESS) {
        VXLogPPErrorF("Word Index Open Failed Error:%d", static_cast<int>(build.openResult));
        ThrowVXExceptionFn(1, "Failed to open the word index.", nullptr, "SimpleWordIndexManager", 644, true);
    }
    if (build.buildResult != ESCR_SUCCESS) {
        VXLogPPDebugF("Word Index Build Failed Error: %d", static_cast<int>(build.buildResult));
        // Nothing is kept for a failed item: its half-built folder goes too.
        SItem failed{std::move(build.client), build.root};
        RemoveItemFolder(failed);
        return {};
    }
    build.client->SetDocType(build.type);
    // The client moves into the map entry, and the caller gets a second reference to it. The
    // entry's own reference is dropped when the item is released.
    SItem& item = m_clients[KeyOf(build.root, build.id)];
    item = SItem{std::move(build.client), build.root};
    return item.client;
}

void CSimpleSearchClientUser::ReleaseSearchClientForItem(const std::string& root, const std::string& id) {
    const ItemKey key = KeyOf(root, id);
    // A build still running ends first: its folder goes with the item.
    if (m_workers.count(key) != 0) {
        try {
            // Adopting the build puts its client into m_clients, where the lookup below finds and
            // removes it. If the build failed, its folder is already gone and that lookup finds
            // nothing.
            FinishWorkerBuild(key);
        } catch (CVXException* e) {
            // The item is being given up anyway, so a failure of its build is of no interest to
            // the caller.
            e->Delete();
        }
    }
    const auto it = m_clients.find(key);
    if (it == m_clients.end()) return;
    RemoveItemFolder(it->second);
    m_clients.erase(it);
}

std::unique_ptr<IExtractedExhibitFile> CSimpleSearchClientUser::OpenPexForIndexing(const std::string& path,
                                                                                   std::string& ocrPath) {
    IExhibitFiles* files = GetExhibitFiles();
    if (files == nullptr) {
        VXLogPPErrorF("Unable to open PEX File '%s'. Cannot index this file. Error: %s", path.c_str(),
                      kExhibitFilesMissing);
        return nullptr;
    }
    try {
        std::unique_ptr<IExtractedExhibitFile> extracted = files->ExtractOcrFile(path);
        if (!extracted) {
            VXLogPPInfoF("Unable to extract from PEX File '%s'. Cannot index this file.", path.c_str());
            return nullptr;
        }
        // Assigned only on success; on each failure the caller's path keeps its value and null is
        // returned.
        ocrPath = extracted->GetPath();
        return extracted;
    } catch (CVXException* e) {
        VXLogPPErrorF("Unable to open PEX File '%s'. Cannot index this file. Error: %s", path.c_str(),
                      e->GetDevString().c_str());
        e->Delete();
    } catch (...) {
        // Failures while extracting end in a log entry and a null result, so one unreadable
        // exhibit does not interrupt the caller.
        VXLogPPErrorF("Unknown Error while opening PEX File '%s'. Cannot index this file.", path.c_str());
    }
    return nullptr;
}

// ---- manager ----

CSimpleWordIndexManager::CSimpleWordIndexManager() {
    for (const int code : {10, 11, 8, 9, 12, 13}) RegisterProducer(9200, code);
}

CSimpleWordIndexManager::~CSimpleWordIndexManager() = default;

bool CSimpleWordIndexManager::Initialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("CSimpleWordIndexManager Initialized").c_str());
    return true;
}

bool CSimpleWordIndexManager::DeInitialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("CSimpleWordIndexManager DeInitialized").c_str());
    return true;
}

void CSimpleWordIndexManager::LoadNoiseWords() {
    // Builds copy the set when they are prepared, so this affects only those prepared afterwards.
    m_noiseWords.LoadFromText(GetBuiltinNoiseWords());
}

CSimpleWordIndexManager* RqxGetWordIndexManager() {
    CSimpleWordIndexManager*& manager = instance();
    if (!manager) {
        manager = new (std::nothrow) CSimpleWordIndexManager();
        // A manager that fails to initialise is deleted and the pointer cleared, so callers get
        // null now and a new attempt on the next call.
        if (manager && !manager->Initialize()) {
            delete manager;
            manager = nullptr;
        }
    }
    return manager;
}

void RqxDestroyWordIndexManager() {
    // Does nothing when no manager exists, so a second call is harmless. Clearing the pointer at
    // the end lets a later RqxGetWordIndexManager create a new one.
    CSimpleWordIndexManager*& manager = instance();
    if (!manager) return;
    manager->DeInitialize();
    delete manager;
    manager = nullptr;
}
