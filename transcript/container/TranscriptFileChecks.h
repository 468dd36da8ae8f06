#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace plat::fs {
class File;
}

// Whole-file tests of transcript containers. Each opens the file itself (others may read
// it meanwhile) and closes it again; a file that cannot be opened gives false.

// The trailer carries the encipherment marker.
bool IsEncryptedTranscriptFile(const char* path);
// The trailer's CRC-32 matches every byte before it.
bool IsTranscriptFileIntact(const char* path);
// The password opens the container's password block. The comparison ignores letter case
// but the cipher key does not, so callers pass passwords upper-cased as the writer stores them.
bool CheckTranscriptPassword(const char* path, const char* password);

// A program file (new-style executable header: "PE", or "NE" whose module is "ENVELOPE") with
// an intact transcript container appended.
bool IsExecutableTranscriptContainer(const char* path);

// Writes the container part of `source` to `target`, deciphered unless `rawCopy`. With no
// password the built-in one is tried; `passwordNeeded` is set when no usable password was
// given. `usedPassword` receives the password that deciphered the copy and `auxOffset` the
// aux-data offset from the copy's first bytes. The copied trailer of an enciphered source is
// meaningless and is left for the caller to rewrite.
bool WritePlainTranscriptCopy(const char* target, const char* source, bool& passwordNeeded,
                              std::uint32_t& auxOffset, const char* password, std::string& usedPassword,
                              bool rawCopy);

// CRC-32 of the bytes [start, end) of an open file, read in 8192-byte pieces; nullopt when
// they cannot all be read.
std::optional<std::uint32_t> Crc32OfFileRange(plat::fs::File& file, std::uint64_t start, std::uint64_t end);
