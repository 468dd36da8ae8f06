/*
 * Runs the save-as command end to end with a scripted dialog and checks its return value, the
 * message boxes and the files left on disk. Tests add a transcript through the base fixture, then
 * call Save, which sets up the dialog's answers before it starts the command. Save leaves its
 * findings in m_boxes and m_typedName, and the next call overwrites them, so they must be checked
 * in between. Faults such as a held file or a low file size limit are set up while the dialog is
 * open, after the command has started and before the choice is accepted.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controllers/ops/CaseExport.h"
#include "controllers/ops/TxOpsUI.h"
#include "controllers/ops/tests/OpsFixture.h"
#include "display/SaveTXAsSettings.h"
#include "display/TranscriptSaveAsDlg.h"
#include "platform/fs/File.h"
#include "platform/ui/TestDriver.h"
#include "transcript/container/TXFile.h"
#include "transcript/text/SimpleFileWrapper.h"
#include "transcript/text/TranscriptTextWriter.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

// Directory iteration has no fixed order, so the names are sorted to compare with a literal list.
// Listing the whole folder also exposes stray files that a check of one path would miss.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Adds the scripted save to the base fixture, which supplies m_ops, AddTranscript and PathOf.
class SaveAsTest : public OpsTest {
protected:
    // Runs the save command: the dialog picks `kind` and the target; `during` runs while the
    // dialog is open. The message boxes shown go to m_boxes.
    bool Save(int menuKind, const CContentId& id, int kind, const std::string& target,
              const std::function<void(CTranscriptSaveAsDlg&)>& during = {}) {
        ui::TestDriver driver;
        // The user confirms replacing an existing file.
        if (fs::exists(target)) driver.answerNextMessageBox(ui::IDYES);
        // The handler must be in place before SaveTranscriptAs runs, because the dialog opens
        // inside that call. It captures by reference, which holds as long as it runs before Save
        // returns.
        driver.onNextDialog([&](ui::Dialog& d) {
            // A cast to a reference throws std::bad_cast if some other dialog opens, so a wrong
            // dialog cannot pass unnoticed.
            auto& dialog = dynamic_cast<CTranscriptSaveAsDlg&>(d);
            // Read before setTypedName replaces it, so this is the name the command itself
            // proposed.
            m_typedName = dialog.typedName();
            // Runs ahead of accept, so a fault set up here is already in force when writing
            // starts. An ASSERT failing in the callback leaves only the callback; the dialog is
            // still accepted.
            if (during) during(dialog);
            dialog.pickType(kind);
            dialog.setTypedName(target);
            dialog.accept();
            return -1;
        });
        // menuKind is what the command was started with, while the dialog picks kind; the two may
        // differ.
        const bool saved = m_ops->SaveTranscriptAs(menuKind, id, nullptr);
        m_boxes.clear();
        // The question about replacing a file is dropped, so a test expects the same list whether
        // or not the target existed.
        for (const ui::MessageBoxRequest& box : driver.messageBoxes())
            if (box.text.find("already exists") == std::string::npos) m_boxes.push_back(box.text);
        return saved;
    }

    // Texts from the latest Save only; empty means that nothing but a replace question was shown.
    std::vector<std::string> m_boxes;
    std::string m_typedName;
};

}  // namespace

// A transcript saved onto its own path must survive byte for byte, while a different existing file
// is overwritten.
TEST_F(SaveAsTest, ScrivexCopyOntoItselfChangesNothingAndOntoAnotherFileReplacesIt) {
    // The title holds nine different characters that Windows forbids in file names, the quote
    // twice. Each occurrence becomes one underscore, ten in all, while spaces and the dot stay:
    // "<Vol. 1>:" turns into "_Vol. 1__".
    const CContentId id = AddTranscript("t-1", "Smith <Vol. 1>: \"a/b\\c|d*e?\"");
    const std::string own = PathOf(id);
    const std::string bytes = testsupport::readFile(own);
    const auto before = namesIn(fs::path(own).parent_path());

    // The same file in any letter case.
    const std::string shouted = (fs::path(own).parent_path() / "T-1.PTX").string();
    // Where file names are case-sensitive, T-1.PTX does not exist, so Save queues no answer for a
    // replace question. The command must still see it as the same file, otherwise the folder
    // listing would gain a second entry.
    for (const std::string& target : {own, shouted}) {
        EXPECT_TRUE(Save(1, id, 1, target)) << target;
        EXPECT_EQ(m_typedName, "Smith _Vol. 1__ _a_b_c_d_e__");
        EXPECT_TRUE(m_boxes.empty());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole file.
        EXPECT_TRUE(testsupport::readFile(own) == bytes);
        EXPECT_EQ(namesIn(fs::path(own).parent_path()), before);
    }

    const fs::path out = testsupport::makeTempDir("out");
    testsupport::writeFile(out / "copy.ptx", "an older file");
    EXPECT_TRUE(Save(1, id, 1, (out / "copy.ptx").string()));
    EXPECT_TRUE(testsupport::readFile(out / "copy.ptx") == bytes);
    // The single name shows that no helper file stays beside the replaced target.
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"copy.ptx"});
}

// The expected text comes from calling the writer directly with a hand-filled layout, so the test
// checks how the record is turned into options and not the text format itself.
TEST_F(SaveAsTest, PlainTextFollowsTheElevenOptionsOfTheSaveAsRecord) {
    const CContentId id = AddTranscript("t-1", "Text");
    {
        // The record is edited through a reference, and the edits must be done before
        // settings.Save(). The block ends the settings object before the command runs.
        CSaveTXAsSettings settings;
        SSaveTXAsRecord& r = SaveTXAsRecord();
        // The eleven fields pair up in order with those of the expected layout below: page
        // location 2 stands for BottomLeft, timestamps 0 for showLabels false, and text leader 5
        // for gap 5.
        r.m_nZeroPad = 1;
        r.m_nZeroPadSize = 5;
        r.m_nPageLocation = 2;
        r.m_nTimestamps = 0;
        r.m_nTimestampLeft = 1;
        r.m_nDoubleSpace = 1;
        r.m_nPageBreak = 0;
        r.m_nLeftMargin = 7;
        r.m_nTextLeader = 5;
        r.m_nForceNums = 1;
        r.m_nHdrFtr = 0;
        SaveTXAsPreset() = kSaveTXAsStyleCount - 1;
        ASSERT_TRUE(settings.Save());
    }
    const fs::path out = testsupport::makeTempDir("out");
    ASSERT_TRUE(Save(2, id, 2, (out / "deposition.txt").string()));
    EXPECT_TRUE(m_boxes.empty());

    PlainTextLayout expected;
    expected.zeroPadPageNumbers = true;
    expected.pageNumberDigits = 5;
    expected.pageNumberPosition = PlainTextLayout::BottomLeft;
    expected.showLabels = false;
    expected.labelsInFront = true;
    expected.doubleSpacing = true;
    expected.formFeeds = false;
    expected.leftMargin = 7;
    expected.gap = 5;
    expected.forceNumbers = true;
    expected.headerAndFooter = false;
    {
        // The block closes both files before the result is read back. Close is asserted too, so a
        // failure while finishing the file shows up here and not as a text mismatch.
        CTXFile transcript(16);
        ASSERT_TRUE(transcript.Open(PathOf(id).c_str(), nullptr));
        CSimpleFileWrapper file;
        ASSERT_TRUE(file.Open((out / "expected.txt").string(), CSimpleFileWrapper::modeCreate |
                                                                   CSimpleFileWrapper::modeWrite |
                                                                   CSimpleFileWrapper::typeText));
        ASSERT_TRUE(WriteAllPagesAsText(transcript, file, expected));
        ASSERT_TRUE(file.Close());
    }
    const std::string written = testsupport::readFile(out / "deposition.txt");
    // Two empty files would also be equal, so a minimum size is required first.
    EXPECT_GT(written.size(), 1000u);
    EXPECT_EQ(written, testsupport::readFile(out / "expected.txt"));
}

TEST_F(SaveAsTest, RtfCopyIsWritten) {
    const CContentId id = AddTranscript("t-1", "Rich");
    const fs::path out = testsupport::makeTempDir("out");
    testsupport::writeFile(out / "rich.rtf", "old");
    ASSERT_TRUE(Save(4, id, 4, (out / "rich.rtf").string()));
    const std::string rtf = testsupport::readFile(out / "rich.rtf");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: 0 on a match, npos otherwise.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf.substr(0, 40);
    EXPECT_GT(rtf.size(), 1000u);
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"rich.rtf"});
}

// Unlike kind 1, which accepts its own path, the converting kinds must refuse it, even though the
// replace question is answered with yes.
TEST_F(SaveAsTest, OtherFormatsRefuseTheTranscriptsOwnFile) {
    const CContentId id = AddTranscript("t-1", "Own");
    const std::string own = PathOf(id);
    const std::string bytes = testsupport::readFile(own);
    for (int kind : {2, 4}) {
        EXPECT_FALSE(Save(kind, id, kind, own)) << kind;
        EXPECT_EQ(m_boxes, std::vector<std::string>{cui::CTxOpsUI::kUnableToSave}) << kind;
        EXPECT_TRUE(testsupport::readFile(own) == bytes) << kind;
    }
}

TEST_F(SaveAsTest, FailingWriterLeavesTheOldTargetAsItWas) {
    const CContentId id = AddTranscript("t-1", "Held");
    const fs::path out = testsupport::makeTempDir("out");
    // The message depends on the kind: with the transcript held, kind 1 reports that it cannot
    // save and kind 2 that it cannot open.
    struct Case {
        int kind;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {1, "held.ptx", cui::CTxOpsUI::kUnableToSave},
        {2, "held.txt", cui::CTxOpsUI::kUnableToOpen},
    };
    for (const Case& c : cases) {
        testsupport::writeFile(out / c.name, "the old target");
        // Declared outside the callback so that the exclusive hold lasts beyond the dialog and
        // through the whole write. It is opened only in the callback, since the command may need
        // the transcript earlier.
        plat::fs::File holder;
        // Once the user chose, another program holds the transcript: the writer cannot read it.
        EXPECT_FALSE(Save(c.kind, id, c.kind, (out / c.name).string(), [&](CTranscriptSaveAsDlg&) {
            ASSERT_EQ(holder.open(PathOf(id), plat::fs::Access::ReadWrite, plat::fs::Share::None,
                                  plat::fs::Disposition::OpenExisting),
                      0);
        })) << c.kind;
        holder.close();
        EXPECT_EQ(m_boxes, std::vector<std::string>{c.message}) << c.kind;
        EXPECT_EQ(testsupport::readFile(out / c.name), "the old target") << c.kind;
        // Removing the target gives the next case an empty folder, and the check after it proves
        // that the failed save left nothing else there.
        fs::remove(out / c.name);
        EXPECT_TRUE(namesIn(out).empty()) << c.kind;
    }
}

TEST_F(SaveAsTest, TextWriteFailingMidwayIsReportedAndKeepsTheOldTarget) {
    const CContentId id = AddTranscript("t-1", "Long");
    const fs::path out = testsupport::makeTempDir("out");
    testsupport::writeFile(out / "long.txt", "the old target");
    // From the user's choice on, no file may grow past a few kilobytes: the copy stops midway.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // SIGXFSZ ends the process by default. When it is ignored, a write past the limit fails with
    // an error instead, which the command can report. This has to come before the limit is
    // lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const bool saved = Save(2, id, 2, (out / "long.txt").string(), [&](CTranscriptSaveAsDlg&) {
        // Only the soft limit changes. The hard limit stays as it was, so even an unprivileged
        // process can raise the soft one again afterwards.
        rlimit small = before;
        small.rlim_cur = 3000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    });
    // Both are restored before the checks, since the limit covers the whole process. The limit
    // goes first, so that the signal is still ignored while the limit is low.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(m_boxes, std::vector<std::string>{cui::CTxOpsUI::kUnableToSave});
    EXPECT_EQ(testsupport::readFile(out / "long.txt"), "the old target");
    // The part already written may remain neither in the target nor in a file next to it.
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"long.txt"});
}

TEST_F(SaveAsTest, FolderThatCannotBeWrittenGivesUnableToCreate) {
    const CContentId id = AddTranscript("t-1", "Text");
    std::string folder = "/proc";
    // Permission bits do not stop root, so a folder with mode 0555 would still be writable for it.
    // /proc refuses new files even to root and serves for that case.
    if (geteuid() != 0) {
        const fs::path locked = testsupport::makeTempDir("locked");
        ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
        folder = locked.string();
    }
    EXPECT_FALSE(Save(2, id, 2, folder + "/deposition.txt"));
    EXPECT_EQ(m_boxes, std::vector<std::string>{cui::CTxOpsUI::kUnableToCreate});
    EXPECT_FALSE(fs::exists(folder + "/deposition.txt"));
}

TEST_F(SaveAsTest, TranscriptXmlAndSummaryXmlWriteTheirFiles) {
    const CContentId id = AddTranscript("t-1", "Deposition & Co");
    const fs::path out = testsupport::makeTempDir("out");
    EXPECT_TRUE(Save(3, id, 3, (out / "t.xml").string()));
    EXPECT_TRUE(Save(5, id, 5, (out / "s.xml").string()));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"s.xml", "t.xml"}));
    const std::string transcript = testsupport::readFile(out / "t.xml");
    // The prefix includes the CR LF line ends, so both the header text and its line breaks are
    // fixed.
    EXPECT_EQ(transcript.rfind("<?xml version=\"1.0\" standalone=\"no\" ?>\r\n"
                               "<!DOCTYPE Transcript SYSTEM \"scriv2001_02_12.dtd\" >\r\n<Transcript>\r\n",
                               0),
              0u);
    EXPECT_NE(transcript.find("    <Title>"), std::string::npos);
    EXPECT_NE(transcript.find("<Span ID=\"Span0\""), std::string::npos);
    const std::string summary = testsupport::readFile(out / "s.xml");
    EXPECT_NE(summary.find("<!DOCTYPE BinderTranscriptInfo SYSTEM \"bndr2001_02_12.dtd\" >\r\n"),
              std::string::npos);
    // The ampersand in the title must come out escaped: "Deposition & Co" becomes "Deposition
    // &amp; Co".
    EXPECT_NE(summary.find("      <Title>Deposition &amp; Co</Title>\r\n"), std::string::npos);
    EXPECT_NE(summary.find("      <GUID>t-1</GUID>\r\n"), std::string::npos);
    // Guards against line ends being expanded twice: turning the LF of an existing CR LF into CR
    // LF again would give CR CR LF.
    EXPECT_EQ(summary.find("\r\r"), std::string::npos);
}

// Repeats the size limit test for both XML kinds. The old target is written afresh and the limit
// restored in each pass, so the second kind does not start under the first one's limit.
TEST_F(SaveAsTest, TranscriptXmlKindsThatFailToWriteKeepTheEarlierTarget) {
    const CContentId id = AddTranscript("t-1", "Long");
    const fs::path out = testsupport::makeTempDir("out");
    for (int kind : {3, 5}) {
        testsupport::writeFile(out / "long.xml", "the old target");
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const bool saved = Save(kind, id, kind, (out / "long.xml").string(), [&](CTranscriptSaveAsDlg&) {
            rlimit small = before;
            small.rlim_cur = 3000;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        });
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(saved) << kind;
        EXPECT_EQ(m_boxes, std::vector<std::string>{cui::CTxOpsUI::kUnableToSave}) << kind;
        EXPECT_EQ(testsupport::readFile(out / "long.xml"), "the old target") << kind;
        EXPECT_EQ(namesIn(out), std::vector<std::string>{"long.xml"}) << kind;
    }
}

TEST_F(SaveAsTest, WaitingFormatsTellAndTouchNothing) {
    const CContentId id = AddTranscript("t-1", "Waiting");
    const fs::path out = testsupport::makeTempDir("out");
    testsupport::writeFile(out / "existing.xml", "keep me");
    struct Case {
        int kind;
        const char* name;
    };
    const Case cases[] = {{6, "Portable Transcript Format"}, {7, "Summation SBF"}, {8, "Sanction MDB"}};
    for (const Case& c : cases) {
        // The command starts with menu kind 5 while the dialog picks 6, 7 or 8, so the refusal
        // must follow the type chosen in the dialog. The target exists, and saying yes to
        // replacing it must still leave it untouched.
        EXPECT_FALSE(Save(5, id, c.kind, (out / "existing.xml").string())) << c.kind;
        EXPECT_EQ(m_boxes, std::vector<std::string>{std::string("Saving as ") + c.name +
                                                    " is not available in this version."});
        EXPECT_EQ(testsupport::readFile(out / "existing.xml"), "keep me");
        EXPECT_EQ(namesIn(out), std::vector<std::string>{"existing.xml"});
    }
}

namespace {

// Case exporters that write what they were asked into the target they were given.
class WritingCaseExport : public ICaseExport {
public:
    // One entry per PTF, SBF or MDB export in call order, such as "ptf t-1 <target> shown"; the
    // last word appears only when a progress dialog was passed.
    std::vector<std::string> calls;
    bool ExportBundle4(const std::string&, ui::Window*, bool) override { return false; }
    bool ExportTvx(const CContentId&, const std::string&, CExportProgressDlg*) override { return false; }
    bool ExportPtf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) override {
        return write("ptf", id, target, progress);
    }
    bool ExportSbf(const CContentId& id, const std::string& target, CExportProgressDlg* progress) override {
        return write("sbf", id, target, progress);
    }
    bool ExportMdb(const CContentId& id, const std::string& target, CExportProgressDlg* progress) override {
        return write("mdb", id, target, progress);
    }
    int CheckPathLengths(const std::string&, ui::Window*) override { return 0; }

private:
    // Stores the kind as the file's content and reports success, so the test can check both the
    // call and the resulting file.
    bool write(const char* kind, const CContentId& id, const std::string& target,
               CExportProgressDlg* progress) {
        calls.push_back(std::string(kind) + " " + id.m_strId + " " + target + (progress ? " shown" : ""));
        testsupport::writeFile(target, kind);
        return true;
    }
};

}  // namespace

TEST_F(SaveAsTest, CaseExportKindsGetTheRealTargetWhileExportersAreRegistered) {
    const CContentId id = AddTranscript("t-1", "Case");
    const fs::path out = testsupport::makeTempDir("out");
    // The test keeps its own reference, so the recorded calls can still be read after the
    // exporters are unregistered.
    auto exporters = std::make_shared<WritingCaseExport>();
    RegisterCaseExport(exporters);
    EXPECT_TRUE(cui::CTxOpsUI::IsSaveKindAvailable(6));
    // An empty reason means the command is available. The id 33059 gives an empty text while
    // exporters are registered and the refusal text afterwards.
    EXPECT_EQ(m_ops->UnavailableReason(33037), "");
    EXPECT_TRUE(Save(6, id, 6, (out / "X.PTF").string()));
    EXPECT_TRUE(Save(7, id, 7, (out / "case.sbf").string()));
    EXPECT_TRUE(cui::CTxOpsUI::IsSaveKindAvailable(8));
    EXPECT_EQ(m_ops->UnavailableReason(33059), "");
    EXPECT_TRUE(Save(8, id, 8, (out / "t.mdb").string()));
    // Registration is not tied to the fixture, so it is cleared here; the refusals expected in
    // WaitingFormatsTellAndTouchNothing depend on no exporter being registered.
    RegisterCaseExport(nullptr);
    EXPECT_EQ(m_ops->UnavailableReason(33059), "Saving as Sanction MDB is not available in this version.");
    EXPECT_EQ(exporters->calls, (std::vector<std::string>{"ptf t-1 " + (out / "X.PTF").string() + " shown",
                                                          "sbf t-1 " + (out / "case.sbf").string() + " shown",
                                                          "mdb t-1 " + (out / "t.mdb").string() + " shown"}));
    // Sorting goes by character code, so the capital X comes before the lower-case names.
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"X.PTF", "case.sbf", "t.mdb"}));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_ops->UnavailableReason(33058), "Saving as Summation SBF is not available in this version.");
}
