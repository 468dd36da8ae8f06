/*
 * Checks how CHistoricalVideoDocument turns a synchronisation XML file into sources, locations and
 * a page index, and how it answers look-ups on them. A test typically describes a document as
 * SyncDocument data, lets WriteSync turn it into a file, opens that file and compares the result
 * with values worked out by hand. Further tests cover derived durations, identifier decoding,
 * required XML pieces, log text and the rule for reopening by content id. Several tests share
 * TwoSources, so changing a line there shifts the indexes they expect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devkit/tests/LoggerTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"
#include "tools/testsupport/VideoSyncFile.h"
#include "video/document/HistoricalVideoDocument.h"

namespace {

using testsupport::SyncDocument;
using testsupport::SyncOmit;
using testsupport::SyncSource;
using testsupport::videoOffsetId;

// Reads the synchronisation files from a table instead of a bundle, and counts the lookups.
class TableVideoDocument : public CHistoricalVideoDocument {
public:
    // GetSynchronisationPath reads this with operator[], so an id that was not entered gets an
    // empty path and a new entry instead of an error.
    std::map<std::string, std::string> paths;  // content id text -> file
    // Open by content id asks for the path when it goes on to read, so this number tells a real
    // read from a skipped one.
    int lookups = 0;

protected:
    std::string GetSynchronisationPath(const CContentId& id) override {
        ++lookups;
        return paths[id.m_strId];
    }
};

// Writes under the test root and returns the path as text for Open. Tests that loop reuse one
// name, so a case's file takes the place of the one before and must be opened before the next
// call.
std::string WriteSync(const std::string& name, const SyncDocument& document) {
    const auto path = testsupport::testRoot() / "sync" / name;
    testsupport::writeFile(path, testsupport::makeVideoSyncXml(document));
    return path.string();
}

// Two sources. Locations: 0 p2l5, 1 p2l9, 2 p3l2, 3 p3l5 (position 0), 4 p3l7, 5 p3l9,
// 6 p5l1, 7 p5l3, then the end entry 8.
SyncDocument TwoSources() {
    // The first source carries a duration and a label and the second has neither, so one document
    // covers values that are read and values that are derived or left empty.
    SyncSource first;
    first.source = "C:\\Depositions\\first.mpg";
    first.mediaSourceDuration = "61000";
    first.mediaLabel = "Disk 1";
    first.lines = {{2, 5, 500}, {2, 9, 2000}, {3, 2, 4000}, {3, 5, 0}, {3, 7, 6000}, {3, 9, 8000}};
    SyncSource second;
    second.source = "second.wmv";
    second.lines = {{5, 1, 1000}, {5, 3, 3000}};
    return {{first, second}};
}

// Flattens a location so that one vector comparison checks ten fields and a failure prints them
// together; the flags become 0 or 1. The expected rows in this file rely on this order.
std::vector<int> Row(const CVideoLocation& l) {
    return {l.m_nIndex,    l.m_nSourceIndex, l.m_nPage, l.m_nLine,        l.m_nOffset,
            l.m_nPosition, l.m_bFirst,       l.m_bEnd,  l.m_bSourceBegin, l.m_bSourceEnd};
}

class HistoricalVideoDocumentTest : public devkittest::FreshLoggerTest {};

// The written file repeats a source's last line under an "-end" identifier, and the reader must
// drop that copy. If it were kept, the first source would hold seven locations and the second
// would begin at 7 instead of 6.
TEST_F(HistoricalVideoDocumentTest, ReadsSourcesAndLocationsWithoutTheRepeatedEndLines) {
    CHistoricalVideoDocument doc;
    ASSERT_TRUE(doc.Open(WriteSync("two.xml", TwoSources())));

    // index, source, page, line, offset, position, first, end, source begin, source end
    const std::vector<std::vector<int>> expected = {
        {0, 0, 2, 5, -1, 500, 1, 0, 1, 0},  {1, 0, 2, 9, -1, 2000, 0, 0, 0, 0},
        {2, 0, 3, 2, -1, 4000, 0, 0, 0, 0}, {3, 0, 3, 5, -1, 0, 0, 0, 0, 0},
        {4, 0, 3, 7, -1, 6000, 0, 0, 0, 0}, {5, 0, 3, 9, -1, 8000, 0, 0, 0, 1},
        {6, 1, 5, 1, -1, 1000, 0, 0, 1, 0}, {7, 1, 5, 3, -1, 3000, 0, 0, 0, 1},
        {8, 1, 5, 3, -1, 3000, 0, 1, 0, 1}};
    // Fatal on a wrong count, because the loop below indexes the vector by the expected size.
    ASSERT_EQ(doc.GetVideoLocations().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Row(doc.GetVideoLocations()[i]), expected[i]) << i;

    const auto& sources = doc.GetVideoSources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].m_strSource, "C:\\Depositions\\first.mpg");
    EXPECT_EQ(sources[0].m_strMediaLabel, "Disk 1");
    EXPECT_EQ(sources[1].m_strMediaLabel, "");
    EXPECT_EQ(sources[0].m_nDuration, 61000);
    EXPECT_EQ(sources[1].m_nDuration, 3000);  // from the "-end" offset its EndID names
    // The end location is one past the source's last line: the next source's first, the end entry.
    EXPECT_EQ((std::vector<int>{sources[0].m_nBeginLocation, sources[0].m_nEndLocation,
                                sources[1].m_nBeginLocation, sources[1].m_nEndLocation}),
              (std::vector<int>{0, 6, 6, 8}));
    EXPECT_TRUE(sources[0].m_bFirstSource);
    EXPECT_FALSE(sources[0].m_bLastSource);
    EXPECT_FALSE(sources[1].m_bFirstSource);
    EXPECT_TRUE(sources[1].m_bLastSource);
    // A page maps to its first and last location, both inclusive: page 3 holds 2 to 5. The end
    // entry 8 repeats page 5 but stays out of that page's range, so a look-up on page 5 ends at 7.
    EXPECT_EQ(doc.GetPageIndex(),
              (std::map<int, std::pair<int, int>>{{2, {0, 1}}, {3, {2, 5}}, {5, {6, 7}}}));
}

TEST_F(HistoricalVideoDocumentTest, MapsTranscriptPlacesToLocations) {
    CHistoricalVideoDocument doc;
    ASSERT_TRUE(doc.Open(WriteSync("two.xml", TwoSources())));
    struct Case {
        long page, line, index;
    } cases[] = {
        // Page 3: a line with its own location (one below) maps to it, others to the one before.
        {3, 10, 5}, {3, 8, 4}, {3, 3, 2}, {3, 1, 2},  // before the page's first location: the page's first
        {3, 6, 2},                                    // the location at position 0 (line 5) is passed over
        {5, 3, 6},  {5, 4, 7}, {1, 7, 0},             // before the first synchronised page
        {4, 2, 0},                                    // between synchronised pages
        {6, 1, 8},                                    // after the last: the end entry
        {99, 0, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc.FindVideoLocationIndex(c.page, c.line), c.index) << c.page << "/" << c.line;
        // The third argument, 17, plays no part in which location is returned here.
        EXPECT_EQ(doc.GetVideoLocation(c.page, c.line, 17).m_nIndex, c.index);
    }
}

TEST_F(HistoricalVideoDocumentTest, WalksLocationsAndSources) {
    CHistoricalVideoDocument doc;
    ASSERT_TRUE(doc.Open(WriteSync("two.xml", TwoSources())));
    EXPECT_EQ(doc.GetFirstVideoLocation().m_nIndex, 0);
    EXPECT_EQ(doc.GetLastVideoLocation().m_nIndex, 8);
    // Location 5 is the last of the first source, so the step to 6 shows that walking crosses into
    // the next source without a special call.
    EXPECT_EQ(doc.GetNextVideoLocation(doc.GetVideoLocationByOffset(5)).m_nIndex, 6);
    EXPECT_EQ(doc.GetNextVideoLocation(doc.GetVideoLocationByOffset(7)).m_nIndex, 8);
    // Compares addresses: the step from the end entry returns that same element. A loop that walks
    // forward must therefore stop on the entry itself and not wait for an invalid one.
    EXPECT_EQ(&doc.GetNextVideoLocation(doc.GetLastVideoLocation()), &doc.GetLastVideoLocation());
    EXPECT_EQ(doc.GetVideoSource(doc.GetVideoLocationByOffset(6)).m_strSource, "second.wmv");
    EXPECT_EQ(doc.GetVideoSourceEndLocation(doc.GetVideoSources()[0]).m_nIndex, 6);
    EXPECT_EQ(doc.GetVideoSourceEndLocation(doc.GetVideoSources()[1]).m_nIndex, 8);
    // Indexes outside the data give the end entry instead of reading past the vector.
    EXPECT_EQ(doc.GetVideoLocationByOffset(-1).m_nIndex, 8);
    EXPECT_EQ(doc.GetVideoLocationByOffset(9).m_nIndex, 8);
}

TEST_F(HistoricalVideoDocumentTest, NothingReadGivesEmptyAnswers) {
    CHistoricalVideoDocument doc;
    // Index 0 comes back although there is no location 0, so the result alone does not prove that
    // something was found. The getters hand out a placeholder with -1 in its numbers and its flags
    // cleared.
    EXPECT_EQ(doc.FindVideoLocationIndex(3, 4), 0);
    EXPECT_EQ(Row(doc.GetFirstVideoLocation()), (std::vector<int>{-1, -1, -1, -1, -1, -1, 0, 0, 0, 0}));
    EXPECT_EQ(doc.GetVideoSource(doc.GetLastVideoLocation()).m_strSource, "");
}

TEST_F(HistoricalVideoDocumentTest, SourcesWithoutOffsetsHoldOnlyTheEndEntry) {
    SyncDocument sync = TwoSources();
    for (SyncSource& source : sync.sources) {
        source.lines.clear();
        // StartID and EndID are required attributes, so they are given here although no line
        // carries them; Open fails on a source that lacks one.
        source.startId = videoOffsetId(1, 1);
        source.endId = videoOffsetId(1, 1, true);
    }
    CHistoricalVideoDocument doc;
    ASSERT_TRUE(doc.Open(WriteSync("empty.xml", sync)));
    ASSERT_EQ(doc.GetVideoLocations().size(), 1u);
    // The lone entry is the first and the end at once and belongs to no source, so source, page,
    // line and position are -1. The pages tried below therefore look up to 0.
    EXPECT_EQ(Row(doc.GetVideoLocations()[0]), (std::vector<int>{0, -1, -1, -1, -1, -1, 1, 1, 0, 1}));
    EXPECT_EQ(doc.GetVideoSources()[1].m_nDuration, 0);  // nothing to derive it from
    for (long page : {0, 1, 7}) EXPECT_EQ(doc.FindVideoLocationIndex(page, 3), 0);
}

TEST_F(HistoricalVideoDocumentTest, DurationIsReadOrDerived) {
    struct Case {
        const char* name;
        std::optional<std::string> attribute;
        bool declareIds;
        int expected;
    } cases[] = {
        {"given", "61000", true, 61000},    {"absent: the offset EndID names", std::nullopt, true, 200},
        {"zero", "0", true, 200},           {"negative", "-5", true, 200},
        {"not a number", "abc", true, 200}, {"no ID declared: the last offset", std::nullopt, false, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncSource source;
        source.mediaSourceDuration = c.attribute;
        source.lines = {{1, 1, 100}, {1, 2, 200}, {1, 3, 300}};
        source.repeatEnd = false;
        source.endId = videoOffsetId(1, 2);
        SyncDocument sync{{source}};
        sync.declareIds = c.declareIds;
        CHistoricalVideoDocument doc;
        ASSERT_TRUE(doc.Open(WriteSync("duration.xml", sync)));
        EXPECT_EQ(doc.GetVideoSources()[0].m_nDuration, c.expected);
    }
}

TEST_F(HistoricalVideoDocumentTest, DecodesOffsetIdentifiers) {
    struct Case {
        const char* id;
        bool ok;
        long page, line;
    } cases[] = {
        {"Off-Line1205-0", true, 12, 5},   {"Off-Line105-0", true, 1, 5}, {"Off-Line2400-0", true, 24, 0},
        {"Off-Line1205-end", true, 12, 5}, {"Line -305", true, -3, -5},   {"Off-Line-x", true, 0, 0},
        {"Off-1205-0", false, 77, 88},
    };
    for (const Case& c : cases) {
        // Start values that no successful case expects, so the last case shows that a failed
        // decode leaves both outputs as they were.
        long page = 77, line = 88;
        EXPECT_EQ(CHistoricalVideoDocument::DecodeOffset(c.id, page, line), c.ok) << c.id;
        EXPECT_EQ(page, c.page) << c.id;
        EXPECT_EQ(line, c.line) << c.id;
    }
}

TEST_F(HistoricalVideoDocumentTest, IdentifiersWithoutLineMatchNoBeginOrEnd) {
    SyncSource source;
    source.lines = {{1, 1, 100}, {1, 2, 200}};
    source.startId = "Off-Start";
    source.endId = "Off-End";
    CHistoricalVideoDocument doc;
    ASSERT_TRUE(doc.Open(WriteSync("nolines.xml", SyncDocument{{source}})));
    // Neither identifier can be decoded, so there is no page and line to compare and both fields
    // keep -1. The count of 4 below is made of the two lines, the end line and the end entry.
    EXPECT_EQ(doc.GetVideoSources()[0].m_nBeginLocation, -1);
    EXPECT_EQ(doc.GetVideoSources()[0].m_nEndLocation, -1);
    // The "-end" line stays, as nothing marks it as the end.
    EXPECT_EQ(doc.GetVideoLocations().size(), 4u);
}

TEST_F(HistoricalVideoDocumentTest, MissingRequiredPiecesFailWithTheirMessage) {
    // Started before the first Open, since the checks below read back what Open has logged.
    StartLogger();
    struct Case {
        SyncOmit omit;
        const char* message;
    } cases[] = {
        {SyncOmit::VideoEx, "Unable to get VideoEx xml node"},
        {SyncOmit::VideoSources, "Unable to get VideoSources xml node"},
        {SyncOmit::Source, "Unable to get Source attribute"},
        {SyncOmit::Offsets, "Unable to get xml node list of Offsets"},
        {SyncOmit::StartID, "Unable to get StartID attribute"},
        {SyncOmit::EndID, "Unable to get EndID attribute"},
        {SyncOmit::OffsetID, "Unable to get ID attribute"},
        {SyncOmit::OffsetOff, "Unable to get Off attribute"},
    };
    // One piece is left out per case, from a document that otherwise opens, so the failure and its
    // message belong to that piece.
    for (const Case& c : cases) {
        SyncDocument sync = TwoSources();
        sync.omit = c.omit;
        CHistoricalVideoDocument doc;
        EXPECT_FALSE(doc.Open(WriteSync("broken.xml", sync))) << c.message;
        // Located: text, tab, the source file, its line and the function.
        const std::string located = std::string(c.message) + "\tHistoricalVideoDocument.cpp ";
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test. The line number that follows the file name is not compared, so edits to the
        // document's source do not upset this check.
        bool found = false;
        for (const std::string& message : Messages()) found = found || message.rfind(located, 0) == 0;
        EXPECT_TRUE(found) << c.message;
    }
    CHistoricalVideoDocument doc;
    const std::string missing = (testsupport::testRoot() / "none.xml").string();
    EXPECT_FALSE(doc.Open(missing));
    // Two elements are opened and neither is closed, so this is not well-formed XML and the
    // parsing itself fails.
    testsupport::writeFile(testsupport::testRoot() / "bad.xml", "<BinderTranscriptInfo><VideoEx>");
    EXPECT_FALSE(doc.Open((testsupport::testRoot() / "bad.xml").string()));
    const auto messages = Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Unable to open video xml source " + missing),
              messages.end());
}

TEST_F(HistoricalVideoDocumentTest, LogsWhatItReadsAndFinds) {
    StartLogger();
    SyncSource source;
    source.source = "a.mpg";
    source.lines = {{1, 1, 100}, {1, 2, 200}};
    const std::string path = WriteSync("log.xml", SyncDocument{{source}});
    CHistoricalVideoDocument doc;
    ASSERT_TRUE(doc.Open(path));
    doc.FindVideoLocationIndex(1, 3);
    doc.FindVideoLocationIndex(5, 1);
    long page = 0, line = 0;
    CHistoricalVideoDocument::DecodeOffset("Off-Start", page, line);
    const auto messages = Messages();
    // The order is not checked, as the loop below looks for a message anywhere. Two lines yield
    // three Offsets, because the repeated end line is counted before it is recognised as the
    // duplicate.
    const std::vector<std::string> expected = {
        "bool CHistoricalVideoDocument::Open(const std::string&)",
        "Successfully opened video xml source " + path,
        "Processing 1 VideoSources",
        "Source Begin page = 1, line = 1",
        "Source end page = 1, line = 2",
        "Processing 3 Offsets",
        "Offset source index = 0, page = 1, line = 1, pos = 100",
        "Offset source index = 0, page = 1, line = 2, pos = 200",
        "End location found - Is duplicate = 0",
        "End location found - Is duplicate = 1",
        "Searching page 1, Begin index 0, End index 1",
        "Found index = 1",
        "Page 5, line 1 outside of video range. Returning Offset to last video location.",
        "Invalid CHistoricalVideoDocument::DecodeOffset input Off-Start",
    };
    for (const std::string& message : expected)
        EXPECT_NE(std::find(messages.begin(), messages.end(), message), messages.end()) << message;
    // The begin is a located message.
    bool begin = false;
    for (const std::string& message : messages)
        begin = begin || message.rfind("Begin location found\t", 0) == 0;
    EXPECT_TRUE(begin);
}

TEST_F(HistoricalVideoDocumentTest, ASecondOpenOfTheSameTranscriptReadsOnlyAfterAFailure) {
    TableVideoDocument doc;
    SyncDocument broken = TwoSources();
    // The second source's Offsets lacks its EndID: the first source is read, then it fails.
    broken.sources[1].endId = "";
    doc.paths["A"] = WriteSync("a.xml", broken);
    doc.paths["B"] = WriteSync("b.xml", TwoSources());
    const CContentId a(CContentId::kindTranscript, "A"), b(CContentId::kindTranscript, "B");

    EXPECT_FALSE(doc.Open(a));
    EXPECT_FALSE(doc.Open(a)) << "the partial data must not count as transcript A";
    // Both failed opens looked up the path. A failure leaves the content id empty, so the second
    // request is not mistaken for one about a transcript that is already loaded.
    EXPECT_EQ(doc.lookups, 2);
    EXPECT_EQ(doc.GetContentId(), CContentId());

    ASSERT_TRUE(doc.Open(b));
    EXPECT_TRUE(doc.Open(b));
    EXPECT_EQ(doc.lookups, 3);  // the loaded transcript is not read again
    EXPECT_EQ(doc.GetContentId(), b);
    EXPECT_EQ(doc.GetVideoLocations().size(), 9u);

    // A failed open of another transcript replaces B's data, so B is read afresh.
    EXPECT_FALSE(doc.Open(a));
    ASSERT_TRUE(doc.Open(b));
    // Three look-ups until then, one for the failed A and one for B again. Had B's id survived the
    // failed open, the last call would have returned at once with A's partial locations.
    EXPECT_EQ(doc.lookups, 5);
    EXPECT_EQ(doc.GetVideoLocations().size(), 9u);
    EXPECT_EQ(doc.GetVideoSources().size(), 2u);
}

}  // namespace
