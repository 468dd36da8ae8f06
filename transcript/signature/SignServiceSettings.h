#pragma once
#include <cstdint>
#include <string>

#include "foundation/settings/KvoSettings.h"

// Where the notary service is and how the program identifies itself to it.
struct SSignService {
    std::string m_strServer;  // host name, optionally ":port"
    std::string m_strAppPath;
    std::uint32_t m_dwVendorID = 0;
    std::uint32_t m_dwAppID = 0;
    // A PEM file of authorities trusted for the service besides the system's; empty: none.
    std::string m_strCaFile;
};

// Whether the settings name a service to call: the host is neither empty nor a name under the
// reserved top-level domain "example", which no real service has (the built-in default is one).
bool IsSignServiceConfigured(const SSignService& service);

// The notary service's settings in the section "Defaults": "SignServer", "SignAppPath",
// "SignVendorID", "SignAppID" and "SignCaFile", each with a built-in default. The ids identify
// the program to the service and are never logged.
class CSignServiceSettings : public CKvoSettings {
public:
    static constexpr const char* kDefaultServer = "notary.tessaly.example";
    static constexpr const char* kDefaultAppPath = "/signatures/api/trancert.dll";
    static constexpr std::uint32_t kDefaultVendorID = 1;
    static constexpr std::uint32_t kDefaultAppID = 1;
    static constexpr int kTextRoom = 260;

    const char* GetSectionKey() override { return "Defaults"; }
    bool Load(const char* unused = nullptr) override;

    SSignService m_service;
};
