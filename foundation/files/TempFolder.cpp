/*
 * Tries random names until a folder can be made, and removes the folder through XDirectory in the
 * destructor.
 */
#include "foundation/files/TempFolder.h"

#include <cstdio>

#include "foundation/files/XDirectory.h"
#include "foundation/files/XFileSys.h"
#include "platform/fs/FileSystem.h"
#include "platform/sys/Random.h"

namespace {
constexpr int kNameTries = 101;
}

CTempFolder::CTempFolder() {
    const std::string folder = GetTempFolderPath();
    if (folder.empty()) return;  // never a folder of the current one
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "vxtmp%x", plat::sys::secureRandom());
        m_path = folder + name;
        if (plat::fs::makeDirectory(m_path) == 0) return;
    }
    // The path still holds the last name tried; left in place, it would make the destructor remove
    // a folder this object did not make.
    m_path.clear();
}

CTempFolder::~CTempFolder() {
    if (m_path.empty()) return;
    XDirectory folder;
    if (folder.Open(m_path.c_str(), 0)) folder.Remove(true);
}
