#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/reg/Registry.h"

struct sqlite3;

namespace plat::reg {

// One hive file: a SQLite database of keys and values. Every operation runs in its own
// transaction (writes take the write lock at once), so several processes can share the
// file and a process killed mid-write leaves every committed change intact.
class HiveDatabase {
public:
    explicit HiveDatabase(const std::string& file);
    ~HiveDatabase();
    HiveDatabase(const HiveDatabase&) = delete;
    HiveDatabase& operator=(const HiveDatabase&) = delete;

    bool isUsable() const { return m_db != nullptr; }

    // The operations available inside one transaction. Key id 0 is the hive's top key.
    class Session {
    public:
        explicit Session(sqlite3* db) : m_db(db) {}
        bool keyExists(std::int64_t id);
        std::optional<std::int64_t> findChild(std::int64_t parent, const std::string& fold);
        std::int64_t insertKey(std::int64_t parent, const std::string& name, const std::string& fold);
        std::int64_t childCount(std::int64_t id);
        std::optional<std::string> childAt(std::int64_t parent, std::uint32_t index);
        void eraseKey(std::int64_t id);
        std::optional<Value> findValue(std::int64_t key, const std::string& fold);
        std::optional<std::pair<std::string, Value>> valueAt(std::int64_t key, std::uint32_t index);
        void storeValue(std::int64_t key, const std::string& name, const std::string& fold,
                        std::uint32_t type, const std::string& data);
        bool eraseValue(std::int64_t key, const std::string& fold);

    private:
        sqlite3* m_db;
    };

    using Operation = std::function<Status(Session&)>;
    // Runs the operation in a transaction; a database failure gives kRegistryIoFailed.
    // A write is committed only when the operation returns kSuccess.
    Status read(const Operation& operation);
    Status write(const Operation& operation);

private:
    Status run(const Operation& operation, bool writing);

    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
};

}  // namespace plat::reg
