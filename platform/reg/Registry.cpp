#include "platform/reg/Registry.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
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

// The hive databases of this process, one connection per file. A forked child opens its own.
std::shared_ptr<HiveDatabase> databaseFor(const std::string& file) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, pid_t>, std::weak_ptr<HiveDatabase>> open;
    std::lock_guard lock(mutex);
    auto keyOfFile = std::make_pair(file, ::getpid());
    if (auto existing = open[keyOfFile].lock()) return existing;
    auto db = std::make_shared<HiveDatabase>(file);
    open[keyOfFile] = db;
    return db;
}

std::string envOr(const char* name, const std::string& fallbackBelowHome) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + fallbackBelowHome;
}

}  // namespace

std::string hivePath(Hive hive) {
    if (hive == Hive::CurrentUser) return envOr("XDG_CONFIG_HOME", ".config") + "/tessaly/registry.db";
    return envOr("XDG_DATA_HOME", ".local/share") + "/tessaly/machine.db";
}

struct Key::Impl {
    std::shared_ptr<HiveDatabase> db;
    std::int64_t id = 0;  // 0 is the hive's top key
    std::uint32_t access = 0;
};

Key::Key() = default;
Key::~Key() = default;
Key::Key(Key&&) noexcept = default;
Key& Key::operator=(Key&&) noexcept = default;

Key Key::root(Hive hive) {
    Key key;
    key.m_impl = std::make_unique<Impl>();
    key.m_impl->db = databaseFor(hivePath(hive));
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
    Status status = m_impl->db->read([&](HiveDatabase::Session& s) {
        if (!s.keyExists(m_impl->id)) return kKeyDeleted;
        id = m_impl->id;
        for (const auto& level : levels) {
            std::optional<std::int64_t> child = s.findChild(id, foldName(level));
            if (!child) return kFileNotFound;
            id = *child;
        }
        return kSuccess;
    });
    if (status != kSuccess) return status;
    Key key;
    key.m_impl = std::make_unique<Impl>(Impl{m_impl->db, id, access});
    out = std::move(key);
    return kSuccess;
}

Status Key::create(const std::string& path, std::uint32_t access, Key& out, bool* created) const {
    if (!isOpen()) return kInvalidHandle;
    std::vector<std::string> levels;
    if (!splitPath(path, levels)) return kBadPathname;
    std::int64_t id = 0;
    bool madeLast = false;
    Status status = m_impl->db->write([&](HiveDatabase::Session& s) {
        if (!s.keyExists(m_impl->id)) return kKeyDeleted;
        id = m_impl->id;
        madeLast = false;
        for (const auto& level : levels) {
            std::string fold = foldName(level);
            std::optional<std::int64_t> child = s.findChild(id, fold);
            if (child) {
                id = *child;
                madeLast = false;
                continue;
            }
            if (id == m_impl->id && !(m_impl->access & kCreateSubKey)) return kAccessDenied;
            id = s.insertKey(id, level, fold);
            madeLast = true;
        }
        return kSuccess;
    });
    if (status != kSuccess) return status;
    if (created) *created = madeLast;
    Key key;
    key.m_impl = std::make_unique<Impl>(Impl{m_impl->db, id, access});
    out = std::move(key);
    return kSuccess;
}

Status Key::getValue(const std::string& name, Value& out) const {
    if (!isOpen()) return kInvalidHandle;
    if (!(m_impl->access & kQueryValue)) return kAccessDenied;
    return m_impl->db->read([&](HiveDatabase::Session& s) {
        if (!s.keyExists(m_impl->id)) return kKeyDeleted;
        std::optional<Value> value = s.findValue(m_impl->id, foldName(name));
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
    return m_impl->db->write([&](HiveDatabase::Session& s) {
        if (!s.keyExists(m_impl->id)) return kKeyDeleted;
        s.storeValue(m_impl->id, name, foldName(name), type, bytes);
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
    return m_impl->db->write([&](HiveDatabase::Session& s) {
        if (!s.keyExists(m_impl->id)) return kKeyDeleted;
        return s.eraseValue(m_impl->id, foldName(name)) ? kSuccess : kFileNotFound;
    });
}

Status Key::deleteSubKey(const std::string& path) const {
    if (!isOpen()) return kInvalidHandle;
    std::vector<std::string> levels;
    if (!splitPath(path, levels)) return kBadPathname;
    if (levels.empty()) return kInvalidParameter;
    return m_impl->db->write([&](HiveDatabase::Session& s) {
        if (!s.keyExists(m_impl->id)) return kKeyDeleted;
        std::int64_t id = m_impl->id;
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
    return m_impl->db->read([&](HiveDatabase::Session& s) {
        if (!s.keyExists(m_impl->id)) return kKeyDeleted;
        std::optional<std::string> child = s.childAt(m_impl->id, index);
        if (!child) return kNoMoreItems;
        name = std::move(*child);
        return kSuccess;
    });
}

Status Key::enumValue(std::uint32_t index, std::string& name, Value* value) const {
    if (!isOpen()) return kInvalidHandle;
    if (!(m_impl->access & kQueryValue)) return kAccessDenied;
    return m_impl->db->read([&](HiveDatabase::Session& s) {
        if (!s.keyExists(m_impl->id)) return kKeyDeleted;
        std::optional<std::pair<std::string, Value>> entry = s.valueAt(m_impl->id, index);
        if (!entry) return kNoMoreItems;
        name = std::move(entry->first);
        if (value) *value = std::move(entry->second);
        return kSuccess;
    });
}

Status Key::countSubKeys(std::uint32_t& count) const {
    if (!isOpen()) return kInvalidHandle;
    return m_impl->db->read([&](HiveDatabase::Session& s) {
        if (!s.keyExists(m_impl->id)) return kKeyDeleted;
        count = static_cast<std::uint32_t>(s.childCount(m_impl->id));
        return kSuccess;
    });
}

}  // namespace plat::reg
