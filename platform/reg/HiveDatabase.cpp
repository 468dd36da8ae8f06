#include "platform/reg/HiveDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

namespace plat::reg {
namespace {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How long a writer waits for another process's transaction before giving up.
constexpr int kBusyTimeoutMs = 15000;

// Key ids are never reused (AUTOINCREMENT): an open handle of a deleted key, in this process
// or another, must keep failing instead of reaching a key created later under the same id.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS reg_key("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,"
    " UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS reg_value("
    " id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));";

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "sqlite error";
        sqlite3_free(message);
        throw DatabaseError(text);
    }
}

// One prepared statement; names and data are bound as blobs so that any byte survives.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw DatabaseError(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement& bind(int index, const std::string& bytes) {
        check(
            sqlite3_bind_blob(m_stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is available.
    bool step() {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw DatabaseError(sqlite3_errmsg(m_db));
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(m_stmt, column); }
    std::string bytes(int column) {
        const void* data = sqlite3_column_blob(m_stmt, column);
        int size = sqlite3_column_bytes(m_stmt, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(m_db));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace

HiveDatabase::HiveDatabase(const std::string& file) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    ::chmod(file.c_str(), 0600);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    try {
        // WAL lets readers go on while another process writes; NORMAL sync keeps every
        // committed transaction when a process dies (only a power cut may lose the last one).
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        exec(db, "BEGIN IMMEDIATE;");
        exec(db, kSchema);
        exec(db, "COMMIT;");
    } catch (const DatabaseError&) {
        sqlite3_close(db);
        return;
    }
    m_db = db;
}

HiveDatabase::~HiveDatabase() {
    if (m_db) sqlite3_close(m_db);
}

Status HiveDatabase::read(const Operation& operation) {
    return run(operation, false);
}

Status HiveDatabase::write(const Operation& operation) {
    return run(operation, true);
}

Status HiveDatabase::run(const Operation& operation, bool writing) {
    if (!m_db) return kRegistryIoFailed;
    std::lock_guard lock(m_mutex);
    try {
        exec(m_db, writing ? "BEGIN IMMEDIATE;" : "BEGIN;");
    } catch (const DatabaseError&) {
        return kRegistryIoFailed;
    }
    Status status;
    try {
        Session session(m_db);
        status = operation(session);
        if (writing && status == kSuccess) {
            exec(m_db, "COMMIT;");
            return status;
        }
    } catch (const DatabaseError&) {
        status = kRegistryIoFailed;
    }
    sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return status;
}

bool HiveDatabase::Session::keyExists(std::int64_t id) {
    if (id == 0) return true;
    Statement st(m_db, "SELECT 1 FROM reg_key WHERE id = ?");
    return st.bind(1, id).step();
}

std::optional<std::int64_t> HiveDatabase::Session::findChild(std::int64_t parent, const std::string& fold) {
    Statement st(m_db, "SELECT id FROM reg_key WHERE parent = ? AND fold = ?");
    st.bind(1, parent).bind(2, fold);
    if (!st.step()) return std::nullopt;
    return st.integer(0);
}

std::int64_t HiveDatabase::Session::insertKey(std::int64_t parent, const std::string& name,
                                              const std::string& fold) {
    Statement st(m_db, "INSERT INTO reg_key(parent, name, fold) VALUES(?, ?, ?)");
    st.bind(1, parent).bind(2, name).bind(3, fold).step();
    return sqlite3_last_insert_rowid(m_db);
}

std::int64_t HiveDatabase::Session::childCount(std::int64_t id) {
    Statement st(m_db, "SELECT COUNT(*) FROM reg_key WHERE parent = ?");
    st.bind(1, id).step();
    return st.integer(0);
}

std::optional<std::string> HiveDatabase::Session::childAt(std::int64_t parent, std::uint32_t index) {
    Statement st(m_db, "SELECT name FROM reg_key WHERE parent = ? ORDER BY fold LIMIT 1 OFFSET ?");
    st.bind(1, parent).bind(2, static_cast<std::int64_t>(index));
    if (!st.step()) return std::nullopt;
    return st.bytes(0);
}

void HiveDatabase::Session::eraseKey(std::int64_t id) {
    Statement(m_db, "DELETE FROM reg_value WHERE key = ?").bind(1, id).step();
    Statement(m_db, "DELETE FROM reg_key WHERE id = ?").bind(1, id).step();
}

std::optional<Value> HiveDatabase::Session::findValue(std::int64_t key, const std::string& fold) {
    Statement st(m_db, "SELECT type, data FROM reg_value WHERE key = ? AND fold = ?");
    st.bind(1, key).bind(2, fold);
    if (!st.step()) return std::nullopt;
    return Value{static_cast<std::uint32_t>(st.integer(0)), st.bytes(1)};
}

std::optional<std::pair<std::string, Value>> HiveDatabase::Session::valueAt(std::int64_t key,
                                                                            std::uint32_t index) {
    Statement st(m_db, "SELECT name, type, data FROM reg_value WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
    st.bind(1, key).bind(2, static_cast<std::int64_t>(index));
    if (!st.step()) return std::nullopt;
    return std::make_pair(st.bytes(0), Value{static_cast<std::uint32_t>(st.integer(1)), st.bytes(2)});
}

void HiveDatabase::Session::storeValue(std::int64_t key, const std::string& name, const std::string& fold,
                                       std::uint32_t type, const std::string& data) {
    // An existing value keeps its name's case and its place in the enumeration.
    Statement st(m_db,
                 "INSERT INTO reg_value(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)"
                 " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    st.bind(1, key).bind(2, name).bind(3, fold).bind(4, static_cast<std::int64_t>(type)).bind(5, data);
    st.step();
}

bool HiveDatabase::Session::eraseValue(std::int64_t key, const std::string& fold) {
    Statement st(m_db, "DELETE FROM reg_value WHERE key = ? AND fold = ?");
    st.bind(1, key).bind(2, fold).step();
    return sqlite3_changes(m_db) > 0;
}

}  // namespace plat::reg
