/*
 * Works out a cache folder for each bundle and creates it when asked. The path comes from the
 * environment and a digest of the bundle folder, and if either private folder cannot be made the
 * result is an empty string, which callers must check for.
 */
#include "display/tabs/SearchFilesRoot.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "bundle/manager/BundleManager.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/files/PrivateFolder.h"

namespace fs = std::filesystem;

namespace {

fs::path cacheHome() {
    // A relative XDG_CACHE_HOME is ignored, as the XDG rules require.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') return cache;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".cache";
}

std::string digestOf(const std::string& text) {
    TZFC::LSha1 sha;
    sha.Reset();
    sha.Update(text.data(), text.size());
    std::uint8_t digest[20];
    sha.Final(digest);
    std::string hex;
    // Holds two hex digits and the null; 20 bytes make a 40-character name.
    char pair[3];
    for (std::uint8_t byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

}  // namespace

std::string GetSearchFilesRoot(const std::string& bundleFolder) {
    const fs::path base = cacheHome() / "tessaly";
    std::error_code error;
    fs::create_directories(base, error);
    const fs::path searchFiles = base / "SearchFiles";
    if (!MakePrivateFolder(searchFiles.string())) return {};
    // The digest covers the string as given, so "/a" and "/a/" lead to different folders.
    const fs::path root = searchFiles / digestOf(bundleFolder);
    if (!MakePrivateFolder(root.string())) return {};
    return root.string();
}

std::string GetCurrentSearchFilesFolder() {
    CBundleManager* manager = GetBundleManager();
    return manager != nullptr ? GetSearchFilesRoot(manager->GetCurrentBundleFolder()) : std::string();
}
