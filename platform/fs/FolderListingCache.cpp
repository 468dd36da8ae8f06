#include "platform/fs/FolderListingCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/fs/FolderListing.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"

namespace plat::fs {

// The listing of one folder: for each name folded to lower case (Windows-1252), the entries
// that have it, in name order; the first is the one a lookup finds.
using Listing = std::unordered_map<std::string, std::vector<std::string>>;

struct FolderListingCache::Impl {
    // By folder path (ending in '/'); ordered so that a removed folder's subfolders are found.
    std::map<std::string, Listing> folders;
};

namespace {

thread_local FolderListingCache::Impl* t_cache = nullptr;

std::string folded(const std::string& hostName) {
    return text::toLower(text::utf8ToCp1252(hostName));
}

// The folder of the descriptor, its names sorted; "." and ".." left out.
std::vector<std::string> readNames(int folderFd) {
    std::vector<std::string> names;
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A folder path as a key: repeated separators count as one.
std::string folderKey(const std::string& folder) {
    std::string key;
    key.reserve(folder.size());
    for (const char c : folder) {
        if (c != '/' || key.empty() || key.back() != '/') key.push_back(c);
    }
    return key;
}

// The folder key (ending in '/', or empty) and the last name of a path.
std::pair<std::string, std::string> splitPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {folderKey(path.substr(0, slash + 1)), path.substr(slash + 1)};
}

}  // namespace

FolderListingCache::FolderListingCache() {
    if (t_cache) return;
    m_impl = std::make_unique<Impl>();
    t_cache = m_impl.get();
}

FolderListingCache::~FolderListingCache() {
    if (m_impl && t_cache == m_impl.get()) t_cache = nullptr;
}

namespace listing {

std::optional<std::string> findNoCase(const std::string& folder, int folderFd, const std::string& wanted) {
    const std::string key = text::toLower(wanted);
    if (!t_cache) {
        for (const std::string& name : readNames(folderFd))
            if (folded(name) == key) return name;
        return std::nullopt;
    }
    const auto [position, added] = t_cache->folders.try_emplace(folderKey(folder));
    Listing& listing = position->second;
    if (added) {
        for (std::string& name : readNames(folderFd)) listing[folded(name)].push_back(std::move(name));
    }
    const auto match = listing.find(key);
    if (match == listing.end()) return std::nullopt;
    return match->second.front();
}

void noteCreated(const std::string& hostPath) {
    if (!t_cache) return;
    const auto [folder, name] = splitPath(hostPath);
    const auto known = t_cache->folders.find(folder);
    if (known == t_cache->folders.end() || name.empty()) return;
    std::vector<std::string>& names = known->second[folded(name)];
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name) names.insert(at, name);
}

void noteRemoved(const std::string& hostPath) {
    if (!t_cache) return;
    const auto [folder, name] = splitPath(hostPath);
    auto& folders = t_cache->folders;
    // A removed or renamed folder takes the listings below it along.
    const std::string below = folder + name + "/";
    auto nested = folders.lower_bound(below);
    while (nested != folders.end() && nested->first.compare(0, below.size(), below) == 0)
        nested = folders.erase(nested);
    const auto known = folders.find(folder);
    if (known == folders.end()) return;
    const auto entry = known->second.find(folded(name));
    if (entry == known->second.end()) return;
    std::erase(entry->second, name);
    if (entry->second.empty()) known->second.erase(entry);
}

}  // namespace listing
}  // namespace plat::fs
