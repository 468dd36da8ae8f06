// Feeds every checked-in corpus file through its fuzz target, without the fuzzer: the seeds
// and every input that once broke a rule stay regression cases of the normal test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::string> targetNames() {
    std::vector<std::string> names;
    for (const fuzz::Target& target : fuzz::allTargets()) names.emplace_back(target.name);
    return names;
}

// Files named "open-*" reproduce findings whose fix has not landed yet: they are listed, not
// run (some would take gigabytes). Renamed to "regress-*" with the fix, they are run like the rest.
bool isOpenFinding(const fs::path& file) {
    return file.filename().string().rfind("open-", 0) == 0;
}

std::vector<fs::path> corpusFiles(const std::string& target) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(TESSALY_FUZZ_CORPUS_DIR) / target)) {
        if (!entry.is_regular_file()) continue;
        if (isOpenFinding(entry.path())) {
            std::printf("open finding, not replayed: %s/%s\n", target.c_str(),
                        entry.path().filename().c_str());
            continue;
        }
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, EveryCorpusFilePassesItsTarget) {
    const fuzz::Target* target = nullptr;
    for (const fuzz::Target& candidate : fuzz::allTargets()) {
        if (GetParam() == candidate.name) target = &candidate;
    }
    ASSERT_NE(target, nullptr);
    // A logger of this test's own (an earlier test of the process may have ended one), quiet
    // but for fatal lines.
    CVXLogger::Reset();
    if (CVXLogger* logger = CVXLogger::GetLogger()) logger->SetLogLevel(4);
    const std::vector<fs::path> files = corpusFiles(GetParam());
    EXPECT_FALSE(files.empty()) << "no corpus for " << GetParam();
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        // A broken rule stops the process with the rule, the file name is in the trace above.
        std::fprintf(stderr, "replay %s/%s\n", GetParam().c_str(), file.filename().c_str());
        target->entry(bytes.data(), bytes.size());
    }
}

// The targets whose ordinary inputs run close to libFuzzer's usual unit time-out take a longer
// one of their own: a shorter -timeout is raised by a flag after it, a longer one stays.
TEST(FuzzTargetList, SlowTargetsRaiseAShortUnitTimeout) {
    using Arguments = std::vector<std::string>;
    const Arguments shortRun = {"fuzz", "-timeout=10", "corpus"};
    for (const char* name : {"jbig2", "docview_model"}) {
        const bool built = std::any_of(fuzz::allTargets().begin(), fuzz::allTargets().end(),
                                       [&](const fuzz::Target& t) { return std::string(t.name) == name; });
        if (!built) continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(fuzz::withUnitTimeout(name, shortRun), (Arguments{"fuzz", "-timeout=10", "corpus", "-timeout=30"}));
        EXPECT_EQ(fuzz::withUnitTimeout(name, {"fuzz", "-timeout=29"}).back(), "-timeout=30");
        EXPECT_EQ(fuzz::withUnitTimeout(name, {"fuzz", "-timeout=30"}), (Arguments{"fuzz", "-timeout=30"}));
        EXPECT_EQ(fuzz::withUnitTimeout(name, {"fuzz", "-timeout=60"}), (Arguments{"fuzz", "-timeout=60"}));
        EXPECT_EQ(fuzz::withUnitTimeout(name, {"fuzz", "corpus"}), (Arguments{"fuzz", "corpus"}));
    }
    EXPECT_EQ(fuzz::withUnitTimeout("xml", shortRun), shortRun);
}

INSTANTIATE_TEST_SUITE_P(FuzzTargets, CorpusReplay, ::testing::ValuesIn(targetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
