// The wizard target, run input after input as a fuzzer runs it, leaves no window behind: a
// fuzzing run has no event loop to carry out the deletions the windows ask for, and windows kept
// grew a long run by most of a megabyte an input until it ran out of memory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/fuzz/targets/FuzzTargets.h"

TEST(WizardSanctionTarget, LeavesNoWindowBehindAnInput) {
    const fuzz::Target* target = nullptr;
    for (const fuzz::Target& candidate : fuzz::allTargets()) {
        if (std::string(candidate.name) == "wizard_sanction") target = &candidate;
    }
    ASSERT_NE(target, nullptr);
    // A database the wizard reads whole, and one it refuses.
    for (const char* seed : {"seed-deposition.mdb", "seed-nulls.mdb"}) {
        SCOPED_TRACE(seed);
        std::ifstream in(std::string(TESSALY_FUZZ_CORPUS_DIR) + "/wizard_sanction/" + seed, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty());
        // The first input makes what the process keeps (the application object among them).
        target->entry(bytes.data(), bytes.size());
        const qsizetype kept = QApplication::allWidgets().size();
        for (int input = 2; input <= 4; ++input) {
            target->entry(bytes.data(), bytes.size());
            EXPECT_EQ(QApplication::allWidgets().size(), kept) << "widgets after input " << input;
        }
    }
}
