/*
 * Builds small case bundles, exports them to an Access database and reads the result back to check
 * rows, files and failure codes. A test first describes its content to the bundle maker, then
 * calls Load, which saves and reopens it, and only then Export, which turns a thrown export error
 * into a plain code. Results are mostly read with the mdbtools programs; a transcript database
 * written on its own is read through query sets instead. The exporter's clock is held at one
 * moment for the fixture's tests, because dates end up in the rows compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/PubCaseExportMDB.h"
#include "exchange/tests/ExportTestSupport.h"
#include "images/engine/ImageLibrary.h"
#include "platform/db/Variant.h"
#include "platform/db/tests/DbTestHelpers.h"
#include "platform/sys/UserName.h"
#include "search/db/DataModifier.h"
#include "search/db/ScrivexDB.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"

namespace fs = std::filesystem;
using namespace exchtest;
using Table = std::vector<std::vector<std::string>>;

namespace {

// The rows of a table as mdb-export gives them: no header, no quotes, a tab between cells.
Table MdbRows(const std::string& path, const std::string& table) {
    // With no quotes or escapes asked for, a tab or line break inside a cell would split it here.
    // The line tables stay readable because the export turns line feeds in the text into blanks.
    const std::string text =
        dbtest::runTool("mdb-export", {"-H", "-Q", "-d", "\t", "-T", "%Y-%m-%d", path, table});
    Table rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        // Gives one cell more than there are tabs, so empty cells keep their place: "a", tab, tab,
        // "b" becomes "a", "", "b", and a tab at the end adds a last empty cell. The fixed column
        // numbers in the tests depend on this.
        while (true) {
            const std::size_t bar = line.find('\t', start);
            cells.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        rows.push_back(cells);
    }
    return rows;
}

// A row too short for the column yields "<missing>", so the comparison fails with a readable value
// instead of reading past the row.
std::vector<std::string> Column(const Table& rows, std::size_t index) {
    std::vector<std::string> values;
    for (const auto& row : rows) values.push_back(index < row.size() ? row[index] : "<missing>");
    return values;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A folder that cannot be opened gives an empty list, not an exception, so an empty result alone
// does not show that the folder exists.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, hence the sort. It goes by character code, which puts "."
    // before letters and capitals before small letters: "case.mdb" comes after "Selective".
    std::sort(names.begin(), names.end());
    return names;
}

// The transcript database as the import library's reader names it: Info, Main and MPEGS.
class TranscriptSchema : public CScrivexDB {
public:
    const char* const* GetTableNames() override {
        static const char* const names[] = {"Info", "Main", "MPEGS"};
        return names;
    }
    const char* const* GetColumnNames() override {
        // One flat list holds ten names per table, in the order of GetTableNames; MPEGS has six
        // columns and is filled up with four empty names. Column 3 of table 0 is FirstName, and
        // column 3 of table 1 is Temp, the thirteenth counted from 0. A column added to one table
        // must keep every group at the width GetColumnCount returns.
        static const char* const names[] = {"[Index]",    "MediaGroup", "SourceCase",
                                            "FirstName",  "LastName",   "Date",
                                            "StartPage",  "EndPage",    "LinesPerPage",
                                            "Complete",   "[Index]",    "Timecode",
                                            "TimeStamp",  "Temp",       "PageNum",
                                            "LineNum",    "NoDisplay",  "Text",
                                            "Native",     "Redact",     "[Index]",
                                            "MediaGroup", "ID",         "FullPath",
                                            "Duration",   "Offset",     "",
                                            "",           "",           ""};
        return names;
    }
    int GetColumnCount() override { return 10; }

protected:
    const char* const* GetTableAliases() override {
        // One alias for each table, in the same order as the table names.
        static const char* const aliases[] = {"Inf", "Mn", "Mp"};
        return aliases;
    }
};

// The rows of one table of the schema, columns as text, in the order of one column.
std::vector<std::vector<std::string>> QueryRows(TranscriptSchema& db, int table, std::vector<int> columns,
                                                int orderBy) {
    // The fields and the sort are added before EnsureOpen. The sort is handed over by address, so
    // it is a local that lasts through the whole read.
    CScrivexQuerySet set(&db);
    for (int column : columns) set.AddFieldById(table, column);
    CSortInfo order(table, orderBy, true);
    set.AddModifier(&order);
    std::vector<std::vector<std::string>> rows;
    // A set that does not open and a table without rows both give an empty result. The qualified
    // calls pick the MoveFirst and MoveNext found in CMardaneQuerySet, without virtual dispatch.
    if (!set.EnsureOpen() || !set.CMardaneQuerySet::MoveFirst()) return rows;
    // MoveFirst already stands on the first row, so that row is read before the first MoveNext.
    do {
        std::vector<std::string> row;
        for (int column : columns) {
            plat::db::Variant value;
            set.GetFieldVar(value, table, column);
            // Null gets a mark of its own so that a test can tell it from empty text, which the
            // output of mdb-export as read above does not show.
            row.push_back(value.isEmptyOrNull() ? "<null>" : value.toText());
        }
        rows.push_back(row);
    } while (set.CMardaneQuerySet::MoveNext());
    return rows;
}

// Holds the bundle on both sides of saving: m_maker collects the specifications and writes them,
// m_bundle is what was read back and is given to the exporter.
class MdbExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartImageLibrary();
        // This moment reappears in the expected rows, as "12/15/2026 10:04:05 AM" in General and
        // as the date at the end of a media group in MPEGS.
        CPubCaseExportMDB::SetClock([] { return OleDateTime::FromFields(2026, 12, 15, 10, 4, 5); });
        m_maker = std::make_unique<BundleMaker>(testsupport::makeTempDir("mdb").string());
    }
    // The clock is set on the class and not on one exporter, so it would otherwise stay fixed for
    // later tests in the same process.
    void TearDown() override { CPubCaseExportMDB::SetClock(nullptr); }

    // Call it after the last Add or Write call and before Export. It may be called again after a
    // change, such as a new case name, and then replaces the bundle. The ASSERT macros need a
    // function returning void and leave only this helper.
    void Load() {
        ASSERT_FALSE(m_maker->Save().empty());
        m_bundle = m_maker->Load();
        ASSERT_TRUE(m_bundle);
    }

    // A default id exports the whole case into a folder; an id naming a transcript writes just
    // that transcript's database to the target. Code -1 in the outcome means that nothing was
    // thrown. When percents is given, it receives one number per exhibit.
    Outcome Export(const CContentId& id, const std::string& target, std::vector<int>* percents = nullptr) {
        CPubCaseExportMDB exporter;
        if (percents)
            exporter.SetProgressCallback(
                [](const char*, const char* message, int percent, void* user) -> int {
                    // The percent as each exhibit starts.
                    static std::string last;
                    // The same message may be reported several times while an exhibit is worked
                    // on, so only its first report in a run of equal ones counts. The lambda
                    // captures nothing, which is why the last message is static and the list
                    // arrives through the user pointer.
                    if (std::string(message).rfind("Exporting exhibit", 0) == 0 && last != message)
                        static_cast<std::vector<int>*>(user)->push_back(percent);
                    last = message;
                    // Zero lets the export carry on.
                    return 0;
                },
                percents);
        return Capture([&] { exporter.Export(target.c_str(), m_bundle.get(), id); });
    }

    std::string Folder() const { return m_maker->Folder(); }

    // A video file that exists, named as the video document stores it.
    std::string VideoFile(const std::string& name, const std::string& bytes = {}) {
        const std::string path = Folder() + "/media/" + name;
        fs::create_directories(Folder() + "/media");
        // Without bytes the content is "video " and the name, so "one.mpg" gets 6 + 7 = 13 bytes,
        // the size expected in its VIDEOS row. The temporary stream closes at the end of the
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << (bytes.empty() ? "video " + name : bytes);
        return path;
    }

    std::unique_ptr<BundleMaker> m_maker;
    // Null until Load has run.
    std::unique_ptr<CPubBundle> m_bundle;
};

// A case without transcripts or exhibits must still give the full set of tables and folders, with
// one row each in CaseInfo, PresOrder and General.
TEST_F(MdbExportTest, EmptyBundleGivesTheTablesTheirFirstRowsAndTheFolders) {
    Load();
    fs::create_directories(Folder() + "/cases");
    const std::string target = Folder() + "/cases/Smith v. Jones..mdb";
    ASSERT_EQ(Export(CContentId(), target).code, -1);

    // The extension and then the trailing dot go: the case folder is "Smith v. Jones".
    const std::string caseFolder = Folder() + "/cases/Smith v. Jones";
    const std::string db = caseFolder + "/case.mdb";
    ASSERT_TRUE(fs::exists(db));
    // The target only supplies the folder's name; the database itself is case.mdb inside that
    // folder.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(Files(caseFolder),
              (std::vector<std::string>{"CaseItems", "Exports", "OCRText", "Selective", "case.mdb"}));
    EXPECT_EQ(Files(caseFolder + "/CaseItems"),
              (std::vector<std::string>{"Bullets", "Captures", "Documents", "Images", "Other", "Stills",
                                        "TextClips", "TimeLines", "Videos"}));
    // Files would also be empty for a missing folder; the listing just before proves that Videos
    // is there.
    EXPECT_TRUE(Files(caseFolder + "/CaseItems/Videos").empty());

    EXPECT_EQ(
        Lines(dbtest::runTool("mdb-tables", {"-1", db})),
        (std::vector<std::string>{
            "Annotations", "Authors", "CaseInfo",   "Coding", "DOCUMENTS",   "FolderOrder", "Folders",
            "General",     "IMAGES",  "Introduced", "Issues", "MISCEX",      "Objections",  "Presentations",
            "PresOrder",   "Queries", "Recipients", "Temp",   "TRANSCRIPTS", "Type",        "VIDEOS"}));
    // The schema text has its names in small letters, so DOCUMENTS is looked for as "documents".
    // Each fragment only has to occur somewhere, whichever table it belongs to.
    const std::string schema = dbtest::runTool("mdb-schema", {db, "postgres"});
    for (const char* expected :
         {"\"sql\"\t\t\tTEXT", "\"creationdate\"\t\t\tTIMESTAMP", "\"pagenum\"\t\t\tREAL",
          "\"isroot\"\t\t\tBOOLEAN", "\"status\"\t\t\tINTEGER", "\"segmentinfo\"\t\t\tVARCHAR (255)",
          "CREATE UNIQUE INDEX \"documents_id_idx\" ON \"documents\" (\"id\")", "PRIMARY KEY (\"index\")"})
        EXPECT_NE(schema.find(expected), std::string::npos) << expected;
    // Only DOCUMENTS has an index on ID.
    EXPECT_EQ(schema.find("\"images_id_idx\""), std::string::npos);

    EXPECT_EQ(MdbRows(db, "CaseInfo"), (Table{{"Vesey v. Coldmere", "", "", "", ""}}));
    EXPECT_EQ(MdbRows(db, "PresOrder"), (Table{{"Default", "1"}}));
    const Table general = MdbRows(db, "General");
    ASSERT_EQ(general.size(), 1u);
    const std::string f = caseFolder + "/";
    // The case folder's path is repeated in eleven of these cells, once in the database path and
    // once in each of ten folder texts, each folder ending in a slash. A longer path therefore
    // lengthens this one record many times over, which is what the size limit tested further down
    // is about.
    EXPECT_EQ(general[0],
              (std::vector<std::string>{
                  "12/15/2026 10:04:05 AM", plat::sys::userName(), "2.6", "", "Vesey v. Coldmere", db,
                  "40960", f + "CaseItems/Bullets/", f + "CaseItems/Captures/", f + "CaseItems/",
                  f + "Exports/", f + "OCRText/", f + "CaseItems/Other/", f + "Selective/",
                  f + "CaseItems/Stills/", f + "CaseItems/TextClips/", f + "CaseItems/TimeLines/"}));
    for (const char* empty : {"TRANSCRIPTS", "VIDEOS", "DOCUMENTS", "MISCEX", "Queries"})
        EXPECT_TRUE(MdbRows(db, empty).empty()) << empty;
}

// Uses one long transcript with two video sources and one without media, so that numbering, times
// and table names can be checked against each other.
TEST_F(MdbExportTest, TranscriptsGetTheirRowsLineTablesTimesAndVideos) {
    TranscriptSpec timed;
    timed.title = "Vesey";
    timed.media = true;
    timed.pid = -1;
    timed.firstPageNumber = 5;
    // Must come before the two pages set by hand, since assign replaces the whole list. 116 pages
    // from number 5 end at 5 + 116 - 1 = 120, the EndPage expected below.
    timed.pages.assign(116, std::vector<LineSpec>{{"Filler."}});
    timed.pages[0] = {{"Q. Your name?"}, {"ABC\nDEF"}, {std::string(255, 'x')}};
    timed.pages[1] = {{"A. Harlan Vesey."}, {"Q. Thank you."}};
    timed.witnessFirst = "Harlan";
    timed.witnessLast = "Vesey";
    const std::string vesey = m_maker->AddTranscript(timed);
    // Each point is a page index, a line index, both from 0, and a time in milliseconds within its
    // own source. The first line has a point in both sources, to see which one is used.
    m_maker->WriteVideo(vesey,
                        {{"Tape 1", VideoFile("one.mpg"), 0, 4000000, {{0, 0, 3725500}, {0, 1, 3725500}}},
                         {"Tape 2", VideoFile("two.mpg", std::string(1234, 'v')), 0, 30000,
                          {{1, 1, 2000}, {0, 0, 9000}}}});
    TranscriptSpec plain = Deposition("Quenby");
    plain.pid = -1;
    const std::string quenby = m_maker->AddTranscript(plain);
    Load();
    const std::string caseFolder = Folder() + "/Vesey";
    const std::string db = caseFolder + "/case.mdb";
    ASSERT_EQ(Export(CContentId(), caseFolder + ".mdb").code, -1);

    // Two transcripts without PIDs get two tables.
    const Table transcripts = MdbRows(db, "TRANSCRIPTS");
    ASSERT_EQ(transcripts.size(), 2u);
    std::map<std::string, std::vector<std::string>> byGuid;
    // Keyed by the ID cell, since the order of the two rows is not part of what is tested.
    for (const auto& row : transcripts) byGuid[row[3]] = row;
    const auto& v = byGuid.at(vesey);
    // Index, Group, Grouping, ID, PageNum, SourceID ... HasVideo, Date, FirstName, LastName,
    // MediaGroup, StartPage, EndPage, LinesPerPage, TranTable, Complete
    EXPECT_EQ(v[1], vesey);
    EXPECT_EQ(v[4], "1");
    EXPECT_EQ(v[13], plat::sys::userName());
    EXPECT_EQ(v[19], "0|0|0.0+0.0|0");
    // The witness's names as the transcript database writes them; a transcript without them
    // stays "UNKNOWN".
    EXPECT_EQ(std::vector<std::string>(v.begin() + 21, v.begin() + 31),
              (std::vector<std::string>{"1", "03/03/2011", "Harlan", "Vesey", vesey, "5", "120", "25", v[29],
                                        "0"}));
    EXPECT_EQ(std::vector<std::string>(byGuid.at(quenby).begin() + 23, byGuid.at(quenby).begin() + 25),
              (std::vector<std::string>{"UNKNOWN", "UNKNOWN"}));
    // The row comparison above uses v[29] as its own expected value, so the table name is checked
    // here: the two must differ and be TRAN001 and TRAN002, whichever transcript gets which.
    EXPECT_NE(v[29], byGuid.at(quenby)[29]);
    for (const auto& row : transcripts) EXPECT_TRUE(row[29] == "TRAN001" || row[29] == "TRAN002") << row[29];
    EXPECT_EQ(byGuid.at(quenby)[21], "0");

    // The line table: "LN" rows with the number, four blanks and the text (line feeds as
    // blanks, cut to 255), one "PG" row after each page; times of the first source and of the
    // second with the first one's duration added.
    const Table lines = MdbRows(db, v[29]);
    // Lines plus one page row: 3 + 1 for page 5, 2 + 1 for page 6 and 1 + 1 for each of the other
    // 114 pages, 235 in all.
    ASSERT_EQ(lines.size(), 4u + 3u + 114u * 2u);
    // The number and four blanks take 5 of the 255 characters, so 250 of the 255 x's are left.
    const std::string cut = "3    " + std::string(250, 'x');
    // 3,725,500 ms is 3725.5 seconds, or 01:02:05 with the half second dropped from the clock
    // text. The second source's point for this line would give 4000 + 9 = 4009, so the first
    // source's point is the one kept.
    EXPECT_EQ(lines[0], (std::vector<std::string>{"1", "3725.5", "01:02:05", "LN", "5", "1", "0",
                                                  "1    Q. Your name?", "", "0"}));
    EXPECT_EQ(lines[1], (std::vector<std::string>{"2", "3725.5", "01:02:05", "LN", "5", "2", "0",
                                                  "2    ABC DEF", "", "0"}));
    EXPECT_EQ(lines[2][7], cut);
    EXPECT_EQ(lines[2][1], "");  // no point on that line
    // A page row takes an index like any line, so the first line of page 6 has index 5.
    EXPECT_EQ(lines[3], (std::vector<std::string>{"4", "", "", "PG", "5", "0", "0", "", "", "0"}));
    EXPECT_EQ(lines[5][1], "4002");  // page 6 line 2: 4,000,000 + 2,000 ms
    EXPECT_EQ(lines[5][2], "01:06:42");
    EXPECT_EQ(lines.back()[3], "PG");
    EXPECT_EQ(lines.back()[4], "120");

    // A transcript without media after one with video: no times, no video rows.
    for (const auto& row : MdbRows(db, byGuid.at(quenby)[29])) EXPECT_EQ(row[1], "");
    const Table videos = MdbRows(db, "VIDEOS");
    ASSERT_EQ(videos.size(), 2u);
    // ... ID, PageNum, SourceID, Filepath, File ... SegmentInfo ... TranTable, Length, Offset, Sequence
    EXPECT_EQ(videos[0][3], vesey + " - 1");
    // Each row's folder ends in its separator and its size is its own copy's, as the exhibit
    // rows give theirs.
    EXPECT_EQ(videos[0][6], caseFolder + "/CaseItems/Videos/");
    EXPECT_EQ(videos[1][6], caseFolder + "/CaseItems/Videos/");
    EXPECT_EQ(videos[0][7], "one.mpg");
    EXPECT_EQ(videos[1][7], "two.mpg");
    // The length of "video one.mpg", the content VideoFile writes by default.
    EXPECT_EQ(videos[0][21], "13");
    EXPECT_EQ(videos[1][21], "1234");
    // The second part is the source's length in seconds with three decimals: 4,000,000 ms gives
    // 4000.000.
    EXPECT_EQ(videos[0][19], "0|4000.000|0.0+0.0|0");
    EXPECT_EQ(videos[1][19], "0|30.000|0.0+0.0|0");
    // The line table's name, the length of 30 seconds, the offset of 4000 seconds, which is the
    // length of the source before it, and the sequence counted from 1.
    EXPECT_EQ(std::vector<std::string>(videos[1].begin() + 22, videos[1].begin() + 26),
              (std::vector<std::string>{v[29], "30", "4000", "2"}));
    EXPECT_EQ(Files(caseFolder + "/CaseItems/Videos"), (std::vector<std::string>{"one.mpg", "two.mpg"}));
}

// Covers titles that differ only in case, a title with path separators, and the split between
// DOCUMENTS for the TIFF exhibits and MISCEX for the PDF and native ones.
TEST_F(MdbExportTest, ExhibitsAreWrittenUnderSafeUniqueNamesWithTheirRows) {
    const std::string contract = m_maker->AddExhibit({"Contract", ExhibitKind::Pdf});
    const std::string photo = m_maker->AddExhibit({"Photo", ExhibitKind::Tiff});
    const std::string again = m_maker->AddExhibit({"PHOTO", ExhibitKind::Tiff});
    // The backslashes come out as underscores, so the title stays one file name, ".._.._evil",
    // inside the Other folder.
    ExhibitSpec hostileSpec{"..\\..\\evil", ExhibitKind::Native};
    const std::string hostile = m_maker->AddExhibit(hostileSpec);
    ASSERT_FALSE(hostile.empty());
    Load();
    const std::string caseFolder = Folder() + "/Case";
    const std::string db = caseFolder + "/case.mdb";
    std::vector<int> percents;
    ASSERT_EQ(Export(CContentId(), caseFolder + ".mdb", &percents).code, -1);
    // The step is 20, and the nth exhibit reports 10 + 20 * n as it starts, so its own step is
    // already counted.
    EXPECT_EQ(percents, (std::vector<int>{30, 50, 70, 90}));  // 80 / 4 exhibits

    // The second of "Photo" and "PHOTO" (in the bundle's order) gets "-2".
    const std::vector<std::string> documentFiles = Files(caseFolder + "/CaseItems/Documents");
    ASSERT_EQ(documentFiles.size(), 2u);
    // The bundle's order decides which exhibit keeps its plain name, so the test finds the one
    // without "-2" and accepts either.
    const std::string first =
        documentFiles[0].find("-2") == std::string::npos ? documentFiles[0] : documentFiles[1];
    const std::string second = documentFiles[0] == first ? documentFiles[1] : documentFiles[0];
    // Takes off the four characters of ".tif".
    const std::string firstId = first.substr(0, first.size() - 4);
    const std::string secondId = second.substr(0, second.size() - 4);
    EXPECT_TRUE(firstId == "Photo" || firstId == "PHOTO") << firstId;
    EXPECT_TRUE(secondId == "Photo-2" || secondId == "PHOTO-2") << secondId;
    // The first five letters must differ in case, which shows that both exhibits were written and
    // not one of them twice.
    EXPECT_NE(firstId.substr(0, 5), secondId.substr(0, 5));
    // A native exhibit keeps its document's extension.
    EXPECT_EQ(Files(caseFolder + "/CaseItems/Other"),
              (std::vector<std::string>{".._.._evil.txt", "Contract.pdf"}));
    EXPECT_FALSE(fs::exists(Folder() + "/evil"));

    // One DOCUMENTS row per page with IDs "name", "name-002" ..., one file, IsMulti.
    const Table documents = MdbRows(db, "DOCUMENTS");
    // Two exhibits of three pages each, although only two files were written.
    ASSERT_EQ(documents.size(), 6u);
    std::vector<std::string> ids = Column(documents, 3);
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> expected = {firstId,  firstId + "-002",  firstId + "-003",
                                         secondId, secondId + "-002", secondId + "-003"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    // Every row's Volume, Filepath and File name the file written, and FileSize is its size.
    const auto namesItsFile = [](const std::vector<std::string>& row) {
        EXPECT_EQ(row[8], "");  // Volume: no drive letters here
        // Plain joining works only because Filepath ends in its separator.
        const std::string path = row[8] + row[6] + row[7];
        // This ASSERT leaves the lambda, not the test, so the remaining rows are still checked.
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_EQ(row[21], std::to_string(fs::file_size(path))) << path;
    };
    for (const auto& row : documents) {
        // Cell 1 holds the exhibit's name without a page suffix, so its three rows share it and
        // point to one file.
        EXPECT_EQ(row[7], row[1] + ".tif");
        EXPECT_EQ(row[6], caseFolder + "/CaseItems/Documents/");
        EXPECT_EQ(row[15], "1");  // IsMulti
        EXPECT_EQ(row[23], "");   // StudioType
        namesItsFile(row);
    }
    const Table other = MdbRows(db, "MISCEX");
    ASSERT_EQ(other.size(), 2u);
    std::map<std::string, std::vector<std::string>> byFile;
    for (const auto& row : other) {
        byFile[row[7]] = row;
        EXPECT_EQ(row[6], caseFolder + "/CaseItems/Other/");
        namesItsFile(row);
    }
    EXPECT_EQ(byFile.at("Contract.pdf")[3], "Contract");
    EXPECT_EQ(byFile.at("Contract.pdf")[1], "Other Files");
    EXPECT_EQ(byFile.at("Contract.pdf")[23], "OTHER");
    EXPECT_EQ(byFile.at(".._.._evil.txt")[3], ".._.._evil");
    (void)contract;
    (void)photo;
    (void)again;
}

// The broken exhibit is added between two good ones, so the rows show that the export carries on
// and still reports the failure.
TEST_F(MdbExportTest, AnExhibitThatFailsIsLeftOutAndNamed) {
    m_maker->AddExhibit({"Contract", ExhibitKind::Pdf});
    const std::string broken = m_maker->AddExhibit({"Broken", ExhibitKind::Native});
    m_maker->AddExhibit({"Photo", ExhibitKind::Tiff});
    Load();
    // Overwritten only after Load, so the bundle still lists the exhibit and the failure arises in
    // the export.
    std::ofstream(Folder() + "/Exhibits/" + broken + ".pex", std::ios::binary) << "not a package";
    const std::string caseFolder = Folder() + "/Case";
    const Outcome outcome = Export(CContentId(), caseFolder + ".mdb");
    EXPECT_EQ(outcome.code, CCaseExportException::kFileError);
    EXPECT_NE(outcome.details.find("Broken"), std::string::npos) << outcome.details;
    const std::string db = caseFolder + "/case.mdb";
    EXPECT_EQ(Column(MdbRows(db, "MISCEX"), 3), std::vector<std::string>{"Contract"});
    // The three pages of Photo, which was added after the broken exhibit.
    EXPECT_EQ(MdbRows(db, "DOCUMENTS").size(), 3u);
}

TEST_F(MdbExportTest, TranscriptIdWritesOnlyTheTranscriptDatabase) {
    TranscriptSpec spec = Deposition("Vesey");
    spec.media = true;
    const std::string tx = m_maker->AddTranscript(spec);
    // The second path is a Windows path with no file behind it here. This kind of export copies no
    // videos and takes only the names "two" and "two.mpg" from it.
    m_maker->WriteVideo(tx, {{"Tape 1", VideoFile("one.mpg"), 0, 60000, {{0, 1, 12345}}},
                             {"Tape 2", "C:\\v\\two.mpg", 0, 30000, {{1, 0, 1000}}}});
    Load();
    const std::string target = Folder() + "/vesey.mdb";
    // A file already at the target must be replaced by the new database.
    std::ofstream(target) << "earlier";
    ASSERT_EQ(Export(CContentId(0, tx), target).code, -1);
    EXPECT_FALSE(fs::exists(Folder() + "/vesey"));
    EXPECT_EQ(Lines(dbtest::runTool("mdb-tables", {"-1", target})),
              (std::vector<std::string>{"Info", "Main", "MPEGS"}));

    // Read as the import library reads it: query sets over the three tables, Main in Index order.
    TranscriptSchema db;
    ASSERT_TRUE(db.OpenFile(target.c_str()));
    const auto info = QueryRows(db, 0, {3, 4, 5, 6, 7, 8, 9}, 0);
    ASSERT_EQ(info.size(), 1u);
    // A missing witness name is "_" in this database, while the case database has "UNKNOWN".
    EXPECT_EQ(info[0], (std::vector<std::string>{"_", "_", "03/03/2011", "5", "7", "3", "True"}));
    const auto main = QueryRows(db, 1, {0, 1, 2, 3, 4, 5, 7}, 0);
    // Eleven lines and three page rows, which makes 14 the last index.
    ASSERT_EQ(main.size(), 5u + 1u + 3u + 1u + 3u + 1u);
    EXPECT_EQ(main[1],
              (std::vector<std::string>{"2", "12.345", "00:00:12", "LN", "5", "2", "2    A. Harlan Vesey."}));
    EXPECT_EQ(main[5], (std::vector<std::string>{"6", "<null>", "<null>", "PG", "5", "0", "<null>"}));
    EXPECT_EQ(main[6][1], "61");  // the second source: 60 s + 1 s
    EXPECT_EQ(main.back()[0], "14");
    const auto mpegs = QueryRows(db, 2, {1, 2, 3, 4, 5}, 0);
    // The media group is the transcript's id with the date of the fixed clock. Times are in
    // seconds, and the second source starts at 60, where the first one ends.
    EXPECT_EQ(mpegs,
              (std::vector<std::vector<std::string>>{{tx + " - 12/15/2026", "one", "one.mpg", "60", "0"},
                                                     {tx + " - 12/15/2026", "two", "two.mpg", "30", "60"}}));

    // From an open transcript: the header's date and names, lines without times, no video rows.
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession((Folder() + "/Transcripts/" + tx + ".ptx").c_str(), nullptr);
    ASSERT_NE(file, nullptr);
    CTXAuxData header;
    // The date is packed with the year in the high 16 bits, the month in the next byte and the day
    // in the lowest: 2012, 7 and 4 read as 07/04/2012.
    header.m_dwTxDate = (2012u << 16) | (7u << 8) | 4u;
    header.m_strWitnessLast = "Vesey";
    const std::string open = Folder() + "/open.mdb";
    CPubCaseExportMDB exporter;
    EXPECT_EQ(Capture([&] { exporter.ExportTranscript(open, *file, header); }).code, -1);
    // The session stays open until the export has read the transcript from it.
    sessions.CloseSession(file);
    TranscriptSchema fromOpen;
    ASSERT_TRUE(fromOpen.OpenFile(open.c_str()));
    EXPECT_EQ(QueryRows(fromOpen, 0, {3, 4, 5}, 0),
              (std::vector<std::vector<std::string>>{{"_", "Vesey", "07/04/2012"}}));
    const auto lines = QueryRows(fromOpen, 1, {1, 3}, 0);
    ASSERT_EQ(lines.size(), main.size());
    EXPECT_EQ(lines[1], (std::vector<std::string>{"<null>", "LN"}));
    // QueryRows is also empty when a set fails to open, but the two queries before it show that
    // this database can be read.
    EXPECT_TRUE(QueryRows(fromOpen, 2, {1}, 0).empty());
}

TEST_F(MdbExportTest, ACaseThatDoesNotFitFailsBeforeAnythingIsWritten) {
    Load();
    // A case name sized so that the estimate is exactly 2048, then one character more.
    // The folder's padding is sized to where the test's temporary folder lies, so that the case
    // with an empty name stays just under the limit.
    std::string base, caseFolder;
    int empty = 0;
    // Shortens the folder one character at a time and stops at the first that fits with an empty
    // name, which leaves the estimate close below 2048. If none fits, the ASSERT_LT after the loop
    // ends the test.
    for (std::size_t pad = 120; pad > 0; --pad) {
        base = Folder() + "/" + std::string(pad, 'f');
        caseFolder = base + "/Case";
        empty = CPubCaseExportMDB::GeneralTableRecordLength(caseFolder + "/case.mdb", "");
        if (empty < 2048) break;
    }
    fs::create_directories(base);
    ASSERT_LT(empty, 2048);
    // Keeps the name needed to reach the limit within 255 characters.
    ASSERT_GE(empty, 2048 - 255);
    for (const auto& [extra, code] :
         std::vector<std::pair<int, int>>{{0, -1}, {1, CCaseExportException::kPathTooLong}}) {
        // Each character of the name adds one to the estimate. If the empty name gives 2000, 48
        // letters give 2048, which still exports, and 49 give 2049, which fails.
        const std::string name(static_cast<std::size_t>(2048 - empty + extra), 'n');
        EXPECT_EQ(CPubCaseExportMDB::GeneralTableRecordLength(caseFolder + "/case.mdb", name), 2048 + extra);
        m_maker->SetCaseName(name);
        Load();
        // Removes the folder of the round before, so that its existence afterwards speaks for this
        // export alone.
        fs::remove_all(caseFolder);
        EXPECT_EQ(Export(CContentId(), caseFolder + ".mdb").code, code) << extra;
        EXPECT_EQ(fs::exists(caseFolder), code == -1);
    }
    // Case folders of 249 and 250 characters: the record estimate of their ten folder texts is
    // far above the limit, so both fail before the folder is made.
    m_maker->SetCaseName("C");
    Load();
    for (const std::size_t length : {249u, 250u}) {
        // The last part is filled with letters until the whole path, not just the folder's name,
        // has the wanted length.
        std::string folder = base + "/";
        folder += std::string(length - folder.size(), 'g');
        EXPECT_EQ(Export(CContentId(), folder + ".mdb").code, CCaseExportException::kPathTooLong);
        EXPECT_FALSE(fs::exists(folder));
    }
}

// Needs no bundle, as the functions only work on text. The extension goes first, in either case,
// and then trailing dots and blanks: "Case . .mdb" becomes "Case . " and then "Case". A dot in a
// parent folder is not taken for an extension.
TEST(MdbExportNames, CaseFolderAndExcess) {
    for (const auto& [target, folder] :
         std::vector<std::pair<std::string, std::string>>{{"/c/Smith v. Jones..mdb", "/c/Smith v. Jones"},
                                                          {"/c/Case . .mdb", "/c/Case"},
                                                          {"/c.d/Case", "/c.d/Case"},
                                                          {"/c/Case.MDB", "/c/Case"}})
        EXPECT_EQ(CPubCaseExportMDB::CaseFolderFor(target), folder) << target;
    // The excess takes the folder and adds the database name itself. It counts from 1980, not from
    // the 2048 at which the export gives up, so a case with an excess of up to 68 is still
    // exported.
    EXPECT_EQ(CPubCaseExportMDB::GeneralTableExcess("/c/Case", "N"),
              CPubCaseExportMDB::GeneralTableRecordLength("/c/Case/case.mdb", "N") - 1980);
}

}  // namespace
