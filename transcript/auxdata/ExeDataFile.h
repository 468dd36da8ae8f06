#pragma once
#include <cstdint>

struct CTXHeader;

// The trailer of a transcript container.
class CExeDataFile {
public:
    // Appends the password block (enciphered containers only), the encipherment marker, the
    // CRC-32 of everything before the CRC and the base offset. The password is not logged.
    static bool AppendHeader(const char* finalPath, std::uint32_t baseOffset, const CTXHeader& header);
};
