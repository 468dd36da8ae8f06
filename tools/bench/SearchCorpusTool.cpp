// search_corpus: the corpus of the search benchmarks.
//   search_corpus make DIR [--quick] [--seed N]   writes the corpus texts (same seed, same bytes)
//   search_corpus ptx DIR PTXDIR                  writes their transcripts through the writer
//   search_corpus word RANK                       prints the vocabulary word of a Zipf rank
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "printstyles/ThemeManager.h"
#include "tools/bench/SearchCorpus.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: search_corpus make DIR [--quick] [--seed N]\n"
                 "       search_corpus ptx DIR PTXDIR\n"
                 "       search_corpus word RANK\n");
    return 2;
}

int make(int argc, char** argv) {
    bench::CorpusShape shape = bench::kFullCorpus;
    std::uint64_t seed = bench::kCorpusSeed;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            shape = bench::kQuickCorpus;
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else
            return usage();
    }
    std::string error;
    if (!bench::WriteSearchCorpus(argv[2], shape, seed, error)) {
        std::fprintf(stderr, "search_corpus: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int ptx(const char* corpus, const char* target) {
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    if (!themes) return 1;
    std::string error;
    const bool ok = bench::ConvertCorpusTranscripts(corpus, target, *themes, error);
    CThemeManager::DestroyThemeMgr(false);
    if (!ok) std::fprintf(stderr, "search_corpus: %s\n", error.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "make") == 0) return make(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "ptx") == 0) return ptx(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "word") == 0) {
        std::printf("%s\n", bench::CorpusWord(std::atoi(argv[2])).c_str());
        return 0;
    }
    return usage();
}
