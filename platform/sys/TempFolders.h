#pragma once
#include <string>

// Where the process keeps its temporary files. Everything the suite copies, unpacks, decrypts,
// converts or spools from a user's files lies in a folder of the process's own, which no other
// user may enter, and which goes with the process: removed when it exits, and, after a crash,
// by the next start.
//
//   $TMPDIR/tessaly-<user id>/           the user's folder (0700)
//       run-<process id>-<random>/       one process's folder (0700), held by a lock while it lives
//   $TMPDIR/tessaly-<user id>-run-<process id>-<random>/
//                                        the process's folder when the user's folder is not the
//                                        user's (another user made it first) or cannot be made

namespace plat::sys {

// Makes the folder (host path) when it is missing, its parent being there, and leaves it to the
// user alone: true when afterwards it is a real folder (not a link) owned by the user, mode 0700.
bool makePrivateFolder(const std::string& folder);

// This process's temporary folder as a host path with a trailing '/', made on first use; empty
// when it cannot be made (never a folder of anyone else's). A new one is made when the
// temporary folder changed (TMPDIR) or the folder vanished. The folder is removed when the
// process exits normally.
std::string processTempFolder();

// Why the last processTempFolder did not use the user's folder, naming it and the folder used,
// or why it made none, naming the folders and the reasons; empty when the user's folder served.
std::string tempFolderNote();

// Removes this process's temporary folder with everything in it, and the user's folder when
// that is left empty. A later processTempFolder makes a new one.
void removeProcessTempFolder();

// Removes what processes of this user left behind when they ended without removing their
// temporary folders (a crash, a kill): every "run-" folder in the user's folder of the current
// temporary folder, and every stand-in beside it, whose process is gone and whose lock no
// process holds. Nothing else is touched. Gives how many folders were removed. Every program
// that makes a temporary folder calls it at its start.
int removeStaleTempFolders();

}  // namespace plat::sys
