/*
 * Runs the PTF case exporter end to end: a small bundle is built in a temporary folder, loaded
 * back and exported, and the bytes written are compared with literal text. Make has to run first
 * in each test, because Export takes the bundle and the transcript id that it leaves in the
 * fixture. Export gives an Outcome whose code is -1 after a full run, 0 for invalid data and 1 for
 * a file failure. A transcript with media also yields a .vid file beside the target.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "exchange/PubCaseExportPTF.h"
#include "exchange/tests/ExportTestSupport.h"

namespace fs = std::filesystem;
using namespace exchtest;

namespace {

class PtfExportTest : public ::testing::Test {
protected:
    void Make(bool media) {
        m_maker = std::make_unique<BundleMaker>(testsupport::makeTempDir("ptf").string());
        TranscriptSpec spec;
        spec.title = "Vesey & Co";
        spec.firstPageNumber = 5;
        spec.media = media;
        // The line feed inside the second line makes it two physical lines, and only the first of
        // them has a name: linenames reads 1,2,,3 for this page and 1 for the next. The Text
        // section numbers physical lines instead, 0 to 4 over both pages.
        spec.pages = {{{"Q. Your name?", "Q"}, {"A\nB"}, {""}}, {{"A. Harlan Vesey."}}};
        m_tx = m_maker->AddTranscript(spec);
        if (media)
            m_maker->WriteVideo(m_tx,
                                {{"Tape 1", "C:\\v\\tape1.mpg", 0, 5000, {{0, 0, 1000}, {1, 0, 3000}}}});
        ASSERT_FALSE(m_maker->Save().empty());
        m_bundle = m_maker->Load();
        ASSERT_TRUE(m_bundle);
    }

    Outcome Export(const std::string& target) {
        CPubCaseExportPTF exporter;
        return Capture([&] { exporter.Export(target.c_str(), m_bundle.get(), CContentId(0, m_tx)); });
    }

    std::unique_ptr<BundleMaker> m_maker;
    std::unique_ptr<CPubBundle> m_bundle;
    std::string m_tx;
};

TEST_F(PtfExportTest, WritesTheSectionsInOrder) {
    Make(false);
    const std::string target = m_maker->Folder() + "/out.ptf";
    EXPECT_EQ(Export(target).code, -1);
    EXPECT_EQ(ReadFileBytes(target),
              "begin=Head\r\ntype=ptf\r\nversion=1.3\r\nend=Head\r\n"
              "begin=CaseInfo\r\npath=\r\nname=Vesey v. Coldmere\r\nend=CaseInfo\r\n"
              "begin=TranscriptInfo\r\ndatetime=2011 03 03 02 05 09\r\nname=Vesey & Co\r\nfirstpage=5\r\n"
              "pagelen=1\r\nlinenames=1,2,,3,1,\r\nend=TranscriptInfo\r\n"
              "begin=ActiveIssues\r\nend=ActiveIssues\r\nbegin=DeletedIssues\r\nend=DeletedIssues\r\n"
              "begin=Annotations\r\nend=Annotations\r\n"
              "begin=Text\r\n0=Q. Your name?\r\n1=A\r\n2=B\r\n3=\r\nfmt=pb\r\n4=A. Harlan "
              "Vesey.\r\nfmt=pb\r\nend=Text\r\n");
    EXPECT_FALSE(fs::exists(m_maker->Folder() + "/out.vid"));  // no media
}

TEST_F(PtfExportTest, TheVideoFileTakesTheTargetsStemAndFolder) {
    Make(true);
    const std::string folder = m_maker->Folder() + "/ptfcases";
    fs::create_directories(folder);
    // Only the extension is replaced, here in capitals; the ptf in the folder's name has to stay,
    // which the check for vidcases confirms.
    const std::string target = folder + "/X.PTF";
    EXPECT_EQ(Export(target).code, -1);
    EXPECT_EQ(ReadFileBytes(target).rfind("begin=Head\r\n", 0), 0u);
    VidFile vid;
    ASSERT_TRUE(ReadVid(folder + "/X.vid", vid));
    ASSERT_EQ(vid.sources.size(), 1u);
    EXPECT_EQ(vid.sources[0].file, "tape1.mpg");
    // Line 0 of page 0 and of page 1: the two lines between get fillers.
    EXPECT_EQ(vid.sources[0].times, (std::vector<std::uint32_t>{1000, 2000, 2000, 3000, 13000}));
    EXPECT_FALSE(fs::exists(m_maker->Folder() + "/vidcases"));
    EXPECT_EQ(CPubCaseExportPTF::VideoPathFor("C:\\ptfcases\\a.b.ptf"), "C:\\ptfcases\\a.b.vid");
    EXPECT_EQ(CPubCaseExportPTF::VideoPathFor("/x.d/noext"), "/x.d/noext.vid");
}

TEST_F(PtfExportTest, FailuresLeaveTheEarlierFileAndWriteNoVideo) {
    Make(true);
    // A folder that does not exist: the file failure, before any video step.
    const Outcome missing = Export(m_maker->Folder() + "/nowhere/out.ptf");
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.text, "A file I/O operation failed during export.");
    EXPECT_FALSE(missing.details.empty());
    EXPECT_FALSE(fs::exists(m_maker->Folder() + "/nowhere/out.vid"));

    // A transcript that cannot be read ends the export and keeps the earlier target.
    const std::string target = m_maker->Folder() + "/out.ptf";
    testsupport::writeFile(target, "earlier");
    // Removed after loading, so the bundle still lists the transcript and the failure comes during
    // the export.
    fs::remove(m_maker->Folder() + "/Transcripts/" + m_tx + ".ptx");
    EXPECT_EQ(Export(target).code, 0);
    EXPECT_EQ(ReadFileBytes(target), "earlier");
    // A failed run must not leave a temporary file beside the target either.
    for (const auto& entry : fs::directory_iterator(m_maker->Folder()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    // An unknown id is invalid data.
    CPubCaseExportPTF exporter;
    EXPECT_EQ(Capture([&] { exporter.Export(target.c_str(), m_bundle.get(), CContentId(0, "nope")); }).code,
              0);
}

}  // namespace
