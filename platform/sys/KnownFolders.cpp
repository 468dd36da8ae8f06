/*
 * Finds the user's, the shared and the program's folders from environment variables, with fixed
 * places below HOME as fallbacks, and the program's own file from the loader or the kernel. The
 * small helpers each answer with an empty string when they find nothing, and the next fallback is
 * tried on that basis. The public lookup then trims the result and creates the folder if asked.
 */
#include "platform/sys/KnownFolders.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/sys/Environment.h"

namespace plat::sys {
namespace {

// An environment variable that holds an absolute path.
std::string absoluteVariable(const char* name) {
    // A relative value counts as unset, so the result never depends on the current folder.
    const auto value = environmentValue(name);
    return value && !value->empty() && (*value)[0] == '/' ? *value : std::string();
}

std::string home() {
    return absoluteVariable("HOME");
}

std::string dataHome() {
    const std::string data = absoluteVariable("XDG_DATA_HOME");
    if (!data.empty()) return data;
    return home().empty() ? std::string() : home() + "/.local/share";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from the user-dirs file, with $HOME expanded.
std::string documentsFromUserDirs() {
    std::string config = absoluteVariable("XDG_CONFIG_HOME");
    if (config.empty() && !home().empty()) config = home() + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(file, line)) {
        // The key has to start the line, which passes over commented-out entries.
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, "$HOME/Documents" becomes "/home/u/Documents". A result that is still
        // not absolute is passed over and the search goes on.
        if (value.compare(0, 5, "$HOME") == 0) value = home() + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}

std::string documents() {
    std::string folder = absoluteVariable("XDG_DOCUMENTS_DIR");
    // The environment variable wins over the user-dirs file, and that over the plain default below
    // HOME.
    if (folder.empty()) folder = documentsFromUserDirs();
    if (folder.empty() && !home().empty()) folder = home() + "/Documents";
    return folder;
}

std::string common() {
    const std::string folder = absoluteVariable("TESSALY_COMMON_DIR");
    if (!folder.empty()) return folder;
    const std::string data = dataHome();
    return data.empty() ? std::string() : data + "/common";
}

// The length check leaves the root folder "/" as it is instead of emptying it.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string knownFolder(KnownFolder which, bool create) {
    std::string folder;
    switch (which) {
        case KnownFolder::Documents:
            folder = documents();
            break;
        case KnownFolder::AppData:
        case KnownFolder::LocalAppData:
            folder = dataHome();
            break;
        case KnownFolder::CommonAppData:
        case KnownFolder::CommonDocuments:
            folder = common();
            break;
        case KnownFolder::Temp:
            folder = absoluteVariable("TMPDIR");
            if (folder.empty()) folder = "/tmp";
            break;
        case KnownFolder::ProgramFolder: {
            const std::string program = modulePath();
            const std::size_t slash = program.find_last_of('/');
            if (slash != std::string::npos) folder = program.substr(0, slash);
            break;
        }
    }
    folder = withoutTrailingSlash(folder);
    if (create && !folder.empty()) {
        // The outcome of this call is not looked at; the check below decides, so a folder that
        // already exists passes and a plain file in its place gives "". The error_code forms
        // report failure without throwing.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (!std::filesystem::is_directory(folder, error)) return {};
    }
    return folder;
}

std::string modulePath(const void* address) {
    // The file itself, not the name it was reached by: the loader names the program as it was
    // started (a link in bin, say), so the program's file is the kernel's, and a shared object's
    // is its name with every link resolved.
    if (address) {
        Dl_info info;
        link_map* module = nullptr;
        // The loader gives the main program an empty name, so an address inside it fails this test
        // and falls through to the kernel's link below, as does an address in no loaded object.
        if (::dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) != 0 && module &&
            module->l_name && module->l_name[0] == '/') {
            char real[PATH_MAX];
            // If the links cannot be resolved, the loader's absolute name is still returned.
            return ::realpath(module->l_name, real) ? std::string(real) : std::string(module->l_name);
        }
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink does not add a closing zero, so the string is built from the returned length.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace plat::sys
