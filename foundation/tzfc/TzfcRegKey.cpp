/*
 * Reads 4-byte numbers from one registry key, opened in the constructor and held, or opened for a
 * single read. ReadDWord opens the key on demand and closes it again unless keepOpen was given.
 */
#include "foundation/tzfc/TzfcRegKey.h"

namespace TZFC {

LRegKey::LRegKey(plat::reg::Hive root, const char* subKey, bool keepOpen, bool create, bool readOnly)
    : m_hRoot(root), m_SubKey(subKey), m_bKeepOpen(keepOpen) {
    if (subKey && keepOpen) Open(create, readOnly);
}

LRegKey::~LRegKey() {
    Close();
}

bool LRegKey::Open(bool create, bool readOnly) {
    if (m_hKey) Close();
    plat::reg::Key root = plat::reg::Key::root(m_hRoot);
    plat::reg::Key key;
    plat::reg::Status status =
        create ? root.create(m_SubKey, plat::reg::kAllAccess, key)
               : root.open(m_SubKey, readOnly ? plat::reg::kRead : plat::reg::kAllAccess, key);
    if (status != plat::reg::kSuccess) return false;
    // Set only after success, so a failed open leaves no half-made key here.
    m_hKey = std::move(key);
    return true;
}

bool LRegKey::Close() {
    if (plat::reg::Key::root(m_hRoot).flush() != plat::reg::kSuccess) return false;
    if (!m_hKey) return false;
    return m_hKey.close() == plat::reg::kSuccess;
}

std::uint32_t LRegKey::ReadDWord(const char* valueName, std::uint32_t defaultValue) {
    // A read on a closed key creates it when missing and asks for full access, whatever flags the
    // constructor got.
    if (!m_hKey && !Open(true, false)) return defaultValue;
    std::uint32_t result = defaultValue;
    std::uint32_t type = 0;
    unsigned char bytes[4] = {};
    std::uint32_t size = sizeof bytes;
    if (m_hKey.queryValue(valueName ? valueName : "", &type, bytes, &size) == plat::reg::kSuccess &&
        type == plat::reg::kTypeDword && size == 4) {
        // Lowest byte first: the bytes 10 27 00 00 (hex) give 0x2710, that is 10000.
        result = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                 static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }
    if (!m_bKeepOpen) Close();
    return result;
}

}  // namespace TZFC
