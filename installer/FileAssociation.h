#pragma once
#include <string>
#include <vector>

namespace plat::msi {
class Context;
}
namespace ravloc {
class MimeApps;
}

// One file-type association: the extension's MIME type opened by the ProgId's desktop entry
// ("<ProgId>.desktop"), in the target's mimeapps.list.
class CFileAssociation {
public:
    explicit CFileAssociation(const plat::msi::Context& install);

    // "extension?ProgId?default flag?removal text"; false (with the count error logged) unless
    // there are exactly four items.
    bool ParseParameters(const std::string& parameters);
    void Install();
    void Uninstall();

    const std::string& extension() const { return m_sExt; }
    const std::string& progId() const { return m_sProgId; }
    bool setDefault() const { return m_bSetDefault; }
    bool install() const { return m_bInstall; }

private:
    bool usable() const;
    std::vector<std::string> dataFolders() const;
    std::string mimeType(bool declareWhenUnknown) const;
    bool loadMimeApps(ravloc::MimeApps& apps) const;
    bool saveMimeApps(const ravloc::MimeApps& apps) const;
    std::string desktopId() const { return m_sProgId + ".desktop"; }
    std::string mimeAppsPath() const;

    const plat::msi::Context& m_install;
    std::string m_sExt;
    std::string m_sProgId;
    bool m_bSetDefault = false;
    bool m_bInstall = true;
};
