#pragma once
#include <cstdint>
#include <memory>
#include <string>

class CTempFolder;
class PackageDigestFeed;
class ZlibEngineEx;
struct ZipArchive;

// The folder a package is unpacked into: a folder the caller gives (kept when the object goes)
// or a temporary folder of its own (removed with everything in it).
class CZipTempDirEx {
public:
    CZipTempDirEx(ZlibEngineEx* engine, ZipArchive* archive, const std::string& folder);
    ~CZipTempDirEx();
    CZipTempDirEx(const CZipTempDirEx&) = delete;
    CZipTempDirEx& operator=(const CZipTempDirEx&) = delete;

    // The folder with a trailing '/', made on first use; empty when it cannot be made.
    std::string GetTempDir();
    // Writes the member below the folder under its stored name, handing its bytes to the
    // digest feed (when given) as they are written. A member whose file already exists (letter
    // case ignored) counts as extracted and is neither written nor fed; so does a member without
    // a name (the zip reader gives none to names it cannot hold). Refused, with nothing of the
    // member left behind: names that could leave the folder (a ".." or "." part, a root, an
    // empty part) and damaged members, including data beyond the member's stated size.
    bool ExtractAndHash(int index, PackageDigestFeed* feed);

private:
    ZlibEngineEx* m_pEngine;
    ZipArchive* m_pArchive;
    std::unique_ptr<CTempFolder> m_pOwnFolder;
    std::string m_strFolder;
};

// Unpacks a bundle package (.ptz) into a folder while it checks the signature member
// "sign.xml". The folder lives as long as the reader, or until Close.
class CReaderPTZ {
public:
    enum Result {
        ok = 0,
        missingFile = 1,    // no path, or no such file
        notAnArchive = 2,   // the zip engine cannot open it
        extractFailed = 3,  // a member could not be written (or a name tried to leave the folder), or
                            // the members would not fit (the extraction limit, the folder's free space),
                            // or one states far more than its compressed size (the extraction ratio)
        badSignature = 4,   // "sign.xml" missing, not first or unreadable, or the digest differs
    };

    CReaderPTZ();
    virtual ~CReaderPTZ();
    CReaderPTZ(const CReaderPTZ&) = delete;
    CReaderPTZ& operator=(const CReaderPTZ&) = delete;

    // Unpacks into `folder` (a new temporary folder when empty); on success `folder` receives
    // the extraction folder with a trailing '/'. With bundleOnly, only "bundle.xml" is
    // unpacked and the signature is not checked. A failure leaves no folder of the reader's.
    // Before anything is written, the sizes the members state must fit within the extraction
    // limit and the folder's free space.
    int Open(const char* path, std::string& folder, bool bundleOnly);
    int OpenBundleOnly(const char* path, std::string& folder) { return Open(path, folder, true); }
    void Close();

    // The most bytes the members of one package may unpack to: "ExtractLimitMB" (MiB) in the
    // "\Settings\Package" section, 4 GiB when absent (the extraction guard's limits).
    static std::uint64_t GetExtractLimit();

private:
    int Unpack(std::string& folder, bool bundleOnly);
    bool HasRoomFor(std::uint64_t bytes);
    int CheckSignedMembers();

    std::unique_ptr<ZlibEngineEx> m_pEngine;
    ZipArchive* m_pArchive = nullptr;
    std::unique_ptr<CZipTempDirEx> m_pFolder;
};
