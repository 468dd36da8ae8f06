/*
 * Computes a CRC-32 over data fed in successive chunks, with zlib doing the arithmetic and the
 * caller holding the only state.
 */
#include "transcript/container/Crc32.h"

#include <zlib.h>

#include <algorithm>

// zlib keeps the register complemented between calls; convert at the edges.
std::uint32_t Crc32Init() {
    return 0xFFFFFFFFu;
}

std::uint32_t Crc32Update(std::uint32_t crcRegister, std::size_t count, const void* bytes) {
    uLong crc = ~crcRegister & 0xFFFFFFFFu;
    const auto* p = static_cast<const Bytef*>(bytes);
    while (count > 0) {
        // zlib's length type can be narrower than size_t, so 3 GiB goes through in three rounds.
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
        crc = crc32(crc, p, piece);
        p += piece;
        count -= piece;
    }
    return ~static_cast<std::uint32_t>(crc);
}

std::uint32_t Crc32Final(std::uint32_t crcRegister) {
    // Gives 0 when no bytes were fed.
    return ~crcRegister;
}
