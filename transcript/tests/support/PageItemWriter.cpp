#include "transcript/tests/support/PageItemWriter.h"

namespace txtest {

namespace {
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putText16(std::vector<std::uint8_t>& out, const std::string& text) {
    put(out, static_cast<std::uint32_t>(text.size()), 2);
    out.insert(out.end(), text.begin(), text.end());
}
}  // namespace

std::vector<std::uint8_t> serializePage(const PageRecord& page) {
    std::vector<std::uint8_t> out;
    put(out, static_cast<std::uint32_t>(page.lines.size()), 2);
    for (const LineRecord& line : page.lines) {
        put(out, static_cast<std::uint32_t>(line.number), 2);
        putText16(out, line.text);
        put(out, static_cast<std::uint32_t>(line.label.size()), 1);
        out.insert(out.end(), line.label.begin(), line.label.end());
    }
    if (page.tail == PageTail::None) return out;
    putText16(out, page.header);
    putText16(out, page.footer);
    if (page.tail == PageTail::HeaderFooter) return out;
    put(out, page.flags, 4);
    if (page.tail == PageTail::PageFlags) return out;
    for (std::size_t i = 0; i < page.lines.size(); ++i)
        put(out, i < page.lineFlags.size() ? page.lineFlags[i] : 0u, 2);
    return out;
}

}  // namespace txtest
