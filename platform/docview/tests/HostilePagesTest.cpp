// PDF pages of any size through the document view: measured without overflow, refused beyond
// the pixel ceiling when rendered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/docview/Docview.h"
#include "platform/pdf/tests/support/PdfFixture.h"
#include "tools/testsupport/TestEnvironment.h"

namespace dv = plat::docview;

namespace {

class DocviewHostilePages : public ::testing::Test {
protected:
    void SetUp() override {
        const auto scratch = testsupport::makeTempDir("scratch");
        ::chmod(scratch.c_str(), 0700);
        dv::Settings settings;
        settings.scratchRoot = scratch.string();
        settings.convertSeconds = 60;
        ASSERT_TRUE(dv::init(settings));
    }
    void TearDown() override { dv::deinit(); }
};

TEST_F(DocviewHostilePages, PagesOfAnySizeAreMeasuredAndRefusedBeyondThePixelCeiling) {
    constexpr int kLargest = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        const char* width;
        const char* height;
        int twipsWidth, twipsHeight;
    };
    const Case cases[] = {
        {"letter", "612", "792", 12240, 15840},
        {"two billion points wide", "2006000000", "792", kLargest, 15840},
        {"two billion points high", "612", "2006000000", 12240, kLargest},
        {"two billion points square", "2006000000", "2006000000", kLargest, kLargest},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = testsupport::makeTempDir("docs") / ("page" + std::to_string(++index) + ".pdf");
        testsupport::writeFile(path, pdftest::pdfWithMediaBox(c.width, c.height));
        dv::Handle doc = 0;
        ASSERT_EQ(dv::openDocument(path.string(), doc), dv::kOk);
        int w = 0, h = 0;
        EXPECT_EQ(dv::pageSizeTwips(doc, 0, w, h), dv::kAtLastPage);
        EXPECT_EQ(w, c.twipsWidth);
        EXPECT_EQ(h, c.twipsHeight);
        // A render beyond the ceiling is refused before anything is drawn.
        // The buffer is only reserved: its pages cost nothing until written.
        const int side = 10001;
        const std::unique_ptr<std::uint8_t[]> big(new std::uint8_t[std::size_t(side) * 3 * (side - 1)]);
        big[0] = 0x55;
        EXPECT_EQ(dv::renderPage(doc, 0, 96, side, side - 1, big.get(), std::size_t(side) * 3),
                  dv::kBadParameter);
        EXPECT_EQ(big[0], 0x55);
        // At 30 dpi the top-left 30 pixels square is the page's black square.
        std::vector<std::uint8_t> small(30 * 30 * 3, 0x55);
        EXPECT_EQ(dv::renderPage(doc, 0, 30, 30, 30, small.data(), 90), dv::kAtLastPage);
        EXPECT_EQ(small[0], 0);
        EXPECT_EQ(small[small.size() - 1], 0);
        dv::closeDocument(doc);
    }
}

}  // namespace
