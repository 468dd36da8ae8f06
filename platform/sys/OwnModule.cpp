/*
 * Loads a shared module by file name from a short list of places and looks up symbols in it.
 * openOwnModule tries the paths from candidates in order and returns the first handle the loader
 * gives, gathering a reason for each failure. A folder set for tests, guarded by a mutex, replaces
 * the usual places.
 */
#include "platform/sys/OwnModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/sys/BuildTree.h"
#include "platform/sys/KnownFolders.h"

namespace fs = std::filesystem;

namespace plat::sys {
namespace {

std::mutex g_folderLock;
std::string g_testFolder;

// Returns a copy made under the lock, so the caller may use it while another thread sets a new
// folder.
std::string testFolder() {
    std::lock_guard guard(g_folderLock);
    return g_testFolder;
}

std::vector<fs::path> candidates(const std::string& fileName) {
    if (const std::string folder = testFolder(); !folder.empty()) return {fs::path(folder) / fileName};
    std::vector<fs::path> places;
    const fs::path program = modulePath();
    if (!program.empty()) places.push_back(program.parent_path() / fileName);
    // A program of the build tree finds the modules where the build puts them.
    if (const std::string built = buildTreePath("lib"); !built.empty()) {
        const fs::path place = fs::path(built) / fileName;
        // A program that itself lies in the build tree's "lib" would otherwise have the same path
        // tried and reported twice.
        if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
    }
    return places;
}

}  // namespace

void* openOwnModule(const std::string& fileName, std::string& error) {
    error.clear();
    for (const fs::path& place : candidates(fileName)) {
        std::error_code ignored;
        if (!fs::is_regular_file(place, ignored)) {
            error += (error.empty() ? "" : "; ") + place.string() + ": no such file";
            continue;
        }
        // RTLD_NOW makes an unresolved symbol fail here, where the next place can still be tried,
        // and not at a later call.
        if (void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            // Drops the reasons gathered from earlier places, so a success leaves no error text.
            error.clear();
            return module;
        }
        const char* reason = ::dlerror();
        error += (error.empty() ? "" : "; ") + std::string(reason != nullptr ? reason : place.string());
    }
    if (error.empty()) error = fileName + ": no place to look for it";
    return nullptr;
}

void* moduleSymbol(void* module, const char* name, std::string& error) {
    ::dlerror();
    // The loader's error state is cleared just before, so a message read afterwards belongs to
    // this lookup.
    void* address = ::dlsym(module, name);
    if (address == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : std::string(name) + ": not found";
    }
    return address;
}

void setOwnModuleFolderForTesting(const std::string& folder) {
    std::lock_guard guard(g_folderLock);
    g_testFolder = folder;
}

}  // namespace plat::sys
