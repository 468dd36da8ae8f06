// Reading an OCR XML file of 500 pages x 400 words with the OCR document's streaming parse,
// beside xmllint's streaming reader on the same file, and the line building and selection
// queries over what was read. Run through tools/bench/ocr-bench, which makes the file, builds
// Release and writes the figures.
//
//   ocr_bench --make FILE          writes the deterministic OCR file
//   ocr_bench --ocr FILE [benchmark flags]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ocr/OCRData.h"
#include "ocr/OCRLineBuilder.h"
#include "ocr/OCRXmlWriter.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"

extern char** environ;

namespace {

constexpr int kPages = 500;
constexpr int kWordsPerPage = 400;
constexpr int kRepetitions = 5;

std::string g_ocr;

// A page of about 12 words a line, with commas, full stops and a line break after each line.
// The words come from a fixed list by a linear congruential sequence, so every run writes the
// same bytes.
OcrPageList makePages() {
    static const char* const words[] = {
        "the",     "witness",   "testified", "that", "on",       "March",  "deposition", "counsel",
        "exhibit", "agreement", "signed",    "page", "question", "answer", "record",     "court",
        "Mr.",     "Smith",     "caf\xE9",   "R&D",  "<draft>",  "2019",   "objection",  "form"};
    constexpr std::size_t kWordCount = sizeof words / sizeof words[0];
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    OcrPageList pages;
    for (int p = 0; p < kPages; ++p) {
        auto page = std::make_shared<SOCRPage>();
        page->pageNum = static_cast<std::uint16_t>(p);
        int line = 0;
        int left = 150;
        int inLine = 0;
        const int lineLength = 10 + static_cast<int>(next() % 5);
        for (int w = 0; w < kWordsPerPage; ++w) {
            const std::string text = words[next() % kWordCount];
            const int top = 200 + line * 75;
            const int width = 22 * static_cast<int>(text.size());
            auto word = std::make_shared<SOCRObject>();
            word->type = OCR_ELEMENT_WORD;
            word->text = text;
            word->box = {left, top, left + width, top + 48};
            page->elements.push_back(word);
            left += width + 18;
            if (++inLine >= lineLength || w + 1 == kWordsPerPage) {
                auto mark = std::make_shared<SOCRObject>();
                mark->type = OCR_ELEMENT_PUNCTUATION;
                mark->text = next() % 3 ? "." : ",";
                mark->box = {left - 16, top, left - 8, top + 48};
                page->elements.push_back(mark);
                page->elements.push_back(
                    std::make_shared<SOCRObject>(SOCRObject{OCR_ELEMENT_LINE_BREAK, "", {}}));
                ++line;
                left = 150;
                inLine = 0;
            }
        }
        pages.push_back(page);
    }
    return pages;
}

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::shared_ptr<COCRData> readDocument() {
    auto document = std::make_shared<COCRData>(g_ocr, "bench");
    if (!document->OpenFileSax()) return nullptr;
    return document;
}

void OursOpenFileSax(benchmark::State& state) {
    std::size_t pages = 0;
    for (auto _ : state) {
        const auto document = readDocument();
        if (!document) {
            state.SkipWithError("the OCR file could not be read");
            return;
        }
        pages = document->GetPageCount();
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["peak_rss_mib"] = peakRssMiB();
}

void OursBuildLines(benchmark::State& state) {
    const auto document = readDocument();
    if (!document) {
        state.SkipWithError("the OCR file could not be read");
        return;
    }
    std::size_t lines = 0;
    for (auto _ : state) {
        COCRLineBuilder builder(document, 1);
        lines = 0;
        for (std::size_t page = 0; page < document->GetPageCount(); ++page)
            for (const auto& region : *builder.GetPageLines(static_cast<std::uint16_t>(page)))
                if (region->GetLines()) lines += region->GetLines()->Count();
    }
    state.counters["pages"] = static_cast<double>(document->GetPageCount());
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["peak_rss_mib"] = peakRssMiB();
}

void OursSelection(benchmark::State& state) {
    const auto document = readDocument();
    if (!document) {
        state.SkipWithError("the OCR file could not be read");
        return;
    }
    COCRLineBuilder builder(document, 1);
    std::size_t length = 0;
    // The page's lines are cached by the first query, as the viewer's builder keeps them.
    for (auto _ : state) length = builder.GetSelectionText(kPages / 2, {400, 500, 1200, 1400}).size();
    state.counters["text_bytes"] = static_cast<double>(length);
}

// xmllint --stream --noout FILE as a process: wall time and the child's peak RSS.
void XmllintStream(benchmark::State& state) {
    double rss = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        std::vector<std::string> args = {"xmllint", "--stream", "--noout", g_ocr};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("xmllint could not be started (libxml2-utils)");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(bench::SecondsSince(start));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("xmllint refused the file");
            return;
        }
        rss = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    state.counters["peak_rss_mib"] = rss;
}

}  // namespace

constexpr const char* kUsage =
    "usage: ocr_bench --make FILE | ocr_bench --ocr FILE [benchmark flags]\nWrites an OCR file, or reads one "
    "beside xmllint.\n"
    "Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow the "
    "options.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    std::vector<char*> rest = {argv[0]};
    std::string make;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--make") && i + 1 < argc) {
            make = argv[++i];
        } else if (!std::strcmp(argv[i], "--ocr") && i + 1 < argc) {
            g_ocr = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (!make.empty()) {
        if (!WriteOcrXml(make, "{0CB3E5C4-9A21-4F7B-8E2D-50C0A1B2C3D4}", makePages(), false)) {
            std::fprintf(stderr, "ocr_bench: cannot write %s\n", make.c_str());
            return 1;
        }
        return 0;
    }
    if (g_ocr.empty()) {
        std::fprintf(stderr, "usage: ocr_bench --make FILE | ocr_bench --ocr FILE [benchmark flags]\n");
        return 2;
    }
    bench::MakeScratchEnvironment("ocr-bench");
    benchmark::RegisterBenchmark("Ours/open_file_sax", OursOpenFileSax)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Ours/build_lines", OursBuildLines)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Ours/selection_query", OursSelection)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Xmllint/stream", XmllintStream)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
