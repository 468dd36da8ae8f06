// Speed of bundle packages beside the standard zip tools on the same bytes, in the same run.
// Makes a bundle folder of about 200 MiB with our own code: the sample's three depositions and
// four exhibits, a 2,000-page and fifty 300-page deposition transcripts, and 184 MiB of
// incompressible media. Packs it with the package writer and with `zip -6 -r`, then opens our
// package with the package reader (extraction with the digest check) and with `unzip`.
//
// Usage: package_bench [rounds]    (default 3; each figure is the best of the rounds)
// Runs in a private temporary HOME and TMPDIR, removed at the end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/package/ReaderPTZ.h"
#include "bundle/package/WriterPTZ.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "foundation/files/TempFolder.h"
#include "foundation/zip/ZlibEngine.h"
#include "printstyles/ThemeManager.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/make-sample/SampleTranscript.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr int kVideoFiles = 8;
constexpr std::size_t kVideoSize = 23 * kMiB;  // 184 MiB of media in all

// Adds only the record: the caller has already written the .ptx file under the same GUID. The
// locator is relative to the bundle folder and written with backslashes, so it must go on naming
// the same file as the caller's "Transcripts/" + guid + ".ptx".
bool addTranscriptRecord(CPubBundle& bundle, const std::string& guid, const std::string& title) {
    CPubBundleTranscript transcript;
    transcript.m_nPID = 0;
    transcript.m_strKind = "fact witness";
    transcript.SetTitle(title);
    transcript.m_strLocatorType = "Relative";
    transcript.m_strGUID = guid;
    transcript.m_strLocatorPath = ".\\Transcripts\\" + guid + ".ptx";
    return bundle.AddTranscript(transcript);
}

// A placeholder portable exhibit: a zip holding the exhibit's text, as the sample has.
bool addExhibit(CBundleManager& manager, const char* name, const char* title) {
    CPubBundleExhibit exhibit;
    exhibit.m_strExhibitName = name;
    exhibit.m_strExhibitTitle = title;
    // Called once the name and title are in place, so the key is worked out from their final
    // values.
    exhibit.UpdateSortKey();
    CPubBundleExhibitItem item;
    // No line here sets the GUID; it comes with the exhibit object. This path and the zip's file
    // name below are both built from it, so the record and the file agree.
    item.m_strPath = ".\\Exhibits\\" + exhibit.m_strGUID + ".pex";
    item.m_strPathType = "Relative";
    item.m_strImageType = "PEX";
    exhibit.AddExhibitItem(item);
    // Declared at function level so that the folder outlives the compression below, which reads
    // the RTF by its path.
    CTempFolder temp;
    const std::string rtf = temp.GetPath() + "/RTF.rtf";
    // Name and title go in as raw RTF, so they must hold no braces or backslashes. "Ex 1" with
    // "Incident report" gives {\rtf1\ansi {\b Ex 1}\par Incident report\par}.
    const std::string text = std::string("{\\rtf1\\ansi {\\b ") + name + "}\\par " + title + "\\par}";
    std::FILE* file = std::fopen(rtf.c_str(), "wb");
    if (!file) return false;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    const char* sources[] = {rtf.c_str()};
    const char* names[] = {"RTF.rtf"};
    ZlibEngineEx engine;
    const std::string pex = manager.GetExhibitsFolder() + exhibit.m_strGUID + ".pex";
    // The zip is written first and the exhibit is added only when the engine returns 0, so a
    // failed zip leaves no record pointing at a missing file.
    return engine.ZIPcompressEx(1, sources, names, pex.c_str(), 6) == 0 &&
           manager.GetCurrentBundle()->AddExhibit(exhibit, false);
}

// The bundle folder (with a trailing '/'), kept by the manager's working bundle; empty on failure.
std::string makeBundleFolder(CBundleManager& manager, CThemeManager& themes) {
    const std::string folder = manager.GetCurrentBundleFolder();
    if (folder.empty()) return {};
    CPubBundle& bundle = *manager.GetCurrentBundle();
    for (int i = 0; i < sample::kDepositionCount; ++i) {
        const sample::SampleDeposition deposition = sample::DescribeDeposition(i);
        sample::SampleOptions options;
        options.deposition = i;
        // One GUID names both the file and its record. The file is written first, and the || below
        // skips the record when that fails.
        const std::string guid = NewGuidString();
        if (!sample::WriteSampleTranscript(folder + "Transcripts/" + guid + ".ptx", options, themes) ||
            !addTranscriptRecord(bundle, guid, deposition.title))
            return {};
    }
    for (const auto& [name, title] :
         {std::pair{"Ex 1", "Incident report"}, std::pair{"Ex 2", "Drain log"},
          std::pair{"Ex 10", "Photograph of bay four"}, std::pair{"Ex 12", "Report"}})
        if (!addExhibit(manager, name, title)) return {};
    // The bound is inclusive: i = 0 makes the 2,000-page transcript and i = 1 to 50 the 300-page
    // ones, 51 files and 17,000 pages in all. The seed i + 1 differs for each file, so no two are
    // made from the same seed.
    for (int i = 0; i <= 50; ++i) {
        const std::string guid = NewGuidString();
        const int pages = i == 0 ? 2000 : 300;
        if (!bench::WriteDepositionTranscript(folder + "Transcripts/" + guid + ".ptx", pages,
                                              static_cast<unsigned>(i + 1), themes) ||
            !addTranscriptRecord(bundle, guid, "Deposition volume " + std::to_string(i + 1)))
            return {};
    }
    // The media files are only placed in the folder and get no record in the bundle. They count
    // because both packers take the folder as a whole.
    for (int i = 0; i < kVideoFiles; ++i) {
        if (!bench::WriteIncompressibleFile(folder + "Video/deposition-" + std::to_string(i + 1) + ".mpg",
                                            kVideoSize, static_cast<unsigned>(100 + i)))
            return {};
    }
    // Saving comes last, when every record has been added, because the packers are given the
    // folder's path and not the bundle in memory.
    return manager.SaveCurrentBundle(false) ? folder : std::string();
}

// Keeps the shortest time seen. The start value is larger than any real timing, so the first take
// always replaces it: 2.1, 1.9 and 2.4 seconds leave 1.9.
struct Best {
    double value = 1e30;
    void take(double seconds) { value = std::min(value, seconds); }
};

}  // namespace

constexpr const char* kUsage =
    "usage: package_bench [rounds]\nBundle packages beside zip and unzip on the same bytes, best of the "
    "rounds (3).\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    bench::AtMostArguments("package_bench", argc, argv, 1, kUsage);
    const int rounds = argc > 1 ? bench::NumberArgument("package_bench", argv[1], 1, kUsage) : 3;
    // Set up before either manager is first asked for, so that both start under the private
    // environment.
    const std::string scratch = bench::MakeScratchEnvironment("tessaly-package-bench");
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    CBundleManager& manager = *GetBundleManager();
    // A missing theme manager also gives an empty folder name, so one check covers both failures.
    const std::string folder = themes ? makeBundleFolder(manager, *themes) : std::string();
    if (folder.empty()) {
        std::fprintf(stderr, "package_bench: making the bundle folder failed\n");
        return 1;
    }
    std::printf("bundle folder: %.1f MiB\n", static_cast<double>(bench::FolderSize(folder)) / kMiB);

    const std::string ours = scratch + "/ours.ptz";
    const std::string theirs = scratch + "/theirs.zip";
    const std::string unzipped = scratch + "/unzipped";
    Best pack, zip, open, unzip;
    // The four timings alternate within each round, so a slow spell of the machine does not fall
    // on one side alone. Packing must come first, since both extractions read its output.
    for (int round = 0; round < rounds; ++round) {
        auto start = bench::Clock::now();
        if (CWriterPTZ::WriteNew(ours.c_str(), folder.c_str()) != CWriterPTZ::ok) {
            std::fprintf(stderr, "package_bench: the package writer failed\n");
            return 1;
        }
        pack.take(bench::SecondsSince(start));

        // zip adds to an archive that already exists, so the last round's file is removed first,
        // before the clock starts.
        bench::RemoveTree(theirs);
        start = bench::Clock::now();
        if (bench::RunTool("zip", {"-6", "-r", "-q", theirs, "."}, folder) != 0) {
            std::fprintf(stderr, "package_bench: zip failed (is it installed?)\n");
            return 1;
        }
        zip.take(bench::SecondsSince(start));

        {
            // The block destroys the reader before unzip runs, and the time is taken before that,
            // so the reader's clean-up is in neither figure.
            CReaderPTZ reader;
            std::string extracted;
            start = bench::Clock::now();
            const int result = reader.Open(ours.c_str(), extracted, false);
            open.take(bench::SecondsSince(start));
            if (result != CReaderPTZ::ok) {
                std::fprintf(stderr, "package_bench: the package reader refused the package (%d)\n", result);
                return 1;
            }
        }

        // Both removals of this tree fall outside the timed span. unzip is given our own package,
        // not zip's archive, so both sides extract the same file.
        bench::RemoveTree(unzipped);
        start = bench::Clock::now();
        if (bench::RunTool("unzip", {"-q", "-o", ours, "-d", unzipped}, scratch) != 0) {
            std::fprintf(stderr, "package_bench: unzip failed (is it installed?)\n");
            return 1;
        }
        unzip.take(bench::SecondsSince(start));
        bench::RemoveTree(unzipped);
    }
    std::printf("package: %.1f MiB\n", static_cast<double>(bench::FolderSize(ours)) / kMiB);
    // A ratio below 1 means ours was faster: 4.0 s against 5.0 s prints 0.80.
    std::printf("pack   (package writer) %.3f s   zip -6 -r %.3f s   ratio %.2f\n", pack.value, zip.value,
                pack.value / zip.value);
    std::printf("open   (package reader) %.3f s   unzip     %.3f s   ratio %.2f\n", open.value, unzip.value,
                open.value / unzip.value);

    // The managers go before the scratch tree, so neither is still alive when its files are
    // deleted.
    CBundleManager::DestroyInstance();
    CThemeManager::DestroyThemeMgr(false);
    bench::RemoveTree(scratch);
    return 0;
}
