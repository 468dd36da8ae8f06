/*
 * Turns a page record into item bytes by one of two routes. writerCanStore decides: a record the
 * transcript writer would keep unchanged is built into a real page and serialised there, while the
 * rest are laid out by hand, field by field, up to the chosen tail. Both routes read line flags
 * through lineFlagsAt, so a short flag list means the same in each.
 */
#include "transcript/tests/support/PageItemWriter.h"

#include <memory>
#include <optional>

#include "transcript/container/NumberedLine.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/TranscriptPage.h"

namespace txtest {

namespace {
// Writes the low bytes first and drops the rest: 0x1234 in two bytes becomes 34 12.
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putText16(std::vector<std::uint8_t>& out, const std::string& text) {
    put(out, static_cast<std::uint32_t>(text.size()), 2);
    out.insert(out.end(), text.begin(), text.end());
}
// The length prefix has 16 bits, so 65,535 is the longest text it can describe.
bool fitsText16(const std::string& text) {
    return text.size() <= 0xFFFF;
}

std::uint16_t lineFlagsAt(const PageRecord& page, std::size_t line) {
    return line < page.lineFlags.size() ? page.lineFlags[line] : 0;
}

// Whether the transcript writer stores this record exactly as given.
bool writerCanStore(const PageRecord& page) {
    // A shortened tail goes by hand, as the writer's route has no way to ask for one.
    if (page.tail != PageTail::Full || !fitsText16(page.header) || !fitsText16(page.footer)) return false;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const LineRecord& line = page.lines[i];
        const std::uint16_t flags = lineFlagsAt(page, i);
        if (line.number < 0 || line.number > 0xFF || !fitsText16(line.text) || line.label.size() > 0xFF ||
            line.label.find('\0') != std::string::npos || (flags != 0 && (flags & TXLINE_SET) == 0))
            return false;
    }
    return true;
}

std::vector<std::uint8_t> serializeWithWriter(const PageRecord& page) {
    std::vector<std::unique_ptr<CNumberedLine>> lines;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const LineRecord& record = page.lines[i];
        auto line = std::make_unique<CNumberedLine>(record.number, record.text,
                                                    std::optional<std::string>(record.label));
        // Lines with flags 0 get no SetFlags call and keep the state they were constructed with.
        if (const std::uint16_t flags = lineFlagsAt(page, i)) line->SetFlags(flags);
        lines.push_back(std::move(line));
    }
    // The page takes over the lines; `lines` must not be used afterwards.
    const CTranscriptPage built(0, page.flags, std::move(lines), page.header, page.footer);
    return CTXWriteFile::SerializePage(built);
}

}  // namespace

std::vector<std::uint8_t> serializePage(const PageRecord& page) {
    if (writerCanStore(page)) return serializeWithWriter(page);
    std::vector<std::uint8_t> out;
    put(out, static_cast<std::uint32_t>(page.lines.size()), 2);
    for (const LineRecord& line : page.lines) {
        // Keeps the low 16 bits, so -1 is stored as FF FF.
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
    // Runs over the lines, not the flag list: three lines with one flag still give six bytes, and
    // surplus flags are ignored.
    for (std::size_t i = 0; i < page.lines.size(); ++i) put(out, lineFlagsAt(page, i), 2);
    return out;
}

}  // namespace txtest
