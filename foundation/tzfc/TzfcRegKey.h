#pragma once
#include <cstdint>

#include "foundation/tzfc/TzfcString.h"
#include "platform/reg/Registry.h"

namespace TZFC {

// A registry key that reads numbers with defaults. Failures give false or the default.
class LRegKey {
public:
    // With a path and keepOpen, the key is opened at once; a failure there is ignored.
    LRegKey(plat::reg::Hive root, const char* subKey, bool keepOpen, bool create, bool readOnly);
    ~LRegKey();
    LRegKey(const LRegKey&) = delete;
    LRegKey& operator=(const LRegKey&) = delete;

    // Closes an open key first; with `create` the missing levels are made.
    bool Open(bool create, bool readOnly);
    // False when no key was open.
    bool Close();
    // Opens (creating the key when missing) if it is not open; the default unless the value
    // is a 4-byte number. Without keepOpen the key is closed again afterwards.
    std::uint32_t ReadDWord(const char* valueName, std::uint32_t defaultValue);

private:
    plat::reg::Key m_hKey;
    plat::reg::Hive m_hRoot;
    LString m_SubKey;
    bool m_bKeepOpen;
};

}  // namespace TZFC
