// Importing a plain-text transcript of 2,000 pages into a transcript file, beside its floor in the
// same run: reading the text file into memory plus our transcript writer writing the same pages
// from memory (the pages made beforehand, untimed). The import is the text converter without a
// window (25 lines per page, first page 1, no report, no structure), then the finishing step into
// a transcript file; the same with structure wanted is an extra case. Before timing, both
// transcript files are read back and must hold the same pages with the same line texts.
//
// Usage: import_bench --text FILE --work DIR [benchmark flags]; run through tools/bench/import-bench.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/TextToScxConverter.h"
#include "printstyles/ThemeManager.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/bench/SearchCorpus.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace fs = std::filesystem;

namespace {

std::string g_text;  // the plain-text transcript
std::string g_work;  // outputs, removed after each iteration
std::vector<std::unique_ptr<CTranscriptPage>> g_pages;  // the floor's pages, made once
std::size_t g_pageCount = 0;

double PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool Finalize(const std::string& body, const std::string& ptx) {
    CTXAuxData aux;
    CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
    const bool ok = raw.FinalizeTranscript(body.c_str(), ptx.c_str(), {}, aux);
    std::error_code error;
    fs::remove(body, error);
    return ok;
}

// The import: the converter without a window, then the finishing step.
bool Import(const std::string& ptx, bool structure) {
    const std::string body = ptx + ".body";
    CTextToScxStructure converter;
    converter.SetOptions(false, bench::kCorpusLinesPerPage, 1, 0, false, false, true, 2147483647, true);
    converter.SetInputPath(g_text);
    converter.SetOutputPath(body);
    converter.SetStructureWanted(structure);
    return converter.Convert() && Finalize(body, ptx);
}

// The floor: the text read into memory, the ready pages written and finished.
bool ReadAndWrite(const std::string& ptx) {
    std::ifstream in(g_text, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(bytes.data());
    if (!in && !in.eof()) return false;
    const std::string body = ptx + ".body";
    bool ok;
    {
        CTXWriteFile writer;
        ok = writer.Create(body.c_str());
        for (std::size_t i = 0; ok && i < g_pages.size(); ++i) ok = writer.WriteLump(*g_pages[i]);
        ok = writer.Close() && ok;
    }
    return ok && Finalize(body, ptx);
}

// Every page's number and line texts, blanks at either end left out (the converter keeps a
// line's indentation apart from its text).
std::vector<std::vector<std::string>> ReadBack(const std::string& ptx, std::string& error) {
    std::vector<std::vector<std::string>> pages;
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(ptx.c_str(), nullptr);
    if (!file) {
        error = "cannot open " + ptx;
        return pages;
    }
    auto trim = [](std::string s) {
        const auto first = s.find_first_not_of(' ');
        if (first == std::string::npos) return std::string();
        return s.substr(first, s.find_last_not_of(' ') - first + 1);
    };
    for (unsigned i = 0; i < file->GetPageCount(); ++i) {
        CTranscriptPage* page = file->GetPage(i);
        if (!page) {
            error = "page " + std::to_string(i) + " of " + ptx + " cannot be read";
            break;
        }
        std::vector<std::string> lines{std::to_string(page->GetPageNumber())};
        for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext())
            lines.push_back(std::to_string(line->GetLineNumber()) + " " + trim(line->GetText()));
        file->ReleasePage(page);
        pages.push_back(std::move(lines));
    }
    sessions.CloseSession(file);
    return pages;
}

// Both sides once, their files compared page by page.
bool CheckOutputs(std::string& error) {
    const std::string ours = g_work + "/check-import.ptx", floor = g_work + "/check-floor.ptx";
    if (!Import(ours, false)) {
        error = "the import of " + g_text + " failed";
        return false;
    }
    if (!ReadAndWrite(floor)) {
        error = "the floor's transcript could not be written";
        return false;
    }
    const auto a = ReadBack(ours, error), b = ReadBack(floor, error);
    if (!error.empty()) return false;
    if (a.size() != g_pageCount || b.size() != g_pageCount) {
        error = "page counts: import " + std::to_string(a.size()) + ", floor " + std::to_string(b.size()) +
                ", text " + std::to_string(g_pageCount);
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            error = "page " + std::to_string(i + 1) + " differs between the import and the floor";
            return false;
        }
    }
    fs::remove(ours);
    fs::remove(floor);
    return true;
}

void Count(benchmark::State& state) {
    state.counters["pages"] = static_cast<double>(g_pageCount);
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(g_pageCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_mib"] = PeakRssMiB();
}

void BM_Import(benchmark::State& state) {
    const std::string ptx = g_work + "/import.ptx";
    for (auto _ : state) {
        if (!Import(ptx, false)) {
            state.SkipWithError("the import failed");
            break;
        }
        state.PauseTiming();
        fs::remove(ptx);
        state.ResumeTiming();
    }
    Count(state);
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportWithStructure(benchmark::State& state) {
    const std::string ptx = g_work + "/import-structure.ptx";
    for (auto _ : state) {
        if (!Import(ptx, true)) {
            state.SkipWithError("the import with structure failed");
            break;
        }
        state.PauseTiming();
        fs::remove(ptx);
        state.ResumeTiming();
    }
    Count(state);
}
BENCHMARK(BM_ImportWithStructure)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadWriteFloor(benchmark::State& state) {
    const std::string ptx = g_work + "/floor.ptx";
    for (auto _ : state) {
        if (!ReadAndWrite(ptx)) {
            state.SkipWithError("the floor failed");
            break;
        }
        state.PauseTiming();
        fs::remove(ptx);
        state.ResumeTiming();
    }
    Count(state);
}
BENCHMARK(BM_ReadWriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

constexpr const char* kUsage =
    "usage: import_bench --text FILE --work DIR [benchmark flags]\nThe plain-text transcript import of FILE "
    "beside an outside anchor.\n"
    "Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow the "
    "options.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0 && i + 1 < argc)
            g_text = argv[++i];
        else if (std::strcmp(argv[i], "--work") == 0 && i + 1 < argc)
            g_work = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    if (g_text.empty() || g_work.empty()) {
        std::fprintf(stderr, "import_bench: --text FILE and --work DIR are required\n");
        return 2;
    }
    g_text = fs::absolute(g_text).string();
    fs::create_directories(g_work);
    g_work = fs::absolute(g_work).string();
    bench::MakeScratchEnvironment("tessaly-import-bench");
    SetKvoSettingsKey("SOFTWARE\\Tessaly\\ImportBench");
    CThemeManager::GetThemeMgr(0);

    std::ifstream in(g_text, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<bench::PageLines> pages;
    std::string error;
    if (!in.good() && !in.eof()) error = "cannot read " + g_text;
    if (error.empty()) bench::ParseTranscriptText(text, pages, error);
    if (!error.empty()) {
        std::fprintf(stderr, "import_bench: %s\n", error.c_str());
        return 1;
    }
    g_pageCount = pages.size();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::vector<std::unique_ptr<CNumberedLine>> lines;
        int number = 0;
        for (const std::string& line : pages[p]) lines.push_back(std::make_unique<CNumberedLine>(++number, line, std::nullopt));
        g_pages.push_back(std::make_unique<CTranscriptPage>(static_cast<std::uint32_t>(p + 1), 0, std::move(lines)));
    }
    if (!CheckOutputs(error)) {
        std::fprintf(stderr, "import_bench: %s\n", error.c_str());
        return 1;
    }

    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pages.clear();
    CThemeManager::DestroyThemeMgr(false);
    return 0;
}
