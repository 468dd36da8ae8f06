/*
 * Turns item ids into folder names below an index base and removes or rebuilds those folders.
 * Preparing and removing share one path: confinedFolder resolves the caller's path and yields
 * nothing unless it lies below the base, lockOutClients opens the login files exclusively, and
 * removeConfined deletes while those handles are held. Only a path that confinedFolder returned
 * may reach the deleting step. Preparing then creates the wheel folder and the empty files of
 * build folder 0.
 */
#include "search/build/IndexFolderPrep.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/crypto/TzfcEncoders.h"
#include "foundation/files/XDirectory.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/FolderListingCache.h"
#include "platform/sys/LastError.h"
#include "search/build/BufferedFile.h"
#include "search/indexfiles/IndexFolder.h"

namespace stdfs = std::filesystem;

namespace {

constexpr std::size_t kMaxItemFolderName = 100;

bool logging(int level) {
    const CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(level);
}

void logError(const std::string& text) {
    if (logging(3)) VXLogPPError(text.c_str());
}

// Stops at one character so that a lone "/" survives; "base//" becomes "base". confinedFolder
// relies on this, since filename() is empty for a path that ends with a separator.
std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

// The folder as it lies on disk: its parent canonical, its own name kept (so that a folder that
// is a symbolic link is seen as the link). Empty when it cannot be made or does not lie strictly
// inside the canonical base.
stdfs::path confinedFolder(const std::string& indexBase, const std::string& folder) {
    if (indexBase.empty() || folder.empty()) return {};
    std::error_code error;
    // canonical fails for a base that does not exist, so with such a base every folder is refused.
    const stdfs::path base = stdfs::canonical(stdfs::path(withoutTrailingSeparators(indexBase)), error);
    if (error || base.empty()) return {};
    const stdfs::path given(withoutTrailingSeparators(folder));
    const stdfs::path leaf = given.filename();
    if (leaf.empty() || leaf == "." || leaf == "..") return {};
    // Only the parent is resolved, and unlike the base it need not exist yet.
    const stdfs::path parent = stdfs::weakly_canonical(stdfs::absolute(given, error).parent_path(), error);
    if (error) return {};
    const stdfs::path candidate = parent / leaf;
    // Both sides are resolved, so comparing path elements is enough: with the base /idx, /idx/a
    // gives "a", /idx gives "." and /idx2 gives "../idx2", which a plain prefix test would let
    // pass.
    const stdfs::path relative = candidate.lexically_relative(base);
    if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
    return candidate;
}

// Opens every "login.mtx" of the folder's build folders with no sharing: refused while a
// search client holds one. The files stay open in `held` while the caller deletes.
bool lockOutClients(const stdfs::path& folder, std::vector<std::unique_ptr<plat::fs::File>>& held) {
    std::error_code error;
    for (stdfs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_symlink(error) || !it->is_directory(error)) continue;
        const std::string lock = (it->path() / WordIndexFolder::kLoginLockName).string();
        auto file = std::make_unique<plat::fs::File>();
        const int rc = file->open(lock, plat::fs::Access::Read, plat::fs::Share::None,
                                  plat::fs::Disposition::OpenExisting);
        if (rc == ENOENT || rc == ENOTDIR) continue;
        if (rc != 0) {
            logError("The word index folder " + folder.string() + " is in use (" + lock + ": " +
                     plat::sys::errorText(plat::sys::errorFromErrno(rc)) + "); nothing removed");
            return false;
        }
        held.push_back(std::move(file));
    }
    return true;
}

// Removes the folder (a symbolic link as a link); true when nothing is left at that path.
bool removeConfined(const stdfs::path& folder) {
    std::error_code error;
    // symlink_status does not follow a link, so a link whose target is gone still counts as
    // present and is removed.
    const stdfs::file_status status = stdfs::symlink_status(folder, error);
    if (error || !stdfs::exists(status)) return true;
    if (stdfs::is_symlink(status) || !stdfs::is_directory(status))
        return plat::fs::removeFile(folder.string()) == 0;
    XDirectory dir;
    return dir.Open(folder.string().c_str(), 0) && dir.Remove(true);
}

}  // namespace

bool IsSafeItemFolderName(const std::string& itemId) {
    if (itemId.empty() || itemId.size() > kMaxItemFolderName || itemId == "." || itemId == "..") return false;
    for (const char c : itemId) {
        // Fixed ASCII ranges keep the answer independent of the locale. Separators fail here, so
        // an id such as "a/b" cannot reach into another folder, and '#' stays reserved for hashed
        // names and building folders.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '_' || c == '.' || c == '{' || c == '}' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string ItemFolderName(const std::string& itemId) {
    if (IsSafeItemFolderName(itemId)) return itemId;
    TZFC::LSha1 sha;
    sha.Reset();
    sha.Update(itemId.data(), itemId.size());
    std::uint8_t digest[20];
    sha.Final(digest);
    return "#" + std::string(TZFC::ToHex(digest, sizeof digest));
}

bool MakeItemIndexFolder(const std::string& indexBase, const std::string& itemId, std::string& folder) {
    folder.clear();
    if (indexBase.empty()) return false;
    folder = withoutTrailingSeparators(indexBase) + "/" + ItemFolderName(itemId) + "/";
    return true;
}

bool IsInsideIndexBase(const std::string& indexBase, const std::string& folder) {
    return !confinedFolder(indexBase, folder).empty();
}

bool CCreateSearchFiles::CreateIndexFiles(const std::string& folder) {
    if (logging(0)) VXLogPPDebug("bool __cdecl CCreateSearchFiles::CreateIndexFiles(const char *)");
    // The result is not needed: an existing folder is fine, and when none could be made the first
    // file below fails to open.
    plat::fs::makeDirectory(withoutTrailingSeparators(folder));
    // Each new name is looked up without regard to case first: with the listings kept, the
    // folder is listed once instead of once per file.
    plat::fs::FolderListingCache listings;
    for (const char* name : WordIndexFolder::kNewBuildFolderFiles) {
        const std::string path = folder + name;
        CBufferedFile file;
        int err = file.Open(path, false);
        if (err == 0 && !file.Close()) err = file.GetError();
        if (err != 0) {
            logError("failed to create " + path + ", because " +
                     plat::sys::errorText(plat::sys::errorFromErrno(err)));
            // Files made so far stay; BuildItemIndex removes the whole building folder after a
            // false answer.
            return false;
        }
    }
    return true;
}

bool PrepareIndexFolder(const std::string& indexBase, const std::string& root) {
    if (!indexBase.empty()) {
        // confinedFolder can only resolve a base that exists, so it is made first; one that is
        // still missing is refused there.
        std::error_code error;
        stdfs::create_directories(stdfs::path(indexBase), error);
    }
    const stdfs::path folder = confinedFolder(indexBase, root);
    if (folder.empty()) {
        logError("PrepareIndexFolder - " + root + " does not lie inside the index base " + indexBase);
        return false;
    }
    {
        std::error_code error;
        // A link or plain file at this path is not searched for login files: removing a link
        // leaves its target untouched.
        const bool isRealFolder = stdfs::is_directory(stdfs::symlink_status(folder, error));
        // Lives only to the end of this block: the login files stay held through the removal and
        // are let go before the folder is made again.
        std::vector<std::unique_ptr<plat::fs::File>> held;
        if (isRealFolder && !lockOutClients(folder, held)) return false;
        // A failure to remove does not stop the preparation: the files are created afresh below.
        removeConfined(folder);
    }
    const std::string path = folder.string() + "/";
    XDirectory dir;
    dir.Open(path.c_str(), XDIR_CREATE | XDIR_WITHPARENTS);
    const std::string wheel = WordIndexFolder::WheelFolder(path, 0);
    // A wheel folder that is already there, as after an incomplete removal, is accepted.
    if (plat::fs::makeDirectory(withoutTrailingSeparators(wheel)) != 0 && !plat::fs::isDirectory(wheel))
        return false;
    return CCreateSearchFiles::CreateIndexFiles(WordIndexFolder::BuildFolder(path, 0));
}

bool RemoveIndexFolder(const std::string& indexBase, const std::string& root) {
    const stdfs::path folder = confinedFolder(indexBase, root);
    if (folder.empty()) {
        logError("RemoveIndexFolder - " + root + " does not lie inside the index base " + indexBase);
        return false;
    }
    std::error_code error;
    const bool isRealFolder = stdfs::is_directory(stdfs::symlink_status(folder, error));
    // Declared at function level so that the handles outlive the call to removeConfined in the
    // last line.
    std::vector<std::unique_ptr<plat::fs::File>> held;
    if (isRealFolder && !lockOutClients(folder, held)) return false;
    return removeConfined(folder);
}
