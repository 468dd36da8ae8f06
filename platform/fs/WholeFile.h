#pragma once
#include <string>

namespace plat::fs {

// The user and group a written file is given.
struct FileOwner {
    unsigned uid = 0;
    unsigned gid = 0;
};

// Writes `text` as the whole file at the host (UTF-8) path `path`: into a fresh file made beside
// it under a hidden name of its own (O_CREAT | O_EXCL, so no link is followed), flushed to disk,
// then renamed over `path`. Whatever stood at `path` (a file, a symbolic link, a hard link shared
// with a name elsewhere) is replaced, never opened; a reader sees the old file or the new one.
// The new file gets `mode`, and `owner` when given. On failure the fresh file is removed and
// `path` is left as it was. The folder must exist. 0 or a POSIX errno.
int writeFileReplacing(const std::string& path, const std::string& text, unsigned mode,
                       const FileOwner* owner = nullptr);

}  // namespace plat::fs
