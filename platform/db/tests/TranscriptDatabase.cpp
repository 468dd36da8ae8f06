#include "platform/db/tests/TranscriptDatabase.h"

#include <sqlite3.h>

#include "platform/text/Cp1252.h"

namespace dbtest {
using namespace plat::db;

namespace {

JetFieldDef field(const char* name, int type, int ordinal, long attributes = 0) {
    JetFieldDef f;
    f.name = name;
    f.type = type;
    f.size = type == kFieldText ? 255 : 0;
    f.attributes = attributes;
    f.ordinal = ordinal;
    f.allowZeroLength = type == kFieldText || type == kFieldMemo;
    return f;
}

JetTableDef table(const char* name, std::vector<std::pair<const char*, int>> columns) {
    JetTableDef t;
    t.name = name;
    t.fields.push_back(field("Index", kFieldLong, 1, kFieldAutoIncrement));
    for (auto& [column, type] : columns)
        t.fields.push_back(field(column, type, static_cast<int>(t.fields.size()) + 1));
    t.indexes.push_back({"Index", "Index", true, true, true});
    return t;
}

struct InfoRow {
    const char* mediaGroup = "MG1";
    const char* sourceCase = "Case v. Other";
    const char* firstName = "Ann";
    const char* lastName = "Smith";
    const char* date = "12/15/2026";
    int startPage = 1, endPage = 3, linesPerPage = 25;
    bool complete = true;
};

struct MpegRow {
    const char* mediaGroup;
    const char* id;
    const char* fullPath;
    float duration, offset;
};

const MpegRow kMpegs[] = {{"MG1", "tape1", "tape1.mpg", 12.5f, 0.0f},
                          {"MG1", "tape2", "tape2.mpg", 30.25f, 12.5f}};

}  // namespace

std::vector<JetTableDef> transcriptTables() {
    return {table("Info", {{"MediaGroup", kFieldText},
                           {"SourceCase", kFieldText},
                           {"FirstName", kFieldText},
                           {"LastName", kFieldText},
                           {"Date", kFieldText},
                           {"StartPage", kFieldLong},
                           {"EndPage", kFieldLong},
                           {"LinesPerPage", kFieldLong},
                           {"Complete", kFieldBoolean}}),
            table("Main", {{"TimeCode", kFieldSingle},
                           {"TimeStamp", kFieldText},
                           {"Temp", kFieldText},
                           {"PageNum", kFieldLong},
                           {"LineNum", kFieldLong},
                           {"NoDisplay", kFieldBoolean},
                           {"Text", kFieldText},
                           {"Native", kFieldText},
                           {"Redact", kFieldBoolean}}),
            table("MPEGS", {{"MediaGroup", kFieldText},
                            {"ID", kFieldText},
                            {"FullPath", kFieldText},
                            {"Duration", kFieldSingle},
                            {"Offset", kFieldSingle}})};
}

std::vector<LineRow> sampleLines() {
    return {{0.0f, "00:00:00", "PG", 2, 0, ""},
            {1.5f, "00:00:01", "LN", 2, 1, "1    caf\xe9 line"},
            {-0.25f, "", "LN", 1, 1, "1    first \x80 line"},
            {2.75f, "00:00:02", "LN", 1, 2, "2    Zebra"},
            {3.0f, "00:00:03", "LN", 1, 3, "3    apple"}};
}

bool writeTranscriptJet(const std::string& path, const std::vector<LineRow>& lines, std::string& message) {
    Error error;
    auto fail = [&] {
        message = error.description;
        return false;
    };
    auto db = JetWriter::create(path, ";LANGID=0x0409;CP=1252;COUNTRY=0", 64, error);
    if (!db) return fail();
    for (const JetTableDef& t : transcriptTables())
        if (!db->appendTable(t, error)) return fail();
    const InfoRow info;
    auto infoTable = db->openTable("Info", error);
    if (!infoTable || !infoTable->addNew(error) ||
        !infoTable->setValue("MediaGroup", info.mediaGroup, error) ||
        !infoTable->setValue("SourceCase", info.sourceCase, error) ||
        !infoTable->setValue("FirstName", info.firstName, error) ||
        !infoTable->setValue("LastName", info.lastName, error) ||
        !infoTable->setValue("Date", info.date, error) ||
        !infoTable->setValue("StartPage", Variant::int32(info.startPage), error) ||
        !infoTable->setValue("EndPage", Variant::int32(info.endPage), error) ||
        !infoTable->setValue("LinesPerPage", Variant::int32(info.linesPerPage), error) ||
        !infoTable->setValue("Complete", Variant::int32(info.complete ? -1 : 0), error) ||
        !infoTable->update(error))
        return fail();
    auto main = db->openTable("Main", error);
    if (!main) return fail();
    for (const LineRow& line : lines) {
        if (!main->addNew(error) || !main->setValue("Timecode", Variant::single(line.timeCode), error) ||
            (!line.timeStamp.empty() && !main->setValue("Timestamp", line.timeStamp, error)) ||
            !main->setValue("TEMP", line.temp, error) ||
            !main->setValue("PageNum", Variant::int32(line.pageNum), error) ||
            !main->setValue("LineNum", Variant::int32(line.lineNum), error) ||
            !main->setValue("NoDisplay", Variant::int16(0), error) ||
            !main->setValue("Text", line.text, error) || !main->setValue("Redact", "0", error) ||
            !main->update(error))
            return fail();
    }
    auto mpegs = db->openTable("MPEGS", error);
    if (!mpegs) return fail();
    for (const MpegRow& m : kMpegs)
        if (!mpegs->addNew(error) || !mpegs->setValue("MediaGroup", m.mediaGroup, error) ||
            !mpegs->setValue("ID", m.id, error) || !mpegs->setValue("FullPath", m.fullPath, error) ||
            !mpegs->setValue("Duration", Variant::dbl(m.duration), error) ||
            !mpegs->setValue("Offset", Variant::dbl(m.offset), error) || !mpegs->update(error))
            return fail();
    return db->close(error) || fail();
}

bool writeTranscriptSqlite(const std::string& path, const std::vector<LineRow>& lines, std::string& message) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        message = "cannot create " + path;
        sqlite3_close(db);
        return false;
    }
    std::string sql =
        "CREATE TABLE Info ([Index] INTEGER PRIMARY KEY, MediaGroup TEXT, SourceCase TEXT, FirstName TEXT, "
        "LastName TEXT, Date TEXT, StartPage LONG, EndPage LONG, LinesPerPage LONG, Complete BIT);"
        "CREATE TABLE Main ([Index] INTEGER PRIMARY KEY, TimeCode SINGLE, TimeStamp TEXT, Temp TEXT, PageNum "
        "LONG, "
        "LineNum LONG, NoDisplay BIT, Text TEXT, Native TEXT, Redact BIT);"
        "CREATE TABLE MPEGS ([Index] INTEGER PRIMARY KEY, MediaGroup TEXT, ID TEXT, FullPath TEXT, Duration "
        "SINGLE, Offset SINGLE);"
        "INSERT INTO Info VALUES (1, 'MG1', 'Case v. Other', 'Ann', 'Smith', '12/15/2026', 1, 3, 25, 1);";
    int index = 1;
    for (const LineRow& line : lines) {
        char* ts = sqlite3_mprintf("%Q", line.timeStamp.empty() ? nullptr : line.timeStamp.c_str());
        char* text = sqlite3_mprintf("%Q", plat::text::cp1252ToUtf8(line.text).c_str());
        char* row = sqlite3_mprintf("INSERT INTO Main VALUES (%d, %.9g, %s, %Q, %d, %d, 0, %s, NULL, 0);",
                                    index++, static_cast<double>(line.timeCode), ts, line.temp.c_str(),
                                    line.pageNum, line.lineNum, text);
        sql += row;
        sqlite3_free(ts);
        sqlite3_free(text);
        sqlite3_free(row);
    }
    index = 1;
    for (const MpegRow& m : kMpegs) {
        char* row =
            sqlite3_mprintf("INSERT INTO MPEGS VALUES (%d, %Q, %Q, %Q, %.9g, %.9g);", index++, m.mediaGroup,
                            m.id, m.fullPath, static_cast<double>(m.duration), static_cast<double>(m.offset));
        sql += row;
        sqlite3_free(row);
    }
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) message = error ? error : "sqlite failed";
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

}  // namespace dbtest
