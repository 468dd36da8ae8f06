/*
 * Keeps bytes in one C-heap block with a length and a capacity, and converts them to and from
 * Base64 and hexadecimal in place. Setting data may discard the old block, while appending grows
 * it and keeps the contents. The encoders build their result in a new block and hand it to Adopt;
 * the decoders write back into the existing block, since their output is never longer than their
 * input. Text results count their terminating zero in the length, but decoded bytes get none.
 */
#include "foundation/crypto/BinData.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs/File.h"

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kBase64LineLength = 76;

// The value of a Base64 character, -1 for characters outside the alphabet; '=' counts as 0.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 0;
    return -1;
}

// Accepts both letter cases, though ToHex writes upper case only; -1 marks any other character.
int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// The block must come from malloc, calloc or realloc wherever it is set, because it is released
// with free here.
CBinData::~CBinData() {
    std::free(m_pData);
}

// A length within the capacity keeps the block and its old bytes, so only a newly allocated block
// is zeroed.
bool CBinData::SetLength(int n) {
    if (n < 0) return false;
    if (m_nCapacity < n) {
        std::free(m_pData);
        m_pData = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(n), 1));
        if (!m_pData) {
            // The old block is already gone and the pointer is null, so both counts must drop to
            // zero with it.
            m_nLength = m_nCapacity = 0;
            return false;
        }
        m_nCapacity = n;
    }
    m_nLength = n;
    return true;
}

// The source must lie outside this buffer, because SetLength may free the block before the copy. A
// null source is accepted when n is 0, which empties the buffer.
bool CBinData::SetData(const void* bytes, int n) {
    if (n < 0 || (n > 0 && !bytes) || !SetLength(n)) return false;
    if (n > 0) std::memcpy(m_pData, bytes, static_cast<std::size_t>(n));
    return true;
}

bool CBinData::SetString(const char* text) {
    if (!text) return false;
    const std::size_t length = std::strlen(text);
    // Leaves room for the terminator, so the length plus one still fits an int.
    if (length >= INT_MAX) return false;
    return SetData(text, static_cast<int>(length) + 1);
}

// Changes the capacity only. A failed realloc leaves the old block valid, so m_pData is replaced
// only after success and the contents survive.
bool CBinData::Reserve(int nCapacity) {
    if (nCapacity <= m_nCapacity) return true;
    auto* grown = static_cast<std::uint8_t*>(std::realloc(m_pData, static_cast<std::size_t>(nCapacity)));
    if (!grown) return false;
    m_pData = grown;
    m_nCapacity = nCapacity;
    return true;
}

bool CBinData::AppendByte(std::uint8_t byte) {
    if (m_nLength == m_nCapacity) {
        const int step = m_nGrowBy > 0 ? m_nGrowBy : 1;
        // The limit is tested by subtraction before adding, so the sum cannot overflow. With the
        // default step, the first byte put into an empty buffer reserves 64.
        if (m_nCapacity > INT_MAX - step || !Reserve(m_nCapacity + step)) return false;
    }
    m_pData[m_nLength++] = byte;
    return true;
}

bool CBinData::AppendBytes(const void* bytes, int n) {
    if (n < 1 || !bytes) return false;
    if (n > m_nCapacity - m_nLength) {
        // Grows from the length by the larger of n and the step: with 60 of 64 bytes used and a
        // step of 64, adding 10 reserves 124 and adding 100 reserves 160.
        const int step = std::max(n, m_nGrowBy);
        if (m_nLength > INT_MAX - step || !Reserve(m_nLength + step)) return false;
    }
    std::memcpy(m_pData + m_nLength, bytes, static_cast<std::size_t>(n));
    m_nLength += n;
    return true;
}

// With n = -1 the terminator is not appended. An empty text becomes n = 0, which AppendBytes
// answers with false.
bool CBinData::Append(const void* bytes, int n) {
    if (n == -1 && bytes) {
        const std::size_t length = std::strlen(static_cast<const char*>(bytes));
        if (length > INT_MAX) return false;
        n = static_cast<int>(length);
    }
    return AppendBytes(bytes, n);
}

bool CBinData::AppendBinData(const CBinData& other) {
    // Appending nothing succeeds here, whereas AppendBytes would refuse a count of 0.
    if (other.m_nLength == 0) return true;
    // Appending a buffer to itself: growing would free the bytes being copied.
    if (&other == this) {
        const std::vector<std::uint8_t> copy(m_pData, m_pData + m_nLength);
        return AppendBytes(copy.data(), static_cast<int>(copy.size()));
    }
    return AppendBytes(other.m_pData, other.m_nLength);
}

// Takes ownership of a malloc block. It must not be the current block, which is freed first.
void CBinData::Adopt(std::uint8_t* pData, int nLength) {
    std::free(m_pData);
    m_pData = pData;
    m_nLength = m_nCapacity = nLength;
}

bool CBinData::EncodeBase64() {
    const long long groups = (static_cast<long long>(m_nLength) + 2) / 3;
    const long long characters = groups * 4;
    // Room for the characters, a CR LF per full line and the terminator: 57 bytes make 19 groups,
    // 76 characters and 79 bytes in total. The sum is in 64 bits so that it can be compared with
    // INT_MAX.
    const long long total = characters + 2 * (characters / kBase64LineLength) + 1;
    if (total > INT_MAX) return false;
    auto* out = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(total)));
    if (!out) return false;

    int written = 0;
    int lineCount = 0;
    auto put = [&](char c) {
        out[written++] = static_cast<std::uint8_t>(c);
        if (++lineCount == kBase64LineLength) {
            out[written++] = '\r';
            out[written++] = '\n';
            lineCount = 0;
        }
    };
    // Each three bytes become four 6-bit indexes, with missing bytes read as zero and their
    // characters replaced by '='. The single byte 0x41 gives indexes 16 and 16, hence "QQ==".
    for (int i = 0; i < m_nLength; i += 3) {
        const int remaining = m_nLength - i;
        const std::uint32_t b0 = m_pData[i];
        const std::uint32_t b1 = remaining > 1 ? m_pData[i + 1] : 0;
        const std::uint32_t b2 = remaining > 2 ? m_pData[i + 2] : 0;
        const std::uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
        put(kBase64Alphabet[(triple >> 18) & 0x3F]);
        put(kBase64Alphabet[(triple >> 12) & 0x3F]);
        put(remaining > 1 ? kBase64Alphabet[(triple >> 6) & 0x3F] : '=');
        put(remaining > 2 ? kBase64Alphabet[triple & 0x3F] : '=');
    }
    out[written++] = 0;
    // Only now is the source block released, as the loop reads from it to the end.
    Adopt(out, written);
    return true;
}

bool CBinData::DecodeBase64() {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(m_nLength) / 4 * 3 + 3);
    unsigned char group[4];
    int inGroup = 0;
    bool padded = false;
    // A buffer without its terminator is read to its length.
    for (int i = 0; i < m_nLength && m_pData[i] != 0 && !padded; ++i) {
        const unsigned char c = m_pData[i];
        // Skips line breaks and other foreign characters without disturbing the group being
        // collected.
        if (base64Value(c) < 0) continue;
        group[inGroup++] = c;
        if (inGroup < 4) continue;
        inGroup = 0;
        const int v0 = base64Value(group[0]), v1 = base64Value(group[1]);
        const int v2 = base64Value(group[2]), v3 = base64Value(group[3]);
        out.push_back(static_cast<std::uint8_t>((v0 << 2) | (v1 >> 4)));
        // A padded group ends the decoding, and later text is ignored. "QQ==" yields only the byte
        // 0x41, and a single '=' yields two bytes.
        if (group[2] == '=') {
            padded = true;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(((v1 & 0x0F) << 4) | (v2 >> 2)));
        if (group[3] == '=') {
            padded = true;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(((v2 & 0x03) << 6) | v3));
    }
    m_nLength = 0;
    if (inGroup != 0) return false;
    // Four characters give at most three bytes, so the result fits the existing block without a
    // capacity check.
    if (!out.empty()) std::memcpy(m_pData, out.data(), out.size());
    m_nLength = static_cast<int>(out.size());
    return true;
}

// The byte 0x3F becomes "3F" plus the terminator, so one byte gives a length of 3.
bool CBinData::ToHex() {
    const long long total = 2LL * m_nLength + 1;
    if (total > INT_MAX) return false;
    auto* out = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(total)));
    if (!out) return false;
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < m_nLength; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(kDigits[m_pData[i] >> 4]);
        out[2 * i + 1] = static_cast<std::uint8_t>(kDigits[m_pData[i] & 0x0F]);
    }
    out[total - 1] = 0;
    Adopt(out, static_cast<int>(total));
    return true;
}

bool CBinData::FromHex() {
    // The length must include the terminator, which is taken off before halving: "3F" has length 3
    // and gives 1 byte.
    const int bytes = m_nLength > 0 ? (m_nLength - 1) / 2 : 0;
    for (int i = 0; i < bytes; ++i) {
        const int high = hexValue(m_pData[2 * i]);
        const int low = hexValue(m_pData[2 * i + 1]);
        if (high < 0 || low < 0) {
            // A text that is not hexadecimal gives no bytes rather than made-up ones.
            m_nLength = 0;
            return false;
        }
        // Writing in place is possible because index i never overtakes the digits still to be read
        // at 2 * i + 2 and beyond.
        m_pData[i] = static_cast<std::uint8_t>((high << 4) | low);
    }
    m_nLength = bytes;
    return true;
}

bool CBinData::ExtractBetween(CBinData& out, const char* startMarker, const char* endMarker) const {
    // The final zero is required because strstr needs a terminated text.
    if (m_nLength < 1 || m_pData[m_nLength - 1] != 0 || !startMarker || !endMarker) return false;
    const char* text = reinterpret_cast<const char*>(m_pData);
    const char* start = std::strstr(text, startMarker);
    const char* end = std::strstr(text, endMarker);
    if (!start || !end) return false;
    const char* from = start + std::strlen(startMarker);
    // Both searches run from the beginning of the text, so a first end marker lying before the end
    // of the start marker fails the call.
    if (end < from) return false;
    const int length = static_cast<int>(end - from);
    // Copied out first: `out` may be this buffer, whose memory SetLength can move.
    const std::string between(from, static_cast<std::size_t>(length));
    if (!out.SetLength(length + 1)) return false;
    if (length > 0) std::memcpy(out.m_pData, between.data(), between.size());
    out.m_pData[length] = 0;
    return true;
}

bool CBinData::LoadFile(const std::string& path, bool bCountTerminator) {
    plat::fs::File file;
    if (file.open(path, plat::fs::Access::Read, plat::fs::Share::Read, plat::fs::Disposition::OpenExisting) !=
        0)
        return false;
    std::int64_t size = 0;
    std::int64_t start = 0;
    if (file.seek(0, 2, size) != 0 || file.seek(0, 0, start) != 0 || size >= INT_MAX) return false;
    const int length = static_cast<int>(size);
    if (!SetLength(length + 1)) return false;
    std::size_t total = 0;
    // A read may deliver less than requested, so reading goes on until the size is reached, an
    // error occurs or nothing more arrives.
    while (total < static_cast<std::size_t>(length)) {
        std::size_t done = 0;
        if (file.read(m_pData + total, static_cast<std::size_t>(length) - total, done) != 0 || done == 0)
            break;
        total += done;
    }
    m_pData[length] = 0;
    if (!bCountTerminator) m_nLength = length;
    // After a short read the length still reflects the full file size, so the result must be
    // checked before the bytes are used.
    return total == static_cast<std::size_t>(length);
}
