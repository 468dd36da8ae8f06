#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "platform/reg/Registry.h"

// Copies one key tree of HKEY_CURRENT_USER into another (the themes copy their print setups
// this way).
class CKvoRegistry : public CKvoSettings {
public:
    // Records the destination and the candidate sources, then probes that they open.
    CKvoRegistry(const std::string& destinationPath, const std::vector<std::string>& sourcePaths);

    const char* GetSectionKey() override { return m_destinationPath.c_str(); }

    // Copies every subkey and every value of `sourcePath` into `destinationPath` (created
    // when missing). False when either key cannot be opened or any part fails to copy.
    bool CopyKeyTree(const char* destinationPath, const char* sourcePath);

    // The destination key opened for reading and writing; null (and logged) when missing.
    plat::reg::Key GetCurrentAppKey();

private:
    bool copyTree(const plat::reg::Key& source, const plat::reg::Key& destination);
    bool copyValues(const plat::reg::Key& source, const plat::reg::Key& destination);

    plat::reg::Hive m_sourceRoot = plat::reg::Hive::CurrentUser;
    plat::reg::Hive m_destinationRoot = plat::reg::Hive::CurrentUser;
    std::string m_destinationPath;
    std::vector<std::string> m_sourcePaths;
};

// Deletes `name` below `parent` with all its subkeys; a Win32 error code, 0 on success.
long DeleteRegistryTree(const plat::reg::Key& parent, const std::string& name);

// One number below HKEY_CURRENT_USER; the default when the key or the value is missing.
std::uint32_t ReadHkcuDWord(const char* keyPath, const char* valueName, std::uint32_t defaultValue);
