#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "search/DocumentsTbl.h"
#include "search/words/NoiseWordSet.h"

class CSearchVX;
class IExtractedExhibitFile;

// Hands out one search client per content item of an index root (a bundle's): the first request
// in a run builds the item's word index from scratch in a folder of its own inside that root;
// later requests get the same client; releasing the item removes its folder. Items of the same id
// under two roots (a bundle and the one tried in its place, holding content of the same id) are
// two items. Every folder is made and removed only inside the index root. A build may run on a
// worker thread (StartSearchClientBuild); the manager itself is used from the interface thread
// only.
class CSimpleSearchClientUser {
public:
    CSimpleSearchClientUser();
    virtual ~CSimpleSearchClientUser();
    CSimpleSearchClientUser(const CSimpleSearchClientUser&) = delete;
    CSimpleSearchClientUser& operator=(const CSimpleSearchClientUser&) = delete;

    // The item's client, built on first use; empty when the exhibit's OCR file cannot be had,
    // the folder cannot be made or the build fails (no entry is kept then). Throws CVXException*
    // of type 1 when the index cannot be opened.
    std::shared_ptr<CSearchVX> GetSearchClientForItem(const std::string& root, const std::string& id,
                                                      NDocumentsTbl::EDocType type, const std::string& file);
    // Starts building the item's word index on a worker thread; `finished` is called on that
    // thread when the build has ended (it posts to the interface thread, where the client is then
    // taken with GetSearchClientForItem, which waits for a build still running). False, and
    // nothing started, when the item has a client or a build already, or its folder cannot be
    // made.
    bool StartSearchClientBuild(const std::string& root, const std::string& id, NDocumentsTbl::EDocType type,
                                const std::string& file, std::function<void()> finished);
    // Whether the item's worker build has ended (its client not taken yet).
    bool IsSearchClientBuildFinished(const std::string& root, const std::string& id) const;
    // A client of the id held under any root (a worker build of it is waited for and taken);
    // empty when there is none. Throws as GetSearchClientForItem.
    std::shared_ptr<CSearchVX> FindSearchClientForItem(const std::string& id);
    // Drops the item's client and removes its index folder; nothing for an unknown item.
    void ReleaseSearchClientForItem(const std::string& root, const std::string& id);
    // The exhibit's OCR file extracted for indexing (its path in `ocrPath`), or null.
    std::unique_ptr<IExtractedExhibitFile> OpenPexForIndexing(const std::string& path, std::string& ocrPath);

    std::size_t GetItemCount() const { return m_clients.size(); }

protected:
    struct SItem {
        std::shared_ptr<CSearchVX> client;
        std::string root;
    };
    struct SBuild;
    // An item: its index root (without a trailing separator) and its id.
    using ItemKey = std::pair<std::string, std::string>;
    static ItemKey KeyOf(const std::string& root, const std::string& id);
    void RemoveItemFolder(SItem& item);
    // What the build of one item needs, made on the interface thread; null when the item cannot
    // be built (its exhibit's OCR file or its folder cannot be had).
    std::shared_ptr<SBuild> PrepareBuild(const std::string& root, const std::string& id,
                                         NDocumentsTbl::EDocType type, const std::string& file);
    // Builds the index: touches nothing of the manager, so it runs on any thread.
    static void RunBuild(SBuild& build);
    // Takes a finished build's client into the item map (throws as GetSearchClientForItem).
    std::shared_ptr<CSearchVX> AdoptBuild(SBuild& build);
    // Waits for the item's worker build, when one was started, and takes its client.
    std::shared_ptr<CSearchVX> FinishWorkerBuild(const ItemKey& key);

    std::map<ItemKey, SItem> m_clients;
    // Builds running (or finished, not yet taken) on worker threads, by item.
    std::map<ItemKey, std::pair<std::shared_ptr<SBuild>, std::thread>> m_workers;
    CNoiseWordSet m_noiseWords;
};

class CSimpleWordIndexManager : public CSimpleSearchClientUser, public CEventProducer, public CEventConsumer {
public:
    CSimpleWordIndexManager();
    ~CSimpleWordIndexManager() override;

    const char* GetRegistryName() override { return "WordIndexManager"; }
    bool Initialize();
    bool DeInitialize();
    // Takes the built-in noise-word list.
    void LoadNoiseWords();
};

// The single word-index manager, made and initialised on first use.
CSimpleWordIndexManager* RqxGetWordIndexManager();
void RqxDestroyWordIndexManager();
