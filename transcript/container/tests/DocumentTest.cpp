/*
 * Builds small transcript containers on disk, opens them with CTXFile and checks what its pages,
 * lines and counts report. Test data runs from PageRecord values through the container builder to
 * a file, then back through Open and GetPage to the CNumberedLine chain of a CTranscriptPage.
 * Pages come from a cache with use counts, so a page from GetPage is handed back with ReleasePage
 * once the checks on it are done. The later tests gather the same figures twice, page by page and
 * through the document's own totals, and require both results to be equal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/TXFile.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

using txtest::LineRecord;
using txtest::PageRecord;
using txtest::PageTail;

// Page numbers run upward from firstNumber in the order of the vector, so with 10 the page at
// index 2 is number 12. Each test passes a different name, so no container overwrites another even
// where calls share a directory.
std::string writeTranscript(const std::string& name, const std::vector<PageRecord>& pages,
                            std::uint32_t firstNumber = 1) {
    const std::filesystem::path path = testsupport::makeTempDir("docs") / name;
    testsupport::writeFile(path, txtest::buildTranscript(pages, firstNumber));
    return path.string();
}

// Numbers the lines from 1 without a gap and leaves their labels empty. With the default tail the
// page carries no header, footer or flags, so the loader has to work out the line flags itself.
// Tests that need a label or stored flags set them on the returned record.
PageRecord simplePage(std::vector<std::string> texts, PageTail tail = PageTail::None) {
    PageRecord page;
    int number = 1;
    for (std::string& text : texts) page.lines.push_back({number++, std::move(text), {}});
    page.tail = tail;
    return page;
}

// Follows the line chain from the first line, so the result is in page order and a whole page can
// be compared with one vector. The page is dereferenced at once, which is why callers assert that
// it is not null first.
std::vector<int> flagsOf(const CTranscriptPage* page) {
    std::vector<int> flags;
    for (const CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext())
        flags.push_back(line->GetFlags());
    return flags;
}

TEST(LineClassification, RecognisesQuestionsAnswersAndSpeakers) {
    // Each row gives a text, the flags of the line before it and the flags expected. A new
    // question yields 0x1002, an answer 0x1004 and a speaker label 0x2008. Text that starts none
    // of these inherits from the previous line: 0x1003 becomes 0x0003, as the 0x1000 start bit is
    // dropped, while 0x4000 is carried on, even into a new question (0x5002). A blank line after
    // 0x1003 keeps only 0x0001. A bare "Q." with nothing after it does not start a question.
    const struct {
        const char* text;
        int previous;
        int expected;
    } cases[] = {
        {"Q. Where were you?", 0, 0x1002},
        {"   A: At home.", 0, 0x1004},
        {"Q  Did you see him?", 0x4000, 0x5002},
        {"MR. SMITH: Objection, your Honor.", 0, 0x2008},
        {"THE COURT:", 0, 0x2008},
        {"THE COURT:   \n", 0, 0x2008},
        {"DIRECT EXAMINATION BY:", 0, 0x0000},    // a label ending in BY is not colloquy
        {"MR. SMITH:Objection", 0x0003, 0x0003},  // no blank after the colon
        {"Mr. Smith: yes", 0x0005, 0x0005},       // lower-case letter before the colon
        {"JOHN: yes indeed", 0x0003, 0x0003},     // label shorter than five characters
        {"THE COURT: ok", 0x0003, 0x0003},        // colon close to the end, text follows
        {"and then he left.", 0x1003, 0x0003},    // a continuation keeps the low byte
        {"and then he left.", 0x4009, 0x4009},
        {"   ", 0x1003, 0x0001},
        {"Q.", 0, 0x0000},
    };
    for (const auto& c : cases) {
        // The cases share one expectation, so the trace is what tells which text failed.
        SCOPED_TRACE(c.text);
        const CNumberedLine line(1, c.text, std::nullopt);
        EXPECT_EQ(line.Classify(c.previous), c.expected);
    }
}

TEST(TranscriptDocument, PageWithoutTailLoadsWithComputedFlags) {
    const std::string path = writeTranscript(
        "a.ptx", {simplePage({"Q. Did you go?", "to the store", "A. Yes.", "MR. SMITH: Objection."})});
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    ASSERT_EQ(file.GetPageCount(), 1);
    CTranscriptPage* page = file.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetHeader(), "");
    EXPECT_EQ(page->GetFooter(), "");
    EXPECT_EQ(page->GetPageFlags(), 0u);
    // Loaded lines carry 0x0001 on top of the classified value: the question is 0x1002 | 0x0001 =
    // 0x1003. The second line inherits 0x0003 from it, and the last two lines each start a new
    // kind.
    EXPECT_EQ(flagsOf(page), (std::vector<int>{0x1003, 0x0003, 0x1005, 0x2009}));
    file.ReleasePage(page);
}

TEST(TranscriptDocument, OptionalTailsAreReadWhenPresent) {
    // The first text would classify as a question, so the stored value 0x0008 can only show up if
    // stored flags take precedence over computed ones.
    PageRecord full = simplePage({"Q. Stored flags win.", "plain"}, PageTail::Full);
    full.header = "HEADER";
    full.footer = "FOOTER";
    full.flags = 0x2;
    full.lineFlags = {0x0008, 0x0008};
    PageRecord flagsOnly = simplePage({"A. ok"}, PageTail::PageFlags);
    flagsOnly.flags = 0x1;
    PageRecord headerOnly = simplePage({"text"}, PageTail::HeaderFooter);
    headerOnly.header = "H";
    const std::string path = writeTranscript("b.ptx", {full, flagsOnly, headerOnly});
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));

    CTranscriptPage* page = file.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetHeader(), "HEADER");
    EXPECT_EQ(page->GetFooter(), "FOOTER");
    EXPECT_EQ(page->GetPageFlags(), 0x2u);
    // The stored 0x0008 gains 0x0001 on loading, and the question start in the first line leaves
    // no 0x1000 bit behind.
    EXPECT_EQ(flagsOf(page), (std::vector<int>{0x0009, 0x0009}));
    file.ReleasePage(page);

    page = file.GetPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageFlags(), 0x1u);
    // This tail holds page flags but no line flags, so the line is still classified from its text:
    // 0x1004 | 0x0001.
    EXPECT_EQ(flagsOf(page), (std::vector<int>{0x1005}));
    file.ReleasePage(page);

    page = file.GetPage(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetHeader(), "H");
    EXPECT_EQ(page->GetPageFlags(), 0u);
    file.ReleasePage(page);
}

TEST(TranscriptDocument, ContinuationTakesStateFromEarlierPages) {
    const std::string path =
        writeTranscript("c.ptx", {simplePage({"MR. JONES: I move to strike."}), simplePage({"   "}),
                                  simplePage({"the answer.", "Q. Next?"})});
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    // Page 2 is asked for first, with neither earlier page loaded by the test, so the file has to
    // find the preceding state by itself.
    CTranscriptPage* page = file.GetPage(2);
    ASSERT_NE(page, nullptr);
    // Page 1 holds only a blank line (0x0001): that is the nearest page with a result.
    EXPECT_EQ(flagsOf(page), (std::vector<int>{0x0001, 0x1003}));
    file.ReleasePage(page);

    const std::string path2 =
        writeTranscript("d.ptx", {simplePage({"MR. JONES: I move to strike."}), simplePage({"the motion."})});
    CTXFile file2(256);
    ASSERT_TRUE(file2.Open(path2.c_str(), nullptr));
    page = file2.GetPage(1);
    ASSERT_NE(page, nullptr);
    // The speaker line on page 0 loads as 0x2009. Its continuation on the next page drops the
    // 0x2000 start bit and keeps 0x0009.
    EXPECT_EQ(flagsOf(page), (std::vector<int>{0x0009}));
    file2.ReleasePage(page);
}

TEST(TranscriptDocument, LongRunOfContinuationPagesCarriesTheEarlierState) {
    std::vector<PageRecord> pages{simplePage({"Q. And then?"})};
    // None of these 300 pages starts a question, answer or speaker, so their state can only come
    // from page 0, however far back that lies.
    for (int i = 0; i < 300; ++i) pages.push_back(simplePage({"more of the question", "and more"}));
    const std::string path = writeTranscript("long.ptx", pages);
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    // The last page comes first, which needs the state carried over the whole run. The later
    // indexes jump back and forth, so the result must not depend on the order in which pages are
    // requested.
    for (unsigned index : {300u, 150u, 299u, 1u}) {
        SCOPED_TRACE(index);
        CTranscriptPage* page = file.GetPage(index);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(flagsOf(page), (std::vector<int>{0x0003, 0x0003}));
        file.ReleasePage(page);
    }
}

TEST(TranscriptDocument, PhysicalLinesCountEmbeddedLineFeeds) {
    PageRecord pageRecord = simplePage({"one", "two\nthree\nfour", "five"});
    pageRecord.lines[1].label = "LONG LABEL";
    const std::string path = writeTranscript("e.ptx", {pageRecord});
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    CTranscriptPage* page = file.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPhysicalLineCount(), 5);
    EXPECT_EQ(page->GetLabelledLineCount(), 1);

    std::string text;
    int offset = -1, number = 0, flags = 0;
    ASSERT_TRUE(page->GetPhysicalLine(3, text, 100, offset, number, flags));
    EXPECT_EQ(text, "four");
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(number, 2);
    ASSERT_TRUE(page->GetPhysicalLine(2, text, 3, offset, number, flags));
    EXPECT_EQ(text, "th");  // cut at size - 1
    // Valid rows are 0 to 4. A failed call also resets its outputs, so the text and offset of the
    // earlier call do not linger.
    EXPECT_FALSE(page->GetPhysicalLine(5, text, 100, offset, number, flags));
    EXPECT_EQ(text, "");
    EXPECT_EQ(offset, 0);

    int count = 0, lastLf = 0;
    // Offset 9 is the second line feed itself, which is not counted because only characters before
    // the offset matter. The line feed at offset 3 is therefore the last one found.
    ASSERT_TRUE(page->CountPhysicalLinesBefore(2, 9, count, &lastLf));
    EXPECT_EQ(count, 2);  // "one", plus the line feed inside "two\nthree"
    EXPECT_EQ(lastLf, 3);
    file.ReleasePage(page);

    EXPECT_EQ(file.CountPhysicalLines(0, 0, 5), 0);
    EXPECT_EQ(file.CountPhysicalLines(0, 3, 0), 4);
    EXPECT_EQ(file.CountPhysicalLines(0, 2, 100), 3);
    int index = 0;
    ASSERT_TRUE(file.GetPhysicalLineIndex(0, 3, 0, index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(file.GetMaxLineLength(), 11);  // "\nthree\nfour" from the first line feed
    EXPECT_EQ(file.GetMaxLabelLength(), 10);
    EXPECT_EQ(file.GetLongestLabel(), "LONG LABEL");
}

TEST(TranscriptDocument, GetLineTextReturnsPhysicalLineHoldingTheOffset) {
    const std::string path = writeTranscript("f.ptx", {simplePage({"first", "alpha\nbravo charlie\ndelta"})});
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    std::string text;
    int start = -1;
    // Offset 12 is the "c" of "charlie". The row around it begins after the line feed at offset 5,
    // so the start comes back as 6, relative to the whole line.
    ASSERT_TRUE(file.GetLineText(0, 2, text, 256, 12, start));
    EXPECT_EQ(text, "bravo charlie");
    EXPECT_EQ(start, 6);
    ASSERT_TRUE(file.GetLineText(0, 2, text, 256, 0, start));
    EXPECT_EQ(text, "alpha");
    EXPECT_EQ(start, 0);
    // An unknown line number on a valid page fails and clears the text; a page index past the end
    // fails as well.
    EXPECT_FALSE(file.GetLineText(0, 9, text, 256, 0, start));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(file.GetLineText(4, 1, text, 256, 0, start));
}

TEST(TranscriptDocument, UnnumberedPagesAndFindPageIndex) {
    // Page flag 0x1 marks a page as unnumbered. Such pages still use up a number, which is why the
    // first numbered page here is 12 and not 10.
    auto page = [](std::uint32_t flags) {
        PageRecord p = simplePage({"text"}, PageTail::PageFlags);
        p.flags = flags;
        return p;
    };
    // Indexes 0-1 unnumbered, 2-4 numbered 12-14, 5-6 unnumbered (numbers 15, 16).
    const std::string path =
        writeTranscript("g.ptx", {page(1), page(1), page(0), page(0), page(0), page(1), page(1)}, 10);
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    std::uint16_t leading = 0, trailing = 0;
    ASSERT_TRUE(file.GetUnnumberedPageCounts(leading, trailing));
    EXPECT_EQ(leading, 2);
    EXPECT_EQ(trailing, 2);
    // With all set to false, a number that is too low lands on the first numbered page, index 2.
    // Number 15, one past the last numbered page, still gives index 5, while 16 gives 0xFFFF. With
    // all set to true, the unnumbered pages count too: low numbers give index 0 and 16 gives the
    // last index, 6.
    const struct {
        std::uint32_t number;
        bool all;
        std::uint16_t expected;
    } cases[] = {
        {1, false, 2}, {13, false, 3}, {15, false, 5},     {16, false, 0xFFFF},
        {1, true, 0},  {16, true, 6},  {17, true, 0xFFFF}, {0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(file.FindPageIndex(c.number, c.all), c.expected);
    }
    EXPECT_EQ(file.GetPageNumber(2), 12u);
    // Index 7 is one past the last page, and 0 is the answer for an index without a page.
    EXPECT_EQ(file.GetPageNumber(7), 0u);
}

TEST(TranscriptDocument, AccessCountHoldsTheFileOpen) {
    const std::string path = writeTranscript("h.ptx", {simplePage({"a"}), simplePage({"b"})});
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    ASSERT_TRUE(file.BeginAccess());
    EXPECT_TRUE(file.IsInUse());
    CTranscriptPage* page = file.GetPage(0);
    file.ReleasePage(page);
    // This ends the only access, so the count falls to zero and the container file is closed,
    // although the CTXFile object stays usable.
    file.EndAccess();
    EXPECT_FALSE(file.IsInUse());
    EXPECT_FALSE(file.IsOpen());
    // The next page that is not cached opens the container again.
    page = file.GetPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(file.IsOpen());
    file.ReleasePage(page);
}

TEST(TranscriptDocument, PageCacheSharesPagesAndFlushSparesPagesInUse) {
    const std::string path = writeTranscript("i.ptx", {simplePage({"held"}), simplePage({"free"})});
    CTXFile file(256);
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    CTranscriptPage* held = file.GetPage(0);
    ASSERT_NE(held, nullptr);
    // A second request returns the same object and raises its use count, so each of the two calls
    // needs its own release.
    EXPECT_EQ(file.GetPage(0), held);
    EXPECT_EQ(held->GetUseCount(), 2);
    file.ReleasePage(held);
    CTranscriptPage* freed = file.GetPage(1);
    file.ReleasePage(freed);

    // At this point page 0 has one user left and page 1 has none, so the flush may drop page 1 but
    // must leave the held pointer valid.
    file.FlushPageCache();
    // The held page survives the flush and is still the cached one.
    EXPECT_EQ(held->GetFirstLine()->GetText(), "held");
    EXPECT_EQ(file.GetPage(0), held);
    EXPECT_EQ(held->GetUseCount(), 2);
    CTranscriptPage* reloaded = file.GetPage(1);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetUseCount(), 1);
    file.ReleasePage(reloaded);
    // Two releases match the two uses still open on this page: the one kept across the flush and
    // the one taken after it.
    file.ReleasePage(held);
    file.ReleasePage(held);

    CTranscriptPage* current = nullptr;
    CNumberedLine* first = nullptr;
    ASSERT_TRUE(file.MoveToPage(current, 1, first));
    EXPECT_EQ(first->GetText(), "free");
    // Index 2 is past the end. The failed move sets the caller's page pointer to null, so no stale
    // page is left to be used or released.
    EXPECT_FALSE(file.MoveToPage(current, 2, first));
    EXPECT_EQ(current, nullptr);
}

TEST(TranscriptDocument, DamagedPageItemReadsAsAbsentPage) {
    txtest::ContainerSpec spec;
    spec.items.push_back({1, {3, 0, 1, 0, 50, 0, 'x'}});  // three lines promised, one cut short
    const std::filesystem::path path = testsupport::makeTempDir("docs") / "bad.ptx";
    testsupport::writeFile(path, txtest::buildContainer(spec));
    CTXFile file(256);
    // Opening succeeds despite the bad item; the damage shows only when the page itself is
    // requested, as a null page.
    ASSERT_TRUE(file.Open(path.c_str(), nullptr));
    EXPECT_EQ(file.GetPage(0), nullptr);
}

// What walking the pages one by one through the page cache gives: longest line and label (the
// first page's of two equally long labels), rows and labelled lines per page, nothing for an
// unreadable page.
struct PageWalk {
    int longestLine = 0;
    int longestLabel = 0;
    std::string label;
    // One entry per page index: readable, physical rows, labelled lines. An unreadable page keeps
    // its entry as {false, 0, 0}, so the entries after it stay aligned with their page indexes.
    std::vector<std::tuple<bool, int, int>> rows;
    bool operator==(const PageWalk&) const = default;
};

PageWalk WalkPageByPage(const std::string& path, const char* password = nullptr) {
    CTXFile file(8);
    PageWalk walk;
    // A failed open gives an empty walk. Two failed walks would compare equal, so the tests check
    // the number of rows in the expected walk before relying on the comparison.
    if (!file.Open(path.c_str(), password)) return walk;
    for (unsigned i = 0; i < file.GetPageCount(); ++i) {
        CTranscriptPage* p = file.GetPage(i);
        walk.rows.emplace_back(p != nullptr, p ? p->GetPhysicalLineCount() : 0,
                               p ? p->GetLabelledLineCount() : 0);
        if (p == nullptr) continue;
        walk.longestLine = std::max(walk.longestLine, p->GetMaxLineLength());
        // The strict comparison keeps the earlier label when a later page has one of the same
        // length.
        if (p->GetMaxLabelLength() > walk.longestLabel) {
            walk.longestLabel = p->GetMaxLabelLength();
            walk.label = p->GetLongestLabel();
        }
        file.ReleasePage(p);
    }
    return walk;
}

// The same from the document's one walk; `cachedPage` is taken from the cache first (-1: none).
PageWalk WalkOnce(const std::string& path, int cachedPage, const char* password = nullptr) {
    CTXFile file(8);
    PageWalk walk;
    if (!file.Open(path.c_str(), password)) return walk;
    // Holding this page until the end means the walk meets one page that is already cached and in
    // use, which must not change any total.
    CTranscriptPage* held = cachedPage >= 0 ? file.GetPage(static_cast<unsigned>(cachedPage)) : nullptr;
    walk.longestLine = file.GetMaxLineLength();
    walk.longestLabel = file.GetMaxLabelLength();
    walk.label = file.GetLongestLabel();
    for (unsigned i = 0; i < file.GetPageCount(); ++i) {
        // Starting at -1 shows whether GetPageRows writes its outputs: for an unreadable page it
        // has to set both to 0 to match the other walk.
        int rows = -1;
        int labelled = -1;
        const bool readable = file.GetPageRows(i, rows, labelled);
        walk.rows.emplace_back(readable, rows, labelled);
    }
    int rows = -1;
    int labelled = -1;
    // The page count itself is the first index out of range and must be refused.
    EXPECT_FALSE(file.GetPageRows(file.GetPageCount(), rows, labelled));
    file.ReleasePage(held);
    return walk;
}

// A container of the pages with an unreadable item put in before page index `damagedAt`.
std::string WriteWithDamagedPage(const std::string& name, const std::vector<PageRecord>& pages,
                                 std::size_t damagedAt, const std::string& password = {}) {
    txtest::ContainerSpec spec;
    spec.password = password;
    for (const PageRecord& page : pages) spec.items.push_back({0, txtest::serializePage(page)});
    // The item goes in before the ids are given out, so ids run from 1 without a gap and pages
    // from damagedAt onward move up one index. damagedAt may be at most the number of pages.
    spec.items.insert(spec.items.begin() + static_cast<std::ptrdiff_t>(damagedAt),
                      {0, {3, 0, 1, 0, 50, 0, 'x'}});  // three lines promised, one cut short
    for (std::size_t i = 0; i < spec.items.size(); ++i) spec.items[i].id = static_cast<std::uint32_t>(i + 1);
    const std::filesystem::path path = testsupport::makeTempDir("docs") / name;
    testsupport::writeFile(path, txtest::buildContainer(spec));
    return path.string();
}

PageRecord LinesPage(std::vector<LineRecord> lines) {
    PageRecord record;
    record.lines = std::move(lines);
    return record;
}

TEST(TranscriptDocument, OneWalkGathersWhatThePageByPageWalksGive) {
    const std::vector<PageRecord> pages = {
        LinesPage({{1, "short", ""}, {2, "a\nb\nc", "10:00:01"}}),
        LinesPage({{1, "a line of thirty characters..", "10:00:02 AM"}, {2, "x", ""}}),
        LinesPage({{1, "", ""}}),
        LinesPage({{1, "one\nthe second row is longer", "10:00:03 PM"}, {2, "q", "L"}, {3, "r", "L2"}}),
    };
    // The damaged item takes index 2, so the page with the empty line moves to 3 and the last page
    // to 4.
    const std::string path = WriteWithDamagedPage("walk.ptx", pages, 2);
    const PageWalk expected = WalkPageByPage(path);
    ASSERT_EQ(5u, expected.rows.size());
    EXPECT_EQ((std::tuple<bool, int, int>{false, 0, 0}), expected.rows[2]);
    // The last page has two rows in its first line and one in each of the others, 4 in all, and
    // its three lines are all labelled.
    EXPECT_EQ((std::tuple<bool, int, int>{true, 4, 3}), expected.rows[4]);
    // The label on the last page is just as long (11 characters), so this checks that the first
    // one wins.
    EXPECT_EQ("10:00:02 AM", expected.label);
    EXPECT_EQ(expected, WalkOnce(path, -1));
    EXPECT_EQ(expected, WalkOnce(path, 3));
}

// Enough pages for the walk to decode on several threads: every page differs, the longest line
// and label lie on late pages, and one page in the middle is unreadable.
TEST(TranscriptDocument, OneWalkOverManyPagesGivesThePageByPageResult) {
    std::vector<PageRecord> pages;
    for (int p = 0; p < 700; ++p) {
        std::vector<LineRecord> lines;
        for (int n = 1; n <= 1 + p % 25; ++n)
            lines.push_back(
                {n, std::string(static_cast<std::size_t>((p * 7 + n) % 60), 'w') + (n % 5 == 0 ? "\nx" : ""),
                 n % 4 == 0 ? std::string(static_cast<std::size_t>(1 + (p + n) % 9), 'L') : ""});
        pages.push_back(LinesPage(std::move(lines)));
    }
    // Generated texts stay below 60 characters before the optional extra row, and labels reach at
    // most 9, so these two late pages decide both maxima. A walk that lost the results of its
    // later pages would fail here.
    pages[640].lines[0].text = std::string(90, 'z');
    pages[650].lines[0].label = "THE LONGEST LABEL OF ALL";
    const std::string path = WriteWithDamagedPage("many.ptx", pages, 333);
    const PageWalk expected = WalkPageByPage(path);
    ASSERT_EQ(701u, expected.rows.size());
    EXPECT_EQ(90, expected.longestLine);
    EXPECT_EQ("THE LONGEST LABEL OF ALL", expected.label);
    EXPECT_EQ(expected, WalkOnce(path, -1));
    EXPECT_EQ(expected, WalkOnce(path, 500));
    // Enciphered, the stored bytes read at once are deciphered as those read item by item.
    const std::string enciphered = WriteWithDamagedPage("many-key.ptx", pages, 333, "KEY");
    // Both walks of the enciphered container are compared with the result from the plain one, so a
    // deciphering error shared by both ways of reading would show up too.
    EXPECT_EQ(expected, WalkPageByPage(enciphered, "KEY"));
    EXPECT_EQ(expected, WalkOnce(enciphered, -1, "KEY"));
}

}  // namespace
