/*
 * Tests the splitting of .trn files and the reading of annotations from them and from
 * transcript.xml. Inputs are built with the tvxgen generators, written to a temporary folder and
 * parsed; .trn input passes through PrepareTrnFiles first, while transcript.xml goes straight to
 * its reader. Failures arrive as thrown CVXException pointers, which ThrownBy turns into plain
 * values to compare. Some tests change TZ or TMPDIR, which act on the whole process, so they must
 * not share it with tests running at the same time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "foundation/files/XFileSys.h"
#include "importlib/api/PtfData.h"
#include "importlib/readers/tvx/TrnAnnotations.h"
#include "importlib/readers/tvx/tests/support/TvxGen.h"
#include "platform/text/Cp1252.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/TxOleDate.h"

using namespace tvxgen;

namespace {

// rfind with position 0 can only match at the start, which makes it a prefix test.
std::vector<std::string> TempFilesNamed(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolderPath()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().string());
    return names;
}

// The exception a parse throws: its text, type, source and line; empty when nothing is thrown.
struct Thrown {
    std::string error;
    // Stays -1 when nothing is thrown, so it cannot pass for the type 0 that the failure test
    // expects.
    int type = -1;
    std::string file;
    unsigned long line = 0;
};

// Catches only the kit's exception pointer; another exception passes through and fails the test.
Thrown ThrownBy(const std::function<void()>& call) {
    Thrown thrown;
    try {
        call();
    } catch (CVXException* e) {
        // The values are copied before Delete, after which the exception must not be used.
        thrown = {e->GetError(), e->GetType(), e->GetFilename(), e->GetLineNum()};
        e->Delete();
    }
    return thrown;
}

class TrnTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so every test writes into a folder made for
    // it.
    void SetUp() override { m_dir = testsupport::makeTempDir("trn"); }

    std::string Write(const std::string& name, const std::string& bytes) {
        testsupport::writeFile(m_dir / name, bytes);
        return (m_dir / name).string();
    }

    // The .trn through PrepareTrnFiles and the annotation reader.
    std::unique_ptr<CPtfData> Read(const TrnFile& file, std::string* description = nullptr) {
        std::string xml, text, error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(PrepareTrnFiles(Write("in.trn", makeTrnFile(file)), xml, text, error)) << error;
        CParseTrnAnnotations reader;
        std::string d;
        // Parse hands over a raw pointer; the unique_ptr takes ownership at once.
        std::unique_ptr<CPtfData> data(reader.Parse(xml, d));
        if (description) *description = d;
        return data;
    }

    std::filesystem::path m_dir;
};

// One input covers both outputs: CR LF line ends, markup characters in transcript and note, an
// empty note line and one that is too long for a single piece.
TEST_F(TrnTest, PrepareSplitsTextAndCorrectsMarkup) {
    TrnFile file;
    file.description = "Deposition of Ana";
    file.sourceLocation = "C:\\depo";
    file.transcriptLines = {"   1  Q. Your name?", "   2  A. Ana <Vesey> & Co."};
    TrnNote note;
    note.range = "1:2,1:3";
    // The 2,500 characters come out as 1,998 and 502, and only the second piece carries the line
    // end.
    note.textLines = {"Check <this> & \"that\"", "", std::string(2500, 'x')};
    file.notes = {note};
    file.crlf = true;
    std::string xml, text, error;
    ASSERT_TRUE(PrepareTrnFiles(Write("in.trn", makeTrnFile(file)), xml, text, error)) << error;
    EXPECT_EQ(xml.substr(xml.size() - 4), ".xml");
    EXPECT_EQ(text.substr(text.size() - 4), ".txt");
    EXPECT_EQ(std::filesystem::path(xml).filename().string().rfind("~sm", 0), 0u);

    // The transcript lines, without the opening line, CR dropped before LF.
    EXPECT_EQ(testsupport::readFile(text),
              "   1  Q. Your name?\n   2  A. Ana <Vesey> & Co.\n</Transcript>\n");
    const std::string corrected = testsupport::readFile(xml);
    EXPECT_NE(corrected.find("<Transcript_Info>\n"), std::string::npos);
    EXPECT_NE(corrected.find("</Transcript_Info>\n"), std::string::npos);
    EXPECT_NE(corrected.find("<Source_Loc>C:\\depo</Source_Loc>\n"), std::string::npos);
    // The transcript lines must go to the text file alone: their raw "<Vesey> &" would not be
    // well-formed in the XML.
    EXPECT_EQ(corrected.find("Your name"), std::string::npos);
    // Note lines escaped with their line end (an empty line still holds its line end); a line
    // beyond 1,998 characters comes in two pieces.
    EXPECT_NE(
        corrected.find("<Text>\n<Line>Check &lt;this&gt; &amp; &quot;that&quot;\n</Line>\n<Line>\n</Line>\n"
                       "<Line>" +
                       std::string(1998, 'x') + "</Line>\n<Line>" + std::string(502, 'x') +
                       "\n</Line>\n</Text>\n</Note>\n"),
        std::string::npos)
        << corrected;
    // The two files lie in the system's temporary folder, not in m_dir, and PrepareTrnFiles leaves
    // them to its caller.
    std::filesystem::remove(xml);
    std::filesystem::remove(text);
}

TEST_F(TrnTest, AnAccentedFileIsFoundByItsSystemName) {
    TrnFile file;
    file.transcriptLines = {"   1  Q. Your name?"};
    // The name is stored in UTF-8, with the accented letter as two bytes, while the call below
    // passes it in code page 1252, where it is one byte. The file is found only if the name is
    // converted on the way.
    Write("D\xc3\xa9position.trn", makeTrnFile(file));
    std::string xml, text, error;
    ASSERT_TRUE(PrepareTrnFiles(plat::text::utf8ToCp1252((m_dir / "D\xc3\xa9position.trn").string()), xml,
                                text, error))
        << error;
    EXPECT_EQ(testsupport::readFile(text), "   1  Q. Your name?\n</Transcript>\n");
    std::filesystem::remove(xml);
    std::filesystem::remove(text);
}

TEST_F(TrnTest, PrepareFailuresRemoveWhatWasMade) {
    // The listing is compared after each failure, so nothing else may create or remove "~sm" files
    // in that folder meanwhile.
    const auto before = TempFilesNamed("~sm");
    std::string xml, text, error;
    const std::string missing = (m_dir / "none.trn").string();
    EXPECT_FALSE(PrepareTrnFiles(missing, xml, text, error));
    EXPECT_EQ(error, "Unable to open input file: " + missing);
    EXPECT_EQ(TempFilesNamed("~sm"), before);

    // No temporary folder to make the files in.
    const std::string temp = std::getenv("TMPDIR");
    setenv("TMPDIR", (m_dir / "no-such-folder").c_str(), 1);
    // The input itself lies in m_dir and can be written, so only the making of the temporary files
    // can fail.
    const bool made = PrepareTrnFiles(Write("in.trn", "<x/>"), xml, text, error);
    // Put back before the checks, since TempFilesNamed has to list the real temporary folder
    // again.
    setenv("TMPDIR", temp.c_str(), 1);
    EXPECT_FALSE(made);
    EXPECT_EQ(error, "Unable to create temp file.");
    EXPECT_EQ(TempFilesNamed("~sm"), before);
}

// The first note gives its position as page and line, the second as a range; between them they
// share issue "B" and have dates on either side of daylight saving time.
TEST_F(TrnTest, AnnotationsWithRangesIssuesNotesAndDates) {
    // The zone is spelled out as a rule, five hours behind UTC with daylight time from March to
    // November, so the result depends neither on the machine's zone nor on its zone database.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    TrnFile file;
    file.description = "Deposition of Ana";
    TrnNote first;
    first.page = 12;
    first.pline = 5;
    first.issues = {"A", "B"};
    first.textLines = {"one", "", "two"};
    first.toe = "0";
    TrnNote second;
    second.range = "3:4,5:6";
    second.issues = {"B", "C"};
    second.textLines = {std::string(1500, 'n')};
    second.toe = "1000000000";
    file.notes = {first, second};
    std::string description;
    const auto data = Read(file, &description);
    // Unset before the first assertion that can leave the test, so that a failure does not pass
    // the zone on.
    unsetenv("TZ");
    tzset();
    ASSERT_TRUE(data);
    EXPECT_EQ(description, "Deposition of Ana");
    ASSERT_EQ(data->m_Annotations.size(), 2u);
    const _annotationElement& a = *data->m_Annotations[0];
    const _annotationElement& b = *data->m_Annotations[1];
    EXPECT_EQ((std::vector<int>{a.m_nStartPageIndex, a.m_nStartLine, a.m_nEndPageIndex, a.m_nEndLine,
                                a.m_nStartChar, a.m_nEndChar}),
              (std::vector<int>{12, 5, 12, 5, 0, 80}));
    EXPECT_EQ((std::vector<int>{b.m_nStartPageIndex, b.m_nStartLine, b.m_nEndPageIndex, b.m_nEndLine}),
              (std::vector<int>{3, 4, 5, 6}));
    // Issues are numbered from 0 as they first appear: A is 0, B is 1, and the second note reuses
    // 1 for B before C becomes 2. That makes three active issues, not four.
    EXPECT_EQ(a.m_Issues, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(b.m_Issues, (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(data->m_ActiveIssues.size(), 3u);
    EXPECT_EQ(data->m_ActiveIssues[2].m_sName, "C");
    EXPECT_EQ(data->m_ActiveIssues[2].m_nNumber, 2u);
    // Line ends kept; the two line feeds around the empty line become one CR LF.
    EXPECT_EQ(a.m_sNote, "one\r\ntwo\n");
    // A note is cut to 1,024 characters; 1,500 went in.
    EXPECT_EQ(b.m_sNote, std::string(1024, 'n'));
    // 0 seconds: 1 January 1970 00:00 UTC in New York's time.
    double epoch = 0, later = 0;
    ASSERT_TRUE(CTxOleDate::FromFields(1969, 12, 31, 19, 0, 0, epoch));
    // 1,000,000,000 seconds is 9 September 2001 01:46:40 UTC; daylight time is four hours behind,
    // hence 21:46:40 the evening before. The first date lies in winter and moves by five hours.
    ASSERT_TRUE(CTxOleDate::FromFields(2001, 9, 8, 21, 46, 40, later));
    EXPECT_EQ(a.m_nDateStatus, 0);
    EXPECT_DOUBLE_EQ(a.m_dtDateTime, epoch);
    EXPECT_DOUBLE_EQ(b.m_dtDateTime, later);
}

TEST_F(TrnTest, FailuresThrowTheKitException) {
    // The first two cases yield no document at all; the other three are well-formed but lack the
    // description or a note. The error text differs between the two groups.
    struct Case {
        const char* name;
        std::string xml;
        const char* error;
    } const cases[] = {
        {"missing file", "", "Error opening XML Annotation file"},
        {"not XML", "<a>", "Error opening XML Annotation file"},
        {"no description", "<r><Notes><Note/></Notes></r>", "Error parsing XML Annotation file"},
        {"no notes", "<r><Transcript_Description>d</Transcript_Description></r>",
         "Error parsing XML Annotation file"},
        {"empty notes", "<r><Transcript_Description>d</Transcript_Description><Notes/></r>",
         "Error parsing XML Annotation file"},
    };
    for (const Case& c : cases) {
        // The missing-file case ignores its empty XML and names a path that was not written.
        const std::string path =
            std::string(c.name) == "missing file" ? (m_dir / "none.xml").string() : Write("case.xml", c.xml);
        const Thrown thrown = ThrownBy([&] {
            CParseTrnAnnotations reader;
            std::string description;
            // Deletes the result should Parse return after all; the empty Thrown then fails the
            // checks below.
            delete reader.Parse(path, description);
        });
        EXPECT_EQ(thrown.error, c.error) << c.name;
        EXPECT_EQ(thrown.type, 0) << c.name;
        EXPECT_EQ(thrown.file, "ParseTrnAnnotations") << c.name;
        // Every case expects the same source name and line, whichever step failed.
        EXPECT_EQ(thrown.line, 54u) << c.name;
    }
}

class TrnLogTest : public devkittest::FreshLoggerTest {};

TEST_F(TrnLogTest, LogLinesOfANote) {
    // UTC makes the logged "1970-01-01 00:00:00" the same on every machine.
    setenv("TZ", "UTC0", 1);
    tzset();
    StartLogger(false, 0);
    TrnFile file;
    file.description = "d";
    TrnNote note;
    note.range = "1:2,1:3";
    note.author = "Ana";
    note.type = "Note";
    // The same issue twice, so that the first logs its creation and the second the lookup that
    // finds it.
    note.issues = {"A", "A"};
    note.textLines = {"x"};
    file.notes = {note};
    const auto path = testsupport::makeTempDir("trnlog") / "in.trn";
    testsupport::writeFile(path, makeTrnFile(file));
    std::string xml, text, error, description;
    ASSERT_TRUE(PrepareTrnFiles(path.string(), xml, text, error));
    CParseTrnAnnotations reader;
    std::unique_ptr<CPtfData> data(reader.Parse(xml, description));
    std::filesystem::remove(xml);
    std::filesystem::remove(text);
    unsetenv("TZ");
    tzset();
    const std::vector<std::string> messages = Messages();
    // Built after the parse because the first message contains the temporary name, known only
    // then.
    const std::vector<std::string> expected = {"Temporary file to hold corrected XML is '" + xml + "'",
                                               "Range: 1:2,1:3",
                                               "Author: Ana",
                                               "Chron: 0; 1970-01-01 00:00:00",
                                               "Type: Note",
                                               "create new issue in map: 0 <- A",
                                               "found Issue in map: 0 <- A"};
    // Each message is searched for on its own: other messages may stand between them, and their
    // order is not checked.
    for (const std::string& line : expected)
        EXPECT_NE(std::find(messages.begin(), messages.end(), line), messages.end()) << line;
}

class TvxAnnotationsTest : public TrnTest {
protected:
    // Hides the base fixture's Read: this format needs no preparation.
    std::unique_ptr<CPtfData> Read(const TvxDocument& document) {
        const std::string path = Write("transcript.xml", makeTvxTranscriptXml(document));
        CParseTzXmlAnnotations reader;
        // A preset value shows that this reader leaves the description untouched, unlike the .trn
        // reader, which fills it.
        std::string description = "kept";
        std::unique_ptr<CPtfData> data(reader.Parse(path, description));
        EXPECT_EQ(description, "kept");
        return data;
    }
};

TEST_F(TvxAnnotationsTest, PositionsIdsIssuesAndComments) {
    TvxDocument d = makeTvxSample(1, 3, 0);
    TvxAnno one;
    one.position = "7";
    one.issues = {"Damages", "Liability"};
    one.comment = "first\n\nsecond";
    TvxAnno four;
    four.position = "10 2 12 30";
    four.issues = {"Liability"};
    TvxAnno ids;
    ids.ids = std::vector<int>{7, 9, 1, 5};
    ids.comment = std::string(2000, 'c');
    d.annotations = {one, four, ids};
    const auto data = Read(d);
    ASSERT_EQ(data->m_Annotations.size(), 3u);
    const auto row = [](const _annotationElement& a) {
        return std::vector<int>{a.m_nStartAbsLine, a.m_nStartChar, a.m_nEndAbsLine, a.m_nEndChar};
    };
    EXPECT_EQ(row(*data->m_Annotations[0]), (std::vector<int>{6, 0, 6, 99}));
    EXPECT_EQ(row(*data->m_Annotations[1]), (std::vector<int>{9, 2, 11, 30}));
    EXPECT_EQ(row(*data->m_Annotations[2]), (std::vector<int>{7, 1, 9, 5}));
    EXPECT_EQ(data->m_Annotations[0]->m_Issues, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(data->m_Annotations[1]->m_Issues, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(data->m_Annotations[0]->m_sNote, "first\r\nsecond");
    EXPECT_EQ(data->m_Annotations[2]->m_sNote.size(), 1024u);
    // Entered under their absolute lines for the wizard's placement.
    EXPECT_EQ(data->m_ByStartLine.count(6), 1u);
    EXPECT_EQ(data->m_ByEndLine.count(11), 1u);
}

TEST_F(TvxAnnotationsTest, IssuesAttributeNeedsTheActiveIssueList) {
    TvxDocument d = makeTvxSample(1, 3, 0);
    TvxAnno anno;
    anno.position = "2";
    // The double blank checks that a run of blanks separates like a single one. The numbers are
    // stored as they stand, and the issue named in the element is not used beside them.
    anno.issuesAttribute = "3  5 8";
    anno.issues = {"ignored"};
    d.annotations = {anno};
    d.annotationsUnderInformation = true;

    // Without the list of active issues the numbers have nothing to refer to, and Parse throws.
    const Thrown thrown = ThrownBy([&] { Read(d); });
    EXPECT_EQ(thrown.error, "Unable to parse XML Annotation file");

    d.activeIssues =
        std::vector<std::pair<std::string, std::string>>{{"3", "Damages"}, {"5", ""}, {"8", "Fraud"}};
    const auto data = Read(d);
    ASSERT_EQ(data->m_Annotations.size(), 1u);
    EXPECT_EQ(data->m_Annotations[0]->m_Issues, (std::vector<std::int32_t>{3, 5, 8}));
    // Issue 5 has an empty name and gets no entry, so "Fraud" is second, although the annotation
    // above still lists 5.
    ASSERT_EQ(data->m_ActiveIssues.size(), 2u);
    EXPECT_EQ(data->m_ActiveIssues[1].m_sName, "Fraud");
    EXPECT_EQ(data->m_ActiveIssues[1].m_nNumber, 8u);
}

// A transcript without annotations is no failure: the data comes back, with an empty list. A file
// that is not there throws, under the same source name as the .trn reader's errors.
TEST_F(TvxAnnotationsTest, NoAnnotationsAndUnreadableFiles) {
    const auto data = Read(makeTvxSample(1, 3, 0));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->m_Annotations.empty());

    const Thrown thrown = ThrownBy([&] {
        CParseTzXmlAnnotations reader;
        std::string description;
        delete reader.Parse((m_dir / "none.xml").string(), description);
    });
    EXPECT_EQ(thrown.error, "Unable to open XML Annotation file");
    EXPECT_EQ(thrown.file, "ParseTrnAnnotations");
}

}  // namespace
