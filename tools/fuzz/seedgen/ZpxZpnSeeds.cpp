/*
 * Renders two three-page numberings, one regular and one irregular, each as an index and as a
 * list, so both formats start from the same pages.
 */
#include "tools/fuzz/seedgen/ZpxZpnSeeds.h"
#include "tools/fuzz/seedgen/SeedFiles.h"

#include <fstream>
#include <string>
#include <vector>

#include "importlib/tests/support/ZpxWriter.h"

namespace seedgen {

namespace {

// Counts upward from first, with 0 in place of the number at index zeroAt: Page(1, 25, 6) gives 1
// to 6, 0, then 8 to 25. The default -1 matches no index.
std::vector<int> Page(int first, int count, int zeroAt = -1) {
    std::vector<int> lines;
    for (int i = 0; i < count; ++i) lines.push_back(i == zeroAt ? 0 : first + i);
    return lines;
}

}  // namespace

void zpxZpnSeeds(const std::filesystem::path& corpus) {
    const std::filesystem::path folder = corpus / "zpx_zpn";
    std::filesystem::create_directories(folder);
    // Plain numbering, a page raised by one (first line 0), a continuation line, numbers far away.
    const auto plain = importtest::ZpxPages({Page(1, 25), Page(1, 25), Page(1, 25)}, {101, 102, 103});
    const auto adjusted = importtest::ZpxPages({Page(1, 25), Page(0, 25), Page(1, 25, 6)}, {5, 6, 9});
    writeSeedFile(folder, "seed-plain.zpx", importtest::MakeZpx(plain));
    writeSeedFile(folder, "seed-adjusted.zpx", importtest::MakeZpx(adjusted));
    writeSeedFile(folder, "seed-plain.zpn", importtest::MakeZpn(plain));
    // The appended numbers lie far beyond the three pages but still fit a signed 32-bit integer.
    writeSeedFile(folder, "seed-adjusted.zpn", importtest::MakeZpn(adjusted) + "L2000000000=1,far\r\nP2000000000=7");
}

}  // namespace seedgen
