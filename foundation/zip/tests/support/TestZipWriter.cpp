/*
 * Builds small zip archives in memory from a list of members, for tests. Each member is optionally
 * deflated, then optionally encrypted, and appended to the archive behind its local header, while
 * a matching directory entry grows in a second string. That directory and the end record go on
 * last, once their position is known.
 */
#include "foundation/zip/tests/support/TestZipWriter.h"

#include <zlib.h>

#include <cstdint>

namespace ziptest {

namespace {

// The high byte, 0x6E, is also the encryption check byte for members with dataDescriptor set.
constexpr std::uint16_t kDosTime = 0x6EF5;
constexpr std::uint16_t kDosDate = 0x2985;

// Zip fields are little-endian, so 0x6EF5 is written as F5 6E; bits above the low 16 are dropped.
void add16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void add32(std::string& out, std::uint32_t value) {
    add16(out, value & 0xFFFF);
    add16(out, value >> 16);
}

// The traditional PKWARE cipher, encrypting.
class Encryptor {
public:
    explicit Encryptor(const std::string& password) {
        for (char c : password) update(static_cast<std::uint8_t>(c));
    }
    std::string encrypt(const std::string& plain) {
        std::string out = plain;
        for (char& c : out) {
            // The keys advance on the plain byte, so it is saved before being overwritten, and its
            // stream byte is drawn before the update.
            const auto p = static_cast<std::uint8_t>(c);
            c = static_cast<char>(p ^ streamByte());
            update(p);
        }
        return out;
    }

private:
    static std::uint32_t crcStep(std::uint32_t crc, std::uint8_t byte) {
        // A bare table step, without the inversions that zlib's crc32() applies before and after.
        return get_crc_table()[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    std::uint8_t streamByte() const {
        const std::uint32_t temp = (m_keys[2] | 2) & 0xFFFFu;
        return static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
    }
    void update(std::uint8_t byte) {
        // Order matters: the second key uses the new first key, and the third uses the top byte of
        // the new second.
        m_keys[0] = crcStep(m_keys[0], byte);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = crcStep(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
    }
    std::uint32_t m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

}  // namespace

std::string MakeTestZip(const std::vector<TestZipMember>& members) {
    std::string out, directory;
    for (const TestZipMember& m : members) {
        // The checksum covers the original data, before deflating and encrypting.
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
        std::string stored = m.deflated ? RawDeflate(m.data) : m.data;
        std::uint16_t flags = 0;
        if (!m.password.empty()) {
            flags |= 1;
            if (m.dataDescriptor) flags |= 8;
            // Eleven fixed bytes plus the check byte make the 12-byte encryption header, so 5
            // stored bytes become 17, and the compressed size below counts them.
            std::string header = "0123456789A";
            header.push_back(static_cast<char>(m.dataDescriptor ? kDosTime >> 8 : crc >> 24));
            Encryptor cipher(m.password);
            stored = cipher.encrypt(header + stored);
        }
        // Taken before the local header is appended, since the directory entry must point at that
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // Both headers share this run of fields, from version needed to name length.
        const auto common = [&](std::string& h) {
            add16(h, 20);
            add16(h, flags);
            add16(h, m.deflated ? 8 : 0);
            add16(h, kDosTime);
            add16(h, kDosDate);
            add32(h, crc);
            add32(h, static_cast<std::uint32_t>(stored.size()));
            add32(h, static_cast<std::uint32_t>(m.data.size()));
            add16(h, static_cast<std::uint32_t>(m.name.size()));
        };
        add32(out, 0x04034B50);
        common(out);
        add16(out, 0);
        out += m.name + stored;

        add32(directory, 0x02014B50);
        add16(directory, 20);
        common(directory);
        add16(directory, 0);
        add16(directory, 0);
        add16(directory, 0);
        add16(directory, 0);
        add32(directory, 0);
        add32(directory, offset);
        directory += m.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    add32(out, 0x06054B50);
    add16(out, 0);
    add16(out, 0);
    // The entry count appears twice: for this disk and for the whole archive.
    add16(out, static_cast<std::uint32_t>(members.size()));
    add16(out, static_cast<std::uint32_t>(members.size()));
    add32(out, static_cast<std::uint32_t>(directory.size()));
    add32(out, directoryOffset);
    add16(out, 0);
    return out;
}

std::string RawDeflate(const std::string& data) {
    z_stream stream{};
    // Negative window bits make zlib omit its header and trailer.
    deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound leaves room for one Z_FINISH call to write everything; the excess is trimmed
    // afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace ziptest
