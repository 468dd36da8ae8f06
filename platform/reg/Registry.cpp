#include "platform/reg/Registry.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/reg/HiveDatabase.h"

namespace plat::reg {
namespace {

// Case folding of Windows-1252 names: ASCII and the accented letters of the code page.
std::string foldName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z')
            b -= 0x20;
        else if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
            b -= 0x20;
        else if (b == 0x9A || b == 0x9C || b == 0x9E)
            b -= 0x10;
        else if (b == 0xFF)
            b = 0x9F;
        c = static_cast<char>(b);
    }
    return out;
}

// Splits a key path at backslashes. A trailing backslash is tolerated; any other empty
// level (a leading or doubled backslash) makes the path invalid.
bool splitPath(const std::string& path, std::vector<std::string>& levels) {
    levels.clear();
    if (path.empty()) return true;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        std::string level = path.substr(start, end - start);
        if (level.empty()) {
            if (end == path.size() && !levels.empty()) break;
            return false;
        }
        if (level.size() > kMaxKeyNameLength) return false;
        levels.push_back(std::move(level));
        start = end + 1;
    }
    return true;
}

std::string envOr(const char* name, const std::string& fallbackBelowHome) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + fallbackBelowHome;
}

// How a handle that create() made from remembered ids reaches its key again: the levels
// below a key whose id was checked in a transaction.
struct Lineage {
    std::int64_t anchor = 0;
    std::vector<std::string> names;
    std::vector<std::string> folds;
    bool mayCreate = true;  // every handle it was created through had the right to create subkeys
};

// An operation's answer that its key must be made again, which needs a write transaction.
constexpr Status kRemakeNeeded = -1;

std::optional<std::int64_t> remake(HiveDatabase::Session& s, const Lineage& lineage) {
    if (!s.keyExists(lineage.anchor)) return std::nullopt;
    std::int64_t id = lineage.anchor;
    for (std::size_t i = 0; i < lineage.folds.size(); ++i) {
        std::optional<std::int64_t> child = s.findChild(id, lineage.folds[i]);
        id = child ? *child : s.insertKey(id, lineage.names[i], lineage.folds[i]);
    }
    return id;
}

}  // namespace

std::string hivePath(Hive hive) {
    if (hive == Hive::CurrentUser) return envOr("XDG_CONFIG_HOME", ".config") + "/tessaly/registry.db";
    return envOr("XDG_DATA_HOME", ".local/share") + "/tessaly/machine.db";
}

using KeyOperation = std::function<Status(HiveDatabase::Session&, std::int64_t key)>;

struct Key::Impl {
    std::shared_ptr<HiveDatabase> db;
    std::uint32_t access = 0;
    // The fields below are read and changed only under the hive's lock, inside its operations.
    std::int64_t id = 0;  // 0 is the hive's top key
    // Set while the handle is unchecked: create() found every level among the ids this process
    // has seen and asked the file nothing. The first operation checks the id. When another
    // process has deleted the key since, the operation makes it again along the lineage, as
    // create() would have; when this process has deleted any key since the handle was made
    // (perhaps this one), a missing key fails the handle as a deleted key's.
    std::shared_ptr<const Lineage> lineage;
    std::uint64_t deletions = 0;  // the hive's deletion count when the unchecked handle was made

    // Runs `operation` on this key in a transaction; kKeyDeleted when the key is gone.
    Status run(bool writing, const KeyOperation& operation);
    // An unchecked handle of the key `levels` below this one when this process has seen every
    // level; null otherwise.
    std::unique_ptr<Impl> remembered(const std::vector<std::string>& levels,
                                     const std::vector<std::string>& folds, std::uint32_t access);
};

Status Key::Impl::run(bool writing, const KeyOperation& operation) {
    auto attempt = [&](bool mayWrite) {
        return [&, mayWrite](HiveDatabase::Session& s) -> Status {
            std::int64_t key = id;
            if (!s.keyExists(key)) {
                if (!lineage || !lineage->mayCreate || deletions != s.deletions()) return kKeyDeleted;
                if (!mayWrite) return kRemakeNeeded;
                std::optional<std::int64_t> remade = remake(s, *lineage);
                if (!remade) return kKeyDeleted;
                key = *remade;
            }
            if (lineage)
                s.afterSuccess([this, key] {
                    id = key;
                    lineage.reset();
                });
            return operation(s, key);
        };
    };
    Status status = writing ? db->write(attempt(true)) : db->read(attempt(false));
    if (status == kRemakeNeeded) status = db->write(attempt(true));
    return status;
}

std::unique_ptr<Key::Impl> Key::Impl::remembered(const std::vector<std::string>& levels,
                                                 const std::vector<std::string>& folds,
                                                 std::uint32_t access) {
    std::unique_ptr<Impl> made;
    if (levels.empty()) return made;
    db->withCache([&](const HiveDatabase::KeyCache& cache) {
        std::int64_t found = id;
        for (const auto& fold : folds) {
            auto child = cache.children.find({found, fold});
            if (child == cache.children.end()) return;
            found = child->second;
        }
        auto path = std::make_shared<Lineage>();
        made = std::make_unique<Impl>();
        if (lineage) {
            *path = *lineage;
            made->deletions = deletions;
        } else {
            path->anchor = id;
            made->deletions = cache.deletions;
        }
        path->names.insert(path->names.end(), levels.begin(), levels.end());
        path->folds.insert(path->folds.end(), folds.begin(), folds.end());
        if (!(this->access & kCreateSubKey)) path->mayCreate = false;
        made->db = db;
        made->access = access;
        made->id = found;
        made->lineage = std::move(path);
    });
    return made;
}

Key::Key() = default;
Key::~Key() = default;
Key::Key(Key&&) noexcept = default;
Key& Key::operator=(Key&&) noexcept = default;

Key Key::root(Hive hive) {
    Key key;
    key.m_impl = std::make_unique<Impl>();
    key.m_impl->db = HiveDatabase::forFile(hivePath(hive));
    key.m_impl->id = 0;
    key.m_impl->access = kAllAccess;
    return key;
}

bool Key::isOpen() const {
    return m_impl && m_impl->db && m_impl->db->isUsable();
}

Status Key::close() {
    if (!m_impl) return kInvalidHandle;
    m_impl.reset();
    return kSuccess;
}

Status Key::flush() const {
    return isOpen() ? kSuccess : kInvalidHandle;
}

Status Key::open(const std::string& path, std::uint32_t access, Key& out) const {
    if (!isOpen()) return kInvalidHandle;
    std::vector<std::string> levels;
    if (!splitPath(path, levels)) return kBadPathname;
    std::int64_t id = 0;
    Status status = m_impl->run(false, [&](HiveDatabase::Session& s, std::int64_t key) {
        id = key;
        for (const auto& level : levels) {
            std::optional<std::int64_t> child = s.findChild(id, foldName(level));
            if (!child) return kFileNotFound;
            id = *child;
        }
        return kSuccess;
    });
    if (status != kSuccess) return status;
    Key key;
    key.m_impl = std::make_unique<Impl>();
    key.m_impl->db = m_impl->db;
    key.m_impl->access = access;
    key.m_impl->id = id;
    out = std::move(key);
    return kSuccess;
}

Status Key::create(const std::string& path, std::uint32_t access, Key& out, bool* created) const {
    if (!isOpen()) return kInvalidHandle;
    std::vector<std::string> levels;
    if (!splitPath(path, levels)) return kBadPathname;
    std::vector<std::string> folds;
    for (const auto& level : levels) folds.push_back(foldName(level));

    // Settings code creates its keys on every read and write and nearly always finds them:
    // when this process has seen every level, the handle is made without a transaction.
    if (std::unique_ptr<Impl> known = m_impl->remembered(levels, folds, access)) {
        if (created) *created = false;
        out.m_impl = std::move(known);
        return kSuccess;
    }

    // Look first without the write lock, which would make every other process wait.
    std::int64_t id = 0;
    bool missing = false;
    Status status = m_impl->run(false, [&](HiveDatabase::Session& s, std::int64_t key) {
        id = key;
        for (const auto& fold : folds) {
            std::optional<std::int64_t> child = s.findChild(id, fold);
            if (!child) {
                missing = true;
                break;
            }
            id = *child;
        }
        return kSuccess;
    });
    bool madeLast = false;
    if (status == kSuccess && missing) {
        status = m_impl->run(true, [&](HiveDatabase::Session& s, std::int64_t key) {
            id = key;
            madeLast = false;
            for (std::size_t i = 0; i < levels.size(); ++i) {
                std::optional<std::int64_t> child = s.findChild(id, folds[i]);
                if (child) {
                    id = *child;
                    madeLast = false;
                    continue;
                }
                if (id == key && !(m_impl->access & kCreateSubKey)) return kAccessDenied;
                id = s.insertKey(id, levels[i], folds[i]);
                madeLast = true;
            }
            return kSuccess;
        });
    }
    if (status != kSuccess) return status;
    if (created) *created = madeLast;
    Key key;
    key.m_impl = std::make_unique<Impl>();
    key.m_impl->db = m_impl->db;
    key.m_impl->access = access;
    key.m_impl->id = id;
    out = std::move(key);
    return kSuccess;
}

Status Key::getValue(const std::string& name, Value& out) const {
    if (!isOpen()) return kInvalidHandle;
    if (!(m_impl->access & kQueryValue)) return kAccessDenied;
    const std::string fold = foldName(name);
    // One statement answers while the key exists under its id (ids are never reused, so it is
    // this handle's key), with its value or without; a key not found there needs the full
    // check, which may make it again along its lineage or report it deleted.
    bool answered = false;
    Status result = kSuccess;
    Status status = m_impl->db->readOne([&](HiveDatabase::Session& s) {
        std::optional<std::optional<Value>> found = s.findValueInKey(m_impl->id, fold);
        if (!found) return kSuccess;
        answered = true;
        if (*found)
            out = std::move(**found);
        else
            result = kFileNotFound;
        if (m_impl->lineage) s.afterSuccess([impl = m_impl.get()] { impl->lineage.reset(); });
        return kSuccess;
    });
    if (status != kSuccess) return status;
    if (answered) return result;
    return m_impl->run(false, [&](HiveDatabase::Session& s, std::int64_t key) {
        std::optional<Value> value = s.findValue(key, fold);
        if (!value) return kFileNotFound;
        out = std::move(*value);
        return kSuccess;
    });
}

Status Key::queryValue(const std::string& name, std::uint32_t* type, void* buffer,
                       std::uint32_t* size) const {
    if (buffer && !size) return kInvalidParameter;
    Value value;
    Status status = getValue(name, value);
    if (status != kSuccess) return status;
    if (type) *type = value.type;
    auto needed = static_cast<std::uint32_t>(value.data.size());
    if (buffer) {
        if (*size < needed) {
            *size = needed;
            return kMoreData;
        }
        if (needed) std::memcpy(buffer, value.data.data(), needed);
    }
    if (size) *size = needed;
    return kSuccess;
}

Status Key::setValue(const std::string& name, std::uint32_t type, const void* data,
                     std::uint32_t size) const {
    if (!isOpen()) return kInvalidHandle;
    if (!(m_impl->access & kSetValue)) return kAccessDenied;
    if (size && !data) return kInvalidParameter;
    std::string bytes(static_cast<const char*>(data), size);
    const std::string fold = foldName(name);
    // Settings are saved whole, mostly unchanged: a value already stored as given is left
    // without taking the write lock. The look is fresh (never a batch's older view), so a
    // value another process changed since is still written. A value found proves its key, as
    // in getValue.
    bool stored = false;
    Status status = m_impl->db->readFresh([&](HiveDatabase::Session& s) {
        std::optional<Value> value = s.findValue(m_impl->id, fold);
        stored = value && value->type == type && value->data == bytes;
        if (stored && m_impl->lineage) s.afterSuccess([impl = m_impl.get()] { impl->lineage.reset(); });
        return kSuccess;
    });
    if (status == kSuccess && stored) return kSuccess;
    return m_impl->run(true, [&](HiveDatabase::Session& s, std::int64_t key) {
        s.storeValue(key, name, fold, type, bytes);
        return kSuccess;
    });
}

Status Key::setDword(const std::string& name, std::uint32_t value) const {
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16),
                              static_cast<unsigned char>(value >> 24)};
    return setValue(name, kTypeDword, bytes, 4);
}

Status Key::setString(const std::string& name, const std::string& text) const {
    return setValue(name, kTypeString, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

Status Key::deleteValue(const std::string& name) const {
    if (!isOpen()) return kInvalidHandle;
    if (!(m_impl->access & kSetValue)) return kAccessDenied;
    return m_impl->run(true, [&](HiveDatabase::Session& s, std::int64_t key) {
        return s.eraseValue(key, foldName(name)) ? kSuccess : kFileNotFound;
    });
}

Status Key::deleteSubKey(const std::string& path) const {
    if (!isOpen()) return kInvalidHandle;
    std::vector<std::string> levels;
    if (!splitPath(path, levels)) return kBadPathname;
    if (levels.empty()) return kInvalidParameter;
    return m_impl->run(true, [&](HiveDatabase::Session& s, std::int64_t key) {
        std::int64_t id = key;
        for (const auto& level : levels) {
            std::optional<std::int64_t> child = s.findChild(id, foldName(level));
            if (!child) return kFileNotFound;
            id = *child;
        }
        if (s.childCount(id) > 0) return kAccessDenied;
        s.eraseKey(id);
        return kSuccess;
    });
}

Status Key::enumKey(std::uint32_t index, std::string& name) const {
    if (!isOpen()) return kInvalidHandle;
    if (!(m_impl->access & kEnumerateSubKeys)) return kAccessDenied;
    return m_impl->run(false, [&](HiveDatabase::Session& s, std::int64_t key) {
        std::optional<std::string> child = s.childAt(key, index);
        if (!child) return kNoMoreItems;
        name = std::move(*child);
        return kSuccess;
    });
}

Status Key::enumValue(std::uint32_t index, std::string& name, Value* value) const {
    if (!isOpen()) return kInvalidHandle;
    if (!(m_impl->access & kQueryValue)) return kAccessDenied;
    return m_impl->run(false, [&](HiveDatabase::Session& s, std::int64_t key) {
        std::optional<std::pair<std::string, Value>> entry = s.valueAt(key, index);
        if (!entry) return kNoMoreItems;
        name = std::move(entry->first);
        if (value) *value = std::move(entry->second);
        return kSuccess;
    });
}

ReadBatch::ReadBatch(Hive hive) : m_db(HiveDatabase::forFile(hivePath(hive))) {
    m_db->beginBatch();
}

ReadBatch::~ReadBatch() {
    m_db->endBatch();
}

Status Key::countSubKeys(std::uint32_t& count) const {
    if (!isOpen()) return kInvalidHandle;
    return m_impl->run(false, [&](HiveDatabase::Session& s, std::int64_t key) {
        count = static_cast<std::uint32_t>(s.childCount(key));
        return kSuccess;
    });
}

}  // namespace plat::reg
