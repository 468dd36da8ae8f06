// Case exports of a 50-transcript bundle: PTF of every transcript in turn and the SBF package of
// the whole bundle, each beside its floor in the same run: reading every line of the transcripts
// and writing as many bytes (PTF), plus zlib's level-1 deflate of the package's files (SBF). The
// exhibit conversion of the SBF is timed apart. The Tvx package of every transcript in turn beside
// the floor plus the deflate of its files; the case database of the whole bundle beside the same
// rows and column types inserted into SQLite in one transaction (statements prepared once) and
// beside the floor (every line read, as many bytes written as the database holds).
//
// Transcript XML of every transcript in turn and their summary XML, each beside the floor (every
// line read, as many bytes written into as many files). In trees with windows, the export of the bundle in
// the earlier bundle-folder format beside "cp -r" of the bundle folder, its exhibit conversion timed apart.
//
// Usage: export_bench --corpus DIR --bundle DIR [benchmark flags]: the search corpus's p1/*.txt made
// into one bundle in the bundle folder (once); run through tools/bench/export-bench.
#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "exchange/CaseExportException.h"
#include "exchange/CaseVideoData.h"
#include "exchange/PubCaseExportMDB.h"
#include "exchange/PubCaseExportPTF.h"
#include "exchange/PubCaseExportSBF.h"
#include "exchange/PubCaseExportTVX.h"
#include "exchange/TXExporter.h"
#include "exchange/TXToXML.h"
#include "exchange/tests/support/BundleMaker.h"
#include "foundation/crypto/BinData.h"
#include "foundation/zip/ZlibEngine.h"
#include "images/engine/ImageLibrary.h"
#include "images/engine/ImageManager.h"
#include "images/exhibits/ExhibitFiles.h"
#include "platform/text/Cp1252.h"
#include "printstyles/ThemeManager.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/bench/PairedRounds.h"
#include "tools/bench/SearchCorpus.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"
#ifdef EXPORT_BENCH_BUNDLE4
#include "exchange/ui/Pub4BundleExporter.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#endif

namespace fs = std::filesystem;

namespace {

// These globals are filled by main and MakeBundle before the first measurement. A Google Benchmark
// function receives only its state, so the bundle reaches the benchmarks through here.
std::string g_corpus;
std::string g_bundleFolder;
// Read by the exporters as a raw pointer, so it has to outlive them. main resets it explicitly
// before returning instead of leaving it to the destruction of globals.
std::unique_ptr<CPubBundle> g_bundle;
// Each key is also a file name: transcript `guid` lies in Transcripts/guid.ptx of the bundle
// folder. The position in this list decides the table number in SqliteCaseDb, the first being
// TRAN1.
std::vector<std::string> g_transcripts;  // GUIDs in bundle order

// Linux gives ru_maxrss in KiB, so 524288 becomes 512 MiB. It is the high-water mark of the whole
// process and never falls: a benchmark reports at least the peak of those that ran before it.
double PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The bundle: the corpus transcripts, 20 exhibits linked from 200 lines, video for 10
// transcripts. Made once per corpus folder.
bool MakeBundle() {
    const std::string folder = g_bundleFolder + "/bundle";
    // An existing bundle.xml means the bundle is taken as it is and the corpus is not read, so
    // another corpus needs another bundle folder. Without that file the folder is removed and
    // everything is made from the beginning.
    if (!fs::exists(folder + "/bundle.xml")) {
        fs::remove_all(folder);
        std::vector<std::string> texts;
        for (const auto& entry : fs::directory_iterator(g_corpus + "/p1"))
            if (entry.path().extension() == ".txt") texts.push_back(entry.path().string());
        // A directory iterator gives no fixed order. Sorting decides which ten transcripts get
        // video and which exhibits each one links to, so a bundle made again from the same corpus
        // gets the same shape.
        std::sort(texts.begin(), texts.end());
        exchtest::BundleMaker maker(folder);
        std::vector<std::string> exhibits;
        const int exhibitCount = 20;
        // Even indexes become PDF and odd ones TIFF, so Ex 1 is a PDF, Ex 2 a TIFF, and there are
        // ten of each.
        for (int e = 0; e < exhibitCount; ++e)
            exhibits.push_back(
                maker.AddExhibit({"Ex " + std::to_string(e + 1),
                                  e % 2 ? exchtest::ExhibitKind::Tiff : exchtest::ExhibitKind::Pdf}));
        // Counts links over all transcripts, not per transcript; it is both the overall limit and
        // the choice of the next exhibit.
        int linked = 0;
        for (std::size_t t = 0; t < texts.size(); ++t) {
            exchtest::TranscriptSpec spec;
            spec.title = fs::path(texts[t]).stem().string();
            spec.media = t < 10;
            std::vector<bench::PageLines> pages;
            std::string error;
            std::ifstream in(texts[t], std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // One transcript that cannot be parsed stops the whole making, so the figures cannot
            // quietly cover just a part of the corpus.
            if (!bench::ParseTranscriptText(text, pages, error)) {
                std::fprintf(stderr, "export_bench: %s: %s\n", texts[t].c_str(), error.c_str());
                return false;
            }
            for (const bench::PageLines& page : pages) {
                std::vector<exchtest::LineSpec> lines;
                for (const std::string& line : page) lines.emplace_back(line);
                spec.pages.push_back(std::move(lines));
            }
            const std::string guid = maker.AddTranscript(spec);
            if (guid.empty()) return false;
            std::vector<exchtest::LinkSpec> links;
            // Up to four links per transcript until 200 are made, which 50 transcripts use up
            // exactly. The exhibits are taken in rotation: link 21 goes to index 21 % 20 = 1, the
            // second exhibit, so with 200 links each exhibit is linked ten times. Later
            // transcripts get an empty list.
            for (int l = 0; l < 4 && linked < 200; ++l, ++linked)
                links.push_back(
                    {exhibits[static_cast<std::size_t>(linked) % exhibits.size()], l, 3, 0, l, 4, 10, ""});
            maker.WriteLinks(guid, links);
            if (spec.media) {
                std::vector<exchtest::VideoPointSpec> points;
                const int pageCount = static_cast<int>(pages.size());
                for (int p = 0; p < pageCount; ++p)
                    for (int line = 0; line < 25; line += 5)
                        points.push_back({p, line, (p * 25 + line) * 4000});
                maker.WriteVideo(
                    guid, {{"Tape", "D:\\video\\" + spec.title + ".mpg", 0, pageCount * 25 * 4000, points}});
            }
        }
        if (maker.Save().empty()) return false;
    }
    // The bundle is read from disk whether it was just made or found, so both cases measure the
    // same loaded state.
    g_bundle = std::make_unique<CPubBundle>(folder + "/bundle.xml");
    for (const auto& [key, record] : g_bundle->GetTranscriptMap()) g_transcripts.push_back(key);
    return g_bundle->IsLoaded() && !g_transcripts.empty();
}

// The folder lies under the bundle folder and is not emptied, so outputs outlast the benchmark
// that wrote them, and even the run. The floors depend on this: they take their sizes or files
// from the folder of the matching export, found by the same name.
std::string Scratch(const char* name) {
    const std::string folder = g_bundleFolder + "/scratch/" + name;
    fs::create_directories(folder);
    return folder;
}

// `bytes` is the output of a single iteration, not the sum over all of them. The exports write the
// same file names again each time, so measuring their folder after the loop gives this.
void Report(benchmark::State& state, std::uint64_t bytes) {
    state.counters["MiB_written"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}

// Counts regular files at any depth. The folder must exist, because the directory iterator throws
// otherwise.
std::uint64_t FolderBytes(const std::string& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

// Reads every line of every transcript; the characters read.
std::uint64_t ReadAllLines() {
    // The sum gives callers a value to pass to DoNotOptimize, so that the reading cannot be
    // dropped as unused work. A transcript that does not open adds nothing to it.
    std::uint64_t read = 0;
    for (const std::string& guid : g_transcripts) {
        CTXFile file(16);
        if (!file.Open((g_bundle->GetBundleFolder() + "Transcripts/" + guid + ".ptx").c_str(), nullptr))
            continue;
        for (unsigned p = 0; p < file.GetPageCount(); ++p) {
            CTranscriptPage* page = file.GetPage(p);
            for (CNumberedLine* line = page ? page->GetFirstLine() : nullptr; line; line = line->GetNext())
                read += line->GetText().size();
            // The page is given back only after its last line has been read, and before the next
            // page is asked for, so the loop holds one page at a time.
            if (page) file.ReleasePage(page);
        }
    }
    return read;
}

// Every transcript goes to a file named after its GUID, which each iteration overwrites.
// BM_PtfFloor later takes the total size of these files as its target.
void BM_PtfExport(benchmark::State& state) {
    const std::string out = Scratch("ptf");
    for (auto _ : state) {
        for (const std::string& guid : g_transcripts) {
            CPubCaseExportPTF exporter;
            try {
                exporter.Export((out + "/" + guid + ".ptf").c_str(), g_bundle.get(), CContentId(0, guid));
            } catch (CCaseExportException* e) {
                // The exception is thrown as a pointer, so its text is used first and Delete comes
                // after. SkipWithError has to precede the return, since the benchmark loop is left
                // before it has run out.
                state.SkipWithError(e->GetText().c_str());
                e->Delete();
                return;
            }
        }
    }
    Report(state, FolderBytes(out));
}

// Opens every transcript, reads every line and writes as many bytes as the PTF files hold.
void BM_PtfFloor(benchmark::State& state) {
    const std::string out = Scratch("ptf-floor");
    // Needs the files of BM_PtfExport, from this run or an earlier one on the same bundle folder.
    // With an empty folder the target is 0 and the loop below writes no bytes, which leaves only
    // the reading.
    const std::uint64_t target = FolderBytes(Scratch("ptf"));
    for (auto _ : state) {
        const std::uint64_t read = ReadAllLines();
        std::FILE* sink = std::fopen((out + "/floor.bin").c_str(), "wb");
        std::vector<char> block(1 << 16, 'x');
        // Writes blocks of 64 KiB and cuts the last one to fit: a target of 100000 gives 65536 and
        // then 34464 bytes. The counter goes up by whole blocks, so it ends at or past the target.
        for (std::uint64_t written = 0; written < target; written += block.size())
            std::fwrite(block.data(), 1,
                        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), target - written)),
                        sink);
        std::fclose(sink);
        benchmark::DoNotOptimize(read);
    }
    Report(state, target);
}

// The default content id stands for the whole bundle, where the PTF and Tvx exports pass one
// transcript's id. The finished package stays in the scratch folder, and BM_SbfFloor unpacks it.
void BM_SbfExport(benchmark::State& state) {
    const std::string target = Scratch("sbf") + "/case.sbf";
    for (auto _ : state) {
        CPubCaseExportSBF exporter;
        try {
            exporter.Export(target.c_str(), g_bundle.get(), CContentId());
        } catch (CCaseExportException* e) {
            state.SkipWithError((e->GetText() + " " + e->GetDetails()).c_str());
            e->Delete();
            return;
        }
    }
    Report(state, fs::file_size(target));
}

// The image exhibits converted to TIFF as the package does, alone.
void BM_SbfExhibitConversion(benchmark::State& state) {
    const std::string out = Scratch("tif");
    for (auto _ : state) {
        // The numbering starts again in every iteration, so E0.tif and the following files are
        // overwritten and the reported bytes are those of one pass.
        int n = 0;
        for (const auto& [key, exhibit] : g_bundle->GetExhibitMap())
            TzImage::CImageManager::SavePEXAs(g_bundle->GetBundleFolder() + "Exhibits/" + key + ".pex", out,
                                              "E" + std::to_string(n++), ".tif", nullptr, nullptr, false);
    }
    Report(state, FolderBytes(out));
}

// The entries of archives written out as files, once.
std::vector<std::string> UnpackArchives(const std::vector<std::string>& archives, const std::string& folder,
                                        std::size_t skip = 0) {
    // The entries are numbered across all archives (0.bin, 1.bin, ...) and their own names
    // dropped, so equal names in two packages cannot overwrite each other. An archive that does
    // not open gives an empty list, which the callers report as a missing export.
    std::vector<std::string> files;
    for (const std::string& path : archives) {
        // A Tvx package holds its archive after a header: the bytes after the first 0x1A.
        std::string zip = path;
        // `skip` works as a switch: any value other than 0 turns the header removal on, and it is
        // not a number of bytes.
        if (skip) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The cut is made just after the marker: with 0x1A at offset 3 the copy starts at
            // offset 4. If there is no marker, the file is copied whole.
            const std::size_t at = bytes.find('\x1A');
            zip = folder + "/archive.zip";
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before OpenArchive reads it. The same archive.zip serves every
            // package in turn, as the archive is closed before the next one is copied.
            std::ofstream(zip, std::ios::binary) << bytes.substr(at == std::string::npos ? 0 : at + 1);
        }
        ZlibEngineEx engine;
        ZipArchive* archive = engine.OpenArchive(zip.c_str(), "r");
        if (!archive) return {};
        for (int i = 0; i < engine.GetEntryCount(archive); ++i) {
            std::vector<std::uint8_t> bytes;
            engine.ReadWholeEntry(archive, i, bytes);
            files.push_back(folder + "/" + std::to_string(files.size()) + ".bin");
            std::ofstream(files.back(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        engine.CloseArchive(archive);
    }
    return files;
}

// Every line of the transcripts read, then the files deflated at level 1 into one written stream.
void DeflateFloor(benchmark::State& state, const std::vector<std::string>& files,
                  const std::string& sinkPath) {
    // The buffers are made once, outside the timed loop. Input goes through in pieces of 64 KiB,
    // so the size of a file does not matter for memory.
    std::vector<unsigned char> in(1 << 16), out(1 << 17);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAllLines());
        z_stream z{};
        // The negative window size asks zlib for raw deflate data with a 32 KiB window and no zlib
        // header or checksum, the form that zip entries hold. All files share this one stream, so
        // the floor leaves out any cost per entry.
        deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        std::FILE* sink = std::fopen(sinkPath.c_str(), "wb");
        // Hands the current input to deflate and writes what comes out. A completely filled output
        // buffer means more may be waiting, so the call is repeated; once space is left over, the
        // input has been used up and the buffers can be loaded again.
        const auto drain = [&](int flush) {
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
                std::fwrite(out.data(), 1, out.size() - z.avail_out, sink);
            } while (z.avail_out == 0);
        };
        for (const std::string& path : files) {
            std::FILE* source = std::fopen(path.c_str(), "rb");
            if (!source) continue;
            std::size_t got;
            while ((got = std::fread(in.data(), 1, in.size(), source)) > 0) {
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(got);
                drain(Z_NO_FLUSH);
            }
            std::fclose(source);
        }
        // No input is left here, but deflate still holds back data. Finishing writes it with the
        // final block, and must come before deflateEnd, which throws away anything pending.
        drain(Z_FINISH);
        deflateEnd(&z);
        std::fclose(sink);
    }
    Report(state, fs::file_size(sinkPath));
}

// The floor of the package: every line of the transcripts read, then the package's files (as
// BM_SbfExport packed them) deflated at level 1 into one written stream.
void BM_SbfFloor(benchmark::State& state) {
    // The unpacking happens before the timed loop, so the floor pays only for reading the lines
    // and the files, deflating and writing.
    const std::vector<std::string> files =
        UnpackArchives({Scratch("sbf") + "/case.sbf"}, Scratch("sbf-files"));
    if (files.empty()) {
        state.SkipWithError("run BM_SbfExport first");
        return;
    }
    DeflateFloor(state, files, Scratch("sbf-floor") + "/deflated.bin");
}

void BM_TvxExport(benchmark::State& state) {
    // BM_TvxFloor builds the same paths from the GUIDs to find these packages again, so the folder
    // name and the .tvx ending have to agree in both places.
    const std::string out = Scratch("tvx");
    for (auto _ : state) {
        for (const std::string& guid : g_transcripts) {
            CPubCaseExportTVX exporter;
            try {
                exporter.Export((out + "/" + guid + ".tvx").c_str(), g_bundle.get(), CContentId(0, guid));
            } catch (CCaseExportException* e) {
                state.SkipWithError((e->GetText() + " " + e->GetDetails()).c_str());
                e->Delete();
                return;
            }
        }
    }
    Report(state, FolderBytes(out));
}

// The exhibits of every transcript converted as its Tvx package converts them, alone.
void BM_TvxExhibitConversion(benchmark::State& state) {
    const std::string out = Scratch("tvx-exhibits");
    for (auto _ : state) {
        int n = 0;
        for (const std::string& guid : g_transcripts) {
            CPubBundleTranscript record;
            g_bundle->GetTranscript(CContentId(0, guid), record);
            // The using-declaration makes the base class's m_bundle reachable from here, so the
            // exporter's own exhibit lookup can be used without running an export. The bundle has
            // to be set by hand before the lookup, since Export is not called on this object.
            struct Lookup : CPubCaseExportTVX {
                using CPubCaseExportBase::m_bundle;
            } lookup;
            lookup.m_bundle = g_bundle.get();
            CCaseExhibitList exhibits;
            lookup.GetTranscriptExhibits(record, exhibits);
            for (const auto& exhibit : exhibits) {
                // The number runs on over all transcripts, so an exhibit linked from several of
                // them is converted once for each under a different name, and no conversion
                // overwrites another in the same pass.
                const std::string name = "E" + std::to_string(n++);
                // A PDF exhibit has its native file taken out as it is, while an image exhibit is
                // turned into TIFF. One that is neither uses up a number but leaves no file.
                if (exhibit->isPdf) {
                    if (IExhibitFiles* files = GetExhibitFiles())
                        files->ExtractNativeFile(exhibit->path, out + "/" + name + ".pdf");
                } else if (exhibit->auxData.m_bIsImage) {
                    TzImage::CImageManager::SavePEXAs(exhibit->path, out, name, ".tif", nullptr, nullptr,
                                                      false);
                }
            }
        }
    }
    Report(state, FolderBytes(out));
}

// The floor of the packages: every line read, then the packages' files deflated at level 1.
void BM_TvxFloor(benchmark::State& state) {
    std::vector<std::string> packages;
    for (const std::string& guid : g_transcripts) packages.push_back(Scratch("tvx") + "/" + guid + ".tvx");
    // The last argument switches on the removal of the header in front of each package's archive.
    // The packages must have been written by BM_TvxExport before.
    const std::vector<std::string> files = UnpackArchives(packages, Scratch("tvx-files"), 1);
    if (files.empty()) {
        state.SkipWithError("run BM_TvxExport first");
        return;
    }
    DeflateFloor(state, files, Scratch("tvx-floor") + "/deflated.bin");
}

// The line rows of the case database: per transcript its table number, and per row the values.
struct LineRow {
    float timecode;  // 0: none
    std::string timestamp;
    const char* temp;
    int page;
    int line;
    std::string text;
};

// The number of rows the database should hold: one for each line and one more for each page, so a
// page of 25 lines counts 26. RunAnchors compares it with what SQLite really contains.
std::uint64_t CountLineRows() {
    std::uint64_t rows = 0;
    for (const std::string& guid : g_transcripts) {
        CTXFile file(16);
        if (!file.Open((g_bundle->GetBundleFolder() + "Transcripts/" + guid + ".ptx").c_str(), nullptr))
            continue;
        for (unsigned p = 0; p < file.GetPageCount(); ++p) {
            CTranscriptPage* page = file.GetPage(p);
            for (CNumberedLine* line = page ? page->GetFirstLine() : nullptr; line; line = line->GetNext())
                ++rows;
            // The page's own row, the counterpart of the "PG" row in SqliteCaseDb.
            ++rows;
            if (page) file.ReleasePage(page);
        }
    }
    return rows;
}

// Ours: the case database of the whole bundle. False with the reason in `error` on a failure.
bool MdbCaseExport(const std::string& target, std::string& error) {
    CPubCaseExportMDB exporter;
    try {
        exporter.Export(target.c_str(), g_bundle.get(), CContentId());
    } catch (CCaseExportException* e) {
        // The corpus's videos name a drive that cannot exist here: they are left out and named in
        // the failure once the database is complete, which the timing includes.
        std::string details;
        // The details are checked entry by entry. In "Left out: video a; video b" the first ": "
        // is at 8, so the entry compared starts at 10; each "; " then leads to the next one. A
        // single entry that does not start with "video " makes the export count as failed.
        e->GetErrorDetails(details);
        bool onlyVideos =
            e->GetErrorCode() == CCaseExportException::kFileError && details.rfind("Left out: ", 0) == 0;
        for (std::size_t at = details.find(": "); onlyVideos && at != std::string::npos;
             at = details.find("; ", at + 2))
            onlyVideos = details.compare(at + 2, 6, "video ") == 0;
        // `error` is written only for a real failure, so a caller finds it unchanged when nothing
        // but videos was left out.
        if (!onlyVideos) error = e->GetText() + " " + details;
        e->Delete();
        return onlyVideos;
    }
    return true;
}

// The anchor: the same line rows and column types inserted into SQLite in one transaction, one
// table per transcript, the statements prepared once per table; the rows are made from the
// transcripts and their video data as the export makes them. Each side syncs its file once, at
// its end: SQLite's rollback journal is kept in memory, as our writer keeps no journal.
bool SqliteCaseDb(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, so it is closed on this
        // path too.
        sqlite3_close(db);
        return false;
    }
    // The explicit BEGIN holds all tables and rows in one transaction. Without it SQLite would
    // commit, and sync the file, after every single insert.
    bool ok = sqlite3_exec(db, "PRAGMA journal_mode=MEMORY; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    int table = 0;
    for (const std::string& guid : g_transcripts) {
        if (!ok) break;
        CPubBundleTranscript record;
        g_bundle->GetTranscript(CContentId(0, guid), record);
        // Page number and line number lead to the time in milliseconds from the start of the
        // transcript's first video. It stays empty without video, and the lines then get null
        // times.
        std::map<std::pair<int, int>, int> times;
        if (record.m_bIsMediaPresent) {
            CCaseVideoData video;
            // The exporters' base loads the video data as the export does.
            struct Loader : CPubCaseExportPTF {
                using CPubCaseExportBase::m_bundle;
            } loader;
            loader.m_bundle = g_bundle.get();
            if (loader.LoadVideoData(record, video)) {
                // Point times count from the start of their own source, so the lengths of the
                // earlier sources are added: time 5000 in the second source after a first of
                // 600000 becomes 605000. When a line has two points, emplace keeps the first.
                long long before = 0;
                for (const CCaseVideo& source : video.sources) {
                    for (const CCaseVideoPoint& point : source.points)
                        times.emplace(std::make_pair(point.pageNumber, point.lineNumber),
                                      static_cast<int>(before + point.time));
                    before += source.duration;
                }
            }
        }
        // The tables are TRAN1, TRAN2 and so on in the order of g_transcripts, and RunAnchors
        // counts the rows under the same names. CREATE TABLE fails on a name that exists, so
        // `path` must not already hold a database of an earlier round.
        const std::string name = "TRAN" + std::to_string(++table);
        ok = sqlite3_exec(
                 db,
                 ("CREATE TABLE " + name +
                  " ([Index] INTEGER PRIMARY KEY AUTOINCREMENT, Timecode REAL, Timestamp VARCHAR(255), "
                  "TEMP VARCHAR(255), PageNum INTEGER, LineNum INTEGER, NoDisplay BOOLEAN, Text "
                  "VARCHAR(255), NativeText VARCHAR(255), Redact BOOLEAN)")
                     .c_str(),
                 nullptr, nullptr, nullptr) == SQLITE_OK;
        // Stays null when an earlier step failed and the prepare is skipped; sqlite3_finalize
        // accepts null, so the cleanup at the end of the loop needs no condition.
        sqlite3_stmt* insert = nullptr;
        ok = ok &&
             sqlite3_prepare_v2(db,
                                ("INSERT INTO " + name +
                                 " (Timecode, Timestamp, TEMP, PageNum, LineNum, NoDisplay, Text, Redact) "
                                 "VALUES (?, ?, ?, ?, ?, 0, ?, 0)")
                                    .c_str(),
                                -1, &insert, nullptr) == SQLITE_OK;
        CTXFile file(16);
        ok = ok && file.Open((g_bundle->GetBundleFolder() + "Transcripts/" + guid + ".ptx").c_str(), nullptr);
        for (unsigned p = 0; ok && p < file.GetPageCount(); ++p) {
            CTranscriptPage* page = file.GetPage(p);
            if (!page) continue;
            const int number = static_cast<int>(page->GetPageNumber());
            // The position on the page counted from 1, not the number the line itself carries. The
            // video times are looked up by it and it is stored as LineNum.
            int lineNumber = 0;
            for (CNumberedLine* line = page->GetFirstLine(); ok && line; line = line->GetNext()) {
                ++lineNumber;
                const auto found = times.find({number, lineNumber});
                // A time of 0 is treated like no time at all, so a line at the very start of the
                // first video gets null columns.
                if (found != times.end() && found->second > 0) {
                    const int ms = found->second;
                    char stamp[16];
                    // For example 3725000 ms gives 01:02:05, while the Timecode column gets 3725.0
                    // seconds. Even the largest int is only 596 hours, which fits the buffer.
                    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", ms / 3600000, ms / 60000 % 60,
                                  ms / 1000 % 60);
                    sqlite3_bind_double(insert, 1, ms / 1000.0);
                    // SQLITE_TRANSIENT makes SQLite take its own copy. `stamp` goes out of scope
                    // before the statement is stepped, so a mere pointer to it would be left
                    // dangling.
                    sqlite3_bind_text(insert, 2, stamp, -1, SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(insert, 1);
                    sqlite3_bind_null(insert, 2);
                }
                std::string text = std::to_string(lineNumber) + "    " + line->GetText();
                for (char& c : text)
                    if (c == '\n') c = ' ';
                // SQLite does not enforce the length in VARCHAR(255), so the limit is applied
                // here, in bytes and including the number in front.
                if (text.size() > 255) text.resize(255);
                sqlite3_bind_text(insert, 3, "LN", -1, SQLITE_STATIC);
                sqlite3_bind_int(insert, 4, number);
                sqlite3_bind_int(insert, 5, lineNumber);
                sqlite3_bind_text(insert, 6, text.c_str(), -1, SQLITE_TRANSIENT);
                ok = sqlite3_step(insert) == SQLITE_DONE;
                // The reset makes the statement ready for the next row but keeps the bound values.
                // That is why every parameter is bound again for each row, with null where there
                // is nothing to store.
                sqlite3_reset(insert);
            }
            // After the lines of a page comes its own row, marked "PG", with line number 0 and
            // neither time nor text. It is what adds one row per page to the expected count.
            sqlite3_bind_null(insert, 1);
            sqlite3_bind_null(insert, 2);
            sqlite3_bind_text(insert, 3, "PG", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 4, number);
            sqlite3_bind_int(insert, 5, 0);
            sqlite3_bind_null(insert, 6);
            ok = ok && sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
            file.ReleasePage(page);
        }
        sqlite3_finalize(insert);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The connection is closed whether or not the work succeeded; closing without a COMMIT rolls
    // the transaction back. A close that SQLite refuses also counts as a failure.
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// Reads every line, then writes as many bytes as each file of `folder` holds into a file of its
// own in `out`: the floor of a writer of one file per transcript.
void WriteFloor(benchmark::State& state, const std::string& folder, const std::string& out) {
    // Names and sizes are collected once before the timing, from the files directly in `folder`.
    // The matching export has to have filled it; an empty folder leaves only the reading to be
    // measured.
    std::vector<std::pair<std::string, std::uint64_t>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.emplace_back(entry.path().filename().string(), entry.file_size());
    std::uint64_t total = 0;
    std::vector<char> block(1 << 16, 'x');
    for (auto _ : state) {
        const std::uint64_t read = ReadAllLines();
        // Set back in each iteration, so that the reported bytes belong to one pass.
        total = 0;
        for (const auto& [name, size] : files) {
            std::FILE* sink = std::fopen((out + "/" + name).c_str(), "wb");
            for (std::uint64_t written = 0; written < size; written += block.size())
                std::fwrite(block.data(), 1,
                            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - written)),
                            sink);
            std::fclose(sink);
            total += size;
        }
        benchmark::DoNotOptimize(read);
    }
    Report(state, total);
}

std::uint64_t LargestFile(const std::string& folder) {
    std::uint64_t largest = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) largest = std::max<std::uint64_t>(largest, entry.file_size());
    return largest;
}

// Ours: the transcript XML of every transcript, each into a file of its own.
bool TxXmlExport(const std::string& out) {
    for (const std::string& guid : g_transcripts) {
        CTXSessionMgr sessions;
        // The file belongs to the session manager and is given back with CloseSession, not deleted
        // here.
        CTXFile* file = sessions.OpenSession(
            (g_bundle->GetBundleFolder() + "Transcripts/" + guid + ".ptx").c_str(), nullptr);
        // The whole document is built in memory and then written with one call, where the libxml2
        // side writes through its own file output as it goes.
        CBinData xml;
        if (!file || !CTXToXML().ConvertToMemory(xml, 0, file)) return false;
        sessions.CloseSession(file);
        std::FILE* sink = std::fopen((out + "/" + guid + ".xml").c_str(), "wb");
        if (!sink) return false;
        const bool written = std::fwrite(xml.GetData(), 1, static_cast<std::size_t>(xml.GetLength()), sink) ==
                             static_cast<std::size_t>(xml.GetLength());
        // fclose stands first in the condition so that the file is closed even after a short
        // write. Its result counts as well, because buffered bytes may fail only at that point.
        if (std::fclose(sink) != 0 || !written) return false;
    }
    return true;
}

// The anchor: libxml2's xmlTextWriter writing the same document of every transcript read the same
// way: the head, the layout (a page element per page, a line element per line with its number,
// its indent and a reference to its text span) and the text (speeches, a span per line with its
// label and its text, escaped by the writer), indented, each into a file of its own.
bool TxXmlLibxml2(const std::string& out) {
    // The writer's calls return a negative value on failure. Turning this into a bool lets the
    // elements below be chained with &&, so the first failure stops all further writing.
    const auto attribute = [](xmlTextWriterPtr w, const char* name, const std::string& value) {
        return xmlTextWriterWriteAttribute(w, BAD_CAST name, BAD_CAST value.c_str()) >= 0;
    };
    for (const std::string& guid : g_transcripts) {
        CTXSessionMgr sessions;
        CTXFile* file = sessions.OpenSession(
            (g_bundle->GetBundleFolder() + "Transcripts/" + guid + ".ptx").c_str(), nullptr);
        if (!file) return false;
        xmlTextWriterPtr w = xmlNewTextWriterFilename((out + "/" + guid + ".xml").c_str(), 0);
        if (!w) return false;
        xmlTextWriterSetIndent(w, 1);
        xmlTextWriterSetIndentString(w, BAD_CAST "  ");
        bool ok = xmlTextWriterStartDocument(w, "1.0", nullptr, "no") >= 0 &&
                  xmlTextWriterWriteDTD(w, BAD_CAST "Transcript", nullptr, BAD_CAST "Transcript.dtd",
                                        nullptr) >= 0 &&
                  xmlTextWriterStartElement(w, BAD_CAST "Transcript") >= 0 &&
                  xmlTextWriterStartElement(w, BAD_CAST "Head") >= 0 &&
                  xmlTextWriterWriteElement(w, BAD_CAST "Title", BAD_CAST guid.c_str()) >= 0 &&
                  xmlTextWriterWriteElement(w, BAD_CAST "GUID", BAD_CAST guid.c_str()) >= 0 &&
                  xmlTextWriterEndElement(w) >= 0 && xmlTextWriterStartElement(w, BAD_CAST "Body") >= 0 &&
                  xmlTextWriterStartElement(w, BAD_CAST "Layout") >= 0;
        // Counts lines through the whole transcript without starting again on a new page. The text
        // pass below counts the same way, so the reference to Span7 in the layout meets the span
        // with the ID Span7.
        int lineId = 0;
        for (unsigned p = 0; ok && p < file->GetPageCount(); ++p) {
            CTranscriptPage* page = file->GetPage(p);
            if (!page) continue;
            ok = xmlTextWriterStartElement(w, BAD_CAST "Page") >= 0 &&
                 attribute(w, "ID", "Page" + std::to_string(p)) &&
                 attribute(w, "Number", std::to_string(page->GetPageNumber()));
            for (const CNumberedLine* line = page->GetFirstLine(); ok && line; line = line->GetNext()) {
                const std::string& text = line->GetText();
                // The number of leading blanks. On a line of blanks only, the search finds nothing
                // and min turns its result into the line's length, so `blanks < text.size()` also
                // tells whether the line has any text.
                const std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
                ok = xmlTextWriterStartElement(w, BAD_CAST "Line") >= 0 &&
                     attribute(w, "ID", "Line" + std::to_string(lineId)) &&
                     attribute(w, "Number", std::to_string(line->GetLineNumber() & 0xFF)) &&
                     (blanks == 0 || attribute(w, "Indent", std::to_string(blanks)));
                // An empty line keeps its Line element but refers to no span, since the text pass
                // writes none for it.
                if (ok && blanks < text.size())
                    ok = xmlTextWriterStartElement(w, BAD_CAST "SpanRef") >= 0 &&
                         attribute(w, "IDREF", "Span" + std::to_string(lineId)) &&
                         xmlTextWriterEndElement(w) >= 0;
                ok = ok && xmlTextWriterEndElement(w) >= 0;
                ++lineId;
            }
            ok = ok && xmlTextWriterEndElement(w) >= 0;
            file->ReleasePage(page);
        }
        // The first call closes Layout; Text then opens beside it inside Body.
        ok = ok && xmlTextWriterEndElement(w) >= 0 && xmlTextWriterStartElement(w, BAD_CAST "Text") >= 0;
        // The second pass has to start from 0 and visit the lines in the same order, or the
        // references written in the layout would point to the wrong spans.
        lineId = 0;
        // Tells whether a Speech element is open. The first start line has none to close, and
        // lines before it put their spans directly under Text.
        bool speech = false;
        for (unsigned p = 0; ok && p < file->GetPageCount(); ++p) {
            CTranscriptPage* page = file->GetPage(p);
            if (!page) continue;
            for (const CNumberedLine* line = page->GetFirstLine(); ok && line; line = line->GetNext()) {
                const int flags = line->GetFlags();
                if (flags & (TXLINE_QA_START | TXLINE_COLLOQUY_START)) {
                    // A new speech ends the one before it, so speeches follow each other and are
                    // never nested. A speech may run over several pages, because the end of a page
                    // does not close it.
                    if (speech) ok = xmlTextWriterEndElement(w) >= 0;
                    speech = true;
                    ok = ok && xmlTextWriterStartElement(w, BAD_CAST "Speech") >= 0 &&
                         attribute(w, "Type",
                                   (flags & TXLINE_QUESTION) ? "Question"
                                   : (flags & TXLINE_ANSWER) ? "Answer"
                                                             : "Other");
                }
                const std::string& text = line->GetText();
                const std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
                if (ok && blanks < text.size()) {
                    const char* label = line->GetLabel();
                    // libxml2 expects UTF-8 while the transcript's text and labels are in code
                    // page 1252, so both are converted before writing. The leading blanks are left
                    // out here, as the layout carries them as Indent.
                    ok = xmlTextWriterStartElement(w, BAD_CAST "Span") >= 0 &&
                         attribute(w, "ID", "Span" + std::to_string(lineId)) &&
                         (!label || !*label || attribute(w, "Begin", plat::text::cp1252ToUtf8(label))) &&
                         xmlTextWriterWriteString(
                             w, BAD_CAST plat::text::cp1252ToUtf8(std::string_view(text).substr(blanks))
                                    .c_str()) >= 0 &&
                         xmlTextWriterEndElement(w) >= 0;
                }
                // Lines without text are counted too, which keeps the numbers in step with the
                // layout.
                ++lineId;
            }
            file->ReleasePage(page);
        }
        // Ending the document also closes the elements still open: the last Speech if there is
        // one, then Text, Body and Transcript.
        ok = ok && xmlTextWriterEndDocument(w) >= 0;
        // Freeing the writer flushes its output and closes the file, so it is done before a
        // failure is returned.
        xmlFreeTextWriter(w);
        sessions.CloseSession(file);
        if (!ok) return false;
    }
    return true;
}

// The summary XML needs the bundle open in the bundle manager.
bool OpenInBundleManager();

void BM_SummaryXml(benchmark::State& state) {
    const std::string out = Scratch("summary");
    if (!OpenInBundleManager()) {
        state.SkipWithError("the bundle did not open");
        return;
    }
    // Paths come from the bundle manager's own loaded bundle here, not from g_bundle, which is why
    // it has to be opened first.
    CBundleManager* bundles = GetBundleManager();
    for (auto _ : state) {
        for (const std::string& guid : g_transcripts) {
            const CContentId id(CContentId::kindTranscript, guid);
            if (!ExportTranscriptXml(bundles->GetTranscriptPath(id), id, out + "/" + guid + ".xml")) {
                state.SkipWithError("a summary could not be written");
                return;
            }
        }
    }
    Report(state, FolderBytes(out));
    state.counters["largest_output_MiB"] = static_cast<double>(LargestFile(out)) / (1024.0 * 1024.0);
}

void BM_SummaryXmlFloor(benchmark::State& state) {
    // Takes the names and sizes from the folder BM_SummaryXml filled, so that benchmark has to run
    // before this one.
    WriteFloor(state, Scratch("summary"), Scratch("summary-floor"));
}

bool OpenInBundleManager() {
    // The static local runs the load once, and later calls return the remembered result, a failure
    // included. Several benchmarks can therefore ask for the bundle without loading it again.
    static const bool opened = [] {
        CBundleManager* bundles = CBundleManager::GetInstance();
        return bundles && bundles->LoadBundle(g_bundle->GetBundleFolder() + "bundle.xml");
    }();
    return opened;
}

#ifdef EXPORT_BENCH_BUNDLE4
// The earlier bundle-folder format of the whole bundle, into a folder made afresh.
void BM_Bundle4Export(benchmark::State& state) {
    if (!OpenInBundleManager()) {
        state.SkipWithError("the bundle did not open");
        return;
    }
    const std::string out = Scratch("bundle4");
    for (auto _ : state) {
        state.PauseTiming();
        // Removing the result of the previous iteration is kept out of the time. The exporter is
        // given b.xml, while the exported files are measured in the folder b beside it.
        fs::remove_all(out + "/b");
        state.ResumeTiming();
        CPub4BundleExporter exporter(out + "/b.xml", nullptr);
        if (!exporter.Export(true)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    Report(state, FolderBytes(out + "/b"));
}

// The exhibit conversion alone, on a copy made outside the timing.
void BM_Bundle4ExhibitConversion(benchmark::State& state) {
    if (!OpenInBundleManager()) {
        state.SkipWithError("the bundle did not open");
        return;
    }
    const std::string out = Scratch("bundle4-convert");
    const std::string source = GetBundleManager()->GetCurrentBundleFolder();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out + "/b");
        // The conversion works on the files in place, so every iteration needs an untouched copy.
        // Copying and making the exporter both happen while the clock is stopped.
        fs::copy(source, out + "/b", fs::copy_options::recursive);
        CPub4BundleExporter exporter(out + "/b.xml", nullptr);
        std::string target = out + "/b/";
        state.ResumeTiming();
        if (!exporter.CheckAndFixPdfExport(target, true)) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    Report(state, FolderBytes(out + "/b"));
}

// The exporter's folder copy alone (no progress dialog), beside cp -r.
void BM_Bundle4Copy(benchmark::State& state) {
    if (!OpenInBundleManager()) {
        state.SkipWithError("the bundle did not open");
        return;
    }
    const std::string out = Scratch("bundle4-copy");
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration copies into a place that does not exist yet, the same condition that the
        // cp -r benchmark sets up for itself.
        fs::remove_all(out + "/b");
        state.ResumeTiming();
        std::string source = GetBundleManager()->GetCurrentBundleFolder(), relative, target = out + "/b/";
        CBundleFolderCopy copy(false, false, false);
        if (!copy.CopyFolder(source, relative, target)) {
            state.SkipWithError("the copy failed");
            return;
        }
    }
    Report(state, FolderBytes(out + "/b"));
}

// cp -r of the bundle folder.
void BM_Bundle4CopyFloor(benchmark::State& state) {
    if (!OpenInBundleManager()) {
        state.SkipWithError("the bundle did not open");
        return;
    }
    const std::string out = Scratch("bundle4-cp");
    const std::string command =
        "cp -r '" + GetBundleManager()->GetCurrentBundleFolder() + "' '" + out + "/b'";
    for (auto _ : state) {
        state.PauseTiming();
        // This is needed for more than equal conditions: if the target exists, cp -r puts the
        // source inside it as a subfolder, and from the second iteration the result would have
        // another shape.
        fs::remove_all(out + "/b");
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cp -r failed");
            return;
        }
    }
    Report(state, FolderBytes(out + "/b"));
}
#endif

}  // namespace

// The benchmarks run in the order registered, so each export stands before the floor that reads
// its output. With a filter that picks only a floor, it uses what an earlier run left. Real time
// is measured because waiting for the disk does not show in CPU time.
BENCHMARK(BM_PtfExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PtfFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SbfExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SbfExhibitConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SbfFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TvxExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TvxExhibitConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TvxFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SummaryXml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SummaryXmlFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef EXPORT_BENCH_BUNDLE4
BENCHMARK(BM_Bundle4Export)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bundle4ExhibitConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bundle4Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
// The copying is done by a child process, whose work is not in this process's CPU time, so only
// real time makes it comparable with the exporter's copy.
BENCHMARK(BM_Bundle4CopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

namespace {

// A failed removal is ignored, for example when the folder is not there yet, but a folder that
// cannot be created throws.
void ClearFolder(const std::string& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
}

// The case database beside SQLite and the transcript XML beside libxml2's writer, the rounds
// interleaved; the outputs' sizes and SQLite's row count checked against the transcripts first.
int RunAnchors(int rounds) {
    const std::string mdbFolder = Scratch("mdb"), mdb = mdbFolder + "/Case.mdb";
    const std::string sqlite = Scratch("mdb-sqlite") + "/case.db";
    const std::string xmlOurs = Scratch("txxml"), xmlAnchor = Scratch("txxml-libxml2");
    std::string error;
    // For the target Case.mdb the export puts its database into a folder named Case beside it, as
    // case.mdb, so that folder is what has to be emptied.
    ClearFolder(mdbFolder + "/Case");
    // SqliteCaseDb creates its tables anew, and a file kept from an earlier run would make the
    // first CREATE TABLE fail.
    fs::remove(sqlite);
    // Every side runs once before the rounds. This shows early whether one fails and leaves the
    // files whose rows and sizes are checked below.
    if (!MdbCaseExport(mdb, error) || !SqliteCaseDb(sqlite) || !TxXmlExport(xmlOurs) ||
        !TxXmlLibxml2(xmlAnchor)) {
        std::fprintf(stderr, "export_bench: a side failed before the rounds %s\n", error.c_str());
        return 1;
    }
    const std::uint64_t rows = CountLineRows();
    std::uint64_t sqliteRows = 0;
    {
        sqlite3* db = nullptr;
        // Opened read-only, so the check cannot create a missing database. If it does not open, no
        // count succeeds, the sum stays 0 and the comparison below reports it.
        sqlite3_open_v2(sqlite.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        for (std::size_t t = 1; t <= g_transcripts.size(); ++t) {
            sqlite3_stmt* count = nullptr;
            // Tables are counted from TRAN1, matching SqliteCaseDb. One that is missing adds
            // nothing and so shows up as a difference in the total.
            if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM TRAN" + std::to_string(t)).c_str(), -1, &count,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                sqliteRows += static_cast<std::uint64_t>(sqlite3_column_int64(count, 0));
            sqlite3_finalize(count);
        }
        sqlite3_close(db);
    }
    // A ratio between the two sides says something only if SQLite got all the rows, so a
    // difference ends the run before any round is timed.
    if (sqliteRows != rows) {
        std::fprintf(stderr, "export_bench: SQLite holds %llu rows, the transcripts give %llu\n",
                     static_cast<unsigned long long>(sqliteRows), static_cast<unsigned long long>(rows));
        return 1;
    }
    std::printf(
        "- %zu transcripts, %llu line and page rows; case database %.2f MiB, SQLite %.2f MiB; transcript "
        "XML %.2f MiB, libxml2's %.2f MiB\n",
        g_transcripts.size(), static_cast<unsigned long long>(rows),
        static_cast<double>(fs::file_size(mdbFolder + "/Case/case.mdb")) / 1048576.0,
        static_cast<double>(fs::file_size(sqlite)) / 1048576.0,
        static_cast<double>(FolderBytes(xmlOurs)) / 1048576.0,
        static_cast<double>(FolderBytes(xmlAnchor)) / 1048576.0);

    // The functions hold references to the local paths and to `error`, so the cases may be used
    // only while this function is running. Each side has one function for the work and one that
    // clears its output.
    std::vector<bench::PairedCase> cases = {
        {"case database of the bundle",
         {{"ours: the case database export",
           [&] {
               // The round gets only true or false back, so the reason is printed here.
               const bool ok = MdbCaseExport(mdb, error);
               if (!ok) std::fprintf(stderr, "export_bench: %s\n", error.c_str());
               return ok;
           },
           [&] { ClearFolder(mdbFolder + "/Case"); }, nullptr},
          {"SQLite: the same rows, one transaction", [&] { return SqliteCaseDb(sqlite); },
           [&] { fs::remove(sqlite); }, nullptr}}},
        {"transcript XML of every transcript",
         {{"ours: CTXToXML", [&] { return TxXmlExport(xmlOurs); }, [&] { ClearFolder(xmlOurs); }, nullptr},
          {"libxml2: xmlTextWriter, the same document", [&] { return TxXmlLibxml2(xmlAnchor); },
           [&] { ClearFolder(xmlAnchor); }, nullptr}}}};
    std::vector<bench::CaseFigures> figures;
    if (!bench::RunPairedRounds(cases, rounds, figures, error)) {
        std::fprintf(stderr, "export_bench: %s\n", error.c_str());
        return 1;
    }
    std::fputs(bench::PairedMarkdown(figures).c_str(), stdout);
    return 0;
}

}  // namespace

constexpr const char* kUsage =
    "usage: export_bench --corpus DIR --bundle DIR [--anchors [--rounds N] | benchmark flags]\n"
    "The case exports of a bundle made from the corpus. With --anchors, the case database beside SQLite\n"
    "and the transcript XML beside libxml2's writer, the rounds interleaved (default 5), as Markdown.\n"
    "Otherwise Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow\n"
    "the options.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    std::vector<char*> rest;
    bool anchors = false;
    // A copy of the arguments from which the rounds option can be taken out. argc and argv point
    // into it from then on, so it has to live until the end of main.
    std::vector<char*> all(argv, argv + argc);
    const int rounds = bench::TakeRoundsArgument(all, 5, "export_bench", kUsage);
    argc = static_cast<int>(all.size());
    argv = all.data();
    // Starts at 0 so that the program's name becomes the first entry of `rest`, where
    // benchmark::Initialize expects it.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--anchors") == 0) {
            anchors = true;
        } else if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc) {
            g_corpus = argv[++i];
        } else if (std::strcmp(argv[i], "--bundle") == 0 && i + 1 < argc) {
            g_bundleFolder = argv[++i];
        } else {
            // Anything not recognised is kept for Google Benchmark. A --corpus or --bundle without
            // a value after it also lands here, and the test below then ends the run because the
            // folder is empty.
            rest.push_back(argv[i]);
        }
    }
    if (g_corpus.empty() || g_bundleFolder.empty()) {
        std::fprintf(stderr, "export_bench: --corpus DIR and --bundle DIR are required\n");
        return 2;
    }
    // Made absolute once, so that no later use of the paths depends on the working directory.
    g_corpus = fs::absolute(g_corpus).string();
    g_bundleFolder = fs::absolute(g_bundleFolder).string();
    bench::MakeScratchEnvironment("tessaly-export-bench");
    StartImageLibrary();
    CThemeManager::GetThemeMgr(0);
#ifdef EXPORT_BENCH_BUNDLE4
    // The earlier-format export shows its progress dialog: off screen here.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt reads the platform variable when the application object is made, so it has to be set
    // before this call. The 0 passed to setenv keeps a value the user has already set.
    plat::ui::ensureApplication();
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
#endif
    if (!MakeBundle()) {
        std::fprintf(stderr, "export_bench: the bundle could not be made in %s\n", g_corpus.c_str());
        return 1;
    }
    if (anchors) {
        const int code = RunAnchors(rounds);
        // The manager and the bundle are let go here, in this order, while main is still running.
        // The path with the benchmark flags ends the same way.
        CBundleManager::DestroyInstance();
        g_bundle.reset();
        return code;
    }
    // Initialize takes out the flags it knows and lowers the count. Whatever remains besides the
    // program's name is reported as unknown and ends the run with 2, before anything is measured.
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CBundleManager::DestroyInstance();
    g_bundle.reset();
    return 0;
}
