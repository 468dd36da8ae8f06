/*
 * Hands out references to folder names kept in one process-wide store. Each getter goes through
 * standardFolders, which fills the store under the mutex while g_loaded is false. ResetStdFolders
 * only clears that flag, so the old names stay in place until the next getter overwrites the same
 * strings.
 */
#include "foundation/files/StdFolders.h"

#include <mutex>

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
    // Without this test an empty name would become "/", the root folder.
    if (hostFolder.empty()) return {};
    return plat::fs::fromHost(hostFolder.back() == '/' ? hostFolder : hostFolder + "/");
}

// Read on first use and again after ResetStdFolders; the strings stay the same objects, so the
// references handed out stay valid.
StandardFolders& folderStore() {
    // Being local to the function, the store is built on first use, even when a getter runs during
    // static initialisation.
    static StandardFolders folders;
    return folders;
}
std::mutex& folderMutex() {
    static std::mutex mutex;
    return mutex;
}
bool g_loaded = false;

const StandardFolders& standardFolders() {
    using plat::sys::KnownFolder;
    const std::lock_guard<std::mutex> lock(folderMutex());
    StandardFolders& folders = folderStore();
    if (!g_loaded) {
        folders.documents = withSeparator(plat::sys::knownFolder(KnownFolder::Documents));
        folders.commonDocuments = withSeparator(plat::sys::knownFolder(KnownFolder::CommonDocuments, true));
        folders.commonAppData = withSeparator(plat::sys::knownFolder(KnownFolder::CommonAppData, true));
        folders.localAppData = withSeparator(plat::sys::knownFolder(KnownFolder::LocalAppData));
        // Set last, so a lookup that throws is tried again by the next call. A folder the host
        // could not give stays empty until a reset.
        g_loaded = true;
    }
    // The lock covers the filling, not the caller's later reads: no reload may happen while other
    // threads read the strings.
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

void ResetStdFolders() {
    const std::lock_guard<std::mutex> lock(folderMutex());
    g_loaded = false;
}
