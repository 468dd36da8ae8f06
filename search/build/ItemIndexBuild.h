#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/DocumentsTbl.h"
#include "search/ESCResult.h"
#include "search/words/NoiseWordSet.h"

class CSearchVX;

// The word index of a content item is built whole in a folder beside the item's folder and takes
// its place by one rename, so the item's folder only ever holds a complete index. Nothing is
// synced: an index is data derived from its item and the program builds it afresh at the first
// request of each run, so it never reads an index that a crash of an earlier run left behind; the
// building folder of a crashed build is removed by the next build of that item.

// Opens an item's built index for searching as its build leaves it: a client on the folder with
// the word order (case-insensitive for a transcript), the noise words and the document type set,
// and, with `prepareSearch`, what the searches derive from the index made now
// (CSearchClient::PrepareSearch) rather than at the first search. The result of opening; on 0 the
// client is in `client`.
ESCResult OpenItemIndex(const std::string& folder, NDocumentsTbl::EDocType type,
                        const CNoiseWordSet::WordMap& noise, std::shared_ptr<CSearchVX>& client,
                        bool prepareSearch = true);

// One item to index: its id (naming its folder inside the index base), its file and kind.
struct SItemIndexJob {
    std::string id;
    std::string path;
    NDocumentsTbl::EDocType type = NDocumentsTbl::eTranscript;
};

// The step at which an item's build stopped.
enum class EItemBuildStep { None, Prepare, Open, Build, Place };

// The folder an item's index is built in: the item's folder (with or without its separator)
// followed by "#build", with a separator. No item folder can have that name: safe ids hold no
// '#' and hashed ones are '#' and 40 digits.
std::string ItemBuildingFolder(const std::string& itemFolder);

// Builds an item's index as the word-index manager uses it: the building folder prepared, a
// client opened on it, a transcript indexed over a word tree of its own, the word order
// case-insensitive for a transcript, the noise words; the finished folder then replaces the
// item's folder (an older index there goes first) and a client opened on it goes to `client`
// with the document type set, ready for searching (OpenItemIndex) unless `prepareSearch` is false.
// `cancel`, when given and set, stops the build (ESCR_CANCELLED).
// On any failure nothing is left of the building folder, the item's folder is left as it was
// unless the failure is in placing it, `client` is empty and `failedStep` (when given) says
// where it stopped: the result of the step, ESCR_FAILED for a folder that cannot be prepared or
// placed.
ESCResult BuildItemIndex(const std::string& indexBase, const SItemIndexJob& job,
                         const CNoiseWordSet::WordMap& noise, std::shared_ptr<CSearchVX>& client,
                         const std::atomic<bool>* cancel = nullptr, EItemBuildStep* failedStep = nullptr,
                         bool prepareSearch = true);

// What became of one item of a pool build.
struct SItemIndexOutcome {
    ESCResult rc = ESCR_CANCELLED;
    EItemBuildStep failedStep = EItemBuildStep::None;
    std::shared_ptr<CSearchVX> client;
};

// How many workers a pool build uses for `jobs` items when asked for `threads` (0: as many as
// the machine has processors): at least 1, at most the processor count and the item count.
unsigned ItemIndexWorkers(unsigned threads, std::size_t jobs);

// The workers the index pools use when their caller names no count: the setting "IndexWorkers"
// of "\Settings\WordIndex", read each time a pool is made; 0, a missing value or a count above the
// processors gives the processor count.
unsigned IndexPoolWorkers();

// Builds the items' indexes on a pool of worker threads (see ItemIndexWorkers; `threads` 0: as
// many as IndexPoolWorkers), each item as
// BuildItemIndex does (`prepareSearch` as there, on the workers); the items are independent, so the folders
// equal those of builds one after another. The calling thread waits and calls `progress` with the items ended
// (built or failed) and their total whenever an item ends and at least every 50 ms; answering false cancels:
// the workers stop at their next progress step, the items not begun are not begun, no building
// folder is left, and items already built keep their folders. `outcomes` gets one entry per
// job, in job order. ESCR_SUCCESS when every item was built, ESCR_CANCELLED when cancelled,
// otherwise the result of the first failed item in job order.
ESCResult BuildItemIndexes(const std::string& indexBase, const std::vector<SItemIndexJob>& jobs,
                           const CNoiseWordSet::WordMap& noise, unsigned threads,
                           std::vector<SItemIndexOutcome>& outcomes,
                           const std::function<bool(std::size_t done, std::size_t total)>& progress = {},
                           bool prepareSearch = true);
