/*
 * Checks how the PDF export options are loaded from, saved to and compared against the user's
 * registry settings, and how file names are told apart by their ending. The fixture selects the
 * main settings key before a test; a flag in the options' constructor sends them to the viewer's
 * key instead. Saved values are checked by loading them into a second object, and a counting
 * notifier shows when a change was announced.
 */
#include <gtest/gtest.h>

#include <string>

#include "images/exhibits/PdfExportOptions.h"
#include "platform/reg/Registry.h"

using pub4compat::CPdfExportOptions;

namespace {

class CountingNotifier : public IPdfOptionsNotifier {
public:
    void OnOptionsChanged() override { ++calls; }
    int calls = 0;
};

class PdfExportOptionsTest : public ::testing::Test {
protected:
    // The settings key is shared by the whole process, so TearDown replaces it to keep one test's
    // choice from reaching the next.
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override { SetKvoSettingsKey(""); }

    // Whether the options were written below that root (loading alone creates the section).
    static bool sectionExists(const char* root) {
        plat::reg::Key key;
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .open(std::string(root) + "\\Settings\\PdfExport", plat::reg::kRead, key);
        std::uint32_t type = 0, size = 0;
        // The value is queried because the key's existence proves nothing after a load. A null
        // buffer asks for type and size alone, and a key that did not open ends the test before
        // the query.
        return key && key.queryValue("PdfMethod", &type, nullptr, &size) == plat::reg::kSuccess;
    }
};

}  // namespace

TEST_F(PdfExportOptionsTest, MissingSectionLeavesTheDefaults) {
    CPdfExportOptions options(nullptr, false);
    // The odd value shows that Load resets the field to 150 instead of leaving what was there.
    options.m_nOutputResolution = 1;
    options.Load();
    EXPECT_EQ(options.m_nImageType, 0);
    EXPECT_EQ(options.m_nColorFormat, 0);
    EXPECT_EQ(options.m_nImageFormat, 0);
    EXPECT_EQ(options.m_nImageResolution, 150);
    EXPECT_EQ(options.m_nOutputResolution, 150);
    EXPECT_EQ(options.m_nJpegQuality, 75);
    EXPECT_EQ(options.m_nMethod, 0);
    EXPECT_TRUE(options.m_bMethodFlag);
}

TEST_F(PdfExportOptionsTest, SetOptionsSavesAndNotifiesOnlyOnChange) {
    auto notifier = std::make_shared<CountingNotifier>();
    CPdfExportOptions options(notifier, false);
    options.Load();

    CPdfExportOptions same(options);
    // Equal options must cause neither a notification nor a write, which the absent PdfMethod
    // value confirms.
    options.SetOptions(same);
    EXPECT_EQ(notifier->calls, 0);
    EXPECT_FALSE(sectionExists(kOrvikZevudezirSettingsKey));

    CPdfExportOptions changed(options);
    changed.m_nImageFormat = 2;
    changed.m_nMethod = 1;
    options.SetOptions(changed);
    EXPECT_EQ(notifier->calls, 1);
    // Method 0 loads with the flag true; method 1 turns it false, here after the save and below
    // after a fresh load.
    EXPECT_FALSE(options.m_bMethodFlag);  // recomputed by the save

    CPdfExportOptions reread(nullptr, false);
    reread.Load();
    EXPECT_EQ(reread.m_nImageFormat, 2);
    EXPECT_EQ(reread.m_nMethod, 1);
    EXPECT_FALSE(reread.m_bMethodFlag);
}

TEST_F(PdfExportOptionsTest, RootFlagChoosesTheViewerOrTheMainKey) {
    CPdfExportOptions viewer(nullptr, true);
    viewer.m_nImageResolution = 300;
    viewer.SaveOptions(false);
    EXPECT_TRUE(sectionExists(kScrivexBundleViewerSettingsKey));
    EXPECT_FALSE(sectionExists(kOrvikZevudezirSettingsKey));

    CPdfExportOptions main(nullptr, false);
    main.Load();
    EXPECT_EQ(main.m_nImageResolution, 150);
    CPdfExportOptions viewerAgain(nullptr, true);
    viewerAgain.Load();
    EXPECT_EQ(viewerAgain.m_nImageResolution, 300);
    // The test set just the image resolution, yet the output resolution loads as 300 too.
    EXPECT_EQ(viewerAgain.m_nOutputResolution, 300);
    EXPECT_FALSE(viewerAgain.IsEqual(main));
}

TEST_F(PdfExportOptionsTest, SaveOptionsNotifiesOnlyWhenAsked) {
    auto notifier = std::make_shared<CountingNotifier>();
    CPdfExportOptions options(notifier, false);
    options.SaveOptions(false);
    EXPECT_EQ(notifier->calls, 0);
    options.SaveOptions(true);
    EXPECT_EQ(notifier->calls, 1);
}

// The dot belongs to the ending, so "pdf" fails and ".pdf" passes, and nothing may follow it,
// which rules out "x.pdfx". Case is ignored.
TEST(ExhibitFileNames, PdfAndPexEndings) {
    struct Case {
        const char* name;
        bool pdf;
        bool pex;
    } cases[] = {
        {"a.pdf", true, false}, {"REPORT.PDF", true, false},  {"x.pdfx", false, false}, {"pdf", false, false},
        {".pdf", true, false},  {"exhibit.Pex", false, true}, {"pex", false, false},    {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPdfFileName(c.name), c.pdf) << c.name;
        EXPECT_EQ(IsPexFileName(c.name), c.pex) << c.name;
    }
}
