/*
 * Builds page and line indexes in memory, as binary ZPX or as ZPN text, from one shared list of
 * entries. ZpxPages can make that list from line and page numbers.
 */
#include "importlib/tests/support/ZpxWriter.h"

namespace importtest {
namespace {

// Writes the low byte first on any host: 258 becomes 02 01 00 00. The unsigned cast gives negative
// values a defined bit pattern.
void PutInt32(std::string& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

}  // namespace

std::string MakeZpx(const std::vector<ZpxEntry>& entries, const std::string& version) {
    std::string out = version.substr(0, 268);
    out.resize(268, '\0');
    for (const ZpxEntry& e : entries) {
        // Each record takes 1 + 3 + 4 + 40 + 4 = 52 bytes; longer text is cut and shorter text is
        // padded with zeros.
        out += static_cast<char>(e.kind);
        out.append(3, '\0');
        PutInt32(out, e.index);
        std::string text = e.text.substr(0, 40);
        text.resize(40, '\0');
        out += text;
        PutInt32(out, 0);
    }
    return out;
}

std::vector<ZpxEntry> ZpxPages(const std::vector<std::vector<int>>& lineNumbers, const std::vector<int>& pageNumbers) {
    std::vector<ZpxEntry> entries;
    int ordinal = 0;
    for (std::size_t page = 0; page < lineNumbers.size(); ++page) {
        // Line ordinals run on across pages: {{1, 2}, {1}} gets 0, 1 and 2. Pages beyond the end
        // of pageNumbers get no page record.
        for (int number : lineNumbers[page]) entries.push_back({0, ordinal++, std::to_string(number)});
        if (page < pageNumbers.size())
            entries.push_back({1, static_cast<std::int32_t>(page), std::to_string(pageNumbers[page])});
    }
    return entries;
}

std::string MakeZpn(const std::vector<ZpxEntry>& entries) {
    std::string out;
    for (const ZpxEntry& e : entries)
        out += (e.kind == 1 ? "P" : "L") + std::to_string(e.index) + "=" + e.text + "\r\n";
    return out;
}

}  // namespace importtest
