/*
 * Unpacks a zip-based bundle package into a folder and checks it against the digest it carries.
 * Open ties the steps together: it opens the archive, hands engine and archive to a CZipTempDirEx,
 * lets Unpack extract through it and closes the archive again. CZipTempDirEx settles the folder
 * and writes one member at a time, feeding the unpacked bytes to a hash on the way. After a
 * successful Open the engine and the folder object stay alive until Close.
 */
#include "bundle/ReaderPTZ.h"

#include <strings.h>

#include <vector>

#include "bundle/BundlePaths.h"
#include "bundle/FileText.h"
#include "bundle/HashPTZ.h"
#include "foundation/files/TempFolder.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"

namespace {

constexpr int kChunkSize = 4096;

// The parts of a member name, or false when the name could lead outside the folder. A name
// ending with a separator is a folder entry: its last part comes back empty.
bool splitMemberName(std::string name, std::vector<std::string>& parts) {
    // "Links/a.xml" gives Links and a.xml, and "Links/" gives Links and an empty part. A leading
    // or doubled separator makes an empty part inside the loop and is refused, as is an empty
    // name.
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
    // A read may bring less than asked, so the loop goes on until the buffer is full or a read
    // brings 0. A short result therefore means that the member has ended.
    while (filled < size) {
        const int count = engine.ReadEntry(buffer + filled, size - filled, archive);
        if (count < 0) return -1;
        if (count == 0) break;
        filled += count;
    }
    return filled;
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
    if (m_strFolder.back() != '/' && m_strFolder.back() != '\\') m_strFolder += '/';
    // A folder given by the caller is made on first use (and stays the caller's).
    if (!plat::fs::isDirectory(m_strFolder) && plat::fs::makeDirectory(m_strFolder) != 0) return std::string();
    return m_strFolder;
}

bool CZipTempDirEx::ExtractAndHash(int index, CHashPTZ* digest) {
    const std::string folder = GetTempDir();
    const char* name = m_pEngine->GetEntryName(m_pArchive, index);
    std::vector<std::string> parts;
    if (folder.empty() || name == nullptr || !splitMemberName(name, parts)) return false;
    std::string path = folder;
    // The loop stops before the last part, so it makes parent folders only. For a folder entry the
    // last part is empty, and the folder itself has just been made.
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
    if (m_pEngine->OpenEntry(m_pArchive, index) == nullptr) return false;
    std::vector<std::uint8_t> chunk(kChunkSize);
    bool written = true;
    for (;;) {
        const int count = readChunk(*m_pEngine, m_pArchive, chunk.data(), kChunkSize);
        if (count < 0) written = false;
        if (count <= 0) break;
        if (digest) digest->Feed(chunk.data(), static_cast<std::size_t>(count));
        std::size_t done = 0;
        if (file.write(chunk.data(), static_cast<std::size_t>(count), done) != 0 ||
            done != static_cast<std::size_t>(count)) {
            written = false;
            break;
        }
    }
    m_pEngine->CloseEntry(m_pArchive);
    // close comes first in the test, so the file is closed even after a failed write, and a failed
    // close counts as a failure too.
    return file.close() == 0 && written;
}

CReaderPTZ::CReaderPTZ() = default;

CReaderPTZ::~CReaderPTZ() {
    Close();
}

void CReaderPTZ::Close() {
    // The archive is closed while its engine still exists, and the folder object, which holds a
    // plain pointer to the engine, goes before the engine as well. Clearing m_pArchive leaves
    // nothing for a second Close to do.
    if (m_pArchive != nullptr) m_pEngine->CloseArchive(m_pArchive);
    m_pArchive = nullptr;
    m_pFolder.reset();
    m_pEngine.reset();
}

int CReaderPTZ::Open(const char* path, std::string& folder, bool bundleOnly) {
    // A bad path is refused before Close, so in that case what an earlier Open unpacked is kept.
    if (path == nullptr || !plat::fs::exists(path) || plat::fs::isDirectory(path)) return missingFile;
    Close();
    m_pEngine = std::make_unique<ZlibEngineEx>();
    m_pArchive = m_pEngine->OpenArchive(path, "r");
    if (m_pArchive == nullptr) {
        Close();
        return notAnArchive;
    }
    m_pFolder = std::make_unique<CZipTempDirEx>(m_pEngine.get(), m_pArchive, folder);
    const int result = Unpack(folder, bundleOnly);
    m_pEngine->CloseArchive(m_pArchive);
    m_pArchive = nullptr;
    if (result != ok) Close();
    return result;
}

int CReaderPTZ::Unpack(std::string& folder, bool bundleOnly) {
    if (bundleOnly) {
        const int index = m_pEngine->FindEntry(m_pArchive, "bundle.xml");
        if (index < 0 || !m_pFolder->ExtractAndHash(index, nullptr)) return extractFailed;
    } else {
        const int result = CheckSignedMembers();
        if (result != ok) return result;
    }
    folder = m_pFolder->GetTempDir();
    return ok;
}

int CReaderPTZ::CheckSignedMembers() {
    if (m_pEngine->FindEntry(m_pArchive, "sign.xml") != 0 || !m_pFolder->ExtractAndHash(0, nullptr))
        return badSignature;
    std::string text;
    if (!ReadWholeFile(m_pFolder->GetTempDir() + m_pEngine->GetEntryName(m_pArchive, 0), text))
        return badSignature;
    const std::size_t open = text.find("<Sign>");
    // When the opening tag is missing, close becomes npos as well, so one test covers both tags.
    const std::size_t close = open == std::string::npos ? open : text.find("</Sign>", open);
    if (close == std::string::npos) return badSignature;
    // 6 is the length of the opening tag: with that tag at 10 and the closing one at 48, the
    // digest is the 32 characters from 16 on.
    const std::string stored = text.substr(open + 6, close - open - 6);

    CHashPTZ digest;
    const int count = m_pEngine->GetEntryCount(m_pArchive);
    // One hash runs over the members after the first, in archive order, while they are being
    // written. The files are therefore on disk already when the comparison fails; Open then drops
    // the folder object through Close.
    for (int index = 1; index < count; ++index) {
        if (!m_pFolder->ExtractAndHash(index, &digest)) return extractFailed;
    }
    return strcasecmp(digest.Finish().c_str(), stored.c_str()) == 0 ? ok : badSignature;
}
