/*
 * Gathers host and component facts from uname, /etc/os-release and the registry's machine hive,
 * and turns version numbers into small type numbers and those into names. The registry probes
 * share one path: openMachineKey opens a key for reading and readText fetches a bounded text. A
 * failed probe ends in a fallback number or text, not an exception. The mapping functions take
 * plain arguments and touch no system state, so they can be called for versions other than the
 * host's own. The privacy statement launcher at the end stands apart from the probes.
 */
#include "foundation/settings/OsVersion.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/proc/Process.h"
#include "platform/reg/Registry.h"

namespace {

// The result of open is dropped on purpose: callers test the returned key itself, which is false
// when the path could not be opened.
plat::reg::Key openMachineKey(const char* path) {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::LocalMachine).open(path, plat::reg::kQueryValue, key);
    return key;
}

// A text value of at most `capacity` bytes with its zero; nothing when missing or longer.
bool readText(const plat::reg::Key& key, const char* name, std::size_t capacity, std::string& out) {
    // The size passed in is the whole buffer, and the query replaces it with the bytes it stored.
    // strnlen then stops at the first zero or at that size, so a value stored without its zero is
    // still cut at its real end.
    std::string buffer(capacity, '\0');
    auto size = static_cast<std::uint32_t>(capacity);
    if (!key || key.queryValue(name, nullptr, buffer.data(), &size) != plat::reg::kSuccess) return false;
    out = std::string(buffer.c_str(), strnlen(buffer.c_str(), size));
    return true;
}

// The first PRETTY_NAME line wins. A missing file makes the first getline fail, so it ends in the
// same "Linux" as a file without that line.
std::string osReleaseName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 tests only the start of the line, so the text elsewhere in a line
        // does not match. The 12 below is the length of this prefix and must change with it.
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string value = line.substr(12);
        // PRETTY_NAME="Debian GNU/Linux" yields Debian GNU/Linux. The length test keeps size() - 2
        // from wrapping round when the value is a single quote mark.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return "Linux";
}

}  // namespace

// The answer follows the machine name that uname reports, not the size of this program's pointers.
// The names are compared as prefixes, so "ppc64le" matches "ppc64". A machine that is not listed
// counts as 32, as does a failed uname.
int GetOSBits() {
    struct utsname name;
    if (::uname(&name) != 0) return 32;
    const std::string machine = name.machine;
    for (const char* bits64 :
         {"x86_64", "aarch64", "ppc64", "s390x", "riscv64", "loongarch64", "mips64", "sparc64"})
        if (machine.rfind(bits64, 0) == 0) return 64;
    return 32;
}

// The constant lies outside the 1 to 15 that GetOSName accepts, so passing it on gives
// "Indeterminate OS" or "Unkwn".
int GetOSType() {
    return 0;
}

bool IsWindowsServer() {
    return false;
}

int GetOSTypeForVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build, bool server) {
    switch (major * 65536 + minor) {
        case 5 * 65536 + 1:
            return server ? 0 : 1;
        case 5 * 65536 + 2:
            return server ? 8 : 1;
        case 6 * 65536 + 0:
            return server ? 9 : 2;
        case 6 * 65536 + 1:
            return server ? 10 : 3;
        case 6 * 65536 + 2:
            return server ? 11 : 4;
        case 6 * 65536 + 3:
            return server ? 12 : 5;
        case 10 * 65536 + 0:
            // Version 10.0 is shared by several systems, so the build decides: a server gives 13
            // for build 14393 and 14 for other builds, while a desktop gives 6 for build 19045 and
            // 7 for 22631.
            if (server) return build == 14393 ? 13 : 14;
            return build > 21995 ? 7 : 6;
        case 11 * 65536 + 0:
            return server ? 0 : 7;
        default:
            return 0;
    }
}

// Type 1 is the first row, so type 10 reads row 9, "Windows Server 2008R2". The texts have static
// lifetime and callers must not free them.
const char* GetOSName(int type, bool longForm) {
    static const char* const names[][2] = {
        {"Windows XP", "WXP"},
        {"Windows Vista", "Vista"},
        {"Windows 7", "W7"},
        {"Windows 8", "W8"},
        {"Windows 8.1", "W81"},
        {"Windows 10", "W10"},
        {"Windows 11", "W11"},
        {"Windows Server 2003", "WS2k3"},
        {"Windows Server 2008", "WS2k8"},
        {"Windows Server 2008R2", "WS8R2"},
        {"Windows Server 2012", "WS12"},
        {"Windows Server 2012R2", "WS12R"},
        {"Windows Server 2016", "WS16"},
        {"Windows Server 2019", "WS19"},
        {"Windows Future OS", "NewOS"},
    };
    // The upper bound is the number of rows in the table; a new row needs a new bound, or its type
    // stays indeterminate.
    if (type < 1 || type > 15) return longForm ? "Indeterminate OS" : "Unkwn";
    return names[type - 1][longForm ? 0 : 1];
}

std::string GetHostOSDescription() {
    struct utsname name;
    if (::uname(&name) != 0) return osReleaseName();
    return osReleaseName() + " - " + name.sysname + " " + name.release + " " + name.machine;
}

int GetInternetExplorerVersion() {
    plat::reg::Key key = openMachineKey("Software\\Microsoft\\Internet Explorer");
    if (!key) return 1;
    std::string version;
    // A key without a readable "Version" gives 2, which keeps it apart from the missing key's 1.
    // Numbers from 3 up come from the text itself, and 0 means a text that matched no known major
    // version.
    if (!readText(key, "Version", 100, version)) return 2;
    return GetInternetExplorerVersionForText(version);
}

// For "6.0.2900.2180" major is 6, minor 0 and build 2900, which gives 19. The results form ranges
// that GetInternetExplorerName relies on, so a new number inside a range would shift its names.
int GetInternetExplorerVersionForText(const std::string& version) {
    const int major = std::atoi(version.c_str());
    int minor = 0, build = 0;
    std::size_t firstDot = version.find('.');
    if (firstDot != std::string::npos) {
        minor = std::atoi(version.c_str() + firstDot + 1);
        std::size_t secondDot = version.find('.', firstDot + 1);
        if (secondDot != std::string::npos) {
            std::string rest = version.substr(secondDot + 1);
            // The third part counts as a build only when a fourth follows. "6.0.2900" therefore
            // keeps build 0 and gives the general 16.
            if (rest.find('.') != std::string::npos) build = std::atoi(rest.c_str());
        }
    }
    // Within a major version a known build gets its own number and other builds fall back to a
    // general one: 4.72 with build 3110 gives 6, with an unknown build 3. atoi gives 0 for text
    // without leading digits, which ends in the default as 0.
    switch (major) {
        case 4:
            if (minor == 71) return 4;
            if (minor == 72) return build == 2106 ? 5 : build == 3110 ? 6 : build == 3612 ? 7 : 3;
            return 3;
        case 5:
            if (minor == 0) {
                if (build == 2919 || build == 2920) return 10;
                if (build == 3103 || build == 3105) return 11;
                if (build == 3314 || build == 3315) return 12;
                return 9;
            }
            if (minor == 50) return build == 4522 ? 14 : build == 4807 ? 15 : 13;
            return 8;
        case 6:
            if (minor == 0) return build == 2600 ? 17 : build == 2800 ? 18 : build == 2900 ? 19 : 16;
            return 16;
        case 7:
            return minor == 0 && build == 5730 ? 21 : 20;
        case 8:
            return 22;
        case 9:
            return 23;
        case 10:
            return 24;
        case 11:
            return 25;
        default:
            return major >= 12 ? 26 : 0;
    }
}

// Several numbers share a name because the builds of one release are not told apart here: 16 to 19
// all read "Internet Explorer 6".
const char* GetInternetExplorerName(int version) {
    if (version == 1) return "Internet Explorer Not Installed";
    if (version == 2) return "Pre Internet Explorer 4";
    if (version >= 3 && version <= 7) return "Internet Explorer 4";
    if (version >= 8 && version <= 12) return "Internet Explorer 5";
    if (version >= 13 && version <= 15) return "Internet Explorer 5.5";
    if (version >= 16 && version <= 19) return "Internet Explorer 6";
    if (version == 20 || version == 21) return "Internet Explorer 7";
    if (version == 22) return "Internet Explorer 8";
    if (version == 23) return "Internet Explorer 9";
    if (version == 24) return "Internet Explorer 10";
    if (version == 25) return "Internet Explorer 11";
    if (version == 26) return "Internet Explorer Future Version";
    return "Indeterminate Internet Explorer Version";
}

std::string GetMediaPlayerVersion() {
    plat::reg::Key key = openMachineKey(
        "Software\\Microsoft\\Active Setup\\Installed Components\\{6BF52A52-394A-11d3-B153-00C04F79FAA6}");
    // Both the flag and the version must be readable: a flag other than 1 gives "0" before
    // "Version" is looked at.
    std::uint32_t installed = 0, size = sizeof installed;
    if (!key || key.queryValue("IsInstalled", nullptr, &installed, &size) != plat::reg::kSuccess ||
        installed != 1)
        return "0";
    std::string version;
    return readText(key, "Version", 256, version) ? version : "0";
}

std::string GetDirectXVersion() {
    plat::reg::Key key = openMachineKey("Software\\Microsoft\\DirectX");
    // The value is binary, not text. The zeroed buffer makes a value shorter than four bytes print
    // zeros for the rest.
    unsigned char bytes[8] = {};
    std::uint32_t size = sizeof bytes;
    if (!key || key.queryValue("InstalledVersion", nullptr, bytes, &size) != plat::reg::kSuccess) return "0";
    char text[32];
    // The first four bytes are printed in decimal with no separators, so 0, 0, 0, 9 becomes
    // "0009". At three digits each they need at most 12 characters and the zero, well within the
    // buffer.
    std::snprintf(text, sizeof text, "%d%d%d%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

unsigned long CLaunchPrivacyStatement::Launch(Opener open) {
    // Passing an opener replaces the desktop's, which lets a caller run this without starting a
    // browser. Both report success as 0.
    unsigned long error = open != nullptr ? open(kAddress) : plat::proc::openDocument(kAddress);
    if (error == 0) return 0;
    CVXLogger* logger = CVXLogger::GetLogger();
    if (logger && logger->LoggingAtLevel(3))
        VXLogPPError(KVO_LOG_LOCATION("An error has occurred in trying to open Privacy Statememt - the "
                                      "desktop's opener (xdg-open) returned " +
                                      std::to_string(error))
                         .c_str());
    return error;
}
