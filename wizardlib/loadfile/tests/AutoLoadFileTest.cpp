/*
 * Checks how a load file and its XML description become import settings, and how those settings
 * drive an import. A CLoadFileImportState reads the description and leaves delimiters and column
 * targets in the shared CLoadFileMgr, while field names and document-review data stay on the state
 * itself. The fixture supplies a five-column load file, a message-box sink and a log that can be
 * read in portions, because refusals show up in one or the other. The last test carries the
 * settings on in the order an import needs: settings, Open and Begin, the field-name row, the data
 * rows, FinishRecord.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "devkit/VXLogger.h"
#include "platform/msgbox/MessageBox.h"
#include "tools/testsupport/TestEnvironment.h"
#include "wizardlib/loadfile/AutoLoadFile.h"
#include "wizardlib/loadfile/LoadFileContentProcessor.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileParser.h"
#include "wizardlib/loadfile/tests/LoadFileDescriptionWriter.h"
#include "wizardlib/loadfile/tests/LoadFileWriter.h"

namespace {

namespace fs = std::filesystem;
using loadfile_test::Description;

class Definitions : public ICustPropDefCollection {
public:
    bool LoadDefinitions(const char*) override { return true; }
    bool CheckCustomProperties(XMLDoc&, CXmlNode&) override { return true; }
    // "AUTHOR" is in capitals so that a column typed "author" can match it only when letter case
    // is ignored. No test column is typed "Matter".
    std::vector<SDefinition> GetDefinitions() override { return {{3, "AUTHOR", 8}, {4, "Matter", 8}}; }
    std::vector<SMessage> StoreValue(CDataImportData&, unsigned long, const char*, const char*) override {
        return {};
    }
};

// Takes the place of the message box so that a refusal cannot stop the test run waiting for a
// user. Each text is kept for checking and answered with IDOK.
class RecordingSink : public plat::msgbox::Sink {
public:
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return plat::msgbox::IDOK;
    }
    std::vector<std::string> texts;
};

class AutoLoadFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // setSink hands back the sink it replaces, which TearDown needs to put back.
        previous_ = plat::msgbox::setSink(&sink_);
        folder_ = testsupport::makeTempDir("auto");
        loadFile_ = (folder_ / "export.dat").string();
        // With "|" as delimiter the first row has five fields, with a blank it has one. The tests
        // use this to tell described columns from padding.
        testsupport::writeFile(loadFile_, "a|b|c|d|e\r\n1|2|3|4|5\r\n");
        CLoadFileDataStore store;
        mgr_.Init(store, nullptr);
        logPath_ = testsupport::testRoot() / "auto.log";
        CVXLogger::Reset();
        CVXLogger::InitLoggerWithLogFileName(logPath_.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
    }
    // The sink is a member of this fixture, so the former one must be back in place before the
    // fixture is destroyed, or later message boxes would go to a dead object.
    void TearDown() override {
        CVXLogger::Destroy();
        plat::msgbox::setSink(previous_);
    }

    // The counter gives each description a file of its own, so a path handed out earlier keeps its
    // content when a test writes another description.
    std::string describe(const std::string& xml) {
        const std::string path = (folder_ / ("description" + std::to_string(++files_) + ".xml")).string();
        testsupport::writeFile(path, xml);
        return path;
    }
    // Returns the log and starts a new one, so a second call yields just what was logged after the
    // first. The logger is destroyed before its file is read and deleted, then set up again as in
    // SetUp because the test goes on logging.
    std::string log() {
        CVXLogger::Destroy();
        std::string text = testsupport::readFile(logPath_);
        fs::remove(logPath_);
        CVXLogger::Reset();
        CVXLogger::InitLoggerWithLogFileName(logPath_.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
        return text;
    }
    // Reads the manager and not a state, so the result belongs to the latest description accepted
    // through mgr_, whichever state read it.
    std::vector<std::string> targets() {
        std::vector<std::string> out;
        for (const auto& column : mgr_.GetCurrentSettings().m_columns) out.push_back(column.m_strTarget);
        return out;
    }

    RecordingSink sink_;
    plat::msgbox::Sink* previous_ = nullptr;
    fs::path folder_;
    fs::path logPath_;
    std::string loadFile_;
    int files_ = 0;
    // Shared by the states a test creates; each accepted description replaces the settings the one
    // before it left here.
    CLoadFileMgr mgr_;
};

TEST_F(AutoLoadFileTest, DefaultsOfADescriptionWithoutAttributes) {
    CLoadFileImportState state(mgr_);
    ASSERT_EQ(state.IsValidAutoLoadFile(loadFile_.c_str(), describe("<LoadFileConfig/>").c_str()), 1);
    const auto& current = mgr_.GetCurrentSettings();
    // Settings that come from a description stand under the type name "Custom", not under a
    // preset's name.
    EXPECT_EQ(mgr_.GetCurrentTypeName(), "Custom");
    EXPECT_EQ(mgr_.GetLoadFilePath(), loadFile_);
    // The display text is the notation and GetChars the character it stands for: "{space}" against
    // a single blank.
    EXPECT_EQ(current.m_fieldDelim.GetDisplayText(), "{space}");
    EXPECT_EQ(current.m_fieldDelim.GetChars(), " ");
    EXPECT_EQ(current.m_textQual.GetDisplayText(), "\"");
    EXPECT_EQ(current.m_rowDelim.GetDisplayText(), "{newline}");
    EXPECT_EQ(current.m_subfieldDelim.GetDisplayText(), "|");
    EXPECT_FALSE(current.m_bFirstRowIsFieldNames);
    // The first row is one field under a blank delimiter: one padding column.
    EXPECT_EQ(targets(), std::vector<std::string>{"[none]"});
    // The field names come from the description's columns, so the padding column adds none.
    EXPECT_TRUE(state.m_fieldNames.empty());
}

// Columns map to target names exactly, to custom properties without letter case, else to
// "[none]"; the first row's extra fields are padded.
TEST_F(AutoLoadFileTest, ColumnMappings) {
    Description description;
    // "TRUE" in capitals has to count as true. The subfield delimiter is set to ";" because its
    // default "|" would equal the field delimiter, which is refused.
    description.config = {{"FieldDelimiter", "|"},
                          {"SubFieldDelimiter", ";"},
                          {"TextQualifier", "{none}"},
                          {"FirstRowContainsFieldNames", "TRUE"}};
    // The three types differ in how they can match: "Author" is a target name as written, "author"
    // matches a custom property without letter case, and "title" matches neither because target
    // names are compared exactly.
    description.columns = {
        {{"Type", "Author"}, {"DataType", "NVarChar"}, {"FieldIndicatesNewDocWhen", "notempty"}},
        {{"Type", "author"}, {"DoNotImport", "True"}, {"FieldIndicatesNewDocWhen", "FieldChanges"}},
        {{"Type", "title"}, {"DataType", "SmallDateTime"}, {"FieldIndicatesNewDocWhen", "x"}}};
    const std::string path = describe(loadfile_test::writeDescription(description));

    // Without custom definitions only "Author" finds a target. The three described columns are
    // then padded to the five fields of the first row.
    CLoadFileImportState plain(mgr_);
    ASSERT_EQ(plain.IsValidAutoLoadFile(loadFile_.c_str(), path.c_str()), 1);
    EXPECT_EQ(targets(), (std::vector<std::string>{"Author", "[none]", "[none]", "[none]", "[none]"}));
    // The names are kept as described, even for columns that ended up as "[none]".
    EXPECT_EQ(plain.m_fieldNames, (std::vector<std::string>{"Author", "author", "title"}));
    EXPECT_TRUE(mgr_.GetCurrentSettings().m_bFirstRowIsFieldNames);

    Definitions definitions;
    // The same description read with custom definitions: the second column now maps, and its
    // target keeps the column's own spelling "author", not the definition's "AUTHOR".
    CLoadFileImportState withCustom(mgr_, &definitions);
    ASSERT_EQ(withCustom.IsValidAutoLoadFile(loadFile_.c_str(), path.c_str()), 1);
    EXPECT_EQ(targets(), (std::vector<std::string>{"Author", "author", "[none]", "[none]", "[none]"}));
    const auto& columns = mgr_.GetCurrentSettings().m_columns;
    // The codes are those of ConvertDVMtoZRTDatatype: NVarChar gives 8 and SmallDateTime gives 2.
    EXPECT_EQ(columns[0].m_nSourceDataType, 8u);
    EXPECT_EQ(columns[2].m_nSourceDataType, 2u);
    // "notempty" gives mode 1, "FieldChanges" mode 2 and an unknown word such as "x" mode 0. The
    // content processor starts its documents by these numbers.
    EXPECT_EQ(columns[0].m_nNewDocMode, 1);
    EXPECT_EQ(columns[1].m_nNewDocMode, 2);
    EXPECT_EQ(columns[2].m_nNewDocMode, 0);
    EXPECT_FALSE(columns[0].m_bSkip);
    EXPECT_TRUE(columns[1].m_bSkip);
    // A padding column is not marked as skipped; its "[none]" target is what sets it apart.
    EXPECT_FALSE(columns[4].m_bSkip);
    EXPECT_EQ(columns[4].m_nNewDocMode, 0);
}

TEST_F(AutoLoadFileTest, RefusedDescriptions) {
    struct Case {
        std::string xml;
        std::string line;
    };
    // The subfield delimiter defaults to "|", which is character 124, so the first two cases
    // collide without naming one. The messages quote the field delimiter as the description wrote
    // it, "{tab}" and not "[9]". 1234 does not fit in a byte, "ab" and "[13][10]" are two
    // characters each, the configuration must be the root element, and an unclosed element counts
    // as a file that cannot be opened.
    const Case cases[] = {
        {"<LoadFileConfig FieldDelimiter=\"|\"/>",
         "Invalid: field and subfield delimiter are identical | specified in load file description."},
        // The same character in two notations is the same separator.
        {"<LoadFileConfig FieldDelimiter=\"[124]\"/>",
         "Invalid: field and subfield delimiter are identical [124] specified in load file description."},
        {"<LoadFileConfig FieldDelimiter=\"{tab}\" SubFieldDelimiter=\"[9]\"/>",
         "Invalid: field and subfield delimiter are identical {tab} specified in load file description."},
        {"<LoadFileConfig FieldDelimiter=\"[1234]\"/>",
         "Invalid field delimiter [1234] specified in load file description."},
        {"<LoadFileConfig TextQualifier=\"ab\"/>",
         "Invalid text qualifier ab specified in load file description."},
        {"<LoadFileConfig RowDelimiter=\"[13][10]\"/>",
         "Invalid row delimiter [13][10] specified in load file description."},
        {"<Other><LoadFileConfig/></Other>",
         "Unable to locate configuration in load file description.\tWizardSheet.cpp"},
        {"<LoadFileConfig>", "Unable to open load file description file "},
    };
    // log() starts afresh on each call, so a line found here was written for this case and not for
    // an earlier one.
    for (const auto& c : cases) {
        CLoadFileImportState state(mgr_);
        EXPECT_EQ(state.IsValidAutoLoadFile(loadFile_.c_str(), describe(c.xml).c_str()), 0) << c.xml;
        EXPECT_NE(log().find(c.line), std::string::npos) << c.line;
    }
    // A missing load file is refused with the manager's message before the description is read.
    CLoadFileImportState state(mgr_);
    const std::string missing = (folder_ / "missing.dat").string();
    EXPECT_EQ(state.IsValidAutoLoadFile(missing.c_str(), describe("<LoadFileConfig/>").c_str()), 0);
    // back() on an empty vector is undefined, so the test must stop here if no message box was
    // shown. Cause 2 in the text is CFile's code for a file that was not found.
    ASSERT_FALSE(sink_.texts.empty());
    EXPECT_EQ(sink_.texts.back(), "Unable to open Load File " + missing + ". CFile cause 2");
}

// Type names are matched without letter case, as "INT" and "DateTime" show, and an empty name is
// treated as text, code 8.
TEST_F(AutoLoadFileTest, DataTypes) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"date", 1},
        {"DateTime", 2},
        {"SmallDateTime", 2},
        {"money", 5},
        {"SmallMoney", 5},
        {"smallint", 6},
        {"tinyint", 6},
        {"bigint", 6},
        {"INT", 6},
        {"real", 6},
        {"float", 6},
        {"decimal", 6},
        {"number", 7},
        {"bit", 7},
        {"NVarChar", 8},
        {"varchar", 8},
        {"nchar", 8},
        {"char", 8},
        {"uniqueidentifier", 8},
        {"", 8},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(CLoadFileImportState::ConvertDVMtoZRTDatatype(name), code) << name;
}

TEST_F(AutoLoadFileTest, DocumentReviewData) {
    Description description;
    // Several library GUIDs may be given, with an empty one among them; the state ends up with
    // "{LIB-2}", the last.
    description.libraryGuids = {"{LIB-1}", "", "{LIB-2}"};
    loadfile_test::DescribedDocument first;
    first.guid = "{DOC-1}";
    // A Location reads page, top, left, bottom, right, units. Of the two here the second counts,
    // giving page 7, top 10, left 20, bottom 30, right 40, with "PIXELS" stored in lower case.
    first.annotations = {{{"Text", "first"},
                          {"Location", "1,1.5,2,3,4,Inches"},
                          {"Location", "7,10,20,30,40,PIXELS"},
                          {"Text", "second"}},
                         {{"Text", "no location"}}};
    // Redactions follow the annotations, so two and three make the five entries expected below.
    // The blank after "A1" is trimmed, and an empty code leaves the label "Redaction" without a
    // colon.
    first.redactions = {{{"Code", "A1 "}}, {{"Code", ""}}, {{"Location", "x,y,2,3,4,points"}}};
    loadfile_test::DescribedDocument second;
    // A document with an empty GUID and no entries must still take its place in the list.
    second.guid = "";
    description.documents = {first, second};
    const std::string path = describe(loadfile_test::writeDescription(description));

    CLoadFileImportState state(mgr_);
    ASSERT_EQ(state.IsValidVdvmData(path.c_str()), 1);
    EXPECT_TRUE(state.m_bDvmData);
    EXPECT_EQ(state.m_strLibraryGUID, "{LIB-2}");
    ASSERT_EQ(state.m_docData.size(), 2u);
    const auto& doc = state.m_docData.front();
    EXPECT_EQ(doc.m_docGUID, "{DOC-1}");
    EXPECT_EQ(state.m_docData.back().m_docGUID, "");
    EXPECT_TRUE(state.m_docData.back().m_entries.empty());
    ASSERT_EQ(doc.m_entries.size(), 5u);
    auto entry = doc.m_entries.begin();
    // The last Location and the last Text count.
    EXPECT_EQ(entry->m_label, "");
    EXPECT_EQ(entry->m_text, "second");
    EXPECT_EQ(entry->m_page, 7);
    EXPECT_FLOAT_EQ(entry->m_top, 10);
    EXPECT_FLOAT_EQ(entry->m_left, 20);
    EXPECT_FLOAT_EQ(entry->m_bottom, 30);
    EXPECT_FLOAT_EQ(entry->m_right, 40);
    EXPECT_EQ(entry->m_units, "pixels");
    ++entry;
    // The annotation without a Location shows the defaults: page 0 and units "points".
    EXPECT_EQ(entry->m_units, "points");
    EXPECT_EQ(entry->m_page, 0);
    ++entry;
    EXPECT_EQ(entry->m_label, "Redaction: A1");
    ++entry;
    EXPECT_EQ(entry->m_label, "Redaction");
    ++entry;
    // Values that are no numbers leave the fields as they were.
    EXPECT_EQ(entry->m_page, 0);
    EXPECT_FLOAT_EQ(entry->m_top, 0);
    // In "x,y,2,3,4,points" the page and top cannot be read, yet reading goes on and left still
    // becomes 2.
    EXPECT_FLOAT_EQ(entry->m_left, 2);
    EXPECT_EQ(entry->m_extraText, "");
    EXPECT_EQ(entry->m_extraNumber, 0);

    // A description that is no LoadFileConfig changes nothing.
    CLoadFileImportState untouched(mgr_);
    EXPECT_EQ(untouched.IsValidVdvmData(describe("<Other/>").c_str()), 0);
    EXPECT_NE(log().find("Unable to locate LoadFileConfig in XML config file.\tWizardSheet.cpp"),
              std::string::npos);
    EXPECT_EQ(untouched.IsValidVdvmData((folder_ / "none.xml").c_str()), 0);
    EXPECT_NE(log().find("Unable to open XML config file " + (folder_ / "none.xml").string() + "."),
              std::string::npos);
    EXPECT_FALSE(untouched.m_bDvmData);
    EXPECT_TRUE(untouched.m_docData.empty());
}

// An export and its description, through the settings they give, the parser and the content
// processor: an empty qualified marker continues the document, a non-empty one starts the next.
// A described export read through the parser and the processor, with the qualifier a double
// quote and, as document-review exports write it, the thorn character "þ" (byte 254).
TEST_F(AutoLoadFileTest, DescribedExportImports) {
    // The processor opens the files its rows name, so the images must exist before the import
    // starts.
    testsupport::writeFile(folder_ / "img" / "p1.tif", "x");
    testsupport::writeFile(folder_ / "img" / "p2.tif", "x");
    testsupport::writeFile(folder_ / "img" / "p3.tif", "x");
    struct Case {
        const char* qualifier;  // as the description names it
        std::string chars;      // as the file holds it
    } cases[] = {{"\"", "\""}, {"[254]", "\xFE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qualifier);
        const std::string exportFile = (folder_ / "export.dat").string();
        // Rows one and two form the first document, because the second has an empty marker; "D2"
        // opens the next one. The backslash paths have to resolve below the load file's folder.
        testsupport::writeFile(exportFile, loadfile_test::writeLoadFile({{"BEGDOC", "TITLE", "FILE"},
                                                                         {"D1", "First", "img\\p1.tif"},
                                                                         {"", "", "img\\p2.tif"},
                                                                         {"D2", "", "img\\p3.tif"}},
                                                                        ",", c.chars, "\r\n"));
        Description description;
        description.config = {
            {"FieldDelimiter", ","}, {"TextQualifier", c.qualifier}, {"FirstRowContainsFieldNames", "true"}};
        description.columns = {{{"Type", "Bates Start"}, {"FieldIndicatesNewDocWhen", "NotEmpty"}},
                               {{"Type", "Title"}},
                               {{"Type", "File Path and Name"}}};
        CLoadFileImportState state(mgr_);
        ASSERT_EQ(state.IsValidAutoLoadFile(exportFile.c_str(),
                                            describe(loadfile_test::writeDescription(description)).c_str()),
                  1);

        // The parser is given the characters themselves (GetChars), the processor the notation
        // (GetDisplayText). For the thorn these are byte 254 and "[254]", so the two must not be
        // swapped.
        const auto& current = mgr_.GetCurrentSettings();
        CLoadFileParser parser;
        ASSERT_TRUE(parser.Open(mgr_.GetLoadFilePath()));
        parser.Begin(current.m_fieldDelim.GetChars(), current.m_subfieldDelim.GetChars(),
                     current.m_textQual.GetChars(), current.m_rowDelim.GetChars(), mgr_.GetCurrentTypeName());
        CLoadFileContentProcessor processor;
        std::vector<CDataImportData> records;
        std::vector<std::string> errors;
        // Column 0 carries "NotEmpty", so its target and mode tell the processor where documents
        // start.
        processor.Begin(mgr_.GetLoadFilePath(), current.m_columns[0].m_strTarget,
                        current.m_columns[0].m_nNewDocMode, records, errors, false);
        std::vector<std::string> fields;
        // This call consumes the row of field names, which would otherwise be imported as a
        // document. The loop then overwrites the number until -1 reports the end.
        int number = parser.ReadRow(fields);  // the field names
        while ((number = parser.ReadRow(fields)) != -1) {
            CLoadFileContentProcessor::Row row;
            for (std::size_t i = 0; i < fields.size() && i < current.m_columns.size(); ++i)
                row.push_back({current.m_columns[i].m_strTarget, fields[i], 0});
            processor.ProcessRow(number, row, {}, current.m_textQual.GetDisplayText(),
                                 current.m_subfieldDelim.GetDisplayText(), false, 0);
        }
        // Closes the record still open after the last row; no later row is there to do it.
        processor.FinishRecord();
        for (const auto& error : errors) ADD_FAILURE() << error;
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].GetBatesStart(), "D1");
        EXPECT_EQ(records[0].GetTitle(), "First");
        EXPECT_EQ(records[0].GetFileNames().size(), 2u);
        EXPECT_EQ(records[1].GetBatesStart(), "D2");
        // The "D2" row has no title, so the file name without its extension is used and the title
        // is flagged as generated.
        EXPECT_EQ(records[1].GetTitle(), "p3");
        EXPECT_TRUE(records[1].IsTitleAutoGenerated());
    }
}

}  // namespace
