#pragma once
#include <cstdint>
#include <memory>
#include <string>

// The registry of the system: two hives (current user, local machine), each a tree of keys
// holding typed values. Names match without regard to letter case and keep the case they
// were created with. Results are the Win32 error codes the callers test.
namespace plat::reg {

enum class Hive { CurrentUser, LocalMachine };

using Status = long;
inline constexpr Status kSuccess = 0;
inline constexpr Status kFileNotFound = 2;
inline constexpr Status kAccessDenied = 5;
inline constexpr Status kInvalidHandle = 6;
inline constexpr Status kInvalidParameter = 87;
inline constexpr Status kBadPathname = 161;
inline constexpr Status kMoreData = 234;
inline constexpr Status kNoMoreItems = 259;
inline constexpr Status kRegistryIoFailed = 1016;
inline constexpr Status kKeyDeleted = 1018;

// Value types.
inline constexpr std::uint32_t kTypeNone = 0;
inline constexpr std::uint32_t kTypeString = 1;
inline constexpr std::uint32_t kTypeExpandString = 2;
inline constexpr std::uint32_t kTypeBinary = 3;
inline constexpr std::uint32_t kTypeDword = 4;
inline constexpr std::uint32_t kTypeMultiString = 7;

// Access rights of a key handle.
inline constexpr std::uint32_t kQueryValue = 0x0001;
inline constexpr std::uint32_t kSetValue = 0x0002;
inline constexpr std::uint32_t kCreateSubKey = 0x0004;
inline constexpr std::uint32_t kEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kRead = 0x20019;
inline constexpr std::uint32_t kWrite = 0x20006;
inline constexpr std::uint32_t kAllAccess = 0xF003F;
inline constexpr std::uint32_t kWow64Key64 = 0x0100;  // accepted and ignored: there is one view

// Longest key name (one level) in bytes.
inline constexpr std::size_t kMaxKeyNameLength = 255;

struct Value {
    std::uint32_t type = kTypeNone;
    std::string data;  // the raw bytes; a string value includes its terminating zero
};

// An open key. Movable, closed by its destructor. A default-constructed Key is "null".
// Paths are relative to the key they are opened from, levels separated by '\'.
// The keys of a hive share one connection per process, kept open; any number of threads may
// use them, and one key's const operations may run in several threads at once.
class Key {
public:
    Key();
    ~Key();
    Key(Key&&) noexcept;
    Key& operator=(Key&&) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // The predefined top key of a hive; its database is found from the environment now.
    static Key root(Hive hive);

    bool isOpen() const;
    explicit operator bool() const { return isOpen(); }

    // Opens an existing key below this one (an empty path gives a second handle to this key).
    Status open(const std::string& path, std::uint32_t access, Key& out) const;
    // Opens the key, creating every missing level; `created` tells whether the last level was new.
    Status create(const std::string& path, std::uint32_t access, Key& out, bool* created = nullptr) const;
    Status close();
    // Every write is committed when it returns, so there is nothing left to flush.
    Status flush() const;

    // Buffer form of a value query: with a null buffer only the type and size are given;
    // a value longer than *size fails with kMoreData and *size becomes the needed size.
    Status queryValue(const std::string& name, std::uint32_t* type, void* buffer, std::uint32_t* size) const;
    Status getValue(const std::string& name, Value& out) const;
    // Stores the value; a value already stored with the same type and bytes is left as it is,
    // without a write transaction, so that saving unchanged settings writes nothing.
    Status setValue(const std::string& name, std::uint32_t type, const void* data, std::uint32_t size) const;
    Status setDword(const std::string& name, std::uint32_t value) const;
    // Stores a string value with its terminating zero.
    Status setString(const std::string& name, const std::string& text) const;
    Status deleteValue(const std::string& name) const;

    // Deletes the key `path` below this one; only a key without subkeys can be deleted
    // (kAccessDenied otherwise). Its values go with it.
    Status deleteSubKey(const std::string& path) const;

    // Enumeration by index: subkeys in case-insensitive name order, values in the order they
    // were first set. kNoMoreItems past the end.
    Status enumKey(std::uint32_t index, std::string& name) const;
    Status enumValue(std::uint32_t index, std::string& name, Value* value = nullptr) const;
    Status countSubKeys(std::uint32_t& count) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The database file of a hive, as it would be opened now.
std::string hivePath(Hive hive);

class HiveDatabase;

// While a batch of a hive is alive, the reads of that hive made by this process (in any
// thread) share one read transaction instead of each taking its own, which costs more than
// the read. They see the hive as it was when the first of them ran, with every write this
// process makes meanwhile; changes another process commits in that time show once the batch
// ends or this process writes. For settings read together (a print setup, a start-up step);
// batches nest.
class ReadBatch {
public:
    explicit ReadBatch(Hive hive = Hive::CurrentUser);
    ~ReadBatch();
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;

private:
    std::shared_ptr<HiveDatabase> m_db;
};

}  // namespace plat::reg
