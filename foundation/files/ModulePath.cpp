/*
 * Finds the module's file from the address of a function compiled into it.
 */
#include "foundation/files/ModulePath.h"

#include "platform/fs/FileSystem.h"
#include "platform/sys/KnownFolders.h"

std::string GetModuleFilePath() {
    return plat::fs::fromHost(plat::sys::modulePath(reinterpret_cast<const void*>(&GetModuleFilePath)));
}
