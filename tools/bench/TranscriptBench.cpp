// Speed of the LZH coder and of reading a large transcript, each beside zlib on the same bytes
// in the same run: our encoder against raw deflate at level 6, our decoder against inflate.
//
// Two deposition-like texts, 25 lines a page: lines drawn from a word chain over the sample
// depositions that make-sample writes (questions and answers, colloquy, names, numbers), and the
// performance corpus's long transcript (the search benchmarks' generator: Zipf-weighted words,
// dates, amounts, exhibit numbers). Page items are coded one at a time, as the container reads a
// transcript; each decoder writes into one output buffer kept across items (the same on both
// sides), so only the decoding is timed.
//
// Usage: transcript_bench [Google Benchmark flags]
// Runs in a private temporary HOME; nothing of the user's settings is touched. After the usual
// table it prints ours and zlib's throughput side by side with the ratio (above 1: ours faster).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "printstyles/ThemeManager.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/bench/SearchCorpus.h"
#include "tools/make-sample/SampleTranscript.h"
#include "transcript/container/CompressionEngine.h"
#include "transcript/container/DecompressionEngine.h"
#include "transcript/container/TXFile.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/tests/support/LzhStreams.h"
#include "transcript/tests/support/PageItemWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPageCount = 2000;
constexpr int kLinesPerPage = 25;

std::filesystem::path g_workFolder;

// Every line of the three sample depositions, as written by the sample maker and read back.
std::vector<std::string> sampleLines() {
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (!themes) return {};
    std::vector<std::string> lines;
    for (int i = 0; i < sample::kDepositionCount; ++i) {
        const std::string path = (g_workFolder / ("sample" + std::to_string(i) + ".ptx")).string();
        sample::SampleOptions options;
        options.deposition = i;
        if (!sample::WriteSampleTranscript(path, options, *themes)) continue;
        CTXFile file(16);
        if (!file.Open(path.c_str(), nullptr)) continue;
        for (unsigned p = 0; p < file.GetPageCount(); ++p) {
            CTranscriptPage* page = file.GetPage(p);
            if (!page) continue;
            std::string text;
            int offset = 0, number = 0, flags = 0;
            for (int k = 0; page->GetPhysicalLine(k, text, 256, offset, number, flags); ++k)
                if (!text.empty()) lines.push_back(text);
            file.ReleasePage(page);
        }
    }
    CThemeManager::DestroyThemeMgr(false);
    return lines;
}

// A first-order word chain over the sample lines: each line starts like a sample line and goes
// on with a word that followed the previous word somewhere in the sample, so the text keeps the
// sample's vocabulary and line shapes without repeating its lines verbatim. Digits are drawn
// afresh, so times, dates and exhibit numbers vary.
class DepositionText {
public:
    explicit DepositionText(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            std::string previous;
            std::size_t at = 0;
            while (at < line.size()) {
                std::size_t end = line.find(' ', at);
                if (end == std::string::npos) end = line.size();
                if (end > at) {
                    const std::string word = line.substr(at, end - at);
                    m_next[previous].push_back(word);
                    previous = word;
                }
                at = end + 1;
            }
            m_next[previous].push_back({});  // the line may end here
        }
    }

    std::string line(std::mt19937& rng) const {
        std::string text;
        std::string previous;
        for (;;) {
            const auto found = m_next.find(previous);
            if (found == m_next.end()) break;
            std::string word = found->second[rng() % found->second.size()];
            if (word.empty() || text.size() + word.size() > 64) break;
            for (char& c : word)
                if (std::isdigit(static_cast<unsigned char>(c))) c = static_cast<char>('0' + rng() % 10);
            if (!text.empty()) text += ' ';
            text += word;
            previous = std::move(word);
        }
        return text;
    }

private:
    std::map<std::string, std::vector<std::string>> m_next;
};

struct Corpus {
    std::vector<txtest::PageRecord> pages;
    Bytes text;                // the pages as plain text, line numbers in front of the lines
    std::vector<Bytes> items;  // the decoded page items, as the container stores each page
    std::size_t itemBytes = 0;
};

// Adds a page of lines (line 1 first) to the corpus: its text and its page item.
void addPage(Corpus& c, std::vector<std::string> lines) {
    txtest::PageRecord page;
    char number[16];
    int line = 0;
    for (std::string& text : lines) {
        ++line;
        std::snprintf(number, sizeof number, "%2d  ", line);
        c.text.insert(c.text.end(), number, number + std::strlen(number));
        c.text.insert(c.text.end(), text.begin(), text.end());
        c.text.push_back('\n');
        page.lines.push_back({line, std::move(text), {}});
    }
    c.text.push_back('\f');
    page.tail = txtest::PageTail::HeaderFooter;  // lines classified on load
    c.items.push_back(txtest::serializePage(page));
    c.itemBytes += c.items.back().size();
    c.pages.push_back(std::move(page));
}

// The performance corpus's long transcript, as the search and open benchmarks make it.
const Corpus& perfCorpus() {
    static const Corpus built = [] {
        Corpus c;
        for (bench::PageLines& lines : bench::DepositionPages(kPageCount, bench::kCorpusSeed))
            addPage(c, std::move(lines));
        return c;
    }();
    return built;
}

const Corpus& corpus() {
    static const Corpus built = [] {
        Corpus c;
        const DepositionText chain(sampleLines());
        std::mt19937 rng(2);
        for (int p = 0; p < kPageCount; ++p) {
            std::vector<std::string> lines;
            for (int line = 1; line <= kLinesPerPage; ++line) lines.push_back(chain.line(rng));
            addPage(c, std::move(lines));
        }
        return c;
    }();
    return built;
}

// ---- the two coders on one buffer ----

// Decodes into `output`, which holds at least the item's size: false when the stream is bad.
// Both decoders keep their state from item to item, as the container's reader keeps its one
// decoder: ours its engine, zlib's its stream, reset for each item.
bool lzhDecodeInto(const Bytes& coded, std::size_t size, Bytes& output) {
    std::size_t in = 0;
    std::size_t out = 0;
    static CDecompressionEngine engine;
    const bool ok = engine.Decode(
        static_cast<std::uint32_t>(size),
        [&](unsigned char* b, int n) {
            const std::size_t k = std::min(coded.size() - in, static_cast<std::size_t>(n));
            if (k != 0) std::memcpy(b, coded.data() + in, k);
            in += k;
            return static_cast<int>(k);
        },
        [&](const unsigned char* b, int n) {
            std::memcpy(output.data() + out, b, static_cast<std::size_t>(n));
            out += static_cast<std::size_t>(n);
            return n;
        });
    return ok && out == size;
}

Bytes lzhDecode(const Bytes& coded, std::size_t size) {
    Bytes output(size);
    if (!lzhDecodeInto(coded, size, output)) output.clear();
    return output;
}

// Raw deflate (no zlib header or checksum: our stream has none either), level 6.
Bytes zlibDeflate(const Bytes& input) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(input.size())));
    z.next_in = const_cast<Bytes::value_type*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool zlibInflateInto(const Bytes& coded, std::size_t size, Bytes& output) {
    static z_stream z = [] {
        z_stream made{};
        inflateInit2(&made, -15);
        return made;
    }();
    inflateReset(&z);
    z.next_in = const_cast<Bytes::value_type*>(coded.data());
    z.avail_in = static_cast<uInt>(coded.size());
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(size);
    return inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == size;
}

Bytes zlibInflate(const Bytes& coded, std::size_t size) {
    Bytes out(size);
    if (!zlibInflateInto(coded, size, out)) out.clear();
    return out;
}

struct Coder {
    Bytes (*encode)(const Bytes&);
    Bytes (*decode)(const Bytes&, std::size_t);
    bool (*decodeInto)(const Bytes&, std::size_t, Bytes&);
};
const Coder kLzh{txtest::lzhEncode, lzhDecode, lzhDecodeInto};
const Coder kZlib{zlibDeflate, zlibInflate, zlibInflateInto};

void setBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// ---- the whole text as one stream ----

void TextEncode(benchmark::State& state, const Coder* coder) {
    const Bytes& input = corpus().text;
    for (auto _ : state) benchmark::DoNotOptimize(coder->encode(input).data());
    state.counters["coded"] = static_cast<double>(coder->encode(input).size());
    setBytes(state, input.size());
}

void TextDecode(benchmark::State& state, const Coder* coder) {
    const Bytes& input = corpus().text;
    const Bytes coded = coder->encode(input);
    for (auto _ : state)
        if (coder->decode(coded, input.size()) != input) state.SkipWithError("decoded bytes differ");
    setBytes(state, input.size());
}

// ---- each page item on its own, as the container codes them ----

void ItemsEncode(benchmark::State& state, const Coder* coder, const Corpus& (*source)()) {
    const Corpus& c = source();
    std::size_t coded = 0;
    for (auto _ : state) {
        coded = 0;
        for (const Bytes& item : c.items) coded += coder->encode(item).size();
    }
    state.counters["coded"] = static_cast<double>(coded);
    setBytes(state, c.itemBytes);
}

void ItemsDecode(benchmark::State& state, const Coder* coder, const Corpus& (*source)()) {
    const Corpus& c = source();
    std::vector<Bytes> coded;
    std::size_t largest = 0;
    for (const Bytes& item : c.items) {
        coded.push_back(coder->encode(item));
        largest = std::max(largest, item.size());
    }
    // One buffer for every item, made before the timing on both sides.
    Bytes output(largest);
    for (std::size_t i = 0; i < coded.size(); ++i)
        if (!coder->decodeInto(coded[i], c.items[i].size(), output) ||
            !std::equal(c.items[i].begin(), c.items[i].end(), output.begin()))
            state.SkipWithError("decoded bytes differ");
    for (auto _ : state)
        for (std::size_t i = 0; i < coded.size(); ++i)
            if (!coder->decodeInto(coded[i], c.items[i].size(), output))
                state.SkipWithError("decoding failed");
    setBytes(state, c.itemBytes);
}

// Opens the 2,000-page transcript (enciphered or not) and reads every page.
void OpenAndReadTranscript(benchmark::State& state) {
    const bool enciphered = state.range(0) != 0;
    const std::filesystem::path path = g_workFolder / (enciphered ? "bench-2000-enc.ptx" : "bench-2000.ptx");
    {
        const std::string bytes = txtest::buildTranscript(corpus().pages, 1, enciphered ? "BENCH" : "");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    for (auto _ : state) {
        CTXFile file(256);
        if (!file.Open(path.c_str(), enciphered ? "BENCH" : nullptr)) {
            state.SkipWithError("open failed");
            break;
        }
        for (unsigned i = 0; i < file.GetPageCount(); ++i) {
            CTranscriptPage* page = file.GetPage(i);
            benchmark::DoNotOptimize(page);
            file.ReleasePage(page);
        }
    }
    setBytes(state, corpus().itemBytes);
}

BENCHMARK_CAPTURE(TextEncode, lzh, &kLzh);
BENCHMARK_CAPTURE(TextEncode, zlib, &kZlib);
BENCHMARK_CAPTURE(TextDecode, lzh, &kLzh);
BENCHMARK_CAPTURE(TextDecode, zlib, &kZlib);
BENCHMARK_CAPTURE(ItemsEncode, lzh, &kLzh, corpus);
BENCHMARK_CAPTURE(ItemsEncode, zlib, &kZlib, corpus);
BENCHMARK_CAPTURE(ItemsDecode, lzh, &kLzh, corpus);
BENCHMARK_CAPTURE(ItemsDecode, zlib, &kZlib, corpus);
BENCHMARK_CAPTURE(ItemsEncode, lzh_perf, &kLzh, perfCorpus);
BENCHMARK_CAPTURE(ItemsEncode, zlib_perf, &kZlib, perfCorpus);
BENCHMARK_CAPTURE(ItemsDecode, lzh_perf, &kLzh, perfCorpus);
BENCHMARK_CAPTURE(ItemsDecode, zlib_perf, &kZlib, perfCorpus);
BENCHMARK(OpenAndReadTranscript)->Arg(0)->Arg(1);

// Keeps the fastest time per iteration of each benchmark (the least disturbed repetition) and
// its counters, for the side-by-side table.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double seconds = 0;  // per iteration
        double coded = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            Result& result = m_results[run.run_name.str()];
            if (result.seconds == 0 || seconds < result.seconds) result.seconds = seconds;
            const auto coded = run.counters.find("coded");
            if (coded != run.counters.end()) result.coded = coded->second.value;
        }
    }
    const Result* find(const std::string& name) const {
        const auto it = m_results.find(name);
        return it == m_results.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Result> m_results;
};

void printComparison(const CollectingReporter& results) {
    const Corpus& c = corpus();
    const double mb = 1e6;
    std::printf(
        "\nDeposition-like text: %d pages of %d lines, %zu bytes as plain text, %zu bytes in %zu page "
        "items\n",
        kPageCount, kLinesPerPage, c.text.size(), c.itemBytes, c.items.size());
    std::printf("  %-44s %10s %10s %9s %12s %12s\n", "", "ours MB/s", "zlib MB/s", "ours/zlib", "ours coded",
                "zlib coded");
    struct Row {
        const char* label;
        std::string ours;
        std::string anchor;
        std::size_t bytes;
    };
    const Row rows[] = {
        {"whole text, encode (zlib: deflate level 6)", "TextEncode/lzh", "TextEncode/zlib", c.text.size()},
        {"whole text, decode (zlib: inflate)", "TextDecode/lzh", "TextDecode/zlib", c.text.size()},
        {"page items one by one, encode", "ItemsEncode/lzh", "ItemsEncode/zlib", c.itemBytes},
        {"page items one by one, decode", "ItemsDecode/lzh", "ItemsDecode/zlib", c.itemBytes},
        {"open, read every page (zlib: inflate items)", "OpenAndReadTranscript/0", "ItemsDecode/zlib",
         c.itemBytes},
        {"same, enciphered", "OpenAndReadTranscript/1", "ItemsDecode/zlib", c.itemBytes},
        {"perf corpus: page items one by one, encode", "ItemsEncode/lzh_perf", "ItemsEncode/zlib_perf",
         perfCorpus().itemBytes},
        {"perf corpus: page items one by one, decode", "ItemsDecode/lzh_perf", "ItemsDecode/zlib_perf",
         perfCorpus().itemBytes},
    };
    for (const Row& row : rows) {
        const CollectingReporter::Result* ours = results.find(row.ours);
        const CollectingReporter::Result* anchor = results.find(row.anchor);
        if (!ours || !anchor) continue;
        const double oursRate = static_cast<double>(row.bytes) / ours->seconds / mb;
        const double anchorRate = static_cast<double>(row.bytes) / anchor->seconds / mb;
        std::printf("  %-44s %10.1f %10.1f %9.2f", row.label, oursRate, anchorRate, oursRate / anchorRate);
        if (ours->coded > 0 && anchor->coded > 0) std::printf(" %12.0f %12.0f", ours->coded, anchor->coded);
        std::printf("\n");
    }
    std::printf("Goal: ours/zlib at least 1 for encoding and decoding.\n");
}

}  // namespace

constexpr const char* kUsage =
    "usage: transcript_bench [benchmark flags]\nTranscript writing and reading beside zlib on "
    "deposition-like text.\n"
    "Google Benchmark's flags (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...) follow the "
    "options.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    const std::string scratch = bench::MakeScratchEnvironment("transcript-bench");
    g_workFolder = scratch;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (corpus().text.size() < 100000) {
        std::fprintf(stderr, "transcript_bench: the sample depositions could not be written or read\n");
        return 1;
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printComparison(reporter);
    benchmark::Shutdown();
    bench::RemoveTree(scratch);
    return 0;
}
