/*
 * Counts a TIFF's directories by following the offsets that link them. All the work happens in the
 * constructor: it opens the normalised path, takes the byte order and first offset from the 8-byte
 * header, then walks the chain through TiffStream until an offset is 0, repeats or cannot be read.
 * Failures surface only through the two fields, which keep their defaults when the file cannot be
 * opened.
 */
#include "ocr/TiffHeaderInfo.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <set>

#include "platform/fs/FileSystem.h"

namespace {

// The longest path, terminating zero included, that the reader takes.
constexpr std::size_t kMaxPath = 260;

// Reads integers in the file's byte order, which must be set before the first read. It does not
// own the file; the constructor that opened it closes it.
class TiffStream {
public:
    explicit TiffStream(std::FILE* file) : m_file(file) {}
    void setBigEndian(bool big) { m_big = big; }

    bool read16(std::uint16_t& out) {
        unsigned char b[2];
        if (std::fread(b, 1, 2, m_file) != 2) return false;
        out = m_big ? static_cast<std::uint16_t>((b[0] << 8) | b[1])
                    : static_cast<std::uint16_t>((b[1] << 8) | b[0]);
        return true;
    }
    bool read32(std::uint32_t& out) {
        unsigned char b[4];
        if (std::fread(b, 1, 4, m_file) != 4) return false;
        // Each byte is widened before shifting, since a byte of 128 or more shifted by 24 would
        // not fit an int.
        out = m_big ? (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
                          b[3]
                    : (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) |
                          b[0];
        return true;
    }
    bool seek(std::int64_t offset) { return fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0; }

private:
    std::FILE* m_file;
    bool m_big = false;
};

}  // namespace

std::string CTiffHeaderInfo::NormalisePath(const std::string& path) {
    if (path.size() >= 4 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        path[2] == '\\' && path[3] == '\\')
        return path.substr(0, 3) + path.substr(4);
    return path;
}

CTiffHeaderInfo::CTiffHeaderInfo(const std::string& path) {
    const std::string name = NormalisePath(path);
    if (name.size() + 1 > kMaxPath) return;
    const auto host = plat::fs::hostPath(name);
    std::FILE* file = host ? std::fopen(host->c_str(), "rb") : nullptr;
    if (!file) return;
    TiffStream stream(file);
    unsigned char header[8];
    // A file shorter than the header gives 0 pages without being marked as not a TIFF.
    if (std::fread(header, 1, 8, file) != 8) {
        std::fclose(file);
        return;
    }
    const bool little = header[0] == 'I' && header[1] == 'I';
    const bool big = header[0] == 'M' && header[1] == 'M';
    if (!little && !big) {
        m_bNotTiff = true;
        std::fclose(file);
        return;
    }
    stream.setBigEndian(big);
    std::uint32_t offset = big ? (std::uint32_t{header[4]} << 24) | (std::uint32_t{header[5]} << 16) |
                                     (std::uint32_t{header[6]} << 8) | header[7]
                               : (std::uint32_t{header[7]} << 24) | (std::uint32_t{header[6]} << 16) |
                                     (std::uint32_t{header[5]} << 8) | header[4];
    // A chain that comes back to a directory already visited ends there.
    std::set<std::uint32_t> visited;
    // Insertion fails for an offset already seen, so a looping chain cannot run forever.
    while (offset != 0 && visited.insert(offset).second) {
        // Counted before it is read, so a directory with unreadable entries still counts as the
        // last page.
        ++m_nPageCount;
        std::uint32_t next = 0;
        std::uint16_t entries = 0;
        // The entries are skipped, never read into memory: only the next offset matters, and it
        // can be read only when every entry is there before it.
        if (stream.seek(offset) && stream.read16(entries) &&
            stream.seek(std::int64_t{offset} + 2 + std::int64_t{entries} * 12) && stream.read32(next))
            offset = next;
        else
            offset = 0;
    }
    std::fclose(file);
}
