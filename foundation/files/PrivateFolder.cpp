/*
 * Forwards to the platform's private-folder maker and to the process's temporary folder path.
 */
#include "foundation/files/PrivateFolder.h"

#include "foundation/files/XFileSys.h"
#include "platform/sys/TempFolders.h"

bool MakePrivateFolder(const std::string& folder) {
    return plat::sys::makePrivateFolder(folder);
}

std::string GetPrivateTempFolder() {
    return GetTempFolderPath();
}
