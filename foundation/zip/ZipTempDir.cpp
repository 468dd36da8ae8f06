#include "foundation/zip/ZipTempDir.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/files/TempFolder.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/FolderListingCache.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"

namespace {

// The mode open(O_CREAT, 0666) gives a new file under the process's umask, read from the
// process's status (changing the umask to read it would race with other threads' files).
mode_t NewFileMode() {
    static const mode_t mode = [] {
        mode_t mask = 022;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            unsigned value = 0;
            while (std::fgets(line, sizeof line, status) != nullptr) {
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    mask = static_cast<mode_t>(value & 0777);
                    break;
                }
            }
            std::fclose(status);
        }
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// The parts of an entry name that stays inside the extraction folder; false for a name
// that could leave it or cannot be a file: empty, a root, a drive or any ':', a ".." part,
// an empty part (which includes folder entries ending in a separator) or a zero byte.
bool safeNameParts(const std::string& name, std::vector<std::string>& parts) {
    parts.clear();
    if (name.empty() || name.find(':') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    std::string part;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (part.empty() || part == "..") return false;
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(name[i]);
        }
    }
    return true;
}

// The name as a file name on a case-insensitive file system with either separator.
std::string fileIdentity(const std::string& name) {
    std::string identity = plat::text::toUpper(name);
    for (char& c : identity) {
        if (c == '\\') c = '/';
    }
    return identity;
}

// Logs a refused entry. The name comes from the file: it is passed as text, never as a
// format, and control characters and quotes are written as \xNN so that it stays on its
// own line and cannot pose as another entry.
void logRefusedName(const std::string& name, const char* reason) {
    static const char digits[] = "0123456789ABCDEF";
    std::string line = "GetZipFileTemp refused entry \"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"') {
            line += "\\x";
            line += digits[byte >> 4];
            line += digits[byte & 0xF];
        } else {
            line += c;
        }
    }
    line += "\": ";
    line += reason;
    VXLogPPWarn(line.c_str());
}

// Renames a file onto a name that must not exist yet (an existing file is never replaced).
bool moveIntoPlace(const std::string& hostFrom, const std::string& hostTo) {
    if (::renameat2(AT_FDCWD, hostFrom.c_str(), AT_FDCWD, hostTo.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st;
    if (::lstat(hostTo.c_str(), &st) == 0) return false;
    return ::rename(hostFrom.c_str(), hostTo.c_str()) == 0;
}

// Copies the open entry into the file; false when anything fails or the data is damaged.
bool copyEntry(ZlibEngineEx& engine, ZipArchive* archive, int fd, std::vector<char>& buffer) {
    for (;;) {
        const int read = engine.ReadEntry(buffer.data(), static_cast<int>(buffer.size()), archive);
        if (read < 0) return false;
        if (read == 0) return true;
        for (int done = 0; done < read;) {
            const ssize_t n = ::write(fd, buffer.data() + done, static_cast<std::size_t>(read - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<int>(n);
        }
    }
}

}  // namespace

CZipTempDir::CZipTempDir(ZlibEngineEx* engine, ZipArchive* archive)
    : m_pEngine(engine), m_pArchive(archive) {}

CZipTempDir::~CZipTempDir() = default;

std::string CZipTempDir::GetTempDir() {
    if (!m_strTempDir.empty()) return m_strTempDir;
    auto folder = std::make_unique<CTempFolder>();
    if (!plat::fs::isDirectory(folder->GetPath())) return {};
    m_pFolder = std::move(folder);
    m_strTempDir = m_pFolder->GetPath();
    if (m_strTempDir.back() != '/' && m_strTempDir.back() != '\\') m_strTempDir.push_back('/');
    return m_strTempDir;
}

bool CZipTempDir::GetZipFileTemp(int index, std::string& outPath) {
    const std::uint32_t blockSize = ZlibEngineEx::ReadBlockSizeNow();
    VXLogPPDebugF("GetZipFileTemp BlockSize: %u", blockSize);
    if (!m_pEngine || !m_pArchive) return false;
    const char* storedName = m_pEngine->GetEntryName(m_pArchive, index);
    if (!storedName) return false;
    std::vector<std::string> parts;
    if (!safeNameParts(storedName, parts)) {
        logRefusedName(storedName, "not a file name inside the extraction folder");
        return false;
    }
    // Two entries that would land on one file make the archive ambiguous.
    if (!m_bIdentitiesKnown) {
        std::set<std::string> seen;
        for (int other = 0; other < m_pEngine->GetEntryCount(m_pArchive); ++other) {
            std::string identity = fileIdentity(m_pEngine->GetEntryName(m_pArchive, other));
            if (!seen.insert(identity).second) m_sharedIdentities.insert(std::move(identity));
        }
        m_bIdentitiesKnown = true;
    }
    if (m_sharedIdentities.count(fileIdentity(storedName))) {
        logRefusedName(storedName, "another entry has the same name in a different letter case");
        return false;
    }
    const std::string folder = GetTempDir();
    if (folder.empty()) return false;

    std::string target = folder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        target += parts[i];
        const int made = plat::fs::makeDirectory(target);
        if ((made != 0 && made != EEXIST) || !plat::fs::isDirectory(target)) return false;
        target += '/';
    }
    const std::string targetFolder = target;
    target += parts.back();
    if (m_extracted.count(index) && plat::fs::exists(target)) {
        outPath = target;
        return true;
    }

    std::vector<char> buffer(blockSize);
    // A member that would inflate far beyond its stored bytes, or more than the folder and the
    // limit allow, is refused before anything is written.
    if (!m_guard) m_guard.emplace();
    if (!m_guard->MemberFits(*m_pEngine, m_pArchive, index) ||
        !m_guard->Reserve(m_pEngine->GetEntrySize(m_pArchive, index), targetFolder))
        return false;

    // Extract beside the target and move into place only when the data checked out. The
    // folder is this object's own and the name a new one, so both steps go to the host's
    // calls directly: looking the new names up without regard to case would list the folder
    // twice per entry, which for an exhibit of thousands of pages costs more than the data.
    std::optional<std::string> hostFolder = plat::fs::hostPath(targetFolder);
    if (!hostFolder || hostFolder->empty()) return false;
    if (hostFolder->back() != '/') hostFolder->push_back('/');
    const std::string hostTarget = *hostFolder + plat::text::cp1252ToUtf8(parts.back());
    std::string partial = *hostFolder + "~zxXXXXXX";
    const int fd = ::mkstemp(partial.data());
    if (fd < 0) return false;
    // The member gets the mode of any new file, not mkstemp's 0600: a copy keeps the mode, and
    // a member saved to the user's folder (a document's native file) must read like his other
    // files. The folder itself stays private.
    ::fchmod(fd, NewFileMode());
    bool ok = false;
    if (m_pEngine->OpenEntry(m_pArchive, index)) {
        ok = copyEntry(*m_pEngine, m_pArchive, fd, buffer);
        m_pEngine->CloseEntry(m_pArchive);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok || !moveIntoPlace(partial, hostTarget)) {
        ::unlink(partial.c_str());
        return false;
    }
    m_extracted.insert(index);
    outPath = target;
    return true;
}

namespace {

bool listed(const char* name, int count, const char* const* names, int* position = nullptr) {
    const std::string wanted = plat::text::toUpper(name);
    for (int i = 0; i < count; ++i) {
        if (names[i] && plat::text::toUpper(names[i]) == wanted) {
            if (position) *position = i;
            return true;
        }
    }
    return false;
}

// Moves a file over another in one step (the system's own rename never replaces).
bool replaceFile(const std::string& from, const std::string& to) {
    const auto hostFrom = plat::fs::hostPath(from);
    const auto hostTo = plat::fs::hostPath(to);
    if (!hostFrom || !hostTo) return false;
    std::error_code error;
    std::filesystem::rename(*hostFrom, *hostTo, error);
    return !error;
}

}  // namespace

bool UpdateZipArchive(const char* archivePath, int replaceCount, const char* const* replacedNames,
                      const char* const* replacementFiles, int removeCount, const char* const* removedNames) {
    if (!archivePath || replaceCount < 0 || removeCount < 0 ||
        (replaceCount > 0 && (!replacedNames || !replacementFiles)) || (removeCount > 0 && !removedNames))
        return false;
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(archivePath, "r");
    if (!archive) return false;
    const int entryCount = engine.GetEntryCount(archive);
    if (entryCount + replaceCount - removeCount <= 0) {
        engine.CloseArchive(archive);
        return false;
    }

    CZipTempDir temp(&engine, archive);
    // Every entry is extracted: each folder it fills is listed once.
    plat::fs::FolderListingCache listings;
    std::vector<std::string> sources;
    std::vector<std::string> names;
    std::vector<bool> used(static_cast<std::size_t>(replaceCount), false);
    bool failed = false;
    for (int i = 0; i < entryCount; ++i) {
        const std::string name = engine.GetEntryName(archive, i);
        int replacement = -1;
        if (listed(name.c_str(), removeCount, removedNames)) continue;
        if (listed(name.c_str(), replaceCount, replacedNames, &replacement)) {
            sources.emplace_back(replacementFiles[replacement]);
            names.emplace_back(replacedNames[replacement]);
            used[static_cast<std::size_t>(replacement)] = true;
            continue;
        }
        std::string extracted;
        if (!temp.GetZipFileTemp(i, extracted)) {
            failed = true;
            continue;
        }
        sources.push_back(extracted);
        names.push_back(name);
    }
    for (int i = 0; i < replaceCount; ++i) {
        if (!used[static_cast<std::size_t>(i)]) {
            sources.emplace_back(replacementFiles[i]);
            names.emplace_back(replacedNames[i]);
        }
    }
    engine.CloseArchive(archive);
    if (failed || sources.empty()) return false;

    const std::string folder = temp.GetTempDir();
    if (folder.empty()) return false;
    const std::string rebuilt = folder + "~rezip~.tmp";
    std::vector<const char*> sourcePointers;
    std::vector<const char*> namePointers;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        sourcePointers.push_back(sources[i].c_str());
        namePointers.push_back(names[i].c_str());
    }
    if (engine.ZIPcompressEx(static_cast<int>(sources.size()), sourcePointers.data(), namePointers.data(),
                             rebuilt.c_str(), 6) != 0)
        return false;
    // Copy beside the archive, then replace it in one step: a failed copy leaves it untouched.
    const std::string staged = std::string(archivePath) + ".~rezip";
    if (plat::fs::copyFile(rebuilt, staged, false) != 0 || !replaceFile(staged, archivePath)) {
        plat::fs::removeFile(staged);
        return false;
    }
    return true;
}
