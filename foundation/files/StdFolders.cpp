#include "foundation/files/StdFolders.h"

#include "platform/fs/FileSystem.h"
#include "platform/sys/KnownFolders.h"

namespace {

struct StandardFolders {
    std::string documents;
    std::string commonDocuments;
    std::string commonAppData;
    std::string localAppData;
};

std::string withSeparator(const std::string& hostFolder) {
    if (hostFolder.empty()) return {};
    return plat::fs::fromHost(hostFolder.back() == '/' ? hostFolder : hostFolder + "/");
}

const StandardFolders& standardFolders() {
    using plat::sys::KnownFolder;
    static const StandardFolders folders{
        withSeparator(plat::sys::knownFolder(KnownFolder::Documents)),
        withSeparator(plat::sys::knownFolder(KnownFolder::CommonDocuments, true)),
        withSeparator(plat::sys::knownFolder(KnownFolder::CommonAppData, true)),
        withSeparator(plat::sys::knownFolder(KnownFolder::LocalAppData))};
    return folders;
}

}  // namespace

const std::string& GetMyDocumentsFolder() {
    return standardFolders().documents;
}

const std::string& GetCommonDocumentsFolder() {
    return standardFolders().commonDocuments;
}

const std::string& GetCommonAppDataFolder() {
    return standardFolders().commonAppData;
}

const std::string& GetLocalAppDataFolder() {
    return standardFolders().localAppData;
}
