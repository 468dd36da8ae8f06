/*
 * Brings user text into Windows-1252 in two stages: a scan decides the encoding and whether the
 * text must be refused, then a decoder converts it. UserTextToCp1252 does both for text in memory,
 * while CUserTextReader covers the second stage for files read in blocks and needs the scan's
 * encoding passed to Start.
 */
#include "foundation/text/TextEncoding.h"

#include <algorithm>
#include <cstring>

#include "platform/text/Cp1252.h"

using plat::text::Encoding;

std::string CTextEncodingScan::Unkeepable() const {
    std::string names;
    const auto& outside = m_scan.outsideCp1252();
    for (const plat::text::EncodingScan::Found& found : outside)
        names += (names.empty() ? "" : ", ") + plat::text::characterName(found.value);
    if (m_scan.moreOutside()) names += " and more";
    // The scan's first entry supplies the line number, so it is added once, after all the names.
    if (!outside.empty()) names += " (the first on line " + std::to_string(outside.front().line) + ")";
    return names;
}

std::string CTextEncodingScan::Refusal(const std::string& name) const {
    // Unreadable text is reported first: what characters it holds means little if its encoding is
    // not settled.
    if (const std::string why = Unreadable(); !why.empty()) return UnreadableTextMessage(name, why);
    if (const std::string unkeepable = Unkeepable(); !unkeepable.empty())
        return UnkeepableTextMessage(name, unkeepable, Encoding() == Encoding::Utf8 ? "UTF-8" : "UTF-16");
    return {};
}

void CUserTextReader::Start(Encoding encoding, ReadFn read) {
    m_encoding = encoding;
    m_decoder = plat::text::Cp1252Decoder(encoding);
    m_read = std::move(read);
    // Start clears all progress along with making a new decoder, so a reader can be used again for
    // another file.
    m_text.clear();
    m_taken = 0;
    m_end = false;
}

long CUserTextReader::Read(char* into, std::size_t room) {
    // Windows-1252 needs no conversion, so the bytes go straight to the caller without the
    // buffers.
    if (!Converting()) return m_read(into, room);
    // The text converted from one block of the file, handed out as asked; a block whose
    // characters the next one completes gives nothing yet, and the next is read.
    constexpr std::size_t kBlock = 64 * 1024;
    while (m_taken == m_text.size()) {
        if (m_end) return 0;
        m_text.clear();
        m_taken = 0;
        m_raw.resize(kBlock);
        const long got = m_read(m_raw.data(), kBlock);
        // A failed read returns before m_end or the decoder is touched, and the error value is
        // passed on as it came.
        if (got < 0) return got;
        m_end = got == 0;
        // At the end this still runs with no bytes and m_end true, which tells the decoder that no
        // block will complete a character left open.
        m_decoder.decode(std::string_view(m_raw.data(), static_cast<std::size_t>(got)), m_text, m_end);
    }
    // Hands out what is left of the converted block, at most room bytes. With 100 bytes left and
    // room for 60, one call gives 60 and the next 40 before another block is read.
    const std::size_t n = std::min(room, m_text.size() - m_taken);
    std::memcpy(into, m_text.data() + m_taken, n);
    m_taken += n;
    return static_cast<long>(n);
}

bool UserTextToCp1252(std::string_view bytes, std::string& text, std::string& refusal,
                      const std::string& name) {
    CTextEncodingScan scan;
    scan.Feed(bytes);
    scan.Finish();
    // Cleared before the refusal is known, so a refused text leaves no earlier content behind.
    text.clear();
    refusal = scan.Refusal(name);
    if (!refusal.empty()) return false;
    plat::text::Cp1252Decoder decoder(scan.Encoding());
    // The mark is skipped because it is not part of the text; true says that these bytes are the
    // whole of it.
    decoder.decode(bytes.substr(scan.MarkLength()), text, true);
    return true;
}

std::string UnkeepableTextMessage(const std::string& name, const std::string& unkeepable,
                                  const char* encoding) {
    return name + "\nThe file is in " + encoding +
           " and holds characters that cannot be kept: " + unkeepable + ".\nUse other characters.";
}

std::string UnreadableTextMessage(const std::string& name, const std::string& why) {
    return name + "\nThe file cannot be read as text: " + why +
           ".\nSave it again in UTF-8, or as Unicode text with its byte-order mark.";
}
