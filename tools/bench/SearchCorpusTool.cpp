// search_corpus: the corpus of the search benchmarks.
//   search_corpus make DIR [--quick] [--seed N]   writes the corpus texts (same seed, same bytes)
//   search_corpus ptx DIR PTXDIR                  writes their transcripts through the writer
//   search_corpus word RANK                       prints the vocabulary word of a Zipf rank
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "printstyles/ThemeManager.h"
#include "tools/bench/SearchCorpus.h"

namespace {

// Printed to stdout with exit code 0 for --help or -h, and to stderr with exit code 2 through
// usage().
constexpr const char* kUsage =
    "usage: search_corpus make DIR [--quick] [--seed N]   writes the corpus texts\n"
    "       search_corpus ptx DIR PTXDIR                  writes a transcript for each DIR/p1/*.txt\n"
    "                                                     and DIR/p3/*.txt below PTXDIR\n"
    "       search_corpus word RANK                       prints the word of a Zipf rank\n";

// Returns the exit code so that callers can return it directly: 2 stands for a call that is wrong,
// 1 for work that failed.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A whole decimal number, nothing after it.
bool number(const char* text, unsigned long long& value) {
    // strtoull sets errno on overflow but does not clear it on success, so an old value would make
    // a good number fail.
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    // strtoull itself skips leading blanks and takes a sign, turning "-1" into the largest value;
    // the test of the first character rejects both, and the empty text too. "12x" fails because
    // `end` stops at the x.
    return *text >= '0' && *text <= '9' && *end == '\0' && errno == 0;
}

// The number of texts that `ptx` would convert: DIR/p1/*.txt and DIR/p3/*.txt.
int countTexts(const std::filesystem::path& corpus) {
    int count = 0;
    for (const char* sub : {"p1", "p3"}) {
        std::error_code error;
        // With the error code, a missing p1 or p3 gives an empty range instead of an exception, so
        // a corpus with just one of them still counts. Subfolders are not entered.
        for (const auto& entry : std::filesystem::directory_iterator(corpus / sub, error))
            if (entry.path().extension() == ".txt") ++count;
    }
    return count;
}

int make(int argc, char** argv) {
    bench::CorpusShape shape = bench::kFullCorpus;
    std::uint64_t seed = bench::kCorpusSeed;
    // argv[2] is the folder, so options start at 3. For "--seed 7" the number is read from argv[i
    // + 1] and the extra ++i steps over it. A --seed with a missing or bad number falls to the
    // last branch, which names "--seed" itself.
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            shape = bench::kQuickCorpus;
        else if (unsigned long long value = 0;
                 std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc && number(argv[i + 1], value))
            seed = value, ++i;
        else
            return std::fprintf(stderr, "search_corpus: make does not take \"%s\"\n", argv[i]), usage();
    }
    std::string error;
    if (!bench::WriteSearchCorpus(argv[2], shape, seed, error)) {
        std::fprintf(stderr, "search_corpus: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int ptx(const char* corpus, const char* target) {
    if (!std::filesystem::is_directory(corpus)) {
        std::fprintf(stderr, "search_corpus: %s is not a folder\n", corpus);
        return 2;
    }
    if (countTexts(corpus) == 0) {
        std::fprintf(stderr, "search_corpus: %s holds no texts in p1/*.txt or p3/*.txt\n", corpus);
        return 1;
    }
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (!themes) return 1;
    std::string error;
    const bool ok = bench::ConvertCorpusTranscripts(corpus, target, *themes, error);
    // Comes after the conversion, which works on *themes; `error` is a separate string and can
    // still be printed afterwards.
    CThemeManager::DestroyThemeMgr(false);
    if (!ok) std::fprintf(stderr, "search_corpus: %s\n", error.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "make") == 0) return make(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "ptx") == 0) return ptx(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "word") == 0) {
        unsigned long long rank = 0;
        // Ranks start at 1, and number() accepts "0", so zero needs its own test.
        if (!number(argv[2], rank) || rank == 0) {
            std::fprintf(stderr, "search_corpus: the rank \"%s\" is not a whole number from 1\n", argv[2]);
            return 2;
        }
        // The rank is capped at 2^30 before the cast so that it fits an int: 5000000000 becomes
        // 1073741824. The cap lies far above kVocabularySize and so alters no vocabulary rank.
        std::printf(
            "%s\n",
            bench::CorpusWord(static_cast<int>(std::min<unsigned long long>(rank, 1u << 30))).c_str());
        return 0;
    }
    // Also reached by a known command with the wrong number of arguments, such as "ptx DIR" alone.
    return usage();
}
