#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/reg/Registry.h"

namespace plat::reg {

// One hive file: a SQLite database of keys and values. A process reaches it through one
// connection, opened on first use and then kept, with its prepared statements and its
// write-ahead log; a child process after fork opens its own. Every write runs in its own
// transaction (taking the write lock at once), so several processes can share the file and a
// process killed mid-write leaves every committed change intact. Every read runs in its own
// transaction too, and so sees every change committed before it, unless a batch is open: then
// reads share one read transaction (see beginBatch).
// A hive's folder and file are made private to their owner when they are made; the rights of an
// existing folder or file are left as they are.
// Thread-safe: the operations of all threads on one hive are serialised by one mutex.
class HiveDatabase {
public:
    // How long the file at a hive's path is taken to be the one its connection opened before
    // the path is looked at again. Settings code reaches the hive afresh for every value, and
    // a look costs more than the value's own read; a value stored in this time after the file
    // was removed is lost as if it had been stored just before.
    static constexpr std::chrono::milliseconds kIdentityRecheck{100};

    // The database of `file` for this process, shared by every key of the hive. A file that
    // was removed or replaced since its connection opened gets a new database (noticed within
    // kIdentityRecheck).
    static std::shared_ptr<HiveDatabase> forFile(const std::string& file);

    ~HiveDatabase();
    HiveDatabase(const HiveDatabase&) = delete;
    HiveDatabase& operator=(const HiveDatabase&) = delete;

    // Opens the connection when this process has none; false when the file cannot be opened.
    bool isUsable();

    struct Connection;

    // The key ids that this process's transactions have seen, by parent id and folded name,
    // and the number of key deletions it has committed. A deletion forgets every id. Another
    // process may delete a key at any time, so an id found here is checked when it is used.
    struct KeyCache {
        std::map<std::pair<std::int64_t, std::string>, std::int64_t> children;
        std::uint64_t deletions = 0;
    };
    // Runs `use` on the cache under the hive's lock.
    void withCache(const std::function<void(const KeyCache&)>& use);

    // The operations available inside one transaction. Key id 0 is the hive's top key.
    class Session {
    public:
        Session(Connection& connection, const KeyCache& cache) : m_connection(connection), m_cache(cache) {}
        bool keyExists(std::int64_t id);
        std::optional<std::int64_t> findChild(std::int64_t parent, const std::string& fold);
        std::int64_t insertKey(std::int64_t parent, const std::string& name, const std::string& fold);
        std::int64_t childCount(std::int64_t id);
        std::optional<std::string> childAt(std::int64_t parent, std::uint32_t index);
        void eraseKey(std::int64_t id);
        std::optional<Value> findValue(std::int64_t key, const std::string& fold);
        // In one statement: nullopt when the key does not exist, else its value of `fold`
        // (nullopt inside when it has none). The top key always exists.
        std::optional<std::optional<Value>> findValueInKey(std::int64_t key, const std::string& fold);
        std::optional<std::pair<std::string, Value>> valueAt(std::int64_t key, std::uint32_t index);
        void storeValue(std::int64_t key, const std::string& name, const std::string& fold,
                        std::uint32_t type, const std::string& data);
        bool eraseValue(std::int64_t key, const std::string& fold);

        std::uint64_t deletions() const { return m_cache.deletions; }
        // Runs `action` under the hive's lock once the transaction is committed (a write) or
        // has ended without a database failure (a read).
        void afterSuccess(std::function<void()> action) { m_after.push_back(std::move(action)); }

    private:
        friend class HiveDatabase;
        Connection& m_connection;
        const KeyCache& m_cache;
        std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> m_seen;
        bool m_erased = false;
        std::vector<std::function<void()>> m_after;
    };

    using Operation = std::function<Status(Session&)>;
    // Runs the operation in a transaction; a database failure gives kRegistryIoFailed.
    // A write is committed only when the operation returns kSuccess.
    Status read(const Operation& operation);
    Status write(const Operation& operation);
    // Runs a read of a single statement, which is a transaction of its own.
    Status readOne(const Operation& operation);
    // As readOne, but sees every change committed before it even while a batch is open (it
    // ends the batch's shared transaction; the batch's next read begins another).
    Status readFresh(const Operation& operation);

    // While at least one batch is open (they nest, and any thread's reads join them), reads
    // share one read transaction, begun by the first of them, instead of paying for one each:
    // they see the hive as it was committed then, with every change this process writes
    // meanwhile (a write ends the shared transaction; the next read begins another). Changes
    // another process commits during the batch show at the batch's end or after this
    // process's next write. A read that fails ends the shared transaction too.
    void beginBatch();
    void endBatch();

    // What this process has asked of every hive since it started: transactions begun (a read
    // of a single statement outside a batch counts as one), write transactions among them, and
    // statements run. For tests and benchmarks.
    struct Counts {
        std::uint64_t transactions = 0;
        std::uint64_t writes = 0;
        std::uint64_t statements = 0;
    };
    static Counts counts();

private:
    friend struct HiveForkGuard;

    explicit HiveDatabase(std::string file);

    enum class Mode { ReadOne, ReadFresh, Read, Write };
    Status run(const Operation& operation, Mode mode);
    void remember(Session& session);
    // This process's connection, opened when missing; null when the file cannot be opened.
    // Called with m_mutex held.
    Connection* connection();
    // Whether the file at the path is still the one the connection opened, as last looked.
    bool isCurrentFile() const;

    const std::string m_file;
    std::unique_ptr<Connection> m_connection;
    KeyCache m_cache;
    std::mutex m_mutex;
    int m_batches = 0;  // batches open, under m_mutex
    // The device and inode of the opened file, read by forFile without taking m_mutex, and
    // when the path was last found to name it.
    mutable std::mutex m_identityMutex;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_identity;
    mutable std::chrono::steady_clock::time_point m_identityCheckedAt;
};

}  // namespace plat::reg
