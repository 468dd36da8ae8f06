/*
 * Builds word indexes for content items, singly or on a pool of threads. BuildItemIndex has a
 * search client index the item in a building folder, closes that client, puts the folder in the
 * old one's place and opens a new client for the caller. In BuildItemIndexes, workers take job
 * numbers from a shared counter and run that sequence, while the calling thread reports progress
 * and turns a false answer into a shared cancel flag. One mutex guards the counters and outcomes.
 */
#include "search/build/ItemIndexBuild.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "devkit/VXLogger.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/fs/FileSystem.h"
#include "search/build/IndexFolderPrep.h"
#include "search/client/SearchClient.h"
#include "search/indexers/PtxFileIndexerQXM.h"
#include "search/words/WordTree.h"

namespace {

std::string withoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

void logError(const std::string& text) {
    const CVXLogger* logger = CVXLogger::GetLogger();
    if (logger && logger->LoggingAtLevel(3)) VXLogPPError(text.c_str());
}

// The word index's settings section, of which the index pools read their worker count.
class CIndexPoolSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "\\Settings\\WordIndex"; }
    bool Load(const char* unused = nullptr) override {
        CKvoSettings::Load(unused);
        ReadDWord("IndexWorkers", m_dwWorkers, 0);
        return true;
    }

    std::uint32_t m_dwWorkers = 0;
};

unsigned processorCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

unsigned IndexPoolWorkers() {
    CIndexPoolSettings settings;
    settings.Load();
    const unsigned processors = processorCount();
    return settings.m_dwWorkers == 0 ? processors : std::min<unsigned>(settings.m_dwWorkers, processors);
}

ESCResult OpenItemIndex(const std::string& folder, NDocumentsTbl::EDocType type,
                        const CNoiseWordSet::WordMap& noise, std::shared_ptr<CSearchVX>& client,
                        bool prepareSearch) {
    std::shared_ptr<CSearchVX> opened;
    if (const ESCResult rc = CreateSearchClient(folder, opened, 0, nullptr)) return rc;
    // Has to be the order the index was built with: the word table was sorted by it, and a binary
    // search in another order would miss words.
    opened->SetCaseInsensitiveOrder(NDocumentsTbl::isTranscript(type));
    opened->SetDocType(type);
    if (auto* search = dynamic_cast<CSearchClient*>(opened.get())) {
        search->GetNoiseWordSet().Assign(noise);
        if (prepareSearch) search->PrepareSearch();
    }
    client = std::move(opened);
    return ESCR_SUCCESS;
}

std::string ItemBuildingFolder(const std::string& itemFolder) {
    // The separator goes first: "/idx/a1/" becomes "/idx/a1#build/", a sibling. Inside the item's
    // folder it would be deleted along with the old index.
    return withoutTrailingSeparators(itemFolder) + "#build/";
}

ESCResult BuildItemIndex(const std::string& indexBase, const SItemIndexJob& job,
                         const CNoiseWordSet::WordMap& noise, std::shared_ptr<CSearchVX>& client,
                         const std::atomic<bool>* cancel, EItemBuildStep* failedStep, bool prepareSearch) {
    // Let go at the start: a client the caller still holds on the old index would make its removal
    // fail further down.
    client.reset();
    const auto fail = [&](EItemBuildStep step, ESCResult rc) {
        if (failedStep) *failedStep = step;
        return rc;
    };
    if (failedStep) *failedStep = EItemBuildStep::None;
    std::string folder;
    if (!MakeItemIndexFolder(indexBase, job.id, folder)) return fail(EItemBuildStep::Prepare, ESCR_FAILED);
    const std::string building = ItemBuildingFolder(folder);
    // A building folder left by a crashed build of this item goes here too.
    if (!PrepareIndexFolder(indexBase, building)) {
        RemoveIndexFolder(indexBase, building);
        return fail(EItemBuildStep::Prepare, ESCR_FAILED);
    }
    std::shared_ptr<CSearchVX> opened;
    const auto discard = [&](EItemBuildStep step, ESCResult rc) {
        // The client holds the folder open: it goes first.
        opened.reset();
        RemoveIndexFolder(indexBase, building);
        return fail(step, rc);
    };
    if (const ESCResult rc = CreateSearchClient(building, opened, 0, nullptr))
        return discard(EItemBuildStep::Open, rc);

    const bool transcript = NDocumentsTbl::isTranscript(job.type);
    if (transcript) {
        auto tree = std::make_shared<CTXWordTree>();
        tree->Clear();
        tree->Reset(0);
        opened->SetFileIndexer(std::make_shared<CPtxFileIndexerQXM>(tree));
    }
    // Must be set before the build, which sorts the word table by this order.
    opened->SetCaseInsensitiveOrder(transcript);
    auto* search = dynamic_cast<CSearchClient*>(opened.get());
    if (!search) return discard(EItemBuildStep::Open, ESCR_DB_NOT_OPEN);
    search->SetBuildCancel(cancel);
    const ESCResult built = search->BuildDocumentIndex(job.path, job.type, noise, false);
    search->SetBuildCancel(nullptr);
    opened->ResetFileIndexer();
    if (built != ESCR_SUCCESS) return discard(EItemBuildStep::Build, built);
    opened.reset();

    // The finished folder takes the item's place in one rename; an older index goes first.
    const std::string target = withoutTrailingSeparators(folder);
    // A folder with files in it cannot be renamed over. If a client holds the old index, the new
    // build is dropped and the old one stays.
    if (!RemoveIndexFolder(indexBase, folder)) return discard(EItemBuildStep::Place, ESCR_FAILED);
    if (const int err = plat::fs::renameFile(withoutTrailingSeparators(building), target)) {
        logError("BuildItemIndex - Failed to move " + building + " to " + target +
                 " - Error = " + std::to_string(err));
        return discard(EItemBuildStep::Place, ESCR_FAILED);
    }
    // No discard here: the building folder has already become the item's folder, and the finished
    // index stays there even when opening it fails.
    if (const ESCResult rc = OpenItemIndex(folder, job.type, noise, client, prepareSearch))
        return fail(EItemBuildStep::Open, rc);
    return ESCR_SUCCESS;
}

// With 8 processors, 0 threads and 3 jobs give 3 workers, 16 threads and 20 jobs give 8, and no
// jobs still give 1, which finds nothing to take.
unsigned ItemIndexWorkers(unsigned threads, std::size_t jobs) {
    const unsigned processors = processorCount();
    unsigned workers = threads == 0 ? processors : std::min(threads, processors);
    if (jobs < workers) workers = static_cast<unsigned>(std::max<std::size_t>(jobs, 1));
    return std::max(1u, workers);
}

// Ids must differ within one call, because two jobs with the same id would work in the same
// building folder at once.
ESCResult BuildItemIndexes(const std::string& indexBase, const std::vector<SItemIndexJob>& jobs,
                           const CNoiseWordSet::WordMap& noise, unsigned threads,
                           std::vector<SItemIndexOutcome>& outcomes,
                           const std::function<bool(std::size_t, std::size_t)>& progress,
                           bool prepareSearch) {
    // Each entry starts as ESCR_CANCELLED, which jobs never begun keep. The vector has its final
    // size before a worker starts.
    outcomes.assign(jobs.size(), SItemIndexOutcome{});
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t next = 0;  // the next job to begin
    std::size_t done = 0;  // jobs ended
    const auto work = [&] {
        for (;;) {
            std::size_t index;
            {
                const std::lock_guard lock(mutex);
                if (next == jobs.size() || cancel.load()) return;
                index = next++;
            }
            SItemIndexOutcome outcome;
            outcome.rc = BuildItemIndex(indexBase, jobs[index], noise, outcome.client, &cancel,
                                        &outcome.failedStep, prepareSearch);
            {
                const std::lock_guard lock(mutex);
                outcomes[index] = std::move(outcome);
                ++done;
            }
            ended.notify_all();
        }
    };
    const unsigned count = ItemIndexWorkers(threads == 0 ? IndexPoolWorkers() : threads, jobs.size());
    std::vector<std::thread> workers;
    workers.reserve(count);
    for (unsigned i = 0; i < count; ++i) workers.emplace_back(work);

    // A value that `done` does not reach, so the first wait returns at once and the caller hears
    // an early count.
    std::size_t reported = static_cast<std::size_t>(-1);
    for (;;) {
        std::unique_lock lock(mutex);
        ended.wait_for(lock, std::chrono::milliseconds(50),
                       [&] { return done != reported || done == jobs.size(); });
        const std::size_t now = done;
        // Every job has ended, or none will begin any more and those begun have ended.
        const bool finished = now == jobs.size() || (cancel.load() && now == next);
        lock.unlock();
        // Called unlocked so that a slow callback does not hold up the workers; after a cancel it
        // is not asked again.
        if (progress && !cancel.load() && !progress(now, jobs.size())) cancel = true;
        reported = now;
        if (finished) break;
    }
    // The workers use this function's locals by reference, so they must end before it returns.
    for (std::thread& worker : workers) worker.join();

    // Items built before a cancel keep their folders and clients; the others say why they have none.
    if (cancel.load()) return ESCR_CANCELLED;
    // Job order decides, not time: if job 5 failed before job 2 did, job 2's result is returned.
    for (const SItemIndexOutcome& outcome : outcomes)
        if (outcome.rc != ESCR_SUCCESS) return outcome.rc;
    return ESCR_SUCCESS;
}
