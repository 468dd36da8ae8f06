/*
 * Checks the transcript summary XML from two writers: ExportTranscriptXml, which also merges the
 * bundle's video synchronisation, and CSancTxToXmlSuper, which is fed its sources and offsets call
 * by call. Both results are compared as raw bytes and loaded again through CBinderXMLDoc or the
 * case exporters' reader. The fixture's Open must come after the bundle has been filled, since it
 * saves the bundle and makes it the current one in the global CBundleManager. SanctionSummaryTest
 * adds to this fixture a Write helper that runs the second writer from begin to end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/xml/BinderXMLDoc.h"
#include "bundle/xml/DtdFolder.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "exchange/CaseVideoData.h"
#include "exchange/PubCaseExportBase.h"
#include "exchange/SancTxToXml.h"
#include "exchange/TXExporter.h"
#include "exchange/tests/support/BundleMaker.h"
#include "foundation/xml/XMLDoc.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

using namespace exchtest;
namespace fs = std::filesystem;

namespace {

// Every line break is one CR LF.
bool OneCrLfPerLine(const std::string& text) {
    // Both directions are tested: a line feed needs a carriage return before it, and a carriage
    // return needs a line feed after it. A text that ends in a lone carriage return fails too.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    }
    return true;
}

// Two lines on page 0 and three on page 1, which makes "A. Here  now." the fourth line and so
// Span3. Its two blanks come out as one blank and one &#160;, so that the run survives XML
// whitespace handling.
std::vector<std::vector<LineSpec>> TwoPages() {
    return {{{"Q. Your name?"}, {"A. Ana."}}, {{"Q. Where?"}, {"A. Here  now."}, {"A. Later."}}};
}

TEST(SummaryVideoPathTest, TheTranscriptsFolderIsFoundWithoutLetterCaseOrSeparatorKind) {
    // The part before the folder is kept as it is, Video/ is added with a forward slash, and the
    // file takes its name from the second argument, not from the transcript. An empty answer means
    // that there is no such folder; mytranscripts.ptx does not count, because a whole folder name
    // has to match.
    const struct {
        const char* path;
        const char* video;
    } cases[] = {
        {"/b/Cases/Smith/Transcripts/x.ptx", "/b/Cases/Smith/Video/G.xml"},
        {"/b/TRANSCRIPTS\\x.ptx", "/b/Video/G.xml"},
        {"C:\\Bundle\\transcripts\\x.ptx", "C:\\Bundle\\Video/G.xml"},
        {"/b/other/x.ptx", ""},
        {"/b/mytranscripts.ptx", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CTXXMLExporter::VideoFileFor(c.path, "G"), c.video) << c.path;
}

class SummaryExportTest : public devkittest::FreshLoggerTest {
protected:
    void SetUp() override {
        devkittest::FreshLoggerTest::SetUp();
        m_maker = std::make_unique<BundleMaker>(testsupport::makeTempDir("summary").string());
        TranscriptSpec spec;
        spec.title = "Vesey & Co";
        spec.pages = TwoPages();
        // The time of day does not reach the summary: the head reads 2011-3-4, with no leading
        // zeros.
        spec.date = OleDateTime::FromFields(2011, 3, 4, 10, 0, 0);
        m_tx = m_maker->AddTranscript(spec);
        m_out = testsupport::makeTempDir("out");
    }
    void TearDown() override {
        // The bundle and theme managers are global, so they are destroyed after each test to keep
        // the current bundle from leaking into the next one. The base class is torn down last, in
        // the reverse order of SetUp.
        CBundleManager::DestroyInstance();
        CThemeManager::DestroyThemeMgr(false);
        devkittest::FreshLoggerTest::TearDown();
    }

    // Saves the bundle and opens it as the current one; gives the transcript's path in it.
    std::string Open() {
        // EXPECT is used here because the ASSERT macros work only in functions that return void. A
        // failure is therefore recorded and the function still returns a path.
        EXPECT_FALSE(m_maker->Save().empty());
        CBundleManager* bundles = CBundleManager::GetInstance();
        EXPECT_TRUE(bundles->LoadBundle(m_maker->Folder() + "/bundle.xml"));
        return bundles->GetTranscriptPath(Id());
    }

    CContentId Id() const { return CContentId(CContentId::kindTranscript, m_tx); }

    std::unique_ptr<BundleMaker> m_maker;
    std::string m_tx;
    fs::path m_out;
};

TEST_F(SummaryExportTest, WritesTheSummaryWithTheRecordsHeadAndOneCrLfPerLine) {
    const std::string path = Open();
    const std::string out = (m_out / "summary.xml").string();
    ASSERT_TRUE(ExportTranscriptXml(path, Id(), out));
    const std::string text = ReadFileBytes(out);
    const std::string expected =
        "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n"
        "<!DOCTYPE BinderTranscriptInfo SYSTEM \"bndr2001_02_12.dtd\" >\r\n"
        "<BinderTranscriptInfo>\r\n"
        "  <StructureEntries>\r\n  </StructureEntries>\r\n  <Issues>\r\n  </Issues>\r\n"
        "  <Annotations>\r\n  </Annotations>\r\n"
        "  <Transcript>\r\n    <Head>\r\n      <Title>Vesey &amp; Co</Title>\r\n"
        "      <Date>2011-3-4</Date>\r\n      <Flags IsDraft=\"No\" IsSealed=\"No\"/>\r\n"
        "      <GUID>" +
        m_tx + "</GUID>\r\n    </Head>\r\n    <Body>\r\n      <Layout>\r\n";
    // Only the start is compared literally, up to the layout; the end is compared further down,
    // and the parser covers what lies between.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_NE(text.find("          <Span ID=\"Span3\">\r\n          A. Here &#160;now.\r\n"),
              std::string::npos);
    const std::string tail = "    </Body>\r\n  </Transcript>\r\n</BinderTranscriptInfo>\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_TRUE(OneCrLfPerLine(text));

    CBinderXMLDoc doc;
    ASSERT_TRUE(doc.Load(out));
    EXPECT_EQ(doc.GetKind(), CBinderXMLDoc::kindBinderTranscriptInfo);
    // No video was written for this bundle, so the summary must not hold even an empty VideoEx
    // element.
    EXPECT_EQ(XMLDoc::FindChildNode(doc.GetDocumentElement(), "VideoEx"), XmlNodePtr());
}

TEST_F(SummaryExportTest, MergesTheBundlesVideoSynchronisation) {
    VideoSourceSpec source;
    source.label = "Tape 1";
    source.source = "tape1.mpg";
    source.points = {{0, 0, 1000}, {1, 1, 4000}};
    // Has to come before Open, which saves and loads the bundle, so that the opened bundle
    // contains the video file.
    m_maker->WriteVideo(m_tx, {source});
    const std::string path = Open();
    const std::string out = (m_out / "summary.xml").string();
    ASSERT_TRUE(ExportTranscriptXml(path, Id(), out));

    // The file is written once, the video element on a line of its own before the root's end.
    const std::string text = ReadFileBytes(out);
    EXPECT_TRUE(OneCrLfPerLine(text));
    EXPECT_NE(text.find("  </Transcript>\r\n  <VideoEx>"), std::string::npos);
    EXPECT_NE(text.find("</VideoEx>\r\n</BinderTranscriptInfo>\r\n"), std::string::npos);
    CBinderXMLDoc doc;
    ASSERT_TRUE(doc.Load(out));
    const XmlNodePtr root = doc.GetDocumentElement();
    ASSERT_TRUE(XMLDoc::FindChildNode(root, "Transcript"));
    const XmlNodePtr video = XMLDoc::FindChildNode(root, "VideoEx");
    ASSERT_TRUE(video);
    EXPECT_EQ(XMLDoc::GetNodeText(video.selectSingleNode("VideoSources/VideoSource/MediaLabel")), "Tape 1");
    // The two points given for the source come through as two offsets.
    EXPECT_EQ(video.selectNodes("VideoSources/VideoSource/Offsets/Offset").length(), 2u);
    // The spans kept their text through the second save.
    EXPECT_EQ(XMLDoc::GetNodeText(root.selectSingleNode("Transcript/Body/Text/Speech/Span"))
                      .find("Q. Your name?") != std::string::npos,
              true);
}

TEST_F(SummaryExportTest, NoMergeFromADamagedOrVideoLessFileOrOutsideTheTranscriptsFolder) {
    const std::string path = Open();
    // The opened bundle has a folder of its own, apart from the one where the maker built it. The
    // export looks for the video file there, so the test writes its variants to that place.
    const std::string video =
        CBundleManager::GetInstance()->GetCurrentBundleFolder() + "Video/" + m_tx + ".xml";
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"damaged", "<?xml version=\"1.0\"?><BinderTranscriptInfo><VideoEx>"},
        {"no VideoEx", "<?xml version=\"1.0\"?><BinderTranscriptInfo><Issues/></BinderTranscriptInfo>"},
    };
    // Neither variant may make the export fail: the summary is written as if there were no video.
    for (const auto& file : files) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the export reads it.
        std::ofstream(video, std::ios::binary) << file.content;
        const std::string out = (m_out / "summary.xml").string();
        EXPECT_TRUE(ExportTranscriptXml(path, Id(), out)) << file.name;
        const std::string text = ReadFileBytes(out);
        EXPECT_EQ(text.find("VideoEx"), std::string::npos) << file.name;
        EXPECT_TRUE(OneCrLfPerLine(text)) << file.name;
    }

    // A good video file, but the transcript read from a folder of another name: none is looked for.
    m_maker->WriteVideo(m_tx, {VideoSourceSpec{"Tape", "t.mpg", 0, 0, {{0, 0, 1}}}});
    fs::copy_file(m_maker->Folder() + "/Video/" + m_tx + ".xml", video, fs::copy_options::overwrite_existing);
    const fs::path elsewhere = m_out / "copies";
    fs::create_directories(elsewhere);
    // The same transcript under a path without a Transcripts folder: VideoFileFor then has nothing
    // to go by, and the export succeeds without video.
    fs::copy_file(path, elsewhere / "x.ptx");
    const std::string out = (m_out / "outside.xml").string();
    ASSERT_TRUE(ExportTranscriptXml((elsewhere / "x.ptx").string(), Id(), out));
    EXPECT_EQ(ReadFileBytes(out).find("VideoEx"), std::string::npos);
    // Read from its own folder it gets it.
    ASSERT_TRUE(ExportTranscriptXml(path, Id(), out));
    EXPECT_NE(ReadFileBytes(out).find("VideoEx"), std::string::npos);
}

TEST_F(SummaryExportTest, FailuresAnswerFalse) {
    const std::string path = Open();
    // An output that cannot be created.
    EXPECT_FALSE(ExportTranscriptXml(path, Id(), "/proc/summary.xml"));
    EXPECT_FALSE(ExportTranscriptXml(path, Id(), (m_out / "missing" / "summary.xml").string()));
    // A transcript that is not in the bundle, or a file that does not open.
    EXPECT_FALSE(ExportTranscriptXml(path, CContentId(CContentId::kindTranscript, "nope"),
                                     (m_out / "a.xml").string()));
    EXPECT_FALSE(ExportTranscriptXml((m_out / "absent.ptx").string(), Id(), (m_out / "b.xml").string()));
    // The unknown id is noticed before the output is created, so no empty file stays behind.
    EXPECT_FALSE(fs::exists(m_out / "a.xml"));
    // A device that takes no bytes.
    fs::create_symlink("/dev/full", m_out / "full.xml");
    EXPECT_FALSE(ExportTranscriptXml(path, Id(), (m_out / "full.xml").string()));
    // A kind without an exporter gives a null pointer, which a caller has to test for.
    EXPECT_EQ(CreateTxExporter(1, path, Id(), (m_out / "c.xml").string()), nullptr);
}

// The summary that the import library's Sanction reader drives, read back by the case exporters.
class SanctionSummaryTest : public SummaryExportTest {
protected:
    // Writes the summary with a source with offsets for keys 101 and 102 and, when asked, a
    // second source without offsets.
    bool Write(const std::string& out, const std::string& transcriptPath, bool second = true) {
        CTXSessionMgr sessions;
        CTXFile* tx = sessions.OpenSession(transcriptPath.c_str(), nullptr);
        EXPECT_NE(tx, nullptr);
        // The title is split in two literals because \x01B would be read as the single byte 0x1B.
        // The date packs year, month and day as year << 16 | month << 8 | day, and the time packs
        // hour << 8 | minute, giving 2012-5-6 9:30 in the head. The control byte in the title
        // comes out as &#160;, and the last argument sets IsDraft.
        CSancTxToXmlSuper writer(tx, m_tx,
                                 "A\x01"
                                 "B",
                                 (2012u << 16) | (5u << 8) | 6u, (9 << 8) | 30, true);
        // The calls must keep this order: a source is opened, given its offsets and ended before
        // the next one. The chain stops at the first call that fails.
        bool ok = writer.BeginSummary(out) && writer.AddVideoSource("C:\\v\\a&b.mpg", 1, "Tape <1>") &&
                  writer.AddOffset(101, 5000) && writer.AddOffset(102, 7000) && writer.EndVideoSource() &&
                  (!second || (writer.AddVideoSource("v2.mpg", 2, "Tape 2") && writer.EndVideoSource()));
        // EndSummary stands on the left so that it runs even after an earlier failure; with ok
        // first, the short circuit would skip it and leave the summary unended.
        ok = writer.EndSummary() && ok;
        sessions.CloseSession(tx);
        return ok;
    }
};

TEST_F(SanctionSummaryTest, WritesHeadSourcesAndOffsets) {
    const std::string path = Open();
    const std::string out = (m_out / "sanction.xml").string();
    ASSERT_TRUE(Write(out, path));
    const std::string text = ReadFileBytes(out);
    EXPECT_TRUE(OneCrLfPerLine(text));
    const std::string head =
        "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n"
        "<!DOCTYPE BinderTranscriptInfo SYSTEM \"bndr2001_02_12.dtd\" >\r\n"
        "<BinderTranscriptInfo>\r\n"
        "  <StructureEntries>\r\n  </StructureEntries>\r\n  <Issues>\r\n  </Issues>\r\n"
        "  <Annotations>\r\n  </Annotations>\r\n"
        "  <Transcript>\r\n    <Head>\r\n      <Title>A&#160;B</Title>\r\n"
        "      <Date>2012-5-6 9:30</Date>\r\n      <Flags IsDraft=\"Yes\" IsSealed=\"No\"/>\r\n"
        "      <GUID>" +
        m_tx + "</GUID>\r\n    </Head>\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // An extra offset with the suffix -end repeats the time of the last one, 7000, and closes the
    // range named by EndID. The second source was given no offsets and gets no Offsets element at
    // all.
    const std::string tail =
        "  </Transcript>\r\n"
        "  <VideoEx>\r\n"
        "    <VideoSources>\r\n"
        "      <VideoSource ID=\"vs001\" Type=\"file\" Format=\"Mpeg2\" Source=\"C:\\v\\a&amp;b.mpg\">\r\n"
        "        <MediaLabel>Tape &lt;1&gt;</MediaLabel>\r\n"
        "                        <Offsets StartID=\"Off-Line101-0\" EndID=\"Off-Line102-end\">\r\n"
        "              <Offset ID=\"Off-Line101-0\" Off=\"5000\"/>\r\n"
        "              <Offset ID=\"Off-Line102-0\" Off=\"7000\"/>\r\n"
        "              <Offset ID=\"Off-Line102-end\" Off=\"7000\"/>\r\n"
        "          </Offsets>\r\n"
        "      </VideoSource>\r\n"
        "      <VideoSource ID=\"vs002\" Type=\"file\" Format=\"Mpeg2\" Source=\"v2.mpg\">\r\n"
        "        <MediaLabel>Tape 2</MediaLabel>\r\n"
        "      </VideoSource>\r\n"
        "    </VideoSources>\r\n"
        "  </VideoEx>\r\n"
        "</BinderTranscriptInfo>\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // Valid against the summary DTD.
    fs::copy_file(FindDtdFolder() + "bndr2001_02_12.dtd", m_out / "bndr2001_02_12.dtd");
    // Without xmllint on the machine this step is passed over and the test rests on the
    // comparisons above.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        const std::string command = "xmllint --valid --noout '" + out + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

TEST_F(SanctionSummaryTest, AsTheBundlesVideoFileItIsReadByTheCaseExporters) {
    const std::string path = Open();
    CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
    // The summary is written straight to the place where the opened bundle keeps this transcript's
    // video file.
    const std::string video =
        CBundleManager::GetInstance()->GetCurrentBundleFolder() + "Video/" + m_tx + ".xml";
    // The case exporters' reader refuses a source without offsets as invalid data.
    ASSERT_TRUE(Write(video, path, false));

    // A minimal exporter that gives access to the base's LoadVideoData. Its Export does no more
    // than set the base's bundle pointer, and is called before the data is loaded.
    struct Exporter : CPubCaseExportBase {
        void ExportTranscript(const std::string&, CTXFile&, const CTXAuxData&) override {}
        void Export(const char*, CPubBundle* b, const CContentId&) override { m_bundle = b; }
    } exporter;
    exporter.Export("", bundle, CContentId());
    CPubBundleTranscript record;
    ASSERT_TRUE(bundle->GetTranscript(Id(), record));
    CCaseVideoData data;
    ASSERT_TRUE(exporter.LoadVideoData(record, data));
    EXPECT_EQ(data.pageCount, 2);
    ASSERT_EQ(data.linesPerPage, (std::vector<std::uint8_t>{2, 3}));
    ASSERT_EQ(data.sources.size(), 1u);
    EXPECT_EQ(data.sources[0].mediaLabel, "Tape <1>");
    EXPECT_EQ(data.sources[0].sourcePath, "C:\\v\\a&b.mpg");
    EXPECT_EQ(data.sources[0].transcriptGuid, m_tx);
    // The start is the first offset, and the duration is the last minus the first: 7000 - 5000 =
    // 2000.
    EXPECT_EQ(data.sources[0].startOffset, 5000);
    EXPECT_EQ(data.sources[0].duration, 2000);
    // "Line101" is the fourth line of the layout (page 1, line 1).
    EXPECT_EQ(data.sources[0].firstLineIndex, 3);
    // Two offsets and the closing one give three points. Key 101 splits into page index 1 and line
    // index 1, and key 102 into page index 1 and line index 2.
    ASSERT_EQ(data.sources[0].points.size(), 3u);
    EXPECT_EQ(data.sources[0].points[0].pageIndex, 1);
    EXPECT_EQ(data.sources[0].points[0].lineIndex, 1);
    EXPECT_EQ(data.sources[0].points[1].lineIndex, 2);
    EXPECT_EQ(data.sources[0].points[2].time, 7000);
}

TEST_F(SanctionSummaryTest, FailedWritesAndCreatesAnswerFalse) {
    const std::string path = Open();
    EXPECT_FALSE(Write("/proc/sanction.xml", path));
    fs::create_symlink("/dev/full", m_out / "full.xml");
    CTXSessionMgr sessions;
    CTXFile* tx = sessions.OpenSession(path.c_str(), nullptr);
    ASSERT_NE(tx, nullptr);
    {
        // The buffered bytes reach the device only at the close.
        CSancTxToXmlSuper writer(tx, m_tx, "T", 0, 0, false);
        // The result is ignored on purpose: the few bytes of the head can still sit in the buffer,
        // so only EndSummary is required to report the failure.
        writer.BeginSummary((m_out / "full.xml").string());
        EXPECT_FALSE(writer.EndSummary());
    }
    sessions.CloseSession(tx);
}

}  // namespace
