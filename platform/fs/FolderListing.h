#pragma once
#include <optional>
#include <string>

// Inside the file layer: looking up a name in a folder without regard to case, through the
// thread's FolderListingCache when one is held. Host (UTF-8) paths throughout.
namespace plat::fs::listing {

// The entry of the folder whose name equals `wanted` (Windows-1252) without regard to case,
// the first in name order; nullopt when none does. `folder` is the folder's path ending in
// '/' (empty for the current folder), the key of its cached listing; `folderFd` is an open
// descriptor of it, read when the listing is not known yet.
std::optional<std::string> findNoCase(const std::string& folder, int folderFd, const std::string& wanted);

// The thread made, or removed or renamed, the file or folder at `hostPath`.
void noteCreated(const std::string& hostPath);
void noteRemoved(const std::string& hostPath);

}  // namespace plat::fs::listing
