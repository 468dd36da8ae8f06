// Speed of opening bundle folders as they grow: bundle folders of 1,000 and of 10,000
// transcripts (bundle.xml written by the bundle model, each transcript a copy of a sample
// deposition) are loaded through the bundle manager, which copies the folder and reads its
// description. The larger should cost about ten times the smaller, not a hundred.
//
// Usage: bundle_load_bench [smaller count] [larger count] [rounds]    (defaults 1000, 10000, 3;
// each time is the best of the rounds)
// Runs in a private temporary HOME and TMPDIR, removed at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "bundle/xml/DtdFolder.h"
#include "printstyles/ThemeManager.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/make-sample/SampleTranscript.h"

namespace fs = std::filesystem;

namespace {

// A bundle whose records are added in one go and written once, as a large bundle is after an
// import; adding them one by one would write bundle.xml once per record.
class BulkBundle : public CPubBundle {
public:
    void AddRecord(const CPubBundleTranscript& transcript) {
        m_transcripts.emplace(transcript.m_strGUID, transcript);
    }
};

// A bundle folder of `count` transcripts; its bundle.xml path, empty on failure.
std::string makeBundleFolder(const std::string& folder, int count, const std::string& transcript) {
    std::error_code error;
    for (const char* sub : {"Transcripts", "Exhibits", "Links", "Video"})
        fs::create_directories(folder + "/" + sub, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(FindDtdFolder(), error))
        if (entry.path().extension() == ".dtd")
            fs::copy_file(entry.path(), folder / entry.path().filename(), error);
    BulkBundle bundle;
    bundle.SetXmlFilePath(folder + "/bundle.xml");
    for (int i = 0; i < count; ++i) {
        CPubBundleTranscript record;
        record.m_strGUID = NewGuidString();
        record.m_nPID = i + 1;
        record.m_strKind = "fact witness";
        record.SetTitle("Deposition volume " + std::to_string(i + 1));
        record.m_strLocatorType = "Relative";
        record.m_strLocatorPath = ".\\Transcripts\\" + record.m_strGUID + ".ptx";
        fs::copy_file(transcript, folder + "/Transcripts/" + record.m_strGUID + ".ptx", error);
        if (error) return {};
        bundle.AddRecord(record);
    }
    return bundle.SaveXML() ? folder + "/bundle.xml" : std::string();
}

struct Timing {
    double wall = 0;
    double processor = 0;  // this process's processor time: the figure that the machine's load disturbs least
};

// The time to load the bundle; negative when it does not load with all its transcripts.
Timing loadTime(CBundleManager& manager, const std::string& bundleXml, int count) {
    const auto start = bench::Clock::now();
    const std::clock_t startProcessor = std::clock();
    const bool loaded = manager.LoadBundle(bundleXml);
    Timing timing{bench::SecondsSince(start),
                  static_cast<double>(std::clock() - startProcessor) / CLOCKS_PER_SEC};
    const bool complete = loaded && manager.GetCurrentBundle()->GetTranscriptCount() == count;
    manager.CloseCurrentBundle();
    return complete ? timing : Timing{-1, -1};
}

}  // namespace

constexpr const char* kUsage =
    "usage: bundle_load_bench [smaller count [larger count [rounds]]]\n"
    "Loads bundle folders of the two numbers of transcripts (1000 and 10000), best of the rounds (3).\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    bench::AtMostArguments("bundle_load_bench", argc, argv, 3, kUsage);
    const int smaller = argc > 1 ? bench::NumberArgument("bundle_load_bench", argv[1], 1, kUsage) : 1000;
    const int larger = argc > 2 ? bench::NumberArgument("bundle_load_bench", argv[2], 1, kUsage) : 10000;
    const int rounds = argc > 3 ? bench::NumberArgument("bundle_load_bench", argv[3], 1, kUsage) : 3;
    const std::string scratch = bench::MakeScratchEnvironment("tessaly-bundle-load-bench");
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    const std::string transcript = scratch + "/sample.ptx";
    if (!themes || !sample::WriteSampleTranscript(transcript, {}, *themes)) {
        std::fprintf(stderr, "bundle_load_bench: writing the sample transcript failed\n");
        return 1;
    }
    CBundleManager& manager = *GetBundleManager();
    Timing best[2];
    const int counts[2] = {smaller, larger};
    for (int i = 0; i < 2; ++i) {
        const std::string bundleXml =
            makeBundleFolder(scratch + "/bundle" + std::to_string(counts[i]), counts[i], transcript);
        for (int round = 0; round < rounds; ++round) {
            const Timing once = bundleXml.empty() ? Timing{-1, -1} : loadTime(manager, bundleXml, counts[i]);
            if (once.wall < 0) {
                std::fprintf(stderr, "bundle_load_bench: the bundle of %d transcripts did not load\n",
                             counts[i]);
                return 1;
            }
            best[i].wall = round == 0 ? once.wall : std::min(best[i].wall, once.wall);
            best[i].processor = round == 0 ? once.processor : std::min(best[i].processor, once.processor);
        }
        std::printf("load %6d transcripts: %.3f s (processor %.3f s)\n", counts[i], best[i].wall,
                    best[i].processor);
    }
    std::printf("ratio %d/%d: %.2f (processor %.2f; goal: at most 12)\n", larger, smaller,
                best[1].wall / best[0].wall, best[1].processor / best[0].processor);

    CBundleManager::DestroyInstance();
    CThemeManager::DestroyThemeMgr(false);
    bench::RemoveTree(scratch);
    return 0;
}
