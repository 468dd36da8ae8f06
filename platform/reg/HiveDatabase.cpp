#include "platform/reg/HiveDatabase.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace plat::reg {
namespace {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How long a writer waits for another process's transaction before giving up.
constexpr int kBusyTimeoutMs = 15000;

// The process-wide counts behind HiveDatabase::counts.
std::atomic<std::uint64_t> g_transactions{0};
std::atomic<std::uint64_t> g_writes{0};
std::atomic<std::uint64_t> g_statements{0};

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

}  // namespace

// The connection of one process to a hive file, with its prepared statements.
struct HiveDatabase::Connection {
    sqlite3* db = nullptr;
    pid_t owner = 0;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements;
    // Whether the open transaction is a batch's shared read transaction.
    bool inBatch = false;

    Connection(sqlite3* handle, pid_t process) : db(handle), owner(process) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // A child closes the connection it inherited through fork before it opens its own: it
    // holds none of the parent's file locks, and the close clears SQLite's record of them so
    // that the new connection takes real ones. The parent's locks stay, so this close is never
    // the last one and neither folds back nor removes the log the parent is using.
    ~Connection() {
        for (auto& entry : statements) sqlite3_finalize(entry.second);
        sqlite3_close(db);
    }

    // The prepared statement of `sql`, prepared on first use and kept.
    sqlite3_stmt* statement(std::string_view sql) {
        auto found = statements.find(sql);
        if (found != statements.end()) return found->second;
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &prepared, nullptr) != SQLITE_OK) {
            sqlite3_finalize(prepared);
            throw DatabaseError(sqlite3_errmsg(db));
        }
        statements.emplace(std::string(sql), prepared);
        return prepared;
    }
};

namespace {

// One use of a cached statement; names and data are bound as blobs so that any byte survives.
// The statement is reset when the use ends, so no read transaction outlives its operation.
class Statement {
public:
    Statement(HiveDatabase::Connection& connection, std::string_view sql)
        : m_db(connection.db), m_stmt(connection.statement(sql)) {}
    ~Statement() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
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
        g_statements.fetch_add(1, std::memory_order_relaxed);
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
    sqlite3_stmt* m_stmt;
};

void execute(HiveDatabase::Connection& connection, std::string_view sql) {
    Statement(connection, sql).step();
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return std::make_pair(static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino));
}

// The hive databases of this process by file, and every database alive (the fork guard
// needs them all). Never destroyed: a connection stays usable until the process ends, even
// from the destructors of other static objects.
struct Hives {
    // This process's id, renewed in a child by the fork guard: asking the kernel on every
    // operation would cost more than a cached read.
    std::atomic<pid_t> processId{::getpid()};
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<HiveDatabase>> byFile;
    std::set<HiveDatabase*> alive;
};

Hives& hives();

}  // namespace

// Holds every hive's mutex across fork, so that the child never starts with one locked by a
// thread that it does not have.
struct HiveForkGuard {
    static void prepare() {
        Hives& all = hives();
        all.mutex.lock();
        for (HiveDatabase* hive : all.alive) hive->m_mutex.lock();
    }
    static void releaseInParent() {
        Hives& all = hives();
        for (HiveDatabase* hive : all.alive) hive->m_mutex.unlock();
        all.mutex.unlock();
    }
    static void releaseInChild() {
        hives().processId = ::getpid();
        releaseInParent();
    }
};

namespace {

Hives& hives() {
    static Hives* all = [] {
        auto* created = new Hives;
        ::pthread_atfork(&HiveForkGuard::prepare, &HiveForkGuard::releaseInParent,
                         &HiveForkGuard::releaseInChild);
        return created;
    }();
    return *all;
}

}  // namespace

std::shared_ptr<HiveDatabase> HiveDatabase::forFile(const std::string& file) {
    // Databases dropped here are destroyed after the lock is released: their destructors take it.
    std::vector<std::shared_ptr<HiveDatabase>> dropped;
    Hives& all = hives();
    std::lock_guard lock(all.mutex);
    auto found = all.byFile.find(file);
    if (found != all.byFile.end()) {
        if (found->second->isCurrentFile()) return found->second;
        dropped.push_back(std::move(found->second));
        all.byFile.erase(found);
    }
    // Hives whose files are gone (a removed settings folder) and that no key holds any longer
    // are closed rather than kept for the life of the process.
    for (auto it = all.byFile.begin(); it != all.byFile.end();) {
        if (it->second.use_count() == 1 && !it->second->isCurrentFile()) {
            dropped.push_back(std::move(it->second));
            it = all.byFile.erase(it);
        } else {
            ++it;
        }
    }
    std::shared_ptr<HiveDatabase> created(new HiveDatabase(file));
    all.byFile.emplace(file, created);
    all.alive.insert(created.get());
    return created;
}

HiveDatabase::HiveDatabase(std::string file) : m_file(std::move(file)) {}

HiveDatabase::~HiveDatabase() {
    {
        Hives& all = hives();
        std::lock_guard lock(all.mutex);
        all.alive.erase(this);
    }
    m_connection.reset();
}

bool HiveDatabase::isCurrentFile() const {
    std::lock_guard lock(m_identityMutex);
    if (!m_identity) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_identityCheckedAt < kIdentityRecheck) return true;
    if (fileIdentity(m_file) != m_identity) return false;
    m_identityCheckedAt = now;
    return true;
}

bool HiveDatabase::isUsable() {
    std::lock_guard lock(m_mutex);
    return connection() != nullptr;
}

HiveDatabase::Connection* HiveDatabase::connection() {
    const pid_t process = hives().processId;
    if (m_connection && m_connection->owner == process) return m_connection.get();
    m_connection.reset();

    // The rights of a hive: its folder and file are private to their owner when they are made
    // here, and an existing folder or file keeps the rights it has, so that a store its owner
    // opened to others on purpose (the installer's grant to all users) stays open. SQLite gives
    // its journal files the database file's rights.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(m_file).parent_path();
    if (std::filesystem::create_directories(folder, ec)) ::chmod(folder.c_str(), 0700);
    if (const int made = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); made >= 0)
        ::close(made);
    sqlite3* db = nullptr;
    // The connection is used under m_mutex only, so SQLite's own locking is not needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(m_file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto opened = std::make_unique<Connection>(db, process);
    try {
        // WAL lets readers go on while another process writes. NORMAL sync writes every commit
        // to the log before it returns, so a killed process loses nothing committed (a power
        // cut may lose the commits since the last checkpoint). The log stays while the
        // connection is open instead of being folded back after each operation.
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        exec(db, "BEGIN IMMEDIATE;");
        exec(db, kSchema);
        exec(db, "COMMIT;");
    } catch (const DatabaseError&) {
        return nullptr;
    }
    {
        std::lock_guard lock(m_identityMutex);
        m_identity = fileIdentity(m_file);
        m_identityCheckedAt = std::chrono::steady_clock::now();
    }
    m_connection = std::move(opened);
    return m_connection.get();
}

Status HiveDatabase::read(const Operation& operation) {
    return run(operation, Mode::Read);
}

Status HiveDatabase::write(const Operation& operation) {
    return run(operation, Mode::Write);
}

Status HiveDatabase::readOne(const Operation& operation) {
    return run(operation, Mode::ReadOne);
}

Status HiveDatabase::readFresh(const Operation& operation) {
    return run(operation, Mode::ReadFresh);
}

Status HiveDatabase::run(const Operation& operation, Mode mode) {
    std::lock_guard lock(m_mutex);
    Connection* open = connection();
    if (!open) return kRegistryIoFailed;
    const bool writing = mode == Mode::Write;
    const bool batched = !writing && mode != Mode::ReadFresh && m_batches > 0;
    try {
        if (batched && open->inBatch && sqlite3_get_autocommit(open->db)) open->inBatch = false;
        if (!batched || !open->inBatch) {
            // A transaction that a failed rollback left open would refuse every later BEGIN;
            // a batch's read transaction ends here before a write.
            open->inBatch = false;
            if (!sqlite3_get_autocommit(open->db)) execute(*open, "ROLLBACK");
            // A writer takes the write lock before it reads, so two processes that update the
            // same key wait for each other (up to the busy timeout) instead of one failing.
            if (mode == Mode::Read || writing || batched) {
                execute(*open, writing ? "BEGIN IMMEDIATE" : "BEGIN");
                open->inBatch = batched;
            }
            g_transactions.fetch_add(1, std::memory_order_relaxed);
            if (writing) g_writes.fetch_add(1, std::memory_order_relaxed);
        }
    } catch (const DatabaseError&) {
        return kRegistryIoFailed;
    }
    Session session(*open, m_cache);
    Status status;
    try {
        status = operation(session);
        if (writing && status == kSuccess) {
            execute(*open, "COMMIT");
            remember(session);
            return status;
        }
        if (!writing) remember(session);
        // The batch's transaction stays open for the reads that follow.
        if (batched) return status;
    } catch (const DatabaseError&) {
        status = kRegistryIoFailed;
    }
    open->inBatch = false;
    if (!sqlite3_get_autocommit(open->db)) {
        try {
            execute(*open, "ROLLBACK");
        } catch (const DatabaseError&) {
            status = kRegistryIoFailed;
        }
    }
    return status;
}

void HiveDatabase::beginBatch() {
    std::lock_guard lock(m_mutex);
    ++m_batches;
}

void HiveDatabase::endBatch() {
    std::lock_guard lock(m_mutex);
    if (m_batches > 0) --m_batches;
    // Only this process's own connection has a transaction of its batches to end.
    if (m_batches > 0 || !m_connection || m_connection->owner != hives().processId) return;
    Connection& open = *m_connection;
    if (!open.inBatch) return;
    open.inBatch = false;
    if (sqlite3_get_autocommit(open.db)) return;
    try {
        execute(open, "ROLLBACK");
    } catch (const DatabaseError&) {
        // The next operation rolls back what is left before it begins.
    }
}

HiveDatabase::Counts HiveDatabase::counts() {
    return {g_transactions.load(std::memory_order_relaxed), g_writes.load(std::memory_order_relaxed),
            g_statements.load(std::memory_order_relaxed)};
}

void HiveDatabase::remember(Session& session) {
    if (session.m_erased) {
        // Ids seen in the same transaction may be of the deleted key: keep none of them.
        m_cache.children.clear();
        ++m_cache.deletions;
    } else {
        for (auto& [parent, fold, child] : session.m_seen)
            m_cache.children.insert_or_assign({parent, std::move(fold)}, child);
    }
    for (const auto& action : session.m_after) action();
}

void HiveDatabase::withCache(const std::function<void(const KeyCache&)>& use) {
    std::lock_guard lock(m_mutex);
    use(m_cache);
}

bool HiveDatabase::Session::keyExists(std::int64_t id) {
    if (id == 0) return true;
    Statement st(m_connection, "SELECT 1 FROM reg_key WHERE id = ?");
    return st.bind(1, id).step();
}

std::optional<std::int64_t> HiveDatabase::Session::findChild(std::int64_t parent, const std::string& fold) {
    Statement st(m_connection, "SELECT id FROM reg_key WHERE parent = ? AND fold = ?");
    st.bind(1, parent).bind(2, fold);
    if (!st.step()) return std::nullopt;
    m_seen.emplace_back(parent, fold, st.integer(0));
    return st.integer(0);
}

std::int64_t HiveDatabase::Session::insertKey(std::int64_t parent, const std::string& name,
                                              const std::string& fold) {
    Statement st(m_connection, "INSERT INTO reg_key(parent, name, fold) VALUES(?, ?, ?)");
    st.bind(1, parent).bind(2, name).bind(3, fold).step();
    const std::int64_t id = sqlite3_last_insert_rowid(m_connection.db);
    m_seen.emplace_back(parent, fold, id);
    return id;
}

std::int64_t HiveDatabase::Session::childCount(std::int64_t id) {
    Statement st(m_connection, "SELECT COUNT(*) FROM reg_key WHERE parent = ?");
    st.bind(1, id).step();
    return st.integer(0);
}

std::optional<std::string> HiveDatabase::Session::childAt(std::int64_t parent, std::uint32_t index) {
    Statement st(m_connection, "SELECT name FROM reg_key WHERE parent = ? ORDER BY fold LIMIT 1 OFFSET ?");
    st.bind(1, parent).bind(2, static_cast<std::int64_t>(index));
    if (!st.step()) return std::nullopt;
    return st.bytes(0);
}

void HiveDatabase::Session::eraseKey(std::int64_t id) {
    m_erased = true;
    Statement(m_connection, "DELETE FROM reg_value WHERE key = ?").bind(1, id).step();
    Statement(m_connection, "DELETE FROM reg_key WHERE id = ?").bind(1, id).step();
}

std::optional<Value> HiveDatabase::Session::findValue(std::int64_t key, const std::string& fold) {
    Statement st(m_connection, "SELECT type, data FROM reg_value WHERE key = ? AND fold = ?");
    st.bind(1, key).bind(2, fold);
    if (!st.step()) return std::nullopt;
    return Value{static_cast<std::uint32_t>(st.integer(0)), st.bytes(1)};
}

std::optional<std::optional<Value>> HiveDatabase::Session::findValueInKey(std::int64_t key,
                                                                          const std::string& fold) {
    if (key == 0) return findValue(key, fold);
    Statement st(m_connection,
                 "SELECT v.type, v.data, v.id IS NOT NULL FROM reg_key k"
                 " LEFT JOIN reg_value v ON v.key = k.id AND v.fold = ?2 WHERE k.id = ?1");
    st.bind(1, key).bind(2, fold);
    if (!st.step()) return std::nullopt;
    if (st.integer(2) == 0) return std::optional<Value>();
    return std::optional<Value>(Value{static_cast<std::uint32_t>(st.integer(0)), st.bytes(1)});
}

std::optional<std::pair<std::string, Value>> HiveDatabase::Session::valueAt(std::int64_t key,
                                                                            std::uint32_t index) {
    Statement st(m_connection,
                 "SELECT name, type, data FROM reg_value WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
    st.bind(1, key).bind(2, static_cast<std::int64_t>(index));
    if (!st.step()) return std::nullopt;
    return std::make_pair(st.bytes(0), Value{static_cast<std::uint32_t>(st.integer(1)), st.bytes(2)});
}

void HiveDatabase::Session::storeValue(std::int64_t key, const std::string& name, const std::string& fold,
                                       std::uint32_t type, const std::string& data) {
    // An existing value keeps its name's case and its place in the enumeration.
    Statement st(m_connection,
                 "INSERT INTO reg_value(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)"
                 " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    st.bind(1, key).bind(2, name).bind(3, fold).bind(4, static_cast<std::int64_t>(type)).bind(5, data);
    st.step();
}

bool HiveDatabase::Session::eraseValue(std::int64_t key, const std::string& fold) {
    Statement st(m_connection, "DELETE FROM reg_value WHERE key = ? AND fold = ?");
    st.bind(1, key).bind(2, fold).step();
    return sqlite3_changes(m_connection.db) > 0;
}

}  // namespace plat::reg
