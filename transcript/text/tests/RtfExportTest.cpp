/*
 * Exports a small transcript to RTF and checks the resulting text, along with the messages shown
 * when the file cannot be created or written. A sink that records messages takes the place of the
 * message box during each export. The three fixture pages differ in their number of physical
 * lines, because line spacing is worked out per page as 12000 twips divided by that number.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/msgbox/MessageBox.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/TXFile.h"
#include "transcript/text/TxRtfWriter.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

using txtest::LineRecord;
using txtest::PageRecord;

// Catches message box texts while it is in scope. The constructor installs it and keeps the sink
// it displaced, which the destructor puts back, so nested sinks must end in reverse order.
class RecordingSink : public plat::msgbox::Sink {
public:
    RecordingSink() : m_previous(plat::msgbox::setSink(this)) {}
    ~RecordingSink() override { plat::msgbox::setSink(m_previous); }
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return plat::msgbox::IDOK;
    }
    // Declared before m_previous so that the vector exists by the time setSink makes this object
    // reachable.
    std::vector<std::string> texts;

private:
    plat::msgbox::Sink* m_previous;
};

const std::string kLongLine = "Q. " + std::string(290, 'x') + "-the-end";  // 301 characters

// Page 7 with escapes, a long line and a line with a line feed; page 8 without lines; page 9
// with 24 lines.
std::unique_ptr<CTXFile> openFixture() {
    // Four lines but five physical ones, as the third holds a line feed; this gives the page 12000
    // / 5 = 2400 twips per line.
    PageRecord first;
    first.lines = {LineRecord{1, "Q. A {brace} and back\\slash", ""}, LineRecord{2, kLongLine, ""},
                   LineRecord{3, "A. First part\nsecond part", ""}, LineRecord{4, "Last.", ""}};
    PageRecord empty;
    PageRecord full;
    for (int i = 1; i <= 24; ++i) full.lines.push_back(LineRecord{i, "line " + std::to_string(i), ""});
    const std::filesystem::path path = testsupport::makeTempDir("rtf") / "export.ptx";
    testsupport::writeFile(path, txtest::buildTranscript({first, empty, full}, 7));
    auto file = std::make_unique<CTXFile>(256);
    EXPECT_TRUE(file->Open(path.string().c_str(), ""));
    return file;
}

// Counts matches that do not overlap. The part must not be empty, or the search would never move
// on.
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Braces that open and close groups (not the escaped ones) must balance.
bool groupsBalance(const std::string& rtf) {
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        // A backslash takes the next character with it, so escaped braces and backslashes are not
        // counted. In a control word this skips just a letter.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // A group closed before it was opened fails at once; the final sum alone would accept
        // "}{".
        if (depth < 0) return false;
    }
    return depth == 0;
}

// The first of the three blanks ends the control word \fs22, and the other two are text. The
// spacing of 2400 ties both constants to the fixture's first page.
const std::string kNumbered = "\\pard\\plain \\ql \\li0\\ri0\\sl2400\\slmult1\\linemod1\\f2\\fs22   ";
const std::string kUnnumbered =
    "\\pard\\plain \\ql \\li0\\ri0\\sl2400\\slmult1\\noline\\linemod0\\f2\\fs22   ";

}  // namespace

TEST(RtfExport, WritesEveryPageWithItsSpacingAndWholeLines) {
    auto transcript = openFixture();
    const std::filesystem::path path = testsupport::makeTempDir("out") / "export.rtf";
    RecordingSink sink;
    ASSERT_TRUE(CTxRtfWriter().ExportToRtf(*transcript, path.string()));
    EXPECT_TRUE(sink.texts.empty());
    const std::string rtf = testsupport::readFile(path);

    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0", 0), 0u);
    EXPECT_NE(rtf.find("\\pgnrestart\\pgnstart7\\linemod1"),
              std::string::npos);  // the first page number, not 1
    EXPECT_NE(rtf.find("\\margl1400\\margr800\\margt1400\\margb1400"), std::string::npos);
    EXPECT_TRUE(groupsBalance(rtf));
    EXPECT_EQ(rtf.substr(rtf.size() - 4), "}}\r\n");
    // Breaks stand between pages, so three pages have two.
    EXPECT_EQ(countOf(rtf, "\\page\r\n"), 2u);

    // Five physical lines share the height; escapes; the long line is written whole.
    EXPECT_NE(rtf.find("\\sl2400\\slmult1\\nowidctlpar"), std::string::npos);
    EXPECT_NE(rtf.find(kNumbered + "Q. A \\{brace\\} and back\\\\slash\\par\r\n"), std::string::npos);
    EXPECT_NE(rtf.find(kNumbered + kLongLine + "\\par\r\n"), std::string::npos);
    // The part after a line feed becomes a paragraph of its own with line numbering off, so that
    // it takes no number.
    EXPECT_NE(rtf.find(kNumbered + "A. First part\\par\r\n" + kUnnumbered + "second part\\par\r\n"),
              std::string::npos);
    // The page's last paragraph stays open for the page break.
    EXPECT_NE(rtf.find(kNumbered + "Last.\r\n}"), std::string::npos);

    // A page without lines is spaced like a page of 25 lines; 24 lines give 500 twips.
    EXPECT_NE(rtf.find("\\page\r\n\\pard\\plain \\ql \\li0\\ri0\\sl480\\slmult1\\nowidctlpar"),
              std::string::npos);
    EXPECT_NE(rtf.find("\\sl500\\slmult1\\nowidctlpar"), std::string::npos);
    // Each of the 24 lines carries the page's spacing, 12000 / 24 = 500, and is numbered.
    EXPECT_EQ(countOf(rtf, "\\sl500\\slmult1\\linemod1"), 24u);
}

TEST(RtfExport, ReportsAFileThatCannotBeCreated) {
    auto transcript = openFixture();
    // The folder does not exist, so creating the file fails before anything is written.
    const std::string path = (testsupport::testRoot() / "missing-folder" / "export.rtf").string();
    RecordingSink sink;
    EXPECT_FALSE(CTxRtfWriter().ExportToRtf(*transcript, path));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Unable to create file " + path +
                                 ".\nThe file may exist and be read-only, or in use by another application.");
}

TEST(RtfExport, ReportsAFailedWrite) {
    // On Linux /dev/full opens normally but refuses data with a "no space" error, which reaches
    // the write failure and not the create failure.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto transcript = openFixture();
    RecordingSink sink;
    EXPECT_FALSE(CTxRtfWriter().ExportToRtf(*transcript, "/dev/full"));
    ASSERT_EQ(sink.texts.size(), 1u);
    // Only the fixed first line is compared, since the wording of the reason comes from the
    // system.
    EXPECT_EQ(sink.texts[0].rfind("Unable to write file /dev/full.\n", 0), 0u);
    EXPECT_GT(sink.texts[0].size(),
              std::string("Unable to write file /dev/full.\n").size());  // the system's reason
}
