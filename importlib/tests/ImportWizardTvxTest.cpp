/*
 * Drives the import wizard with Tvx packages built in memory and checks which records, exhibits,
 * saved files, log lines and message boxes come out. Helpers make the transcripts and pack them
 * into package bytes. The fixture writes these to a temporary folder, creates a wizard against a
 * stub host and runs the open page's SetupFilelist on a single record. After a successful set-up
 * record 0 is the package itself and record 1 its transcript, with the other files behind them; an
 * annotated text is the exception and stands alone. Saving comes after set-up and works on record
 * 1, filling in its saved file and video data. Wizards are locals of the tests, so they are gone
 * before the fixture's host and driver.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devkit/VXLogger.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "foundation/zip/tests/support/TestZipWriter.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/readers/ptf/tests/support/PtfGen.h"
#include "importlib/readers/tvx/tests/support/TvxGen.h"
#include "importlib/tests/support/TextTranscriptGen.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/pages/TzTxOpenPage.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;
using impora::CPageTypes;
using Files = std::vector<std::pair<std::string, std::string>>;

namespace {

// Answers the wizard without showing anything: updates are confirmed, both finish calls return 1,
// and the validation, aux data and theme calls return 0. The fixture hands out a plain one; the
// command line test derives from it to record what ImportFinished receives.
struct Host : ITxWizardCallbacks {
    bool ConfirmUpdate(plat::ui::Window*, const char*, CTXAuxData*) override { return true; }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char*, const char*, CTXAuxData&) override { return 0; }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    uicore::IProgress* GetProgress() override { return nullptr; }
};

// A Tvx package: its text header, the byte 0x1A, then a zip archive of the files.
std::string packageBytes(const Files& files) {
    // The header's count is taken from the same list as the members, so the two agree. An empty
    // list gives a count of 0 and an archive without members, which the failure test uses.
    std::vector<ziptest::TestZipMember> members;
    for (const auto& [name, data] : files) members.emplace_back(name, data);
    // The concatenation runs left to right from a std::string, so '\x1A' is appended as one byte.
    // Added directly to a literal it would be pointer arithmetic instead.
    return "<Tvx><NumberOfFiles>" + std::to_string(files.size()) + "</NumberOfFiles></Tvx>" + '\x1A' +
           ziptest::MakeTestZip(members);
}

// The generator writes to a path, so the text goes through a file in a temporary folder of its own
// and is read back as a string that can be packed.
std::string textTranscript(int pages, int linesPerPage) {
    importtest::TextTranscriptLayout layout;
    layout.pages = pages;
    layout.linesPerPage = linesPerPage;
    const fs::path path = testsupport::makeTempDir("tvxtext") / "t.txt";
    importtest::WriteTextTranscript(path, layout);
    return testsupport::readFile(path);
}

std::string ptfText() {
    ptftest::PtfDocument document;
    document.title = "Hearing of Dale";
    document.text = ptftest::NumberedLines(50, 25);
    return ptftest::MakePtf(document);
}

// Without an argument this gives the standard sample, for tests where the content of the XML
// doesn't matter. The video tests pass a document of their own.
std::string tvxXml(const tvxgen::TvxDocument& document = tvxgen::makeTvxSample(2, 25, 1)) {
    return tvxgen::makeTvxTranscriptXml(document);
}

// Reads a saved transcript back through the shared session manager. A file that doesn't open gives
// an empty list, the same as a page without lines, so callers must check for empty before they
// judge the texts.
std::vector<std::string> textsOfFirstPage(const std::string& transcript) {
    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    CTXFile* file = sessions->OpenSession(transcript.c_str(), "");
    std::vector<std::string> texts;
    if (file == nullptr) return texts;
    if (CTranscriptPage* page = file->GetPage(0)) {
        // The texts are copied into strings while the page is held, so the list stays valid after
        // the page is released and the session closed.
        for (CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext())
            texts.push_back(line->GetText());
        file->ReleasePage(page);
    }
    // Closed on each call, so that a test can save the transcript again and reopen it. The page
    // goes back first, because it was obtained from this session.
    sessions->CloseSession(file);
    return texts;
}

// The message parts of a log file's lines.
struct LogLines : devkittest::FreshLoggerTest {
    using FreshLoggerTest::MessagesOf;
};

// Shared set-up for the package tests. The wizard keeps no copy of the host but is given its
// address, so a wizard must not outlive the fixture; the tests hold theirs in local unique_ptrs,
// which end before TearDown.
class ImportWizardTvxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the tests create wizard windows, which need the application object.
        ui::ensureApplication();
        dir = testsupport::makeTempDir("wiztvx");
    }
    // The session manager is shared by the whole process, so sessions left open by a test that
    // stopped early would otherwise reach the next one.
    void TearDown() override { CWizardUtility::GetWizardUtility()->CloseAllSessions(); }

    // Builds a wizard that is ready to be driven: pages in place, window created, pending events
    // handled. Mode 1 is the ordinary import; the container test passes 2 for an update.
    std::unique_ptr<impora::CTZTxImportWiz> makeWizard(int mode = 1) {
        auto wizard = std::make_unique<impora::CTZTxImportWiz>(nullptr, &host, nullptr, nullptr, nullptr, 0,
                                                               "Viewer", mode, 0, "", nullptr);
        wizard->ReplacePages(nullptr);
        // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and can't be
        // used in a function that returns one.
        EXPECT_TRUE(wizard->create());
        ui::processEvents();
        return wizard;
    }
    // A name used again in a loop leads to the same path, so the cases of one test write their
    // packages to one file in turn.
    std::string package(const std::string& name, const Files& files) {
        const fs::path path = dir / name;
        testsupport::writeFile(path, packageBytes(files));
        return path.string();
    }
    // The input page's set-up of a package: extraction, the records, the transcript read.
    int setUp(impora::CTZTxImportWiz& wizard, const std::string& path) {
        // The cast is to a reference, so a page of another type throws std::bad_cast and ends the
        // test there.
        auto& open = dynamic_cast<impora::CTzTxOpenPage&>(*wizard.FindPage(CPageTypes::eOpenPage));
        CTxImportData record;
        record.m_sInputFile = path;
        record.m_sFileName = fs::path(path).filename().string();
        // Replaces whatever records the wizard had. A second call on the same wizard therefore
        // starts from one record again, as when the user chooses another package.
        wizard.m_ImportData = {record};
        open.m_bReplaceText = 1;
        open.updateData(false);
        // Returns 1 when the package was taken and 0 when it was refused. The outcome is otherwise
        // read from the wizard's members, mainly m_ImportData.
        return open.SetupFilelist();
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const ui::MessageBoxRequest& box : driver.messageBoxes()) texts.push_back(box.text);
        return texts;
    }
    static std::string nameOf(const std::string& path) { return fs::path(path).filename().string(); }

    fs::path dir;
    Host host;
    ui::TestDriver driver;
};

}  // namespace

// Which file of a package is its transcript, and what becomes of it.
TEST_F(ImportWizardTvxTest, ThePackagesTranscriptIsChosenAndRead) {
    // One package and what is expected of it. The name only labels failures; type and transcript
    // are compared with record 1, textCopy with the wizard's m_bTvxTextCopy.
    struct Case {
        const char* name;
        Files files;
        CTxImportData::ETxFileTypes type;
        const char* transcript;  // the transcript record's file
        bool textCopy;
        bool textThere;  // a transcript.txt in the folder after the read
    };
    const std::string text = textTranscript(2, 25);
    // The last two columns differ on purpose. "XML over text" finds transcript.txt because the
    // package brought it, with no copy flag set. "XML over PTF" brought none, but the PTF sets the
    // flag and the XML read then writes one. In "PTF in text" the file ends up as transcript.ptf,
    // so no transcript.txt remains.
    const Case cases[] = {
        {"text", {{"transcript.txt", text}}, CTxImportData::eTxAscii, "transcript.txt", false, true},
        {"PTF in text",
         {{"transcript.txt", ptfText()}},
         CTxImportData::eTxPtf,
         "transcript.ptf",
         true,
         false},
        {"PTF", {{"transcript.ptf", ptfText()}}, CTxImportData::eTxPtf, "transcript.ptf", true, false},
        {"XML over text",
         {{"transcript.txt", text}, {"transcript.xml", tvxXml()}},
         CTxImportData::eTxTvxXml,
         "transcript.xml",
         false,
         true},
        {"XML over PTF",
         {{"transcript.ptf", ptfText()}, {"transcript.xml", tvxXml()}},
         CTxImportData::eTxTvxXml,
         "transcript.xml",
         true,
         true},
        {"DOM XML",
         {{"transcript-dom.xml", tvxXml()}},
         CTxImportData::eTxTvxXml,
         "transcript-dom.xml",
         false,
         false},
        {"XML before DOM XML",
         {{"transcript-dom.xml", tvxXml()}, {"transcript.xml", tvxXml()}},
         CTxImportData::eTxTvxXml,
         "transcript.xml",
         false,
         false},
        {"names in capitals",
         {{"Case/TRANSCRIPT.XML", tvxXml()}},
         CTxImportData::eTxTvxXml,
         "TRANSCRIPT.XML",
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new wizard for each case, because the text copy flag stays set once a package has set
        // it and would spoil the expectations of the later rows.
        auto wizard = makeWizard();
        ASSERT_EQ(setUp(*wizard, package("case.tvx", c.files)), 1);
        const std::vector<CTxImportData>& records = wizard->m_ImportData;
        // Stops the case before records[1] is read from a vector that is too short.
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[0].m_eType, CTxImportData::eTxTvxPackage);
        EXPECT_EQ(records[1].m_eType, c.type);
        EXPECT_EQ(nameOf(records[1].m_sInputFile), c.transcript);
        // The package record names transcript.txt as its saved file in each case, also where the
        // transcript is XML or PTF and no such file exists.
        EXPECT_EQ(nameOf(records[0].m_sSavedFile), "transcript.txt");
        EXPECT_EQ(wizard->m_bTvxTextCopy, c.textCopy ? 1 : 0);
        // The transcript was read: pages written, no failure recorded.
        EXPECT_GT(wizard->m_nPageCount, 0);
        EXPECT_TRUE(records[1].m_sError.empty());
        EXPECT_TRUE(fs::exists(wizard->m_strRawTranscript));
        // Neither the text, the XML nor the PTF file becomes an exhibit.
        EXPECT_EQ(records.size(), 2u);
        const fs::path folder = fs::path(records[1].m_sInputFile).parent_path();
        EXPECT_EQ(fs::exists(folder / "transcript.txt"), c.textThere);
        // The driver belongs to the fixture and collects over the whole loop, so this also covers
        // the cases before the current one.
        EXPECT_TRUE(boxTexts().empty());
    }
}

// An annotated text wins over the XML beside it, the reverse of the plain text cases, and even the
// exhibit gets no record. The test packs the same content with and without its XML declaration,
// then a lower case mark that must not count.
TEST_F(ImportWizardTvxTest, AnAnnotatedTextIsTheOnlyRecordAndIsSplitAsSuch) {
    tvxgen::TrnFile file;
    file.description = "Deposition of Ana";
    for (int line = 1; line <= 25; ++line) file.transcriptLines.push_back(std::to_string(line) + "  Text");
    // The annotated text's root named "TRN": "<TRN>" opens its second line after the XML
    // declaration, or its first without one. Text and XML beside it do not count.
    std::string trn = tvxgen::makeTrnFile(file);
    // The first pair spells out its type so that the list's element type can be deduced; the
    // second follows it. If the generator stopped writing one of these tags, find would return
    // npos and replace would throw, instead of the test running on unchanged text.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"<TrnFile>", "<TRN>"}, {"</TrnFile>", "</TRN>"}})
        trn.replace(trn.find(from), from.size(), to);
    // Drops everything up to and including the first line break, which is the XML declaration. The
    // check below proves that the root then starts the text.
    const std::string withoutDeclaration = trn.substr(trn.find('\n') + 1);
    ASSERT_EQ(withoutDeclaration.substr(0, 5), "<TRN>");
    for (const bool secondLine : {true, false}) {
        SCOPED_TRACE(secondLine);
        auto wizard = makeWizard();
        const std::string content = secondLine ? trn : withoutDeclaration;
        ASSERT_EQ(setUp(*wizard, package("notes.tvx", {{"transcript.txt", content},
                                                       {"transcript.xml", tvxXml()},
                                                       {"exhibit1.pdf", "%PDF"}})),
                  1);
        // Three files went in and one record came out, so the list has no separate transcript
        // record here and index 0 is the annotated text itself.
        ASSERT_EQ(wizard->m_ImportData.size(), 1u);
        const CTxImportData& record = wizard->m_ImportData[0];
        EXPECT_EQ(record.m_eType, CTxImportData::eTxTrn);
        // Split into its text and notes: the record now names the text, the title the description.
        EXPECT_EQ(record.m_sFileName, "transcript.trn");
        EXPECT_EQ(record.m_sTitle, "Deposition of Ana");
        // The package's text moved to its own name in the package's folder.
        EXPECT_TRUE(fs::exists(fs::path(record.m_sSavedFile).parent_path() / "transcript.trn"));
        // The path in the record no longer exists, which tells a move from a copy.
        EXPECT_FALSE(fs::exists(record.m_sSavedFile));
    }
    // "<trn>" in lower case is no mark: a text transcript.
    auto wizard = makeWizard();
    ASSERT_EQ(setUp(*wizard, package("lower.tvx", {{"transcript.txt", "<trn>\n" + textTranscript(1, 25)}})),
              1);
    // Two records again, the package and its transcript: the text took the ordinary road.
    ASSERT_EQ(wizard->m_ImportData.size(), 2u);
    EXPECT_EQ(wizard->m_ImportData[1].m_eType, CTxImportData::eTxAscii);
}

TEST_F(ImportWizardTvxTest, APackageWithoutTranscriptOrContentFailsWithItsReason) {
    struct Case {
        const char* name;
        // Raw bytes instead of a file list, because the second case must lack the 0x1A and the
        // archive after the header, which packageBytes can't leave out.
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"exhibits only", packageBytes({{"exhibit1.pdf", "%PDF"}, {"notes.doc", "doc"}}),
         "The TVX file does not contain a valid transcript."},
        {"no header end", "<Tvx><NumberOfFiles>1</NumberOfFiles></Tvx>", "Error extracting TVX file."},
        {"no files", packageBytes({}), "Error extracting TVX file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A driver for this case alone, so boxes from earlier cases can't satisfy the check. It is
        // declared before the wizard and so outlives it.
        ui::TestDriver local;
        auto wizard = makeWizard();
        testsupport::writeFile(dir / "bad.tvx", c.bytes);
        EXPECT_EQ(setUp(*wizard, (dir / "bad.tvx").string()), 0);
        ASSERT_FALSE(local.messageBoxes().empty());
        // Looks at the last box and searches within its text, so other boxes may come before it
        // and the message may have more text around it.
        EXPECT_NE(local.messageBoxes().back().text.find(c.message), std::string::npos)
            << local.messageBoxes().back().text;
    }
}

// Every other file: a record of its type, and an exhibit-map entry unless it is the exhibit list
// or the package's container.
TEST_F(ImportWizardTvxTest, ThePackagesOtherFilesBecomeRecordsAndExhibits) {
    // Fourteen files: the transcript, seven that must become records and six that must not. Left
    // out are the text copy, the empty empty.doc, and the XML, Ptf, zip and EEX files, whatever
    // the case of their extensions. refs.xmlx stays, which shows that an extension is compared
    // whole and not by its beginning.
    Files files = {{"transcript.xml", tvxXml()},
                   {"transcript.txt", "text copy"},
                   {"Transcript.VID", "video"},
                   {"transcript.exh", "exhibits"},
                   {"scriv.ptx", "container"},
                   {"ex1.pdf", "first"},
                   {"EX1.tif", "same title"},
                   {"README", "no extension"},
                   {"empty.doc", ""},
                   {"other.XML", "<x/>"},
                   {"old.Ptf", "p"},
                   {"media.zip", "z"},
                   {"refs.EEX", "e"},
                   {"refs.xmlx", "kept"}};
    for (int i = 2; i <= 10; ++i) files.emplace_back("photo" + std::to_string(i) + ".jpg", "jpg");
    auto wizard = makeWizard();
    ASSERT_EQ(setUp(*wizard, package("case.tvx", files)), 1);
    std::map<std::string, int> types;
    // Starts at 2 to pass over the package and its transcript.
    for (std::size_t i = 2; i < wizard->m_ImportData.size(); ++i) {
        const CTxImportData& record = wizard->m_ImportData[i];
        EXPECT_EQ(record.m_sFileName, nameOf(record.m_sInputFile));
        types[record.m_sFileName] = record.m_eType;
    }
    // Type 11 stands for the ordinary exhibits, 12 for the exhibit list, 13 for the video list and
    // 1 for the container. A file without an extension counts as an ordinary exhibit. Comparing
    // whole maps also catches a file that should have been left out.
    std::map<std::string, int> expected = {{"EX1.tif", 11},       {"README", 11},    {"Transcript.VID", 13},
                                           {"ex1.pdf", 11},       {"refs.xmlx", 11}, {"scriv.ptx", 1},
                                           {"transcript.exh", 12}};
    for (int i = 2; i <= 10; ++i) expected["photo" + std::to_string(i) + ".jpg"] = 11;
    EXPECT_EQ(types, expected);
    // The package carries a container of its own.
    EXPECT_EQ(wizard->m_ImportData[0].m_bFlag1, 1);

    // Keyed by title in lower case; the first file of a title keeps it.
    const TvxExhibitMap& exhibits = wizard->m_TvxExhibits;
    ASSERT_EQ(exhibits.count("ex1"), 1u);
    // ex1.pdf comes earlier in the archive, yet EX1.tif holds the title, so "first" isn't archive
    // order. It fits byte order of the names, where capitals sort before small letters.
    EXPECT_EQ(exhibits.at("ex1").m_sFileName, "EX1.tif");
    // Cuts the length of "transcript.xml" off the transcript's path, which leaves the folder with
    // its separator, and adds the exhibit's name.
    EXPECT_EQ(exhibits.at("ex1").m_sFullPath,
              wizard->m_ImportData[1].m_sInputFile.substr(
                  0, wizard->m_ImportData[1].m_sInputFile.size() - std::string("transcript.xml").size()) +
                  "EX1.tif");
    ASSERT_EQ(exhibits.count("photo2"), 1u);
    ASSERT_EQ(exhibits.count("photo10"), 1u);
    EXPECT_EQ(exhibits.at("photo10").m_sFileName, "photo10.jpg");
    EXPECT_EQ(exhibits.count("transcript"), 1u);  // the video list
    // transcript.exh has the same title, so the file name is needed to show which of the two took
    // the key.
    EXPECT_EQ(exhibits.at("transcript").m_sFileName, "Transcript.VID");
    EXPECT_EQ(exhibits.count("scriv"), 0u);
    EXPECT_EQ(exhibits.count("readme"), 1u);
    // The transcript record carries the map as texts.
    EXPECT_EQ(wizard->m_ImportData[1].m_Map2.size(), exhibits.size());
    // In the record's map the value is the exhibit's full path, under the same lower case title.
    EXPECT_EQ(wizard->m_ImportData[1].m_Map2.at("photo10"), exhibits.at("photo10").m_sFullPath);
    EXPECT_EQ(wizard->m_strInputFile, wizard->m_ImportData[1].m_sInputFile);
}

TEST_F(ImportWizardTvxTest, ThePackagesFilesAreLoggedBetweenLinesOfStars) {
    // The logger is one for the process, so an earlier test's logger is dropped before this one is
    // set up, and this one again at the end.
    CVXLogger::Reset();
    const fs::path log = dir / "log" / "tvx.log";
    // The log's folder is made before the logger opens its file there.
    fs::create_directories(log.parent_path());
    CVXLogger::InitLoggerWithLogFileName(log.c_str(), CVXLogger::k_nMaxFileSize, CVXLogger::k_nMaxBackupIndex,
                                         false);
    ASSERT_NE(CVXLogger::GetLogger(), nullptr);
    CVXLogger::GetLogger()->SetLogLevel(0);
    auto wizard = makeWizard();
    // The result is kept and checked only after the logger has been reset. An ASSERT here would
    // return at once and leave the logger writing to this test's file.
    const int result = setUp(*wizard, package("logged.tvx", {{"transcript.xml", tvxXml()},
                                                             {"transcript.vid", "videos"},
                                                             {"scriv.ptx", "container"},
                                                             {"Ex1.PDF", "%PDF"}}));
    // Read while the logger still exists. MessagesOf belongs to another fixture and is reached
    // through LogLines, whose using-declaration makes it public.
    const std::vector<std::string> messages = LogLines::MessagesOf(log);
    CVXLogger::Reset();
    ASSERT_EQ(result, 1);
    const std::string stars(57, '*');
    const std::string folder = fs::path(wizard->m_ImportData[1].m_sInputFile).parent_path().string() + "/";
    // The files appear as Ex1.PDF, scriv.ptx, transcript.vid, although Ex1.PDF was packed last.
    // The transcript isn't listed, and the Ex1.PDF entry has no line with its bare name as the
    // other two have.
    const std::vector<std::string> expected = {stars,
                                               "*",
                                               "*TVX Import",
                                               "*    TVX File: logged.tvx",
                                               "*    Exhibit File: Ex1.PDF",
                                               "*    Map ex1 to Ex1.PDF",
                                               "*    scriv.ptx",
                                               "*    Exhibit File: scriv.ptx",
                                               "*    Map scriv to scriv.ptx",
                                               "*    transcript.vid",
                                               "*    Exhibit File: transcript.vid",
                                               "*    Map transcript to transcript.vid",
                                               "* TVX temp folder: " + folder,
                                               stars};
    // The block opens and closes with the same line, and find returns the opening one. Messages
    // logged before it are skipped.
    const auto first = std::find(messages.begin(), messages.end(), stars);
    ASSERT_NE(first, messages.end());
    // Without this the range built below could run past the end of the log. Lines after the
    // fourteen expected ones are ignored.
    ASSERT_GE(static_cast<std::size_t>(messages.end() - first), expected.size());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

TEST_F(ImportWizardTvxTest, APortableTranscriptIsKnownByItsFirstTwoLines) {
    // The lines must match whole and in order: "type=ptfx", "begin=Headline", a capital B, a
    // leading space or swapped lines all fail. Line ends may be LF or CR LF, and text after the
    // second line doesn't matter.
    const struct {
        const char* text;
        bool ptf;
    } cases[] = {
        {"begin=Head\ntype=ptf\n", true},      {"begin=Head\r\ntype=ptf\r\nmore", true},
        {"begin=Head\ntype=ptfx\n", false},    {"begin=Head\ntype=txt\n", false},
        {"Begin=Head\ntype=ptf\n", false},     {"begin=Head\n", false},
        {" begin=Head\ntype=ptf\n", false},    {"type=ptf\nbegin=Head\n", false},
        {"begin=Headline\ntype=ptf\n", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::writeFile(dir / "probe.txt", c.text);
        EXPECT_EQ(impora::CTZTxImportWiz::IsPtfText((dir / "probe.txt").string().c_str()), c.ptf);
    }
    // A file that can't be opened is simply no PTF; the caller gets false.
    EXPECT_FALSE(impora::CTZTxImportWiz::IsPtfText((dir / "missing.txt").string().c_str()));
}

TEST_F(ImportWizardTvxTest, APackagedTextsLinesPerPageAreTakenBetween21And60) {
    // 30 and the upper limit 60 are taken as counted. 20 lies below the range, so the count is
    // dropped and 25 is used, and the call still returns 1.
    for (const auto& [lines, expected] : {std::pair{30, 30}, std::pair{60, 60}, std::pair{20, 25}}) {
        SCOPED_TRACE(lines);
        auto wizard = makeWizard();
        // Cleared first, so that the value checked below must come from the call.
        wizard->m_nLinesPerPage = 0;
        testsupport::writeFile(dir / "layout.txt", textTranscript(3, lines));
        ASSERT_EQ(wizard->PreparseTvxAsciiTranscript((dir / "layout.txt").string().c_str()), 1);
        EXPECT_EQ(wizard->m_nLinesPerPage, expected);
        EXPECT_EQ(wizard->Options().m_bApplyLineNumbers, 0);
    }
    // Set up after the loop, so the count of one box belongs to the missing file alone.
    ui::TestDriver local;
    auto wizard = makeWizard();
    EXPECT_EQ(wizard->PreparseTvxAsciiTranscript((dir / "missing.txt").string().c_str()), 0);
    EXPECT_EQ(local.messageBoxes().size(), 1u);
}

TEST_F(ImportWizardTvxTest, ThePackagedTextOnceTakenStaysSetForLaterPackages) {
    auto wizard = makeWizard();
    ASSERT_EQ(setUp(*wizard, package("ptf.tvx", {{"transcript.txt", ptfText()}})), 1);
    EXPECT_EQ(wizard->m_bTvxTextCopy, 1);
    wizard->CleanupTempFiles();
    // The same wizard goes on, and CleanupTempFiles has not cleared the flag. With a new wizard an
    // XML package leaves the flag at 0 and writes no transcript.txt, as the first test's DOM XML
    // case shows.
    ASSERT_EQ(setUp(*wizard, package("xml.tvx", {{"transcript.xml", tvxXml()}})), 1);
    EXPECT_EQ(wizard->m_bTvxTextCopy, 1);
    // So the XML read writes its text copy beside it.
    EXPECT_TRUE(fs::exists(fs::path(wizard->m_ImportData[1].m_sInputFile).parent_path() / "transcript.txt"));
}

// The video synchronisation -----------------------------------------------------------------

namespace {

// Two pages of ten lines with time stamps; page 1's line 5 appears twice (the second with its
// own stamp) and its line 7 carries a stamp without seconds.
tvxgen::TvxDocument videoDocument(const std::vector<tvxgen::TvxVideo>& videos) {
    tvxgen::TvxDocument d;
    d.name = "Video deposition";
    d.totalPages = 3;
    d.frontMatter = {tvxgen::line(0, 1, "FRONT"), tvxgen::pageBreak(1)};
    for (int page = 1; page <= 2; ++page) {
        for (int line = 1; line <= 10; ++line) {
            char stamp[16];
            std::snprintf(stamp, sizeof stamp, "%d:00:%02d", 9 + page, line);
            std::string label = stamp;
            if (page == 1 && line == 7) label = "12:30";
            d.proceedings.push_back(
                tvxgen::line(line, page * 100 + line, "Line " + std::to_string(line), label));
            if (page == 1 && line == 5) d.proceedings.push_back(tvxgen::line(5, 150, "Again 5", "10:00:59"));
        }
        // The break carries the number of the page that follows, so the first page ends with 2 and
        // the second with 3.
        d.proceedings.push_back(tvxgen::pageBreak(page + 1));
    }
    d.videos = videos;
    return d;
}

// The end line is merely the next number; the tests look at start times.
tvxgen::TvxVideo video(const std::string& file, int startLine) {
    tvxgen::TvxVideo v;
    v.filename = file;
    v.startLine = startLine;
    v.endLine = startLine + 1;
    return v;
}

}  // namespace

TEST_F(ImportWizardTvxTest, VideosAreSynchronisedFromTheTimeLabelsOfTheSavedTranscript) {
    auto wizard = makeWizard();
    const std::string xml =
        tvxXml(videoDocument({video("a.mpg", 105), video("b.mpg", 107), video("c.mpg", 210)}));
    ASSERT_EQ(setUp(*wizard, package("video.tvx", {{"transcript.xml", xml}})), 1);
    // A reference, because SaveTranscript writes the video file's path and the sync map into this
    // very record.
    CTxImportData& transcript = wizard->m_ImportData[1];
    ASSERT_EQ(wizard->SaveTranscript(transcript), 1);
    ASSERT_FALSE(transcript.m_sVideoFile.empty());
    EXPECT_TRUE(fs::exists(transcript.m_sVideoFile));
    const VideoSyncMap& sync = transcript.m_VideoSync;
    ASSERT_EQ(sync.size(), 3u);
    struct Expected {
        const char* file;
        const char* time;
        int hours, minutes, seconds;
    };
    // The last labelled line of the number wins; a label with one colon has no seconds; the
    // tenth line of the second page.
    for (const Expected& e : {Expected{"a.mpg", "10:00:59", 10, 0, 59}, Expected{"b.mpg", "12:30", 12, 30, 0},
                              Expected{"c.mpg", "11:00:10", 11, 0, 10}}) {
        SCOPED_TRACE(e.file);
        ASSERT_EQ(sync.count(e.file), 1u);
        const SVideoSyncEntry& entry = sync.at(e.file);
        EXPECT_EQ(entry.m_sFileName, e.file);
        EXPECT_EQ(entry.m_sBaseName, e.file);
        EXPECT_EQ(entry.m_sStartTime, e.time);
        EXPECT_EQ(entry.m_nHours, e.hours);
        EXPECT_EQ(entry.m_nMinutes, e.minutes);
        EXPECT_EQ(entry.m_nSeconds, e.seconds);
    }
    const std::string written = testsupport::readFile(transcript.m_sVideoFile);
    EXPECT_NE(written.find("c.mpg"), std::string::npos);
}

// One video that can't be placed is enough to drop the whole list: a.mpg at 105 is known, but 9999
// is no line of the document. A transcript.vid in the package has the same effect. The save itself
// still succeeds in both cases.
TEST_F(ImportWizardTvxTest, NoVideoFileWhenAVideosLineIsUnknownOrThePackageHasItsOwnList) {
    struct Case {
        const char* name;
        Files files;
    };
    const Case cases[] = {
        {"unknown line",
         {{"transcript.xml", tvxXml(videoDocument({video("a.mpg", 105), video("lost.mpg", 9999)}))}}},
        {"own list",
         {{"transcript.xml", tvxXml(videoDocument({video("a.mpg", 105)}))}, {"transcript.vid", "videos"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wizard = makeWizard();
        ASSERT_EQ(setUp(*wizard, package("video.tvx", c.files)), 1);
        CTxImportData& transcript = wizard->m_ImportData[1];
        ASSERT_EQ(wizard->SaveTranscript(transcript), 1);
        EXPECT_TRUE(transcript.m_sVideoFile.empty());
        // Asking for the export directly gives an empty path too, so the missing file isn't just a
        // matter of when it is written.
        EXPECT_EQ(wizard->ExportTvxVideoXML(transcript), "");
    }
}

// The package's own container ----------------------------------------------------------------

TEST_F(ImportWizardTvxTest, APackagesOwnContainerIsWhatIsSavedAgainAndAgain) {
    // The container: a text transcript read and finished by another wizard.
    std::string container;
    {
        auto maker = makeWizard();
        importtest::TextTranscriptLayout layout;
        layout.pages = 2;
        // Marks the lines with a word the sample XML isn't expected to contain, so that the saved
        // text shows which source it came from.
        layout.text = [](int page, int line) {
            return "CONTAINER " + std::to_string(page) + "/" + std::to_string(line);
        };
        importtest::WriteTextTranscript(dir / "container.txt", layout);
        CTxImportData r;
        r.m_sInputFile = (dir / "container.txt").string();
        // ReadOneTranscript is called directly here, without the pages, so the layout is set by
        // hand before it.
        maker->m_nFirstPage = 1;
        maker->m_nLinesPerPage = 25;
        bool notify = false;
        ASSERT_EQ(maker->ReadOneTranscript(r, notify, false), 1);
        CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
        CTXAuxData aux;
        const std::string ptx = (dir / "scriv.ptx").string();
        // Turns the raw transcript that the read produced into a finished container file. It must
        // run while the maker's raw file is still there, hence inside this block.
        ASSERT_TRUE(raw.FinalizeTranscript(maker->m_strRawTranscript.c_str(), ptx.c_str(), {}, aux));
        // Kept as bytes, so the container can be packed like any other file after the maker is
        // gone.
        container = testsupport::readFile(ptx);
    }
    for (const bool withContainer : {true, false}) {
        SCOPED_TRACE(withContainer);
        Files files = {{"transcript.xml", tvxXml()}};
        if (withContainer) files.emplace_back("scriv.ptx", container);
        // An update: the reader saves at once, the run's end saves again; the container is
        // there for the second save too.
        auto wizard = makeWizard(2);
        ASSERT_EQ(setUp(*wizard, package("own.tvx", files)), 1);
        CTxImportData& transcript = wizard->m_ImportData[1];
        // The first pass checks what the set-up has already saved, without a call of its own; the
        // second saves explicitly and checks again.
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save);
            if (save == 1) {
                ASSERT_EQ(wizard->SaveTranscript(transcript), 1);
            }
            const std::vector<std::string> texts = textsOfFirstPage(transcript.m_sSavedFile);
            // any_of is false for an empty list, so without this check a transcript that failed to
            // open would pass the round without a container.
            ASSERT_FALSE(texts.empty());
            const bool fromContainer = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
                return t.find("CONTAINER") != std::string::npos;
            });
            EXPECT_EQ(fromContainer, withContainer);
        }
    }
}

// The whole road: a package named on the command line is read, saved and handed to the host.
TEST_F(ImportWizardTvxTest, APackageOnTheCommandLineReachesTheHostSavedWithItsVideoAndExhibits) {
    // Keeps a copy of the records and asks about their files during the callback, so the answers
    // hold for the moment of handing over, whatever the wizard does with its files later.
    struct RecordingHost : Host {
        std::vector<CTxImportData> received;
        std::vector<bool> savedThere, videoThere;
        int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
            received = records;
            for (const CTxImportData& r : records) {
                savedThere.push_back(!r.m_sSavedFile.empty() && fs::exists(r.m_sSavedFile));
                videoThere.push_back(!r.m_sVideoFile.empty() && fs::exists(r.m_sVideoFile));
            }
            return 1;
        }
    } recording;
    const std::string path = package(
        "road.tvx", {{"transcript.xml", tvxXml(videoDocument({video("a.mpg", 105)}))}, {"ex1.pdf", "%PDF"}});
    // Built by hand and not by makeWizard, because it needs the recording host and must have its
    // early finish flag and command line file set before create.
    auto wizard = std::make_unique<impora::CTZTxImportWiz>(nullptr, &recording, nullptr, nullptr, nullptr, 0,
                                                           "Viewer", 1, 0, "", nullptr);
    wizard->m_bFinishEarly = true;
    wizard->SetCmdFile(path.c_str());
    wizard->ReplacePages(nullptr);
    ASSERT_TRUE(wizard->create());
    // The import runs from the event loop. At most twenty rounds are given, so a wizard that
    // doesn't finish fails at the next check instead of hanging.
    for (int i = 0; i < 20 && recording.received.empty(); ++i) ui::processEvents();
    // The package, its transcript and the one exhibit, in that order. The check also guards the
    // indexes used below.
    ASSERT_EQ(recording.received.size(), 3u);
    EXPECT_EQ(recording.received[0].m_eType, CTxImportData::eTxTvxPackage);
    EXPECT_EQ(recording.received[1].m_eType, CTxImportData::eTxTvxXml);
    EXPECT_EQ(recording.received[2].m_sFileName, "ex1.pdf");
    EXPECT_TRUE(recording.savedThere[1]);
    EXPECT_TRUE(recording.videoThere[1]);
    EXPECT_EQ(recording.received[1].m_VideoSync.at("a.mpg").m_sStartTime, "10:00:59");
}

TEST_F(ImportWizardTvxTest, APackageChosenAfterAnotherFindsNothingOfTheOther) {
    auto wizard = makeWizard();
    ASSERT_EQ(
        setUp(*wizard, package("first.tvx", {{"transcript.xml", tvxXml(videoDocument({video("a.mpg", 105)}))},
                                             {"first.pdf", "%PDF"}})),
        1);
    ASSERT_EQ(wizard->m_ImportData.size(), 3u);
    // Copied out now, since the next set-up replaces the records this path comes from.
    const std::string firstFolder = fs::path(wizard->m_ImportData[1].m_sInputFile).parent_path().string();
    // Back to the input page and another package, without a clean-up between.
    ASSERT_EQ(setUp(*wizard, package("second.tvx",
                                     {{"transcript.txt", textTranscript(2, 25)}, {"second.pdf", "%PDF"}})),
              1);
    const std::vector<CTxImportData>& records = wizard->m_ImportData;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].m_eType, CTxImportData::eTxAscii);
    EXPECT_EQ(records[2].m_sFileName, "second.pdf");
    EXPECT_EQ(wizard->m_TvxExhibits.count("first"), 0u);
    EXPECT_EQ(wizard->m_TvxExhibits.count("second"), 1u);
    // The second package is a plain text without videos, so a point left here could only come from
    // the first.
    EXPECT_TRUE(wizard->m_TvxVideoPoints.empty());
    // The second set-up also removes the folder the first package was extracted to, so paths taken
    // from the earlier records are no longer valid after it.
    EXPECT_FALSE(fs::exists(firstFolder));
}
