/*
 * Tests the Jet 4 writer by writing databases and reading them back through the layer's own
 * queries, the mdbtools programs and libmdb's index walk. The flow is create, appendTable,
 * openTable, then addNew, setValue and update for each row. Table writers are closed or released
 * before the database is closed, and the file is read only after that. Refusals are checked by
 * error number or by the row count staying as it was. The tests share the table made by allTypes,
 * whose unique Label index means that each row needs a label of its own.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <mdbtools.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/db/Connection.h"
#include "platform/db/JetWriter.h"
#include "platform/db/tests/DbTestHelpers.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::db;
using dbtest::queryText;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Code page 1252 decides what the bytes in the test strings mean: E9 is an e with an acute accent
// and 80 is the euro sign.
const char* kLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

JetFieldDef field(const char* name, int type, long size = 0, long attributes = 0) {
    JetFieldDef f;
    f.name = name;
    f.type = type;
    // A text field with no size given gets 255 characters, the most that Jet allows; for other
    // types 0 passes through.
    f.size = type == kFieldText && size == 0 ? 255 : size;
    f.attributes = attributes;
    f.allowZeroLength = type == kFieldText || type == kFieldMemo;
    return f;
}

JetTableDef allTypes(const char* name) {
    JetTableDef t;
    t.name = name;
    t.fields = {field("Index", kFieldLong, 0, kFieldAutoIncrement),
                field("Flag", kFieldBoolean),
                field("Count", kFieldLong),
                field("Amount", kFieldSingle),
                field("When", kFieldDate),
                field("Label", kFieldText),
                field("Notes", kFieldMemo)};
    // Ordinals count from 1 in the order of the list, so Index is 1 and Notes is 7.
    for (size_t i = 0; i < t.fields.size(); ++i) t.fields[i].ordinal = static_cast<int>(i) + 1;
    // The first flag makes Index the primary key; Label is not one, but it is unique and required.
    // A row therefore needs a distinct label from its caller, while Index is numbered by the
    // writer.
    t.indexes = {{"Index", "Index", true, true, true}, {"Label", "Label", false, true, true}};
    return t;
}

// One row given as (field, value) pairs; false with the refusal.
bool addRow(JetTableWriter& table, const std::vector<std::pair<std::string, Variant>>& values, Error& error) {
    // A refused value returns before update, so the row begun here is not added. The caller need
    // not undo anything: the next addNew starts a new row.
    if (!table.addNew(error)) return false;
    for (const auto& [name, value] : values)
        if (!table.setValue(name, value, error)) return false;
    return table.update(error);
}

}  // namespace

TEST(JetWriter, RowsReadBackThroughTheLayerAndMdbtools) {
    const auto path = (testsupport::testRoot() / "rows.mdb").string();
    Error error;
    auto db = JetWriter::create(path, kLocale, 64, error);
    ASSERT_TRUE(db) << error.description;
    ASSERT_TRUE(db->appendTable(allTypes("Things"), error)) << error.description;
    JetTableDef second;
    second.name = "Alpha";
    second.fields = {field("Name", kFieldText, 50)};
    ASSERT_TRUE(db->appendTable(second, error));
    // Table names are found without regard to letter case.
    auto table = db->openTable("THINGS", error);
    ASSERT_TRUE(table) << error.description;
    const std::string longLabel(255, 'L');
    std::string memo;
    // The text grows to at least 102,400 bytes, so it takes many pages, and its numbered lines
    // would show a piece lost or out of order.
    for (int i = 0; memo.size() < 100 * 1024; ++i) memo += "line " + std::to_string(i) + " \xe9\n";
    // Index comes from the auto-increment and counts from 1. A field that was not set reads back
    // as null, except Flag, which reads False because a Jet Boolean has no null. The second row
    // tells empty text from null. The fourth has a date before 30 December 1899, Jet's day zero,
    // and so a negative day number.
    struct Row {
        std::vector<std::pair<std::string, Variant>> values;
        std::vector<std::string> expected;  // Index, Flag, Count, Amount, When, Label, Notes
    } rows[] = {
        {{{"label", Variant::string("nulls")}},
         {"1", "False", "<null>", "<null>", "<null>", "nulls", "<null>"}},
        {{{"Label", Variant::string("")}, {"Notes", Variant::string("")}, {"Flag", Variant::string("-1")}},
         {"2", "True", "<null>", "<null>", "<null>", "", ""}},
        {{{"Label", Variant::string(longLabel)},
          {"Notes", Variant::string(memo)},
          {"Count", Variant::string("-42")}},
         {"3", "False", "-42", "<null>", "<null>", longLabel, memo}},
        {{{"Label", Variant::string("caf\xe9 \x80")},
          {"Amount", Variant::single(-1.5f)},
          {"When", Variant::date(daysFromCivil(1850, 3, 4, 6, 30, 0))}},
         {"4", "False", "<null>", "-1.5", "3/4/1850 6:30:00 AM", "caf\xe9 \x80", "<null>"}},
        {{{"Label", Variant::string("m")},
          {"Amount", Variant::string("0.125")},
          {"When", Variant::string("12/15/2026 1:02:03 PM")},
          {"Notes", Variant::string(std::string(3000, 'n'))}},
         {"5", "False", "<null>", "0.125", "12/15/2026 1:02:03 PM", "m", std::string(3000, 'n')}},
    };
    for (const Row& row : rows) ASSERT_TRUE(addRow(*table, row.values, error)) << error.description;
    EXPECT_EQ(table->recordCount(), 5);
    table->close();
    ASSERT_TRUE(db->close(error)) << error.description;

    Connection connection;
    ASSERT_TRUE(connection.open(dbtest::jetConnection(path))) << connection.errors().lastDescription();
    // Index and When are bracketed because they are reserved words in Jet SQL. There is no ORDER
    // BY, so the comparison below relies on rows coming back in the order they were added.
    const Rows read =
        queryText(connection,
                  "SELECT t.[Index], t.Flag, t.Count, t.Amount, t.[When], t.Label, t.Notes FROM Things AS t");
    ASSERT_EQ(read.size(), std::size(rows));
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], rows[i].expected) << "row " << i;

    EXPECT_EQ(dbtest::runTool("mdb-ver", {path}), "JET4\n");
    // The tables are listed in the order they were appended, not by name.
    EXPECT_EQ(dbtest::runTool("mdb-tables", {"-1", path}), "Things\nAlpha\n");
    const std::string schema = dbtest::runTool("mdb-schema", {path, "postgres"});
    for (const char* expected :
         {"\"index\"\t\t\tSERIAL", "\"flag\"\t\t\tBOOLEAN", "\"count\"\t\t\tINTEGER", "\"amount\"\t\t\tREAL",
          "\"when\"\t\t\tTIMESTAMP", "\"label\"\t\t\tVARCHAR (255)", "\"notes\"\t\t\tTEXT",
          "\"name\"\t\t\tVARCHAR (50)", "PRIMARY KEY (\"index\")",
          "CREATE UNIQUE INDEX \"things_label_idx\" ON \"things\" (\"label\")"})
        EXPECT_NE(schema.find(expected), std::string::npos) << expected << "\n" << schema;
    // With quoting off (-Q) and a bar as separator (-d), a null is an empty stretch between bars:
    // row 3 has no Amount or When, so three bars stand between -42 and its label. mdbtools gives
    // text as UTF-8, hence C3 A9 and E2 82 AC for the 1252 bytes E9 and 80.
    const std::string exported =
        dbtest::runTool("mdb-export", {"-T", "%Y-%m-%d %H:%M:%S", "-Q", "-d", "|", path, "Things"});
    EXPECT_NE(exported.find("5|0||0.125|2026-12-15 13:02:03|m|nnn"), std::string::npos)
        << exported.substr(0, 300);
    EXPECT_NE(exported.find("3|0|-42|||" + longLabel + "|line 0 \xc3\xa9"), std::string::npos);
    // (mdb-export shows days before 1900 wrongly; the layer's reading above checks that date.)
    EXPECT_NE(exported.find("4|0||-1.5|"), std::string::npos);
    EXPECT_NE(exported.find("|caf\xc3\xa9 \xe2\x82\xac|"), std::string::npos);
}

TEST(JetWriter, ConversionsAndRefusals) {
    const auto path = (testsupport::testRoot() / "conv.mdb").string();
    Error error;
    auto db = JetWriter::create(path, kLocale, 64, error);
    ASSERT_TRUE(db && db->appendTable(allTypes("T"), error));
    auto table = db->openTable("t", error);
    ASSERT_TRUE(table);
    const double noon = daysFromCivil(2026, 12, 15, 12, 0, 0);
    // Each case becomes one row, with the text that a query must give back for the named field. A
    // number is true for Flag unless it is zero, 41.6 is rounded to 42 rather than cut to 41,
    // spaces around a number are allowed, and a date put in a text field is kept in its displayed
    // form.
    struct Accepted {
        const char* field;
        Variant value;
        const char* read;  // as the column gives it back
    } accepted[] = {
        {"Flag", Variant::string("-1"), "True"},
        {"Flag", Variant::string("0"), "False"},
        {"Flag", Variant::int32(1), "True"},
        {"Flag", Variant::dbl(0.0), "False"},
        {"Count", Variant::string(" 17 "), "17"},
        {"Count", Variant::int16(-3), "-3"},
        {"Count", Variant::single(2.0f), "2"},
        {"Count", Variant::dbl(41.6), "42"},
        {"Amount", Variant::string("-2.5"), "-2.5"},
        {"Amount", Variant::int32(7), "7"},
        {"Amount", Variant::dbl(0.75), "0.75"},
        {"When", Variant::date(noon), "12/15/2026 12:00:00 PM"},
        {"Label", Variant::date(noon), "12/15/2026 12:00:00 PM"},
        {"Label", Variant::int32(12), "12"},
    };
    int label = 0;
    for (const Accepted& a : accepted) {
        std::vector<std::pair<std::string, Variant>> values{{a.field, a.value}};
        // The unique index needs a different label in each row, so the rows about other fields get
        // k0 to k11 in turn. The duplicate checks below rely on k0 and k1 being taken.
        if (std::string(a.field) != "Label")
            values.push_back({"Label", Variant::string("k" + std::to_string(label++))});
        ASSERT_TRUE(addRow(*table, values, error)) << a.field << " " << a.read << ": " << error.description;
    }
    // These are refused by setValue itself, before any update. The 256 characters are one more
    // than Label holds, and 1,5x shows that a number followed by other text is not read as far as
    // it goes.
    struct Refused {
        const char* field;
        Variant value;
        long number;
    } refused[] = {
        {"Count", Variant::string("abc"), kErrorConversion},
        {"Amount", Variant::string("1,5x"), kErrorConversion},
        {"When", Variant::string("yesterday"), kErrorConversion},
        {"Flag", Variant::string("maybe"), kErrorConversion},
        {"Label", Variant::string(std::string(256, 'x')), kErrorTooLong},
        {"Nope", Variant::string("1"), kErrorItemNotFound},
    };
    for (const Refused& r : refused) {
        // The row begun for the case before was never stored; addNew is still accepted and starts
        // over.
        ASSERT_TRUE(table->addNew(error));
        EXPECT_FALSE(table->setValue(r.field, r.value, error)) << r.field;
        EXPECT_EQ(error.number, r.number) << r.field;
    }
    // A duplicate in the unique index (any letter case) is refused and the row not added.
    const long before = table->recordCount();
    ASSERT_TRUE(table->addNew(error));
    // setValue accepts the duplicate; only update compares it with the index, where K0 meets the
    // stored k0.
    ASSERT_TRUE(table->setValue("Label", "K0", error));
    EXPECT_FALSE(table->update(error));
    EXPECT_EQ(error.number, kErrorDuplicateKey);
    // Other spellings of the field, after its own was found, name the same column.
    for (const char* spelling : {"label", "LABEL", "Label"}) {
        ASSERT_TRUE(table->addNew(error));
        ASSERT_TRUE(table->setValue(spelling, "k1", error)) << spelling;
        EXPECT_FALSE(table->update(error)) << spelling;
        EXPECT_EQ(error.number, kErrorDuplicateKey) << spelling;
    }
    EXPECT_EQ(table->recordCount(), before);
    table.reset();
    ASSERT_TRUE(db->close(error)) << error.description;

    Connection connection;
    ASSERT_TRUE(connection.open(dbtest::jetConnection(path)));
    const Rows read =
        queryText(connection, "SELECT t.Flag, t.Count, t.Amount, t.[When], t.Label FROM T AS t");
    ASSERT_EQ(read.size(), std::size(accepted));
    const std::vector<std::string> fields{"Flag", "Count", "Amount", "When", "Label"};
    for (size_t i = 0; i < read.size(); ++i) {
        // A field's place in this list is also its place in the SELECT, so Amount gives column 2.
        // Only the column that the case is about is compared.
        const size_t column =
            static_cast<size_t>(std::find(fields.begin(), fields.end(), accepted[i].field) - fields.begin());
        EXPECT_EQ(read[i][column], accepted[i].read) << accepted[i].field << " row " << i;
    }
}

namespace {

// Every row of an index, walked through libmdb's index reading, as the indexed column's values.
std::vector<std::string> indexWalk(const std::string& path, const char* tableName, const char* indexName,
                                   size_t& entries) {
    // The walk first collects the index entries as (page, row) pointers in index order. One pass
    // over the table then maps each row's place to its column text, and the pointers are looked up
    // in that map, so the result keeps the order of the index and not that of the table.
    std::vector<std::string> values;
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb) return values;
    mdb_read_catalog(mdb, MDB_TABLE);
    MdbTableDef* table = mdb_read_table_by_name(mdb, const_cast<gchar*>(tableName), MDB_TABLE);
    mdb_read_columns(table);
    mdb_read_indices(table);
    MdbIndex* index = nullptr;
    for (unsigned i = 0; i < table->num_idxs; ++i) {
        auto* candidate = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        if (std::string(candidate->name) == indexName) index = candidate;
    }
    if (!index) return values;
    std::vector<std::pair<guint32, guint16>> pointers;
    // A zeroed chain makes libmdb begin at the root page of the index; mdb_index_find_next keeps
    // its place in the chain from call to call.
    auto* chain = static_cast<MdbIndexChain*>(g_malloc0(sizeof(MdbIndexChain)));
    guint32 page = 0;
    guint16 row = 0;
    while (mdb_index_find_next(mdb, index, chain, &page, &row)) pointers.emplace_back(page, row);
    g_free(chain);
    entries = pointers.size();
    // The indexed column of each pointed-to row.
    const int column = index->key_col_num[0] - 1;
    std::vector<char> buffer(1024);
    int length = 0;
    mdb_bind_column(table, column + 1, buffer.data(), &length);
    std::map<std::pair<guint32, guint16>, std::string> byRow;
    mdb_rewind_table(table);
    // mdb_fetch_row has already stepped cur_row past the row it read, so the row's own number is
    // one less. The next fetch overwrites the bound buffer, so the text is copied into the map at
    // once.
    while (mdb_fetch_row(table))
        byRow[{table->cur_phys_pg, static_cast<guint16>(table->cur_row - 1)}] = buffer.data();
    // A pointer that leads to no row gives a marker text, which then fails the caller's
    // comparison.
    for (const auto& p : pointers) values.push_back(byRow.count(p) ? byRow[p] : "<missing>");
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return values;
}

}  // namespace

TEST(JetWriter, LargeDatabaseReadsBackWholeWithIndexesInKeyOrder) {
    const auto path = (testsupport::testRoot() / "big.mdb").string();
    Error error;
    auto db = JetWriter::create(path, kLocale, 64, error);
    ASSERT_TRUE(db);
    constexpr int kTables = 25;
    constexpr int kRowsPerTable = 8000;  // 200,000 rows in all
    for (int t = 0; t < kTables; ++t) {
        JetTableDef def = allTypes(("Table" + std::to_string(t)).c_str());
        ASSERT_TRUE(db->appendTable(def, error)) << error.description;
    }
    // Rows go to the tables in turn, so that each table's pages spread over the whole file and
    // its usage map needs map pages of its own.
    std::vector<std::unique_ptr<JetTableWriter>> writers;
    for (int t = 0; t < kTables; ++t) writers.push_back(db->openTable("Table" + std::to_string(t), error));
    // 7919 and 8000 have no common factor, so the keys run through 0 to 7999 once each and the
    // labels stay unique: r = 0, 1, 2 give 0, 7919, 7838. A multiplier sharing a factor with 8000
    // would repeat labels and be refused. The largest product, about 63 million, fits in an int.
    for (int r = 0; r < kRowsPerTable; ++r) {
        // Labels written out of key order, so that the text index must sort them.
        const int key = (r * 7919) % kRowsPerTable;
        char label[32];
        // Padding to five digits makes the order of the labels as text the same as the order of
        // the keys as numbers.
        std::snprintf(label, sizeof label, "row %05d", key);
        for (auto& table : writers)
            ASSERT_TRUE(
                addRow(*table, {{"Label", Variant::string(label)}, {"Count", Variant::int32(r)}}, error))
                << error.description;
    }
    writers.clear();
    ASSERT_TRUE(db->close(error)) << error.description;

    const std::string tables = dbtest::runTool("mdb-tables", {"-1", path});
    EXPECT_EQ(std::count(tables.begin(), tables.end(), '\n'), kTables);
    Connection connection;
    ASSERT_TRUE(connection.open(dbtest::jetConnection(path)));
    long total = 0;
    // Tables 0, 8, 16 and 24 are read, hence the 4 in the total below.
    for (int t = 0; t < kTables; t += 8) {
        Recordset set;
        ASSERT_TRUE(set.open(connection, "SELECT x.[Index], x.Count FROM Table" + std::to_string(t) + " AS x",
                             3, 1, 1));
        total += set.recordCount();
        // Positions count from 1, so this is the last row, and its Count is 7999 because r began
        // at 0. Fields count from 0, so field 1 is Count.
        ASSERT_TRUE(set.setAbsolutePosition(kRowsPerTable));
        Variant v;
        set.field(1, v);
        EXPECT_EQ(v.intValue, kRowsPerTable - 1);
    }
    EXPECT_EQ(total, 4 * kRowsPerTable);
    // A cross product of 64 million rows is refused before it is built.
    std::string error2;
    EXPECT_TRUE(
        queryText(connection, "SELECT a.Count, b.Count FROM Table0 AS a, Table1 AS b", &error2).empty());
    EXPECT_EQ(error2, "The result of the query is too large.");
    for (const char* tableName : {"Table0", "Table24"}) {
        size_t entries = 0;
        const auto byIndex = indexWalk(path, tableName, "Index", entries);
        // Stops the test here if entries are lost or doubled, before the loop below indexes the
        // result.
        ASSERT_EQ(entries, static_cast<size_t>(kRowsPerTable)) << tableName;
        for (int i = 0; i < kRowsPerTable; ++i)
            ASSERT_EQ(byIndex[static_cast<size_t>(i)], std::to_string(i + 1));
        // The labels were added in scattered order, so finding them in rising order shows that the
        // index entries were sorted by key.
        const auto byLabel = indexWalk(path, tableName, "Label", entries);
        ASSERT_EQ(entries, static_cast<size_t>(kRowsPerTable));
        for (int i = 0; i < kRowsPerTable; ++i) {
            char label[32];
            std::snprintf(label, sizeof label, "row %05d", i);
            ASSERT_EQ(byLabel[static_cast<size_t>(i)], label) << i;
        }
    }
}

TEST(JetWriter, FailedWriteIsReportedAtClose) {
    const auto link = testsupport::testRoot() / "full.mdb";
    // On Linux /dev/full can be opened, but each write to it fails as on a full disk. The link
    // gives it an ordinary database path, so create succeeds and the failure comes only when data
    // is written out.
    std::filesystem::create_symlink("/dev/full", link);
    Error error;
    auto db = JetWriter::create(link.string(), kLocale, 64, error);
    ASSERT_TRUE(db) << error.description;
    ASSERT_TRUE(db->appendTable(allTypes("T"), error));
    auto table = db->openTable("T", error);
    ASSERT_TRUE(addRow(*table, {{"Label", Variant::string("x")}}, error));
    table.reset();
    // Adding the row succeeded although nothing could be stored, so a caller learns whether the
    // file was written only from the result of close. The text looked for below is the system's
    // message for a full device.
    EXPECT_FALSE(db->close(error));
    EXPECT_EQ(error.number, kErrorWriteFailed);
    EXPECT_NE(error.description.find("No space"), std::string::npos) << error.description;
}

TEST(JetWriter, RefusesWhatItCannotWrite) {
    Error error;
    const auto path = (testsupport::testRoot() / "r.mdb").string();
    EXPECT_FALSE(JetWriter::create(path, kLocale, 32, error));  // not the Jet 4 option
    auto db = JetWriter::create(path, kLocale, 64, error);
    ASSERT_TRUE(db);
    JetTableDef bad = allTypes("T");
    // This differs from the existing Label only in letter case, which is enough to count as the
    // same name.
    bad.fields.push_back(field("label", kFieldText));
    EXPECT_FALSE(db->appendTable(bad, error));  // the same name twice
    // The same table name is accepted now, so the refused definition left nothing behind.
    ASSERT_TRUE(db->appendTable(allTypes("T"), error));
    EXPECT_FALSE(db->appendTable(allTypes("t"), error));
    EXPECT_FALSE(db->openTable("Other", error));
    auto table = db->openTable("T", error);
    EXPECT_FALSE(table->update(error));  // no AddNew
    ASSERT_TRUE(table->addNew(error));
    EXPECT_FALSE(table->update(error));  // the unique, required label is missing
    EXPECT_EQ(error.number, kErrorNullKey);
    EXPECT_EQ(table->recordCount(), 0);
    table.reset();
    // A required field without a value, and an empty text where none is allowed.
    JetTableDef strict;
    strict.name = "Strict";
    // This table has no indexes, so the refusals below come from the rules of the fields
    // themselves.
    strict.fields = {field("Code", kFieldText), field("Note", kFieldText)};
    strict.fields[0].required = true;
    strict.fields[1].allowZeroLength = false;
    ASSERT_TRUE(db->appendTable(strict, error));
    auto rows = db->openTable("strict", error);
    EXPECT_FALSE(addRow(*rows, {{"Note", Variant::string("n")}}, error));
    EXPECT_EQ(error.number, kErrorRequired);
    EXPECT_FALSE(addRow(*rows, {{"Code", Variant::string("c")}, {"Note", Variant::string("")}}, error));
    EXPECT_EQ(error.number, kErrorZeroLength);
    // Note is left unset and so null, which is allowed although empty text is not.
    EXPECT_TRUE(addRow(*rows, {{"Code", Variant::string("c")}}, error));
    // Only the last row counts; the two refused ones were not added.
    EXPECT_EQ(rows->recordCount(), 1);
    rows.reset();
    EXPECT_TRUE(db->close(error));
}
