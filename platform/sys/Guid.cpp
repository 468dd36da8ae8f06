/*
 * Builds a random identifier by drawing 16 bytes, four from each random number, and laying them
 * out in the fields with the high byte first.
 */
#include "platform/sys/Guid.h"

#include "platform/sys/Random.h"

namespace plat::sys {

Guid newGuid() {
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; i += 4) {
        const std::uint32_t r = secureRandom();
        for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    Guid id;
    id.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
               bytes[3];
    id.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    // Version 4 (random) and the standard variant.
    id.data3 = static_cast<std::uint16_t>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) id.data4[i] = bytes[8 + i];
    // Keeps the low six bits and sets the top two to 10, so 0xFF becomes 0xBF.
    id.data4[0] = static_cast<std::uint8_t>((id.data4[0] & 0x3F) | 0x80);
    return id;
}

}  // namespace plat::sys
