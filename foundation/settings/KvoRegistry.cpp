/*
 * Copies key trees within HKEY_CURRENT_USER, and adds two free functions that delete a tree and
 * read one number. CopyKeyTree refuses a destination inside the source, opens both keys and hands
 * them to copyTree, which goes down through the subkeys and lets copyValues finish each level. The
 * first failure ends the copy, and what was written up to then stays in the destination.
 */
#include "foundation/settings/KvoRegistry.h"

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/tzfc/TzfcRegKey.h"

namespace {

using plat::reg::Key;

// Brings a path into one form for comparing, since registry key names ignore case: letters a to z
// become capitals, and leading, trailing and doubled backslashes go. "\Software\\abc\" becomes
// "SOFTWARE\ABC".
std::string foldedLevels(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '\\') {
            if (!out.empty() && out.back() != '\\') out += '\\';
            continue;
        }
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
    }
    if (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// Whether `inner` is `outer` or lies below it: copying a tree into itself would never end.
bool isWithin(const std::string& inner, const std::string& outer) {
    std::string a = foldedLevels(inner), b = foldedLevels(outer);
    // The character behind the common start must be a backslash: "A\B\C" lies within "A\B", but
    // "A\BC" is only a neighbour with a longer name.
    return a == b || (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '\\');
}

}  // namespace

CKvoRegistry::CKvoRegistry(const std::string& destinationPath, const std::vector<std::string>& sourcePaths)
    : m_destinationPath(destinationPath), m_sourcePaths(sourcePaths) {
    Key root = Key::root(m_sourceRoot);
    for (const auto& source : m_sourcePaths) {
        Key key;
        if (root.open(source, plat::reg::kRead, key) == plat::reg::kSuccess) break;
    }
    GetCurrentAppKey();
    GetCurrentAppKey();
}

Key CKvoRegistry::GetCurrentAppKey() {
    Key key;
    // An empty path gives the null key without a log entry; only a path that fails to open is
    // logged.
    if (m_destinationPath.empty()) return key;
    if (Key::root(m_destinationRoot).open(m_destinationPath, plat::reg::kRead | plat::reg::kWrite, key) !=
        plat::reg::kSuccess) {
        CVXLogger* logger = CVXLogger::GetLogger();
        if (logger && logger->LoggingAtLevel(3))
            VXLogPPError(KVO_LOG_LOCATION("No Current App Key Found.").c_str());
        return Key();
    }
    return key;
}

bool CKvoRegistry::CopyKeyTree(const char* destinationPath, const char* sourcePath) {
    const std::string destinationText = destinationPath ? destinationPath : "";
    const std::string sourceText = sourcePath ? sourcePath : "";
    // Checked before anything is created, so a refused copy leaves no new key behind.
    if (isWithin(destinationText, sourceText)) return false;
    Key destination;
    if (Key::root(m_destinationRoot).create(destinationText, plat::reg::kAllAccess, destination) !=
        plat::reg::kSuccess)
        return false;
    // The destination exists by now, so a source that cannot be opened gives false but leaves the
    // destination key in place.
    Key source;
    if (Key::root(m_sourceRoot).open(sourceText, plat::reg::kRead, source) != plat::reg::kSuccess)
        return false;
    return copyTree(source, destination);
}

// Merges rather than replaces: a value of the same name is overwritten, while keys and values
// found only in the destination stay.
bool CKvoRegistry::copyTree(const Key& source, const Key& destination) {
    std::string name;
    for (std::uint32_t index = 0; source.enumKey(index, name) == plat::reg::kSuccess; ++index) {
        Key sourceChild, destinationChild;
        if (source.open(name, plat::reg::kRead, sourceChild) != plat::reg::kSuccess ||
            destination.create(name, plat::reg::kAllAccess, destinationChild) != plat::reg::kSuccess)
            return false;
        if (!copyTree(sourceChild, destinationChild)) return false;
    }
    return copyValues(source, destination);
}

// Every value is copied whatever the length of its name or data, empty ones included.
bool CKvoRegistry::copyValues(const Key& source, const Key& destination) {
    std::string name;
    plat::reg::Value value;
    std::uint32_t index = 0;
    plat::reg::Status status;
    while ((status = source.enumValue(index++, name, &value)) == plat::reg::kSuccess) {
        if (destination.setValue(name, value.type, value.data.data(),
                                 static_cast<std::uint32_t>(value.data.size())) != plat::reg::kSuccess)
            return false;
    }
    // The loop ends on any status but success. Only running out of items means that all values
    // were seen; another error makes the copy fail.
    return status == plat::reg::kNoMoreItems;
}

long DeleteRegistryTree(const plat::reg::Key& parent, const std::string& name) {
    Key key;
    plat::reg::Status status = parent.open(name, plat::reg::kAllAccess, key);
    if (status != plat::reg::kSuccess) return status;
    std::string child;
    // Index 0 is asked for each time because a deletion moves the rest down: with children A and
    // B, B is number 0 once A is gone. Returning on a failed deletion keeps the loop from meeting
    // the same child forever.
    while (key.enumKey(0, child) == plat::reg::kSuccess) {
        status = DeleteRegistryTree(key, child);
        if (status != plat::reg::kSuccess) return status;
    }
    // Closed first, so that this function holds no handle on the key it is about to delete.
    key.close();
    return parent.deleteSubKey(name);
}

std::uint32_t ReadHkcuDWord(const char* keyPath, const char* valueName, std::uint32_t defaultValue) {
    TZFC::LRegKey key(plat::reg::Hive::CurrentUser, keyPath, true, false, true);
    return key.ReadDWord(valueName, defaultValue);
}
