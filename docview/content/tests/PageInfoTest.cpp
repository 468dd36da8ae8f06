#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "docview/content/PageMLDoc.h"
#include "docview/content/ViewerTechPageInfo.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

struct BodyRun {
    unsigned start;
    unsigned end;
};

// A page-info file: one page per list of body runs, ordinals from 1, names from 101,
// indented (white-space text between the elements) with a comment in each page.
std::string pageInfoXml(const std::vector<std::vector<BodyRun>>& pages) {
    std::string xml = "<?xml version=\"1.0\"?>\n<pageml>\n";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        xml += "  <page ordinal=\"" + std::to_string(i + 1) + "\" name=\"" + std::to_string(i + 101) +
               "\">\n    <!-- page -->\n    <body>\n";
        for (const auto& run : pages[i])
            xml += "      <run startoffset=\"" + std::to_string(run.start) + "\" endoffset=\"" +
                   std::to_string(run.end) + "\"/>\n";
        xml +=
            "    </body>\n    <header><run startoffset=\"9000\" endoffset=\"9010\"/></header>\n  </page>\n";
    }
    return xml + "</pageml>\n";
}

std::string writeXml(const std::string& name, const std::string& xml) {
    const auto path = testsupport::testRoot() / name;
    testsupport::writeFile(path, xml);
    return path.string();
}

TEST(PageInfo, BodyBoundsOfTheThreeBuilders) {
    struct Case {
        std::vector<BodyRun> runs;
        unsigned boundsFirst, boundsLast;  // SPageMLPage::GetBodyBounds
        bool fromListEntry;                // LoadFromPageMLDoc gives an entry (with the bounds)
        bool loadEntry;                    // Load gives an entry ...
        unsigned loadFirst, loadLast;      // ... with these bounds
    };
    const Case cases[] = {
        {{{5, 10}, {11, 20}}, 5, 20, true, true, 5, 20},
        {{{0, 10}}, 1, 10, true, true, 0, 10},
        {{{0, 10}, {11, 20}}, 11, 20, true, true, 0, 20},
        {{{7, 8}}, 7, 8, true, false, 0, 0},
        {{{7, 9}}, 7, 9, true, true, 7, 9},
        {{}, 1, 0, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boundsFirst);
        const std::string path = writeXml("bounds.xml", pageInfoXml({c.runs}));
        CPageMLDoc list;
        list.Load(path);
        ASSERT_EQ(list.GetPageCount(), 1);
        // The body is the first element of the page: the white space and comment before it do not count.
        const auto bounds = list.GetPages()[0].GetBodyBounds();
        EXPECT_EQ(bounds.first, c.boundsFirst);
        EXPECT_EQ(bounds.second, c.boundsLast);
        EXPECT_EQ(list.GetPageStart(1), c.boundsFirst);

        CViewerTechPageInfo fromList;
        fromList.LoadFromPageMLDoc(list);
        ASSERT_EQ(fromList.GetPageCount(), c.fromListEntry ? 1 : 0);
        if (c.fromListEntry) {
            EXPECT_EQ(fromList.GetEntries()[0].first, c.boundsFirst);
            EXPECT_EQ(fromList.GetEntries()[0].last, c.boundsLast);
        }

        CViewerTechPageInfo loaded;
        EXPECT_TRUE(loaded.Load(path, false));
        ASSERT_EQ(loaded.GetPageCount(), c.loadEntry ? 1 : 0);
        if (c.loadEntry) {
            EXPECT_EQ(loaded.GetEntries()[0].first, c.loadFirst);
            EXPECT_EQ(loaded.GetEntries()[0].last, c.loadLast);
            EXPECT_EQ(loaded.GetEntries()[0].ordinal, 1);
            EXPECT_EQ(loaded.GetEntries()[0].name, 101);
        }
    }
}

TEST(PageInfo, PageListReadsEveryAreaAndNeverThrowsOnMixedContent) {
    // Indentation, comments and text between runs; missing ordinals and names repeat the page before.
    const std::string path =
        writeXml("mixed.xml",
                 "<doc>\n <page ordinal=\"3\" name=\"7\">\n  <!-- c -->\n  <body>text"
                 "<r startoffset=\"10\" endoffset=\"20\"/><r startoffset=\"30\"/></body>\n"
                 "  <a2><r startoffset=\"40\" endoffset=\"45\"/></a2>\n"
                 "  <a3><r startoffset=\"50\" endoffset=\"55\"/></a3>\n"
                 "  <a4><r startoffset=\"60\" endoffset=\"65\"/></a4>\n </page>\n"
                 " <page><body><r startoffset=\"100\" endoffset=\"120\"/></body></page>\n"
                 " <page name=\"9\"/>\n</doc>");
    CPageMLDoc list;
    list.Load(path);
    ASSERT_EQ(list.GetPageCount(), 3);
    const auto& pages = list.GetPages();
    EXPECT_EQ(pages[0].body.size(), 1u);
    EXPECT_EQ(pages[1].ordinal, 3);
    EXPECT_EQ(pages[1].name, 7);
    EXPECT_EQ(pages[2].ordinal, 3);
    EXPECT_EQ(pages[2].name, 9);
    // Second and third areas count for FindPageAtPosition, a fourth does not.
    EXPECT_EQ(list.FindPageAtPosition(42).name, 7);
    EXPECT_EQ(list.FindPageAtPosition(55).name, 7);
    EXPECT_EQ(list.FindPageAtPosition(110).ordinal, 3);
    const SPageMLPage& none = list.FindPageAtPosition(62);
    EXPECT_EQ(none.ordinal, -1);
    EXPECT_EQ(none.name, -1);
    EXPECT_EQ(&none, &list.FindPageAtPosition(25));
    EXPECT_EQ(list.GetPageStart(99), 0xFFFFFFFFu);
    EXPECT_EQ(list.GetPath(), path);

    // The page-by-page reader reads a missing ordinal as 0 (not the page before's).
    CViewerTechPageInfo info;
    info.Load(path, false);
    ASSERT_EQ(info.GetPageCount(), 2);
    EXPECT_EQ(info.GetEntries()[1].ordinal, 0);

    // A second load adds; a missing file adds nothing.
    list.Load(path);
    EXPECT_EQ(list.GetPageCount(), 6);
    list.Load((testsupport::testRoot() / "absent.xml").string());
    EXPECT_EQ(list.GetPageCount(), 6);
}

TEST(PageInfo, EachBodyOfAPageGivesAnEntryAndBrokenFilesNone) {
    // Pages anywhere in the file; a second body widens the page's bounds; a body below another
    // element is not the page's; a file that does not parse adds nothing and is still deleted.
    const std::string path =
        writeXml("bodies.xml",
                 "<doc><group><page ordinal=\"4\" name=\"40\"><body><r startoffset=\"10\" "
                 "endoffset=\"20\"/></body><x><body><r startoffset=\"0\" endoffset=\"500\"/>"
                 "</body></x><body><r startoffset=\"30\" endoffset=\"40\"/></body></page>"
                 "</group><page ordinal=\"5\"><body><r startoffset=\"50\" endoffset=\"60\"/>"
                 "</body></page></doc>");
    CViewerTechPageInfo info;
    info.Load(path, false);
    ASSERT_EQ(info.GetPageCount(), 3);
    const auto& e = info.GetEntries();
    EXPECT_EQ(e[0].ordinal, 4);
    EXPECT_EQ(e[0].first, 10u);
    EXPECT_EQ(e[0].last, 20u);
    EXPECT_EQ(e[1].ordinal, 4);
    EXPECT_EQ(e[1].first, 10u);
    EXPECT_EQ(e[1].last, 40u);
    EXPECT_EQ(e[2].ordinal, 5);
    EXPECT_EQ(e[2].name, 0);
    EXPECT_EQ(info.GetBodyRanges(), (std::vector<SOffsetSpan>{{10, 40}, {50, 60}}));

    const std::string broken = writeXml("broken.xml",
                                        "<doc><page ordinal=\"1\"><body><r startoffset=\"1\" "
                                        "endoffset=\"9\"/></body></page><page>");
    CViewerTechPageInfo none;
    EXPECT_TRUE(none.Load(broken, true));
    EXPECT_TRUE(none.IsLoaded());
    EXPECT_EQ(none.GetPageCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(broken));
}

TEST(PageInfo, MergedRangesLookupsAndBounds) {
    // In file order and out of it: the lookups give the same answers on both paths.
    struct Case {
        std::vector<std::vector<BodyRun>> pages;
        std::vector<SOffsetSpan> ranges;
    };
    const Case cases[] = {
        {{{{0, 99}}, {{100, 199}}, {{150, 300}}}, {{0, 99}, {100, 300}}},
        {{{{100, 199}}, {{0, 99}}, {{150, 300}}}, {{100, 300}, {0, 99}}},
        {{{{0, 99}}, {{0, 99}}, {{99, 150}}}, {{0, 99}, {99, 150}}},
    };
    for (const auto& c : cases) {
        CViewerTechPageInfo info;
        info.Load(writeXml("merge.xml", pageInfoXml(c.pages)), true);
        EXPECT_FALSE(std::filesystem::exists(testsupport::testRoot() / "merge.xml"));
        EXPECT_TRUE(info.IsLoaded());
        EXPECT_EQ(info.GetBodyRanges(), c.ranges);
    }
    CViewerTechPageInfo info;
    info.Load(writeXml("merge.xml", pageInfoXml({{{100, 199}}, {{0, 99}}, {{150, 300}}})), false);
    EXPECT_EQ(info.m_firstOffset, 0u);
    EXPECT_EQ(info.m_lastOffset, 300u);
    EXPECT_EQ(info.GetPage(50), 2);
    EXPECT_EQ(info.GetPage(160), 1);  // the first entry holding it
    EXPECT_EQ(info.GetPage(400), 3);  // after every entry: the last entry's ordinal
    EXPECT_EQ(info.GetLastPage(), 3);
}

TEST(PageInfo, TenPagesInOrderAnswerByBinarySearch) {
    // Pages of 100 positions with a gap of 10 between them: page k holds [110k + 20, 110k + 119].
    std::vector<std::vector<BodyRun>> pages;
    for (unsigned k = 0; k < 10; ++k) pages.push_back({{110 * k + 20, 110 * k + 119}});
    CViewerTechPageInfo info;
    info.Load(writeXml("ten.xml", pageInfoXml(pages)), false);
    ASSERT_EQ(info.GetPageCount(), 10);
    struct Case {
        unsigned position;
        int page;
        bool inBody;
        bool inBodyExclusive;
    };
    const Case cases[] = {
        {130, 2, true, true},   {229, 2, true, false},  {235, 10, false, false}, {995, 9, true, true},
        {1050, 10, true, true}, {5000, 10, true, true}, {125, 10, false, false}, {1005, 10, false, false},
        {1010, 10, true, true}, {119, 1, true, false},  {0, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(info.GetPage(c.position), c.page);
        EXPECT_EQ(info.IsInBody(c.position, true), c.inBody);
        EXPECT_EQ(info.IsInBody(c.position, false), c.inBodyExclusive);
    }
    EXPECT_EQ(info.GetPageRange(10).first, 1010u);
    try {
        info.GetPageRange(11);
        ADD_FAILURE() << "no exception";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetType(), 1);
        EXPECT_EQ(e->GetError(), "Unable to locate page number 11 in " + info.GetPath() + ".");
        delete e;
    }
}

TEST(PageInfo, IsInBodyAroundTwoRanges) {
    CViewerTechPageInfo info;
    info.Load(writeXml("two.xml", pageInfoXml({{{10, 20}}, {{30, 40}}})), false);
    EXPECT_TRUE(info.IsInBody(5, false));
    EXPECT_FALSE(info.IsInBody(25, true));
    EXPECT_TRUE(info.IsInBody(20, true));
    EXPECT_FALSE(info.IsInBody(20, false));
    EXPECT_TRUE(info.IsInBody(50, false));
    EXPECT_TRUE(info.IsInBody(35, false));
    info.Clear();
    EXPECT_FALSE(info.IsInBody(5, true));
}

TEST(PageInfo, EmptyAndClearedListsInterpolateAndLog) {
    const auto logPath = testsupport::testRoot() / "pageinfo.log";
    CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);
    CViewerTechPageInfo fresh;
    // A document whose body starts beyond 65535 is not reported as starting at 65535.
    EXPECT_EQ(fresh.m_firstOffset, 0xFFFFFFFFu);
    CViewerTechPageInfo info;
    info.Load(writeXml("far.xml", pageInfoXml({{{70000, 70100}}})), false);
    EXPECT_EQ(info.m_firstOffset, 70000u);
    EXPECT_EQ(info.GetPage(100), 1);  // before every entry: the page of the least name
    info.Clear();
    EXPECT_FALSE(info.IsLoaded());
    EXPECT_EQ(info.m_firstOffset, 0xFFFFFFFFu);
    EXPECT_EQ(info.GetPage(0), 0xFFFF);
    EXPECT_EQ(info.GetPage(5), 0);
    EXPECT_EQ(info.GetLastPage(), 0);
    CVXLogger::Destroy();
    const std::string log = testsupport::readFile(logPath);
    EXPECT_NE(
        log.find(
            "CViewerTechPageInfo::GetPage did not find page num for position 100. Returning interpolated "
            "page 1."),
        std::string::npos);
    EXPECT_NE(log.find("position 0. Returning interpolated page 65535."), std::string::npos);
    EXPECT_NE(log.find("position 5. Returning interpolated page 0."), std::string::npos);
}

TEST(PageInfo, TenThousandPagesLoadQuickly) {
    std::vector<std::vector<BodyRun>> pages;
    for (unsigned k = 0; k < 10000; ++k)
        pages.push_back({{100 * k + 1, 100 * k + 50}, {100 * k + 51, 100 * k + 99}});
    const std::string path = writeXml("big.xml", pageInfoXml(pages));
    // The CPU the work takes, which the machine's load does not lengthen.
    const double start = testsupport::threadCpuSeconds();
    CViewerTechPageInfo info;
    info.Load(path, false);
    for (unsigned k = 0; k < 10000; ++k) ASSERT_EQ(info.GetPage(100 * k + 60), k + 1);
    const double seconds = testsupport::threadCpuSeconds() - start;
    EXPECT_EQ(info.GetBodyRanges().size(), 10000u);
    EXPECT_LT(seconds, 1.0);
}

// The rules of the lookups as a walk over the entries and ranges in file order.
struct FileOrderWalk {
    std::vector<SPageInfoEntry> entries;
    std::vector<SOffsetSpan> ranges;
    std::uint32_t lastOffset = 0;
    // The ordinals of the first entries of the least and the greatest name.
    std::uint16_t leastName = 0xFFFF, greatestName = 0;
    std::uint16_t leastNamePage = 0xFFFF, greatestNamePage = 0;

    void add(const SPageInfoEntry& entry) {
        entries.push_back(entry);
        lastOffset = std::max(lastOffset, entry.last);
        if (entries.size() == 1 || entry.name < leastName) leastNamePage = entry.ordinal;
        if (entries.size() == 1 || entry.name > greatestName) greatestNamePage = entry.ordinal;
        leastName = std::min(leastName, entry.name);
        greatestName = std::max(greatestName, entry.name);
        for (SOffsetSpan& held : ranges) {
            if (held.end > entry.first && held.start < entry.last) {
                held = {std::min(held.start, entry.first), std::max(held.end, entry.last)};
                return;
            }
        }
        ranges.push_back({entry.first, entry.last});
    }
    std::uint16_t page(std::uint32_t position) const {
        bool endsBefore = false;
        for (const auto& e : entries) {
            if (e.first <= position && position <= e.last) return e.ordinal;
            if (e.last < position) endsBefore = true;
        }
        if (endsBefore) return entries.back().ordinal;
        return position > lastOffset ? greatestNamePage : leastNamePage;
    }
    bool inBody(std::uint32_t position, bool inclusive) const {
        if (ranges.empty()) return false;
        if (inclusive ? position <= ranges.front().end : position < ranges.front().end) return true;
        for (const auto& r : ranges)
            if (r.start <= position && (inclusive ? position <= r.end : position < r.end)) return true;
        return position >= ranges.back().start;
    }
};

// Pages in any order, overlapping, nested, equal or touching: every lookup answers as the walk
// in file order does.
TEST(PageInfo, PagesInAnyOrderAnswerAsAWalkInFileOrder) {
    std::mt19937 random(57);
    for (int file = 0; file < 300; ++file) {
        SCOPED_TRACE(file);
        const int count = 1 + static_cast<int>(random() % 12);
        std::vector<std::vector<BodyRun>> pages;
        FileOrderWalk walk;
        for (int k = 0; k < count; ++k) {
            // A third of the files descend; the others are in no order.
            const unsigned start = file % 3 == 0 ? 8u * static_cast<unsigned>(count - k) : random() % 60;
            const unsigned end = start + 2 + random() % 20;
            pages.push_back({{start, end}});
            walk.add({static_cast<std::uint16_t>(k + 1), static_cast<std::uint16_t>(k + 101), start, end});
        }
        CViewerTechPageInfo info;
        info.Load(writeXml("any-order.xml", pageInfoXml(pages)), false);
        ASSERT_EQ(info.GetBodyRanges(), walk.ranges);
        for (std::uint32_t position = 0; position < 90; ++position) {
            SCOPED_TRACE(position);
            ASSERT_EQ(info.GetPage(position), walk.page(position));
            ASSERT_EQ(info.IsInBody(position, true), walk.inBody(position, true));
            ASSERT_EQ(info.IsInBody(position, false), walk.inBody(position, false));
        }
    }
}

// Out of order the entries are sorted once, not walked per lookup or per page added: loading
// and looking up every page costs about what the same pages cost in file order.
TEST(PageInfo, AHundredThousandPagesInDescendingOrderLoadAndAnswerQuickly) {
    constexpr unsigned kPages = 100000;
    const auto run = [&](bool descending) {
        std::vector<std::vector<BodyRun>> pages;
        for (unsigned i = 0; i < kPages; ++i) {
            const unsigned at = 100 * (descending ? kPages - 1 - i : i);
            pages.push_back({{at + 1, at + 99}});
        }
        const std::string path = writeXml("pages.xml", pageInfoXml(pages));
        const std::clock_t start = std::clock();
        CViewerTechPageInfo info;
        info.Load(path, false);
        for (unsigned i = 0; i < kPages; ++i) {
            const unsigned at = 100 * (descending ? kPages - 1 - i : i);
            EXPECT_EQ(info.GetPage(at + 50), static_cast<std::uint16_t>(i + 1));
            // A gap between two pages belongs to the last page in the file.
            EXPECT_EQ(info.GetPage(at + 100), static_cast<std::uint16_t>(kPages));
        }
        EXPECT_EQ(info.GetBodyRanges().size(), kPages);
        return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    };
    const double inOrder = run(false);
    const double descending = run(true);
    EXPECT_LT(descending, 3 * inOrder + 0.5) << "in file order " << inOrder << " s";
}

}  // namespace
