/*
 * Works out the folders an installation writes to, and keeps in memory what a session sets, logs,
 * shows and reports. A Target is built either from the environment and the password database or
 * from one given root, then moved into a Context. Log lines, boxes and failures are stored first
 * and then passed to the matching observer, if there is one. Boxes are answered from a fixed table
 * without waiting for anybody.
 */
#include "platform/msi/Context.h"

#include <pwd.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include "platform/sys/Environment.h"

namespace plat::msi {
namespace {

// Unset, empty and relative values all come back as an empty string, so callers need only one test
// before they fall back.
std::string absoluteVariable(const char* name) {
    const auto value = plat::sys::environmentValue(name);
    return value && !value->empty() && (*value)[0] == '/' ? *value : std::string();
}

// The root is nobody's home: files meant for a home would land beside the system's folders.
std::string homeFolder(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The loop stops at one character, so "///" arrives here as "/" and becomes empty, while
    // "/home/u/" becomes "/home/u".
    return path == "/" ? std::string() : path;
}

}  // namespace

std::string accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no limit, hence the fixed size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves found null, so both are
    // checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    // pw_dir points into the local buffer, so it must be copied into a string before returning.
    return homeFolder(found->pw_dir);
}

Target userTarget() {
    Target target;
    // An installer may run without HOME; an empty home would put the files at the root.
    target.home = homeFolder(absoluteVariable("HOME"));
    if (target.home.empty()) target.home = accountHome();
    target.dataHome = absoluteVariable("XDG_DATA_HOME");
    // Without a home this stays empty, as the suffix alone would name a folder at the root.
    if (target.dataHome.empty() && !target.home.empty()) target.dataHome = target.home + "/.local/share";
    target.configHome = absoluteVariable("XDG_CONFIG_HOME");
    if (target.configHome.empty() && !target.home.empty()) target.configHome = target.home + "/.config";
    std::string dirs = plat::sys::environmentValue("XDG_DATA_DIRS").value_or("");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    std::istringstream list(dirs);
    std::string dir;
    while (std::getline(list, dir, ':'))
        if (!dir.empty() && dir[0] == '/') target.dataDirs.push_back(dir);
    return target;
}

Target rootTarget(const std::string& root) {
    Target target;
    target.home = root;
    target.dataHome = root + "/.local/share";
    target.configHome = root + "/.config";
    target.standIn = true;
    return target;
}

Context::Context(Target target) : m_target(std::move(target)) {}

Context::~Context() = default;

std::string Context::property(const std::string& name) const {
    const auto found = m_properties.find(name);
    return found == m_properties.end() ? std::string() : found->second;
}

void Context::setProperty(const std::string& name, const std::string& value) {
    m_properties[name] = value;
    // The map keeps the last value only, while this list keeps each set, repeated names included.
    m_propertiesSet.emplace_back(name, value);
}

std::uint32_t Context::setTargetPath(const std::string& folder, const std::string& path) {
    // A refused path is not recorded.
    if (path.empty() || path[0] != '/') return kBadPathname;
    m_targetPathsSet.emplace_back(folder, path);
    return kSuccess;
}

void Context::logInfo(const std::string& text) {
    m_log.push_back(text);
    if (m_onLog) m_onLog(text);
}

int Context::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    m_boxes.push_back({text, caption, flags});
    if (m_onBox) m_onBox(m_boxes.back());
    // IDOK, IDABORT, IDYES or IDRETRY: the default button of each button set.
    static const int firstButton[] = {1, 1, 3, 6, 6, 4};
    const unsigned buttons = flags & 0xF;
    // Flags 20 (4 | 16) mask to 4 and give 6, IDYES; button values 6 to 15 lie past the table and
    // give 1.
    return buttons < std::size(firstButton) ? firstButton[buttons] : 1;
}

InstallState Context::componentPath(const std::string&, const std::string& component,
                                    std::string& path) const {
    const auto found = m_components.find(component);
    // The path is left untouched for an unknown component; the product plays no part in the
    // lookup.
    if (found == m_components.end()) return InstallState::Unknown;
    path = found->second;
    return InstallState::Local;
}

void Context::addComponent(const std::string& component, const std::string& path) {
    m_components[component] = path;
}

void Context::reportFailure(const std::string& text) {
    m_failures.push_back(text);
    if (m_onFailure) m_onFailure(text);
}

// Replaces all three observers at once; an empty one is skipped when its event comes.
void Context::observe(LogObserver onLog, BoxObserver onBox, FailureObserver onFailure) {
    m_onLog = std::move(onLog);
    m_onBox = std::move(onBox);
    m_onFailure = std::move(onFailure);
}

}  // namespace plat::msi
