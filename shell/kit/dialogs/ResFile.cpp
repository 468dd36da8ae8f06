/*
 * Copies an embedded resource into a file and keeps track of at most one temporary copy.
 * CreateTempFile records the new path in m_strPath once Extract has filled the file; the next call
 * or the destructor deletes it, while a path passed straight to Extract stays the caller's.
 */
#include "shell/kit/dialogs/ResFile.h"

#include <fstream>
#include <optional>

#include "foundation/files/PrivateFolder.h"
#include "foundation/files/XFileSys.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/Resources.h"

CResFile::CResFile(unsigned short resourceId) : m_nResourceId(resourceId) {}

CResFile::~CResFile() {
    if (!m_strPath.empty()) plat::fs::removeFile(m_strPath);
}

bool CResFile::Extract(const std::string& path) {
    const std::optional<std::string> bytes = plat::ui::res::loadBinary("BINFILE", m_nResourceId);
    if (!bytes) return false;
    // Opened after the resource is loaded, because trunc would empty an existing file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    out.close();
    return static_cast<bool>(out);
}

std::string CResFile::CreateTempFile() {
    if (!m_strPath.empty()) plat::fs::removeFile(m_strPath);
    m_strPath.clear();
    const std::string folder = GetPrivateTempFolder();
    if (folder.empty()) return m_strPath;
    std::string name;
    if (!CreateUniqueTempFile("ppt", folder.c_str(), name, nullptr)) return m_strPath;
    if (!Extract(name)) {
        // m_strPath is still empty here, so the destructor would not remove a partly written file.
        plat::fs::removeFile(name);
        return m_strPath;
    }
    m_strPath = name;
    return m_strPath;
}
