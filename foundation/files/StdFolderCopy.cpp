/*
 * Walks a folder tree recursively to copy it, to count what a copy would take, or to delete it.
 * CopyFolder and CountFiles share CopyTree, so the same link and exclusion rules hold for both;
 * CopyEntryFile then decides for one file whether it is copied and whether its source may go.
 * Paths are built by plain concatenation, which is why the roots must end with a separator. The
 * resolved source root is worked out once and handed down the recursion.
 */
#include "foundation/files/StdFolderCopy.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// New path parts go on in the style of the folder: one ending in '\' gets '\', anything else gets
// '/'.
char separatorOf(const std::string& folder) {
    return !folder.empty() && isSeparator(folder.back()) ? folder.back() : '/';
}

// Stops at one character, so the root "/" does not become an empty path.
std::string withoutSeparator(std::string folder) {
    while (folder.size() > 1 && isSeparator(folder.back())) folder.pop_back();
    return folder;
}

void ensureFolder(const std::string& folder) {
    const std::string path = withoutSeparator(folder);
    if (!plat::fs::isDirectory(path) && plat::fs::makeDirectory(path) != 0)
        VXLogPPDebug(KVO_LOG_LOCATION("Failed to create folder: " + folder).c_str());
}

// The extension with its dot, or null for a name without one.
const char* extensionOf(const std::string& name) {
    // The result points into the name and is valid only while that string lives unchanged.
    // "a.tar.gz" gives ".gz".
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? nullptr : name.c_str() + dot;
}

// The host path of a name with every link resolved; nullopt when it leads nowhere.
std::optional<std::filesystem::path> resolvedPath(const std::string& name) {
    const std::optional<std::string> host = plat::fs::hostPath(name);
    if (!host) return std::nullopt;
    std::error_code error;
    // canonical needs an existing path, so a dangling link comes back as an error; the overload
    // with an error code reports it without throwing.
    std::filesystem::path path = std::filesystem::canonical(*host, error);
    if (error) return std::nullopt;
    return path;
}

// Compares whole path elements, not text: "/data/src2" is not below "/data/src", because the
// mismatch at "src" leaves part of the root unmatched. A path equal to the root fails as well,
// since nothing of it is left over.
bool isStrictlyBelow(const std::filesystem::path& path, const std::filesystem::path& root) {
    const auto [rootEnd, pathPart] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end() && pathPart != path.end() && !pathPart->empty();
}

// Whether a symbolic link names a file (not a folder) inside the copied tree. Links to
// folders are never followed: one that points at a parent would make the copy endless.
bool isLinkToFileInside(const std::string& link, const std::string& resolvedRoot) {
    const std::optional<std::filesystem::path> target = resolvedPath(link);
    std::error_code error;
    // The empty root has to be ruled out: it has no elements, so every target would count as below
    // it.
    return !resolvedRoot.empty() && target && std::filesystem::is_regular_file(*target, error) &&
           isStrictlyBelow(*target, resolvedRoot);
}

// Whether two files hold the same bytes.
bool sameContent(const std::string& a, const std::string& b) {
    // A file that cannot be opened or read counts as different, which makes CopyEntryFile keep the
    // source.
    plat::fs::File first, second;
    if (first.open(a, plat::fs::Access::Read, plat::fs::Share::Read, plat::fs::Disposition::OpenExisting) !=
            0 ||
        second.open(b, plat::fs::Access::Read, plat::fs::Share::Read, plat::fs::Disposition::OpenExisting) !=
            0)
        return false;
    std::vector<char> bufferA(65536), bufferB(65536);
    for (;;) {
        std::size_t gotA = 0, gotB = 0;
        if (first.read(bufferA.data(), bufferA.size(), gotA) != 0 ||
            second.read(bufferB.data(), bufferB.size(), gotB) != 0 || gotA != gotB)
            return false;
        // The counts are equal here, so zero means that both files ended together; two empty files
        // are the same.
        if (gotA == 0) return true;
        if (!std::equal(bufferA.begin(), bufferA.begin() + static_cast<long>(gotA), bufferB.begin()))
            return false;
    }
}

}  // namespace

CStdFolderCopy::CStdFolderCopy(bool overwrite, bool onlyNewer, bool deleteSource,
                               StdFolderCopyCallback callback, void* owner)
    : m_owner(owner),
      m_callback(callback),
      m_overwrite(overwrite),
      m_onlyNewer(onlyNewer),
      m_deleteSource(deleteSource) {}

bool CStdFolderCopy::ExcludeFolder(const char* name) {
    const std::string folder = name ? name : "";
    return folder == "." || folder == "..";
}

bool CStdFolderCopy::ExcludeFile(const char*) {
    return false;
}

bool CStdFolderCopy::ForceCopy(const char*) {
    return false;
}

// Fails on an existing target, so CopyEntryFile removes an old one before the call.
bool CStdFolderCopy::CopyOneFile(const char* source, const char* target) {
    return plat::fs::copyFile(source, target, true) == 0;
}

bool CStdFolderCopy::CopyFolder(std::string& sourceRoot, std::string& relativeFolder,
                                std::string& targetRoot) {
    // When the root cannot be resolved, the bound stays empty and every link in the tree is
    // skipped.
    const std::optional<std::filesystem::path> root = resolvedPath(sourceRoot);
    return CopyTree(sourceRoot, relativeFolder, targetRoot, root ? root->string() : std::string());
}

int CStdFolderCopy::CountFiles(const std::string& sourceRoot, const std::string& relativeFolder) {
    const std::optional<std::filesystem::path> root = resolvedPath(sourceRoot);
    int count = 0;
    // The counting walk makes and copies nothing, so an empty target root will do.
    CopyTree(sourceRoot, relativeFolder, std::string(), root ? root->string() : std::string(), &count);
    return count;
}

// The result turns false only for a file that failed to copy, here or deeper down; a folder that
// cannot be listed gives true.
bool CStdFolderCopy::CopyTree(const std::string& sourceRoot, const std::string& relativeFolder,
                              const std::string& targetRoot, const std::string& resolvedRoot, int* count) {
    if (!count) {
        // Folders are made before the listing, so empty ones are copied too. The root comes first
        // because the relative folder lies in it.
        ensureFolder(targetRoot);
        if (!relativeFolder.empty()) ensureFolder(targetRoot + relativeFolder);
    }
    std::vector<plat::fs::DirEntry> entries;
    if (plat::fs::listDirectory(sourceRoot + relativeFolder, "*.*", entries) != 0) return true;
    bool allCopied = true;
    for (const auto& entry : entries) {
        const std::string source = sourceRoot + relativeFolder + entry.name;
        // This test must stay ahead of the folder test: a link to a folder is dropped here and so
        // never entered.
        if (entry.status.isLink && !isLinkToFileInside(source, resolvedRoot)) {
            if (count) continue;
            VXLogPPWarn(
                KVO_LOG_LOCATION("Skipped " + source + ": a link that names no file inside the copied folder")
                    .c_str());
            continue;
        }
        if (entry.status.isDirectory) {
            if (ExcludeFolder(entry.name.c_str())) continue;
            // With relativeFolder "a/" and an entry "b" this gives "a/b/", ready for the next name
            // to be appended.
            const std::string sub = relativeFolder + entry.name + separatorOf(sourceRoot);
            // A failure below is remembered, but the walk goes on with the remaining entries.
            if (!CopyTree(sourceRoot, sub, targetRoot, resolvedRoot, count)) allCopied = false;
        } else if (count && !ExcludeFile(extensionOf(entry.name))) {
            ++*count;
        } else if (!ExcludeFile(extensionOf(entry.name))) {
            // Empty files are copied like any other: they often mark state by their name. A
            // link to a file inside is copied as the file it names.
            if (!CopyEntryFile(source, targetRoot + relativeFolder + entry.name, entry.name))
                allCopied = false;
        }
    }
    return allCopied;
}

// Copies one file when the rules ask for it. With delete-source, the source goes only when
// the target holds the same bytes, so a failed copy never loses the file.
bool CStdFolderCopy::CopyEntryFile(const std::string& source, const std::string& target,
                                   const std::string& name) {
    const bool targetExists = plat::fs::exists(target);
    // A missing target is always copied. An existing one needs the overwrite setting, the
    // ForceCopy hook or the newer rule below.
    bool copy = !targetExists || m_overwrite || ForceCopy(name.c_str());
    if (!copy && m_onlyNewer) {
        XFileStatus from, to;
        // With a source m_mtime of 150, a target with m_mtime 100 and m_ctime 100 is replaced. A
        // target with m_mtime 120 and m_ctime 100 is kept although the source is newer, because
        // its m_mtime lies after its m_ctime. A status that cannot be read also keeps the target.
        copy = GetFileStatus(source.c_str(), from) && GetFileStatus(target.c_str(), to) && to.m_ctime != 0 &&
               from.m_mtime > to.m_mtime && to.m_mtime <= to.m_ctime;
    }
    bool copied = false;
    if (copy) {
        if (targetExists) {
            SetFileNormal(target.c_str());
            plat::fs::removeFile(target);
        }
        if (m_callback) m_callback(source.c_str(), 0, m_owner);
        copied = CopyOneFile(source.c_str(), target.c_str());
        // The 100 follows a failed copy as well: it marks the end of the attempt, not its success.
        if (m_callback) m_callback(source.c_str(), 100, m_owner);
        if (!copied) VXLogPPError(KVO_LOG_LOCATION("Failed to copy " + source + " to " + target).c_str());
    }
    if (m_deleteSource) {
        // A file the rules left uncopied can lose its source too, provided the target already
        // there holds the same bytes.
        if ((copied || !copy) && sameContent(source, target)) {
            SetFileNormal(source.c_str());
            plat::fs::removeFile(source);
        } else {
            VXLogPPWarn(
                KVO_LOG_LOCATION("Kept source file, its copy is missing or differs: " + source).c_str());
        }
    }
    // A file skipped by the rules counts as done, and a source that was kept does not make the
    // result false.
    return copied || !copy;
}

// Works depth first, since a folder can be removed only once it is empty. A subfolder that a
// subclass excludes stays, and so its parents stay too, each with a logged warning. The folder
// must end with a separator.
void CStdFolderCopy::DeleteFolder(std::string& folder) {
    std::vector<plat::fs::DirEntry> entries;
    plat::fs::listDirectory(folder, "*.*", entries);
    for (const auto& entry : entries) {
        // A linked folder is removed as a link: what it points to is not ours.
        if (entry.status.isDirectory && !entry.status.isLink) {
            if (ExcludeFolder(entry.name.c_str())) continue;
            std::string sub = folder + entry.name + separatorOf(folder);
            DeleteFolder(sub);
        } else {
            const std::string path = folder + entry.name;
            // A link's attributes are left alone, because the change could land on the file it
            // names.
            if (!entry.status.isLink) SetFileNormal(path.c_str());
            plat::fs::removeFile(path);
        }
    }
    const std::string path = withoutSeparator(folder);
    if (plat::fs::removeDirectory(path) != 0) VXLogPPWarnF("Failed to delete folder %s", path.c_str());
}
