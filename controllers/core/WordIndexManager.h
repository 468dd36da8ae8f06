#pragma once
#include <map>
#include <memory>
#include <string>

#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "search/DocumentsTbl.h"
#include "search/words/NoiseWordSet.h"

class CSearchVX;
class CPtxFileIndexerQXM;
class CTXWordTree;
class IExtractedExhibitFile;

// Hands out one search client per content item: the first request in a run builds the item's
// word index from scratch in a folder of its own inside the caller's index root; later requests
// get the same client; releasing the item removes its folder. Every folder is made and removed
// only inside the index root.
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
    // Drops the item's client and removes its index folder; nothing for an unknown id.
    void ReleaseSearchClientForItem(const std::string& id);
    // The exhibit's OCR file extracted for indexing (its path in `ocrPath`), or null.
    std::unique_ptr<IExtractedExhibitFile> OpenPexForIndexing(const std::string& path, std::string& ocrPath);

    std::size_t GetItemCount() const { return m_clients.size(); }

protected:
    struct SItem {
        std::shared_ptr<CSearchVX> client;
        std::string root;
    };
    void RemoveItemFolder(SItem& item);

    std::map<std::string, SItem> m_clients;
    CNoiseWordSet m_noiseWords;
    // Set only while a transcript is being built.
    std::shared_ptr<CPtxFileIndexerQXM> m_pIndexer;
    std::shared_ptr<CTXWordTree> m_pWordTree;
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
