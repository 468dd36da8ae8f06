/*
 * Tests the exporter that turns a transcript, its structure items and its video sync map into one
 * binder XML file. The tests write a small transcript into a temporary folder, run CPtsXMLExporter
 * on it, and compare the bytes on disk or read them back through CHistoricalVideoDocument. In the
 * video offsets a line ID is the page index followed by a two-digit position counted from 0 over
 * physical lines, so a line feed inside a transcript line moves the later IDs of that page.
 * Offsets are milliseconds from the start stamp of their source. The transcript must be on disk
 * before an exporter runs.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exchange/TXToXML.h"
#include "exchange/tests/TxXmlFixtures.h"
#include "foundation/crypto/BinData.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/tvx/PtsXMLExporter.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "video/document/HistoricalVideoDocument.h"

using txxmltest::Line;

namespace {

// Page 0: a line of three physical lines (two line feeds) and a time stamp before the first
// source's start; page 1 starts with the second source's start time stamp.
std::vector<std::vector<Line>> SyncPages() {
    // On page 0 the four lines start at physical positions 0, 1, 4 and 5, because the second one
    // fills 1 to 3; that gives the IDs Off-Line000, 001, 004 and 005. The third line has no stamp
    // and repeats 5000. The fourth lies one second before 10:00:00, so it gets twelve hours less
    // one second, 43199000.
    return {
        {{"Q. Name?", "10:00:00"},
         {"A. Ana\nVesey\nLopes", "10:00:05"},
         {"Q. Where?"},
         {"A. Here.", "09:59:59"}},
        {{"Q. Next?", "10:01:00"}, {"A. Yes.", "10:01:02"}},
    };
}

void AddItem(CTXAuxData& aux, int type, int page, int line, int level, const std::string& name,
             const std::string& text = {}) {
    auto item = std::make_unique<SStructureItem>();
    item->m_strItemName = name;
    item->m_strItemText = text;
    item->m_wFirst = static_cast<std::uint16_t>(page);
    item->m_wSecond = static_cast<std::uint16_t>(line);
    item->m_wThird = static_cast<std::uint16_t>(type);
    item->m_nLevel = level;
    aux.m_structItems.Add(std::move(item));
}

// A value holds the path for the Source attribute, the media label and the start stamp, in that
// order. The ampersand and the quotes force escaping in the output, and the two stamps equal those
// on the first lines of the two pages, which is where each source has to begin.
VideoSyncMap TwoSources() {
    VideoSyncMap map;
    map["a&b.mpg"] = {"C:\\video\\a&b.mpg", "Disk \"1\"", "10:00:00"};
    map["b.mpg"] = {"b.mpg", "", "10:01:00"};
    return map;
}

// Expected text up to the point where the transcript body begins; the golden test appends the body
// and the closing tag. Line ends are spelled out as carriage return and line feed because the
// comparison is byte for byte.
const char* const kGoldenHead =
    "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n"
    "<!DOCTYPE BinderTranscriptInfo SYSTEM \"bndr2001_02_12.dtd\" >\r\n"
    "<BinderTranscriptInfo>\r\n"
    "  <StructureEntries>\r\n"
    "    <StructureEntry Type=\"Witness\">\r\n"
    "      <TranscriptRange>\r\n"
    "        <StartPoint LineID=\"Line000\" Pos=\"0\"/>\r\n"
    "        <EndPoint LineID=\"Line000\" Pos=\"255\"/>\r\n"
    "      </TranscriptRange>\r\n"
    "      <EntryTitle>Ana &lt;Vesey&gt; &amp; Co</EntryTitle>\r\n"
    "      <EntryText>x &apos;y&apos;</EntryText>\r\n"
    "      <StructureEntry Type=\"Examiner\">\r\n"
    "        <TranscriptRange>\r\n"
    "          <StartPoint LineID=\"Line003\" Pos=\"0\"/>\r\n"
    "          <EndPoint LineID=\"Line003\" Pos=\"255\"/>\r\n"
    "        </TranscriptRange>\r\n"
    "        <EntryTitle>Mr. Dale</EntryTitle>\r\n"
    "        <EntryText></EntryText>\r\n"
    "      </StructureEntry>\r\n"
    "      <StructureEntry Type=\"Exhibit\">\r\n"
    "        <TranscriptRange>\r\n"
    "          <StartPoint LineID=\"Line101\" Pos=\"0\"/>\r\n"
    "          <EndPoint LineID=\"Line101\" Pos=\"255\"/>\r\n"
    "        </TranscriptRange>\r\n"
    "        <EntryTitle>Exhibit 4</EntryTitle>\r\n"
    "        <EntryText></EntryText>\r\n"
    "      </StructureEntry>\r\n"
    "    </StructureEntry>\r\n"
    "    <StructureEntry Type=\"Generic\">\r\n"
    "      <TranscriptRange>\r\n"
    "        <StartPoint LineID=\"Line507\" Pos=\"0\"/>\r\n"
    "        <EndPoint LineID=\"Line507\" Pos=\"255\"/>\r\n"
    "      </TranscriptRange>\r\n"
    "      <EntryTitle>Caf&#xE9;</EntryTitle>\r\n"
    "      <EntryText></EntryText>\r\n"
    "    </StructureEntry>\r\n"
    "  </StructureEntries>\r\n"
    "  <Issues></Issues>\r\n"
    "  <Annotations></Annotations>\r\n"
    "  <VideoEx>\r\n"
    "    <VideoSources>\r\n"
    "      <VideoSource ID=\"vs000\" Type=\"file\" Format=\"Mpeg2\" Source=\"C:\\video\\a&amp;b.mpg\">\r\n"
    "        <MediaLabel>Disk &quot;1&quot;</MediaLabel>\r\n"
    "        <Offsets StartID=\"Off-Line000-0\" EndID=\"Off-Line005-end\">\r\n"
    "          <Offset ID=\"Off-Line000-0\" Off=\"0\"/>\r\n"
    "          <Offset ID=\"Off-Line001-0\" Off=\"5000\"/>\r\n"
    "          <Offset ID=\"Off-Line004-0\" Off=\"5000\"/>\r\n"
    "          <Offset ID=\"Off-Line005-0\" Off=\"43199000\"/>\r\n"
    "        </Offsets>\r\n"
    "      </VideoSource>\r\n"
    "      <VideoSource ID=\"vs001\" Type=\"file\" Format=\"Mpeg2\" Source=\"b.mpg\">\r\n"
    "        <MediaLabel></MediaLabel>\r\n"
    "        <Offsets StartID=\"Off-Line100-0\" EndID=\"Off-Line102-end\">\r\n"
    "          <Offset ID=\"Off-Line100-0\" Off=\"0\"/>\r\n"
    "          <Offset ID=\"Off-Line101-0\" Off=\"2000\"/>\r\n"
    "        </Offsets>\r\n"
    "      </VideoSource>\r\n"
    "    </VideoSources>\r\n"
    "  </VideoEx>\r\n";

class PtsXMLExporterTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = testsupport::makeTempDir("ptsxml"); }

    // The file name is fixed, so a second call in one test replaces the first transcript. EXPECT
    // is used since the fatal ASSERT macros need a function that returns void.
    std::string Transcript(const std::vector<std::vector<Line>>& pages) {
        const std::string path = (m_dir / "tx.ptx").string();
        EXPECT_TRUE(
            txxmltest::WriteTranscriptFile(path, pages, nullptr, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
        return path;
    }

    // The transcript body as the transcript XML writer gives it at indentation 2.
    std::string Body(const std::string& transcript) {
        // The expected body comes from the same writer class, so the golden comparison shows that
        // the exporter embeds that output unchanged, not that the output itself is right.
        auto sessions = CWizardUtility::GetWizardUtility();
        CTXFile* tx = sessions->OpenSession(transcript.c_str(), nullptr);
        EXPECT_NE(tx, nullptr);
        CBinData out;
        CTXToXML writer;
        EXPECT_TRUE(writer.ConvertToMemory(out, 2, tx));
        sessions->CloseSession(tx);
        // The explicit length copies the bytes as they are, without relying on a terminating zero.
        return std::string(reinterpret_cast<const char*>(out.GetData()),
                           static_cast<std::size_t>(out.GetLength()));
    }

    std::filesystem::path m_dir;
};

// Levels 0, 1, 1, 0 must give a Witness holding the Examiner and the Exhibit, followed by a
// Generic entry beside it. The names cover markup characters, apostrophes and a byte above 0x7F,
// which comes out as a character reference.
TEST_F(PtsXMLExporterTest, WritesTheGoldenFile) {
    const std::string tx = Transcript(SyncPages());
    CTXAuxData aux;
    AddItem(aux, 1, 0, 1, 0, "Ana <Vesey> & Co", "x 'y'");
    AddItem(aux, 2, 0, 3, 1, "Mr. Dale");  // after lines of 1 and 3 physical lines: 1 + 2
    AddItem(aux, 4, 1, 2, 1, "Exhibit 4");
    AddItem(aux, 7, 5, 7, 0, "Caf\xE9");  // no page 5: the line number itself
    const std::string xml = (m_dir / "tx.xml").string();
    {
        // The block destroys the exporter before the file is read.
        CPtsXMLExporter exporter(&aux, TwoSources(), tx, xml);
        ASSERT_TRUE(exporter.Run());
    }
    const std::string written = testsupport::readFile(xml);
    EXPECT_EQ(written, std::string(kGoldenHead) + Body(tx) + "</BinderTranscriptInfo>\r\n");
    // Not covered by the comparison above: a doubled carriage return inside the body would stand
    // on both sides there and go unnoticed.
    EXPECT_EQ(written.find("\r\r"), std::string::npos);
}

TEST_F(PtsXMLExporterTest, VideoDocumentReadsTheFileBack) {
    const std::string tx = Transcript(SyncPages());
    CTXAuxData aux;
    const std::string xml = (m_dir / "tx.xml").string();
    // Without structure items, so this test depends on the video part alone.
    ASSERT_TRUE(CPtsXMLExporter(&aux, TwoSources(), tx, xml).Run());

    CHistoricalVideoDocument document;
    ASSERT_TRUE(document.Open(xml));
    ASSERT_EQ(document.GetVideoSources().size(), 2u);
    EXPECT_EQ(document.GetVideoSources()[0].m_strSource, "C:\\video\\a&b.mpg");
    EXPECT_EQ(document.GetVideoSources()[0].m_strMediaLabel, "Disk \"1\"");
    EXPECT_EQ(document.GetVideoSources()[1].m_strSource, "b.mpg");
    std::vector<std::vector<int>> rows;
    // End points are left out; a row is source index, page, line position and offset.
    // Off-Line004-0 with 5000 in source 0 reads back as {0, 0, 4, 5000}.
    for (const CVideoLocation& l : document.GetVideoLocations())
        if (!l.m_bEnd) rows.push_back({l.m_nSourceIndex, l.m_nPage, l.m_nLine, l.m_nPosition});
    const std::vector<std::vector<int>> expected = {{0, 0, 0, 0},        {0, 0, 1, 5000}, {0, 0, 4, 5000},
                                                    {0, 0, 5, 43199000}, {1, 1, 0, 0},    {1, 1, 1, 2000}};
    EXPECT_EQ(rows, expected);
}

TEST_F(PtsXMLExporterTest, SourceStartingOnTheFirstLineOfAPageEndsOnThePreviousPage) {
    // The second source starts on page 1's first line; the first ends on page 0's last
    // sub-line (line 2 holds one line feed: sub-lines 0, 1 and 2).
    const std::string tx =
        Transcript({{{"one", "0:00:01"}, {"two\nlines"}}, {{"three", "0:00:09"}, {"four", "0:00:10"}}});
    VideoSyncMap map;
    map["1.mpg"] = {"1.mpg", "", "0:00:01"};
    map["2.mpg"] = {"2.mpg", "", "0:00:09"};
    CTXAuxData aux;
    const std::string xml = (m_dir / "tx.xml").string();
    ASSERT_TRUE(CPtsXMLExporter(&aux, map, tx, xml).Run());
    const std::string written = testsupport::readFile(xml);
    // The next source starts at Line100, so the end has to step back over the page boundary to the
    // last physical line of page 0, not to position 99 or to the start of \"two\".
    EXPECT_NE(written.find("<Offsets StartID=\"Off-Line000-0\" EndID=\"Off-Line002-end\">"),
              std::string::npos);
    // The unlabelled line repeats the offset of the labelled one before it.
    EXPECT_NE(written.find("<Offset ID=\"Off-Line000-0\" Off=\"0\"/>\r\n"
                           "          <Offset ID=\"Off-Line001-0\" Off=\"0\"/>\r\n"
                           "        </Offsets>"),
              std::string::npos)
        << written;
    // Offsets restart for each source: 0:00:10 less the start 0:00:09 gives 1000, not the 9000
    // counted from the first source.
    EXPECT_NE(written.find("<Offsets StartID=\"Off-Line100-0\" EndID=\"Off-Line102-end\">\r\n"
                           "          <Offset ID=\"Off-Line100-0\" Off=\"0\"/>\r\n"
                           "          <Offset ID=\"Off-Line101-0\" Off=\"1000\"/>\r\n"),
              std::string::npos)
        << written;
}

TEST_F(PtsXMLExporterTest, NoStructureEntriesAndNoSources) {
    const std::string tx = Transcript({{{"only"}}});
    CTXAuxData aux;
    const std::string xml = (m_dir / "tx.xml").string();
    // With nothing to list, the container elements must still be written, in the same order.
    ASSERT_TRUE(CPtsXMLExporter(&aux, {}, tx, xml).Run());
    const std::string written = testsupport::readFile(xml);
    EXPECT_NE(written.find("  <StructureEntries>\r\n  </StructureEntries>\r\n  <Issues></Issues>\r\n"
                           "  <Annotations></Annotations>\r\n  <VideoEx>\r\n    <VideoSources>\r\n"
                           "    </VideoSources>\r\n  </VideoEx>\r\n  <Transcript>\r\n"),
              std::string::npos)
        << written;
}

TEST_F(PtsXMLExporterTest, FailuresLeaveNoFile) {
    const std::string tx = Transcript(SyncPages());
    CTXAuxData aux;

    // A target in a folder that does not exist.
    const std::filesystem::path unwritable = m_dir / "missing" / "tx.xml";
    // The exporter must not create the missing folder either, or the file would exist afterwards.
    EXPECT_FALSE(CPtsXMLExporter(&aux, TwoSources(), tx, unwritable.string()).Run());
    EXPECT_FALSE(std::filesystem::exists(unwritable));

    // A transcript that cannot be opened: nothing is written, an old file stays.
    const std::filesystem::path old = m_dir / "old.xml";
    testsupport::writeFile(old, "old");
    // The old content can survive only if the transcript is opened before the target is truncated.
    EXPECT_FALSE(CPtsXMLExporter(&aux, TwoSources(), (m_dir / "none.ptx").string(), old.string()).Run());
    EXPECT_EQ(testsupport::readFile(old), "old");

    // Writes that fail part way (the file size limit of the process): false, and the partial
    // file is removed.
    const std::filesystem::path partial = m_dir / "partial.xml";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that the exporter can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again. The fixed head alone is longer than 200 bytes, so the export cannot fit.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored, because a failure message
    // written to a log file would fall under the limit too.
    const bool ran = CPtsXMLExporter(&aux, TwoSources(), tx, partial.string()).Run();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(std::filesystem::exists(partial));
}

// Parts are read from the left as hours, minutes and seconds, and missing ones count as 0: \"5\"
// is five hours, \"0:7\" seven minutes. The base is subtracted at the end: 36005000 - 36000000
// gives 5000. The huge hour value is held to 1000000000, which times 3600000 gives the expected
// result and keeps the product within 64 bits.
TEST(PtsTimeStamp, Milliseconds) {
    struct Case {
        const char* stamp;
        long long base;
        long long expected;
    } const cases[] = {
        {"1:02:03", 0, 3723000},
        {"10:00:05", 36000000, 5000},
        {"9:59:59", 36000000, 43199000},  // before the start: 12 hours added
        {"5", 0, 18000000},
        {"0:7", 0, 420000},
        {"", 0, 0},
        {"99999999999999:0:0", 0, 3600000000000000LL},  // each part bounded
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPtsXMLExporter::TimeStampToMilliseconds(c.stamp, c.base), c.expected) << c.stamp;
}

}  // namespace
