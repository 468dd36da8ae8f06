/*
 * Checks the Sanction database reader against real database files that each test writes into a
 * temporary directory. A test usually changes the sample content, writes it, opens it with
 * CSanctionDB, builds a query set and compares the members that its moves and finds fill. The
 * tests cover the name tables, the choice of provider, row order, cursor moves and searches, null
 * values, locale-dependent dates, absent columns or tables, and Jet 3 files. Many expectations
 * rest on the sample having three transcript rows and two video rows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bundle/model/OleDateTime.h"
#include "importlib/readers/sanction/SanctionDB.h"
#include "importlib/readers/sanction/tests/support/SanctionDatabaseGen.h"
#include "platform/db/JetWriter.h"
#include "platform/db/tests/DbTestHelpers.h"
#include "search/db/ConnParams.h"
#include "tools/testsupport/TestEnvironment.h"

using sanctiontest::SanctionContent;

namespace {

// A database whose connection parameters were given before it opens.
class CParamsSanctionDB : public CSanctionDB {
public:
    // The parameters must be in place before OpenFile, which asks GetProviderName for the provider
    // while it builds the connection string.
    explicit CParamsSanctionDB(const std::string& provider) {
        m_pParams = std::make_unique<IJetDBConnParams>();
        m_pParams->SetParam("Provider", provider);
    }
};

class SanctionDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sleep function is static, so it applies to every database object in the process. An
        // empty one lets the layer's waits pass without delay when an open fails.
        CMardaneDB::SetSleepFunction([](unsigned) {});
        dir = testsupport::makeTempDir("sanction");
    }
    void TearDown() override {
        CMardaneDB::SetSleepFunction([](unsigned) {});
    }

    // The default name is the same for each call, so a test that needs two files at once has to
    // pass a second name. EXPECT is used because the ASSERT macros return without a value and do
    // not compile in a function that returns one.
    std::string Write(const SanctionContent& content, const std::string& name = "depo.mdb") {
        const std::string path = (dir / name).string();
        std::string error;
        EXPECT_TRUE(sanctiontest::WriteSanctionDatabase(path, content, error)) << error;
        return path;
    }

    // The indexes, time codes and texts of a walk with MoveFirst and MoveNext.
    struct Walked {
        std::vector<int> indexes;
        std::vector<double> timecodes;
        std::vector<std::string> texts;
    };
    static Walked Walk(CSanctionTranscriptDataQS& lines) {
        Walked walked;
        // EnsureOpen answers false for a set that is already open, so a set can be walked with
        // this helper once. Afterwards the members still hold the last row, because the final
        // MoveNext fails and loads nothing; several tests read them then.
        EXPECT_TRUE(lines.EnsureOpen());
        for (bool row = lines.MoveFirst(); row; row = lines.MoveNext()) {
            walked.indexes.push_back(lines.m_nIndex);
            walked.timecodes.push_back(lines.m_dTimecode);
            walked.texts.push_back(lines.m_strText);
        }
        return walked;
    }

    std::filesystem::path dir;
};

}  // namespace

TEST_F(SanctionDBTest, NamesTheTablesAndColumnsOfTheFormat) {
    CSanctionDB db;
    EXPECT_EQ(db.GetTableName(1), "Main");
    EXPECT_EQ(db.GetTablePrefix(2), "Mp");
    EXPECT_EQ(db.GetTableAlias(0), "Inf");
    EXPECT_EQ(db.GetColumnName(1, 10), "Redact");
    EXPECT_EQ(db.GetColumnName(2, 5), "Offset");
    // The pairs are, in order, a padding slot of "Info", the first padding slot of "MPEGS", a
    // column one past the end, a table one past the end, and a negative table and column.
    for (auto [table, column] : {std::pair{0, 10}, {2, 6}, {0, 11}, {3, 0}, {-1, 0}, {1, -1}})
        EXPECT_EQ(db.GetColumnName(table, column), "") << table << "," << column;
    EXPECT_EQ(db.GetTableName(3), "");
    EXPECT_EQ(db.GetTablePrefix(3), "");
    EXPECT_EQ(db.GetTableNames(), (std::vector<std::string>{"Info", "Main", "MPEGS"}));
    const auto columns = db.GetColumnNames();
    // Three tables of 11 slots each, padding included.
    ASSERT_EQ(columns.size(), 33u);
    // "Main" starts after the 11 slots of "Info" and "MPEGS" after 22, so these are the entries 18
    // and 25.
    EXPECT_EQ(columns[11 + 7], "Text");
    EXPECT_EQ(columns[22 + 3], "FullPath");
    EXPECT_EQ(db.GetTableCount(), 3);
    EXPECT_EQ(db.GetColumnCount(), 11);
}

TEST_F(SanctionDBTest, TheProviderIsJet35UnlessTheParametersNameOne) {
    const std::string path = Write(sanctiontest::SampleSanction());
    CSanctionDB plain;
    EXPECT_EQ(plain.GetProviderName(), "Microsoft.Jet.OLEDB.3.5");
    // Opening the same file with both providers shows that the name alone does not stop a file
    // from opening.
    EXPECT_TRUE(plain.OpenFile(path.c_str()));

    CParamsSanctionDB other("Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(other.GetProviderName(), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_TRUE(other.OpenFile(path.c_str()));

    // The named provider is the one used: a provider nobody has cannot open the file.
    CParamsSanctionDB unknown("No.Such.Provider");
    EXPECT_FALSE(unknown.OpenFile(path.c_str()));
    CSanctionDB missing;
    EXPECT_FALSE(missing.OpenFile((dir / "missing.mdb").c_str()));
}

TEST_F(SanctionDBTest, LinesAreWalkedInIndexOrder) {
    CSanctionDB db;
    ASSERT_TRUE(db.OpenFile(Write(sanctiontest::SampleSanction()).c_str()));
    CSanctionTranscriptDataQS lines(&db, nullptr);
    const Walked walked = Walk(lines);
    EXPECT_EQ(walked.indexes, (std::vector<int>{1, 2, 3}));
    // The sample's time codes are exact binary fractions, so comparing doubles for equality is
    // sound here.
    EXPECT_EQ(walked.timecodes, (std::vector<double>{0.5, 3.75, 7.25}));
    // These values belong to the third row, which the finished walk left in the members.
    EXPECT_EQ(lines.m_strTemp, "LN");
    EXPECT_EQ(lines.m_strTimeStamp, "00:00:07");
    EXPECT_EQ(lines.m_nPageNum, 2);
    EXPECT_EQ(lines.m_nLineNum, 1);
    EXPECT_EQ(lines.GetSize(), 3u);
    // Already open: EnsureOpen answers false and keeps the position.
    EXPECT_FALSE(lines.EnsureOpen());

    // A modifier replaces the order by "Index".
    CSortInfo descending(CSanctionDB::kMain, 0, false);
    CSanctionTranscriptDataQS reversed(&db, &descending);
    // The descending sort gives 3, 2, 1; had the default sort by "Index" been kept ahead of it,
    // the order would still be ascending.
    EXPECT_EQ(Walk(reversed).indexes, (std::vector<int>{3, 2, 1}));
}

TEST_F(SanctionDBTest, MovesAndFindsLoadTheRow) {
    CSanctionDB db;
    ASSERT_TRUE(db.OpenFile(Write(sanctiontest::SampleSanction()).c_str()));
    CSanctionTranscriptDataQS lines(&db, nullptr);
    ASSERT_TRUE(lines.EnsureOpen());
    ASSERT_TRUE(lines.MoveLast());
    EXPECT_EQ(lines.m_nIndex, 3);
    EXPECT_TRUE(lines.MovePrevious());
    EXPECT_EQ(lines.m_nIndex, 2);
    // The set stands at position 1 of 3 rows, so the target would be 3, one past the last
    // position.
    EXPECT_FALSE(lines.Move(2));  // past the end: no move
    EXPECT_EQ(lines.m_nIndex, 2);
    EXPECT_TRUE(lines.Move(-1));
    EXPECT_EQ(lines.m_nIndex, 1);
    // From position 0 the target is -1, which Move refuses before it touches the recordset.
    EXPECT_FALSE(lines.MovePrevious());
    EXPECT_EQ(lines.m_nIndex, 1);

    EXPECT_TRUE(lines.MoveTo(2));
    EXPECT_EQ(lines.m_nIndex, 3);
    // The current position (not 0) answers at once, without reloading the row.
    lines.m_nIndex = -7;
    EXPECT_TRUE(lines.MoveTo(2));
    EXPECT_EQ(lines.m_nIndex, -7);
    EXPECT_TRUE(lines.MoveTo(0));
    EXPECT_EQ(lines.m_nIndex, 1);
    // No row has the index -7, so the marker shows whether a row was loaded. Position 0 is left
    // out of the shortcut in MoveTo, so here the marker is overwritten with 1, unlike above.
    lines.m_nIndex = -7;
    EXPECT_TRUE(lines.MoveTo(0));
    EXPECT_EQ(lines.m_nIndex, 1);
    // Three rows take the positions 0 to 2.
    EXPECT_FALSE(lines.MoveTo(3));

    // Column 4 is "PageNum", and the row with index 3 is the first on page 2. A find starts from
    // the first row, so the refused MoveTo before it does not matter.
    EXPECT_TRUE(lines.FindNum(CSanctionDB::kMain, 4, 2));
    EXPECT_EQ(lines.m_nIndex, 3);
    EXPECT_TRUE(lines.FindString(CSanctionDB::kMain, 7, "line TWO", false));
    EXPECT_EQ(lines.m_nIndex, 2);
    // The stored text is "Line two", so the exact comparison finds nothing and the members keep
    // the row of the find before.
    EXPECT_FALSE(lines.FindString(CSanctionDB::kMain, 7, "line TWO", true));
    EXPECT_EQ(lines.m_nIndex, 2);
    // Column 5 is "LineNum"; no sample row has the number 9.
    EXPECT_FALSE(lines.FindNum(CSanctionDB::kMain, 5, 9));
}

TEST_F(SanctionDBTest, NullValuesReadAsZeroEmptyOrFalse) {
    SanctionContent content = sanctiontest::SampleSanction();
    // The null rows for lines and videos are appended with the highest index, so MoveLast reaches
    // them in index order. The "Info" row is replaced instead, so MoveFirst finds it. The index
    // itself is a real number in each case.
    content.lines.push_back(sanctiontest::NullLineRow(4));
    content.info[0] = sanctiontest::NullInfoRow(2);
    content.mpegs.push_back(sanctiontest::NullMpegRow(3));
    CSanctionDB db;
    ASSERT_TRUE(db.OpenFile(Write(content).c_str()));

    CSanctionTranscriptDataQS lines(&db, nullptr);
    ASSERT_TRUE(lines.EnsureOpen());
    ASSERT_TRUE(lines.MoveLast());
    EXPECT_EQ(lines.m_nIndex, 4);
    EXPECT_EQ(lines.m_dTimecode, 0.0);
    EXPECT_EQ(lines.m_strText, "");
    EXPECT_EQ(lines.m_strTemp, "");
    EXPECT_EQ(lines.m_nPageNum, 0);

    CMetaDataQS info(&db, nullptr);
    ASSERT_TRUE(info.EnsureOpen());
    ASSERT_TRUE(info.MoveFirst());
    EXPECT_EQ(info.m_nIndex, 2);
    EXPECT_FALSE(info.m_bComplete);
    EXPECT_EQ(info.m_strLastName, "");
    EXPECT_EQ(info.m_nLinesPerPage, 0);
    OleDateTime date;
    // The null date was read as an empty text, which does not parse, so the result is invalid
    // instead of some default day.
    info.GetDate(date);
    EXPECT_FALSE(date.IsValid());

    CMpegDataQS mpegs(&db, nullptr);
    ASSERT_TRUE(mpegs.EnsureOpen());
    ASSERT_TRUE(mpegs.MoveLast());
    EXPECT_EQ(mpegs.m_nIndex, 3);
    EXPECT_EQ(mpegs.m_dDuration, 0.0);
    EXPECT_EQ(mpegs.m_strFullPath, "");
}

TEST_F(SanctionDBTest, ParticularsAndVideoFilesAreRead) {
    CSanctionDB db;
    ASSERT_TRUE(db.OpenFile(Write(sanctiontest::SampleSanction()).c_str()));
    CMetaDataQS info(&db, nullptr);
    ASSERT_TRUE(info.EnsureOpen());
    ASSERT_TRUE(info.MoveFirst());
    EXPECT_EQ(info.m_strSourceCase, "Smith v. Jones");
    EXPECT_EQ(info.m_strFirstName, "Ann");
    EXPECT_EQ(info.m_strLastName, "Walker");
    EXPECT_EQ(info.m_strMediaGroup, "MG1");
    EXPECT_EQ(info.m_nEndPage, 2);
    EXPECT_EQ(info.m_nLinesPerPage, 25);
    EXPECT_TRUE(info.m_bComplete);

    CMpegDataQS mpegs(&db, nullptr);
    ASSERT_TRUE(mpegs.EnsureOpen());
    ASSERT_TRUE(mpegs.MoveFirst());
    // The second video row is the one checked, since its offset differs from zero; the failing
    // MoveNext further down shows that the sample has no third.
    ASSERT_TRUE(mpegs.MoveNext());
    EXPECT_EQ(mpegs.m_strID, "tape2");
    EXPECT_EQ(mpegs.m_strFullPath, "/media/tape2.mpg");
    EXPECT_EQ(mpegs.m_dDuration, 30.25);
    EXPECT_EQ(mpegs.m_dOffset, 12.5);
    EXPECT_FALSE(mpegs.MoveNext());
}

TEST_F(SanctionDBTest, DatesReadInTheUsersTimeLocale) {
    CSanctionDB db;
    ASSERT_TRUE(db.OpenFile(Write(sanctiontest::SampleSanction()).c_str()));
    CMetaDataQS info(&db, nullptr);
    ASSERT_TRUE(info.EnsureOpen());
    ASSERT_TRUE(info.MoveFirst());
    const char* saved = std::getenv("LC_ALL");
    // The text is copied because a later setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Row {
        const char* locale;
        // One stored date text has to read month first in the American locale and day first in the
        // British one: 5 March and 3 May.
        int month, day;
    } const rows[] = {{"en_US.UTF-8", 3, 5}, {"en_GB.UTF-8", 5, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        setenv("LC_ALL", row.locale, 1);
        // The date starts out valid, at noon on 18 May 1903 (1234.5 days after 30 December 1899).
        // If GetDate left it untouched, the year and the hour below would give it away.
        OleDateTime date(1234.5, OleDateTime::valid);
        info.GetDate(date);
        ASSERT_TRUE(date.IsValid());
        EXPECT_EQ(date.GetYear(), 2014);
        EXPECT_EQ(date.GetMonth(), row.month);
        EXPECT_EQ(date.GetDay(), row.day);
        EXPECT_EQ(date.GetHour(), 0);
    }
    // GetDate parses the public member each time it is called, so changing the member is enough
    // and no second database is needed.
    info.m_strDate = "not a date";
    OleDateTime date;
    info.GetDate(date);
    EXPECT_FALSE(date.IsValid());
    // A variable that was not set before is removed again, not set to an empty text, so later
    // tests in the process find the environment as it was.
    if (previous)
        setenv("LC_ALL", previous->c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(SanctionDBTest, ColumnsNotReadMayBeMissingButATableMayNot) {
    SanctionContent content = sanctiontest::SampleSanction();
    // Statements name just the registered columns, so a file may lack others such as "NoDisplay"
    // or "Redact" without stopping the set from opening.
    content.unreadColumns = false;
    CSanctionDB db;
    ASSERT_TRUE(db.OpenFile(Write(content).c_str()));
    CSanctionTranscriptDataQS lines(&db, nullptr);
    EXPECT_EQ(Walk(lines).texts, (std::vector<std::string>{"Line one", "Line two", "Line one of page two"}));

    // A database of another format: the set does not open and nothing moves.
    CSanctionDB other;
    const std::string path = (dir / "other.mdb").string();
    {
        plat::db::Error error;
        auto writer = plat::db::JetWriter::create(path, ";LANGID=0x0409;CP=1252;COUNTRY=0", 64, error);
        ASSERT_NE(writer, nullptr);
        plat::db::JetTableDef table;
        // The table has an "Index" column like the real ones, so it is the missing "Main" table
        // that keeps the set from opening.
        table.name = "Other";
        plat::db::JetFieldDef index;
        index.name = "Index";
        index.type = plat::db::kFieldLong;
        index.ordinal = 1;
        table.fields.push_back(index);
        ASSERT_TRUE(writer->appendTable(table, error));
        ASSERT_TRUE(writer->close(error));
    }
    // Opening the file succeeds, since OpenFile connects without looking for the tables; their
    // absence shows when a set is opened.
    ASSERT_TRUE(other.OpenFile(path.c_str()));
    CSanctionTranscriptDataQS none(&other, nullptr);
    EXPECT_FALSE(none.EnsureOpen());
    EXPECT_FALSE(none.MoveFirst());
    // On a set that did not open, MoveLast answers from the open flag alone and never reaches the
    // recordset.
    EXPECT_FALSE(none.MoveLast());
    EXPECT_FALSE(none.MoveTo(1));
}

// A Jet 3 file, as older versions of the format were kept, reads as the Jet 4 one does.
TEST_F(SanctionDBTest, AJet3DatabaseReadsAsAJet4One) {
    const std::string path = (dir / "jet3.mdb").string();
    std::string error;
    ASSERT_TRUE(sanctiontest::WriteSanctionDatabaseJet3(path, sanctiontest::SampleSanction(), error))
        << error;
    // Checks that the file really is Jet 3; otherwise the comparison below could pass with two
    // files of the same format.
    EXPECT_EQ(dbtest::runTool("mdb-ver", {path}), "JET3\n");
    CSanctionDB jet3;
    ASSERT_TRUE(jet3.OpenFile(path.c_str()));
    CSanctionDB jet4;
    ASSERT_TRUE(jet4.OpenFile(Write(sanctiontest::SampleSanction()).c_str()));
    CSanctionTranscriptDataQS lines3(&jet3, nullptr), lines4(&jet4, nullptr);
    const Walked walked3 = Walk(lines3), walked4 = Walk(lines4);
    EXPECT_EQ(walked3.indexes, walked4.indexes);
    EXPECT_EQ(walked3.timecodes, walked4.timecodes);
    EXPECT_EQ(walked3.texts, walked4.texts);
    // Comparing the two walks with each other would also succeed if both were empty, so one is
    // checked against the known indexes too.
    EXPECT_EQ(walked3.indexes, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lines3.m_strTimeStamp, "00:00:07");
    EXPECT_EQ(lines3.m_nPageNum, 2);
    // The other two tables are read from the Jet 3 file as well and must give the sample values
    // that the Jet 4 test expects.
    CMetaDataQS info(&jet3, nullptr);
    ASSERT_TRUE(info.EnsureOpen());
    ASSERT_TRUE(info.MoveFirst());
    EXPECT_EQ(info.m_strSourceCase, "Smith v. Jones");
    EXPECT_EQ(info.m_nLinesPerPage, 25);
    EXPECT_TRUE(info.m_bComplete);
    CMpegDataQS mpegs(&jet3, nullptr);
    ASSERT_TRUE(mpegs.EnsureOpen());
    ASSERT_TRUE(mpegs.MoveFirst());
    ASSERT_TRUE(mpegs.MoveNext());
    EXPECT_EQ(mpegs.m_strFullPath, "/media/tape2.mpg");
    EXPECT_EQ(mpegs.m_dDuration, 30.25);
    EXPECT_EQ(mpegs.m_dOffset, 12.5);
}
