/*
 * Ties the custom actions to the running installation and decides which paths they may change. An
 * action first stores its installation with SetInstallHandle; logging, property reads, message
 * boxes and failure reports then go through that one pointer, and without it texts go to stderr
 * and properties read as empty. Paths are judged in two ways: by their text (LiesWithin,
 * ConfiningFolder) and by where their links really lead (ReachedPath). InsideTarget gives the
 * verdict from the second, while OutsideTargetText and LeadsOutText word the refusal.
 */
#include "installer/CustomAction.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/msi/Context.h"
#include "platform/sys/LastError.h"

namespace {

// The installer calls one action at a time, so a plain process-wide value is enough.
plat::msi::Context* g_install = nullptr;

namespace fs = std::filesystem;

constexpr unsigned kOk = 0;
constexpr unsigned kIconError = 16;
constexpr std::uint32_t kInvalidParameterError = 87;
const char* const kCaption = "Vantor Quillan";

}  // namespace

plat::msi::Context* InstallHandle() {
    return g_install;
}

// Must run before an action logs, reads a property or checks a path. The pointer is only borrowed,
// so the installation has to outlive its use here.
void SetInstallHandle(plat::msi::Context* install) {
    g_install = install;
}

void LogInstallMessage(const std::string& text) {
    if (!g_install) {
        std::cerr << "Install handle not set in Ravloc.DLL\n" << text << std::endl;
        return;
    }
    g_install->logInfo(text);
}

void LogInstallMessageF(const char* format, ...) {
    // A formatted message is cut after 1023 bytes; LogInstallMessage takes longer texts whole.
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    LogInstallMessage(buffer);
}

bool HoldsNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

std::string NulText(const std::string& what) {
    return what + " holds a NUL byte, where the system would cut every path made of it: nothing is changed";
}

// An empty result may mean an empty property, a refused one or no installation; the caller cannot
// tell these apart.
std::string GetInstallProperty(const std::string& name) {
    std::string value = g_install ? g_install->property(name) : std::string();
    // An installer property is a C string: one holding a NUL byte is refused as a whole, so
    // that no path made of it reaches the system cut short.
    if (HoldsNul(value)) {
        ReportFailure(NulText("The property " + name));
        value.clear();
    }
    // The installer reports an empty property as read in full (0) rather than as more data.
    if (value.empty()) TZ_LOG_ERROR("DebugCA", 0);
    return value;
}

// `capacity` counts the closing zero byte, as a C buffer would: with 260, a value of 259
// characters passes and one of 260 gives kMoreData. On an error `value` is left empty, never cut
// short. An empty property counts as success, so callers that need a value must test for it.
std::uint32_t GetInstallPropertyLimited(const std::string& name, std::size_t capacity, std::string& value) {
    value = g_install ? g_install->property(name) : std::string();
    if (HoldsNul(value)) {
        ReportFailure(NulText("The property " + name));
        value.clear();
        return kInvalidParameterError;
    }
    if (value.size() + 1 > capacity) {
        value.clear();
        return plat::msi::kMoreData;
    }
    return plat::msi::kSuccess;
}

std::vector<std::string> SplitParameters(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find('?', start), list.size());
        if (end > start) items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int InstallMessageBox(const std::string& text, unsigned flags) {
    if (!g_install) {
        std::cerr << kCaption << ": " << text << std::endl;
        return 1;
    }
    return g_install->messageBox(text, kCaption, flags);
}

void ShowFailureBox() {
    InstallMessageBox(
        "An error occurred while executing a Vantor Quillan custom action.\n"
        "Contact Vantor Quillan technical support for further help.",
        kOk | kIconError);
}

// Call it straight after the failed system call, before anything else can change errno.
unsigned long LastErrorFromErrno() {
    return plat::sys::errorFromErrno(errno);
}

void ReportFailure(const std::string& text) {
    if (!g_install) {
        std::cerr << text << std::endl;
        return;
    }
    g_install->reportFailure(text);
}

void ReportFailure(const std::string& what, const std::string& path, const std::string& why) {
    ReportFailure(what + " " + path + ": " + why);
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

std::string WindowsErrorText(unsigned long error) {
    std::string text = plat::sys::errorText(error);
    // The text is put inside longer sentences, so its closing period and line ends go: a text
    // ending in ".\r\n" loses all three.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : text;
}

// Expects a caller that has already found HOME unusable: a HOME that is set is described as not
// absolute without being tested.
std::string NoHomeText() {
    const char* home = std::getenv("HOME");
    const std::string what = !home || !*home ? std::string("HOME is not set")
                                             : "HOME is not an absolute path (\"" + std::string(home) + "\")";
    return "No home folder: " + what +
           " and the password database gives none for this account; nothing is written";
}

// Walks the path part by part as the system would, so ".." applies after a link is followed. With
// /home/u/a linking to /srv/x, "/home/u/a/../b" gives /srv/b, not /home/u/b. Parts that do not
// exist are kept as written, so a folder still to be created can be judged too. An empty result
// means the path is not absolute, holds a NUL byte or has links that cannot be followed.
std::string ReachedPath(const std::string& path) {
    if (path.empty() || path[0] != '/' || HoldsNul(path)) return {};
    // The parts still to walk, the next one last; a link's target takes the place of the link.
    std::vector<std::string> pending;
    const auto push = [&pending](const std::string& text) {
        std::vector<std::string> parts;
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('/', start), text.size());
            if (end > start) parts.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    push(path);
    std::string reached;  // "" stands for "/"
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            // At the root `reached` is already empty and stays so: ".." never climbs above "/".
            reached.erase(reached.rfind('/') == std::string::npos ? 0 : reached.rfind('/'));
            continue;
        }
        const std::string next = reached + "/" + part;
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            reached = next;
            continue;
        }
        // As many links as the system follows in one name, no more.
        if (++links > 40) return {};
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
        // A target that fills the whole buffer may have been cut, so it is refused rather than
        // followed to another place.
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return {};
        target.resize(static_cast<std::size_t>(length));
        // A relative target goes on from the folder holding the link, which `reached` still names.
        if (target[0] == '/') reached.clear();
        push(target);
    }
    return reached.empty() ? "/" : reached;
}

// Compares text only and follows no link. The home is tried first, so a config folder inside it
// yields the home.
std::string ConfiningFolder(const plat::msi::Target& target, const std::string& folder) {
    const std::string normal = fs::path(folder).lexically_normal().string();
    for (const std::string& place : {target.home, target.configHome, target.dataHome})
        if (!place.empty() && LiesWithin(normal, fs::path(place).lexically_normal().string())) return place;
    return {};
}

// Empty when the path stays inside `base`. Both sides are resolved, so a home that is itself a
// link does not count as leading out.
std::string LeadsOutText(const std::string& path, const std::string& base) {
    const std::string baseReached = ReachedPath(base);
    if (baseReached.empty()) return base + ": its links cannot be followed (they loop or are too long)";
    const std::string reached = ReachedPath(path);
    if (!reached.empty() && LiesWithin(reached, baseReached)) return {};
    // The first part below the base, as written, that a link takes out of it.
    const fs::path normal = fs::path(path).lexically_normal();
    fs::path part = fs::path(base).lexically_normal();
    for (const auto& name : normal.lexically_relative(part)) {
        if (name.empty() || name == ".") continue;
        part /= name;
        const std::string partReached = ReachedPath(part.string());
        if (partReached.empty())
            return part.string() + ": its links cannot be followed (they loop or are too long)";
        if (!LiesWithin(partReached, baseReached))
            return part.string() + ": it leads out of " + base + " through a link, to " + partReached;
    }
    // Reached when the normalized path stays inside but the path as written does not, because a
    // ".." follows a link.
    return path + ": it leads out of " + base + " through a link, to " + reached;
}

bool FolderConfined(const plat::msi::Target& target, const std::string& folder, const std::string& what) {
    const std::string base = ConfiningFolder(target, folder);
    const std::string text =
        base.empty() ? folder + ": it lies outside " + target.home : LeadsOutText(folder, base);
    if (text.empty()) return true;
    ReportFailure(what + " " + text);
    return false;
}

namespace {

// The places an action may change things in, as written: the home, and unless `homeOnly` the
// XDG data and config folders that are given outside it.
std::vector<std::string> targetPlaces(const plat::msi::Target& target, bool homeOnly) {
    std::vector<std::string> places;
    if (!target.home.empty()) places.push_back(target.home);
    if (homeOnly) return places;
    // A folder inside the home gets the home from ConfiningFolder, fails the comparison and is not
    // added.
    for (const std::string& folder : {target.configHome, target.dataHome})
        if (!folder.empty() && ConfiningFolder(target, folder) == folder) places.push_back(folder);
    return places;
}

}  // namespace

// `resolved` is filled even on refusal, and copyScripts tells a path that cannot be walked from
// one outside by whether it is empty. Later work should use `resolved`, the path that was checked.
bool InsideTarget(const std::string& path, std::string& resolved, bool homeOnly) {
    resolved.clear();
    if (!g_install) return false;
    resolved = ReachedPath(path);
    if (resolved.empty()) return false;
    for (const std::string& place : targetPlaces(g_install->target(), homeOnly)) {
        const std::string reached = ReachedPath(place);
        if (!reached.empty() && LiesWithin(resolved, reached)) return true;
    }
    return false;
}

// Meant for a path InsideTarget has just refused with the same `homeOnly`; otherwise LeadsOutText
// may have nothing to say.
std::string OutsideTargetText(const std::string& action, const std::string& path, bool homeOnly) {
    if (HoldsNul(path)) return action + ": " + NulText("the path");
    if (path.empty() || path[0] != '/')
        return action + " takes an absolute folder; \"" + path + "\" is not one: nothing is changed";
    const std::string home = g_install ? g_install->target().home : std::string();
    const std::string normal = fs::path(path).lexically_normal().string();
    for (const std::string& place :
         g_install ? targetPlaces(g_install->target(), homeOnly) : std::vector<std::string>())
        if (LiesWithin(normal, fs::path(place).lexically_normal().string()))
            return action + " changes nothing outside " + place + ": " + LeadsOutText(path, place) +
                   ", so nothing is changed";
    return action + " changes nothing outside " + (home.empty() ? std::string("the home folder") : home) +
           " (the installation's home, or the folder given as its root): " + path +
           " lies outside it, so nothing is changed";
}

// Compares whole parts, so /home/anna is not within /home/ann, while a folder is within itself.
// Links and ".." are not resolved here. An empty `folder` would hold every path, which is why
// callers rule out empty places first.
bool LiesWithin(const std::string& path, const std::string& folder) {
    const fs::path inner(path), outer(folder);
    auto at = inner.begin();
    for (const auto& part : outer) {
        if (part.empty()) continue;  // the empty name after a trailing '/'
        if (at == inner.end() || *at != part) return false;
        ++at;
    }
    return true;
}
