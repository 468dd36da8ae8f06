#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The digest of a bundle package: RIPEMD-160 compression started on a 64-byte lead block, then
// fed with the bytes of every member after "sign.xml" in package order. A last piece of fewer
// than 64 bytes overwrites only the front of the work block, whose tail keeps the bytes of the
// block before (possibly of an earlier member, or the lead block).
class CHashPTZ {
public:
    using LeadBlock = std::array<std::uint8_t, 64>;

    // Starts on the configured lead block.
    CHashPTZ();
    explicit CHashPTZ(const LeadBlock& leadBlock);

    // Feeds bytes; pieces are 64 bytes, except that a call may end with a shorter last piece
    // (callers feed whole members, or chunks that are multiples of 64 bytes).
    void Feed(const std::uint8_t* data, std::size_t size);
    // Compresses the padding block of an empty message and gives the 40-digit text.
    std::string Finish();

    // The lead block: the setting "SignatureLeadBlock" (128 hexadecimal digits) in the section
    // "\Settings\Package", else the built-in block. Never logged.
    static LeadBlock GetLeadBlock();
    static const LeadBlock& GetDefaultLeadBlock();

private:
    std::uint32_t m_state[5];
    std::uint8_t m_block[64];
};
