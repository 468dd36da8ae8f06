// SQLite files through sqlite3, opened read-only; statements run as they stand.
#include <sqlite3.h>

#include <cmath>
#include <filesystem>

#include "platform/db/Backend.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"

namespace plat::db {
namespace {

// The variant kind a column's declared type asks for, so that a file written with the Jet
// kinds of column (SINGLE, LONG, BIT, DATETIME) reads back as a Jet file does.
enum class Declared { None, Int16, Int32, Bool, Single, Double, Date, Text };

// The first match wins, and each word may stand anywhere in the upper-cased type, so the order of
// the tests matters. "SMALLINT" also holds "INT" and would come back as Int32 if that test came
// first, and "FLOAT4" also holds "FLOA", which means Double. A type that matches nothing gives
// None, and the stored value then decides.
Declared declaredKind(const char* declared) {
    if (!declared) return Declared::None;
    const std::string type = plat::text::toUpper(declared);
    auto has = [&](const char* word) { return type.find(word) != std::string::npos; };
    if (has("BOOL") || has("BIT") || has("YESNO")) return Declared::Bool;
    if (has("DATE") || has("TIME")) return Declared::Date;
    if (has("SMALLINT") || has("SHORT")) return Declared::Int16;
    if (has("INT") || has("LONG")) return Declared::Int32;
    if (has("SINGLE") || has("FLOAT4")) return Declared::Single;
    if (has("REAL") || has("FLOA") || has("DOUB")) return Declared::Double;
    if (has("CHAR") || has("TEXT") || has("MEMO") || has("CLOB")) return Declared::Text;
    return Declared::None;
}

// The storage class is read before any value is fetched, because a fetch that converts the value
// may leave sqlite3_column_type undefined. NULL is settled first, so a NULL in a BIT or LONG
// column stays Null and does not become false or 0.
Variant readValue(sqlite3_stmt* statement, int column) {
    const int kind = sqlite3_column_type(statement, column);
    if (kind == SQLITE_NULL) return Variant::null();
    // The declared type outranks the stored one. An expression such as count(*) has no declared
    // type, so it falls through to the storage class, as does a column declared as text.
    switch (declaredKind(sqlite3_column_decltype(statement, column))) {
        case Declared::Bool:
            return Variant::boolean(sqlite3_column_int64(statement, column) != 0);
        case Declared::Date:
            return Variant::date(sqlite3_column_double(statement, column));
        case Declared::Int16:
            return Variant::int16(static_cast<std::int16_t>(sqlite3_column_int(statement, column)));
        case Declared::Int32:
            return Variant::int32(sqlite3_column_int(statement, column));
        case Declared::Single:
            return Variant::single(static_cast<float>(sqlite3_column_double(statement, column)));
        case Declared::Double:
            return Variant::dbl(sqlite3_column_double(statement, column));
        default:
            break;
    }
    if (kind == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(statement, column);
        // SQLite integers have up to 64 bits, while the variant's integer has 32. 2147483647 still
        // becomes an Int32; 2147483648 becomes a Double.
        if (value >= INT32_MIN && value <= INT32_MAX) return Variant::int32(static_cast<std::int32_t>(value));
        return Variant::dbl(static_cast<double>(value));
    }
    if (kind == SQLITE_FLOAT) return Variant::dbl(sqlite3_column_double(statement, column));
    // The text is fetched before its size, so that the byte count belongs to the UTF-8 form just
    // produced. A null pointer, as for a zero-length blob, is read as empty text.
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return Variant::string(plat::text::utf8ToCp1252(std::string_view(
        reinterpret_cast<const char*>(text ? text : reinterpret_cast<const unsigned char*>("")),
        static_cast<size_t>(size))));
}

// Owns the connection handed to it and closes it on destruction. sqlite3_close refuses while a
// statement is still open, so query finalizes its statement on every way out.
class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(sqlite3* db) : m_db(db) {}
    ~SqliteBackend() override { sqlite3_close(m_db); }

    // The statement arrives as Windows-1252 and SQLite wants UTF-8, so text is converted on the
    // way in, and names, values and messages on the way back. Names and rows are appended to what
    // the result already holds, and rows read before a failing step stay in it.
    bool query(const std::string& sql, ResultTable& result, std::string& error) override {
        sqlite3_stmt* statement = nullptr;
        const std::string utf8 = plat::text::cp1252ToUtf8(sql);
        // Blank text or a lone comment prepares with SQLITE_OK but yields no statement, hence the
        // second test. SQLite's message is then "not an error", which is replaced below by a
        // general one. No tail pointer is asked for, so text after the first statement is not run.
        if (sqlite3_prepare_v2(m_db, utf8.c_str(), static_cast<int>(utf8.size()), &statement, nullptr) !=
                SQLITE_OK ||
            !statement) {
            error = plat::text::utf8ToCp1252(sqlite3_errmsg(m_db));
            sqlite3_finalize(statement);
            if (error.empty() || error == "not an error") error = "Syntax error in query.";
            return false;
        }
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            const char* name = sqlite3_column_name(statement, c);
            result.names.push_back(plat::text::utf8ToCp1252(name ? name : ""));
        }
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<Variant> row;
            row.reserve(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) row.push_back(readValue(statement, c));
            result.rows.push_back(std::move(row));
        }
        // The loop ends on any code but a row, and only SQLITE_DONE means that all rows were read.
        // The message is copied before the finalize, which may change what the connection reports.
        if (step != SQLITE_DONE) {
            error = plat::text::utf8ToCp1252(sqlite3_errmsg(m_db));
            sqlite3_finalize(statement);
            return false;
        }
        sqlite3_finalize(statement);
        return true;
    }

private:
    sqlite3* m_db;
};

}  // namespace

std::shared_ptr<Backend> openSqliteBackend(const std::string& path, std::string& error) {
    std::error_code ec;
    // The error_code form does not throw on a file system error; a missing path, a folder and an
    // unreadable location all end in the same message.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "Could not find file '" + plat::text::utf8ToCp1252(path) + "'.";
        return nullptr;
    }
    sqlite3* db = nullptr;
    // A failed open usually still gives a handle, which carries the message and has to be closed.
    // The handle is null only when there was no memory for it, and sqlite3_close takes null
    // without effect.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = plat::text::utf8ToCp1252(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // A file that is not a database is found out only when it is read.
    char* message = nullptr;
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message) != SQLITE_OK) {
        error = "Unrecognized database format '" + plat::text::utf8ToCp1252(path) + "'.";
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_shared<SqliteBackend>(db);
}

}  // namespace plat::db
