#include "installer/FileAssociation.h"

#include <algorithm>

#include "installer/CustomAction.h"
#include "installer/Freedesktop.h"
#include "installer/RavlocApi.h"
#include "platform/msi/Context.h"

namespace {

const char* const kUnit = "FileAssoc";
constexpr unsigned long kInvalidName = 123;  // the file name or syntax is not valid

// Names that end up in file names and in mimeapps.list lines: none may leave its folder or
// start a new key, list item or group.
bool safeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == ';' || c == '=' || c == '[' || c == ']') return false;
    return true;
}

bool containsNoCase(const std::vector<std::string>& list, const std::string& item) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return EqualsNoCase(x, item); });
}

}  // namespace

CFileAssociation::CFileAssociation(const plat::msi::Context& install) : m_install(install) {}

bool CFileAssociation::ParseParameters(const std::string& parameters) {
    LogInstallMessageF("File Association Params = %s", parameters.c_str());
    const auto items = SplitParameters(parameters);
    if (items.size() != 4) {
        LogInstallMessageF("TZ_ERROR: Incorrect number of parameters, %d expected, %d extracted.", 4,
                           static_cast<int>(items.size()));
        return false;
    }
    m_sExt = items[0][0] == '.' ? items[0] : "." + items[0];
    m_sProgId = items[1];
    m_bSetDefault = items[2] != "0";
    m_bInstall = !EqualsNoCase(items[3], "Remove=ALL");
    LogInstallMessageF("sExt = %s", m_sExt.c_str());
    LogInstallMessageF("sProgId = %s", m_sProgId.c_str());
    LogInstallMessageF("bSetDefault = %s", m_bSetDefault ? "true" : "false");
    LogInstallMessageF("bInstall = %s", m_bInstall ? "true" : "false");
    return true;
}

std::string CFileAssociation::mimeAppsPath() const {
    return m_install.target().configHome + "/mimeapps.list";
}

// The type the target's MIME database gives the extension, else the one declared for the ProgId.
std::string CFileAssociation::mimeType(bool declareWhenUnknown) const {
    const auto& target = m_install.target();
    std::vector<std::string> folders{target.dataHome};
    folders.insert(folders.end(), target.dataDirs.begin(), target.dataDirs.end());
    std::string type = ravloc::mimeTypeForExtension(folders, m_sExt);
    if (!type.empty()) return type;
    type = ravloc::declaredMimeType(m_sProgId);
    if (declareWhenUnknown && !ravloc::declareMimeType(target.dataHome, m_sProgId, m_sExt, type)) {
        TZ_LOG_ERROR(kUnit, LastErrorFromErrno());
        return {};
    }
    return type;
}

void CFileAssociation::Install() {
    if (!safeName(m_sExt) || !safeName(m_sProgId)) {
        TZ_LOG_ERROR(kUnit, kInvalidName);
        return;
    }
    const std::string type = mimeType(true);
    if (type.empty()) return;
    ravloc::MimeApps apps;
    if (!apps.load(mimeAppsPath())) {
        TZ_LOG_ERROR(kUnit, LastErrorFromErrno());
        return;
    }
    const auto defaults = apps.entries(ravloc::kDefaultApplications, type);
    const std::string previous = defaults.empty() ? std::string() : defaults.front();
    if (m_bSetDefault || previous.empty()) apps.setEntries(ravloc::kDefaultApplications, type, {desktopId()});
    // The Open-with list keeps the earlier default beside ours.
    auto added = apps.entries(ravloc::kAddedAssociations, type);
    if (!containsNoCase(added, desktopId())) added.push_back(desktopId());
    if (!previous.empty() && !containsNoCase(added, previous)) added.push_back(previous);
    apps.setEntries(ravloc::kAddedAssociations, type, added);
    if (!apps.save(mimeAppsPath())) TZ_LOG_ERROR(kUnit, LastErrorFromErrno());
}

void CFileAssociation::Uninstall() {
    if (!safeName(m_sExt) || !safeName(m_sProgId)) {
        TZ_LOG_ERROR(kUnit, kInvalidName);
        return;
    }
    const std::string type = mimeType(false);
    ravloc::MimeApps apps;
    if (!apps.load(mimeAppsPath())) {
        TZ_LOG_ERROR(kUnit, LastErrorFromErrno());
        return;
    }
    auto added = apps.entries(ravloc::kAddedAssociations, type);
    if (added.empty()) {
        TZ_LOG_ERROR(kUnit, 2);
        return;
    }
    added.erase(std::remove_if(added.begin(), added.end(),
                               [&](const std::string& id) { return EqualsNoCase(id, desktopId()); }),
                added.end());
    apps.setEntries(ravloc::kAddedAssociations, type, added);
    // Only our own default is replaced: a program the user chose stays the default.
    const auto defaults = apps.entries(ravloc::kDefaultApplications, type);
    if (!defaults.empty() && EqualsNoCase(defaults.front(), desktopId())) {
        if (added.empty())
            LogInstallMessageF("Failed to find a progid to set as default for file type %s", m_sExt.c_str());
        apps.setEntries(ravloc::kDefaultApplications, type,
                        added.empty() ? std::vector<std::string>{} : std::vector<std::string>{added.front()});
    }
    if (!apps.save(mimeAppsPath())) TZ_LOG_ERROR(kUnit, LastErrorFromErrno());
}

std::uint32_t InstallFileAssociation(plat::msi::Context* install) {
    SetInstallHandle(install);
    LogInstallMessageF("> %s()", __func__);
    const std::string parameters = GetInstallProperty("CustomActionData");
    LogInstallMessageF("Parameters: %s", parameters.c_str());
    CFileAssociation association(*install);
    if (association.ParseParameters(parameters)) {
        if (association.install())
            association.Install();
        else
            association.Uninstall();
    }
    LogInstallMessageF("< %s()", __func__);
    return 0;
}
