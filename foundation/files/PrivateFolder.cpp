#include "foundation/files/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/files/XFileSys.h"

bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Created with mode 0700 in one step, so there is no moment at which others may enter.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 07777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

std::string GetPrivateTempFolder() {
    const std::string temp = GetTempFolderPath();
    if (temp.empty()) return {};
    const std::string folder = temp + "tessaly-" + std::to_string(::geteuid());
    if (!MakePrivateFolder(folder)) return {};
    return folder + "/";
}
