/*
 * Writes zip archives from files on disk and reads archives back entry by entry, with zlib doing
 * the raw deflate coding and the CRC-32. Opening an archive loads its whole central directory into
 * entry records; OpenEntry then finds one entry's data, ReadEntry hands it out in pieces, and
 * CloseEntry has to come before the next OpenEntry or CloseArchive. The zlib stream, buffers,
 * running CRC and cipher belong to the engine, not to the archive, so an engine can decode one
 * entry at a time. The writer puts provisional local headers before the data and overwrites them
 * when the CRC and sizes are known.
 */
#include "foundation/zip/ZlibEngine.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "devkit/VXLogger.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/zip/ExtractionGuard.h"
#include "platform/fs/File.h"
#include "platform/reg/Registry.h"
#include "platform/text/CharClass.h"

namespace {

// Size in bytes of the read buffer and of the write buffer; a configured value outside the limits
// below falls back to it.
constexpr std::uint32_t kDefaultBlockSize = 20480;
// A configured size outside this range could not stream anything sensibly.
constexpr std::uint32_t kMinBlockSize = 512;
// The upper limit also keeps a block within zlib's uInt counts and within the int length that
// ReadWholeEntry passes to ReadEntry.
constexpr std::uint32_t kMaxBlockSize = 64u * 1024 * 1024;

// Stored low byte first, so this one appears in the file as 50 4B 03 04, the letters PK followed
// by 3 and 4.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
// The three sizes cover the fixed fields alone; names, extra fields and comments follow them and
// are counted separately.
constexpr int kLocalHeaderSize = 30;
constexpr int kCentralHeaderSize = 46;
constexpr int kEndRecordSize = 22;

// Fields every entry is written with, whatever its source file.
constexpr std::uint16_t kVersionMadeBy = 0x0B17;
constexpr std::uint16_t kVersionNeeded = 20;
// Hours take the top five bits, minutes the next six and halved seconds the low five: 13, 55 and
// 21, which doubles to 42. With a fixed stamp the archive does not depend on when it was written.
constexpr std::uint16_t kDosTime = 0x6EF5;  // 13:55:42
// The top seven bits count years from 1980, then come four bits of month and five of day: 20, 12
// and 5.
constexpr std::uint16_t kDosDate = 0x2985;  // 5 December 2000
constexpr std::uint16_t kInternalAttributes = 1;
constexpr std::uint32_t kExternalAttributes = 0x81B60020;

// Deflate cannot expand one compressed byte to more than 1032 bytes (a 258-byte match
// coded in two bits); a larger stated size is a damaged or hostile record.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Names longer than this are not supported: such an entry is listed without a name.
constexpr std::size_t kMaxNameLength = 255;
// ReadWholeEntry reserves at most this much before data arrives, whatever size is stated.
constexpr std::size_t kWholeEntryFirstReserve = 1u << 20;

// The engine's settings section; the key path is the one the zip utility has always used.
class CZipSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "\\Settings\\Ziputil"; }
    plat::reg::Key OpenAppKey() override {
        plat::reg::Key key;
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .open("Software\\Tessaly\\Orvik Tessaly", plat::reg::kRead, key);
        return key;
    }
};

// Zip fields are little-endian; storing byte by byte gives that order on any host and needs no
// alignment. 0x6EF5 becomes F5 6E.
void put16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by
    // 24 would not fit in a signed int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Reads exactly `count` bytes; false on an error or a short file.
template <class Input>
bool readExactly(Input& file, void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    // A read may deliver less than was asked, so it is repeated for the rest; no bytes without an
    // error means the end of the file, and going on would loop forever.
    while (count > 0) {
        std::size_t done = 0;
        if (file.read(out, count, done) != 0 || done == 0) return false;
        out += done;
        count -= done;
    }
    return true;
}

// Leaves the input just behind the bytes read. Impl::open and OpenEntry rely on that when they go
// on reading or work out what follows a header.
template <class Input>
bool readAt(Input& file, std::int64_t offset, void* buffer, std::size_t count) {
    std::int64_t position = 0;
    return file.seek(offset, 0, position) == 0 && readExactly(file, buffer, count);
}

// A short write counts as a failure and is not continued.
bool writeAll(plat::fs::File& file, const void* buffer, std::size_t count) {
    std::size_t done = 0;
    return file.write(buffer, count, done) == 0 && done == count;
}

// Works byte by byte and keeps the length; both sides of a comparison have to pass through it.
std::string foldCase(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = plat::text::toUpper(c);
    return folded;
}

// One entry as the central directory describes it, with two values that OpenEntry adds from the
// local header. When writing, the same record fills both of the entry's headers, so they cannot
// disagree.
struct EntryRecord {
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t dosTime = 0;
    std::uint32_t dosDate = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    // Zero until OpenEntry reads the local header; the local extra field may differ in length from
    // the central one.
    std::uint16_t localExtraLength = 0;
    std::uint16_t diskNumberStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint16_t localFlags = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
    std::string centralExtra;
    std::string comment;
    std::string name;
};

// Flag bits of an entry.
constexpr std::uint16_t kFlagEncrypted = 0x1;
// Means that the CRC and sizes follow the data. The reader takes those from the central directory,
// so here the bit merely selects the byte that checks a password.
constexpr std::uint16_t kFlagDataDescriptor = 0x8;
constexpr std::uint16_t kFlagStrongEncryption = 0x40;
// Traditional encryption puts a 12-byte header before the entry's data.
constexpr std::uint32_t kCipherHeaderSize = 12;

// Whether the sizes an entry states are possible for its data. Stored data is the entry
// itself; deflated data has a bounded ratio; traditional encryption adds its header to both.
// Other methods (whose ratios differ) are not judged here: the engine cannot decode them, and
// their reads fail on the data.
bool plausibleSizes(const EntryRecord& record) {
    // Held in 64 bits because the ratio product can outgrow 32: 5,000,000 compressed bytes times
    // 1032 is 5,160,000,000.
    std::uint64_t data = record.compressedSize;
    if (record.flags & kFlagEncrypted) {
        // The length test comes before the subtraction, which would otherwise wrap round to a huge
        // number.
        if ((record.flags & kFlagStrongEncryption) || data < kCipherHeaderSize) return false;
        data -= kCipherHeaderSize;
    }
    // A stored entry of 100 bytes states 100 compressed bytes, or 112 when encrypted, which the
    // step above has brought back to 100.
    if (record.method == 0) return data == record.uncompressedSize;
    // Ten bytes of deflated data may state at most 10,320; no data at all may state nothing but
    // zero.
    if (record.method == 8) return std::uint64_t(record.uncompressedSize) <= kMaxDeflateRatio * data;
    return true;
}

// The traditional PKWARE stream cipher: three keys stirred by each plain byte.
class TraditionalCipher {
public:
    // The password's bytes are stirred in up to its terminating zero. It must not be null, which
    // OpenEntry makes sure of before it builds a cipher.
    explicit TraditionalCipher(const char* password) {
        for (const char* p = password; *p; ++p) update(static_cast<std::uint8_t>(*p));
    }
    // Decrypts in place. The keys advance with the plain byte, so the update has to follow the
    // XOR, and the data must pass through once, in order and without gaps.
    void decrypt(std::uint8_t* data, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            data[i] ^= streamByte();
            update(data[i]);
        }
    }

private:
    // One table step of CRC-32 without the inversion that zlib's crc32() applies before and after,
    // which is why that function is not called here.
    static std::uint32_t crcStep(std::uint32_t crc, std::uint8_t byte) {
        static const z_crc_t* table = get_crc_table();
        return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    std::uint8_t streamByte() const {
        // Unsigned: the 16-bit product does not fit in an int.
        const std::uint32_t temp = (m_keys[2] | 2) & 0xFFFFu;
        // The largest product, 65535 times 65534, is 4,294,770,690, which still fits in 32
        // unsigned bits.
        return static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
    }
    // The order matters: the second key takes in the new first key, and the third takes the top
    // byte of the new second key. Unsigned wrap-around is part of the cipher.
    void update(std::uint8_t byte) {
        m_keys[0] = crcStep(m_keys[0], byte);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = crcStep(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
    }
    std::uint32_t m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Fills the 30 fixed bytes and leaves the name to the caller. ZIPcompressEx calls it twice for an
// entry, first to hold the place and later with the final values, so the name must not change in
// between.
void writeLocalHeader(std::uint8_t* header, const EntryRecord& record) {
    put32(header, kLocalSignature);
    put16(header + 4, record.versionNeeded);
    put16(header + 6, record.flags);
    put16(header + 8, record.method);
    put16(header + 10, static_cast<std::uint16_t>(record.dosTime));
    put16(header + 12, static_cast<std::uint16_t>(record.dosDate));
    put32(header + 14, record.crc);
    put32(header + 18, record.compressedSize);
    put32(header + 22, record.uncompressedSize);
    put16(header + 26, static_cast<std::uint16_t>(record.name.size()));
    // Archives written here carry no extra field, so the data starts right after the name.
    put16(header + 28, 0);
}

// Fills the 46 fixed bytes. Unlike the local header this is written once, after the data, when the
// record is already final.
void writeCentralHeader(std::uint8_t* header, const EntryRecord& record) {
    put32(header, kCentralSignature);
    put16(header + 4, record.versionMadeBy);
    put16(header + 6, record.versionNeeded);
    put16(header + 8, record.flags);
    put16(header + 10, record.method);
    put16(header + 12, static_cast<std::uint16_t>(record.dosTime));
    put16(header + 14, static_cast<std::uint16_t>(record.dosDate));
    put32(header + 16, record.crc);
    put32(header + 20, record.compressedSize);
    put32(header + 24, record.uncompressedSize);
    put16(header + 28, static_cast<std::uint16_t>(record.name.size()));
    // The extra field length, the comment length and the disk number are zero, so the name is the
    // one variable part of the record.
    put16(header + 30, 0);
    put16(header + 32, 0);
    put16(header + 34, 0);
    put16(header + 36, record.internalAttributes);
    put32(header + 38, record.externalAttributes);
    put32(header + 42, record.localHeaderOffset);
}

}  // namespace

namespace {

// What an archive is read from: a file, or a source the caller reads and seeks itself.
class ArchiveInput {
public:
    // Archives delete their input through this base class, so the destructor has to be virtual.
    virtual ~ArchiveInput() = default;
    // Gives 0 on success and puts the byte count in done; a count of zero marks the end of the
    // input.
    virtual int read(void* buffer, std::size_t count, std::size_t& done) = 0;
    // The origins used are 0 for the start and 2 for the end; position receives the resulting
    // absolute offset.
    virtual int seek(std::int64_t distance, int origin, std::int64_t& position) = 0;
};

// Borrows the file. It is held either by the archive's ownedFile or by the caller of
// OpenArchiveFile, and has to stay there as long as the archive.
class FileInput : public ArchiveInput {
public:
    explicit FileInput(plat::fs::File* file) : m_file(file) {}
    int read(void* buffer, std::size_t count, std::size_t& done) override {
        return m_file->read(buffer, count, done);
    }
    int seek(std::int64_t distance, int origin, std::int64_t& position) override {
        return m_file->seek(distance, origin, position);
    }

private:
    plat::fs::File* m_file;
};

// Adapts the caller's callbacks. The structure is copied, but its handle must stay usable until
// the archive is closed.
class SourceInput : public ArchiveInput {
public:
    explicit SourceInput(const ZipByteSource& source) : m_source(source) {}
    int read(void* buffer, std::size_t count, std::size_t& done) override {
        // One request is capped at 1 GiB so that the count fits in an unsigned; readExactly asks
        // again for the rest.
        const unsigned wanted = static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30));
        const unsigned got = m_source.read(buffer, 1, wanted, m_source.handle);
        // A callback that reports more than was wanted must not push readExactly's remaining count
        // below zero.
        done = std::min<std::size_t>(got, wanted);
        // The callback has no separate error result: a failure shows as zero bytes, which
        // readExactly turns into false.
        return 0;
    }
    int seek(std::int64_t distance, int origin, std::int64_t& position) override {
        // The callback takes a long, which has 32 bits on some platforms; a distance beyond it is
        // refused instead of being cut short.
        if (distance < LONG_MIN || distance > LONG_MAX) return EINVAL;
        if (m_source.seek(m_source.handle, static_cast<long>(distance), origin) != 0) return EIO;
        // Seeking yields a status alone, so the position comes from tell. Impl::open learns the
        // input's size this way by seeking to the end.
        const long at = m_source.tell(m_source.handle);
        if (at < 0) return EIO;
        position = at;
        return 0;
    }

private:
    ZipByteSource m_source;
};

}  // namespace

// The handle callers hold: made by Impl::open and deleted by CloseArchive. It keeps the parsed
// directory and which entry is open, while the decoding state stays in the engine.
struct ZipArchive {
    std::unique_ptr<ArchiveInput> input;
    // Set when the engine opened the file itself, and null when the caller supplied a file or
    // callbacks.
    std::unique_ptr<plat::fs::File> ownedFile;
    std::int64_t fileSize = 0;
    // Where the archive starts in the file: its own offsets count from here.
    std::int64_t base = 0;
    // An absolute position in the input, leading bytes included, unlike the offsets in the entry
    // records.
    std::int64_t centralDirectoryOffset = 0;
    // Either 0 or 1. While it is 1, OpenEntry and CloseArchive refuse; openIndex is then the
    // entry's index, and otherwise -1.
    int openEntries = 0;
    int openIndex = -1;
    std::vector<EntryRecord> entries;
};

// Working state shared by whatever the engine does. Entries of two archives must not be open on
// one engine together, since the second OpenEntry would replace the first one's stream, counters
// and cipher.
struct ZlibEngineEx::Impl {
    // Serves deflating and inflating alike, so ZIPcompressEx must not run while an entry is open.
    z_stream stream{};
    std::uint32_t blockSize = kDefaultBlockSize;
    std::vector<std::uint8_t> readBuffer;
    std::vector<std::uint8_t> writeBuffer;
    int result = 0;

    // The open entry.
    bool inflating = false;
    // Set when zlib reports the end of the deflate stream; inflateInto does not call inflate again
    // after that.
    bool streamEnded = false;
    // Stays set until the next OpenEntry, so after a failure further reads keep giving -1.
    bool damaged = false;
    std::uint32_t remaining = 0;  // compressed bytes not yet handed to zlib
    std::uint32_t crc = 0;
    // Plain bytes handed out so far; ReadEntry keeps this from passing the entry's stated size.
    std::uint64_t produced = 0;

    // What a whole entry read into memory may state, read on the first such read.
    std::optional<CExtractionGuard> guard;
    // The open entry's cipher when it is encrypted.
    std::optional<TraditionalCipher> cipher;

    int deflateFile(plat::fs::File& source, plat::fs::File& archive, int level);
    int storeFile(plat::fs::File& source, plat::fs::File& archive);
    bool writePending(plat::fs::File& archive);
    int finishEntry(ZipArchive* archive);
    int inflateInto(ZipArchive* archive, std::uint8_t* out, std::uint32_t length);
    ZipArchive* open(std::unique_ptr<ArchiveInput> input, std::unique_ptr<plat::fs::File> owned,
                     bool embedded = false);
    // Reads exactly `count` bytes of the open entry's data, decrypting them when it is encrypted.
    bool readData(ZipArchive* archive, std::uint8_t* out, std::uint32_t count);
};

// Reads the setting afresh on each call. A value out of range is replaced, not clamped: both 100
// and 100,000,000 give 20480.
std::uint32_t ZlibEngineEx::ReadBlockSizeNow() {
    CZipSettings settings;
    std::uint32_t size = kDefaultBlockSize;
    settings.ReadDWord("BlockSize", size, kDefaultBlockSize);
    if (size < kMinBlockSize || size > kMaxBlockSize) size = kDefaultBlockSize;
    return size;
}

// Reads the setting once for the whole process, even when several threads make engines together; a
// later change of the setting has no effect on the running process.
std::uint32_t ZlibEngineEx::ReadBlockSize() {
    static std::once_flag once;
    static std::uint32_t size = kDefaultBlockSize;
    std::call_once(once, [] { size = ReadBlockSizeNow(); });
    return size;
}

// Both buffers get their size here and keep it, so the pointers the zlib stream holds into them
// stay valid.
ZlibEngineEx::ZlibEngineEx() : m_impl(std::make_unique<Impl>()) {
    m_impl->blockSize = ReadBlockSize();
    m_impl->readBuffer.resize(m_impl->blockSize);
    m_impl->writeBuffer.resize(m_impl->blockSize);
}

ZlibEngineEx::~ZlibEngineEx() {
    // An entry may still be open here, and its zlib state has to be freed. Archives are not
    // tracked by the engine and must be closed before it goes.
    if (m_impl->inflating) inflateEnd(&m_impl->stream);
}

// ------------------------------------------------------------------ writing

bool ZlibEngineEx::Impl::writePending(plat::fs::File& archive) {
    // What zlib has filled is the buffer size less the room left: 20480 with 20000 left means 480
    // bytes to write. The whole buffer is then offered again.
    const std::size_t pending = writeBuffer.size() - stream.avail_out;
    if (pending > 0 && !writeAll(archive, writeBuffer.data(), pending)) return false;
    stream.next_out = writeBuffer.data();
    stream.avail_out = static_cast<uInt>(writeBuffer.size());
    return true;
}

// Copies the source unchanged to its end. As in deflateFile, the CRC runs on from the value the
// caller set and covers the plain bytes.
int ZlibEngineEx::Impl::storeFile(plat::fs::File& source, plat::fs::File& archive) {
    for (;;) {
        std::size_t done = 0;
        if (source.read(readBuffer.data(), readBuffer.size(), done) != 0) return -1;
        if (done == 0) return 0;
        crc = static_cast<std::uint32_t>(::crc32(crc, readBuffer.data(), static_cast<uInt>(done)));
        if (!writeAll(archive, readBuffer.data(), done)) return -1;
    }
}

int ZlibEngineEx::Impl::deflateFile(plat::fs::File& source, plat::fs::File& archive, int level) {
    stream = z_stream{};
    // Negative window bits select raw deflate without the zlib header and checksum; a zip archive
    // keeps its own CRC in the headers.
    int status = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) return status;
    stream.next_out = writeBuffer.data();
    stream.avail_out = static_cast<uInt>(writeBuffer.size());
    for (;;) {
        std::size_t done = 0;
        if (source.read(readBuffer.data(), readBuffer.size(), done) != 0) {
            status = -1;
            break;
        }
        if (done == 0) break;
        crc = static_cast<std::uint32_t>(::crc32(crc, readBuffer.data(), static_cast<uInt>(done)));
        stream.next_in = readBuffer.data();
        stream.avail_in = static_cast<uInt>(done);
        // Deflate until the whole block is taken, emptying the output as it fills.
        do {
            status = deflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR just says that no progress was possible this time, so it is treated as
            // success and the loop goes on.
            if (status != Z_OK && status != Z_BUF_ERROR) break;
            status = Z_OK;
            if (!writePending(archive)) {
                status = -1;
                break;
            }
        } while (stream.avail_in > 0);
        if (status != Z_OK) break;
    }
    // Z_FINISH gives Z_OK while output is still waiting for room, so the buffer is emptied and the
    // call repeated until Z_STREAM_END. An empty source comes straight here and still gets a
    // complete deflate stream.
    while (status == Z_OK) {
        status = deflate(&stream, Z_FINISH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        if (!writePending(archive)) status = -1;
    }
    // Reached from each failure after the set-up as well, so zlib's memory is released either way.
    deflateEnd(&stream);
    return status == Z_STREAM_END ? 0 : status;
}

// Gives 0 on success, -50 for bad arguments or a source that cannot be opened, measured or
// described in the headers, -51 when the archive cannot be created, and otherwise -1 or zlib's
// error code. The first failing entry ends the work.
int ZlibEngineEx::ZIPcompressEx(int count, const char* const* sourcePaths, const char* const* entryNames,
                                const char* archivePath, int level, const bool* storeFlags) {
    VXLogPPDebugF("ZIPcompressEx(%d, %s, %d)", count, archivePath ? archivePath : "", level);
    m_impl->result = 0;
    m_impl->crc = 0;
    // The end record counts entries in 16 bits, hence the limit of 65,535.
    if (count <= 0 || count > 0xFFFF || !sourcePaths || !entryNames || !archivePath) return -50;

    std::vector<EntryRecord> records(static_cast<std::size_t>(count));
    plat::fs::File archive;
    if (archive.open(archivePath, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                     plat::fs::Disposition::CreateAlways) != 0)
        return -51;

    int result = 0;
    for (int i = 0; i < count && result == 0; ++i) {
        EntryRecord& record = records[static_cast<std::size_t>(i)];
        plat::fs::File source;
        std::int64_t length = 0;
        std::int64_t start = 0;
        // Seeking to the end gives the length, and the second seek returns to the start for the
        // copy. Lengths beyond 32 bits and names beyond 16 bits are refused because the header
        // fields cannot hold them.
        if (!sourcePaths[i] || !entryNames[i] ||
            source.open(sourcePaths[i], plat::fs::Access::Read, plat::fs::Share::Read,
                        plat::fs::Disposition::OpenExisting) != 0 ||
            source.seek(0, 2, length) != 0 || source.seek(0, 0, start) != 0 || length > 0xFFFFFFFFll ||
            std::strlen(entryNames[i]) > 0xFFFF) {
            result = -50;
            break;
        }
        const std::int64_t headerOffset = archive.position();
        // Checked before the offset is narrowed to the 32-bit field below.
        if (headerOffset > 0xFFFFFFFFll) {
            result = -1;
            break;
        }
        record.versionMadeBy = kVersionMadeBy;
        record.versionNeeded = kVersionNeeded;
        // Deflate is assumed for now; storing changes it to 0 further down, and the second header
        // pass puts the final value in the file.
        record.method = 8;
        record.dosTime = kDosTime;
        record.dosDate = kDosDate;
        // The compressed size is provisional and replaced after the data is written; the
        // uncompressed size stays as measured here.
        record.compressedSize = record.uncompressedSize = static_cast<std::uint32_t>(length);
        record.name = entryNames[i];
        record.internalAttributes = kInternalAttributes;
        record.externalAttributes = kExternalAttributes;
        record.localHeaderOffset = static_cast<std::uint32_t>(headerOffset);

        std::vector<std::uint8_t> header(kLocalHeaderSize + record.name.size());
        writeLocalHeader(header.data(), record);
        std::memcpy(header.data() + kLocalHeaderSize, record.name.data(), record.name.size());
        if (!writeAll(archive, header.data(), header.size())) {
            result = -1;
            break;
        }
        // The compressed size is the distance the archive position moves. With a header at 0 and a
        // five-letter name the data starts at 35; a position of 135 afterwards means 100 bytes.
        const std::int64_t dataStart = archive.position();
        m_impl->crc = static_cast<std::uint32_t>(::crc32(0, nullptr, 0));
        // Without an array of flags, each entry is deflated.
        if (storeFlags && storeFlags[i]) {
            record.method = 0;
            result = m_impl->storeFile(source, archive);
        } else {
            result = m_impl->deflateFile(source, archive, level);
        }
        const std::int64_t compressed = archive.position() - dataStart;
        if (result == 0 && compressed > 0xFFFFFFFFll) result = -1;
        record.compressedSize = static_cast<std::uint32_t>(compressed);
        record.crc = m_impl->crc;
    }
    m_impl->result = result;
    if (result != 0) return result;

    // The central directory, the end record, then every local header again with its
    // final method, CRC and sizes.
    const std::int64_t directoryOffset = archive.position();
    std::uint32_t directorySize = 0;
    for (const EntryRecord& record : records) {
        std::vector<std::uint8_t> header(kCentralHeaderSize + record.name.size());
        writeCentralHeader(header.data(), record);
        std::memcpy(header.data() + kCentralHeaderSize, record.name.data(), record.name.size());
        if (!writeAll(archive, header.data(), header.size())) return m_impl->result = -1;
        // Two entries with five-letter names make 2 times (46 + 5), or 102 bytes.
        directorySize += static_cast<std::uint32_t>(header.size());
    }
    std::uint8_t end[kEndRecordSize] = {};
    put32(end, kEndSignature);
    // The entries on this disk and the entries in total are the same number, as the archive is a
    // single piece. The comment length stays zero, which Impl::open depends on when it looks for
    // this record in the last 22 bytes.
    put16(end + 8, static_cast<std::uint16_t>(count));
    put16(end + 10, static_cast<std::uint16_t>(count));
    put32(end + 12, directorySize);
    put32(end + 16, static_cast<std::uint32_t>(directoryOffset));
    // The offset was already narrowed into the buffer, but an oversized one is caught here before
    // the record is written.
    if (directoryOffset > 0xFFFFFFFFll || !writeAll(archive, end, sizeof end)) return m_impl->result = -1;
    // Exactly the 30 fixed bytes are overwritten; the name behind them is already right, and its
    // length has not changed.
    for (const EntryRecord& record : records) {
        std::uint8_t header[kLocalHeaderSize];
        writeLocalHeader(header, record);
        std::int64_t position = 0;
        if (archive.seek(record.localHeaderOffset, 0, position) != 0 ||
            !writeAll(archive, header, sizeof header))
            return m_impl->result = -1;
    }
    // An error that shows up at closing also makes the archive a failure.
    if (archive.close() != 0) return m_impl->result = -1;
    return 0;
}

// ------------------------------------------------------------------ reading

ZipArchive* ZlibEngineEx::Impl::open(std::unique_ptr<ArchiveInput> input,
                                     std::unique_ptr<plat::fs::File> owned, bool embedded) {
    // Owned locally until the end, so each early return also frees the input and a file the engine
    // opened; a file lent by the caller is not touched.
    auto archive = std::make_unique<ZipArchive>();
    ArchiveInput* file = input.get();
    archive->input = std::move(input);
    archive->ownedFile = std::move(owned);
    std::int64_t size = 0;
    // Anything shorter than an end record cannot be an archive, and the subtraction below would
    // give a negative position.
    if (file->seek(0, 2, size) != 0 || size < kEndRecordSize) return nullptr;
    archive->fileSize = size;

    // The end record must be the file's last 22 bytes: an archive comment is not accepted.
    std::uint8_t end[kEndRecordSize];
    if (!readAt(*file, size - kEndRecordSize, end, sizeof end) || get32(end) != kEndSignature) return nullptr;
    const std::uint16_t count = get16(end + 10);
    std::int64_t directoryOffset = get32(end + 16);
    const std::int64_t directoryEnd = size - kEndRecordSize;
    if (embedded) {
        // The directory ends where the end record starts; what lies before the place its
        // stated offset names is the leading bytes.
        const std::int64_t directoryStart = directoryEnd - std::int64_t(get32(end + 12));
        // Take 1000 leading bytes, a stated offset of 500 and a directory of 102 bytes: the end
        // record starts at 1602, the directory at 1500, and the base is 1000. A directory size
        // that is too large makes the start too low and is refused here.
        if (directoryStart < directoryOffset) return nullptr;
        archive->base = directoryStart - directoryOffset;
        directoryOffset = directoryStart;
    }
    // Tested before the records are allocated: a count of 65,535 is believed only if the directory
    // has room for 3,014,610 bytes of fixed headers.
    if (directoryOffset > directoryEnd ||
        std::int64_t(count) * kCentralHeaderSize > directoryEnd - directoryOffset)
        return nullptr;
    archive->centralDirectoryOffset = directoryOffset;

    // Every record, with the lengths it states, must lie within the directory.
    std::int64_t position = directoryOffset;
    archive->entries.resize(count);
    for (EntryRecord& record : archive->entries) {
        std::uint8_t header[kCentralHeaderSize];
        if (position + kCentralHeaderSize > directoryEnd || !readAt(*file, position, header, sizeof header) ||
            get32(header) != kCentralSignature)
            return nullptr;
        const std::uint16_t nameLength = get16(header + 28);
        const std::uint16_t extraLength = get16(header + 30);
        const std::uint16_t commentLength = get16(header + 32);
        const std::int64_t variable = std::int64_t(nameLength) + extraLength + commentLength;
        // The stated lengths are checked against the directory's end before the strings are sized
        // by them.
        if (position + kCentralHeaderSize + variable > directoryEnd) return nullptr;
        record.versionMadeBy = get16(header + 4);
        record.versionNeeded = get16(header + 6);
        record.flags = get16(header + 8);
        record.method = get16(header + 10);
        record.dosTime = get16(header + 12);
        record.dosDate = get16(header + 14);
        record.crc = get32(header + 16);
        record.compressedSize = get32(header + 20);
        record.uncompressedSize = get32(header + 24);
        record.diskNumberStart = get16(header + 34);
        record.internalAttributes = get16(header + 36);
        record.externalAttributes = get32(header + 38);
        record.localHeaderOffset = get32(header + 42);
        // The input stands just behind the fixed header, and the name, extra field and comment
        // follow in this order.
        record.name.resize(nameLength);
        record.centralExtra.resize(extraLength);
        record.comment.resize(commentLength);
        if ((nameLength && !readExactly(*file, record.name.data(), nameLength)) ||
            (extraLength && !readExactly(*file, record.centralExtra.data(), extraLength)) ||
            (commentLength && !readExactly(*file, record.comment.data(), commentLength)))
            return nullptr;
        // An entry with too long a name keeps its index and can still be opened by it, whereas an
        // impossible size below rejects the whole archive.
        if (record.name.size() > kMaxNameLength) record.name.clear();
        // Names are handed out as C strings: one with a zero byte would read as another name.
        if (record.name.find('\0') != std::string::npos || !plausibleSizes(record)) return nullptr;
        position += kCentralHeaderSize + variable;
    }
    // Ownership passes to the caller, who gives it back through CloseArchive.
    return archive.release();
}

ZipArchive* ZlibEngineEx::OpenArchive(const char* path, const char* mode) {
    // Reading is the one mode supported; writing goes through ZIPcompressEx.
    if (!path || !mode || std::strcmp(mode, "r") != 0) return nullptr;
    auto file = std::make_unique<plat::fs::File>();
    if (file->open(path, plat::fs::Access::Read, plat::fs::Share::Read,
                   plat::fs::Disposition::OpenExisting) != 0)
        return nullptr;
    // The raw pointer stays valid after the move below, because moving a unique_ptr leaves the
    // file object where it is.
    auto input = std::make_unique<FileInput>(file.get());
    return m_impl->open(std::move(input), std::move(file));
}

// Like OpenArchive, but accepts an archive that follows other data in the same file, with its
// offsets counted from its own start.
ZipArchive* ZlibEngineEx::OpenEmbeddedArchive(const char* path) {
    if (!path) return nullptr;
    auto file = std::make_unique<plat::fs::File>();
    if (file->open(path, plat::fs::Access::Read, plat::fs::Share::Read,
                   plat::fs::Disposition::OpenExisting) != 0)
        return nullptr;
    auto input = std::make_unique<FileInput>(file.get());
    return m_impl->open(std::move(input), std::move(file), true);
}

// The caller keeps the file, must leave it open while the archive is in use, and should expect its
// position to move.
ZipArchive* ZlibEngineEx::OpenArchiveFile(plat::fs::File* file) {
    if (!file || !file->isOpen()) return nullptr;
    return m_impl->open(std::make_unique<FileInput>(file), nullptr);
}

ZipArchive* ZlibEngineEx::OpenArchiveSource(const ZipByteSource& source) {
    // The three callbacks are required; the handle is passed on to them unexamined.
    if (!source.read || !source.seek || !source.tell) return nullptr;
    return m_impl->open(std::make_unique<SourceInput>(source), nullptr);
}

// Refuses while an entry is open. The archive then still exists and still belongs to the caller,
// who has to call CloseEntry first.
int ZlibEngineEx::CloseArchive(ZipArchive* archive) {
    if (!archive || archive->openEntries != 0) return -1;
    delete archive;
    return 0;
}

int ZlibEngineEx::GetEntryCount(const ZipArchive* archive) const {
    return archive ? static_cast<int>(archive->entries.size()) : 0;
}

// Searches in directory order, so of several names that differ in case alone the first is found:
// with A.TXT at 0 and a.txt at 3 the result is 0.
int ZlibEngineEx::FindEntry(const ZipArchive* archive, const char* name) const {
    if (!archive || !name) return -1;
    const std::string wanted = foldCase(name);
    for (std::size_t i = 0; i < archive->entries.size(); ++i) {
        if (foldCase(archive->entries[i].name) == wanted) return static_cast<int>(i);
    }
    return -1;
}

// The pointer belongs to the archive and lasts until CloseArchive. A name that was too long gives
// an empty string, a bad index null.
const char* ZlibEngineEx::GetEntryName(const ZipArchive* archive, int index) const {
    if (!archive || index < 0 || index >= static_cast<int>(archive->entries.size())) return nullptr;
    return archive->entries[static_cast<std::size_t>(index)].name.c_str();
}

// The size the directory states, not one measured from the data. A bad index also gives 0, the
// same as an empty entry.
std::uint32_t ZlibEngineEx::GetEntrySize(const ZipArchive* archive, int index) const {
    if (!archive || index < 0 || index >= static_cast<int>(archive->entries.size())) return 0;
    return archive->entries[static_cast<std::size_t>(index)].uncompressedSize;
}

// For an encrypted entry this includes the 12-byte cipher header.
std::uint32_t ZlibEngineEx::GetEntryCompressedSize(const ZipArchive* archive, int index) const {
    if (!archive || index < 0 || index >= static_cast<int>(archive->entries.size())) return 0;
    return archive->entries[static_cast<std::size_t>(index)].compressedSize;
}

bool ZlibEngineEx::IsEntryEncrypted(const ZipArchive* archive, int index) const {
    if (!archive || index < 0 || index >= static_cast<int>(archive->entries.size())) return false;
    return (archive->entries[static_cast<std::size_t>(index)].flags & kFlagEncrypted) != 0;
}

ZipArchive* ZlibEngineEx::OpenEntry(ZipArchive* archive, int index) {
    return OpenEntry(archive, index, nullptr);
}

// The result is the archive itself, as a sign of success, and not a second object to close. An
// encrypted entry without a password is refused before anything is read.
ZipArchive* ZlibEngineEx::OpenEntry(ZipArchive* archive, int index, const char* password) {
    if (!archive || archive->openEntries != 0 || index < 0 ||
        index >= static_cast<int>(archive->entries.size()))
        return nullptr;
    EntryRecord& record = archive->entries[static_cast<std::size_t>(index)];
    const bool encrypted = (record.flags & kFlagEncrypted) != 0;
    if (encrypted && !password) return nullptr;

    // The data starts after the local header's own name and extra field.
    std::uint8_t header[kLocalHeaderSize];
    // The stored offset counts from the archive's start, so the length of the leading bytes is
    // added.
    const std::int64_t headerAt = archive->base + record.localHeaderOffset;
    if (headerAt + kLocalHeaderSize > archive->fileSize ||
        !readAt(*archive->input, headerAt, header, sizeof header) || get32(header) != kLocalSignature)
        return nullptr;
    record.localFlags = get16(header + 6);
    record.localExtraLength = get16(header + 28);
    // Uses the name and extra lengths of the local header, since they may differ from the central
    // ones: a header at 1500 with a name of 5 and an extra field of 20 puts the data at 1555.
    const std::int64_t dataStart = headerAt + kLocalHeaderSize + get16(header + 26) + record.localExtraLength;
    std::int64_t position = 0;
    // The whole of the stated data has to lie within the file; the sum is made in 64 bits and
    // cannot wrap.
    if (dataStart + record.compressedSize > archive->fileSize ||
        archive->input->seek(dataStart, 0, position) != 0)
        return nullptr;

    Impl& impl = *m_impl;
    // Otherwise an earlier entry's keys would be applied to this one's data.
    impl.cipher.reset();
    std::uint32_t dataSize = record.compressedSize;
    if (encrypted) {
        // The header's last byte repeats the CRC's high byte (the time's, when the sizes
        // follow the data): a wrong password almost always shows here.
        std::uint8_t cipherHeader[kCipherHeaderSize];
        if (dataSize < kCipherHeaderSize || !readExactly(*archive->input, cipherHeader, sizeof cipherHeader))
            return nullptr;
        impl.cipher.emplace(password);
        // The header has to go through the cipher even though its other bytes are not used,
        // because it brings the keys to the state in which the data was encrypted.
        impl.cipher->decrypt(cipherHeader, sizeof cipherHeader);
        // With a CRC of 0x12345678 the last byte must be 0x12.
        const std::uint8_t check = (record.localFlags & kFlagDataDescriptor)
                                       ? static_cast<std::uint8_t>(get16(header + 10) >> 8)
                                       : static_cast<std::uint8_t>(record.crc >> 24);
        // One byte matches by chance about once in 256 tries; a wrong password that gets through
        // is left to the inflater and the CRC check at the end.
        if (cipherHeader[kCipherHeaderSize - 1] != check) {
            impl.cipher.reset();
            return nullptr;
        }
        dataSize -= kCipherHeaderSize;
    }

    // A cleared stream has no input waiting, so the first inflateInto loads a block before it
    // calls zlib.
    impl.stream = z_stream{};
    impl.streamEnded = false;
    impl.damaged = false;
    impl.remaining = dataSize;
    impl.crc = static_cast<std::uint32_t>(::crc32(0, nullptr, 0));
    impl.produced = 0;
    impl.inflating = false;
    if (record.method != 0) {
        if (inflateInit2(&impl.stream, -MAX_WBITS) != Z_OK) return nullptr;
        impl.inflating = true;
    }
    // Marked open as the last step, so a failed OpenEntry leaves nothing for CloseEntry to undo.
    archive->openEntries = 1;
    archive->openIndex = index;
    return archive;
}

// The end of the entry's data: its CRC and size must be the recorded ones.
int ZlibEngineEx::Impl::finishEntry(ZipArchive* archive) {
    // Gives ReadEntry its final answer, 0 for a good end and -1 for a damaged entry; asking again
    // repeats that answer.
    const EntryRecord& record = archive->entries[static_cast<std::size_t>(archive->openIndex)];
    if (crc != record.crc || produced != record.uncompressedSize) damaged = true;
    return damaged ? -1 : 0;
}

// Inflates into `out` until something comes out, the stream ends or the data runs out: the
// count of bytes produced, or -1 when the data is damaged.
int ZlibEngineEx::Impl::inflateInto(ZipArchive* archive, std::uint8_t* out, std::uint32_t length) {
    stream.next_out = out;
    stream.avail_out = length;
    // Zlib can take in a block and put nothing out. The loop then goes on, so that a result of 0
    // means the end of the stream and nothing else.
    while (stream.avail_out == length && !streamEnded) {
        if (stream.avail_in == 0 && remaining > 0) {
            // With 50,000 bytes left and the default block size the loads are 20480, 20480 and
            // 9040.
            const std::uint32_t count = std::min<std::uint32_t>(blockSize, remaining);
            if (!readData(archive, readBuffer.data(), count)) return -1;
            remaining -= count;
            stream.next_in = readBuffer.data();
            stream.avail_in = count;
        }
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            streamEnded = true;
        } else if (status != Z_OK) {
            // Z_BUF_ERROR here means the compressed data ran out before the stream's end.
            return -1;
        }
    }
    return static_cast<int>(length - stream.avail_out);
}

// Entry data goes through here for stored and deflated entries alike, which keeps the cipher in
// step with the input position.
bool ZlibEngineEx::Impl::readData(ZipArchive* archive, std::uint8_t* out, std::uint32_t count) {
    if (!readExactly(*archive->input, out, count)) return false;
    if (cipher) cipher->decrypt(out, count);
    return true;
}

// Never produces more than the entry's stated size: data that would run past it makes the
// entry damaged before any of it is handed out.
int ZlibEngineEx::ReadEntry(void* buffer, int length, ZipArchive* archive) {
    // Without an open entry or a usable buffer the result is 0, the same as at the end of the
    // data.
    if (!archive || archive->openIndex < 0 || !buffer || length <= 0) return 0;
    Impl& impl = *m_impl;
    if (impl.damaged) return -1;
    const EntryRecord& record = archive->entries[static_cast<std::size_t>(archive->openIndex)];
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Cannot wrap below zero, because each read is limited to this room before it is added to
    // produced.
    const std::uint64_t room = record.uncompressedSize - impl.produced;

    std::uint32_t count = 0;
    if (!impl.inflating) {
        if (impl.remaining == 0) return impl.finishEntry(archive);
        // With 100 bytes left and a request for 20480 this gives 100. Impl::open has made sure
        // that a stored entry's data and its stated size agree, so the two limits run out
        // together.
        count = static_cast<std::uint32_t>(
            std::min<std::uint64_t>({static_cast<std::uint64_t>(length), impl.remaining, room}));
        if (count == 0 || !impl.readData(archive, out, count)) {
            impl.damaged = true;
            return -1;
        }
        impl.remaining -= count;
    } else if (room == 0) {
        // Every stated byte is out, so the stream must end here.
        std::uint8_t beyond = 0;
        // One byte is offered as a probe: a stream that fills it is longer than stated, and a
        // negative result is damage too. An entry with a stated size of zero comes here on its
        // first read.
        if (impl.inflateInto(archive, &beyond, 1) != 0) {
            impl.damaged = true;
            return -1;
        }
        return impl.finishEntry(archive);
    } else {
        const int produced = impl.inflateInto(
            archive, out,
            static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(length), room)));
        if (produced < 0) {
            impl.damaged = true;
            return -1;
        }
        // The stream ended with stated bytes still missing, so the size comparison in finishEntry
        // reports damage.
        if (produced == 0) return impl.finishEntry(archive);
        count = static_cast<std::uint32_t>(produced);
    }
    // Covers the plain bytes, after decryption and inflation, just as the writer computed it.
    impl.crc = static_cast<std::uint32_t>(::crc32(impl.crc, out, count));
    impl.produced += count;
    return static_cast<int>(count);
}

// May be called before the data is finished, and then nothing has been verified: the CRC and size
// are compared when ReadEntry reaches the end.
int ZlibEngineEx::CloseEntry(ZipArchive* archive) {
    if (!archive || archive->openIndex < 0) return -1;
    if (m_impl->inflating) inflateEnd(&m_impl->stream);
    m_impl->inflating = false;
    m_impl->cipher.reset();
    archive->openEntries = 0;
    archive->openIndex = -1;
    return 0;
}

// All or nothing: on failure the vector is empty. No password is passed on, so encrypted entries
// give false.
bool ZlibEngineEx::ReadWholeEntry(ZipArchive* archive, int index, std::vector<std::uint8_t>& out) {
    out.clear();
    if (!m_impl->guard) m_impl->guard.emplace();
    // Asked before the entry is opened, so a refusal leaves nothing to close.
    if (archive && !m_impl->guard->MemberFits(*this, archive, index)) return false;
    if (!OpenEntry(archive, index)) return false;
    const std::uint32_t size = GetEntrySize(archive, index);
    // An entry that states zero bytes skips the loop and gives false.
    bool ok = size > 0;
    try {
        // The buffer grows with the data actually read; the stated size only bounds it
        // (ReadEntry refuses anything beyond it), so a false size cannot make it large.
        if (ok) out.reserve(std::min<std::size_t>(size, kWholeEntryFirstReserve));
        while (ok) {
            // For 50,000 bytes and full reads the pieces are 20480, 20480, 9040 and then 1, whose
            // result of 0 ends the loop.
            const std::size_t filled = out.size();
            // One read past the data confirms the end, with its CRC and size.
            const std::size_t piece = std::max<std::size_t>(
                1, std::min<std::size_t>(m_impl->blockSize, std::size_t(size) - filled));
            // Growing may move the buffer, so the address for the read is taken afterwards.
            out.resize(filled + piece);
            const int read = ReadEntry(out.data() + filled, static_cast<int>(piece), archive);
            // Cuts the vector back to what really arrived; a negative result counts as nothing.
            out.resize(filled + static_cast<std::size_t>(std::max(read, 0)));
            if (read < 0 || out.size() > size)
                ok = false;
            else if (read == 0)
                break;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // Also reached after damage or a lack of memory, so the archive is ready for the next entry.
    CloseEntry(archive);
    ok = ok && out.size() == size;
    if (!ok) out.clear();
    return ok;
}
