#pragma once
#include <cstdint>
#include <string>

// Which operating system and components the program runs with, for the start-up banner.
// This host is not Windows: the Windows probes report what the host truly has (no Windows
// edition, no Internet Explorer, Media Player or DirectX unless the machine hive says so),
// and GetHostOSDescription names the kernel and the distribution.

// 64 on a 64-bit operating system, else 32.
int GetOSBits();
// The Windows type number (table below); 0 on a host that is not Windows.
int GetOSType();
// The type for a Windows version: 5.1 XP ... 10.0 (11 from build 22000), servers apart.
int GetOSTypeForVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build, bool server);
bool IsWindowsServer();
const char* GetOSName(int type, bool longForm);
// "<distribution> - <kernel name> <release> <machine>", from /etc/os-release and uname.
std::string GetHostOSDescription();

// From the machine hive's "Software\Microsoft\Internet Explorer" "Version": 1 when not installed.
int GetInternetExplorerVersion();
// The number for a "Version" text such as "6.0.2900.2180".
int GetInternetExplorerVersionForText(const std::string& version);
const char* GetInternetExplorerName(int version);
// "0" unless the machine hive says the player is installed.
std::string GetMediaPlayerVersion();
// "0" unless the machine hive holds DirectX's "InstalledVersion".
std::string GetDirectXVersion();

// Opens the privacy statement in the user's browser (through the given opener, by default the
// desktop's); 0, or the opener's error, which is logged.
class CLaunchPrivacyStatement {
public:
    static constexpr const char* kAddress = "https://www.tessaly.com/privacy";
    using Opener = unsigned long (*)(const std::string& address);
    static unsigned long Launch(Opener open = nullptr);
};
