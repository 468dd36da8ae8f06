#include "installer/CustomAction.h"

#include <cerrno>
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
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : text;
}

std::string NoHomeText() {
    const char* home = std::getenv("HOME");
    const std::string what = !home || !*home ? std::string("HOME is not set")
                                             : "HOME is not an absolute path (\"" + std::string(home) + "\")";
    return "No home folder: " + what +
           " and the password database gives none for this account; nothing is written";
}

bool InsideTarget(const std::string& path, std::string& resolved) {
    resolved.clear();
    if (!g_install || path.empty() || path[0] != '/' || HoldsNul(path)) return false;
    std::error_code error;
    const fs::path reached = fs::weakly_canonical(path, error);
    if (error) return false;
    resolved = reached.string();
    const auto& target = g_install->target();
    for (const std::string& folder : {target.home, target.dataHome, target.configHome}) {
        if (folder.empty()) continue;
        const fs::path place = fs::weakly_canonical(folder, error);
        if (!error && LiesWithin(reached.string(), place.string())) return true;
    }
    return false;
}

std::string OutsideTargetText(const std::string& action, const std::string& path) {
    if (HoldsNul(path)) return action + ": " + NulText("the path");
    if (path.empty() || path[0] != '/')
        return action + " takes an absolute folder; \"" + path + "\" is not one: nothing is changed";
    const std::string home = g_install ? g_install->target().home : std::string();
    return action + " changes nothing outside " + (home.empty() ? std::string("the home folder") : home) +
           " (the installation's home, or the folder given as its root): " + path +
           " lies outside it, so nothing is changed";
}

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
