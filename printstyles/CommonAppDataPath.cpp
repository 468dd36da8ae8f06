/*
 * Forwards the request to the foundation library's lookup of the common application-data folder.
 */
#include "printstyles/CommonAppDataPath.h"

#include "foundation/files/StdFolders.h"

std::string GetCommonAppDataPath() {
    return GetCommonAppDataFolder();
}
