/*
 * Builds one item's word index for a test and hands over the open client. The client stays in a
 * local pointer through all steps and reaches the caller only after the last one succeeds.
 */
#include "search/tests/support/IndexSequence.h"

#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchClient.h"
#include "search/indexers/PtxFileIndexerQXM.h"
#include "search/words/WordTree.h"

namespace searchtest {

const CNoiseWordSet::WordMap& builtinNoiseWords() {
    // A function-local static, so the set is loaded on the first call and the returned reference
    // stays valid afterwards.
    static const CNoiseWordSet::WordMap words = [] {
        CNoiseWordSet set;
        set.LoadFromText(GetBuiltinNoiseWords());
        return set.GetWords();
    }();
    return words;
}

ESCResult openItemIndex(const std::string& indexBase, const std::string& folder, const std::string& path,
                        NDocumentsTbl::EDocType type, std::shared_ptr<CSearchVX>& client,
                        const CNoiseWordSet::WordMap* noiseWords) {
    // Emptied first, so that each early return leaves the caller without a client.
    client.reset();
    if (!PrepareIndexFolder(indexBase, folder)) return ESCR_FAILED;
    std::shared_ptr<CSearchVX> opened;
    // A non-zero result is a failure and is passed on as it is.
    if (const ESCResult rc = CreateSearchClient(folder, opened, 0, nullptr)) return rc;
    const bool transcript = NDocumentsTbl::isTranscript(type);
    std::shared_ptr<CTXWordTree> tree;
    std::shared_ptr<CPtxFileIndexerQXM> indexer;
    if (transcript) {
        tree = std::make_shared<CTXWordTree>();
        indexer = std::make_shared<CPtxFileIndexerQXM>(tree);
        opened->SetFileIndexer(indexer);
        tree->Clear();
        tree->Reset(0);
    }
    opened->SetCaseInsensitiveOrder(transcript);
    const ESCResult rc =
        BuildSearchIndex(opened, path, type, noiseWords ? *noiseWords : builtinNoiseWords(), false);
    // Runs before the result is checked, so the indexer is also dropped after a failed build.
    if (transcript) {
        indexer.reset();
        tree.reset();
        opened->ResetFileIndexer();
    }
    if (rc != ESCR_SUCCESS) return rc;
    opened->SetDocType(type);
    client = std::move(opened);
    return ESCR_SUCCESS;
}

}  // namespace searchtest
