#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "transcript/container/CompressionEngine.h"
#include "transcript/container/DecompressionEngine.h"
#include "transcript/container/TXFile.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/tests/support/LzhStreams.h"

namespace {

// Transcript-like text: question and answer lines with a repeating vocabulary.
std::vector<std::uint8_t> transcriptText(std::size_t size, unsigned seed = 1) {
    static const char* words[] = {"the ",        "witness ", "Q. ",  "A. ",   "objection ", "court ",
                                  "MR. SMITH: ", "exhibit ", "\n",   "page ", "line ",      "was ",
                                  "is ",         "yes. ",    "no. ", "April "};
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> text;
    while (text.size() < size) {
        const char* w = words[rng() % std::size(words)];
        text.insert(text.end(), w, w + std::strlen(w));
    }
    text.resize(size);
    return text;
}

void LzhEncode(benchmark::State& state) {
    const std::vector<std::uint8_t> input = transcriptText(1 << 20);
    for (auto _ : state) {
        std::vector<std::uint8_t> coded = txtest::lzhEncode(input);
        benchmark::DoNotOptimize(coded.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}
BENCHMARK(LzhEncode)->Unit(benchmark::kMillisecond);

void LzhDecode(benchmark::State& state) {
    const std::vector<std::uint8_t> input = transcriptText(1 << 20);
    const std::vector<std::uint8_t> coded = txtest::lzhEncode(input);
    std::vector<std::uint8_t> output(input.size());
    for (auto _ : state) {
        std::size_t in = 0;
        std::size_t out = 0;
        CDecompressionEngine engine;
        const bool ok = engine.Decode(
            static_cast<std::uint32_t>(input.size()),
            [&](unsigned char* b, int n) {
                const std::size_t k = std::min(coded.size() - in, static_cast<std::size_t>(n));
                std::memcpy(b, coded.data() + in, k);
                in += k;
                return static_cast<int>(k);
            },
            [&](const unsigned char* b, int n) {
                std::memcpy(output.data() + out, b, static_cast<std::size_t>(n));
                out += static_cast<std::size_t>(n);
                return n;
            });
        if (!ok) state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}
BENCHMARK(LzhDecode)->Unit(benchmark::kMillisecond);

// Opens a 2,000-page transcript (enciphered or not) and reads every page.
void OpenAndReadTranscript(benchmark::State& state) {
    const bool enciphered = state.range(0) != 0;
    std::vector<txtest::PageRecord> pages(2000);
    std::mt19937 rng(2);
    for (auto& page : pages) {
        for (int line = 1; line <= 25; ++line) {
            const std::vector<std::uint8_t> words =
                transcriptText(30 + rng() % 40, static_cast<unsigned>(rng()));
            page.lines.push_back({line, std::string(words.begin(), words.end()), {}});
        }
        page.tail = txtest::PageTail::HeaderFooter;  // lines classified on load
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       (enciphered ? "tessaly-bench-2000-enc.ptx" : "tessaly-bench-2000.ptx");
    {
        const std::string bytes = txtest::buildTranscript(pages, 1, enciphered ? "BENCH" : "");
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
    std::filesystem::remove(path);
}
BENCHMARK(OpenAndReadTranscript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
