#include "transcript/auxdata/TXWriteFile.h"

#include <algorithm>
#include <cstring>

#include "transcript/container/TranscriptPage.h"

namespace {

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

}  // namespace

CIndexLumpWriteFile::CIndexLumpWriteFile() = default;

CIndexLumpWriteFile::~CIndexLumpWriteFile() {
    Close();
}

bool CIndexLumpWriteFile::Create(const char* path) {
    m_offsets.clear();
    m_ids.clear();
    if (!m_file.Open(path, XFILE_CREATE | XFILE_READWRITE | XFILE_SHARE_EXCLUSIVE)) return false;
    return WriteU32(m_file, 0) && WriteU32(m_file, 0);
}

bool CIndexLumpWriteFile::WriteLump(std::uint32_t id, const std::uint8_t* data, std::size_t size) {
    m_ids.push_back(id);
    if (size == 0 || !data) {
        m_offsets.push_back(0);
        return true;
    }
    const long offset = m_file.GetPosition();
    m_offsets.push_back(static_cast<std::uint32_t>(offset));
    if (offset < 0 || !WriteU32(m_file, static_cast<std::uint32_t>(size))) return false;
    std::size_t readPos = 0;
    auto read = [&](unsigned char* buffer, int count) {
        const std::size_t n = std::min(static_cast<std::size_t>(count), size - readPos);
        std::memcpy(buffer, data + readPos, n);
        readPos += n;
        return static_cast<int>(n);
    };
    auto write = [&](const unsigned char* buffer, int count) {
        return m_file.Write(buffer, count) ? count : 0;
    };
    return m_encoder.Encode(read, write);
}

bool CIndexLumpWriteFile::Close() {
    if (!m_file.IsOpen()) return true;
    const long directory = m_file.GetPosition();
    bool ok = directory >= 0 && WriteU32(m_file, static_cast<std::uint32_t>(m_ids.size()));
    for (std::uint32_t offset : m_offsets) ok = ok && WriteU32(m_file, offset);
    for (std::uint32_t id : m_ids) ok = ok && WriteU32(m_file, id);
    ok = ok && m_file.Seek(0, 0) == 0 && WriteU32(m_file, static_cast<std::uint32_t>(directory));
    return m_file.Close() && ok;
}

bool CTXWriteFile::Create(const char* path) {
    m_nClassifyState = 0;
    return CIndexLumpWriteFile::Create(path);
}

bool CTXWriteFile::WriteLump(CTranscriptPage& page, std::int64_t id) {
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
