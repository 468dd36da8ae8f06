#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/TxStructureParser.h"
#include "importlib/readers/ptf/PtfToScxConverter.h"
#include "importlib/readers/ptf/tests/support/PtfGen.h"
#include "importlib/tests/support/TranscriptReadBack.h"
#include "platform/msgbox/MessageBox.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

using ptftest::PtfDocument;
using ptftest::PtfTextLine;

namespace {

using importtest::ReadPage;

// Finishes a converted body into a transcript and reads every page back.
std::vector<ReadPage> ReadBack(const std::string& body) {
    // The argument is the path of the converter's output file, not its contents.
    return importtest::FinalizeAndReadBack(body);
}

// Records the boxes shown instead of showing them.
struct RecordingSink : plat::msgbox::Sink {
    std::vector<std::string> shown;
    // Answers as if the user pressed OK. Only the text is kept, so the caption and the flags go
    // unchecked.
    int show(const std::string& text, const std::string&, unsigned) override {
        shown.push_back(text);
        return plat::msgbox::IDOK;
    }
};

// A progress owner that cancels after a number of updates (never when negative).
struct ProgressOwner : IImportReaderUi {
    int cancelAfter = -1;
    int updates = 0;
    std::string caption;
    bool enabled = true, destroyed = false;
    // Returns the state before the call, so a second disable in a row returns false.
    bool DisableOwner() override {
        const bool was = enabled;
        enabled = false;
        return was;
    }
    void EnableOwner() override { enabled = true; }
    bool CreateProgress() override { return true; }
    void SetProgressInfo(const std::string&, int, int) override {}
    void SetProgressCaption(const std::string& text) override { caption = text; }
    void ShowProgressDialog() override {}
    bool ShowProgress(int, int, int, int, CProgressPhases&) override {
        ++updates;
        // The count is raised before the comparison, so with cancelAfter at 20 the first 20
        // updates return true and the 21st returns false. A negative value short-circuits to true.
        return cancelAfter < 0 || updates <= cancelAfter;
    }
    void DestroyProgress() override { destroyed = true; }
    bool AskQuery(int, const std::string&, int, int&) override { return true; }
};

// Keeps the exact XML text handed to LoadDefinitions so that a test can compare it byte for byte;
// the other members return success or empty results and record nothing.
struct CustomProperties : ICustPropDefCollection {
    std::vector<std::string> loaded;
    bool LoadDefinitions(const char* xmlText) override {
        loaded.emplace_back(xmlText);
        return true;
    }
    bool CheckCustomProperties(XMLDoc&, CXmlNode&) override { return true; }
    std::vector<SDefinition> GetDefinitions() override { return {}; }
    std::vector<SMessage> StoreValue(CDataImportData&, unsigned long, const char*, const char*) override {
        return {};
    }
};

// Records what the reader hands to structure recognition.
struct RecordingRecogniser : CTxStructureParser {
    explicit RecordingRecogniser(CStructureRecipient* recipient) : CTxStructureParser(recipient) {}
    std::vector<int> lineNumbers;
    std::vector<int> pagesEnded;
    // Only the line number is kept; the tokens and the remaining arguments are not checked by
    // these tests.
    bool FeedLine(int lineNumber, const STxToken*, int, int, int) override {
        lineNumbers.push_back(lineNumber);
        return true;
    }
    void EndPage(int pageIndex) override { pagesEnded.push_back(pageIndex); }
};

// Gives a test its own directory, message sink and conversion targets. GoogleTest builds a new
// fixture object per test, but several Convert calls inside one test share the same data and
// lineMap, so those rely on being reset between conversions.
class PtfToScxConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The converter is itself a CKvoSettings, so this key must be in place before one is
        // constructed; it keeps test settings under a key of their own.
        SetKvoSettingsKey("SOFTWARE\\Tessaly\\PtfReaderTest");
        dir = testsupport::makeTempDir("ptf");
        // The error state lives outside the fixture, so an error left by an earlier test could
        // otherwise be taken for one raised here.
        XErrClearError();
        // The sink is a member and dies with the fixture. The previous one is saved so that
        // TearDown can put it back before the installed pointer dangles.
        previousSink = plat::msgbox::setSink(&sink);
    }
    void TearDown() override {
        plat::msgbox::setSink(previousSink);
        SetKvoSettingsKey("");
    }

    // The name is fixed, so a second conversion in a test overwrites the first input, and a test
    // can predict the path that appears in an error message.
    std::string Input(const std::string& bytes) {
        const auto path = dir / "in.ptf";
        testsupport::writeFile(path, bytes);
        return path.string();
    }
    std::string Output() const { return (dir / "out.body").string(); }

    // Converts the bytes with fresh targets; the result of Convert.
    bool Convert(const std::string& bytes, IImportReaderUi* owner = nullptr,
                 CTxStructureParser* recogniser = nullptr) {
        // An output left by an earlier conversion would spoil the checks that a failed one leaves
        // no file. Removing a file that does not exist is not an error.
        std::filesystem::remove(Output());
        aux = std::make_unique<CTXAuxData>();
        // The map belongs to the fixture and outlives each converter, so entries of an earlier
        // conversion would mix with the new ones.
        lineMap.clear();
        converter = std::make_unique<CPtfToScxConverter>(aux.get(), &data, recogniser);
        converter->SetInputFile(Input(bytes));
        converter->SetOutputFile(Output());
        converter->SetLineMap(&lineMap);
        converter->SetProgressOwner(owner, 0);
        return converter->Convert();
    }

    std::filesystem::path dir;
    RecordingSink sink;
    plat::msgbox::Sink* previousSink = nullptr;
    std::unique_ptr<CTXAuxData> aux;
    CPtfData data;
    CPtfToScxConverter::LineMap lineMap;
    // Declared last so that it is destroyed first, while the aux data, the record and the line map
    // it was given pointers to still exist.
    std::unique_ptr<CPtfToScxConverter> converter;
};

}  // namespace

TEST_F(PtfToScxConverterTest, PagesFollowTheVersion) {
    // Before version 1.3 a page closes once it is longer than the page length (the pending line
    // makes one more); from 1.3 only page breaks and the end of the text close pages.
    struct Row {
        const char* version;
        int lines;
        int breakEvery;
        std::vector<int> pageSizes;
    } const rows[] = {
        {"1.2", 60, 0, {26, 26, 8}},
        {"1.2", 30, 10, {10, 10, 10}},
        {"1.3", 60, 0, {60}},
        {"1.3", 60, 7, {7, 7, 7, 7, 7, 7, 7, 7, 4}},
    };
    // Without breaks, 60 lines of version 1.2 split as 26 + 26 + 8, while version 1.3 keeps them
    // on one page. A break after every 7 lines gives eight pages of 7, which is 56 lines, and a
    // last page of 4. Thirty lines broken every 10 give three pages and no empty fourth.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.version) + " " + std::to_string(row.breakEvery));
        PtfDocument doc;
        doc.version = row.version;
        doc.firstPage = 5;
        doc.text = ptftest::NumberedLines(row.lines, row.breakEvery);
        ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
        const auto pages = ReadBack(Output());
        // Must stop the test on a mismatch, because the loop below indexes pageSizes by page.
        ASSERT_EQ(pages.size(), row.pageSizes.size());
        EXPECT_EQ(converter->GetPageCount(), static_cast<int>(pages.size()));
        // Runs on across pages, so a line lost or doubled at a page boundary shifts the expected
        // text of those after it. It ends one past the last line, hence the check against
        // row.lines + 1.
        int n = 1;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].number, 5 + static_cast<int>(p));
            ASSERT_EQ(pages[p].lines.size(), static_cast<std::size_t>(row.pageSizes[p]));
            for (std::size_t l = 0; l < pages[p].lines.size(); ++l, ++n) {
                // Line numbers are slots on the page, not the names in the file.
                EXPECT_EQ(pages[p].lines[l].first, static_cast<int>(l) + 1);
                EXPECT_EQ(pages[p].lines[l].second, "Line " + std::to_string(n) + " of the text");
            }
        }
        EXPECT_EQ(n, row.lines + 1);
    }
}

TEST_F(PtfToScxConverterTest, CrLfInputReadsAsLf) {
    PtfDocument doc;
    doc.title = "Smith v. Jones";
    doc.comments = "Taken at the courthouse";
    doc.lineTimestamps = "10:00:01,10:00:02,10:00:03";
    doc.text = ptftest::NumberedLines(40, 0);
    doc.sections = "begin=ActiveIssues\n7=Damages\nend=ActiveIssues\n";
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
    const auto lfPages = ReadBack(Output());
    // Taken as copies, because the second Convert replaces the aux data and clears the line map.
    const std::string lfTitle = aux->m_strTxTitle, lfNote = aux->m_strDocLevelNote;
    const auto lfMap = lineMap;

    // The sections text carries its own line ends, so it has to be rewritten together with eol to
    // make the whole input CR LF.
    doc.eol = "\r\n";
    doc.sections = "begin=ActiveIssues\r\n7=Damages\r\nend=ActiveIssues\r\n";
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
    const auto crlfPages = ReadBack(Output());
    ASSERT_EQ(crlfPages.size(), lfPages.size());
    // Forty lines without breaks close the first page at 26 and leave 14 for the second.
    ASSERT_EQ(crlfPages.size(), 2u);
    for (std::size_t p = 0; p < lfPages.size(); ++p) {
        EXPECT_EQ(crlfPages[p].lines, lfPages[p].lines);
        EXPECT_EQ(crlfPages[p].labels, lfPages[p].labels);
    }
    // The timestamp list is indexed by text line from 0, so entry 1 belongs to the second line.
    EXPECT_EQ(crlfPages[0].labels[1], "10:00:02");
    EXPECT_EQ(crlfPages[0].lines[0].second, "Line 1 of the text");
    EXPECT_EQ(aux->m_strTxTitle, lfTitle);
    // The stored note ends in CR LF for the LF input too, as the comparison with lfNote shows: the
    // line end is the reader's own and not the file's.
    EXPECT_EQ(aux->m_strDocLevelNote, "Taken at the courthouse\r\n");
    EXPECT_EQ(aux->m_strDocLevelNote, lfNote);
    EXPECT_EQ(lineMap, lfMap);
    ASSERT_EQ(data.m_ActiveIssues.size(), 1u);
    EXPECT_EQ(data.m_ActiveIssues[0].m_sName, "Damages");
}

// The accepted rows show how the keyword decides. An unknown section is skipped up to the end line
// of its own name, so the inner "end=Text" does not close it. After "begin=attach" the reading is
// over, so the following "end=Text", an error at top level, does no harm. "begin=datetime" is
// skipped like an unknown section, whereas "begin=note" is refused.
TEST_F(PtfToScxConverterTest, ParseErrorsEndTheConversionPromptly) {
    // A valid head, so that a row starting with it can fail only through what follows.
    const std::string head = "begin=Head\ntype=ptf\nversion=1.2\nend=Head\n";
    struct Row {
        const char* name;
        std::string text;
        bool converts;
    } const rows[] = {
        {"begin=begin", head + "begin=begin\n1=a\nend=begin\n", false},
        {"begin=end", head + "begin=end\n1=a\nend=end\n", false},
        {"top-level end", head + "end=Text\n", false},
        {"top-level key", head + "pagelen=25\n", false},
        {"section named after a key", head + "begin=note\nend=note\n", false},
        {"other type", "begin=Head\ntype=doc\nend=Head\n", false},
        {"closed by another name", "begin=Head\ntype=ptf\nend=CaseInfo\n", false},
        {"text without its end", head + "begin=Text\n1=a\n", false},
        {"other fmt", head + "begin=Text\n1=a\nfmt=xx\nend=Text\n", false},
        {"unknown section skipped whole", head + "begin=Other\npagelen=3\nend=Text\nend=Other\n", true},
        {"unknown key ignored", head + "colour=blue\n", true},
        {"list-key section ends the reading", head + "begin=attach\nend=Text\nfmt=pb\n", true},
        {"section named after a date line skipped", head + "begin=datetime\nend=Text\nend=datetime\n", true},
        {"empty file", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XErrClearError();
        // An owner is needed for the box checks, since without one the converter shows no error at
        // all.
        ProgressOwner owner;
        sink.shown.clear();
        EXPECT_EQ(Convert(row.text, &owner), row.converts);
        if (row.converts) {
            EXPECT_TRUE(sink.shown.empty());
            // These inputs have no text lines, so the conversion succeeds with an output that
            // holds no pages.
            EXPECT_TRUE(ReadBack(Output()).empty());
            continue;
        }
        EXPECT_STREQ(XErrGetErrorName(), "XERR_PTFPARSE");
        ASSERT_EQ(sink.shown.size(), 1u);
        // The double space is part of the expected message.
        EXPECT_EQ(sink.shown[0], "Problem XERR_PTFPARSE  occurred.");
        EXPECT_FALSE(std::filesystem::exists(Output()));
        // The owner must be enabled again on the failure path too, or the user would be left with
        // a window that takes no input.
        EXPECT_TRUE(owner.enabled);
    }
}

TEST_F(PtfToScxConverterTest, LineNamesJoinContinuationsAndPlaceAnnotations) {
    PtfDocument doc;
    // The final comma ends the entry "3" and adds no fifth one, so there are four entries for the
    // four text lines. The empty third entry marks "third" as a continuation of "second". The keys
    // in the text are all 9, which shows that the list takes precedence over them.
    doc.lineNames = "1,2,,3,";
    doc.text = {{"9", "first\n"}, {"9", "second\n"}, {"9", "third\n"}, {"9", "fourth\n"}};
    // Takes the trailing newline off again, so the lines reach MakePtf as plain text.
    for (auto& t : doc.text) t.text.pop_back();
    // Positions name text lines by absolute index from 0, before continuations are joined: index 2
    // is "third" and index 3 is "fourth". Index 1, used by the quick mark, is "second".
    doc.sections =
        "begin=Annotations\n"
        "begin=anno\npos=2 4 3 1\nissues=4 9\nend=anno\n"
        "quick=1 i=6\n"
        "end=Annotations\n";
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
    const auto pages = ReadBack(Output());
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "first"}, {2, "second\nthird"}, {3, "fourth"}};
    EXPECT_EQ(pages[0].lines, expected);

    // The last piece of a line is its key in the map; the first piece of a continued line has none.
    const CPtfToScxConverter::LineMap map = {{0, 1}, {2, 2}, {3, 3}};
    // Everything is on page index 0, so a value of page × 256 + line is just the slot. Slot 3 on
    // page index 1 would be 259.
    EXPECT_EQ(lineMap, map);

    ASSERT_EQ(data.m_Annotations.size(), 2u);
    const _annotationElement& anno = *data.m_Annotations[0];
    EXPECT_EQ(anno.m_nStartLine, 2);
    EXPECT_EQ(anno.m_nStartChar, 4 + 7);  // after "second\n"
    EXPECT_EQ(anno.m_nEndLine, 3);
    EXPECT_EQ(anno.m_nEndChar, 1);
    EXPECT_EQ(anno.m_Issues, (std::vector<std::int32_t>{4, 9}));
    // The anno gives no datetime line. The same value stands for the impossible date 30 February
    // in the case data test.
    EXPECT_EQ(anno.m_nDateStatus, 1);
    const _annotationElement& quick = *data.m_Annotations[1];
    EXPECT_EQ(quick.m_bQuickMark, 1);
    EXPECT_EQ(quick.m_nStartLine, 2);
    EXPECT_EQ(quick.m_Issues, (std::vector<std::int32_t>{6}));
}

// A repeated name joins lines just as an empty one does. The keys 1, 2 and 3 in the text differ,
// but with a name list they do not keep the lines apart.
TEST_F(PtfToScxConverterTest, SameLineNameTwiceIsOneLine) {
    PtfDocument doc;
    doc.lineNames = "4,4,5";
    doc.text = {{"1", "a"}, {"2", "b"}, {"3", "c"}};
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
    const auto pages = ReadBack(Output());
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::pair<int, std::string>> expected = {{1, "a\nb"}, {2, "c"}};
    EXPECT_EQ(pages[0].lines, expected);
}

TEST_F(PtfToScxConverterTest, PageNamesFallBackToTheRunningNumber) {
    PtfDocument doc;
    doc.version = "1.3";
    doc.firstPage = 10;
    doc.pageNames = "3,0,,x,20";
    doc.text = ptftest::NumberedLines(12, 2);
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
    const auto pages = ReadBack(Output());
    ASSERT_EQ(pages.size(), 6u);
    // Names 3 and 20 are used as given. The entries 0, empty and x are not numbers above 0, so
    // page indexes 1 to 3 take 10 + index, giving 11, 12 and 13. Index 5 lies past the list and
    // gets 15: the running number advances on named pages as well.
    const int expected[] = {3, 11, 12, 13, 20, 15};
    for (int p = 0; p < 6; ++p) EXPECT_EQ(pages[p].number, expected[p]) << p;
}

TEST_F(PtfToScxConverterTest, MissingVersionAndPageLengthUseDefaults) {
    PtfDocument doc;
    // Resetting a field leaves its key out of the file. The reader's default version is 1.2, below
    // 1.3, so the default length of 25 still closes the first page at 26 lines and the other 4 go
    // to a second page.
    doc.version.reset();
    doc.firstPage.reset();
    doc.pageLength.reset();
    doc.text = ptftest::NumberedLines(30);
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
    const auto pages = ReadBack(Output());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].number, 1);
    EXPECT_EQ(pages[0].lines.size(), 26u);
    EXPECT_EQ(converter->GetFirstPage(), 1);
    EXPECT_EQ(converter->GetPageLength(), 25);
}

TEST_F(PtfToScxConverterTest, TranscriptInformationIsCutToItsRooms) {
    PtfDocument doc;
    doc.title = std::string(300, 't');
    doc.comments = std::string(5000, 'c');
    doc.dateTime = "2014 3 5 14 30 59";
    doc.text = ptftest::NumberedLines(3);
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
    EXPECT_EQ(aux->m_strTxTitle, std::string(254, 't'));
    EXPECT_EQ(aux->m_strDocLevelNote, std::string(3999, 'c'));
    // The date is packed as year, month and day in one number: 2014 × 65536 + 3 × 256 + 5 =
    // 131990277. The time packs hour and minute, 14 × 256 + 30 = 3614, and the 59 seconds are
    // dropped.
    EXPECT_EQ(aux->m_dwTxDate, 2014u * 65536 + 3 * 256 + 5);
    EXPECT_EQ(aux->m_wTxCode, 14 * 256 + 30);

    // A title of 255 characters is kept whole, while the longer one above was cut to 254, one less
    // than the room. The two cases have to be tested apart.
    doc.title = std::string(255, 't');
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
    EXPECT_EQ(aux->m_strTxTitle, std::string(255, 't'));
}

TEST_F(PtfToScxConverterTest, CaseDataSectionsFillTheRecord) {
    CustomProperties properties;
    // The converter's constructor resets the record, and the definitions are expected to arrive
    // all the same, so that reset must leave this pointer in place.
    data.m_pCustPropDefs = &properties;
    PtfDocument doc;
    doc.text = ptftest::NumberedLines(3);
    doc.sections =
        "begin=TranscriptInfo\n"
        "begin=DocLevelIssues\nx=Liability\ny=Damages\nend=DocLevelIssues\n"
        "begin=comments\nc=not copied once document-level data was read\nend=comments\n"
        "begin=DocLevelNotes\nname=Reviewer\ndatetime=2014 2 30 9 0 0\ndatetime=2014 3 1 9 15 0\n"
        "begin=Text\na=one\nb=two\nend=Text\nend=DocLevelNotes\n"
        "end=TranscriptInfo\n"
        "begin=ActiveIssues\n"
        "begin=IssueNumbering\n7=A.1\n7=A.2\nname=bad\nend=IssueNumbering\n"
        "begin=IssueColor\n7=255\n8=0\nend=IssueColor\n"
        "7=Damages\n8=Liability\nbegin=Nested\n9=ignored\nend=Nested\n"
        "end=ActiveIssues\n"
        "begin=Annotations\n"
        "begin=anno\npos=0 1 0 5\nattach=exhibit.pdf\nvideo=\n"
        "begin=note\nn=first line\nn=second line\nend=note\nend=anno\n"
        "begin=anno\nvideo=-1 -1 -1 -1\nend=anno\n"
        "begin=anno\nvideo=2 3000 2 9000\nend=anno\n"
        "end=Annotations\n"
        "begin=DesignationTypes\nbegin=designationtype\ntype=3 255 2 4\ndesignationtypename=Plaintiff\n"
        "end=designationtype\nend=DesignationTypes\n"
        "begin=Designations\nbegin=designation\ntype=3\npos=100 200 101 201\n"
        "begin=designationvideo\ndesignationvideopos=1 10 1 20\nend=designationvideo\n"
        "begin=note\nn=why\nend=note\nend=designation\nend=Designations\n"
        "begin=keyfacts\nbegin=keyfact\ntitle=Contract signed\nid=12\nend=keyfact\nend=keyfacts\n"
        "begin=XML\n<?xml version=\"1.0\"?>\n<CustomPropDefinitions>\n<Def/>\n</CustomPropDefinitions>\n"
        "end=XML\n";
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));

    // Only the values count, in file order; the keys x and y are dropped.
    EXPECT_EQ(data.m_DocLevelIssues, (std::vector<std::string>{"Liability", "Damages"}));
    EXPECT_EQ(aux->m_strDocLevelNote, "");
    ASSERT_EQ(data.m_DocLevelNotes.size(), 1u);
    const docLeveItemNote& note = data.m_DocLevelNotes[0];
    EXPECT_EQ(note.m_sAuthor, "Reviewer");
    // Lines are joined with CR LF, but the last ends in a bare LF. An annotation's note differs:
    // there the last line ends in CR LF as well.
    EXPECT_EQ(note.m_sText, "one\r\ntwo\n");
    EXPECT_EQ(note.m_nCreatedStatus, 1);  // 30 February
    EXPECT_EQ(note.m_nModifiedStatus, 0);
    // The first datetime line is the creation and the second the modification. Dates are days
    // since 30 December 1899, which makes 1 March 2014 day 41699, and 9:15 is 9.25 of 24 hours.
    // The tolerance is under a tenth of a second.
    EXPECT_NEAR(note.m_dtModified, 41699.0 + 9.25 / 24, 1e-6);

    // The entry inside the nested section must not become a third issue.
    ASSERT_EQ(data.m_ActiveIssues.size(), 2u);
    EXPECT_EQ(data.m_ActiveIssues[0].m_nNumber, 7u);
    // Number 7 is given twice and the first value stays. The line "name=bad" has no issue number
    // for a key and is passed over.
    EXPECT_EQ(data.m_ActiveIssues[0].m_sNumbering, "A.1");
    EXPECT_EQ(data.m_ActiveIssues[0].m_sColor, "255");
    EXPECT_EQ(data.m_ActiveIssues[1].m_sName, "Liability");
    // Colours are kept as text, so a given 0 stays distinct from a missing value, which would be
    // empty like the numbering below.
    EXPECT_EQ(data.m_ActiveIssues[1].m_sColor, "0");
    EXPECT_EQ(data.m_ActiveIssues[1].m_sNumbering, "");

    ASSERT_EQ(data.m_Annotations.size(), 3u);
    const _annotationElement& first = *data.m_Annotations[0];
    EXPECT_EQ(first.m_sNote, "first line\r\nsecond line\r\n");
    EXPECT_EQ(first.m_sAttachment, "exhibit.pdf");
    // An empty video line still marks the annotation as having video, with -1 as source and 1 as
    // position. Four values of -1, as in the second annotation, mean no video.
    EXPECT_EQ(first.m_bHasVideo, 1);
    EXPECT_EQ(first.m_nBeginSource, -1);
    EXPECT_EQ(first.m_nBeginPosition, 1);
    EXPECT_EQ(data.m_Annotations[1]->m_bHasVideo, 0);
    EXPECT_EQ(data.m_Annotations[2]->m_nEndPosition, 9000);
    // The line is kept as text besides being split into its numbers.
    EXPECT_EQ(data.m_Annotations[2]->m_sVideo, "2 3000 2 9000");

    ASSERT_EQ(data.m_DesignationTypes.size(), 1u);
    // The line "type=3 255 2 4" gives the colour, pattern and order after the type number, which
    // the designation below refers to with its own "type=3".
    EXPECT_EQ(data.m_DesignationTypes[0].m_nColor, 255);
    EXPECT_EQ(data.m_DesignationTypes[0].m_nPattern, 2);
    EXPECT_EQ(data.m_DesignationTypes[0].m_nOrder, 4);
    EXPECT_EQ(data.m_DesignationTypes[0].m_sName, "Plaintiff");
    ASSERT_EQ(data.m_Designations.size(), 1u);
    EXPECT_EQ(data.m_Designations[0].m_nTypeId, 3);
    EXPECT_EQ(data.m_Designations[0].m_nDisplayEnd, 201);
    EXPECT_EQ(data.m_Designations[0].m_nVideoEndPosition, 20);
    EXPECT_EQ(data.m_Designations[0].m_sNotes, "why\r\n");
    ASSERT_EQ(data.m_KeyFacts.size(), 1u);
    EXPECT_EQ(data.m_KeyFacts[0].m_nId, 12);
    EXPECT_EQ(data.m_KeyFacts[0].m_sTitle, "Contract signed");

    ASSERT_EQ(properties.loaded.size(), 1u);
    // The XML declaration line is dropped, because XML allows it only at the very start of a
    // document and the text is wrapped in an XML element here.
    EXPECT_EQ(properties.loaded[0],
              "<XML>\r\n<CustomPropDefinitions>\n<Def/>\n</CustomPropDefinitions>\n</XML>");
}

TEST_F(PtfToScxConverterTest, CancelEndsWithoutShowingTheError) {
    PtfDocument doc;
    doc.text = ptftest::NumberedLines(100);
    ProgressOwner owner;
    // The input has to cause more than 20 progress updates, or the conversion would finish without
    // a cancel.
    owner.cancelAfter = 20;
    EXPECT_FALSE(Convert(ptftest::MakePtf(doc), &owner));
    EXPECT_TRUE(converter->WasCancelled());
    // An owner is present, so it is the cancel that keeps the box away.
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(Output()));
    EXPECT_TRUE(owner.destroyed);
    EXPECT_TRUE(owner.enabled);
    EXPECT_EQ(owner.caption, "Reading Ptf File");
}

TEST_F(PtfToScxConverterTest, PagesGoToStructureRecognition) {
    CStructureRecipient recipient;
    RecordingRecogniser recogniser(&recipient);
    PtfDocument doc;
    doc.version = "1.3";
    doc.text = ptftest::NumberedLines(5, 3);
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc), nullptr, &recogniser));
    // Five lines with a break after the third make pages of 3 and 2. Line numbers restart on each
    // page, and the last page is ended although no break follows it.
    EXPECT_EQ(recogniser.lineNumbers, (std::vector<int>{1, 2, 3, 1, 2}));
    EXPECT_EQ(recogniser.pagesEnded, (std::vector<int>{0, 1}));
    long dos = -1;
    // Both the variable and the default are -1, so a 0 can only come from a stored setting.
    converter->ReadLong("AssumeDOSASCII", dos, -1);
    EXPECT_EQ(dos, 0);
}

TEST_F(PtfToScxConverterTest, TheImportLogIsOpenedAndLeftAsItWas) {
    PtfDocument doc;
    doc.text = ptftest::NumberedLines(3);
    // Repeats the fixture's set-up because the log must be set between construction and Convert.
    // It sets no line map, so the reader also runs without one here.
    const auto convertWithLog = [&](const std::filesystem::path& log, IImportReaderUi* owner) {
        aux = std::make_unique<CTXAuxData>();
        converter = std::make_unique<CPtfToScxConverter>(aux.get(), &data, nullptr);
        converter->SetInputFile(Input(ptftest::MakePtf(doc)));
        converter->SetOutputFile(Output());
        converter->SetLogFile(true, log.string());
        converter->SetProgressOwner(owner, 0);
        return converter->Convert();
    };
    const auto log = dir / "import.log";
    testsupport::writeFile(log, "earlier entries\r\n");
    ASSERT_TRUE(convertWithLog(log, nullptr));
    // Compares the whole content, so the opening may neither truncate the log nor append to it.
    EXPECT_EQ(testsupport::readFile(log), "earlier entries\r\n");
    ASSERT_TRUE(convertWithLog(dir / "new.log", nullptr));
    EXPECT_TRUE(std::filesystem::exists(dir / "new.log"));

    // A log that cannot be opened is given up; the transcript is still read.
    ProgressOwner owner;
    XErrClearError();
    EXPECT_TRUE(convertWithLog(dir / "no such folder" / "import.log", &owner));
    // The owner is passed so that the failure can be shown. One box appears, yet the conversion
    // still succeeds.
    EXPECT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(ReadBack(Output()).size(), 1u);
}

TEST_F(PtfToScxConverterTest, CharacterPositionsAreHeldWhereContinuationShiftsCannotOverflow) {
    PtfDocument doc;
    doc.version = "1.3";
    // No line names are set, so the repeated key 1 makes "second" a continuation of "first".
    doc.text = {{"1", "first"}, {"1", "second"}};
    doc.sections = "begin=Annotations\nbegin=anno\npos=1 2147483647 1 7\nend=anno\nend=Annotations\n";
    ASSERT_TRUE(Convert(ptftest::MakePtf(doc)));
    ASSERT_EQ(data.m_Annotations.size(), 1u);
    // The position 2147483647 is held at 2^30 = 1073741824 before the 6 characters of "first" and
    // its newline are added, giving 1073741830. Adding 6 to the unheld value would overflow a
    // 32-bit integer. The end position is small and just becomes 13.
    EXPECT_EQ(data.m_Annotations[0]->m_nStartChar, (1 << 30) + 6);  // after "first\n"
    EXPECT_EQ(data.m_Annotations[0]->m_nEndChar, 7 + 6);
}

// A transcript holds 65,535 pages: a file of that many pages converts, one of a page more is
// refused with the message every reader gives, and nothing is left behind.
TEST_F(PtfToScxConverterTest, MorePagesThanATranscriptHoldsAreRefused) {
    for (const int pages : {65535, 65536}) {
        SCOPED_TRACE(pages);
        PtfDocument doc;
        doc.version = "1.3";
        doc.pageLength = 1;
        // One line per break makes the number of lines equal the number of pages, so the limit is
        // met exactly and then passed by one.
        doc.text = ptftest::NumberedLines(pages, 1);
        XErrClearError();
        const bool converted = Convert(ptftest::MakePtf(doc));
        if (pages == 65535) {
            EXPECT_TRUE(converted);
            EXPECT_EQ(converter->GetPageCount(), 65535);
            continue;
        }
        EXPECT_FALSE(converted);
        EXPECT_STREQ(XErrGetErrorName(), "XERR_TOOMANYPAGES");
        // No owner is given, so nothing is shown and the message is read from the error handler.
        // It names the input by its full path.
        EXPECT_EQ(XErrGetHandler().GetErrorMessage(),
                  "The file " + (dir / "in.ptf").string() +
                      " cannot be imported: it has more than 65535 pages, more than a transcript can hold.");
        EXPECT_FALSE(std::filesystem::exists(Output()));
    }
}
