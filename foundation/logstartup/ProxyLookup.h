#pragma once
#include <cstdint>
#include <string>

// The proxy choice of the HTTP client, decided once per process.
struct SProxyInfo {
    // Access types of the client's connection handle.
    static constexpr std::uint32_t kPreconfig = 0;  // the system's own proxy configuration
    static constexpr std::uint32_t kNamedProxy = 3;

    std::uint32_t m_dwAccessType = kPreconfig;
    // The proxy server ("host:port"); empty for kPreconfig.
    std::string m_strProxyName;
};

// Finds "ProxyConfiguration.xml" (through the machine-wide value "ProxyConfigFile" of
// "SOFTWARE\Tessaly", else in the common documents folder under "Tessaly") and reads the
// proxy name from its root element's "Name" attribute. Every failure leaves the system's
// proxy configuration in use; failures are logged, never shown.
class CProxyLookup {
public:
    // The process-wide record, created and filled on the first call; the same one afterwards.
    static SProxyInfo* GetProxyInfo();
    // Deletes the record; a later GetProxyInfo makes and fills a new one.
    static void FreeProxyInfo();

    static bool LoadProxyInfo(SProxyInfo& info);
    static bool FindConfigFile(std::string& path);
    static bool GetCommonDocuments(std::string& folder);
    // False when the file does not load or its root has no "Name"; the record is then unchanged.
    static bool ReadConfigFile(const std::string& path, SProxyInfo& info);
};
