/*
 * Checks query sets from the statement text up to the values read back. The SQL tests need names
 * only and so run on a small schema that is not opened, while the row tests write transcript files
 * in Jet and SQLite form and expect equal results from both. A set is used in a fixed order: add
 * fields and sorts, open, move, then read by (table, column) pair. LinesQS gathers a row into one
 * string on each load, which lets whole results be compared at once.
 */
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/tests/DbTestHelpers.h"
#include "platform/db/tests/TranscriptDatabase.h"
#include "search/db/MardaneQuerySet.h"
#include "search/db/ScrivexDB.h"
#include "search/db/tests/DbLog.h"
#include "search/db/tests/TestSchema.h"
#include "search/tests/support/TestLog.h"
#include "tools/testsupport/TestEnvironment.h"

using dbtest::CTranscriptSchemaDB;
using dbtest::logLines;

namespace {

// A schema with one table "Tbl" (alias "T", columns c0, c1), one "Two" ("W", w0) and a third
// table without a name.
class SmallDB : public CScrivexDB {
public:
    // Three entries, because the inherited table count is 3; the null one is read as an empty
    // name.
    const char* const* GetTableNames() override {
        static const char* const names[] = {"Tbl", "Two", nullptr};
        return names;
    }
    // Two cells a table, six in all: w0 is cell 1 * 2 + 0 = 2, and the null cells after it read as
    // empty names.
    const char* const* GetColumnNames() override {
        static const char* const names[] = {"c0", "c1", "w0", nullptr, nullptr, nullptr};
        return names;
    }
    // Column 5 of table 0 is refused by this count, where cell 5 would otherwise belong to table
    // 2.
    int GetColumnCount() override { return 2; }

protected:
    const char* const* GetTableAliases() override {
        static const char* const aliases[] = {"T", "W", nullptr};
        return aliases;
    }
};

// The line table's query set: the members loaded after each move.
class LinesQS : public CScrivexQuerySet {
public:
    // Sorts by page, in the direction asked for, and then by line number, which stays ascending in
    // both directions. The two sort entries may be locals because AddModifier clones them.
    explicit LinesQS(CScrivexDB* db, bool descending = false) : CScrivexQuerySet(db) {
        for (int column : {0, 1, 2, 3, 4, 5, 7}) AddFieldById(CTranscriptSchemaDB::kMain, column);
        ClearSorts();
        CSortInfo byPage(CTranscriptSchemaDB::kMain, 4, !descending);
        CSortInfo byLine(CTranscriptSchemaDB::kMain, 5, true);
        AddModifier(&byPage);
        AddModifier(&byLine);
    }
    // Column 1 is read twice, as text and as a float, so one row shows both conversions: "-0.25"
    // near the front and "-0.250000" at the end.
    bool LoadRow() override {
        ++loads;
        row = std::to_string(GetFieldLong(1, 0)) + "|" + GetFieldString(1, 1) + "|" + GetFieldString(1, 2) +
              "|" + GetFieldString(1, 3) + "|" + std::to_string(GetFieldLong(1, 4)) + "|" +
              std::to_string(GetFieldLong(1, 5)) + "|" + GetFieldString(1, 7) + "|" +
              std::to_string(GetFieldFloat(1, 1));
        return true;
    }
    int loads = 0;
    std::string row;
};

// The rows in cursor order, or an empty list when the set does not open or has no first row.
std::vector<std::string> walk(LinesQS& set) {
    std::vector<std::string> rows;
    if (!set.EnsureOpen() || !set.MoveFirst()) return rows;
    // MoveFirst has already loaded a row, so it is stored before the next move overwrites it.
    do rows.push_back(set.row);
    while (set.MoveNext());
    return rows;
}

}  // namespace

TEST(QuerySetSql, StatementsAsBuilt) {
    // Not opened: building a statement takes names from the schema and needs no connection.
    SmallDB db;
    struct Case {
        std::vector<std::pair<int, int>> fields;
        std::vector<CSortInfo> sorts;
        // Each name piece brings its own trailing blank, which explains the doubled blanks. In the
        // third case table 1 is named twice in the field list but once in FROM, and the tables
        // follow the order of their first field. In the last case missing names leave just the
        // dot, as in ". " and "T. ".
        const char* sql;
    } cases[] = {
        {{{0, 0}, {0, 1}}, {CSortInfo(0, 0, true)}, "SELECT T.c0 , T.c1  FROM Tbl AS T  ORDER BY T.c0  "},
        {{{0, 1}}, {}, "SELECT T.c1  FROM Tbl AS T  "},
        {{{1, 0}, {0, 0}, {1, 0}},
         {CSortInfo(0, 1, false), CSortInfo(1, 0, true)},
         "SELECT W.w0 , T.c0 , W.w0  FROM Two AS W , Tbl AS T  ORDER BY T.c1 DESC , W.w0  "},
        // A sort on a table without fields is left out; with nothing left, no ORDER BY at all.
        {{{0, 0}}, {CSortInfo(1, 0, true)}, "SELECT T.c0  FROM Tbl AS T  "},
        // The same entry twice names the column twice.
        {{{0, 0}},
         {CSortInfo(0, 0, false), CSortInfo(0, 0, false)},
         "SELECT T.c0  FROM Tbl AS T  ORDER BY T.c0 DESC , T.c0 DESC  "},
        // Names the database does not have.
        {{{2, 0}, {0, 5}}, {CSortInfo(2, 1, true)}, "SELECT . , T.  FROM  AS  , Tbl AS T  ORDER BY .  "},
    };
    for (Case& c : cases) {
        CMardaneQuerySet set(&db);
        for (auto [table, column] : c.fields) set.AddFieldById(table, column);
        for (CSortInfo& sort : c.sorts) EXPECT_TRUE(set.AddModifier(&sort));
        // Must be gone afterwards: BuildSQL replaces the text it is given.
        std::string sql = "old";
        EXPECT_EQ(set.BuildSQL(sql), c.sql);
    }
    CMardaneQuerySet set(&db);
    EXPECT_FALSE(set.AddModifier(nullptr));
    class Invalid : public CDataModifier {
    public:
        bool IsValid() override { return false; }
    } invalid;
    EXPECT_FALSE(set.AddModifier(&invalid));
    set.AddFieldById(0, 1);
    set.AddFieldById(0, 0);
    // A repeated pair is kept as a third field, as the statement at the end shows, but lookups
    // answer with its first position, 0.
    set.AddFieldById(0, 1);
    EXPECT_EQ(set.GetFieldIndex(0, 1), 0);
    EXPECT_EQ(set.GetFieldIndex(0, 0), 1);
    EXPECT_EQ(set.GetFieldIndex(1, 0), -1);
    EXPECT_TRUE(set.IsTableUsed(0));
    EXPECT_FALSE(set.IsTableUsed(1));
    CSortInfo sort(0, 0, true);
    set.AddModifier(&sort);
    set.ClearSorts();
    std::string sql;
    EXPECT_EQ(set.BuildSQL(sql), "SELECT T.c1 , T.c0 , T.c1  FROM Tbl AS T  ");
}

// Opens a set whose statement is too long for one log line and puts the logged pieces together
// again. The pieces must break at blanks, hold at most 80 characters and lose nothing.
TEST(QuerySetSql, LongStatementIsLoggedInPieces) {
    const auto path = (testsupport::testRoot() / "t.mdb").string();
    std::string error;
    ASSERT_TRUE(dbtest::writeTranscriptJet(path, dbtest::sampleLines(), error)) << error;
    CTranscriptSchemaDB db;
    ASSERT_TRUE(db.OpenFile(path.c_str()));
    searchtest::LogCapture log(0, "qs.log");
    CMardaneQuerySet set(&db);
    for (int column = 0; column < 10; ++column) set.AddFieldById(0, column);
    // Column 9 is left out because the file lacks it, and the statement would be rejected.
    for (int column : {0, 1, 2, 3, 4, 5, 7, 8, 10}) set.AddFieldById(1, column);
    std::string sql;
    set.BuildSQL(sql);
    // Guards the test itself: at 80 characters a piece, 200 characters need three pieces or more.
    ASSERT_GE(sql.size(), 200u);
    ASSERT_TRUE(set.Open(false));
    const std::string text = log.text();
    EXPECT_EQ(logLines(text, "DEBUG", "CMardaneQuerySet SQL: \tMardaneQuerySet ").size(), 1u);
    std::string joined;
    for (const std::string& line : logLines(text, "DEBUG", "\tMardaneQuerySet ")) {
        // The text lies between the first ": " of the line and the tab before the module name.
        const size_t from = line.find(": ") + 2;
        const std::string piece = line.substr(from, line.find("\tMardaneQuerySet") - from);
        // The heading line is not part of the statement.
        if (piece == "CMardaneQuerySet SQL: ") continue;
        EXPECT_LE(piece.size(), 80u);
        EXPECT_EQ(piece.back(), ' ') << piece;
        joined += piece;
    }
    // The last piece also ends in an added blank, so the joined text is one blank longer than the
    // statement.
    EXPECT_EQ(joined, sql + " ");
}

TEST(QuerySet, SameRowsFromJetAndSqlite) {
    std::vector<dbtest::LineRow> lines = dbtest::sampleLines();
    const auto jet = (testsupport::testRoot() / "t.mdb").string();
    const auto sqlite = (testsupport::testRoot() / "t.db").string();
    std::string error;
    ASSERT_TRUE(dbtest::writeTranscriptJet(jet, lines, error)) << error;
    ASSERT_TRUE(dbtest::writeTranscriptSqlite(sqlite, lines, error)) << error;
    CTranscriptSchemaDB jetDb, sqliteDb;
    ASSERT_TRUE(jetDb.OpenFile(jet.c_str()));
    // The SQLite file is reached through a ready connection string, the Jet file through its path;
    // from here on both are used alike.
    ASSERT_TRUE(sqliteDb.OpenGeneric(dbtest::sqliteConnection(sqlite).c_str(), nullptr));
    for (bool descending : {false, true}) {
        LinesQS fromJet(&jetDb, descending), fromSqlite(&sqliteDb, descending);
        const auto rows = walk(fromJet);
        // Compared before the row count and the samples, so what is checked on the Jet rows below
        // holds for SQLite too.
        EXPECT_EQ(rows, walk(fromSqlite));
        ASSERT_EQ(rows.size(), lines.size());
        if (!descending) {
            EXPECT_EQ(rows[0], "3|-0.25||LN|1|1|1    first \x80 line|-0.250000");
            EXPECT_EQ(rows[4], "2|1.5|00:00:01|LN|2|1|1    caf\xe9 line|1.500000");
        } else {
            EXPECT_EQ(rows[0], "1|0|00:00:00|PG|2|0||0.000000");
        }
    }
    // The particulars and the video rows, read through the typed readers.
    for (CTranscriptSchemaDB* db : {&jetDb, &sqliteDb}) {
        CScrivexQuerySet info(db);
        for (int c = 0; c < 10; ++c) info.AddFieldById(0, c);
        ASSERT_TRUE(info.EnsureOpen());
        // The qualified call moves the cursor without the LoadRow step of CScrivexQuerySet; the
        // values are then read directly.
        ASSERT_TRUE(info.CMardaneQuerySet::MoveFirst());
        EXPECT_EQ(info.GetFieldString(0, 4), "Smith");
        EXPECT_EQ(info.GetFieldLong(0, 8), 25);
        EXPECT_TRUE(info.GetFieldBool(0, 9));
        EXPECT_EQ(info.GetFieldString(0, 1), "MG1");
        CScrivexQuerySet video(db);
        video.AddFieldById(2, 4);
        video.AddFieldById(2, 5);
        // Descending, so the row with the largest offset, 12.5, is the first one.
        CSortInfo byOffset(2, 5, false);
        video.AddModifier(&byOffset);
        ASSERT_TRUE(video.EnsureOpen());
        ASSERT_TRUE(video.CMardaneQuerySet::MoveFirst());
        EXPECT_FLOAT_EQ(video.GetFieldFloat(2, 4), 30.25f);
        EXPECT_FLOAT_EQ(video.GetFieldFloat(2, 5), 12.5f);
    }
}

TEST(QuerySet, EdgeCases) {
    // Without a database: nothing opens, nothing moves.
    CMardaneQuerySet none(nullptr);
    none.AddFieldById(0, 0);
    EXPECT_FALSE(none.Open(false));
    EXPECT_EQ(none.GetSize(), 0u);
    EXPECT_FALSE(none.MoveFirst());
    EXPECT_FALSE(none.MoveNext());
    EXPECT_TRUE(none.Close());

    const auto path = (testsupport::testRoot() / "t.mdb").string();
    std::string error;
    // No transcript lines are written, yet the video table still has its two rows, which a block
    // below reads.
    ASSERT_TRUE(dbtest::writeTranscriptJet(path, {}, error)) << error;
    CTranscriptSchemaDB db;
    ASSERT_TRUE(db.OpenFile(path.c_str()));
    {
        // An empty result: open, no rows, a first move that fails without a word in the log.
        LinesQS empty(&db);
        ASSERT_TRUE(empty.Open(false));
        EXPECT_EQ(empty.GetSize(), 0u);
        searchtest::LogCapture log(0, "empty.log");
        EXPECT_FALSE(empty.MoveFirst());
        // The failed move must not reach LoadRow, or members would be filled without a row.
        EXPECT_EQ(empty.loads, 0);
        EXPECT_EQ(log.text().find("MardaneQuerySet"), std::string::npos);
    }
    {
        // The last row stays readable after MoveNext at the end; a pair never added is refused.
        CScrivexQuerySet video(&db);
        video.AddFieldById(2, 2);
        // Added in the order 2, 0, so the position of a field differs from its column number and
        // the reads below must go by the pair.
        video.AddFieldById(2, 0);
        ASSERT_TRUE(video.EnsureOpen());
        ASSERT_TRUE(video.CMardaneQuerySet::MoveFirst());
        ASSERT_TRUE(video.CMardaneQuerySet::MoveNext());
        EXPECT_FALSE(video.CMardaneQuerySet::MoveNext());
        EXPECT_EQ(video.GetFieldString(2, 2), "tape2");
        EXPECT_EQ(video.GetFieldLong(2, 0), 2);
        searchtest::LogCapture log(0, "pair.log");
        // A marker value: a refused read has to leave the caller's variable as it was.
        plat::db::Variant value = plat::db::Variant::int32(77);
        EXPECT_FALSE(video.GetFieldVar(value, 2, 3));
        EXPECT_EQ(value.intValue, 77);
        EXPECT_EQ(video.GetFieldString(2, 3), "");
        const std::string text = log.text();
        // One error from GetFieldVar and one from GetFieldString, which answers an empty string
        // for the same unknown pair.
        EXPECT_EQ(logLines(text, "ERROR", "\tMardaneQuerySet ").size(), 2u);
        EXPECT_TRUE(video.Close());
        EXPECT_FALSE(video.MoveFirst());
        // Column 2 was added and readable before; the closed set refuses it now.
        EXPECT_FALSE(video.GetFieldVar(value, 2, 2));
    }
    {
        // A statement the database rejects leaves the set closed.
        CMardaneQuerySet bad(&db);
        bad.AddFieldById(1, 9);  // "Encrypted" is not in the file
        EXPECT_FALSE(bad.Open(false));
        EXPECT_FALSE(bad.IsOpen());
        EXPECT_EQ(bad.GetSize(), 0u);
    }
    // A closed database: EnsureOpen answers false without trying.
    db.Close();
    // Fields and sorts can be set up on a closed database; the state matters once EnsureOpen is
    // called.
    LinesQS closed(&db);
    EXPECT_FALSE(closed.EnsureOpen());
}

TEST(SortInfo, ValuesCloneAndFragments) {
    CSortInfo plain;
    EXPECT_EQ(plain.m_nKind, CDataModifier::kSort);
    EXPECT_EQ(plain.m_nTable, 0);
    EXPECT_EQ(plain.m_nColumn, 0);
    EXPECT_TRUE(plain.m_bAscending);
    // m_nSet is 0 after default construction and 1 when values were passed, and a clone keeps the
    // 0.
    EXPECT_EQ(plain.m_nSet, 0);
    std::unique_ptr<CSortInfo> clone(plain.Clone());
    EXPECT_EQ(clone->m_nSet, 0);
    EXPECT_TRUE(clone->m_bAscending);
    CSortInfo full(2, 1, false);
    EXPECT_EQ(full.m_nSet, 1);
    std::unique_ptr<CSortInfo> copy(full.Clone());
    EXPECT_EQ(copy->m_nTable, 2);
    EXPECT_EQ(copy->m_nColumn, 1);
    EXPECT_FALSE(copy->m_bAscending);
    // A null source has to be tolerated; the test asks no more than that the call returns.
    full.Copy(nullptr);
    CDataModifier base, restriction(0);
    EXPECT_EQ(base.m_nKind, 0);
    EXPECT_TRUE(base.IsValid());
    EXPECT_EQ(base.GetSQLFragment(nullptr), "");

    SmallDB db;
    CMardaneQuerySet set(&db);
    EXPECT_EQ(CSortInfo(0, 1, true).GetSQLFragment(&set), "T.c1 ");
    EXPECT_EQ(CSortInfo(1, 0, false).GetSQLFragment(&set), "W.w0 DESC ");
    // Table 2 is within the count but has null names, while table 7 is outside it; both end as a
    // lone dot and a blank.
    EXPECT_EQ(CSortInfo(2, 0, true).GetSQLFragment(&set), ". ");
    EXPECT_EQ(CSortInfo(7, 9, true).GetSQLFragment(&set), ". ");
}

TEST(ScrivexDB, SchemaLookups) {
    CTranscriptSchemaDB db;
    EXPECT_EQ(db.GetTableCount(), 3);
    EXPECT_EQ(db.GetTableAlias(1), "Mn");
    EXPECT_EQ(db.GetTableName(2), "MPEGS");
    // Index 3 equals the table count and is the first one refused.
    EXPECT_EQ(db.GetTableAlias(3), "");
    EXPECT_EQ(db.GetTableName(3), "");
    EXPECT_EQ(db.GetTableName(-1), "");
    EXPECT_EQ(db.GetColumnName(1, 10), "Redact");
    EXPECT_EQ(db.GetColumnName(1, 0), "[Index]");
    EXPECT_EQ(db.GetColumnName(2, 1), "MediaGroup");
    // Without the column check this would be cell 1 * 11 + 11 = 22, the first column of MPEGS.
    EXPECT_EQ(db.GetColumnName(1, 11), "");
    EXPECT_EQ(db.GetColumnName(3, 0), "");
    // Within the range, but an empty filler cell, so the answer looks the same as for a bad index.
    EXPECT_EQ(db.GetColumnName(0, 10), "");
}
