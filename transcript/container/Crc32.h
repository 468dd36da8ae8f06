#pragma once
#include <cstddef>
#include <cstdint>

// The standard reflected CRC-32 (polynomial 0xEDB88320) of the container trailer and the
// body checksum, kept as a running register: Crc32Final(Crc32Update(Crc32Init(), ...)).
std::uint32_t Crc32Init();
std::uint32_t Crc32Update(std::uint32_t crcRegister, std::size_t count, const void* bytes);
std::uint32_t Crc32Final(std::uint32_t crcRegister);
