#include "display/tabs/SearchFilesRoot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "bundle/manager/BundleManager.h"
#include "foundation/crypto/Sha1.h"

namespace fs = std::filesystem;

namespace {

fs::path cacheHome() {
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
    char pair[3];
    for (std::uint8_t byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// Makes the folder when missing and leaves it to the user alone; false when it is not a
// folder of ours afterwards.
bool makePrivateFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directory(folder, error);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 07777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

std::string GetSearchFilesRoot(const std::string& bundleFolder) {
    const fs::path base = cacheHome() / "tessaly";
    std::error_code error;
    fs::create_directories(base, error);
    const fs::path searchFiles = base / "SearchFiles";
    if (!makePrivateFolder(searchFiles)) return {};
    const fs::path root = searchFiles / digestOf(bundleFolder);
    if (!makePrivateFolder(root)) return {};
    return root.string();
}

std::string GetCurrentSearchFilesFolder() {
    CBundleManager* manager = GetBundleManager();
    return manager != nullptr ? GetSearchFilesRoot(manager->GetCurrentBundleFolder()) : std::string();
}
