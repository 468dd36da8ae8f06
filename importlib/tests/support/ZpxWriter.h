#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace importtest {

// One record of a ZPX index as the tests write it.
struct ZpxEntry {
    std::uint8_t kind = 0;  // 0 line, 1 page
    std::int32_t index = 0;
    std::string text;       // the number as decimal text (at most 40 bytes are written)
};

// A ZPX index: the 268-byte header starting with `version`, then one 52-byte record per entry.
std::string MakeZpx(const std::vector<ZpxEntry>& entries, const std::string& version = "1.0");

// The entries of an index for pages of lines: for each page the line records (values as given,
// ordinals counted across the document), then the page record with its number.
std::vector<ZpxEntry> ZpxPages(const std::vector<std::vector<int>>& lineNumbers, const std::vector<int>& pageNumbers);

// The same index as a ZPN list ("L<ordinal>=<n>" and "P<ordinal>=<n>" lines).
std::string MakeZpn(const std::vector<ZpxEntry>& entries);

}  // namespace importtest
