/*
 * Shares open transcripts between callers, one object per file name, and guards deleting and
 * moving against files in use. A session is taken off its list while it is worked on, so a local
 * pointer owns it and an early return deletes it unless it is put back. OpenSession raises a
 * file's access count and CloseSession lowers it; the file is deleted when the count reaches zero.
 * Files still in use when all sessions are closed go to a second list, where their callers'
 * pointers stay good as long as the manager lives.
 */
#include "transcript/container/TXSessionMgr.h"

#include <algorithm>
#include <cstring>

#include "devkit/VXLogger.h"
#include "foundation/files/FileText.h"
#include "foundation/files/XDirectory.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileErrObj.h"
#include "foundation/files/XFileSys.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptFileChecks.h"

namespace {

constexpr int kCacheChains = 256;

bool isExistingFile(const char* path) {
    return path && *path && plat::fs::exists(path) && !plat::fs::isDirectory(path);
}

}  // namespace

CTXSessionMgr::CTXSessionMgr() = default;

CTXSessionMgr::~CTXSessionMgr() {
    CloseAllSessions();
}

// Hands ownership to the caller, who must put the file back or let it be deleted. Names are
// compared without regard to case. Only the active list is searched, so a file set aside by
// CloseAllSessions is not given out again by its path.
std::unique_ptr<CTXFile> CTXSessionMgr::Unlink(const char* path) {
    const auto it =
        std::find_if(m_sessions.begin(), m_sessions.end(), [path](const std::unique_ptr<CTXFile>& f) {
            return plat::text::equalNoCase(f->GetFileName(), path);
        });
    if (it == m_sessions.end()) return nullptr;
    std::unique_ptr<CTXFile> file = std::move(*it);
    m_sessions.erase(it);
    return file;
}

// Searches both lists, so that a caller can still close a file that CloseAllSessions set aside.
// Just the address is compared; the file itself is not touched.
std::unique_ptr<CTXFile> CTXSessionMgr::Unlink(const CTXFile* file) {
    for (auto* list : {&m_sessions, &m_stillInUse}) {
        const auto it = std::find_if(list->begin(), list->end(),
                                     [file](const std::unique_ptr<CTXFile>& f) { return f.get() == file; });
        if (it != list->end()) {
            std::unique_ptr<CTXFile> found = std::move(*it);
            list->erase(it);
            return found;
        }
    }
    return nullptr;
}

// The caller owns the result, which is on no list and has no access begun. CloseSession and
// DestroySession both accept such a file and delete it.
CTXFile* CTXSessionMgr::CreateFileObject(const char* path, const char* password) {
    auto file = std::make_unique<CTXFile>(kCacheChains);
    if (!plat::text::endsWithNoCase(path, ".ptx") && !plat::text::endsWithNoCase(path, ".exe"))
        file->SetExecutableContainer(IsExecutableContainer(path));
    if (!file->Open(path, password)) return nullptr;
    return file.release();
}

CTXFile* CTXSessionMgr::FindOrOpen(const char* path, const char* password) {
    if (!isExistingFile(path)) return nullptr;
    std::unique_ptr<CTXFile> file = Unlink(path);
    const bool wasShared = file != nullptr;
    if (!file) {
        file.reset(CreateFileObject(path, password));
        if (!file) return nullptr;
    }
    const bool began = file->BeginAccess();
    // A file opened just now is deleted if access cannot begin, but one that was already shared
    // goes back on the list, since others may hold pointers to it.
    if (!began && !wasShared) return nullptr;
    // Inserting at the front keeps the most recently used files first, where the search by path
    // finds them soonest.
    m_sessions.insert(m_sessions.begin(), std::move(file));
    return began ? m_sessions.front().get() : nullptr;
}

CTXFile* CTXSessionMgr::OpenSession(const char* path, const char* password) {
    return FindOrOpen(path, password);
}

bool CTXSessionMgr::CloseSession(CTXFile*& file) {
    if (!file) return true;
    std::unique_ptr<CTXFile> owned = Unlink(file);
    if (!owned) {
        // Not shared: made by CreateFileObject, owned by the caller until now.
        owned.reset(file);
        owned->EndAccess();
    } else {
        owned->EndAccess();
        // Other users remain, so the file goes back; otherwise it is deleted on return. The
        // caller's pointer is cleared in both cases.
        if (owned->IsInUse()) m_sessions.insert(m_sessions.begin(), std::move(owned));
    }
    file = nullptr;
    return true;
}

// Files without users are deleted when the local list goes out of scope. Those in use are logged
// and set aside, because their callers still hold pointers to them.
void CTXSessionMgr::CloseAllSessions() {
    std::vector<std::unique_ptr<CTXFile>> sessions = std::move(m_sessions);
    m_sessions.clear();
    for (std::unique_ptr<CTXFile>& file : sessions) {
        if (file->IsInUse()) {
            VXLogPPWarnF("CTXSessionMgr: Could not close session for %s", file->GetFileName().c_str());
            m_stillInUse.push_back(std::move(file));
        }
    }
}

// Compares addresses without following the pointer, so it can be asked about a file that has since
// been deleted. Null counts as known; a file set aside by CloseAllSessions does not.
bool CTXSessionMgr::IsKnownSession(const CTXFile* file) const {
    return !file || std::any_of(m_sessions.begin(), m_sessions.end(),
                                [file](const std::unique_ptr<CTXFile>& f) { return f.get() == file; });
}

// Deletes the file whatever its access count, unlike CloseSession, so no other user may still hold
// it.
void CTXSessionMgr::DestroySession(CTXFile*& file) {
    if (!file) return;
    // Unlink first so that the list never keeps a deleted document.
    std::unique_ptr<CTXFile> owned = Unlink(file);
    if (!owned) owned.reset(file);
    file = nullptr;
}

// Delete and move must not pull a transcript from under its users. A document nobody
// uses is dropped so that its file is no longer held.
bool CTXSessionMgr::RefuseWhileInUse(const char* path) {
    std::unique_ptr<CTXFile> file = Unlink(path);
    if (file && file->IsInUse()) {
        m_sessions.insert(m_sessions.begin(), std::move(file));
        return true;
    }
    return false;
}

// Returns true when the file is gone afterwards, which includes a file that was not there. A
// refusal because of users returns false with `accessDenied` left false, so that flag reports just
// an error from the file system.
bool CTXSessionMgr::DeleteTxFile(const char* path, bool* accessDenied) {
    if (accessDenied) *accessDenied = false;
    if (!path || !*path) return false;
    if (RefuseWhileInUse(path)) return false;
    XFileStatus status;
    if (!GetFileStatus(path, status)) return true;
    const int error = plat::fs::removeFile(path);
    if (error == 0) return true;
    XFileErrObj().ReportFileError(error, path);
    if (accessDenied && std::strcmp(XErrGetErrorName(), "XERR_FILEACCESSDENIED") == 0) *accessDenied = true;
    return false;
}

bool CTXSessionMgr::MoveTxFile(const char* path, const char* newPath, bool* accessDenied) {
    if (accessDenied) *accessDenied = false;
    if (!path || !*path || !newPath || !*newPath) return false;
    if (RefuseWhileInUse(path)) return false;
    XDirectory directory;
    if (directory.MoveFile(path, newPath)) return true;
    if (accessDenied && std::strcmp(XErrGetErrorName(), "XERR_FILEACCESSDENIED") == 0) *accessDenied = true;
    return false;
}

// Goes through a session, so a file that is already open is reused and its other users are not
// disturbed. 0 means either no pages or a file that could not be opened.
std::uint16_t CTXSessionMgr::GetPageCount(const char* path, const char* password) {
    CTXFile* file = OpenSession(path, password);
    if (!file) return 0;
    const std::uint16_t count = file->GetPageCount();
    CloseSession(file);
    return count;
}

std::uint32_t CTXSessionMgr::GetPageNumber(const char* path, unsigned pageIndex, const char* password) {
    CTXFile* file = OpenSession(path, password);
    if (!file) return 0;
    const std::uint32_t number = pageIndex < file->GetPageCount() ? file->GetPageNumber(pageIndex) : 0;
    CloseSession(file);
    return number;
}

// Like the checks that follow, this works on the path directly and neither opens nor counts a
// session.
bool CTXSessionMgr::IsFileEncrypted(const char* path) {
    return IsEncryptedTranscriptFile(path);
}

bool CTXSessionMgr::IsFileIntact(const char* path) {
    return IsTranscriptFileIntact(path);
}

bool CTXSessionMgr::CheckPassword(const char* path, const char* password) {
    return CheckTranscriptPassword(path, password);
}

bool CTXSessionMgr::IsExecutableContainer(const char* path) {
    return IsExecutableTranscriptContainer(path);
}

bool CTXSessionMgr::WritePlainCopy(const char* target, const char* source, bool& passwordNeeded,
                                   std::uint32_t& auxOffset, const char* password, std::string& usedPassword,
                                   bool rawCopy) {
    return WritePlainTranscriptCopy(target, source, passwordNeeded, auxOffset, password, usedPassword,
                                    rawCopy);
}
