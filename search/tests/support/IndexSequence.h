#pragma once
#include <memory>
#include <string>

#include "search/DocumentsTbl.h"
#include "search/ESCResult.h"
#include "search/words/NoiseWordSet.h"

class CSearchVX;

namespace searchtest {

// The built-in noise words, read once.
const CNoiseWordSet::WordMap& builtinNoiseWords();

// Opens and builds an item's word index in the order the word-index manager uses: prepares the
// folder inside the index base; creates and opens a client on it; for a transcript registers a
// transcript indexer over a fresh word tree; sets the word order (case-insensitive for a
// transcript); builds the file with the noise words (the built-in ones when null); for a
// transcript drops the indexer again; sets the document type. On 0 the open client is in
// `client`; otherwise the result of the step that failed (ESCR_FAILED when the folder could not
// be prepared) and `client` is empty.
ESCResult openItemIndex(const std::string& indexBase, const std::string& folder, const std::string& path,
                        NDocumentsTbl::EDocType type, std::shared_ptr<CSearchVX>& client,
                        const CNoiseWordSet::WordMap* noiseWords = nullptr);

}  // namespace searchtest
