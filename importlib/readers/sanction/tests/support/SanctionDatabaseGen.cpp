/*
 * Builds small Sanction databases on disk from rows held in memory, once through JetWriter and
 * once through the Jet 3 test writer. The first path opens the new file, appends all three table
 * definitions, then fills the tables one after another, taking each row through addNew, a chain of
 * RowWriter calls and update, and closes the file at the end. The second gathers the same tables
 * as plain columns and cells and hands them over in one call. In both, an empty optional becomes
 * NULL and the rows keep the order of their vectors. The helpers above the writers supply rows
 * that are entirely NULL and one ready-made deposition.
 */
#include "importlib/readers/sanction/tests/support/SanctionDatabaseGen.h"

#include "platform/db/JetWriter.h"
#include "platform/db/tests/Jet3Writer.h"

namespace sanctiontest {

using namespace plat::db;

namespace {

// Text fields get a size of 255 and accept zero-length strings, so a test can store "" as a value
// distinct from NULL. Other types leave the size at 0.
JetFieldDef Field(const char* name, int type) {
    JetFieldDef field;
    field.name = name;
    field.type = type;
    field.size = type == kFieldText ? 255 : 0;
    field.allowZeroLength = type == kFieldText;
    return field;
}

// Puts a Long column "Index" in front of the given ones and an index of the same name on it, so
// callers list just the remaining columns.
JetTableDef Table(const char* name, const std::vector<std::pair<const char*, int>>& columns) {
    JetTableDef table;
    table.name = name;
    table.fields.push_back(Field("Index", kFieldLong));
    for (const auto& [column, type] : columns) table.fields.push_back(Field(column, type));
    // Ordinals count from 1 and are set once the list is complete. For "Main" without the extra
    // columns, "Index" gets 1, "Timecode" 2 and "Text" 7.
    for (std::size_t i = 0; i < table.fields.size(); ++i) table.fields[i].ordinal = static_cast<int>(i) + 1;
    table.indexes.push_back({"Index", "Index", true, true, true});
    return table;
}

// Sets the value when there is one; an unset value stays NULL.
class RowWriter {
public:
    // Keeps references to the table and the error, so both must outlive the writer. One writer
    // serves one row, between addNew and update.
    RowWriter(JetTableWriter& table, Error& error) : m_table(table), m_error(error) {}
    // The first refused value turns m_ok off and the later setters in the chain do nothing, so the
    // error still describes the call that failed.
    RowWriter& Text(const char* field, const std::optional<std::string>& value) {
        if (m_ok && value) m_ok = m_table.setValue(field, Variant::string(*value), m_error);
        return *this;
    }
    // A plain int such as row.index converts to a filled optional, so it is written even when it
    // is 0.
    RowWriter& Long(const char* field, const std::optional<int>& value) {
        if (m_ok && value) m_ok = m_table.setValue(field, Variant::int32(*value), m_error);
        return *this;
    }
    RowWriter& Single(const char* field, const std::optional<float>& value) {
        if (m_ok && value) m_ok = m_table.setValue(field, Variant::single(*value), m_error);
        return *this;
    }
    // The test is for presence, not for truth: an optional holding false is stored as false, and
    // only an empty one is left out.
    RowWriter& Bool(const char* field, const std::optional<bool>& value) {
        if (m_ok && value) m_ok = m_table.setValue(field, Variant::boolean(*value), m_error);
        return *this;
    }
    // Also true when no value was set, so a row of NULLs still goes on to update.
    bool ok() const { return m_ok; }

private:
    JetTableWriter& m_table;
    Error& m_error;
    bool m_ok = true;
};

}  // namespace

// Each member needs its own empty braces because SanctionInfoRow has sample values as defaults. A
// member added to the struct without another pair here would take its default instead of NULL.
SanctionInfoRow NullInfoRow(int index) {
    return {index, {}, {}, {}, {}, {}, {}, {}, {}, {}};
}

// The optionals of this struct have no defaults, so setting the index is enough. A default added
// there would show up in these rows.
SanctionLineRow NullLineRow(int index) {
    SanctionLineRow row;
    row.index = index;
    return row;
}

SanctionMpegRow NullMpegRow(int index) {
    SanctionMpegRow row;
    row.index = index;
    return row;
}

// The times are quarters of a second, which a float holds exactly, so tests can compare them
// without a tolerance. The time stamps drop the fraction: 7.25 goes with "00:00:07".
SanctionContent SampleSanction() {
    SanctionContent content;
    content.info.push_back(SanctionInfoRow{});
    // Stored out of order on purpose of the data itself: a reader that followed storage order
    // instead of "Index" would deliver page two first.
    content.lines = {
        {3, 7.25f, "00:00:07", "LN", 2, 1, "Line one of page two"},
        {1, 0.5f, "00:00:00", "PG", 1, 1, "Line one"},
        {2, 3.75f, "00:00:03", "LN", 1, 2, "Line two"},
    };
    // The second file's offset, 12.5, equals the first one's duration, so the two follow each
    // other without a gap.
    content.mpegs = {{1, "MG1", "tape1", "/media/tape1.mpg", 12.5f, 0.0f},
                     {2, "MG1", "tape2", "/media/tape2.mpg", 30.25f, 12.5f}};
    return content;
}

// Stops at the first step that fails. The message is filled only then and keeps its old content on
// success.
bool WriteSanctionDatabase(const std::string& path, const SanctionContent& content, std::string& message) {
    Error error;
    // Reads the error at the moment of the call, so it has to run directly after the failing step.
    const auto fail = [&] {
        message = error.description;
        return false;
    };
    auto db = JetWriter::create(path, ";LANGID=0x0409;CP=1252;COUNTRY=0", 64, error);
    if (!db) return fail();
    std::vector<std::pair<const char*, int>> mainColumns = {
        {"Timecode", kFieldSingle}, {"TimeStamp", kFieldText}, {"Temp", kFieldText},
        {"PageNum", kFieldLong},    {"LineNum", kFieldLong},   {"Text", kFieldText}};
    if (content.unreadColumns) {
        // Position 5 is that of "Text", which moves back by one. With "Index" in front,
        // "NoDisplay" gets ordinal 7 and "Text" 8, so a reader relying on column positions would
        // take the wrong one.
        mainColumns.insert(mainColumns.begin() + 5, {"NoDisplay", kFieldBoolean});
        mainColumns.insert(mainColumns.end(),
                           {{"Native", kFieldText}, {"Encrypted", kFieldBoolean}, {"Redact", kFieldBoolean}});
    }
    const JetTableDef tables[] = {
        Table("Info", {{"MediaGroup", kFieldText},
                       {"SourceCase", kFieldText},
                       {"FirstName", kFieldText},
                       {"LastName", kFieldText},
                       {"Date", kFieldText},
                       {"StartPage", kFieldLong},
                       {"EndPage", kFieldLong},
                       {"LinesPerPage", kFieldLong},
                       {"Complete", kFieldBoolean}}),
        Table("Main", mainColumns),
        Table("MPEGS", {{"MediaGroup", kFieldText},
                        {"ID", kFieldText},
                        {"FullPath", kFieldText},
                        {"Duration", kFieldSingle},
                        {"Offset", kFieldSingle}}),
    };
    // All definitions go in before the first table is opened for rows.
    for (const JetTableDef& table : tables)
        if (!db->appendTable(table, error)) return fail();

    auto info = db->openTable("Info", error);
    if (!info) return fail();
    for (const SanctionInfoRow& row : content.info) {
        if (!info->addNew(error)) return fail();
        RowWriter w(*info, error);
        w.Long("Index", row.index)
            .Text("MediaGroup", row.mediaGroup)
            .Text("SourceCase", row.sourceCase)
            .Text("FirstName", row.firstName)
            .Text("LastName", row.lastName)
            .Text("Date", row.date)
            .Long("StartPage", row.startPage)
            .Long("EndPage", row.endPage)
            .Long("LinesPerPage", row.linesPerPage)
            .Bool("Complete", row.complete);
        // The row is stored only if every value was accepted, as update is not reached after a
        // refused one.
        if (!w.ok() || !info->update(error)) return fail();
    }
    auto main = db->openTable("Main", error);
    if (!main) return fail();
    for (const SanctionLineRow& row : content.lines) {
        if (!main->addNew(error)) return fail();
        RowWriter w(*main, error);
        w.Long("Index", row.index)
            .Single("Timecode", row.timecode)
            .Text("TimeStamp", row.timeStamp)
            .Text("Temp", row.temp)
            .Long("PageNum", row.pageNum)
            .Long("LineNum", row.lineNum)
            .Text("Text", row.text);
        // These setters run only when the columns were defined above. "Encrypted" is given no
        // value.
        if (content.unreadColumns) w.Bool("NoDisplay", false).Text("Native", "n").Bool("Redact", false);
        if (!w.ok() || !main->update(error)) return fail();
    }
    auto mpegs = db->openTable("MPEGS", error);
    if (!mpegs) return fail();
    for (const SanctionMpegRow& row : content.mpegs) {
        if (!mpegs->addNew(error)) return fail();
        RowWriter w(*mpegs, error);
        w.Long("Index", row.index)
            .Text("MediaGroup", row.mediaGroup)
            .Text("ID", row.id)
            .Text("FullPath", row.fullPath)
            .Single("Duration", row.duration)
            .Single("Offset", row.offset);
        if (!w.ok() || !mpegs->update(error)) return fail();
    }
    // A failed close counts as a failed write; fail() returns false after copying the description.
    return db->close(error) || fail();
}

namespace {

// The four helpers turn an empty optional into an explicit Null cell, since a Jet 3 row is a list
// of cells in which a missing value must still take its place.
dbtest::Jet3Value Jet3Text(const std::optional<std::string>& v) {
    return v ? dbtest::Jet3Value::Text(*v) : dbtest::Jet3Value::Null();
}
dbtest::Jet3Value Jet3Long(const std::optional<int>& v) {
    return v ? dbtest::Jet3Value::Long(*v) : dbtest::Jet3Value::Null();
}
dbtest::Jet3Value Jet3Single(const std::optional<float>& v) {
    return v ? dbtest::Jet3Value::Single(*v) : dbtest::Jet3Value::Null();
}
dbtest::Jet3Value Jet3Bool(const std::optional<bool>& v) {
    return v ? dbtest::Jet3Value::Bool(*v) : dbtest::Jet3Value::Null();
}

}  // namespace

// "Main" has the same seven columns here whatever content.unreadColumns says.
bool WriteSanctionDatabaseJet3(const std::string& path, const SanctionContent& content, std::string& error) {
    using dbtest::Jet3Type;
    using dbtest::Jet3Value;
    const Jet3Type L = Jet3Type::Long, S = Jet3Type::Single, B = Jet3Type::Boolean, T = Jet3Type::Text;
    dbtest::Jet3Table info{"Info",
                           {{"Index", L},
                            {"MediaGroup", T},
                            {"SourceCase", T},
                            {"FirstName", T},
                            {"LastName", T},
                            {"Date", T},
                            {"StartPage", L},
                            {"EndPage", L},
                            {"LinesPerPage", L},
                            {"Complete", B}},
                           {}};
    // Cells carry no names, so their order must follow the column list above. The same holds for
    // the other two tables.
    for (const SanctionInfoRow& row : content.info)
        info.rows.push_back({Jet3Value::Long(row.index), Jet3Text(row.mediaGroup), Jet3Text(row.sourceCase),
                             Jet3Text(row.firstName), Jet3Text(row.lastName), Jet3Text(row.date),
                             Jet3Long(row.startPage), Jet3Long(row.endPage), Jet3Long(row.linesPerPage),
                             Jet3Bool(row.complete)});
    dbtest::Jet3Table main{"Main",
                           {{"Index", L},
                            {"Timecode", S},
                            {"TimeStamp", T},
                            {"Temp", T},
                            {"PageNum", L},
                            {"LineNum", L},
                            {"Text", T}},
                           {}};
    for (const SanctionLineRow& row : content.lines)
        main.rows.push_back({Jet3Value::Long(row.index), Jet3Single(row.timecode), Jet3Text(row.timeStamp),
                             Jet3Text(row.temp), Jet3Long(row.pageNum), Jet3Long(row.lineNum),
                             Jet3Text(row.text)});
    dbtest::Jet3Table mpegs{
        "MPEGS",
        {{"Index", L}, {"MediaGroup", T}, {"ID", T}, {"FullPath", T}, {"Duration", S}, {"Offset", S}},
        {}};
    for (const SanctionMpegRow& row : content.mpegs)
        mpegs.rows.push_back({Jet3Value::Long(row.index), Jet3Text(row.mediaGroup), Jet3Text(row.id),
                              Jet3Text(row.fullPath), Jet3Single(row.duration), Jet3Single(row.offset)});
    // Nothing is written before this call, and the writer reports straight into the caller's
    // error.
    return dbtest::writeJet3Database(path, {info, main, mpegs}, error);
}

}  // namespace sanctiontest
