/*
 * Builds the path of the user's state folder from the environment, with the password database as a
 * fallback for the home folder; it creates nothing.
 */
#include "platform/sys/StateFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace plat::sys {
namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

}  // namespace

// The base-directory rules ignore a relative XDG_STATE_HOME.
std::string stateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return state;
    std::string home = homeFolder();
    // A home of "/" gives "/.local/state", without a doubled slash.
    if (home.empty() || home.back() != '/') home += '/';
    return home + ".local/state";
}

}  // namespace plat::sys
