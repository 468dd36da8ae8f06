#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devkit/tests/LoggerTestSupport.h"
#include "exchange/CaseVideoData.h"
#include "exchange/tests/ExportTestSupport.h"

using namespace exchtest;

namespace {

class CaseVideoTest : public devkittest::FreshLoggerTest {
protected:
    // A bundle with the deposition (pages of 5, 3 and 3 lines) and its video sources.
    void Make(const std::vector<VideoSourceSpec>& sources) {
        m_maker = std::make_unique<BundleMaker>(testsupport::makeTempDir("video").string());
        TranscriptSpec spec = Deposition("Vesey");
        spec.media = true;
        m_tx = m_maker->AddTranscript(spec);
        m_maker->WriteVideo(m_tx, sources);
        ASSERT_FALSE(m_maker->Save().empty());
        m_bundle = m_maker->Load();
        ASSERT_TRUE(m_bundle);
        ASSERT_TRUE(m_bundle->GetTranscript(CContentId(0, m_tx), m_record));
    }

    // Loads the video data and writes the VID file; false when no video loaded.
    bool WriteVid(VidFile& vid, CCaseVideoData* keep = nullptr) {
        struct Exporter : CPubCaseExportBase {
            void ExportTranscript(const std::string&, CTXFile&, const CTXAuxData&) override {}
            void Export(const char*, CPubBundle* bundle, const CContentId&) override { m_bundle = bundle; }
        } exporter;
        exporter.Export("", m_bundle.get(), CContentId());
        CCaseVideoData data;
        if (!exporter.LoadVideoData(m_record, data)) return false;
        const std::string path = m_maker->Folder() + "/out.vid";
        CCaseExportVID().WriteVideoFile(path, data, m_maker->Folder() + "/Transcripts/" + m_tx + ".ptx");
        if (keep) *keep = data;
        return ReadVid(path, vid);
    }

    std::unique_ptr<BundleMaker> m_maker;
    std::unique_ptr<CPubBundle> m_bundle;
    CPubBundleTranscript m_record;
    std::string m_tx;
};

TEST(CaseVideoIdTest, PointIdsNamePageAndLineIndexes) {
    int page = -1, line = -1;
    EXPECT_TRUE(ParseVideoLineId("Off-Line01207-1", page, line));
    EXPECT_EQ(page, 12);
    EXPECT_EQ(line, 7);
    EXPECT_TRUE(ParseVideoLineId("Off-Line00003-2", page, line));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(line, 3);
    EXPECT_FALSE(ParseVideoLineId("Off-Line-1", page, line));
}

TEST_F(CaseVideoTest, HeaderLabelsAndTheSpecimenTable) {
    Make({{std::string(100, 'L'), "D:\\video\\dep\\first.mpg", 0, 60000, {{0, 0, 1000}, {0, 1, 3000}}},
          {"Tape 2", "second.mpg", 0, 30000, {{1, 1, 500}}}});
    VidFile vid;
    CCaseVideoData data;
    ASSERT_TRUE(WriteVid(vid, &data));
    EXPECT_EQ(vid.magic, std::string("VIDEONOTE1\0", 11));
    EXPECT_EQ(vid.version, 1u);
    EXPECT_EQ(vid.linesPerPage, (std::vector<std::uint8_t>{5, 3, 3}));
    ASSERT_EQ(vid.sources.size(), 2u);
    EXPECT_EQ(vid.sources[0].rawLabel, std::string(79, 'L') + std::string(1, '\0'));
    EXPECT_EQ(vid.sources[0].file, "first.mpg");
    EXPECT_EQ(vid.sources[0].times, (std::vector<std::uint32_t>{1000, 3000, 13000}));
    EXPECT_EQ(vid.sources[0].firstLine, 0u);
    // The second source starts at the second page's second line: position 6 among all lines.
    EXPECT_EQ(vid.sources[1].label, "Tape 2");
    EXPECT_EQ(vid.sources[1].firstLine, 6u);
    EXPECT_EQ(vid.sources[1].times, (std::vector<std::uint32_t>{500, 10500}));

    EXPECT_EQ(data.sources[0].duration, 60000);
    EXPECT_EQ(data.sources[1].points[0].pageNumber, 6);  // printed number of page index 1
    EXPECT_EQ(data.sources[1].points[0].lineNumber, 2);
    EXPECT_EQ(data.sources[0].lastTime, 3000);
}

TEST_F(CaseVideoTest, OneEntryPerLineInLineOrder) {
    // Lines 0, 3 and 4 of the first page, then line 1 of the third page.
    Make({{"Tape", "a.mpg", 0, 1, {{0, 0, 1000}, {0, 3, 4000}, {0, 4, 6000}, {2, 1, 10000}}}});
    VidFile vid;
    ASSERT_TRUE(WriteVid(vid));
    ASSERT_EQ(vid.sources.size(), 1u);
    // Each filler stands in its own line's place, before the later point's own entry:
    // lines 1-2 of page 0, none between 3 and 4, then page 1's three lines and line 0 of page 2.
    EXPECT_EQ(vid.sources[0].times, (std::vector<std::uint32_t>{1000, 2500, 2500, 4000, 6000, 8000, 8000,
                                                                8000, 8000, 10000, 20000}));
}

TEST_F(CaseVideoTest, APageThatCannotBeHadEndsTheTableWithALogLine) {
    StartLogger();
    Make({{"Tape", "a.mpg", 0, 1, {{0, 0, 1000}, {9, 1, 3000}}}});
    VidFile vid;
    ASSERT_TRUE(WriteVid(vid));
    EXPECT_EQ(vid.sources[0].times, (std::vector<std::uint32_t>{1000, 11000}));
    bool logged = false;
    for (const std::string& message : Messages())
        logged |= message.find(
                      "Averted an attempt to dereference a null pointer in "
                      "CCaseExportVID::WriteVideoFilesSection") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Offsets beyond 32 bits (up to the greatest 64-bit value, where reading them clamps) count as
// the nearest 32-bit value, and the duration, their difference, stays within 32 bits.
TEST_F(CaseVideoTest, OffsetsBeyondThirtyTwoBitsAreBoundedBeforeTheyAreSubtracted) {
    constexpr long long kGreatest = 9223372036854775807LL;
    constexpr std::int32_t kMost = 2147483647;
    Make({{"Tape 1", "a.mpg", -5, kGreatest, {{0, 0, 99999999999LL}}},
          {"Tape 2", "b.mpg", -kGreatest - 1, 10, {{0, 1, -99999999999LL}}},
          {"Tape 3", "c.mpg", 1000, 2147483647LL + 1000, {{0, 2, 1000}}}});
    VidFile vid;
    CCaseVideoData data;
    ASSERT_TRUE(WriteVid(vid, &data));
    ASSERT_EQ(data.sources.size(), 3u);
    EXPECT_EQ(data.sources[0].startOffset, -5);
    EXPECT_EQ(data.sources[0].duration, kMost);
    EXPECT_EQ(data.sources[0].points[0].time, kMost);
    EXPECT_EQ(data.sources[1].startOffset, -kMost - 1);
    EXPECT_EQ(data.sources[1].duration, kMost);
    EXPECT_EQ(data.sources[1].points[0].time, -kMost - 1);
    EXPECT_EQ(data.sources[2].duration, kMost - 1000);
    EXPECT_EQ(vid.sources.size(), 3u);
}

TEST_F(CaseVideoTest, NoVideoDocumentMeansNoVideo) {
    Make({});
    VidFile vid;
    EXPECT_FALSE(WriteVid(vid));
}

}  // namespace
