/*
 * Tests transcript containers as whole files and copies the container part out of a file. The work
 * rests on three little-endian words in the last twelve bytes: the encipherment marker, the CRC-32
 * and the base offset where the container starts. A test opens the path, measures the file and
 * reads at distances from its end. The copy settles the password first, creates the target after
 * that, and then moves the bytes in pieces, deciphering on the way.
 */
#include "transcript/container/TranscriptFileChecks.h"

#include <cstring>

#include "foundation/crypto/BlowfishClient.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"
#include "transcript/container/Crc32.h"
#include "transcript/container/IndexLumpFile.h"
#include "transcript/container/TranscriptPassword.h"

namespace {

// Must stay a multiple of 8: a full piece then holds whole cipher blocks, and no block is split
// between two pieces.
constexpr std::size_t kCopyPiece = 8192;

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Opens for reading while others may read too (deny write).
bool openForReading(plat::fs::File& file, const char* path) {
    return path && *path &&
           file.open(path, plat::fs::Access::Read, plat::fs::Share::Read,
                     plat::fs::Disposition::OpenExisting) == 0;
}

// Seeks to the end and takes the position reached as the length. The file is left at its end,
// which does no harm because readExactly seeks before it reads.
std::optional<std::uint64_t> lengthOf(plat::fs::File& file) {
    std::int64_t length = 0;
    if (file.seek(0, 2, length) != 0 || length < 0) return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

// Gathers short reads until `count` bytes are there. A read of zero bytes means the file ended
// early and fails the whole call, by which time `dest` may be partly filled.
bool readExactly(plat::fs::File& file, std::uint64_t offset, void* dest, std::size_t count) {
    std::int64_t position = 0;
    if (file.seek(static_cast<std::int64_t>(offset), 0, position) != 0 ||
        position != static_cast<std::int64_t>(offset))
        return false;
    auto* out = static_cast<std::uint8_t*>(dest);
    std::size_t total = 0;
    while (total < count) {
        std::size_t done = 0;
        if (file.read(out + total, count - total, done) != 0 || done == 0) return false;
        total += done;
    }
    return true;
}

bool readU32(plat::fs::File& file, std::uint64_t offset, std::uint32_t& value) {
    std::uint8_t bytes[4];
    if (!readExactly(file, offset, bytes, 4)) return false;
    value = le32(bytes);
    return true;
}

// Widens the 16-bit word to 32 bits so that callers can add further offsets to it without
// overflow.
bool readU16(plat::fs::File& file, std::uint64_t offset, std::uint32_t& value) {
    std::uint8_t bytes[2];
    if (!readExactly(file, offset, bytes, 2)) return false;
    value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
    return true;
}

// Writes at the current position without seeking, so successive calls append piece after piece; to
// overwrite something, seek first.
bool writeAll(plat::fs::File& file, const std::uint8_t* data, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        std::size_t done = 0;
        if (file.write(data + total, count - total, done) != 0 || done == 0) return false;
        total += done;
    }
    return true;
}

// Sixteen characters are what the password block of a container holds.
std::string cutToStoredLength(const char* password) {
    return std::string(password).substr(0, 16);
}

// The text after the last '.' is "exe", letter case ignored.
bool hasExeExtension(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot && plat::text::equalNoCase(dot + 1, "exe");
}

// Copies [base, end) of the source to the target, deciphering each whole 8-byte block of each
// piece when a cipher is given; the aux-data offset comes from bytes 4-7 of the first piece.
bool copyContainer(plat::fs::File& source, plat::fs::File& target, std::uint64_t base, std::uint64_t end,
                   const CBlowfishClient* cipher, std::uint32_t& auxOffset) {
    // Pieces are counted from `base`, not from the start of the file, because the cipher blocks
    // are too. With base 100 and end 8300 the pieces are 8192 and 8 bytes long.
    std::uint8_t piece[kCopyPiece];
    bool first = true;
    for (std::uint64_t at = base; at < end;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPiece, end - at));
        if (!readExactly(source, at, piece, n)) return false;
        if (cipher) {
            // A rest shorter than 8 bytes passes through unchanged: of a last piece of 20 bytes, 0
            // to 15 are deciphered and 16 to 19 copied as they are.
            for (std::size_t i = 0; i + 8 <= n; i += 8) {
                std::uint32_t left = le32(piece + i);
                std::uint32_t right = le32(piece + i + 4);
                cipher->Decipher(left, right);
                putLe32(piece + i, left);
                putLe32(piece + i + 4, right);
            }
        }
        // Read after deciphering, so the offset is the plain value; without a cipher it is
        // whatever the source stores there.
        if (first && n >= 8) auxOffset = le32(piece + 4);
        first = false;
        if (!writeAll(target, piece, n)) return false;
        at += n;
    }
    return true;
}

// A copy taken out of a program file gets a valid trailer of its own: the CRC of its bytes
// and base offset 0.
bool fixCopiedTrailer(plat::fs::File& target) {
    // Reads the finished copy back, so the target must be open for reading as well as writing. The
    // CRC takes in the marker word and stops before the eight bytes that are rewritten here.
    const std::optional<std::uint64_t> length = lengthOf(target);
    if (!length || *length < 8) return false;
    const std::optional<std::uint32_t> crc = Crc32OfFileRange(target, 0, *length - 8);
    if (!crc) return false;
    std::uint8_t tail[8];
    putLe32(tail, *crc);
    putLe32(tail + 4, 0);
    std::int64_t position = 0;
    return target.seek(static_cast<std::int64_t>(*length - 8), 0, position) == 0 && writeAll(target, tail, 8);
}

}  // namespace

// An empty range reads nothing and gives the CRC of no bytes, not nullopt.
std::optional<std::uint32_t> Crc32OfFileRange(plat::fs::File& file, std::uint64_t start, std::uint64_t end) {
    std::uint32_t crc = Crc32Init();
    std::uint8_t piece[kCopyPiece];
    for (std::uint64_t at = start; at < end;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyPiece, end - at));
        if (!readExactly(file, at, piece, n)) return std::nullopt;
        crc = Crc32Update(crc, n, piece);
        at += n;
    }
    return Crc32Final(crc);
}

bool IsEncryptedTranscriptFile(const char* path) {
    plat::fs::File file;
    if (!openForReading(file, path)) return false;
    const std::optional<std::uint64_t> length = lengthOf(file);
    std::uint32_t marker = 0;
    // The length test comes first because the subtraction is unsigned and would wrap for a file
    // under 12 bytes.
    return length && *length >= 12 && readU32(file, *length - 12, marker) &&
           marker == kTranscriptCipherMarker;
}

bool IsTranscriptFileIntact(const char* path) {
    plat::fs::File file;
    if (!openForReading(file, path)) return false;
    const std::optional<std::uint64_t> length = lengthOf(file);
    std::uint32_t stored = 0;
    if (!length || *length < 12 || !readU32(file, *length - 8, stored)) return false;
    // Starts at byte 0, so a program in front of the container is covered too. The stored CRC and
    // the base offset after it are not.
    const std::optional<std::uint32_t> crc = Crc32OfFileRange(file, 0, *length - 8);
    return crc && *crc == stored;
}

bool CheckTranscriptPassword(const char* path, const char* password) {
    if (!password) return false;
    plat::fs::File file;
    if (!openForReading(file, path)) return false;
    const std::optional<std::uint64_t> length = lengthOf(file);
    // The seventeenth byte stays zero and ends the string when the password fills all sixteen
    // characters.
    std::uint8_t block[17] = {};
    // 28 is the 12-byte trailer plus the 16-byte password block directly before it.
    if (!length || *length < 28 || !readExactly(file, *length - 28, block, 16)) return false;
    // StaticDecipher takes no key and works with the one set here, so this call has to come first.
    CBlowfishClient::StaticInitialize(password);
    for (int i = 0; i < 16; i += 8) {
        std::uint32_t left = le32(block + i);
        std::uint32_t right = le32(block + i + 4);
        CBlowfishClient::StaticDecipher(left, right);
        putLe32(block + i, left);
        putLe32(block + i + 4, right);
    }
    return plat::text::equalNoCase(reinterpret_cast<const char*>(block), password);
}

bool IsExecutableTranscriptContainer(const char* path) {
    plat::fs::File file;
    if (!openForReading(file, path)) return false;
    std::uint32_t relocations = 0;
    std::uint32_t header = 0;
    char signature[2];
    // A value of at least 64 at offset 24 marks a file with a new-style header, whose position is
    // then taken from offset 60.
    if (!readU16(file, 24, relocations) || relocations < 64 || !readU16(file, 60, header) ||
        !readExactly(file, header, signature, 2))
        return false;
    bool program = false;
    if (signature[0] == 'P' && signature[1] == 'E') {
        program = true;
    } else if (signature[0] == 'N' && signature[1] == 'E') {
        // The word at header + 38 is relative to the header and leads to a length byte followed by
        // the unterminated module name. With the header at 128 and the word 64, the length is at
        // 192 and the name at 193 to 200.
        std::uint32_t residentNames = 0;
        std::uint8_t nameLength = 0;
        char name[8];
        program = readU16(file, header + 38u, residentNames) &&
                  readExactly(file, std::uint64_t{header} + residentNames, &nameLength, 1) &&
                  nameLength == 8 && readExactly(file, std::uint64_t{header} + residentNames + 1, name, 8) &&
                  plat::text::equalNoCase(std::string_view(name, 8), "ENVELOPE");
    }
    file.close();
    return program && IsTranscriptFileIntact(path);
}

bool WritePlainTranscriptCopy(const char* target, const char* source, bool& passwordNeeded,
                              std::uint32_t& auxOffset, const char* password, std::string& usedPassword,
                              bool rawCopy) {
    passwordNeeded = false;
    plat::fs::File in;
    if (!openForReading(in, source)) return false;
    const std::optional<std::uint64_t> length = lengthOf(in);
    std::uint32_t marker = 0;
    std::uint32_t base = 0;
    if (!length || *length < 12 || !readU32(in, *length - 12, marker) || !readU32(in, *length - 4, base) ||
        base > *length)
        return false;
    const bool enciphered = marker == kTranscriptCipherMarker;
    std::string key;
    if (enciphered) {
        // Null and empty both mean that no password was given.
        if (!password || !*password) {
            usedPassword.clear();
            if (!CheckTranscriptPassword(source, BuiltInTranscriptPassword())) {
                passwordNeeded = true;
                return false;
            }
            key = BuiltInTranscriptPassword();
            usedPassword = cutToStoredLength(key.c_str());
        } else {
            if (!CheckTranscriptPassword(source, password)) {
                passwordNeeded = true;
                return false;
            }
            key = password;
        }
    }

    plat::fs::File out;
    // Creating the target empties an existing file, so it waits until the source and password have
    // been accepted; a refused password leaves an old target untouched.
    if (!target || out.open(target, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                            plat::fs::Disposition::CreateAlways) != 0)
        return false;
    std::unique_ptr<CBlowfishClient> cipher;
    // For a raw copy `cipher` stays null and the bytes pass unchanged, although the password has
    // been checked all the same.
    if (enciphered && !rawCopy) {
        usedPassword = cutToStoredLength(key.c_str());
        cipher = std::make_unique<CBlowfishClient>();
        cipher->Initialize(key.c_str());
    }
    bool ok = copyContainer(in, out, base, *length, cipher.get(), auxOffset);
    // Has to happen while `out` is still open, since the new CRC is computed from the copy itself.
    if (ok && hasExeExtension(source)) ok = fixCopiedTrailer(out);
    in.close();
    // A failed close counts as a failed copy. Removal follows the close, so no partial target is
    // left open or passed off as complete.
    if (out.close() != 0) ok = false;
    if (!ok) plat::fs::removeFile(target);
    return ok;
}
