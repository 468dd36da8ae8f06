#pragma once
#include <string>

namespace plat::sys {

enum class KnownFolder {
    Documents,        // the XDG documents folder (~/Documents)
    AppData,          // $XDG_DATA_HOME
    LocalAppData,     // $XDG_DATA_HOME
    CommonAppData,    // $TESSALY_COMMON_DIR, else $XDG_DATA_HOME/common
    CommonDocuments,  // as CommonAppData
    Temp,             // $TMPDIR, else /tmp
    ProgramFolder,    // the folder of the running executable
};

// The folder as a host (UTF-8) path without a trailing '/'; empty when it cannot be
// found. With create, a missing folder is made (with its parents).
std::string knownFolder(KnownFolder folder, bool create = false);

// The file of the running executable, or of the shared object holding `address` when given: its
// real path, whatever link the program was started by or the object was loaded through.
std::string modulePath(const void* address = nullptr);

}  // namespace plat::sys
