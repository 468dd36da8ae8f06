#pragma once
#include <cstddef>

namespace plat::text {

// The Windows-1252 byte of one DOS code page 437 byte: bytes below 0x80 are unchanged, the
// others give the Windows-1252 byte of the same character, or '?' where Windows-1252 has none
// (line drawing, most Greek letters, mathematical signs).
unsigned char cp437ToCp1252(unsigned char byte);

// Converts `size` bytes of DOS code page 437 text to Windows-1252 in place.
void cp437ToCp1252InPlace(char* data, std::size_t size);

}  // namespace plat::text
