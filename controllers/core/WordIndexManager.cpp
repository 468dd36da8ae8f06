#include "controllers/core/WordIndexManager.h"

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

CSimpleWordIndexManager*& instance() {
    static CSimpleWordIndexManager* manager = nullptr;
    return manager;
}

std::string withoutTrailingSeparator(std::string folder) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

}  // namespace

CSimpleSearchClientUser::CSimpleSearchClientUser() = default;

CSimpleSearchClientUser::~CSimpleSearchClientUser() {
    for (auto& [id, item] : m_clients) RemoveItemFolder(item);
    m_clients.clear();
    m_pIndexer.reset();
    m_pWordTree.reset();
}

void CSimpleSearchClientUser::RemoveItemFolder(SItem& item) {
    std::string folder;
    if (item.client) item.client->GetRootFolder(folder);
    folder = withoutTrailingSeparator(folder);
    // The client holds the folder open: it goes first.
    item.client.reset();
    // A folder that went with its index base (a closed bundle's working folder) is removed
    // already: there is nothing to check or remove.
    std::error_code gone;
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
    if (const auto it = m_clients.find(id); it != m_clients.end()) return it->second.client;

    std::string source = file;
    std::unique_ptr<IExtractedExhibitFile> exhibit;
    if (type == NDocumentsTbl::eOcrImage) {
        exhibit = OpenPexForIndexing(file, source);
        if (!exhibit) {
            VXLogPPDebugF("Word Index Extract Image OCR File failed: %s", file.c_str());
            return {};
        }
    }

    // The folder is named only by the item-folder helper: an id never walks out of the root.
    std::string folder;
    if (!MakeItemIndexFolder(root, id, folder)) {
        VXLogPPErrorF("No word index folder for %s: the index root is empty", id.c_str());
        return {};
    }
    VXLogPPDebug(KVO_LOG_LOCATION("Opening Word Index at " + folder).c_str());

    if (PrepareIndexFolder(root, folder)) {
        std::shared_ptr<CSearchVX> client;
        if (const ESCResult rc = CreateSearchClient(folder, client, 0, nullptr); rc != ESCR_SUCCESS) {
            VXLogPPErrorF("Word Index Open Failed Error:%d", static_cast<int>(rc));
            exhibit.reset();
            ThrowVXExceptionFn(1, "Failed to open the word index.", nullptr, "SimpleWordIndexManager", 644,
                               true);
        }
        const bool transcript = type == NDocumentsTbl::eTranscript;
        if (transcript) {
            m_pWordTree = std::make_shared<CTXWordTree>();
            m_pIndexer = std::make_shared<CPtxFileIndexerQXM>(m_pWordTree);
            client->SetFileIndexer(m_pIndexer);
            m_pWordTree->Clear();
            m_pWordTree->Reset(0);
        }
        client->SetCaseInsensitiveOrder(transcript);
        const CNoiseWordSet::WordMap* noise = m_noiseWords.Get();
        static const CNoiseWordSet::WordMap kNone;
        const ESCResult rc = BuildSearchIndex(client, source, type, noise ? *noise : kNone, false);
        if (transcript) {
            m_pIndexer.reset();
            m_pWordTree.reset();
            client->ResetFileIndexer();
        }
        if (rc != ESCR_SUCCESS) {
            exhibit.reset();
            VXLogPPDebugF("Word Index Build Failed Error: %d", static_cast<int>(rc));
            // Nothing is kept for a failed item: its half-built folder goes too.
            SItem failed{std::move(client), root};
            RemoveItemFolder(failed);
            return {};
        }
        client->SetDocType(type);
        m_clients[id] = SItem{std::move(client), root};
    }
    exhibit.reset();
    const auto it = m_clients.find(id);
    return it == m_clients.end() ? nullptr : it->second.client;
}

void CSimpleSearchClientUser::ReleaseSearchClientForItem(const std::string& id) {
    const auto it = m_clients.find(id);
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
        ocrPath = extracted->GetPath();
        return extracted;
    } catch (CVXException* e) {
        VXLogPPErrorF("Unable to open PEX File '%s'. Cannot index this file. Error: %s", path.c_str(),
                      e->GetDevString().c_str());
        e->Delete();
    } catch (...) {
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
    m_noiseWords.LoadFromText(GetBuiltinNoiseWords());
}

CSimpleWordIndexManager* RqxGetWordIndexManager() {
    CSimpleWordIndexManager*& manager = instance();
    if (!manager) {
        manager = new (std::nothrow) CSimpleWordIndexManager();
        if (manager && !manager->Initialize()) {
            delete manager;
            manager = nullptr;
        }
    }
    return manager;
}

void RqxDestroyWordIndexManager() {
    CSimpleWordIndexManager*& manager = instance();
    if (!manager) return;
    manager->DeInitialize();
    delete manager;
    manager = nullptr;
}
