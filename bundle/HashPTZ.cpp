/*
 * Computes a package digest in a fixed order: the constructor compresses the lead block into the
 * state, Feed compresses the data piece by piece, and Finish turns the state into text. The work
 * block survives between Feed calls, so how callers cut the data can change the digest.
 */
#include "bundle/HashPTZ.h"

#include <cstring>

#include "foundation/settings/KvoSettings.h"
#include "foundation/crypto/Ripemd160.h"

namespace {

constexpr char kDefaultLeadText[] = "Tessaly package signature: lead block of the bundle digest, v1.0";
// 65 counts the terminating zero, which the copy into the 64-byte block leaves out.
static_assert(sizeof kDefaultLeadText == 65, "the lead block is 64 bytes");

class CPackageSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "\\Settings\\Package"; }
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const CHashPTZ::LeadBlock& CHashPTZ::GetDefaultLeadBlock() {
    static const LeadBlock block = [] {
        LeadBlock bytes{};
        std::memcpy(bytes.data(), kDefaultLeadText, bytes.size());
        return bytes;
    }();
    return block;
}

// Two digits make one byte, so "a5" gives 10 * 16 + 5 = 165. A wrong length or a single bad digit
// discards the whole setting in favour of the built-in block.
CHashPTZ::LeadBlock CHashPTZ::GetLeadBlock() {
    CPackageSettings settings;
    std::string text;
    settings.ReadString("SignatureLeadBlock", text, "", 256);
    if (text.size() != 128) return GetDefaultLeadBlock();
    LeadBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return GetDefaultLeadBlock();
        block[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return block;
}

CHashPTZ::CHashPTZ() : CHashPTZ(GetLeadBlock()) {}

CHashPTZ::CHashPTZ(const LeadBlock& leadBlock) {
    // The lead block stays in m_block after compression, so a short first piece is completed by
    // its tail.
    std::memcpy(m_block, leadBlock.data(), sizeof m_block);
    Ripemd160Init(m_state);
    Ripemd160Compress(m_state, m_block);
}

// With 70 bytes the first 64 fill the block; the last 6 overwrite places 0 to 5, and places 6 to
// 63 keep the first piece's bytes.
void CHashPTZ::Feed(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::size_t piece = size < sizeof m_block ? size : sizeof m_block;
        std::memcpy(m_block, data, piece);
        Ripemd160Compress(m_state, m_block);
        data += piece;
        size -= piece;
    }
}

// Changes the state, so it ends the digest: a second call would not return the same text.
std::string CHashPTZ::Finish() {
    Ripemd160Finish(m_state, nullptr, 0, 0);
    return Ripemd160ToHex(m_state);
}
