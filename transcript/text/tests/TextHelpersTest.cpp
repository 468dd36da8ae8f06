/*
 * Checks the plain-text page writer, the file wrapper it writes through, and the helpers that
 * recognise speaker labels and blank text. The writer tests share a two-page transcript and differ
 * in the layout they pass; writeAll sends the pages to a temporary file and returns its content
 * for comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/testsupport/TestEnvironment.h"
#include "transcript/text/SimpleFileWrapper.h"
#include "transcript/container/TXFile.h"
#include "transcript/text/TranscriptTextHelpers.h"
#include "transcript/text/TranscriptTextWriter.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

using txtest::LineRecord;
using txtest::PageRecord;

// The build has to define this macro as the folder that holds the expected output files.
const std::filesystem::path kData = TRANSCRIPT_TEXT_TEST_DATA;

std::unique_ptr<CTXFile> openTranscript(const std::vector<PageRecord>& pages, std::uint32_t firstNumber) {
    const std::filesystem::path path = testsupport::makeTempDir("text") / "text.ptx";
    testsupport::writeFile(path, txtest::buildTranscript(pages, firstNumber));
    auto file = std::make_unique<CTXFile>(256);
    EXPECT_TRUE(file->Open(path.string().c_str(), ""));
    return file;
}

// Page 12 with a header and a labelled line of two physical lines; page 13 hides its page
// number and has a footer.
std::unique_ptr<CTXFile> openDeposition() {
    // Each page covers other cases: this one has a header, a label and a two-part line, the next a
    // footer and a hidden number.
    PageRecord first;
    first.header = "DEPOSITION OF JOHN SMITH";
    first.lines = {LineRecord{1, "Q. State your name.", ""},
                   LineRecord{2, "A. John Smith,\nof Main Street.", "WIT"}};
    PageRecord second;
    second.footer = "CONFIDENTIAL";
    second.flags = 0x1;
    second.lines = {LineRecord{1, "MR. JONES: Objection.", ""}};
    return openTranscript({first, second}, 12);
}

std::string writeAll(CTXFile& transcript, const PlainTextLayout& layout) {
    const std::string path = (testsupport::makeTempDir("out") / "pages.txt").string();
    CSimpleFileWrapper file;
    EXPECT_TRUE(file.Open(path, CSimpleFileWrapper::modeCreate | CSimpleFileWrapper::modeWrite));
    EXPECT_TRUE(WriteAllPagesAsText(transcript, file, layout));
    // Close must come before the file is read back, as text may still be buffered, and its result
    // counts because a write error can first appear there.
    EXPECT_TRUE(file.Close());
    return testsupport::readFile(path);
}

}  // namespace

TEST(PlainTextWriter, WritesPagesWithNumbersHeadingsAndLabels) {
    auto transcript = openDeposition();
    PlainTextLayout layout;
    layout.zeroPadPageNumbers = true;
    layout.pageNumberDigits = 3;
    layout.pageNumberPosition = PlainTextLayout::TopRight;
    layout.showLabels = true;
    layout.formFeeds = true;
    layout.leftMargin = 2;
    layout.gap = 3;
    layout.headerAndFooter = true;
    // The whole output is compared, so a change in margins, blank lines or form feeds also fails
    // the test.
    EXPECT_EQ(writeAll(*transcript, layout), testsupport::readFile(kData / "two-pages.txt"));
}

// The text starts in column 9: five columns of margin, two for the line number and one of gap. The
// label sits inside the margin, and a continued line gets eight blanks instead. Double spacing
// adds its blank line after a whole line, not between its physical lines. Page 13 shows its number
// although its flag hides it, because forceNumbers is set.
TEST(PlainTextWriter, ForcedNumbersLabelsInFrontAndDoubleSpacing) {
    auto transcript = openDeposition();
    PlainTextLayout layout;
    layout.pageNumberPosition = PlainTextLayout::BottomLeft;
    layout.showLabels = true;
    layout.labelsInFront = true;
    layout.doubleSpacing = true;
    layout.leftMargin = 5;
    layout.gap = 1;
    layout.forceNumbers = true;
    EXPECT_EQ(writeAll(*transcript, layout),
              "\n\n\n"
              "      1 Q. State your name.\n\n"
              "WIT   2 A. John Smith,\n"
              "        of Main Street.\n"
              "\n12\n\n"
              "\n\n\n"
              "      1 MR. JONES: Objection.\n\n"
              "\n13\n\n");
}

TEST(SimpleFileWrapper, ReportsFailuresToOpenAndToWrite) {
    CSimpleFileWrapper missing;
    EXPECT_FALSE(missing.Open((testsupport::testRoot() / "no-such-folder" / "x.txt").string(),
                              CSimpleFileWrapper::modeCreate | CSimpleFileWrapper::modeWrite));
    EXPECT_NE(missing.GetOpenResult(), 0);
    EXPECT_TRUE(missing.IsClosed());
    // Writing to a wrapper that never opened returns false.
    EXPECT_FALSE(missing.WriteText("x"));

    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    CSimpleFileWrapper full;
    ASSERT_TRUE(full.Open("/dev/full", CSimpleFileWrapper::modeWrite));
    // The text only reaches the buffer here, so the write succeeds and the full device is noticed
    // on Close.
    EXPECT_TRUE(full.WriteText("buffered"));
    EXPECT_FALSE(full.Close());
}

TEST(TranscriptTextHelpers, SpeakerLabelLength) {
    // The length runs from textStart through the colon: "MR. McDONALD:" has 13 characters.
    // Lower-case letters are accepted in the prefixes "Mc" and "Mac". A textStart of 0 means there
    // is no text, so even a proper label gives 0.
    const struct {
        const char* text;
        int textStart;
        int expected;
    } cases[] = {
        {"  1  MR. McDONALD: Yes.", 5, 13}, {"  1  MR. MacDONALD: Yes.", 5, 14},
        {"  1  THE WITNESS: Yes.", 5, 12},  {"  1  MR. O'BRIEN: No.", 5, 12},
        {"  1  MR. SMITH2: No.", 5, 0},    // a digit before the colon
        {"  1  Mr. Smith: No.", 5, 0},     // another lower-case letter
        {"  1  MR. SMITH said so", 5, 0},  // no colon
        {"MR. SMITH: Yes.", 0, 0},         // no text start
    };
    for (const auto& c : cases) EXPECT_EQ(GetSpeakerLabelLength(c.text, c.textStart), c.expected) << c.text;
}

// Blanks and line feeds count as blank, and so does a null pointer, but a tab does not.
TEST(TranscriptTextHelpers, BlankText) {
    EXPECT_TRUE(IsBlankText(nullptr));
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText("  \n"));
    EXPECT_FALSE(IsBlankText(" x "));
    EXPECT_FALSE(IsBlankText("\t"));
}
