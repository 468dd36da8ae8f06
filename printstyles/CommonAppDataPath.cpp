#include "printstyles/CommonAppDataPath.h"

#include "foundation/StdFolders.h"

std::string GetCommonAppDataPath() {
    return GetCommonAppDataFolder();
}
