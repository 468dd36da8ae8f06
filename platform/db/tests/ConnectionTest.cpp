/*
 * Checks connection strings, connections, recordsets and the Jet statement parser, mostly against
 * real files written under the test root. The helpers write a sample transcript as SQLite or Jet,
 * a Connection opens it, and the tests compare cells, positions and error texts. Tests on the
 * JetQueries fixture start from a newly written Jet file and an open connection. Expected text is
 * in Windows-1252 bytes, as the variants hold it.
 */
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/JetStatement.h"
#include "platform/db/tests/DbTestHelpers.h"
#include "platform/db/tests/TranscriptDatabase.h"
#include "platform/text/Cp1252.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::db;
using dbtest::queryText;
using Rows = std::vector<std::vector<std::string>>;

// Names match in any letter case, and a name that is not there gives empty text. Inside quotes a
// semicolon belongs to the value and a doubled quote stands for one, so the third case yields say
// "hi";x.mdb at its end. Blanks around the equals sign and the semicolon are dropped.
TEST(ConnectionString, PairsQuotesAndLetterCase) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"Provider=\"SQLite\";Data Source=\"/a/b.db\"", "data source", "/a/b.db"},
        {"provider=x;DATA SOURCE=/plain path/f.mdb", "Data Source", "/plain path/f.mdb"},
        {"Data Source=\"/a/say \"\"hi\"\";x.mdb\";Password=\"\"", "Data Source", "/a/say \"hi\";x.mdb"},
        {"Data Source = \"a;b\" ; Mode=Read", "Mode", "Read"},
        {"Provider=\"SQLite\"", "Data Source", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ConnectionString::parse(c.text).value(c.name), c.value) << c.text;
}

// Failed opens add to the connection's error list until it is cleared, and the counts below rely
// on that.
TEST(Connection, ProvidersAndMissingFiles) {
    Connection connection;
    EXPECT_FALSE(connection.open("Provider=\"Other.Provider.1\";Data Source=\"/x\""));
    ASSERT_EQ(connection.errors().items().size(), 1u);
    EXPECT_NE(connection.errors().lastDescription().find("Other.Provider.1"), std::string::npos);
    connection.errors().clear();
    const auto missing = (testsupport::testRoot() / "missing.mdb").string();
    EXPECT_FALSE(connection.open(dbtest::jetConnection(missing)));
    EXPECT_NE(connection.errors().lastDescription().find("missing.mdb"), std::string::npos);
    EXPECT_FALSE(connection.open(dbtest::sqliteConnection(missing)));
    // A text file is neither kind of database.
    const auto text = testsupport::testRoot() / "notes.mdb";
    testsupport::writeFile(text, std::string(20000, 'x'));
    EXPECT_FALSE(connection.open(dbtest::jetConnection(text.string())));
    EXPECT_FALSE(connection.open(dbtest::sqliteConnection(text.string())));
    // Four opens have failed since the list was cleared: the missing file and the text file, each
    // tried as Jet and as SQLite.
    EXPECT_EQ(connection.errors().items().size(), 4u);
    EXPECT_FALSE(connection.isOpen());
    // Closing a connection that never opened reports failure. It is tried after the count, so an
    // error it might add cannot disturb the 4.
    EXPECT_FALSE(connection.close());
}

TEST(Connection, SqliteValuesAndMoves) {
    const auto path = (testsupport::testRoot() / "t.db").string();
    std::string error;
    ASSERT_TRUE(dbtest::writeTranscriptSqlite(path, dbtest::sampleLines(), error)) << error;
    Connection connection;
    ASSERT_TRUE(connection.open(dbtest::sqliteConnection(path)));
    Recordset set;
    ASSERT_TRUE(set.open(
        connection,
        "SELECT Main.[Index], TimeCode, TimeStamp, Complete FROM Main, Info ORDER BY Main.[Index]", 3, 1, 1));
    // Main's five rows are crossed with the single row of Info, so the join neither adds nor drops
    // rows.
    EXPECT_EQ(set.recordCount(), 5);
    EXPECT_FALSE(set.bof());
    Variant v;
    // Fields count from 0, so 1 is TimeCode and 3 is Complete. SQLite itself stores no single or
    // Boolean kind; these types come from the columns' declared types.
    ASSERT_TRUE(set.field(1, v));
    EXPECT_EQ(v.type, Variant::Type::Single);
    ASSERT_TRUE(set.field(3, v));
    EXPECT_EQ(v.type, Variant::Type::Bool);
    EXPECT_TRUE(v.boolValue);
    // Rows count from 1, unlike fields. The third row has no TimeStamp, and its NULL must come
    // through as Null whatever the column's declared type.
    ASSERT_TRUE(set.setAbsolutePosition(3));
    ASSERT_TRUE(set.field(2, v));
    EXPECT_EQ(v.type, Variant::Type::Null);
    ASSERT_TRUE(set.moveLast());
    ASSERT_TRUE(set.field(0, v));
    EXPECT_EQ(v.intValue, 5);
    // Stepping off the last row succeeds and lands on the end position. Only a further step fails,
    // and reading a field there fails with kErrorNoCurrentRecord.
    EXPECT_TRUE(set.moveNext());
    EXPECT_TRUE(set.eof());
    EXPECT_FALSE(set.moveNext());
    EXPECT_FALSE(set.field(0, v));
    EXPECT_EQ(connection.errors().items().back().number, kErrorNoCurrentRecord);
    // From the end position one step back is row 5 again, and four more reach row 1.
    EXPECT_TRUE(set.movePrevious());
    EXPECT_EQ(set.absolutePosition(), 5);
    EXPECT_TRUE(set.move(-4));
    EXPECT_EQ(set.absolutePosition(), 1);
    EXPECT_TRUE(set.close());
    EXPECT_EQ(set.state(), Recordset::kClosed);
    // The same Recordset is opened again after its close. The text looked for is SQLite's own
    // message about the unknown table.
    EXPECT_FALSE(set.open(connection, "SELECT x FROM nowhere", 3, 1, 1));
    EXPECT_NE(connection.errors().lastDescription().find("no such"), std::string::npos)
        << connection.errors().lastDescription();
}

// Fields need a qualifier, tables need AS, and brackets, letter case, spare blanks and one closing
// semicolon are free. A star, a WHERE, an ORDER without BY, a second statement and a trailing
// comma are each refused.
TEST(JetStatementGrammar, AcceptsTheQuerySetFormOnly) {
    struct Case {
        const char* sql;
        bool accepted;
    } cases[] = {
        {"SELECT T.c0 , T.c1  FROM Tbl AS T  ORDER BY T.c0  ", true},
        {"select [M].[Index], i.x from [Main] as M, Info as i order by M.[Index] desc, i.x asc;", true},
        {"SELECT T.c FROM [Table with blanks] AS T", true},
        {"SELECT . FROM Tbl AS T", false},
        {"SELECT T.c FROM Tbl T", false},
        {"SELECT * FROM Tbl AS T", false},
        {"SELECT T.c FROM Tbl AS T WHERE T.c = 1", false},
        {"SELECT T.c FROM Tbl AS T ORDER T.c", false},
        {"SELECT T.c FROM Tbl AS T; DROP TABLE Tbl", false},
        {"SELECT T.c,  FROM Tbl AS T", false},
    };
    // Each case parses into a new JetStatement, so nothing left by an earlier text can affect the
    // result.
    for (const Case& c : cases) {
        JetStatement statement;
        EXPECT_EQ(parseJetStatement(c.sql, statement), c.accepted) << c.sql;
    }
    JetStatement statement;
    ASSERT_TRUE(parseJetStatement("SELECT a.x, b.y FROM A AS a, B AS b ORDER BY b.y DESC, a.x", statement));
    ASSERT_EQ(statement.from.size(), 2u);
    EXPECT_EQ(statement.from[1].table, "B");
    ASSERT_EQ(statement.orderBy.size(), 2u);
    // DESC applies to its own key only; a key without a direction sorts ascending.
    EXPECT_TRUE(statement.orderBy[0].descending);
    EXPECT_FALSE(statement.orderBy[1].descending);
}

// GoogleTest builds a new fixture object for each test, so neither the connection nor its error
// list is shared between tests.
class JetQueries : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may take the
    // connection as open.
    void SetUp() override {
        path = (testsupport::testRoot() / "t.mdb").string();
        std::string error;
        ASSERT_TRUE(dbtest::writeTranscriptJet(path, dbtest::sampleLines(), error)) << error;
        ASSERT_TRUE(connection.open(dbtest::jetConnection(path))) << connection.errors().lastDescription();
    }
    std::string path;
    Connection connection;
};

TEST_F(JetQueries, SortsJoinsAndNames) {
    // Pages ascending, then lines descending; names in any letter case and in brackets.
    EXPECT_EQ(queryText(connection,
                        "SELECT m.PageNum, M.[linenum] FROM main AS m ORDER BY m.pagenum, M.LineNum DESC"),
              (Rows{{"1", "3"}, {"1", "2"}, {"1", "1"}, {"2", "1"}, {"2", "0"}}));
    // Text without letter case ("apple" before "first" before "Zebra"), the empty text first.
    const Rows texts = queryText(connection, "SELECT m.Text FROM Main AS m ORDER BY m.Text");
    // This has to be an ASSERT: the lines below index up to the fifth row and would read past the
    // end of a shorter result.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0][0], "");
    // The byte 0xE9 is an accented e and 0x80 the euro sign in Windows-1252; finding them
    // unchanged shows that text is not handed over as UTF-8.
    EXPECT_EQ(texts[1][0], "1    caf\xe9 line");
    EXPECT_EQ(texts[2][0], "1    first \x80 line");
    EXPECT_EQ(texts[4][0], "3    apple");
    // NULL first, then numbers by value (negative before zero).
    EXPECT_EQ(queryText(connection, "SELECT m.TimeStamp, m.TimeCode FROM Main AS m ORDER BY m.TimeStamp")[0],
              (std::vector<std::string>{"<null>", "-0.25"}));
    EXPECT_EQ(queryText(connection, "SELECT m.TimeCode FROM Main AS m ORDER BY m.TimeCode")[0][0], "-0.25");
    // The query sets' own spacing, with the unbracketed name Index.
    EXPECT_EQ(
        queryText(connection, "SELECT Mn.Index , Mn.Timecode  FROM Main AS Mn  ORDER BY Mn.Index DESC  ")[0],
        (std::vector<std::string>{"5", "3"}));
    // Two tables give their cross product: 1 Info row x 2 MPEGS rows.
    EXPECT_EQ(queryText(connection, "SELECT i.LastName, p.ID FROM Info AS i, MPEGS AS p ORDER BY p.ID DESC"),
              (Rows{{"Smith", "tape2"}, {"Smith", "tape1"}}));
}

// Each refusal has to name what was not found: the table, the qualified field, the unknown
// qualifier or the sort field. A statement other than SELECT and an alias used twice count as
// syntax errors.
TEST_F(JetQueries, RefusedStatementsAreDescribed) {
    struct Case {
        const char* sql;
        const char* inDescription;
    } cases[] = {
        {"SELECT x.a FROM Nowhere AS x", "Nowhere"},
        {"SELECT m.Missing FROM Main AS m", "m.Missing"},
        {"SELECT q.Text FROM Main AS m", "q.Text"},
        {"SELECT m.Text FROM Main AS m ORDER BY m.Nope", "m.Nope"},
        {"DELETE FROM Main", "Syntax error in query."},
        {"SELECT m.Text FROM Main AS m, Info AS m", "Syntax error in query."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(queryText(connection, c.sql, &error).empty()) << c.sql;
        // This check is the one that proves the refusal, since a statement that runs but finds
        // nothing would also give no rows. queryText clears the error list after each failure, so
        // the text belongs to this case alone.
        EXPECT_NE(error.find(c.inDescription), std::string::npos) << c.sql << ": " << error;
    }
}

// The folder name has quotes, a semicolon and an accented letter, and the file name another
// semicolon, so the path survives only if quoting and parsing agree.
TEST(Connection, PathWithQuotesSemicolonsAndAccentsOpens) {
    // The two last bytes are the accented e in UTF-8. The file is written under this UTF-8 path,
    // while the connection string below carries the letter as the single byte 0xE9, which has to
    // be turned back to find the file.
    const auto folder = testsupport::makeTempDir("odd \"name\"; here \xc3\xa9");
    const auto path = (folder / "db;1.mdb").string();
    std::string error;
    ASSERT_TRUE(dbtest::writeTranscriptJet(path, dbtest::sampleLines(), error)) << error;
    Connection connection;
    // The connection string holds the system's Windows-1252 text.
    ASSERT_TRUE(connection.open(dbtest::jetConnection(plat::text::utf8ToCp1252(path))))
        << connection.errors().lastDescription();
    EXPECT_EQ(queryText(connection, "SELECT p.ID FROM MPEGS AS p").size(), 2u);
}
