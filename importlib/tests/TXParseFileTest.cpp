/*
 * Checks reading a transcript line by line, either from a finished file on disk or from a page
 * handed over in memory. For the file case, the fixture generates text, converts it to a body file
 * and finalizes that body into the .ptx that is opened. Both readers are driven alike: Open, Read
 * for the current line, then NextLine until it returns false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/TXParseFile.h"
#include "importlib/readers/TextToScxConverter.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TranscriptPage.h"

namespace {

class TXParseFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey("SOFTWARE\\Tessaly\\ImportParseFileTest");
        dir = testsupport::makeTempDir("parse");
    }
    void TearDown() override { SetKvoSettingsKey(""); }

    // A finished transcript converted from generated text.
    std::string Transcript(const importtest::TextTranscriptLayout& layout, const std::string& name) {
        const auto input = dir / (name + ".txt");
        importtest::WriteTextTranscript(input, layout);
        const std::string body = (dir / (name + ".body")).string();
        const std::string path = (dir / (name + ".ptx")).string();
        CTextToScxConverter c;
        c.SetOptions(false, layout.linesPerPage, 1, 0, false, false, true, 2147483647, true);
        c.SetInputPath(input.string());
        c.SetOutputPath(body);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. After a failure the path is still returned, so callers assert on Open.
        EXPECT_TRUE(c.Convert());
        CTXAuxData aux;
        CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
        EXPECT_TRUE(raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux));
        return path;
    }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(TXParseFileTest, ReadsEveryLineWithItsPosition) {
    importtest::TextTranscriptLayout layout;
    layout.pages = 3;
    layout.linesPerPage = 30;
    layout.unnumberedPages = {2};
    // Keys count pages from 0, so this is the third page: 30 + 30 + 31 lines.
    layout.pageLines[2] = 31;
    const std::string path = Transcript(layout, "three");
    CTXParseFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 0));
    std::vector<std::string> lines;
    std::vector<long> positions;
    char buffer[512];
    // Open already stands on the first line, so reading comes before the first NextLine.
    do {
        const int n = file.Read(buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        lines.emplace_back(buffer, n);
        positions.push_back(file.GetPosition());
    } while (file.NextLine());
    // The checks below index up to 60, the first line of the third page.
    ASSERT_GE(lines.size(), 61u);
    EXPECT_EQ(lines[0], importtest::LineText(1, 1) + "\n");
    EXPECT_EQ(lines[29], importtest::LineText(1, 30) + "\n");
    EXPECT_EQ(lines[31], importtest::LineText(2, 2) + "\n");
    // Page index × 25 plus the line number, counted up to 25.
    EXPECT_EQ(positions[9], 10);
    EXPECT_EQ(positions[29], 25);
    EXPECT_EQ(positions[31], 27);
    EXPECT_EQ(positions[60], 50 + 1);
    EXPECT_EQ(file.GetPageIndex(), 2);
    EXPECT_EQ(file.GetUnnumberedPages(), 1);
    // A small buffer cuts the text, never the line feed.
    CTXParseFile again;
    ASSERT_TRUE(again.Open(path.c_str(), 0));
    // Four characters of text plus the line feed fill the five bytes; no terminator is added.
    EXPECT_EQ(again.Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "Page\n");
}

TEST_F(TXParseFileTest, OpenFailuresAreRecorded) {
    // Clears any earlier error, so the name and message checked below come from this Open.
    XErrClearError();
    CTXParseFile missing;
    EXPECT_FALSE(missing.Open((dir / "none.ptx").string().c_str(), 0));
    EXPECT_STREQ(XErrGetErrorName(), "TPF_SESSIONERR");
    EXPECT_EQ(XErrGetHandler().GetErrorMessage(), "Could not get transcript file session.");
    EXPECT_EQ(missing.Read(nullptr, 0), 0);
    EXPECT_FALSE(missing.NextLine());
}

TEST_F(TXParseFileTest, FlyReadsOnlyTheHandedPages) {
    std::vector<std::unique_ptr<CNumberedLine>> lines;
    lines.push_back(std::make_unique<CNumberedLine>(1, "first", std::nullopt));
    lines.push_back(std::make_unique<CNumberedLine>(2, "second", std::nullopt));
    CTranscriptPage page(7, 0, std::move(lines));
    CTXParseFileFly fly;
    ASSERT_TRUE(fly.Open(nullptr, 0));
    char buffer[64];
    EXPECT_EQ(fly.Read(buffer, sizeof buffer), 0);
    fly.SetPage(&page);
    // Handing over the same page again restarts nothing visible and repeats no lines: "first" and
    // "second" are each read once.
    fly.SetPage(&page);
    ASSERT_EQ(fly.Read(buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer, 6), "first\n");
    EXPECT_TRUE(fly.NextLine());
    EXPECT_EQ(std::string(buffer, fly.Read(buffer, sizeof buffer)), "second\n");
    // Two SetPage calls put the page at index 1, hence 25 + 2; its own number, 7, plays no part.
    EXPECT_EQ(fly.GetPosition(), 25 + 2);
    EXPECT_FALSE(fly.NextLine());
    EXPECT_EQ(fly.Read(buffer, sizeof buffer), 0);
}
