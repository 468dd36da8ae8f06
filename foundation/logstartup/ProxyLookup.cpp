/*
 * Finds an XML configuration file, reads a proxy name from its root element and keeps the result
 * for the whole process. The first GetProxyInfo call runs the search and the parse; later calls
 * return the same object until FreeProxyInfo drops it. The path in the registry is tried before
 * the common documents folder. Failures are logged or passed up as false, and the cached object
 * then keeps its default values.
 */
#include "foundation/logstartup/ProxyLookup.h"

#include <memory>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/xml/XMLDoc.h"
#include "foundation/xml/XmlNode.h"
#include "platform/fs/FileSystem.h"
#include "platform/reg/Registry.h"
#include "platform/sys/KnownFolders.h"

namespace {

const char* const kSource = "ProxyLookup";
constexpr std::uint32_t kRegistryBufferBytes = 512;

std::unique_ptr<SProxyInfo> g_proxyInfo;

// A macro, so that the line and function recorded are those of the place that logs.
#define PROXY_LOCATION(text) WithLogLocation((text), kSource, __LINE__, __PRETTY_FUNCTION__)

std::string Trimmed(const std::string& text) {
    const char* const blanks = " \t\r\n\f\v";
    const std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    // Both ends are inclusive, hence the + 1: for " ab " first is 1 and last is 2, giving length
    // 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The "ProxyConfigFile" text of the machine-wide "SOFTWARE\Tessaly" key; empty when absent.
std::string RegistryConfigPath() {
    plat::reg::Key key;
    if (plat::reg::Key::root(plat::reg::Hive::LocalMachine)
            .open("SOFTWARE\\Tessaly", plat::reg::kRead, key) != plat::reg::kSuccess)
        return {};
    char buffer[kRegistryBufferBytes] = "";
    std::uint32_t size = sizeof buffer;
    std::uint32_t type = 0;
    const plat::reg::Status status = key.queryValue("ProxyConfigFile", &type, buffer, &size);
    key.close();
    // Both string types are accepted, but an expandable one is returned as stored, with its
    // variables not replaced.
    if (status != plat::reg::kSuccess ||
        (type != plat::reg::kTypeString && type != plat::reg::kTypeExpandString))
        return {};
    // Registry strings may be stored without a terminator, so the last byte is forced to zero
    // before the buffer is read as a C string.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

}  // namespace

SProxyInfo* CProxyLookup::GetProxyInfo() {
    if (!g_proxyInfo) {
        g_proxyInfo = std::make_unique<SProxyInfo>();
        // The result is ignored on purpose of caching: a failed load is kept too and is not
        // retried until FreeProxyInfo. Callers get a non-null pointer either way.
        LoadProxyInfo(*g_proxyInfo);
    }
    return g_proxyInfo.get();
}

void CProxyLookup::FreeProxyInfo() {
    // Pointers handed out earlier by GetProxyInfo dangle after this; the next call there loads the
    // file afresh.
    g_proxyInfo.reset();
}

bool CProxyLookup::LoadProxyInfo(SProxyInfo& info) {
    std::string path;
    return FindConfigFile(path) && ReadConfigFile(path, info);
}

bool CProxyLookup::FindConfigFile(std::string& path) {
    const std::string registryPath = RegistryConfigPath();
    // A registry path whose file does not exist is passed over, and the search goes on to the
    // documents folder.
    if (!registryPath.empty() && plat::fs::exists(registryPath)) {
        path = registryPath;
        VXLogPPInfo(("Config file found via registry at " + path).c_str());
        return true;
    }

    std::string folder;
    if (GetCommonDocuments(folder)) {
        std::string candidate = folder;
        // The empty test must come first, as back() on an empty string is undefined. "/docs" gains
        // a slash, "/docs/" does not.
        if (!candidate.empty() && candidate.back() != '/' && candidate.back() != '\\') candidate += '/';
        candidate += "Tessaly/ProxyConfiguration.xml";
        if (plat::fs::exists(candidate)) {
            path = candidate;
            VXLogPPInfo(("Config file found at " + path).c_str());
            return true;
        }
    }
    VXLogPPInfo("Config file not found.");
    return false;
}

bool CProxyLookup::GetCommonDocuments(std::string& folder) {
    const std::string host = plat::sys::knownFolder(plat::sys::KnownFolder::CommonDocuments, true);
    if (host.empty()) {
        VXLogPPError(PROXY_LOCATION("Failed to get the common documents folder").c_str());
        return false;
    }
    folder = plat::fs::fromHost(host);
    return true;
}

bool CProxyLookup::ReadConfigFile(const std::string& path, SProxyInfo& info) {
    try {
        XMLDoc doc(3, true);
        if (!doc.Load(path, true)) {
            VXLogPPError(PROXY_LOCATION("Unable to load xml document: " + path).c_str());
            return false;
        }
        // A document without a root, or a root without "Name", throws here.
        const CXmlNode root(doc.GetDocumentElement());
        // Everything that can throw while reading the document comes before info is changed, so a
        // missing root or attribute leaves it as it was.
        const std::string name = Trimmed(root.GetAttribute("Name").value());
        info.m_strProxyName = name;
        // A "Name" of blanks only is trimmed to empty and so selects kPreconfig, as an empty one
        // does.
        info.m_dwAccessType = name.empty() ? SProxyInfo::kPreconfig : SProxyInfo::kNamedProxy;
        VXLogPPInfo("Proxy in use");
        return true;
    } catch (CVXException* e) {
        LogVXException(e, kSource, __LINE__);
    } catch (CException* e) {
        LogMFCException(e, kSource, __LINE__);
    } catch (...) {
        LogUnknownException(kSource, __LINE__);
    }
    return false;
}
