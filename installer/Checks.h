#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace plat::msi {
class Context;
}
namespace plat::task {
class Runner;
}

// The checks behind GetQRBSecurityGroup and GetSQLBrowserStatus, with the host-name source and
// the command runner passed in.
using HostNameSource = std::function<bool(std::string& name, unsigned long& error)>;
std::uint32_t SetQRBSecurityGroup(plat::msi::Context& install, const HostNameSource& hostName);
std::uint32_t SetSQLBrowserStatus(plat::msi::Context& install, plat::task::Runner& runner);

// The product and component of the earlier version's script files.
inline constexpr const char* kEarlierProductCode = "{4C1B7A52-93E0-4D6F-A8E2-5F0B3C9D7E14}";
inline constexpr const char* kScriptComponentCode = "{9E6D2F30-1A4B-4C85-B7D9-2E8F6A0C5B31}";
