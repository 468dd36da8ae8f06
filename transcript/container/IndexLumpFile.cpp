#include "transcript/container/IndexLumpFile.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/FileText.h"
#include "foundation/files/ScopeGuard.h"
#include "platform/fs/File.h"
#include "platform/text/CharClass.h"
#include "transcript/container/TranscriptFileChecks.h"

namespace {

// Page items are a few kilobytes; anything near this size is a damaged size word.
constexpr std::uint32_t kMaxItemSize = 64u * 1024 * 1024;
// Items whose extent in the file is at most this long are read with one read.
constexpr std::uint64_t kWholeItemRead = 1024 * 1024;
// The bytes read ahead by a small read, for the reads that follow it.
constexpr std::uint32_t kReadAhead = 64 * 1024;
// The most bytes read at once for several items.
constexpr std::uint64_t kBatchRead = 64 * 1024 * 1024;
constexpr std::uint32_t kPlainTrailerSize = 12;
constexpr std::uint32_t kCipherTrailerSize = 28;

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool endsWithExe(const std::string& path) {
    return path.size() > 4 && plat::text::endsWithNoCase(path, ".exe");
}

}  // namespace

CIndexLumpFile::CIndexLumpFile() : m_file(std::make_unique<plat::fs::File>()) {}

CIndexLumpFile::~CIndexLumpFile() = default;

bool CIndexLumpFile::IsHandleOpen() const {
    return m_file->isOpen();
}

bool CIndexLumpFile::EnsureOpen() {
    if (m_file->isOpen()) return true;
    if (m_fileName.empty()) return false;
    return m_file->open(m_fileName, plat::fs::Access::Read, plat::fs::Share::Read,
                        plat::fs::Disposition::OpenExisting) == 0;
}

void CIndexLumpFile::CloseHandle() {
    m_file->close();
    // The file may change while no handle is open: what was read ahead goes with the handle.
    ForgetReadAhead();
}

void CIndexLumpFile::Close() {
    CloseHandle();
    m_ids.clear();
    m_offsets.clear();
    m_sortedOffsets.clear();
    m_fileName.clear();
    m_nItems = 0;
    m_nBase = 0;
    m_nAuxOffset = 0;
    m_nAuxRelative = 0;
    m_bAuxInBody = true;
    m_nDirOffset = 0;
    m_nBodyCrc = 0;
    m_nFileLength = 0;
    m_bEnciphered = false;
}

std::uint32_t CIndexLumpFile::ReadFromFile(std::uint64_t offset, void* dest, std::uint32_t count) {
    if (!EnsureOpen()) return 0;
    std::int64_t position = 0;
    if (m_file->seek(static_cast<std::int64_t>(offset), 0, position) != 0 ||
        position != static_cast<std::int64_t>(offset))
        return 0;
    auto* out = static_cast<std::uint8_t*>(dest);
    std::uint32_t total = 0;
    while (total < count) {
        std::size_t done = 0;
        if (m_file->read(out + total, count - total, done) != 0 || done == 0) break;
        total += static_cast<std::uint32_t>(done);
    }
    return total;
}

// Pages are read one after another, each a few kilobytes: a small read is served from the bytes
// read ahead with the previous one, so that a run of pages costs one seek and read per window
// instead of one per page. A read that the window does not hold whole fills it anew from its
// own offset; larger reads go to the file directly.
std::uint32_t CIndexLumpFile::ReadRaw(std::uint64_t offset, void* dest, std::uint32_t count) {
    if (count > kReadAhead / 4) return ReadFromFile(offset, dest, count);
    const auto held = [&] {
        return offset >= m_nAheadStart && offset - m_nAheadStart <= m_readAhead.size() &&
               count <= m_readAhead.size() - (offset - m_nAheadStart);
    };
    if (!held()) {
        if (!EnsureOpen()) return 0;
        m_readAhead.resize(kReadAhead);
        m_nAheadStart = offset;
        m_readAhead.resize(ReadFromFile(offset, m_readAhead.data(), kReadAhead));
        // Fewer bytes than asked: the end of the file (or a read error) lies inside the read.
        if (!held()) {
            const auto got = static_cast<std::uint32_t>(std::min<std::size_t>(count, m_readAhead.size()));
            std::memcpy(dest, m_readAhead.data(), got);
            return got;
        }
    }
    std::memcpy(dest, m_readAhead.data() + (offset - m_nAheadStart), count);
    return count;
}

void CIndexLumpFile::ForgetReadAhead() {
    m_readAhead.clear();
    m_nAheadStart = 0;
}

// Enciphered bodies are deciphered in 8-byte blocks aligned on absolute file offsets, so a
// read that starts or ends inside a block deciphers the whole block and keeps its part.
std::uint32_t CIndexLumpFile::ReadAt(std::uint64_t offset, void* dest, std::uint32_t count) {
    if (!m_bEnciphered) return ReadRaw(offset, dest, count);
    auto* out = static_cast<std::uint8_t*>(dest);
    std::uint8_t raw[8192];
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint64_t position = offset + done;
        const std::uint64_t blockStart = position & ~std::uint64_t{7};
        const std::uint64_t wantedEnd = (position + (count - done) + 7) & ~std::uint64_t{7};
        const auto rawLength =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(wantedEnd - blockStart, sizeof(raw)));
        const std::uint32_t got = ReadRaw(blockStart, raw, rawLength);
        const std::uint32_t whole = got & ~7u;
        for (std::uint32_t i = 0; i < whole; i += 8) {
            std::uint32_t left = le32(raw + i);
            std::uint32_t right = le32(raw + i + 4);
            m_cipher.Decipher(left, right);
            putLe32(raw + i, left);
            putLe32(raw + i + 4, right);
        }
        const auto skip = static_cast<std::uint32_t>(position - blockStart);
        if (whole <= skip) break;
        const std::uint32_t n = std::min(whole - skip, count - done);
        std::memcpy(out + done, raw + skip, n);
        done += n;
        if (got < rawLength) break;
    }
    return done;
}

bool CIndexLumpFile::ReadPlainU32(std::uint64_t offset, std::uint32_t& value) {
    std::uint8_t bytes[4];
    if (ReadAt(offset, bytes, 4) != 4) return false;
    value = le32(bytes);
    return true;
}

bool CIndexLumpFile::Open(const char* path, std::uint32_t& itemCount, const char* password) {
    Close();
    itemCount = 0;
    if (!path || !*path) return false;
    ScopeGuard closeOnFailure([this] { Close(); });
    m_fileName = path;
    const bool hasPassword = password && *password;
    if (hasPassword) m_cipher.Initialize(password);
    if (!EnsureOpen()) return false;
    std::int64_t length = 0;
    std::uint8_t marker[4];
    if (m_file->seek(0, 2, length) != 0 || length < static_cast<std::int64_t>(kPlainTrailerSize) ||
        ReadRaw(static_cast<std::uint64_t>(length) - 12, marker, 4) != 4)
        return false;
    m_nFileLength = static_cast<std::uint64_t>(length);
    m_bEnciphered = le32(marker) == kTranscriptCipherMarker;
    if (m_bEnciphered && !hasPassword) return false;
    if (m_bExecutable || endsWithExe(m_fileName)) {
        std::uint8_t base[4];
        if (ReadRaw(m_nFileLength - 4, base, 4) != 4) return false;
        m_nBase = le32(base);
    }
    if (!ReadDirectory(m_nFileLength)) return false;
    const std::optional<std::uint32_t> bodyCrc = ComputeBodyCrc();
    if (!bodyCrc) return false;
    m_nBodyCrc = *bodyCrc;
    itemCount = m_nItems;
    closeOnFailure.Dismiss();
    return true;
}

// Every count and offset comes from the file. Open checks the directory: it must lie inside
// the body (between the base and the trailer). Each item and the aux-data item are checked
// when they are read, so that one damaged offset fails only its own read.
bool CIndexLumpFile::ReadDirectory(std::uint64_t fileLength) {
    const std::uint64_t trailer = m_bEnciphered ? kCipherTrailerSize : kPlainTrailerSize;
    if (fileLength < trailer) return false;
    const std::uint64_t trailerStart = fileLength - trailer;
    if (m_nBase + std::uint64_t{8} > trailerStart || (m_bEnciphered && m_nBase % 8 != 0)) return false;
    const std::uint64_t bodyEnd = trailerStart - m_nBase;

    std::uint32_t dir = 0;
    std::uint32_t aux = 0;
    std::uint32_t count = 0;
    if (!ReadPlainU32(m_nBase, dir) || !ReadPlainU32(m_nBase + 4, aux)) return false;
    if (dir < 8 || dir + std::uint64_t{4} > bodyEnd) return false;
    if (!ReadPlainU32(m_nBase + std::uint64_t{dir}, count)) return false;
    const std::uint64_t dirEnd = dir + std::uint64_t{4} + std::uint64_t{8} * count;
    if (dirEnd > bodyEnd) return false;

    std::vector<std::uint8_t> raw(std::size_t{8} * count);
    if (count != 0 && ReadAt(m_nBase + std::uint64_t{dir} + 4, raw.data(),
                             static_cast<std::uint32_t>(raw.size())) != raw.size())
        return false;
    m_offsets.resize(count);
    m_ids.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        m_offsets[i] = le32(&raw[4 * std::size_t{i}]);
        m_ids[i] = le32(&raw[4 * (std::size_t{count} + i)]);
    }
    m_nItems = count;
    m_nDirOffset = dir;
    // Only offsets that can be items bound the extents of the others.
    m_sortedOffsets.clear();
    for (const std::uint32_t offset : m_offsets)
        if (IsItemOffsetInBody(offset)) m_sortedOffsets.push_back(offset);
    std::sort(m_sortedOffsets.begin(), m_sortedOffsets.end());
    m_sortedOffsets.erase(std::unique(m_sortedOffsets.begin(), m_sortedOffsets.end()), m_sortedOffsets.end());
    m_nAuxRelative = aux;
    m_nAuxOffset = aux != 0 ? m_nBase + std::uint64_t{aux} : 0;
    m_bAuxInBody = aux == 0 || (aux >= dirEnd && aux <= bodyEnd);
    return true;
}

bool CIndexLumpFile::IsItemOffsetInBody(std::uint32_t offset) const {
    return offset >= 8 && offset + std::uint64_t{4} <= m_nDirOffset;
}

std::optional<std::uint32_t> CIndexLumpFile::ComputeBodyCrc() {
    // A damaged aux offset bounds no body: its item fails on its own read.
    if (m_nAuxRelative == 0 || !m_bAuxInBody) return 0u;
    if (!EnsureOpen()) return std::nullopt;
    return Crc32OfFileRange(*m_file, m_nBase, m_nBase + std::uint64_t{m_nAuxRelative});
}

std::uint32_t CIndexLumpFile::GetItemId(std::uint32_t index) const {
    return index < m_nItems ? m_ids[index] : 0;
}

// Items follow one another, so an item's coded bytes end where the next item (or the
// directory) begins; the decoder may not read beyond that.
std::uint64_t CIndexLumpFile::ItemExtentEnd(std::uint32_t offset) const {
    const auto next = std::upper_bound(m_sortedOffsets.begin(), m_sortedOffsets.end(), offset);
    return next == m_sortedOffsets.end() ? m_nDirOffset : *next;
}

bool CIndexLumpFile::ReadItemExtent(std::uint32_t index, std::vector<std::uint8_t>& extent) {
    extent.clear();
    if (index >= m_nItems || m_offsets[index] == 0 || !IsItemOffsetInBody(m_offsets[index])) return false;
    const std::uint64_t start = m_nBase + std::uint64_t{m_offsets[index]};
    const std::uint64_t end = m_nBase + ItemExtentEnd(m_offsets[index]);
    if (end < start + 4 || end - start > kWholeItemRead) return false;
    extent.resize(static_cast<std::size_t>(end - start));
    extent.resize(ReadAt(start, extent.data(), static_cast<std::uint32_t>(extent.size())));
    if (extent.size() >= 4) return true;
    extent.clear();
    return false;
}

void CIndexLumpFile::ReadItemExtents(const std::vector<std::uint32_t>& indexes,
                                     std::vector<std::vector<std::uint8_t>>& extents) {
    extents.assign(indexes.size(), {});
    // The places of the small items, as ReadItemExtent takes them.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places(indexes.size());
    std::uint64_t low = UINT64_MAX;
    std::uint64_t high = 0;
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        const std::uint32_t index = indexes[k];
        if (index >= m_nItems || m_offsets[index] == 0 || !IsItemOffsetInBody(m_offsets[index])) continue;
        const std::uint64_t start = m_nBase + std::uint64_t{m_offsets[index]};
        const std::uint64_t end = m_nBase + ItemExtentEnd(m_offsets[index]);
        if (end < start + 4 || end - start > kWholeItemRead) continue;
        places[k] = {start, end};
        low = std::min(low, start);
        high = std::max(high, end);
        total += end - start;
    }
    if (total == 0) return;
    // Items lying close together (the pages of a transcript follow each other) are read with one
    // read; scattered ones, or too many bytes at once, one by one.
    if (high - low > kBatchRead || high - low > total + total / 2) {
        for (std::size_t k = 0; k < indexes.size(); ++k)
            if (places[k].second != 0) ReadItemExtent(indexes[k], extents[k]);
        return;
    }
    std::vector<std::uint8_t> span(static_cast<std::size_t>(high - low));
    span.resize(ReadAt(low, span.data(), static_cast<std::uint32_t>(span.size())));
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        const auto [start, end] = places[k];
        if (end == 0 || start - low + 4 > span.size()) continue;
        const auto first = span.begin() + static_cast<std::ptrdiff_t>(start - low);
        extents[k].assign(first, span.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min<std::uint64_t>(end - low, span.size())));
    }
}

bool CIndexLumpFile::DecodeItemExtent(CDecompressionEngine& decoder, const std::vector<std::uint8_t>& extent,
                                      std::vector<std::uint8_t>& data) {
    data.clear();
    if (extent.size() < 4) return false;
    const std::uint32_t size = le32(extent.data());
    if (size > kMaxItemSize) return false;
    std::size_t at = 4;
    data.reserve(size);
    const bool ok = decoder.Decode(
        size,
        [&](unsigned char* buffer, int wanted) {
            const std::size_t n = std::min(static_cast<std::size_t>(std::max(wanted, 0)), extent.size() - at);
            std::memcpy(buffer, extent.data() + at, n);
            at += n;
            return static_cast<int>(n);
        },
        [&](const unsigned char* buffer, int n) {
            data.insert(data.end(), buffer, buffer + n);
            return n;
        });
    return ok && data.size() == size;
}

bool CIndexLumpFile::ReadItem(std::uint32_t index, std::optional<std::vector<std::uint8_t>>& data,
                              std::uint32_t& id) {
    data.reset();
    id = GetItemId(index);
    if (index >= m_nItems || m_offsets[index] == 0) return true;
    const std::uint32_t offset = m_offsets[index];
    if (!IsItemOffsetInBody(offset)) return false;
    // A page item is small: its size word and coded bytes are read at once, rather than with a
    // seek and a read for each piece the decoder asks for.
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> extent;
    if (ReadItemExtent(index, extent)) {
        if (!DecodeItemExtent(m_decoder, extent, block)) return false;
        data = std::move(block);
        return true;
    }
    // A large item is read piece by piece.
    std::uint32_t size = 0;
    const std::uint64_t start = m_nBase + std::uint64_t{offset};
    if (!ReadPlainU32(start, size) || size > kMaxItemSize) return false;
    std::uint64_t position = start + 4;
    const std::uint64_t end = m_nBase + ItemExtentEnd(offset);
    // The next item starting inside this one's size word means overlapping items.
    if (end < position) return false;
    block.reserve(size);
    const bool ok = m_decoder.Decode(
        size,
        [&](unsigned char* buffer, int wanted) {
            const auto n = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(static_cast<std::uint64_t>(wanted), end - position));
            const std::uint32_t got = ReadAt(position, buffer, n);
            position += got;
            return static_cast<int>(got);
        },
        [&](const unsigned char* buffer, int n) {
            block.insert(block.end(), buffer, buffer + n);
            return n;
        });
    if (!ok || block.size() != size) return false;
    data = std::move(block);
    return true;
}
