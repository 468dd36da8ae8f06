/*
 * Checks how rows of a load file become import records: where a document starts, how cells fill
 * its fields, how files are found on disk, and what happens to bad dates, unreadable files and
 * custom properties. A run goes Begin, then ProcessRow for each row in order, then FinishRecord;
 * the processor writes into the record and error lists handed to Begin, and the tests read those.
 * Most tests build rows by hand, while the Concordance test takes them from the parser. The
 * fixture keeps one processor across runs, so several tests also show that a new Begin leaves
 * nothing of the last run behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "devkit/VXLogger.h"
#include "platform/text/Cp1252.h"
#include "tools/testsupport/TestEnvironment.h"
#include "wizardlib/loadfile/LoadFileContentProcessor.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileParser.h"
#include "wizardlib/loadfile/LoadFileTypes.h"
#include "wizardlib/loadfile/tests/LoadFileWriter.h"
#include "wizardlib/records/DataImportData.h"

namespace {

namespace fs = std::filesystem;
using Row = CLoadFileContentProcessor::Row;

// Builds cells with a custom-property id of 0, the standard case; tests that need an id append
// their cells by hand. Cell order is kept, which matters where two cells fill the same field.
Row row(std::initializer_list<std::pair<const char*, std::string>> cells) {
    Row out;
    for (const auto& [name, value] : cells) out.push_back({name, value, 0});
    return out;
}

// Collects the log at info and above while it lives.
class LogCapture {
public:
    // Create it before the rows are processed, since it points the logger at its own file from
    // here on.
    LogCapture() : m_path(testsupport::testRoot() / "loadfile.log") {
        CVXLogger::Reset();
        CVXLogger::InitLoggerWithLogFileName(m_path.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(1);
    }
    // Ends the capture: the logger is destroyed before its file is read, so call this once, after
    // the last row whose log lines matter.
    std::string text() {
        CVXLogger::Destroy();
        return testsupport::readFile(m_path);
    }

private:
    fs::path m_path;
};

// Sets the user's locale for the date order while it lives.
class LocaleScope {
public:
    explicit LocaleScope(const char* locale) {
        // The value is copied at once because setenv may overwrite the memory that getenv points
        // to.
        if (const char* old = std::getenv("LC_ALL")) m_old = old;
        ::setenv("LC_ALL", locale, 1);
    }
    // Puts back what was there before, and removes the variable if it was not set. Scopes may be
    // nested, as in ConvertDate, because the inner one is destroyed first.
    ~LocaleScope() {
        if (m_old)
            ::setenv("LC_ALL", m_old->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }

private:
    // Empty optional means the variable was not set, which is different from being set to an empty
    // text.
    std::optional<std::string> m_old;
};

// Gives each test a folder with a load file, one processor and the two lists the processor fills.
class ContentProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testsupport::makeTempDir("content");
        loadFile_ = (folder_ / "load.dat").string();
        // The load file can stay empty because the rows are handed over directly. Its path is what
        // counts: file names are looked up below its folder, and key-fact errors quote its name.
        testsupport::writeFile(loadFile_, "");
    }

    // Creates an empty document file below the load file's folder.
    std::string touch(const std::string& relative) {
        testsupport::writeFile(folder_ / relative, "x");
        return (folder_ / relative).string();
    }

    // Starts a new run and leaves both lists empty, so references into records_ from an earlier
    // run must not be used afterwards. The defaults, no marker column and mode 0, make each row a
    // document.
    void begin(const std::string& column = "", int mode = 0, bool keyFacts = false) {
        processor_.Begin(loadFile_, column, mode, records_, errors_, keyFacts);
    }
    // Passes the qualifier and the subfield delimiter "|" in their notation, with no data groups,
    // no OCR and category 0. The result is false when the row was refused.
    bool process(int number, const Row& cells, const std::string& qual = "\"") {
        return processor_.ProcessRow(number, cells, {}, qual, "|", false, 0);
    }

    fs::path folder_;
    std::string loadFile_;
    CLoadFileContentProcessor processor_;
    // Filled by the processor through the reference given to Begin, so it must outlive the run.
    std::vector<CDataImportData> records_;
    std::vector<std::string> errors_;
};

// Where documents start: mode 0 every row, mode 1 a non-empty marker, mode 2 a changed one.
TEST_F(ContentProcessorTest, NewDocumentModes) {
    struct Case {
        int mode;
        std::vector<std::string> marks;
        std::vector<std::size_t> filesPerRecord;
    };
    // The second case shows that mode 1 ignores the marker's value: the second "D" equals the
    // first and still starts a document. In the third case rows one to three share a record and
    // the last "D" opens another, hence 3 and 1. Mode 0 ignores the marks altogether.
    const Case cases[] = {
        {2, {"A", "A", "B", "B"}, {2, 2}},
        {1, {"D", "", "D", ""}, {2, 2}},
        {1, {"D", "", "", "D"}, {3, 1}},
        {0, {"A", "A", "B", "B"}, {1, 1, 1, 1}},
    };
    for (int i = 1; i <= 4; ++i) touch("f" + std::to_string(i) + ".tif");
    for (const auto& c : cases) {
        begin("Bates Start", c.mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(process(i + 1, row({{"Bates Start", c.marks[i]},
                                            {"File Name", "f" + std::to_string(i + 1) + ".tif"}})));
        // The last record is still open after the fourth row; it is finished before the files are
        // counted.
        processor_.FinishRecord();
        std::vector<std::size_t> files;
        for (auto& record : records_) files.push_back(record.GetFileNames().size());
        EXPECT_EQ(files, c.filesPerRecord) << "mode " << c.mode << " " << c.marks[1];
        EXPECT_TRUE(errors_.empty());
    }
    // The second record of mode 1 starts at the third row and holds the third and fourth files.
    EXPECT_EQ(records_.size(), 4u);
}

// A run that begins with the value the last run ended with still starts a document, and a
// first row that does not start one gets a record of its own.
TEST_F(ContentProcessorTest, EveryRunStartsWithADocument) {
    touch("a.tif");
    touch("b.tif");
    // This run ends with "B", the value the next one begins with.
    begin("Bates Start", 2);
    EXPECT_TRUE(process(1, row({{"Bates Start", "B"}, {"File Name", "a.tif"}})));
    processor_.FinishRecord();
    ASSERT_EQ(records_.size(), 1u);

    begin("Bates Start", 2);
    // If the marker of the previous run were remembered, "B" after "B" would count as unchanged
    // and the first row would have no document to join.
    EXPECT_TRUE(processor_.IsNewDocument(row({{"Bates Start", "B"}})));
    EXPECT_TRUE(process(1, row({{"Bates Start", "B"}, {"File Name", "a.tif"}})));
    EXPECT_TRUE(process(2, row({{"Bates Start", "B"}, {"File Name", "b.tif"}})));
    processor_.FinishRecord();
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(records_[0].GetFileNames().size(), 2u);

    // In mode 1 neither empty marker starts a document. The first row gets a record anyway, and
    // the second joins it, so both files end up together.
    begin("Bates Start", 1);
    EXPECT_TRUE(process(1, row({{"Bates Start", ""}, {"File Name", "a.tif"}})));
    EXPECT_TRUE(process(2, row({{"Bates Start", ""}, {"File Name", "b.tif"}})));
    processor_.FinishRecord();
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(records_[0].GetFileNames().size(), 2u);
    EXPECT_EQ(records_[0].GetBatesStart(), "");
}

TEST_F(ContentProcessorTest, RecordFields) {
    touch("doc.pdf");
    struct Case {
        Row cells;
        std::string batesStart, batesEnd, to, title;
        bool generated;
    };
    // A Bates number is cut at its first hyphen, so "A1-A2-A3" gives "A1" and "A2-A3", and blanks
    // around the cut are trimmed. To and Recipient fill the same field, where the later cell wins:
    // "y" in one order, "x" in the other. A title of one lone quote is empty once quotes are
    // removed, so the file name "doc" takes its place.
    const Case cases[] = {
        {row({{"Bates Number", "A1 - A9"}}), "A1", "A9", "", "doc", true},
        {row({{"Bates Number", "A1-A2-A3"}}), "A1", "A2-A3", "", "doc", true},
        {row({{"Bates Number", "\"A7\""}, {"Title", "Given"}}), "A7", "", "", "Given", false},
        {row({{"Bates Start", "S"}, {"Bates End", "E"}, {"To", "x"}, {"Recipient", "y"}}), "S", "E", "y",
         "doc", true},
        {row({{"Recipient", "y"}, {"To", "x"}, {"Title", "\""}}), "", "", "x", "doc", true},
    };
    for (const auto& c : cases) {
        begin();
        Row cells = c.cells;
        // A row that starts a document without naming a file is refused, so each case gets one.
        cells.push_back({"File Name", "doc.pdf", 0});
        EXPECT_TRUE(process(1, cells));
        ASSERT_EQ(records_.size(), 1u);
        const auto& r = records_[0];
        EXPECT_EQ(r.GetBatesStart(), c.batesStart);
        EXPECT_EQ(r.GetBatesEnd(), c.batesEnd);
        EXPECT_EQ(r.GetTo(), c.to);
        EXPECT_EQ(r.GetTitle(), c.title);
        EXPECT_EQ(r.IsTitleAutoGenerated(), c.generated);
    }

    begin();
    std::list<std::uint32_t> groups{7, 9};
    // Calls ProcessRow directly because process() cannot pass data groups, the OCR flag or a
    // category, which land on the record unchanged.
    EXPECT_TRUE(processor_.ProcessRow(4,
                                      row({{"Type", "Memo"},
                                           {"Author", "Ann"},
                                           {"CC", "c"},
                                           {"BCC", "b"},
                                           {"Custodian", "cu"},
                                           {"Dovemark Document GUID", "{G}"},
                                           {"[NewDoc]", "x"},
                                           {"Colour", "red"},
                                           {"File Name", "doc.pdf"}}),
                                      groups, "\"", "|", true, 12));
    const auto& r = records_[0];
    EXPECT_EQ(r.GetType(), "Memo");
    EXPECT_EQ(r.GetAuthor(), "Ann");
    EXPECT_EQ(r.GetCC(), "c");
    EXPECT_EQ(r.GetBCC(), "b");
    EXPECT_EQ(r.GetCustodian(), "cu");
    EXPECT_EQ(r.GetDvmDocGUID(), "{G}");
    EXPECT_EQ(r.GetGroupIds(), groups);
    EXPECT_TRUE(r.GetOCR());
    EXPECT_EQ(r.GetNavCatID(), 12u);
    // An unknown field is noted on the record alone. The row still succeeds and the run's error
    // list stays empty, and "[NewDoc]" is accepted without any note.
    EXPECT_EQ(r.GetItemError(), std::list<std::string>{"Field Colour does not map to a known property"});
    EXPECT_TRUE(errors_.empty());
}

TEST_F(ContentProcessorTest, ConvertDate) {
    LocaleScope locale("en_US.UTF-8");
    struct Case {
        const char* text;
        bool ok;
        bool hasTime;
        int year, month, day, hour, minute;
    };
    // A date without a time is set to noon, and the time flag is true all the same. A time without
    // a date falls on 30 December 1899, day zero of OLE dates. "3:04:05 PM" becomes hour 15. A
    // text that fails leaves a date whose parts read -1.
    const Case cases[] = {
        {"03/05/2014", true, true, 2014, 3, 5, 12, 0},
        {"03/05/2014 10:15", true, true, 2014, 3, 5, 10, 15},
        {"03/05/2014 10am", true, true, 2014, 3, 5, 10, 0},
        {"03/05/2014 3:04:05 PM", true, true, 2014, 3, 5, 15, 4},
        {"10:15", true, true, 1899, 12, 30, 10, 15},
        {"31/31/2014", false, false, -1, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        OleDateTime date;
        // Starts as the opposite of what is expected, so a conversion that never sets the flag is
        // caught.
        bool hasTime = !c.hasTime;
        EXPECT_EQ(CLoadFileContentProcessor::ConvertDate(c.text, date, hasTime), c.ok) << c.text;
        EXPECT_EQ(hasTime, c.hasTime) << c.text;
        EXPECT_EQ(date.GetYear(), c.year) << c.text;
        EXPECT_EQ(date.GetMonth(), c.month) << c.text;
        EXPECT_EQ(date.GetDay(), c.day) << c.text;
        EXPECT_EQ(date.GetHour(), c.hour) << c.text;
        EXPECT_EQ(date.GetMinute(), c.minute) << c.text;
    }
    OleDateTime date;
    bool hasTime = true;
    // An empty text is no error: the call succeeds, but the date stays invalid and the time flag
    // false.
    EXPECT_TRUE(CLoadFileContentProcessor::ConvertDate("", date, hasTime));
    EXPECT_FALSE(hasTime);
    EXPECT_EQ(date.GetStatus(), OleDateTime::invalid);
    // Before 1900 the noon rule still lands on the same day.
    EXPECT_TRUE(CLoadFileContentProcessor::ConvertDate("07/04/1776", date, hasTime));
    // Before day zero an OLE date has a negative whole part while its fraction still counts
    // forward through the day: noon on day -2 is -2.5, not -1.5. Simply adding half a day would
    // land on another date.
    EXPECT_EQ(date.Format("%Y-%m-%d %H:%M"), "1776-07-04 12:00");
    {
        // Day and month swap places under the British order, so 03/05 is the third of May. The
        // American locale is back when this block ends.
        LocaleScope british("en_GB.UTF-8");
        EXPECT_TRUE(CLoadFileContentProcessor::ConvertDate("03/05/2014", date, hasTime));
        EXPECT_EQ(date.Format("%Y-%m-%d %H:%M"), "2014-05-03 12:00");
    }
}

// Dates of a row land on the record and its dated items; a bad one gives its texts and log lines.
TEST_F(ContentProcessorTest, DateFieldsAndTheirErrors) {
    LocaleScope locale("en_US.UTF-8");
    touch("d.pdf");
    // Must exist before the row is processed, or the conversion messages would go elsewhere.
    LogCapture log;
    begin();
    // Three of the four dates are bad, yet the row succeeds: a date that cannot be read costs the
    // field, not the document.
    EXPECT_TRUE(process(3, row({{"Date", "31/31/2014"},
                                {"Date Sent", "bad"},
                                {"Date Created", "nope"},
                                {"Date Received", "01/02/2003 9:30"},
                                {"File Path and Name", "d.pdf"}})));
    const std::string logText = log.text();
    ASSERT_EQ(records_.size(), 1u);
    const auto& r = records_[0];
    EXPECT_FALSE(r.GetDate().IsValid());
    // Just the received date could be read, so it is the one item date; its kind is 2.
    ASSERT_EQ(r.GetItemDates().size(), 1u);
    EXPECT_EQ(r.GetItemDates().front().m_kind, 2);
    EXPECT_EQ(r.GetItemDates().front().m_date.Format("%Y-%m-%d %H:%M"), "2003-01-02 09:30");
    // The messages name d.pdf although its cell comes last in the row. They also use wording of
    // their own for the fields, such as "Sent Date" for the column "Date Sent".
    const std::vector<std::string> expected = {
        "Error row 3: The file named d.pdf contains invalid data for the field Date; String = 31/31/2014",
        "Error row 3: The file named d.pdf contains invalid data for the field Sent Date; String = bad",
        "Error row 3: The file named d.pdf contains invalid data for the field Create Date; String = nope"};
    EXPECT_EQ(errors_, expected);
    // The same texts, in the same order, stand on the record and in the run's error list.
    EXPECT_EQ(r.GetItemError(), std::list<std::string>(expected.begin(), expected.end()));
    EXPECT_NE(logText.find("Date conversion error; offending string: 31/31/2014"), std::string::npos);
    EXPECT_NE(logText.find("Seng Date conversion error; offending string: bad"), std::string::npos);
    EXPECT_NE(logText.find("Create Date conversion error; offending string:g nope"), std::string::npos);

    // A long value is kept whole in its message.
    begin();
    // Far longer than a usual message, so a text cut at a fixed buffer size would show up in the
    // comparison.
    const std::string longValue(10000, 'x');
    EXPECT_TRUE(process(1, row({{"Date Printed", longValue}, {"File Name", "d.pdf"}})));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(
        errors_[0],
        "Error row 1: The file named d.pdf contains invalid data for the field Printed Date; String = " +
            longValue);

    // A valid date stands on the record with its time flag.
    begin();
    EXPECT_TRUE(process(1, row({{"Date", "03/05/2014 10:15"}, {"File Name", "d.pdf"}})));
    EXPECT_EQ(records_[0].GetDate().Format("%Y-%m-%d %H:%M"), "2014-03-05 10:15");
    EXPECT_TRUE(records_[0].IsDatesTimeSet());
}

TEST_F(ContentProcessorTest, NotesGroupsAndIssues) {
    LocaleScope locale("en_US.UTF-8");
    touch("n.pdf");
    begin();
    // Each cell loses its outer quotes and is then cut at quote, bar, quote, with blanks around
    // the bar dropped. Notes with authors are read in pairs: p1 with a1, p2 with a2, while p3 has
    // no author left and gives no note.
    EXPECT_TRUE(process(1, row({{"Data Groups", "\"g1\" | \"g2\""},
                                {"Doc-Level Issues", "\"i1\"|\"i2\"|\"i3\""},
                                {"Date Created", "01/02/2003"},
                                {"Doc-Level Notes", "\"n1\"|\"n2\""},
                                {"Doc-Level Notes && Authors", "\"p1\"|\"a1\"|\"p2\"|\"a2\"|\"p3\""},
                                {"File Name", "n.pdf"}})));
    const auto& r = records_[0];
    EXPECT_EQ(r.GetItemGroups(), (std::list<std::string>{"g1", "g2"}));
    EXPECT_EQ(r.GetItemIssues(), (std::list<std::string>{"i1", "i2", "i3"}));
    std::vector<std::string> notes;
    for (const auto& note : r.GetItemNoteDataList()) {
        notes.push_back(note.m_text + "/" + note.m_author);
        // The notes take the row's created date, which has no time and therefore stands at noon.
        EXPECT_EQ(note.m_created.Format("%Y-%m-%d %H:%M"), "2003-01-02 12:00");
        EXPECT_TRUE(note.m_modified.IsValid());
        // The modified date is valid but holds the value 0, so IsValid alone does not show that a
        // note was modified.
        EXPECT_EQ(note.m_modified.GetValue(), 0.0);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"n1/", "n2/", "p1/a1", "p2/a2"}));

    // A created date that failed leaves the notes with an invalid date.
    begin();
    // The note itself survives a bad created date; it just carries no valid one.
    EXPECT_TRUE(
        process(1, row({{"Date Created", "bad"}, {"Doc-Level Notes", "only"}, {"File Name", "n.pdf"}})));
    ASSERT_EQ(records_[0].GetItemNoteDataList().size(), 1u);
    EXPECT_FALSE(records_[0].GetItemNoteDataList().front().m_created.IsValid());
}

// SplitValues takes the characters themselves, not their notation, and expects the outer quotes to
// be gone already.
TEST_F(ContentProcessorTest, SplitValues) {
    struct Case {
        std::string value, qual, separator;
        std::vector<std::string> pieces;
    };
    // Values are cut where a qualifier, the separator and another qualifier meet. Some cases write
    // byte 254 as octal \376 because a hexadecimal escape swallows any hex digit after it: \xFE
    // followed by "b" would be read as one number too large for a char.
    const Case cases[] = {
        // As the column holds it: the surrounding quotes stay on the first and last value.
        {"\"a\"|\"b\"", "\"", "|", {"\"a", "b\""}},
        // A lone qualifier between two bars gets a second one.
        {"|\"|", "\"", "|", {"|\""}},
        // As the processor hands it over, surrounding quotes removed; blanks between values go.
        {"a\" |\t\"b", "\"", "|", {"a", "b"}},
        {"a\"|\"\"|\"b", "\"", "|", {"a", "", "b"}},
        {"one value", "\"", "|", {"one value"}},
        // The byte 254 (octal 376) as qualifier, with a lone qualifier between two bars.
        {"G1\xFE|\xFEG2", "\xFE", "|", {"G1", "G2"}},
        {"a\376 | \376b c\376|\376|\376d", "\xFE", "|", {"a", "b c", "", "d"}},
        // No qualifier: values are cut at the separator alone, none lost after the first.
        {"x|y|z", "", "|", {"x", "y", "z"}},
        {"x;y", "", ";", {"x", "y"}},
        // A tab as separator is not taken for a blank between values.
        {"a\376\t\376b", "\xFE", "\t", {"a", "b"}},
        // A separator of two characters.
        {"a\"\r\n\"b", "\"", "\r\n", {"a", "b"}},
        // A lone double quote with another qualifier is a character of the value.
        {"a|\"|b", "\xFE", "|", {"a|\"|b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLoadFileContentProcessor::SplitValues(c.value, c.qual, c.separator), c.pieces) << c.value;
}

// The qualifier and subfield delimiter reach the processor in their notation, as the current
// settings show them ("[254]", "{none}", "[124]"); the fields are cut at the bytes they stand for.
TEST_F(ContentProcessorTest, MultiValuedFieldsAreCutAtTheCharactersOfTheNotation) {
    touch("g.pdf");
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back("Group " + std::to_string(i));
    // Puts the marker before each value except the first, so the outer qualifiers are absent, as
    // in a field the parser has already unwrapped.
    auto joined = [](const std::vector<std::string>& values, const std::string& between) {
        std::string out;
        for (std::size_t i = 0; i < values.size(); ++i) out += (i ? between : "") + values[i];
        return out;
    };
    struct Case {
        std::string qual, separator;  // notation
        std::string between;          // as the field holds it between two values
    };
    // "[254]" and "[124]" must be turned into byte 254 and "|" before cutting. Taken literally
    // they would not occur in the field, and the whole cell would come back as one value. "{none}"
    // means no qualifier, so there the separator alone cuts.
    const Case cases[] = {
        {"[254]", "|", "\xFE|\xFE"},
        {"[254]", "[124]", "\xFE|\xFE"},
        {"[254]", "{tab}", "\xFE\t\xFE"},
        {"{none}", ";", ";"},
        {"\"", "|", "\"|\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qual + " " + c.separator);
        // Two values have a single cut; ten also show that the cutting goes on after the first.
        for (const auto& groups : {std::vector<std::string>{"G1", "G2"}, ten}) {
            begin();
            // The first note contains a line break, which belongs to the value and must not cut
            // it, whatever the separator is.
            ASSERT_TRUE(
                processor_.ProcessRow(1,
                                      row({{"Data Groups", joined(groups, c.between)},
                                           {"Doc-Level Notes", "first\r\nline" + c.between + "second"},
                                           {"Doc-Level Issues", "i1" + c.between + "i2"},
                                           {"File Name", "g.pdf"}}),
                                      {}, c.qual, c.separator, false, 0));
            ASSERT_EQ(records_.size(), 1u);
            const auto& r = records_[0];
            EXPECT_EQ(r.GetItemGroups(), std::list<std::string>(groups.begin(), groups.end()));
            EXPECT_EQ(r.GetItemIssues(), (std::list<std::string>{"i1", "i2"}));
            std::vector<std::string> notes;
            for (const auto& note : r.GetItemNoteDataList()) notes.push_back(note.m_text);
            EXPECT_EQ(notes, (std::vector<std::string>{"first\r\nline", "second"}));
        }
    }
}

// A Concordance file as the test writes it, through the parser with the preset's characters and
// the processor with its notation: groups of two and of ten values, and notes with the same marker,
// one of them on two lines. Saved in UTF-8, the marker 254 is the two bytes of "\xC3\xBE": the file
// gives the same values, accented ones among them.
TEST_F(ContentProcessorTest, ConcordanceGroupsAndNotesThroughTheParser) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1252");
        // Both passes use the same lists, so the second must not find the records of the first.
        records_.clear();
        errors_.clear();
        // The preset's settings, as the manager makes them (not the registry's, which tests change).
        const CLSPDataStore& preset = CLoadFileDataStore::k_arrLSPDataStore[1];
        // The preset is picked by its position in the table; if the order changes, the test stops
        // here instead of running with other delimiters.
        ASSERT_EQ(preset.m_strName, "Concordance");
        // The subfield delimiter is not set from the preset, which has no such field, so the
        // default of these settings applies.
        CLoadFileLSPData concordance;
        // SetDisplayText takes the notation, from which GetChars later supplies the characters for
        // the parser.
        concordance.m_fieldDelim.SetDisplayText(preset.m_strFieldDelim);
        concordance.m_textQual.SetDisplayText(preset.m_strTextQual);
        concordance.m_rowDelim.SetDisplayText(preset.m_strRowDelim);
        const std::string between = "\xFE|\xFE";  // a value's end, the separator, the next value's start
        std::string ten;
        std::list<std::string> tenGroups;
        for (int i = 1; i <= 10; ++i) {
            tenGroups.push_back("Group " + std::to_string(i));
            ten += (i > 1 ? between : "") + tenGroups.back();
        }
        touch("a.tif");
        touch("b.tif");
        touch("c.tif");
        const std::string file = (folder_ / "export.dat").string();
        testsupport::writeFile(
            file, loadfile_test::writeLoadFile({{"BEGDOC", "FILE", "NOTES", "GROUPS"},
                                                {"A1", "a.tif", "first\r\nline" + between + "second",
                                                 "Gr\xFCppe" + between + "\xE9t\xE9"},
                                                {"A2", "b.tif", "", ten},
                                                {"A3", "c.tif", "only", "Solo"}},
                                               "\x14", "\xFE", "\r\n"));
        // The whole file is converted after it was written, so both passes hold the same text and
        // differ only in encoding.
        if (utf8) testsupport::writeFile(file, plat::text::cp1252ToUtf8(testsupport::readFile(file)));
        CLoadFileParser parser;
        ASSERT_TRUE(parser.Open(file));
        parser.Begin(concordance.m_fieldDelim.GetChars(), concordance.m_subfieldDelim.GetChars(),
                     concordance.m_textQual.GetChars(), concordance.m_rowDelim.GetChars(), "Concordance");
        // No marker column is given, so the three data rows become three records.
        begin();
        std::vector<std::string> fields;
        parser.ReadRow(fields);  // the field names
        // The row number goes into error messages, and -1 marks the end of the file.
        for (int number; (number = parser.ReadRow(fields)) != -1;) {
            // The four cells are read by index below, so a row cut at the wrong delimiter must end
            // the test first.
            ASSERT_EQ(fields.size(), 4u);
            EXPECT_TRUE(processor_.ProcessRow(number,
                                              row({{"Bates Start", fields[0]},
                                                   {"File Path and Name", fields[1]},
                                                   {"Doc-Level Notes", fields[2]},
                                                   {"Data Groups", fields[3]}}),
                                              {}, concordance.m_textQual.GetDisplayText(),
                                              concordance.m_subfieldDelim.GetDisplayText(), false, 0));
        }
        processor_.FinishRecord();
        EXPECT_TRUE(errors_.empty()) << ::testing::PrintToString(errors_);
        ASSERT_EQ(records_.size(), 3u);
        // The expected texts are Windows-1252 in both passes, because the parser delivers that
        // encoding even when the file is UTF-8.
        EXPECT_EQ(records_[0].GetItemGroups(), (std::list<std::string>{"Gr\xFCppe", "\xE9t\xE9"}));
        std::vector<std::string> notes;
        for (const auto& note : records_[0].GetItemNoteDataList()) notes.push_back(note.m_text);
        EXPECT_EQ(notes, (std::vector<std::string>{"first\r\nline", "second"}));
        EXPECT_EQ(records_[1].GetItemGroups(), tenGroups);
        // An empty notes cell gives no note at all, not a note with an empty text.
        EXPECT_TRUE(records_[1].ItemNoteDataIsEmpty());
        EXPECT_EQ(records_[2].GetItemGroups(), std::list<std::string>{"Solo"});
        ASSERT_EQ(records_[2].GetItemNoteDataList().size(), 1u);
        EXPECT_EQ(records_[2].GetItemNoteDataList().front().m_text, "only");
    }
}

TEST_F(ContentProcessorTest, ExpandVolumePath) {
    // With a leading "@" and semicolons, the first part and the last are dropped and the rest is
    // joined with backslashes: "@VOL;a;b;file.tif;1" becomes "a\b\file.tif". "@VOL;x" has nothing
    // in between and becomes empty. Without the "@", or without any semicolon, the value is left
    // alone.
    const std::pair<std::string, std::string> cases[] = {
        {"@VOL;dir;file.tif;3", "dir\\file.tif"},
        {"@VOL;a;b;file.tif;1", "a\\b\\file.tif"},
        {"@VOL;x", ""},
        {"VOL;dir;file.tif;3", "VOL;dir;file.tif;3"},
        {"@nothing", "@nothing"},
    };
    // The pair is copied, not referenced, because the call rewrites the value in place and the
    // table is const.
    for (auto [value, expected] : cases) {
        CLoadFileContentProcessor::ExpandVolumePath(value);
        EXPECT_EQ(value, expected);
    }
}

// Files are looked up as named, then below the load file's folder, then with the load file's
// own folder name as the first part; the record holds the absolute path of the one that opened.
TEST_F(ContentProcessorTest, ResolvesFiles) {
    // The capital F matters: two cases below ask for "file.tif" and must still find it, so the
    // lookup cannot depend on letter case even where the file system does.
    const std::string image = touch("dir/File.tif");
    const std::string canonical = fs::path(image).lexically_normal().string();
    // Some load files repeat their own folder's name at the start of a path; this builds such a
    // path.
    const std::string lastFolder = folder_.filename().string();
    const std::pair<const char*, std::string> cases[] = {
        {"File Path and Name", "@VOL;dir;file.tif;3"},
        {"File Path and Name", "\\dir\\File.tif"},
        {"File Path and Name", lastFolder + "\\dir\\file.tif"},
        {"File Path and Name", image},
        {"File Name", "dir\\File.tif"},
    };
    for (const auto& [name, value] : cases) {
        begin();
        EXPECT_TRUE(process(1, row({{name, value}}))) << value;
        ASSERT_EQ(records_.size(), 1u);
        // Whatever form the cell had, the record holds the one path as it is spelled on disk.
        EXPECT_EQ(records_[0].GetFileNames(), std::vector<std::string>{canonical}) << value;
        EXPECT_EQ(records_[0].GetTitle(), "File");
        // The streamed errors_[0] is evaluated only when the check fails, and then the list has an
        // entry.
        EXPECT_TRUE(errors_.empty()) << errors_[0];
    }
    begin();
    // A folder and a file name in separate cells are joined before the lookup.
    EXPECT_TRUE(process(1, row({{"File Path", "dir"}, {"File Name", "File.tif"}})));
    EXPECT_EQ(records_[0].GetFileNames(), std::vector<std::string>{canonical});
}

// A row whose file is missing puts its record in error; the record is dropped, its continuation
// rows are refused, and the rows around it are kept.
TEST_F(ContentProcessorTest, MissingFileDropsTheRecord) {
    touch("a.tif");
    touch("c.tif");
    // Mode 2 compares markers, so rows two and three both belong to document "B".
    begin("Bates Start", 2);
    EXPECT_TRUE(process(1, row({{"Bates Start", "A"}, {"File Name", "a.tif"}})));
    // The row that opens "B" names a file that is not there, which puts the record in error.
    EXPECT_FALSE(process(2, row({{"Bates Start", "B"}, {"File Name", "missing.tif"}})));
    // c.tif exists, but its document is already in error, so the row is refused instead of being
    // added or opening a document of its own.
    EXPECT_FALSE(process(3, row({{"Bates Start", "B"}, {"File Name", "c.tif"}})));
    EXPECT_FALSE(process(4, row({{"Bates Start", "C"}})));
    // A new marker ends the error state: "D" is imported although "B" and "C" failed before it.
    EXPECT_TRUE(process(5, row({{"Bates Start", "D"}, {"File Name", "c.tif"}})));
    // The failed record is the last one, so no later row can drop it and FinishRecord has to.
    EXPECT_FALSE(process(6, row({{"Bates Start", "E"}, {"File Name", "gone.tif"}})));
    processor_.FinishRecord();
    processor_.FinishRecord();  // a second call drops nothing more
    ASSERT_EQ(records_.size(), 2u);
    EXPECT_EQ(records_[0].GetBatesStart(), "A");
    EXPECT_EQ(records_[1].GetBatesStart(), "D");
    EXPECT_EQ(errors_,
              (std::vector<std::string>{"Error row 2: Unable to open file missing.tif when initializing data",
                                        "Error row 3: Attempt to append to data when in error.",
                                        "Error row 4: No filename specified  when initializing data",
                                        "Error row 6: Unable to open file gone.tif when initializing data"}));
}

// Stands in for the custom-property definitions: it notes what the processor hands over and
// answers with one message of each level.
class FakeCustomProperties : public ICustPropDefCollection {
public:
    bool LoadDefinitions(const char*) override { return true; }
    bool CheckCustomProperties(XMLDoc&, CXmlNode&) override { return true; }
    std::vector<SDefinition> GetDefinitions() override { return {{5, "Matter", 8}}; }
    std::vector<SMessage> StoreValue(CDataImportData&, unsigned long id, const char* name,
                                     const char* value) override {
        stored.push_back(std::to_string(id) + " " + name + "=" + value);
        // Level 1 turns into a warning with the text set after the file name, level 2 into an
        // error in which the text serves as the field's name.
        return {{1, "was cut"}, {2, "Matter"}};
    }
    std::vector<std::string> stored;
};

TEST_F(ContentProcessorTest, CustomProperties) {
    touch("c.pdf");
    FakeCustomProperties defs;
    // Set before the run starts, so that the record can carry the same collection.
    processor_.SetCustPropDefs(&defs);
    begin();
    Row cells = row({{"File Name", "c.pdf"}, {"Author", "A"}});
    // The id 5 together with a name that is no standard target sends this cell to StoreValue.
    cells.push_back({"Matter", "\"M-1\"", 5});
    cells.push_back({"Author", "B", 6});  // a standard name stays standard
    // The row succeeds even though the property reported an error, since the messages concern a
    // value and not the document.
    EXPECT_TRUE(process(2, cells));
    // The value arrives without its quotes, and the second Author cell does not appear although it
    // has an id.
    EXPECT_EQ(defs.stored, std::vector<std::string>{"5 Matter=M-1"});
    // Standard cells overwrite one another in row order, so "B" replaces "A".
    EXPECT_EQ(records_[0].GetAuthor(), "B");
    EXPECT_EQ(records_[0].GetCustPropDefs(), &defs);
    EXPECT_EQ(errors_, (std::vector<std::string>{
                           "Warning row 2: The file named c.pdf was cut",
                           "Error row 2: The file named c.pdf contains invalid data for the field Matter"}));
}

// A file name the parser delivered in Windows-1252 finds its file on disk.
TEST_F(ContentProcessorTest, FileNamesInWindows1252FindTheirFiles) {
    // The name on disk is UTF-8, where "é" is the two bytes C3 A9. The cell below holds it as the
    // single byte E9, so it has to be converted before the lookup.
    touch("r\xC3\xA9sum\xC3\xA9.pdf");
    begin();
    EXPECT_TRUE(process(1, row({{"File Name", "r\xE9sum\xE9.pdf"}})));
}

TEST_F(ContentProcessorTest, KeyFacts) {
    LocaleScope locale("en_US.UTF-8");
    // With the last argument true the rows are key facts: they need no file, and each becomes a
    // record of its own.
    begin("", 0, true);
    // In this mode the base folder is the load file's full path, not the folder it lies in.
    EXPECT_EQ(processor_.GetBaseFolder(), loadFile_);
    EXPECT_TRUE(process(1, row({{"Title", "\"Meeting\""},
                                {"Description", "d"},
                                {"Start Date", "01/02/2003"},
                                {"Unknown", "u"}})));
    // A key fact without a title is an error, but the row still returns true and its record stays,
    // only without key-fact data.
    EXPECT_TRUE(process(2, row({{"Description", "no title"}})));
    // An end date without a start date gives a mere warning, and the key fact is kept.
    EXPECT_TRUE(process(3, row({{"Title", "Late"}, {"End Date", "01/02/2003"}})));
    // A start date that cannot be read is reported as an error with the text as found; the row is
    // accepted all the same.
    EXPECT_TRUE(process(4, row({{"Title", "T"}, {"Start Date", "31/31/2003"}})));
    processor_.FinishRecord();
    ASSERT_EQ(records_.size(), 4u);
    // Must hold before the pointer is followed in the next checks.
    ASSERT_NE(records_[0].KeyfactImportData(), nullptr);
    EXPECT_EQ(records_[0].KeyfactImportData()->m_title, "Meeting");
    EXPECT_EQ(records_[0].KeyfactImportData()->m_description, "d");
    EXPECT_EQ(records_[1].KeyfactImportData(), nullptr);
    EXPECT_NE(records_[2].KeyfactImportData(), nullptr);
    // Errors name the key-facts file as a document load file's errors name the document.
    EXPECT_EQ(
        errors_,
        (std::vector<std::string>{
            "Error row 2: The file named load.dat contains invalid data for the field Title; Data = Missing",
            "Warning row 3: End date set with no start date",
            "Error row 4: The file named load.dat contains invalid data for the field Start Date; Data = "
            "31/31/2003"}));
    // As with documents, the record carries the error that concerns it as well as the run's list.
    EXPECT_EQ(records_[1].GetItemError(), std::list<std::string>{errors_[0]});
}

}  // namespace
