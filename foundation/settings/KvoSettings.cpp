/*
 * Keeps the values of one registry section below the process-wide settings key, and reads them
 * back with defaults. SetKvoSettingsKey has to run first; after that each typed read or write asks
 * the subclass for its section and opens it anew through CreateSubKey. Bool and long reads rest on
 * ReadDWord, and ReadString rests on ReadStringBuf. A window placement is stored as nine numbers
 * in the same section, while m_windowPlacement remembers the last one for a window whose current
 * normal position is of no use.
 */
#include "foundation/settings/KvoSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Built on first use, so the key can be set from other static start-up code whatever the order of
// initialisation. Access is not locked, so the key must be set before other threads read it.
std::string& settingsKey() {
    static std::string key;
    return key;
}

// Section paths longer than this are not supported.
constexpr std::size_t kMaxSectionPath = 1024;
// Counts the terminating zero, so ReadString yields at most 4095 characters.
constexpr std::size_t kMaxStringRead = 4096;

std::vector<std::string> pathLevels(const std::string& path) {
    std::vector<std::string> levels;
    std::size_t start = 0;
    // The last level has no backslash behind it; its end is the path's size, so `start` becomes
    // size + 1 and the loop ends. "\Settings\\Logging" gives "Settings" and "Logging", and an
    // empty path gives no levels.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) levels.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return levels;
}

// The path with empty levels dropped, so that "\Settings\Logging" and "Settings\Logging"
// name the same key.
std::string normalisedPath(const std::string& path) {
    std::string out;
    for (const auto& level : pathLevels(path)) {
        if (!out.empty()) out += '\\';
        out += level;
    }
    return out;
}

}  // namespace

void SetKvoSettingsKey(const std::string& key) {
    settingsKey() = key;
}

const std::string& GetKvoSettingsKey() {
    return settingsKey();
}

CKvoSettings::CKvoSettings() = default;
CKvoSettings::~CKvoSettings() = default;

bool CKvoSettings::Save(const char*) {
    return true;
}

bool CKvoSettings::Load(const char*) {
    return true;
}

// A failed create is not reported apart from a missing settings key; callers only test whether the
// key is null.
plat::reg::Key CKvoSettings::OpenAppKey() {
    plat::reg::Key key;
    if (settingsKey().empty()) return key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create(settingsKey(), plat::reg::kRead | plat::reg::kWrite, key);
    return key;
}

plat::reg::Key CKvoSettings::CreateSubKey(const char* path) {
    plat::reg::Key appKey = OpenAppKey();
    std::string section = path ? path : "";
    // The longest path that gets through has 1023 characters.
    if (!appKey || section.size() >= kMaxSectionPath) return {};
    plat::reg::Key level = std::move(appKey);
    // A path without levels skips the loop and yields the settings key itself, which is where a
    // subclass with an empty section keeps its values.
    for (const auto& piece : pathLevels(section)) {
        plat::reg::Key next;
        if (level.create(piece, plat::reg::kRead | plat::reg::kWrite, next) != plat::reg::kSuccess) return {};
        level = std::move(next);
    }
    return level;
}

void CKvoSettings::ReadDWord(const char* name, std::uint32_t& out, std::uint32_t defaultValue) {
    // Set first, so that each early return below leaves the default in place.
    out = defaultValue;
    // Reading goes through the creating call too, so a read makes a section that did not exist
    // yet.
    plat::reg::Key key = CreateSubKey(GetSectionKey());
    if (!key) return;
    // The value's type is not asked for, only its bytes. One of more than four bytes does not fit
    // and gives the default; a shorter one leaves the upper bytes zero, so the two bytes 34 12
    // read as 0x1234.
    unsigned char bytes[4] = {0, 0, 0, 0};
    std::uint32_t size = sizeof bytes;
    if (key.queryValue(name ? name : "", nullptr, bytes, &size) != plat::reg::kSuccess) return;
    // Put together with the lowest byte first, whatever the byte order of the machine: 2C 01 00 00
    // gives 44 + 256 = 300.
    out = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
          static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void CKvoSettings::ReadBool(const char* name, bool& out, bool defaultValue) {
    std::uint32_t number = 0;
    ReadDWord(name, number, defaultValue ? 1 : 0);
    out = number != 0;
}

void CKvoSettings::ReadLong(const char* name, long& out, long defaultValue) {
    std::uint32_t number = 0;
    // The default passes through 32 bits and gets its sign back below: -1 travels as 0xFFFFFFFF
    // and returns as -1. A default outside the 32-bit range would not survive this.
    ReadDWord(name, number, static_cast<std::uint32_t>(defaultValue));
    out = static_cast<std::int32_t>(number);
}

void CKvoSettings::ReadStringBuf(const char* name, char* out, const char* defaultValue, std::uint32_t size) {
    if (!out || size == 0) return;
    auto useDefault = [&] {
        // The default is cut to the buffer rather than written past it.
        std::size_t length = defaultValue ? std::min<std::size_t>(std::strlen(defaultValue), size - 1) : 0;
        // A move rather than a copy, because a caller may pass the same buffer as output and as
        // default.
        if (length) std::memmove(out, defaultValue, length);
        out[length] = '\0';
    };
    plat::reg::Key key = CreateSubKey(GetSectionKey());
    // One read gives the value whatever its length; one longer than the buffer gives the default.
    plat::reg::Value stored;
    if (!key || key.getValue(name ? name : "", stored) != plat::reg::kSuccess || stored.data.size() > size) {
        useDefault();
        return;
    }
    // With a buffer of 4 bytes, a stored "abc" with its zero fits exactly, "abc" without one gets
    // its zero added at the end, and "abcd" without one gives the default.
    const auto length = static_cast<std::uint32_t>(stored.data.size());
    // A value that fills the buffer without a terminating zero would be read past its end.
    if (length == size && stored.data[size - 1] != '\0') {
        useDefault();
        return;
    }
    if (length) std::memcpy(out, stored.data.data(), length);
    if (length < size) out[length] = '\0';
}

void CKvoSettings::ReadString(const char* name, std::string& out, const char* defaultValue, int size) {
    std::vector<char> buffer(kMaxStringRead, '\0');
    // A size of zero or less becomes 1, which leaves room for the zero alone and so gives an empty
    // text.
    auto length = static_cast<std::uint32_t>(std::clamp<int>(size, 1, static_cast<int>(kMaxStringRead)));
    ReadStringBuf(name, buffer.data(), defaultValue, length);
    out = buffer.data();
}

bool CKvoSettings::WriteInt(const char* name, int value) {
    return WriteLong(name, value);
}

bool CKvoSettings::WriteLong(const char* name, long value) {
    plat::reg::Key key = CreateSubKey(GetSectionKey());
    // Only the low 32 bits are stored, which is what ReadLong extends again with its sign.
    return key && key.setDword(name ? name : "", static_cast<std::uint32_t>(value)) == plat::reg::kSuccess;
}

bool CKvoSettings::WriteString(const char* name, const char* text) {
    const char* section = GetSectionKey();
    // Opened before the kind of call is known, so a deletion also creates a missing section first.
    plat::reg::Key key = CreateSubKey(section);
    if (!key) return false;
    if (name) {
        if (text) return key.setString(name, text) == plat::reg::kSuccess;
        return key.deleteValue(name) == plat::reg::kSuccess;
    }
    // A key is deleted by its name below a parent, so the section's own handle is given up and the
    // settings key opened instead. An empty path is refused below, since it would name the
    // settings key itself.
    key.close();
    plat::reg::Key appKey = OpenAppKey();
    std::string path = normalisedPath(section ? section : "");
    return appKey && !path.empty() && appKey.deleteSubKey(path) == plat::reg::kSuccess;
}

bool CKvoSettings::DeleteSection() {
    plat::reg::Key appKey = OpenAppKey();
    const char* section = GetSectionKey();
    if (!appKey) return false;
    // A settings object without a section of its own must not take the whole program key's
    // subkeys with it.
    if (normalisedPath(section ? section : "").empty()) return false;
    // A null section cannot get here, because it was normalised to an empty path and refused
    // above.
    return DeleteKeyTree(appKey, section);
}

bool CKvoSettings::DeleteKeyTree(const plat::reg::Key& parent, const std::string& keyPath) {
    const std::string path = normalisedPath(keyPath);
    // A key without subkeys goes at once. For A with the child B this first attempt fails, the
    // loop below then deletes A\B by the same way, and the last line deletes the emptied A.
    if (parent.deleteSubKey(path) == plat::reg::kSuccess) return true;
    plat::reg::Key key;
    plat::reg::Status status = parent.open(path, plat::reg::kRead, key);
    if (status == plat::reg::kFileNotFound) {
        std::fputs("Key not found.\n", stdout);
        return true;
    }
    if (status != plat::reg::kSuccess) {
        std::fputs("Error opening key.\n", stdout);
        return false;
    }
    std::string child, previous;
    // Index 0 is read each time because every deletion shortens the list.
    while (key.enumKey(0, child) == plat::reg::kSuccess) {
        // A subkey that comes back after a reported success was not deleted: stop rather than loop.
        if (child == previous || !DeleteKeyTree(parent, path + "\\" + child)) break;
        previous = child;
    }
    key.close();
    // Leaving the loop early needs no result of its own: while a subkey remains this deletion
    // fails, and so the caller gets false.
    return parent.deleteSubKey(path) == plat::reg::kSuccess;
}

namespace {

// The placement's positions under the value names they are stored with, in their stored order.
struct PlacementField {
    const char* name;
    // Gives a reference to the field, so one table serves both reading and writing, and the two
    // cannot drift apart in names or order.
    int& (*value)(WindowPlacement& placement);
};
constexpr PlacementField kPlacementFields[] = {
    {"MinLeft", [](WindowPlacement& p) -> int& { return p.minPosition.x; }},
    {"MinTop", [](WindowPlacement& p) -> int& { return p.minPosition.y; }},
    {"MaxLeft", [](WindowPlacement& p) -> int& { return p.maxPosition.x; }},
    {"MaxTop", [](WindowPlacement& p) -> int& { return p.maxPosition.y; }},
    {"NormalLeft", [](WindowPlacement& p) -> int& { return p.normalRect.left; }},
    {"NormalTop", [](WindowPlacement& p) -> int& { return p.normalRect.top; }},
    {"NormalRight", [](WindowPlacement& p) -> int& { return p.normalRect.right; }},
    {"NormalBottom", [](WindowPlacement& p) -> int& { return p.normalRect.bottom; }},
};

}  // namespace

bool CKvoSettings::RestoreWindowPlacement(WindowPlacementTarget& window) {
    WindowPlacement placement;
    // Starts from the window's present placement, so whatever the section does not store keeps its
    // current value.
    window.getPlacement(placement);
    placement.length = 44;
    ReadDWord("ShowCmd", placement.showCommand, 0);
    for (const PlacementField& field : kPlacementFields) {
        std::uint32_t number = 0;
        ReadDWord(field.name, number, 0);
        // The cast brings back negative positions, as on a screen left of the main one: 0xFFFFFFF6
        // becomes -10.
        field.value(placement) = static_cast<std::int32_t>(number);
    }
    // A window never comes back minimised.
    if (placement.showCommand == WindowPlacement::kShowMinimized ||
        placement.showCommand == WindowPlacement::kMinimize)
        placement.showCommand = WindowPlacement::kRestore;
    // Missing values were read as 0, so a zero right or bottom edge is taken as nothing stored.
    // Neither the window nor the remembered placement is changed then.
    if (placement.normalRect.right != 0 && placement.normalRect.bottom != 0) {
        m_windowPlacement = placement;
        window.setPlacement(placement);
    }
    return true;
}

bool CKvoSettings::SaveWindowPlacement(WindowPlacementTarget& window) {
    WindowPlacement placement;
    window.getPlacement(placement);
    placement.length = 44;
    const bool maximised = placement.showCommand == WindowPlacement::kShowMaximized;
    // Both edges must be negative. A window at left -1200 and top 40, on a screen to the left,
    // still counts as normally placed.
    const bool parked = placement.normalRect.left < 0 && placement.normalRect.top < 0;
    // A maximised or parked window keeps its last real normal position.
    if ((maximised || parked) && !m_windowPlacement.normalRect.isEmpty())
        placement.normalRect = m_windowPlacement.normalRect;
    // Remembered for the next save: after a save with the rectangle 100, 80, 900, 680, saving the
    // maximised window stores that rectangle again along with the maximised state. Without a
    // remembered rectangle the window's own one is stored.
    m_windowPlacement = placement;
    WriteInt("ShowCmd", static_cast<int>(placement.showCommand));
    for (const PlacementField& field : kPlacementFields) WriteInt(field.name, field.value(placement));
    return true;
}
