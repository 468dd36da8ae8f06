/*
 * Reads a ZPX index into memory and serves copies of its records. Each GetRecords call goes
 * through _Parse, which compares the file's time and size with those of the last good read and
 * loads the file again only when they differ. Problems with the file surface as LFileException,
 * and RecordValue turns a record's text into a number when the caller needs one.
 */
#include "importlib/readers/ZpxFile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "devkit/VXLogger.h"
#include "foundation/tzfc/TzfcException.h"
#include "platform/fs/File.h"

namespace {

void Log(int level, const std::string& text) {
    if (CVXLogger* logger = CVXLogger::GetLogger(); logger && logger->LoggingAtLevel(level))
        logger->Log(level, text.c_str());
}

// Assembles the bytes by hand, so the result does not depend on the machine's byte order. The
// unsigned casts keep a top byte of 0x80 or more from overflowing a signed shift.
std::int32_t Int32At(const unsigned char* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

LZPXFile::LZPXFile(const TZFC::LString& path) : m_sPath(path) {}

LZPXFile::~LZPXFile() = default;

std::vector<SZPXRecord>& LZPXFile::GetRecords(std::vector<SZPXRecord>& records) {
    // Runs before the assignment, so the caller's vector is unchanged when parsing throws.
    _Parse();
    records = m_Records;
    return records;
}

int LZPXFile::RecordValue(const SZPXRecord& record) {
    // strnlen bounds the text because a full 40-byte field has no terminator. strtoll saturates on
    // longer numbers, so the clamps below hold for those too.
    const std::string text(record.m_szText, strnlen(record.m_szText, sizeof record.m_szText));
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > 2147483647LL) return 2147483647;
    if (value < -2147483647LL - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}

void LZPXFile::_Parse() {
    Log(1, "Parsing: " + m_sPath);
    struct stat status {};
    if (::stat(m_sPath.c_str(), &status) != 0) {
        TZFC::LString message;
        message.Format("%s does not exist", m_sPath.c_str());
        throw TZFC::LFileException(message);
    }
    const TZFC::LDate modified(static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                               status.st_mtim.tv_nsec);
    if (m_bParsed && modified == m_ModTime && static_cast<std::uint32_t>(status.st_size) == m_nSize) return;

    m_Records.clear();
    plat::fs::File file;
    if (const int error = file.open(m_sPath, plat::fs::Access::Read, plat::fs::Share::ReadWrite,
                                    plat::fs::Disposition::OpenExisting)) {
        std::string reason = std::strerror(error);
        if (reason.size() > 94) reason.resize(94);
        TZFC::LString message;
        message.Format("Unable to open %s for reading: %s", m_sPath.c_str(), reason.c_str());
        throw TZFC::LFileException(message);
    }
    TZFC::LString failed;
    failed.Format("Error parsing ZPX index file %s", m_sPath.c_str());
    std::int64_t length = 0;
    // The negative check has to precede the cast to unsigned. The size limit also keeps the length
    // within the 32 bits of m_nSize.
    if (file.size(length) != 0 || length < 0 || static_cast<std::uint64_t>(length) > kMaxFileSize)
        throw TZFC::LFileException(failed);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        std::size_t done = 0;
        if (file.read(bytes.data() + got, bytes.size() - got, done) != 0) throw TZFC::LFileException(failed);
        // A read may deliver less than asked, hence the loop; zero bytes means the file ended
        // early, and the buffer is then cut to what arrived.
        if (done == 0) break;
        got += done;
    }
    file.close();
    bytes.resize(got);

    // A file shorter than the header yields no records and no error.
    if (bytes.size() >= kHeaderSize) {
        std::memcpy(m_Header, bytes.data(), kHeaderSize);
        if (std::memcmp(m_Header, "1.0", 3) != 0) throw TZFC::LFileException("Incorrect ZPX file format");
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + kHeaderSize;
        // Integer division drops an incomplete tail: 382 bytes leave 114 after the header, which
        // makes 2 records and 10 ignored bytes.
        const std::size_t count = (bytes.size() - kHeaderSize) / kRecordSize;
        m_Records.reserve(count);
        for (std::size_t i = 0; i < count; ++i, p += kRecordSize) {
            SZPXRecord record;
            record.m_nKind = p[0];
            record.m_nIndex = Int32At(p + 4);
            std::memcpy(record.m_szText, p + 8, sizeof record.m_szText);
            record.m_nExtra = Int32At(p + 48);
            m_Records.push_back(record);
        }
    }
    // The stamps are stored only after the records are complete. They come from the stat made
    // before the read, so a later write that changes time or size causes a new read.
    m_bParsed = true;
    m_ModTime = modified;
    m_nSize = static_cast<std::uint32_t>(status.st_size);
    Log(0, "LZPXFile::_Parse");
}
