#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat::msi {
struct Target;
}

// Root's work in another user's folders. Checked by path and then done by path, it follows
// whatever link the user swaps in between, out to anything root may write; done as the folder's
// owner, a link leads only where that user could write anyway.

// The user a folder belongs to, as a process acting for them takes it: the uid, the primary
// group and the groups of the password and group databases (for a uid without an entry, the
// folder's own group alone).
struct FolderOwner {
    std::string folder;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// The owner of `folder` (its links followed) when this process runs as root and the folder
// belongs to another user; nothing for a caller who is not root, a folder of root's, or one that
// does not exist.
std::optional<FolderOwner> OtherOwner(const std::string& folder);
// The first of the target's home, config and data folders that belongs to another user than
// root, as OtherOwner gives it.
std::optional<FolderOwner> TargetOwner(const plat::msi::Target& target);

// Runs `work` in a child process that takes the owner's groups, gid and uid before it does
// anything else (and the owner's temporary folder when root's is closed to them), and waits for
// it; without an owner `work` runs here. What the work logs, reports and shows reaches the
// installation as if it ran here; `answer`, when given, receives the text the work sets. The
// work's result, or nothing when the child could not take the owner's identity or ended
// without finishing (reported, nothing done after that).
std::optional<std::uint32_t> RunAs(const std::optional<FolderOwner>& owner,
                                   const std::function<std::uint32_t(std::string& answer)>& work,
                                   std::string* answer = nullptr);
