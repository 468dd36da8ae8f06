/*
 * Checks what the import wizard returns for XML, Tvx, portable and annotated-text transcripts. A
 * test generates an input, writes it to the fixture's temporary folder and passes it to
 * ReadOneTranscript, either through the read helper or directly. Outcomes are then read from the
 * wizard's members, from the import record, which read copies into the static member last, and
 * from files, message boxes or the error record. Host plays the application around the wizard and
 * decides whether an update in mode 2 goes ahead, so its flag has to be set before the read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/ptf/tests/support/PtfGen.h"
#include "importlib/readers/tvx/tests/support/TvxGen.h"
#include "importlib/readers/xml/tests/support/TranscriptXmlGen.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

// A host that answers the update question from a flag and records the paths asked about.
struct Host : ITxWizardCallbacks {
    // Consulted at the moment of the question, so a test can change it between reads. The default
    // lets an update through.
    bool confirm = true;
    // Grows across reads and is not emptied here. Tests that count the questions clear it before
    // each pass.
    std::vector<std::string> asked;
    bool ConfirmUpdate(plat::ui::Window*, const char* path, CTXAuxData*) override {
        asked.push_back(path);
        return confirm;
    }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char*, const char*, CTXAuxData&) override { return 0; }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    uicore::IProgress* GetProgress() override { return nullptr; }
};

class ImportWizardXmlTest : public ::testing::Test {
protected:
    // A new folder for each test keeps the fixed file names, such as transcript.xml, from meeting
    // those of another test.
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("wizxml");
    }
    // The wizard gets the address of the fixture's host, so it must not outlive the fixture; the
    // tests hold it in a local, which ends first. Mode 1 is used for plain imports, mode 2 for
    // updates that the host has to confirm.
    std::unique_ptr<impora::CTZTxImportWiz> makeWizard(int mode = 1) {
        return std::make_unique<impora::CTZTxImportWiz>(nullptr, &host, nullptr, nullptr, nullptr, 0,
                                                        "Viewer", mode, 0, "", nullptr);
    }
    std::string write(const std::string& name, const xmltest::TranscriptXmlLayout& gen) {
        const fs::path path = dir / name;
        testsupport::writeFile(path, xmltest::MakeTranscriptXml(gen));
        return path.string();
    }
    static xmltest::TranscriptXmlLayout pages(int count, int lines, int first = 1) {
        xmltest::TranscriptXmlLayout gen;
        xmltest::AddSimplePages(gen, count, lines, first);
        return gen;
    }
    // Starts from a fresh record with only the path and the bare file name set, so nothing from an
    // earlier input can come in through the record. What still carries over between two calls must
    // come from the wizard itself.
    static int read(impora::CTXImportWizard& wizard, const std::string& path) {
        CTxImportData r;
        r.m_sInputFile = path;
        r.m_sFileName = fs::path(path).filename().string();
        bool notify = true;
        const int result = wizard.ReadOneTranscript(r, notify, false);
        // Copied on failure as well, because the tests for refused inputs read the error text from
        // it.
        last = r;
        return result;
    }
    // Gives the texts in the order the driver reports them, so back() is the latest box.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const ui::MessageBoxRequest& box : driver.messageBoxes()) texts.push_back(box.text);
        return texts;
    }

    // Static because read is static. It therefore outlives a single test and holds the previous
    // record until the next read replaces it.
    static inline CTxImportData last;
    fs::path dir;
    Host host;
    ui::TestDriver driver;
};

}  // namespace

// The generator is asked for three pages of 25 lines starting at page 5, and the same three
// numbers must come back from the document without the test setting any of them on the wizard.
TEST_F(ImportWizardXmlTest, AnXmlTranscriptGivesItsLayoutAndPages) {
    auto wizard = makeWizard();
    ASSERT_EQ(read(*wizard, write("depo.xml", pages(3, 25, 5))), 1);
    EXPECT_EQ(wizard->m_nPageCount, 3);
    EXPECT_EQ(wizard->m_nFirstPage, 5);
    EXPECT_EQ(wizard->m_nLinesPerPage, 25);
    EXPECT_EQ(last.m_nPages, 3);
    EXPECT_TRUE(last.m_sError.empty());
    // The raw transcript is a file on disk that has to be there still when the read returns, not
    // just a path in the wizard.
    EXPECT_TRUE(fs::exists(wizard->m_strRawTranscript));
    EXPECT_NE(last.GetAuxData().m_dwTxDate, 0u);
}

// Both pages carry a number but no lines. The failure is told twice, at two levels of detail: the
// record gets the general parse error, while the last message box names the cause.
TEST_F(ImportWizardXmlTest, PagesWithoutLinesWriteNoPageAndFail) {
    auto wizard = makeWizard();
    xmltest::TranscriptXmlLayout gen;
    gen.pages = {xmltest::PageXml{"Page0", std::string("1"), {}},
                 xmltest::PageXml{"Page1", std::string("2"), {}}};
    EXPECT_EQ(read(*wizard, write("empty.xml", gen)), 0);
    EXPECT_EQ(last.m_sError, "Error parsing input file.");
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_EQ(boxTexts().back(), "No page number found.");
}

// A refused document leaves its reason in the foundation's error record, for a host that shows no
// window of its own.
TEST_F(ImportWizardXmlTest, ARefusedDocumentRecordsWhy) {
    auto wizard = makeWizard();
    xmltest::TranscriptXmlLayout gen = pages(2, 3);
    gen.text = false;
    // Clears whatever an earlier test left in the error record, so the name and message checked
    // below can only come from this read.
    XErrClearError();
    EXPECT_EQ(read(*wizard, write("notext.xml", gen)), 0);
    EXPECT_STREQ(XErrGetErrorName(), "XERR_XMLPARSE");
    EXPECT_NE(XErrGetHandler().GetErrorMessage().find("notext.xml: its Body has no Text element."),
              std::string::npos)
        << XErrGetHandler().GetErrorMessage();
}

// One wizard reads two inputs in a row, the first with video data and the second without. A wizard
// that only sets the video path, and does not reset it at the next input, would fail the second
// half.
TEST_F(ImportWizardXmlTest, TheVideoFileOfOneInputDoesNotCarryOverToTheNext) {
    auto wizard = makeWizard();
    std::string xml = xmltest::MakeTranscriptXml(pages(2, 25));
    // Searching from the end finds the closing tag of the root, so the video data lands inside the
    // root element as its last child.
    xml.insert(xml.rfind("</Transcript>"), xmltest::SampleVideoEx());
    const std::string videoPath = (dir / "video.xml").string();
    testsupport::writeFile(videoPath, xml);
    ASSERT_EQ(read(*wizard, videoPath), 1);
    // The video data sits within the transcript, so the video file is the input itself.
    EXPECT_EQ(wizard->m_strXmlVideoFile, videoPath);
    EXPECT_FALSE(last.m_sVideoFile.empty());

    ASSERT_EQ(read(*wizard, write("plain.xml", pages(2, 25))), 1);
    EXPECT_TRUE(wizard->m_strXmlVideoFile.empty());
    EXPECT_TRUE(last.m_sVideoFile.empty());
}

// Runs the same update with both answers. The host must be asked exactly once either way, and its
// answer alone turns the result from 0 into 1.
TEST_F(ImportWizardXmlTest, AnUpdateTheHostRefusesFails) {
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        host.confirm = confirm;
        host.asked.clear();
        auto wizard = makeWizard(2);
        EXPECT_EQ(read(*wizard, write("update.xml", pages(2, 25))), confirm ? 1 : 0);
        ASSERT_EQ(host.asked.size(), 1u);
        // For this kind of input the question names the raw transcript the wizard wrote, not the
        // input path. The Tvx update below is asked about with the input path instead.
        EXPECT_EQ(host.asked[0], wizard->m_strRawTranscript);
    }
}

// Tvx transcripts ---------------------------------------------------------------------------

namespace {

std::string writeTvx(const fs::path& path, const tvxgen::TvxDocument& document) {
    testsupport::writeFile(path, tvxgen::makeTvxTranscriptXml(document));
    return path.string();
}

// The package record first, then the transcript record, as the package preparation leaves them.
void addPackageRecord(impora::CTXImportWizard& wizard, const std::string& name) {
    // Only the name is filled in, since that is what a transcript without a name of its own falls
    // back on for its title.
    CTxImportData package;
    package.m_sFileName = name;
    wizard.m_ImportData.push_back(package);
}

}  // namespace

// Follows annotations from absolute line ids in the document to a page index and line in the
// record. Three proceedings pages plus one page for the two front lines make the page count of 4.
TEST_F(ImportWizardXmlTest, ATvxTranscriptTakesThePackagesNameAndPlacesItsAnnotations) {
    auto wizard = makeWizard();
    addPackageRecord(*wizard, "Vesey.tvx");
    tvxgen::TvxDocument document = tvxgen::makeTvxSample(3, 25, 2);
    // With no name in the document, the title has to come from the package record added above.
    document.name.clear();
    // First and tenth numbered lines of the second proceedings page (after two front lines and
    // 25 lines with 8 pieces on the first); an absolute line with no line.
    const int secondPage = 2 + 33;
    for (const std::vector<int>& ids :
         {std::vector<int>{secondPage + 1, secondPage + 13, 0, 4}, {5000, 5001, 0, 1}}) {
        tvxgen::TvxAnno note;
        note.ids = ids;
        document.annotations.push_back(note);
    }
    const std::string path = writeTvx(dir / "transcript.xml", document);
    ASSERT_EQ(read(*wizard, path), 1);
    EXPECT_EQ(last.m_sTitle, "Vesey.tvx");
    EXPECT_EQ(wizard->m_nPageCount, 4);
    ASSERT_NE(last.m_pPtfData, nullptr);
    std::vector<_annotationElement*> notes;
    // GetNextAnnotation goes on from where the call before it stopped, so the walk has to begin
    // with GetFirstAnnotation. Collecting the pointers lets the checks below address them by
    // position.
    for (auto* n = last.m_pPtfData->GetFirstAnnotation(); n != nullptr;
         n = last.m_pPtfData->GetNextAnnotation())
        notes.push_back(n);
    ASSERT_EQ(notes.size(), 2u);
    const std::int32_t start = wizard->m_TvxLineMap.at(secondPage + 1);
    const std::int32_t end = wizard->m_TvxLineMap.at(secondPage + 13);
    EXPECT_EQ(notes[0]->m_nStartPageIndex, start >> 8);
    EXPECT_EQ(notes[0]->m_nStartLine, start & 0xFF);
    EXPECT_EQ(notes[0]->m_nEndPageIndex, end >> 8);
    EXPECT_EQ(notes[0]->m_nEndLine, end & 0xFF);
    // Fixed numbers as well, because the checks above would also pass if the map and the
    // annotation were wrong in the same way. Index 0 is the front page, so the second proceedings
    // page has index 2.
    EXPECT_EQ(notes[0]->m_nStartPageIndex, 2);
    EXPECT_EQ(notes[0]->m_nStartLine, 1);
    EXPECT_EQ(notes[0]->m_nEndLine, 10);
    // Not in the map: left as read.
    EXPECT_EQ(notes[1]->m_nStartPageIndex, 0);
    EXPECT_EQ(notes[1]->m_nStartLine, 0);
    // What the video export would read goes with the clean-up.
    EXPECT_FALSE(wizard->m_TvxVideoPoints.empty());
    wizard->CleanupTempFiles();
    EXPECT_TRUE(wizard->m_TvxLineMap.empty());
    EXPECT_TRUE(wizard->m_TvxVideoPoints.empty());
}

// The folder name holds a space and the extension is in capitals, yet the copy must appear beside
// the input with the same stem and .txt. The flag must also survive the read, so it applies to the
// next input too.
TEST_F(ImportWizardXmlTest, TheTvxTextCopyReplacesOnlyTheExtension) {
    auto wizard = makeWizard();
    wizard->m_bTvxTextCopy = 1;
    fs::create_directories(dir / "Case Files");
    const std::string path = writeTvx(dir / "Case Files" / "Transcript.XML", tvxgen::makeTvxSample(1, 5, 1));
    ASSERT_EQ(read(*wizard, path), 1);
    EXPECT_TRUE(fs::exists(dir / "Case Files" / "Transcript.txt"));
    EXPECT_EQ(wizard->m_bTvxTextCopy, 1);
}

TEST_F(ImportWizardXmlTest, ARefusedTvxUpdateFailsAndLeavesNoSavedTranscript) {
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        host.confirm = confirm;
        host.asked.clear();
        auto wizard = makeWizard(2);
        const std::string path = writeTvx(dir / "transcript.xml", tvxgen::makeTvxSample(2, 25, 1));
        EXPECT_EQ(read(*wizard, path), confirm ? 1 : 0);
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(host.asked[0], path);
        if (confirm) {
            EXPECT_TRUE(fs::exists(last.m_sSavedFile));
        } else {
            EXPECT_TRUE(last.m_sSavedFile.empty());
            EXPECT_EQ(last.m_sError, "Error parsing input file.");
        }
        // The transcript saved for the update is kept only when the host takes it.
        ASSERT_FALSE(wizard->m_strSaveFile.empty());
        // The path stays set after a refusal, as the line above requires, so it can be used here
        // to show that the file behind it is gone.
        EXPECT_EQ(fs::exists(wizard->m_strSaveFile), confirm);
    }
}

// Portable transcripts ----------------------------------------------------------------------

TEST_F(ImportWizardXmlTest, APortableTranscriptGivesItsLayoutAndTitle) {
    // One row of the table: pages of text to generate, wizard mode, the host's answer and the
    // result expected from the read.
    struct Case {
        int pages;
        int mode;
        bool confirm;
        int result;
    };
    // The rows are a plain import, a document with no lines, and an update refused and accepted.
    // The empty document fails in mode 1, so that failure does not depend on the host.
    for (const Case c :
         {Case{3, 1, true, 1}, Case{0, 1, true, 0}, Case{2, 2, false, 0}, Case{2, 2, true, 1}}) {
        SCOPED_TRACE(std::to_string(c.pages) + "/" + std::to_string(c.mode) + "/" +
                     std::to_string(c.confirm));
        host.confirm = c.confirm;
        auto wizard = makeWizard(c.mode);
        ptftest::PtfDocument document;
        document.firstPage = 4;
        document.pageLength = 10;
        document.title = "Hearing of Dale";
        // Ten lines to a page matches pageLength, so 3 pages take 30 lines and the reader has to
        // divide them back into 3.
        document.text = ptftest::NumberedLines(c.pages * 10, 10);
        ptftest::WritePtf(dir / "hearing.ptf", document);
        EXPECT_EQ(read(*wizard, (dir / "hearing.ptf").string()), c.result);
        if (c.result == 0) continue;
        EXPECT_EQ(wizard->m_nPageCount, c.pages);
        EXPECT_EQ(wizard->m_nFirstPage, 4);
        EXPECT_EQ(wizard->m_nLinesPerPage, 10);
        EXPECT_EQ(last.m_sTitle, "Hearing of Dale");
        // The line map is filled for portable transcripts too, despite its name.
        EXPECT_FALSE(wizard->m_TvxLineMap.empty());
    }
}

// Annotated texts ---------------------------------------------------------------------------

TEST_F(ImportWizardXmlTest, AnAnnotatedTextIsReadAsTextWithItsNotesOnZeroBasedPages) {
    // Takes two steps on one record, preparation and then reading, which is why the read helper
    // with its fresh record is not used.
    auto wizard = makeWizard();
    tvxgen::TrnFile file;
    file.description = "Deposition of Ana";
    for (int page = 0; page < 3; ++page) {
        for (int line = 1; line <= 25; ++line)
            file.transcriptLines.push_back((line < 10 ? " " : "") + std::to_string(line) + "   Line " +
                                           std::to_string(line));
        // A form feed goes between pages only. One after the third page would close it and open a
        // fourth.
        if (page < 2) file.transcriptLines.push_back("\f");
    }
    tvxgen::TrnNote note;
    note.range = "2:4,3:6";
    note.textLines = {"noted"};
    file.notes = {note};
    testsupport::writeFile(dir / "ana.trn", tvxgen::makeTrnFile(file));
    CTxImportData r;
    r.m_sInputFile = (dir / "ana.trn").string();
    r.m_eType = CTxImportData::eTxTrn;
    // Has to run before the read: it splits the notes from the text and fills in the file name and
    // title, which the test leaves empty.
    ASSERT_EQ(wizard->PrepareTrnTranscript(r), 1);
    EXPECT_EQ(r.m_sFileName, "ana.trn");
    EXPECT_EQ(r.m_sTitle, "Deposition of Ana");
    // The layout is supplied by hand between the two steps, and the first page is checked again
    // after the read.
    wizard->m_nFirstPage = 1;
    wizard->m_nLinesPerPage = 25;
    bool notify = true;
    ASSERT_EQ(wizard->ReadOneTranscript(r, notify, false), 1);
    ASSERT_NE(r.m_pPtfData, nullptr);
    ASSERT_EQ(r.m_pPtfData->m_Annotations.size(), 1u);
    // Pages 2 and 3 of a transcript numbered from 1.
    EXPECT_EQ(wizard->m_nFirstPage, 1);
    // The record counts pages from zero: page 2 less the first page 1 gives index 1, and page 3
    // gives index 2.
    EXPECT_EQ(r.m_pPtfData->m_Annotations[0]->m_nStartPageIndex, 1);
    EXPECT_EQ(r.m_pPtfData->m_Annotations[0]->m_nEndPageIndex, 2);
}

// The file is never created, so the split cannot start. The user must see one message with some
// text, and the record must keep its input path instead of pointing at a half-made result.
TEST_F(ImportWizardXmlTest, AnAnnotatedTextThatCannotBeSplitShowsWhyAndFails) {
    auto wizard = makeWizard();
    CTxImportData r;
    r.m_sInputFile = (dir / "missing.trn").string();
    EXPECT_EQ(wizard->PrepareTrnTranscript(r), 0);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_FALSE(boxTexts()[0].empty());
    EXPECT_EQ(r.m_sInputFile, (dir / "missing.trn").string());
}
