// Tries the window library's platform in a child process before the wizard starts: the library
// ends a process that cannot open its display (abort), so the host asks a child first.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Application.h"
#include "tools/impora-host/ImporaHost.h"

namespace imporahost {

namespace {

std::string environment(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? text : "";
}

bool needsNoDisplay(const std::string& name) {
    return name == "offscreen" || name == "minimal";
}

// Starts the window library on the platform entry ("" for the library's own choice) in a child;
// true when it started. A child that does not answer within the bound (a display on a host
// that never answers) counts as failed.
bool platformStarts(const std::string& entry) {
    const pid_t child = ::fork();
    if (child < 0) return true;  // nothing to try with: the wizard's own start will tell
    if (child == 0) {
        if (!entry.empty()) ::setenv("QT_QPA_PLATFORM", entry.c_str(), 1);
        // The library's own words about the failure are not the host's.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        plat::ui::ensureApplication();
        ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string whatFailed(const std::string& entry) {
    const std::string name = entry.substr(0, entry.find(':'));
    const std::string x11 = environment("DISPLAY");
    const std::string wayland = environment("WAYLAND_DISPLAY");
    if (name == "xcb" || (name.empty() && !x11.empty()))
        return "the X display " + (x11.empty() ? std::string("(DISPLAY not set)") : x11) + " could not be opened";
    if (name.rfind("wayland", 0) == 0 || name.empty())
        return "the Wayland display " + (wayland.empty() ? std::string("(WAYLAND_DISPLAY not set)") : wayland) +
               " could not be opened";
    return "the window system platform \"" + name + "\" could not be started";
}

}  // namespace

std::vector<std::string> PlatformEntries(const std::string& platforms) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= platforms.size()) {
        std::size_t end = platforms.find(';', start);
        if (end == std::string::npos) end = platforms.size();
        if (end > start) entries.push_back(platforms.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::string UnreachableDisplay() {
    std::vector<std::string> entries = PlatformEntries(environment("QT_QPA_PLATFORM"));
    if (entries.empty()) entries.push_back("");
    if (needsNoDisplay(entries.front().substr(0, entries.front().find(':')))) return {};
    std::string firstFailure;
    for (const std::string& entry : entries) {
        if (platformStarts(entry)) {
            // Started, but only on a platform that shows nothing after the display failed.
            if (!firstFailure.empty() && needsNoDisplay(entry.substr(0, entry.find(':'))))
                return firstFailure + " (the wizard would run unseen on \"" + entry + "\")";
            return {};
        }
        if (firstFailure.empty()) firstFailure = whatFailed(entry);
    }
    return firstFailure;
}

}  // namespace imporahost
