#include "bundle/package/ReaderPTZ.h"

#include <vector>

#include "bundle/manager/BundlePaths.h"
#include "bundle/package/HashPTZ.h"
#include "devkit/VXLogger.h"
#include "foundation/files/FileText.h"
#include "foundation/files/ScopeGuard.h"
#include "foundation/files/TempFolder.h"
#include "foundation/zip/ExtractionGuard.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/FolderListingCache.h"
#include "platform/text/CharClass.h"

namespace {

// The parts of a member name, or false when the name could lead outside the folder. A name
// ending with a separator is a folder entry: its last part comes back empty.
bool splitMemberName(std::string name, std::vector<std::string>& parts) {
    parts.clear();
    if (name.find("../") != std::string::npos || name.find("..\\") != std::string::npos) return false;
    const bool folderEntry = !name.empty() && (name.back() == '/' || name.back() == '\\');
    if (folderEntry) name.pop_back();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string part =
            name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        parts.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (folderEntry) parts.emplace_back();
    return true;
}

// Fills the buffer from the open member unless it ends; -1 when its data is damaged.
int readChunk(ZlibEngineEx& engine, ZipArchive* archive, std::uint8_t* buffer, int size) {
    int filled = 0;
    while (filled < size) {
        const int count = engine.ReadEntry(buffer + filled, size - filled, archive);
        if (count < 0) return -1;
        if (count == 0) break;
        filled += count;
    }
    return filled;
}

bool writeAll(plat::fs::File& file, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    return file.write(data, size, done) == 0 && done == size;
}

}  // namespace

CZipTempDirEx::CZipTempDirEx(ZlibEngineEx* engine, ZipArchive* archive, const std::string& folder)
    : m_pEngine(engine), m_pArchive(archive), m_strFolder(folder) {}

CZipTempDirEx::~CZipTempDirEx() = default;

std::string CZipTempDirEx::GetTempDir() {
    if (m_strFolder.empty()) {
        m_pOwnFolder = std::make_unique<CTempFolder>();
        m_strFolder = m_pOwnFolder->GetPath();
    }
    // No temporary folder is no folder: never the root or the current folder.
    if (m_strFolder.empty()) return std::string();
    if (m_strFolder.back() != '/' && m_strFolder.back() != '\\') m_strFolder += '/';
    // A folder given by the caller is made on first use (and stays the caller's).
    if (!plat::fs::isDirectory(m_strFolder) && plat::fs::makeDirectory(m_strFolder) != 0)
        return std::string();
    return m_strFolder;
}

bool CZipTempDirEx::ExtractAndHash(int index, PackageDigestFeed* feed) {
    const char* name = m_pEngine->GetEntryName(m_pArchive, index);
    if (name != nullptr && *name == '\0') {
        VXLogPPWarnF("Skipping package member %d: it has no name", index);
        return true;
    }
    const std::string folder = GetTempDir();
    std::vector<std::string> parts;
    if (folder.empty() || name == nullptr || !splitMemberName(name, parts)) return false;
    std::string path = folder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        path += parts[i];
        if (!plat::fs::isDirectory(path) && plat::fs::makeDirectory(path) != 0) return false;
        path += '/';
    }
    if (parts.back().empty()) return true;  // a folder entry
    path += parts.back();
    // An existing file (an earlier member of the same name in any letter case) is kept as it is.
    if (plat::fs::exists(path)) return true;

    plat::fs::File file;
    if (file.open(path, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                  plat::fs::Disposition::CreateNew) != 0)
        return false;
    ScopeGuard removePartial([&] {
        file.close();
        plat::fs::removeFile(path);
    });
    if (m_pEngine->OpenEntry(m_pArchive, index) == nullptr) return false;
    ScopeGuard closeEntry([this] { m_pEngine->CloseEntry(m_pArchive); });

    // Without a digest one buffer serves; with one, the feed lends its buffers in turn.
    std::vector<std::uint8_t> own(feed ? 0 : PackageDigestFeed::kChunkSize);
    for (;;) {
        std::uint8_t* chunk = feed ? feed->Take() : own.data();
        const int count =
            readChunk(*m_pEngine, m_pArchive, chunk, static_cast<int>(PackageDigestFeed::kChunkSize));
        const bool written = count > 0 && writeAll(file, chunk, static_cast<std::size_t>(count));
        if (feed) feed->Feed(chunk, written ? static_cast<std::size_t>(count) : 0);
        if (count == 0) break;
        if (!written) return false;
    }
    if (file.close() != 0) return false;
    removePartial.Dismiss();
    return true;
}

CReaderPTZ::CReaderPTZ() = default;

CReaderPTZ::~CReaderPTZ() {
    Close();
}

void CReaderPTZ::Close() {
    if (m_pArchive != nullptr) m_pEngine->CloseArchive(m_pArchive);
    m_pArchive = nullptr;
    m_pFolder.reset();
    m_pEngine.reset();
}

std::uint64_t CReaderPTZ::GetExtractLimit() {
    return ExtractionLimits::FromSettings().maxTotalBytes;
}

int CReaderPTZ::Open(const char* path, std::string& folder, bool bundleOnly) {
    if (path == nullptr || !plat::fs::exists(path) || plat::fs::isDirectory(path)) return missingFile;
    Close();
    // On every way out the archive is closed, and a failure drops whatever the reader holds.
    ScopeGuard closeOnFailure([this] { Close(); });
    m_pEngine = std::make_unique<ZlibEngineEx>();
    m_pArchive = m_pEngine->OpenArchive(path, "r");
    if (m_pArchive == nullptr) return notAnArchive;
    ScopeGuard closeArchive([this] {
        m_pEngine->CloseArchive(m_pArchive);
        m_pArchive = nullptr;
    });
    m_pFolder = std::make_unique<CZipTempDirEx>(m_pEngine.get(), m_pArchive, folder);
    // Every member's name is looked up in the folders it fills: each folder is listed once.
    plat::fs::FolderListingCache listings;
    const int result = Unpack(folder, bundleOnly);
    if (result == ok) closeOnFailure.Dismiss();
    return result;
}

int CReaderPTZ::Unpack(std::string& folder, bool bundleOnly) {
    if (bundleOnly) {
        const int index = m_pEngine->FindEntry(m_pArchive, "bundle.xml");
        if (index < 0 || !CExtractionGuard().MemberFits(*m_pEngine, m_pArchive, index) ||
            !HasRoomFor(m_pEngine->GetEntrySize(m_pArchive, index)) ||
            !m_pFolder->ExtractAndHash(index, nullptr))
            return extractFailed;
    } else {
        const int result = CheckSignedMembers();
        if (result != ok) return result;
    }
    folder = m_pFolder->GetTempDir();
    return ok;
}

// The stated sizes bound what extraction writes (a member's data never runs past its size),
// so checking them first keeps a small package from filling the disk.
bool CReaderPTZ::HasRoomFor(std::uint64_t bytes) {
    return CExtractionGuard().HasRoomFor(bytes, m_pFolder->GetTempDir());
}

int CReaderPTZ::CheckSignedMembers() {
    if (m_pEngine->FindEntry(m_pArchive, "sign.xml") != 0) return badSignature;
    const int count = m_pEngine->GetEntryCount(m_pArchive);
    // Every member's stated size must be believable beside its compressed size, and all of
    // them together must fit, before the first is written.
    const CExtractionGuard guard;
    std::uint64_t declared = 0;
    for (int index = 0; index < count; ++index) {
        if (!guard.MemberFits(*m_pEngine, m_pArchive, index)) return extractFailed;
        declared += m_pEngine->GetEntrySize(m_pArchive, index);
    }
    if (!guard.HasRoomFor(declared, m_pFolder->GetTempDir())) return extractFailed;
    if (!m_pFolder->ExtractAndHash(0, nullptr)) return badSignature;
    std::string text;
    if (!ReadWholeFile(m_pFolder->GetTempDir() + m_pEngine->GetEntryName(m_pArchive, 0), text))
        return badSignature;
    const std::size_t open = text.find("<Sign>");
    const std::size_t close = open == std::string::npos ? open : text.find("</Sign>", open);
    if (close == std::string::npos) return badSignature;
    const std::string stored = text.substr(open + 6, close - open - 6);

    // The digest runs on its own thread beside the writing, in package order.
    CHashPTZ digest;
    PackageDigestFeed feed(digest);
    for (int index = 1; index < count; ++index) {
        if (!m_pFolder->ExtractAndHash(index, &feed)) return extractFailed;
    }
    return plat::text::equalNoCase(feed.Finish(), stored) ? ok : badSignature;
}
