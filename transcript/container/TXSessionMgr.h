#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTXFile;

// The one place through which the system opens transcripts. Every user of the same path
// shares one CTXFile (paths compare without regard to letter case); a document lives while
// at least one session on it is open. Used on the user-interface thread only.
class CTXSessionMgr {
public:
    CTXSessionMgr();
    virtual ~CTXSessionMgr();
    CTXSessionMgr(const CTXSessionMgr&) = delete;
    CTXSessionMgr& operator=(const CTXSessionMgr&) = delete;

    // The shared document of the path with one more access begun, or null. Pair every
    // success with one CloseSession.
    virtual CTXFile* OpenSession(const char* path, const char* password);
    // Ends one access; the last one deletes the document. Clears the caller's pointer.
    virtual bool CloseSession(CTXFile*& file);
    virtual void CloseAllSessions();
    virtual bool IsKnownSession(const CTXFile* file) const;
    // Deletes the document at once, whoever still uses it, and clears the caller's pointer.
    virtual void DestroySession(CTXFile*& file);
    // Refused (false, access-denied flag clear) while the transcript is open in a session.
    virtual bool DeleteTxFile(const char* path, bool* accessDenied);
    virtual bool MoveTxFile(const char* path, const char* newPath, bool* accessDenied);
    virtual std::uint16_t GetPageCount(const char* path, const char* password);
    virtual std::uint32_t GetPageNumber(const char* path, unsigned pageIndex, const char* password);
    // A new document that is not shared; the caller owns it (CloseSession deletes it).
    virtual CTXFile* CreateFileObject(const char* path, const char* password);

    static bool IsFileEncrypted(const char* path);
    static bool IsFileIntact(const char* path);
    static bool CheckPassword(const char* path, const char* password);
    static bool IsExecutableContainer(const char* path);
    static bool WritePlainCopy(const char* target, const char* source, bool& passwordNeeded,
                               std::uint32_t& auxOffset, const char* password, std::string& usedPassword,
                               bool rawCopy);

    // Number of shared documents.
    std::size_t GetSessionCount() const { return m_sessions.size(); }

protected:
    CTXFile* FindOrOpen(const char* path, const char* password);

private:
    std::unique_ptr<CTXFile> Unlink(const char* path);
    std::unique_ptr<CTXFile> Unlink(const CTXFile* file);
    bool RefuseWhileInUse(const char* path);

    // Most recently opened or reopened first.
    std::vector<std::unique_ptr<CTXFile>> m_sessions;
    // Documents that CloseAllSessions found still in use: kept alive for their users.
    std::vector<std::unique_ptr<CTXFile>> m_stillInUse;
};
