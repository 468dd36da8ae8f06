// bundle.xml into the in-memory bundle and back, and the read view with its element wrappers.
#include <string>

#include "bundle/model/Bundle.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "bundle/model/PubBundleTranscript.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
// Feeds one input through two readers of the same bundle file. The read view is opened first and
// its transcripts, portable exhibits and exhibits are walked up to a cap. The editable bundle is
// then loaded, counted and saved over the same path, and a second load must give equal counts. An
// input that a reader refuses to load ends that reader's part early, without a failed check.
constexpr int kElementsRead = 16;

void readView(const std::string& path) {
    CBundle view(path, true);
    if (!view.IsLoaded()) return;
    FUZZ_CHECK(view.GetFileCount() >= 0);
    for (int i = 0; i < std::min(view.GetTranscriptCount(), kElementsRead); ++i) {
        std::unique_ptr<CBundleTranscript> transcript = view.GetTranscript(i);
        FUZZ_CHECK(transcript != nullptr);
        std::string locatorPath, type;
        transcript->GetLocator(locatorPath, type);
        ResolveRelativeBundlePath(locatorPath, type, &view);
        view.GetTranscriptByGUID(transcript->GetGUID());
    }
    for (int i = 0; i < std::min(view.GetPortableExhibitCount(), kElementsRead); ++i) {
        std::unique_ptr<CBundlePortableExhibit> exhibit = view.GetPortableExhibit(i);
        FUZZ_CHECK(exhibit != nullptr);
        exhibit->GetExhibitName();
        // Four indexes are asked for whatever the exhibit holds, so a null locator is an accepted
        // answer here.
        for (int l = 0; l < 4; ++l) {
            if (std::unique_ptr<CBundleLocator> locator = exhibit->GetLocator(l))
                GetLocatorFullPath(*locator, &view);
        }
    }
    for (int i = 0; i < std::min(view.GetExhibitCount(), kElementsRead); ++i) {
        if (std::unique_ptr<CBundleExhibit> exhibit = view.GetExhibit(i)) exhibit->GetLocatorCount();
    }
    // The count itself is the first index past the end and must give null.
    FUZZ_CHECK(view.GetTranscript(view.GetTranscriptCount()) == nullptr);
}

// Returns transcripts plus exhibits and hands the item total back separately: 2 transcripts and 3
// exhibits holding 1, 0 and 2 items give 5, with exhibitItems 3.
int countRecords(CPubBundle& bundle, int& exhibitItems) {
    int records = 0;
    exhibitItems = 0;
    CPubBundleTranscript transcript;
    auto& transcripts = bundle.GetTranscriptIterator();
    for (transcripts.Reset(); transcripts.Next(transcript);) ++records;
    CPubBundleExhibit exhibit;
    auto& exhibits = bundle.GetExhibitIterator();
    for (exhibits.Reset(); exhibits.Next(exhibit);) {
        ++records;
        exhibitItems += exhibit.GetExhibitItemCount();
    }
    return records;
}
}  // namespace

void fuzzBundleXml(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("bundle.xml", data, size);
    readView(path);

    int records = 0, items = 0;
    {
        // The inner block destroys this bundle before the same path is loaded again; the counts
        // live outside it to survive.
        CPubBundle bundle(path);
        if (!bundle.IsLoaded()) return;
        records = countRecords(bundle, items);
        bundle.GetCaseDescriptor();
        bundle.GetDateTime();
        bundle.GetGUID();
        // What was read is written out and must read back the same.
        if (!bundle.SaveXML()) return;
    }
    CPubBundle again(path);
    FUZZ_CHECK(again.IsLoaded());
    int itemsAgain = 0;
    // The left side of && runs first, so itemsAgain is filled before it is compared.
    FUZZ_CHECK(countRecords(again, itemsAgain) == records && itemsAgain == items);
}

}  // namespace fuzz
