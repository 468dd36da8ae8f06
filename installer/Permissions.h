#pragma once
#include <cstdint>
#include <string>

// Opens a folder tree to every user: its group becomes the all-users group (a setting, "users")
// with read, write and delete rights (rw, X on folders, setgid folders, defaults inherited by new
// files), nothing world-writable, and optionally rwX for a further group as an ACL entry.
// 0 or the Windows error code of the failing step.
std::uint32_t ApplyACLsToDirectory(const std::string& folder, const std::string& group);

// Opens the machine settings to every user: the key below HKEY_LOCAL_MACHINE must exist; the
// hive's file, its "-wal" and "-shm" files and its folder get the all-users group read-write.
std::uint32_t SetKeySecurity(const std::string& keyPath);
