/*
 * Writes a container of numbered lumps, and transcript pages as such lumps. The file holds two
 * 32-bit words, then each non-empty lump as its plain size and encoded bytes, and last a directory
 * of the lump count, the offsets and the ids. Bytes gather in a pending buffer while m_position
 * counts them as if written, so offsets are known before a flush. Create must come first and Close
 * after the last lump, since Close writes the directory and then points the first word at it.
 */
#include "transcript/auxdata/TXWriteFile.h"

#include <algorithm>
#include <cstring>

#include "transcript/container/TranscriptPage.h"

namespace {

// Lowest byte first; bits above the given bytes are dropped: 0x1234 in 2 bytes gives 0x34, 0x12.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText16(std::vector<std::uint8_t>& out, const std::string& text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 0xFFFF);
    Put(out, static_cast<std::uint32_t>(length), 2);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

bool WriteU32(XFile& file, std::uint32_t value) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return file.Write(bytes, 4);
}

// The gathered bytes go to the file in pieces of about this size.
constexpr std::size_t kPendingPiece = 256 * 1024;

}  // namespace

CIndexLumpWriteFile::CIndexLumpWriteFile() = default;

CIndexLumpWriteFile::~CIndexLumpWriteFile() {
    Close();
}

bool CIndexLumpWriteFile::Create(const char* path) {
    m_offsets.clear();
    m_ids.clear();
    m_pending.clear();
    m_pending.reserve(kPendingPiece + 64 * 1024);
    m_position = 0;
    m_bFailed = false;
    if (!m_file.Open(path, XFILE_CREATE | XFILE_READWRITE | XFILE_SHARE_EXCLUSIVE)) return false;
    // Close fills in the first word. With these 8 bytes in front no lump starts at 0, so offset 0
    // can mark an empty one.
    return AppendU32(0) && AppendU32(0);
}

bool CIndexLumpWriteFile::FlushPending() {
    // After one failed write nothing more is accepted, because m_position would no longer match
    // the file.
    if (m_bFailed) return false;
    if (!m_pending.empty() && !m_file.Write(m_pending.data(), static_cast<int>(m_pending.size())))
        m_bFailed = true;
    m_pending.clear();
    return !m_bFailed;
}

bool CIndexLumpWriteFile::Append(const void* data, std::size_t count) {
    if (m_bFailed) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_pending.insert(m_pending.end(), bytes, bytes + count);
    m_position += count;
    return m_pending.size() < kPendingPiece || FlushPending();
}

bool CIndexLumpWriteFile::AppendU32(std::uint32_t value) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return Append(bytes, 4);
}

bool CIndexLumpWriteFile::WriteLump(std::uint32_t id, const std::uint8_t* data, std::size_t size) {
    m_ids.push_back(id);
    if (size == 0 || !data) {
        m_offsets.push_back(0);
        return true;
    }
    // Taken before the size goes out, so the offset points at the size field.
    m_offsets.push_back(static_cast<std::uint32_t>(m_position));
    if (!m_file.IsOpen() || !AppendU32(static_cast<std::uint32_t>(size))) return false;
    std::size_t readPos = 0;
    auto read = [&](unsigned char* buffer, int count) {
        const std::size_t n = std::min(static_cast<std::size_t>(count), size - readPos);
        std::memcpy(buffer, data + readPos, n);
        readPos += n;
        return static_cast<int>(n);
    };
    auto write = [&](const unsigned char* buffer, int count) {
        return Append(buffer, static_cast<std::size_t>(count)) ? count : 0;
    };
    return m_encoder.Encode(read, write);
}

bool CIndexLumpWriteFile::Close() {
    if (!m_file.IsOpen()) return true;
    const std::uint64_t directory = m_position;
    bool ok = AppendU32(static_cast<std::uint32_t>(m_ids.size()));
    for (std::uint32_t offset : m_offsets) ok = ok && AppendU32(offset);
    for (std::uint32_t id : m_ids) ok = ok && AppendU32(id);
    // The flush must precede the seek, or pending bytes would land over the start of the file. The
    // first word stays 0 until the directory is written.
    ok = ok && FlushPending() && m_file.Seek(0, 0) == 0 &&
         WriteU32(m_file, static_cast<std::uint32_t>(directory));
    m_pending.clear();
    m_pending.shrink_to_fit();
    return m_file.Close() && ok;
}

bool CTXWriteFile::Create(const char* path) {
    // The line state carries over from page to page, so pages must be written in reading order,
    // and a new file must not inherit the last one's state.
    m_nClassifyState = 0;
    return CIndexLumpWriteFile::Create(path);
}

bool CTXWriteFile::WriteLump(CTranscriptPage& page, std::int64_t id) {
    // Must precede SerializePage, which stores the flags set here.
    ClassifyPageLines(page);
    const std::vector<std::uint8_t> item = SerializePage(page);
    const auto itemId = static_cast<std::uint32_t>(id == -1 ? page.GetPageNumber() : id);
    return CIndexLumpWriteFile::WriteLump(itemId, item.data(), item.size());
}

void CTXWriteFile::ClassifyPageLines(CTranscriptPage& page) {
    for (CNumberedLine* line = page.GetFirstLine(); line; line = line->GetNext()) {
        m_nClassifyState = line->Classify(m_nClassifyState);
        line->SetFlags(m_nClassifyState);
    }
}

// The line flags form a block at the end, in the order of the records. A page of 25 lines takes 60
// bytes besides its records and texts: 2 for the count, 4 for two text lengths, 4 for page flags
// and 50 for line flags.
std::vector<std::uint8_t> CTXWriteFile::SerializePage(const CTranscriptPage& page) {
    std::vector<std::uint8_t> out;
    out.reserve(1024);
    std::vector<std::uint16_t> flags;
    std::uint32_t count = 0;
    for (const CNumberedLine* line = page.GetFirstLine(); line; line = line->GetNext()) ++count;
    Put(out, count, 2);
    for (const CNumberedLine* line = page.GetFirstLine(); line; line = line->GetNext()) {
        line->AppendRecord(out);
        flags.push_back(static_cast<std::uint16_t>(line->GetFlags()));
    }
    PutText16(out, page.GetHeader());
    PutText16(out, page.GetFooter());
    Put(out, page.GetPageFlags(), 4);
    for (std::uint16_t flag : flags) Put(out, flag, 2);
    return out;
}
