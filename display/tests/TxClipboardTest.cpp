/*
 * Checks the text that a transcript selection turns into, from the formatter alone up to the real
 * clipboard. The first fixture writes a seven-page file and opens it through a session manager,
 * and its tests call the formatter and the end-point translator directly. The last test goes
 * through the view, which puts the selection's ends in order, moves an end that sits at the start
 * of a line, formats the result and hands it to the clipboard. Points hold zero-based page
 * indexes, while citations and headings print page numbers, so the two differ by one here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/TxClipboard.h"
#include "display/tests/TestTranscript.h"
#include "display/tests/TranscriptFixture.h"
#include "platform/clip/Clipboard.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace {

// Seven pages of 25 lines "Page p line n" numbered 1-7; page 3 has no page number and no line
// numbers of its own, and its line 2 holds a line break.
class TxClipboardText : public ::testing::Test {
protected:
    // The pages must be altered before the file is written, since the document is read back from
    // disk. The title goes into the aux data because the citation takes it from there.
    void SetUp() override {
        std::vector<TestPage> pages = TestPages(7, 25);
        pages[2].flags = TXPAGE_NO_PAGE_NUMBER | TXPAGE_NO_LINE_NUMBERS;
        pages[2].lines[1].text = "Q. One\ntwo";
        CTXAuxData aux;
        aux.m_strTxTitle = title;
        path = WriteTestTranscriptPages("copy.ptx", pages, aux);
        ASSERT_FALSE(path.empty());
        document = sessions.OpenSession(path.c_str(), "");
        ASSERT_NE(document, nullptr);
    }
    void TearDown() override {
        // Closing the sessions releases the document, so the pointer kept in the fixture is dead
        // from here on.
        sessions.CloseAllSessions();
        CThemeManager::DestroyThemeMgr(false);
    }

    std::string title = "Smith v. Jones";
    std::string path;
    CTXSessionMgr sessions;
    CTXFile* document = nullptr;
};

// Takes page numbers as they appear in the expected text and lowers them by one for the points.
// Page must be at least 1, as 0 would wrap around in unsigned arithmetic. Lines count from 1 and
// positions from 0; the tests pass 255 as the end of a line.
CTranscriptRange Range(unsigned page1, unsigned line1, unsigned pos1, unsigned page2, unsigned line2,
                       unsigned pos2) {
    // Page numbers 1-7 are page indexes 0-6.
    return CTranscriptRange(CTranscriptPoint(page1 - 1, line1, pos1),
                            CTranscriptPoint(page2 - 1, line2, pos2));
}

}  // namespace

TEST_F(TxClipboardText, FormatsTheRangeByteForByte) {
    // The page number ends in column 30: 29 blanks and one digit, then the line end. A two-digit
    // page number would need another width here.
    const std::string heading5 = std::string(29, ' ') + "5\r\n";
    struct Case {
        const char* name;
        CTranscriptRange range;
        bool cite, numbers, keepBreaks;
        std::string expected;
    };
    // Line numbers are right-aligned in two columns and followed by three blanks, so text starts
    // in column 6, and a page without numbers still gets those five blanks and an empty heading
    // line. The text closes with one blank instead of a line end. A citation says "Page" or
    // "Pages" by whether both ends share a page, and names both ends even for a single line. A
    // break inside a line comes out as a line end even where lines are joined by blanks, as the
    // last case shows.
    const std::vector<Case> cases = {
        {"numbers and breaks", Range(5, 3, 0, 5, 4, 255), false, true, true,
         heading5 + " 3   Page 5 line 3\r\n 4   Page 5 line 4 "},
        {"joined by blanks", Range(5, 3, 0, 5, 4, 255), false, false, false, "Page 5 line 3 Page 5 line 4 "},
        {"breaks kept, no numbers", Range(5, 3, 0, 5, 4, 255), false, false, true,
         "Page 5 line 3\r\nPage 5 line 4 "},
        {"citation over two pages", Range(5, 25, 0, 6, 1, 255), true, false, false,
         title + ", (Pages 5:25 to 6:1)\r\nPage 5 line 25 Page 6 line 1 "},
        {"citation on one page", Range(5, 3, 5, 5, 3, 11), true, false, false,
         title + ", (Page 5:3 to 5:3)\r\n5 line "},
        {"page heading per page", Range(5, 25, 0, 6, 1, 255), false, true, true,
         heading5 + "25   Page 5 line 25\r\n" + std::string(29, ' ') + "6\r\n 1   Page 6 line 1 "},
        {"line break inside a line, page without numbers", Range(3, 2, 0, 3, 2, 255), false, true, true,
         "\r\n     Q. One\r\n     two "},
        {"line break inside a line, no numbers", Range(3, 2, 0, 3, 2, 255), false, false, false,
         "Q. One\r\ntwo "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTxClipboard clipboard;
        const auto text =
            clipboard.FormatText(document, c.range, c.cite, c.numbers, false, c.keepBreaks, nullptr, nullptr);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.expected);
    }
}

TEST_F(TxClipboardText, LongTitleIsWrittenWhole) {
    // Release the fixture's document first; this test works on a file of its own with a longer
    // title.
    sessions.CloseAllSessions();
    title = std::string(5000, 'T');
    CTXAuxData aux;
    aux.m_strTxTitle = title;  // the aux data keeps what its room allows; the heading takes all it gets
    const std::string longPath = WriteTestTranscriptPages("long.ptx", TestPages(2, 3), aux);
    CTXFile* file = sessions.OpenSession(longPath.c_str(), "");
    ASSERT_NE(file, nullptr);
    CTxClipboard clipboard;
    const auto text =
        clipboard.FormatText(file, Range(1, 1, 0, 2, 3, 255), true, true, false, true, nullptr, nullptr);
    ASSERT_TRUE(text.has_value());
    // The stored title may be shorter than 5000 characters, so its length is measured by finding
    // the citation text that follows it, rather than assumed.
    const std::size_t titleEnd = text->find(", (Pages 1:1 to 2:3)\r\n");
    ASSERT_NE(titleEnd, std::string::npos);
    EXPECT_GE(titleEnd, 255u);
    EXPECT_EQ(text->substr(0, titleEnd), std::string(titleEnd, 'T'));
    // Every line after the heading is there.
    EXPECT_NE(text->find(" 3   Page 2 line 3 "), std::string::npos);
    // By the layout above, the rest comes to 205 characters: 22 for the citation's end, 2 x 32 for
    // the page headings, 5 x 20 for the lines with a line end and 19 for the last one. A cut-off
    // text would fall below 200.
    EXPECT_GT(text->size(), titleEnd + 200);
}

// An end at position 0 takes in nothing of its line, so it is moved back to position 255 of the
// previous line, across a page boundary if needed. Points with no line before them, with another
// position or on a line that does not exist stay as they are, and the call still returns true.
TEST_F(TxClipboardText, EndAtTheStartOfALineMovesToTheEndOfTheLineBefore) {
    struct Case {
        CTranscriptPoint in, out;
    };
    const std::vector<Case> cases = {
        {CTranscriptPoint(6, 1, 0), CTranscriptPoint(5, 25, 255)},  // first line of page 7 -> page 6
        {CTranscriptPoint(4, 10, 0), CTranscriptPoint(4, 9, 255)},
        {CTranscriptPoint(0, 1, 0), CTranscriptPoint(0, 1, 0)},  // first line of the first page
        {CTranscriptPoint(4, 10, 3), CTranscriptPoint(4, 10, 3)},
        {CTranscriptPoint(4, 99, 0), CTranscriptPoint(4, 99, 0)},  // no such line
    };
    for (const Case& c : cases) {
        CTranscriptPoint point = c.in;
        EXPECT_TRUE(CTranscriptLocationTranslator::Translate(point, document));
        EXPECT_EQ(point, c.out) << c.in.GetValue();
    }
}

class TxClipboardCopy : public TranscriptFixture {};

TEST_F(TxClipboardCopy, RendererCopiesTheOrderedSelectionWithItsCitation) {
    Open(7);
    EXPECT_FALSE(view->HasSelection());
    EXPECT_FALSE(view->CopySelection(false, false));
    EXPECT_EQ(view->FormatSelection(true, false), "");

    // Dragged backwards from page 7's first line, position 0, to page 6 line 24.
    view->SetSelection(CTranscriptPoint(6, 1, 0), CTranscriptPoint(5, 24, 0));
    EXPECT_TRUE(view->HasSelection());
    EXPECT_EQ(view->FormatSelection(true, false),
              "Display test, (Page 6:24 to 6:25)\r\nPage 6 line 24 Page 6 line 25 ");

    options->m_nCopyCite = 0;
    // With the option at 0 the copy carries no citation, and here the line break is kept instead
    // of being turned into a blank.
    ASSERT_TRUE(view->CopySelection(false, true));
    plat::clip::Provider& clipboard = plat::clip::provider();
    ASSERT_TRUE(clipboard.open());
    const auto text = clipboard.text();
    clipboard.close();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "Page 6 line 24\r\nPage 6 line 25 ");

    // The content window's copy with citation forces it for that copy only.
    view->CopySelectionToClipboardWithCitation();
    ASSERT_TRUE(clipboard.open());
    const auto cited = clipboard.text();
    clipboard.close();
    ASSERT_TRUE(cited.has_value());
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the citation.
    EXPECT_EQ(cited->rfind("Display test, (Page 6:24 to 6:25)\r\n", 0), 0u);
    // The forced citation must not leak into the option, or later plain copies would carry it too.
    EXPECT_EQ(options->m_nCopyCite, 0);

    view->ClearSelection();
    EXPECT_FALSE(view->HasSelection());
}
