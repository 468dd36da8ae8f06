#pragma once
#include <string>

// Folders that only the user may enter (mode 0700), for files that others on the machine must
// neither read nor replace: a file under a fixed name in a shared folder is open to link and
// clobber attacks.

// Makes the folder when it is missing (its parent must exist) and leaves it to the user alone.
// False when afterwards it is not a real folder (a link is refused) owned by the user with
// mode 0700.
bool MakePrivateFolder(const std::string& folder);

// The process's own temporary folder (GetTempFolderPath), private to the user, with a trailing
// separator; made on demand. Empty when it cannot be made private.
std::string GetPrivateTempFolder();
