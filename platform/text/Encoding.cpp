/*
 * Works out the encoding of a text that arrives in blocks, and turns such a text into Windows-1252
 * block by block. feed holds back up to three bytes until a byte-order mark is settled, then
 * passes everything to the UTF-8 or the UTF-16 scan, which share the line counter, the stray count
 * and the list of characters outside the code page. finish weighs the counts, so without a UTF-16
 * mark the encoding and the reasons for refusal stand only after it. The decoder takes its
 * encoding as given and keeps an unfinished character between calls.
 */
#include "platform/text/Encoding.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/Cp1252.h"

namespace plat::text {
namespace {

// The bytes of the UTF-8 sequence a lead byte starts, or 0 for a byte that cannot lead one.
std::size_t sequenceLength(unsigned char lead) {
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could start only overlong forms, and
    // 0xF5 and above would pass U+10FFFF.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether `second` may follow `lead` in a well-formed sequence: a continuation byte, and no
// overlong form, surrogate or code point beyond U+10FFFF.
bool secondFits(unsigned char lead, unsigned char second) {
    if ((second & 0xC0) != 0x80) return false;
    // A second byte below 0xA0 after 0xE0 would encode less than U+0800, one below 0x90 after 0xF0
    // less than U+10000; one above 0x9F after 0xED would give a surrogate.
    if (lead == 0xE0) return second >= 0xA0;
    if (lead == 0xED) return second <= 0x9F;
    if (lead == 0xF0) return second >= 0x90;
    if (lead == 0xF4) return second <= 0x8F;
    return true;
}

bool isHigh(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The length of the front of `block` that holds whole UTF-8 sequences: a sequence the block's end
// cuts off waits for the next block.
std::size_t wholeUtf8Length(std::string_view block) {
    const std::size_t length = block.size();
    // A cut sequence shows at most three of its bytes, so its lead is among the last three. A
    // block ending in 0xE2 0x82 meets the lead at back 2, which needs 3 bytes, and the result is
    // length - 2.
    for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
        const auto byte = static_cast<unsigned char>(block[length - back]);
        if ((byte & 0xC0) == 0x80) continue;
        return sequenceLength(byte) > back ? length - back : length;
    }
    return length;
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void EncodingScan::feed(std::string_view bytes) {
    if (!m_headDone) {
        const std::size_t take = std::min<std::size_t>(3 - m_head.size(), bytes.size());
        m_head.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        const bool utf16Mark = m_head.size() >= 2 && (m_head.compare(0, 2, "\xFF\xFE") == 0 ||
                                                      m_head.compare(0, 2, "\xFE\xFF") == 0);
        if (!utf16Mark && m_head.size() < 3) return;
        m_headDone = true;
        if (utf16Mark) {
            m_utf16 = true;
            m_encoding = m_head[0] == '\xFF' ? Encoding::Utf16LE : Encoding::Utf16BE;
            m_markLength = 2;
            // A third byte caught in the head is already text and must go in before the rest of
            // the block.
            scanUtf16(std::string_view(m_head).substr(2));
        } else if (m_head == "\xEF\xBB\xBF") {
            // The mark itself is not scanned, so NUL places are counted from the first byte after
            // it.
            m_utf8Marked = true;
            m_markLength = 3;
        } else {
            scanUtf8(m_head);
        }
    }
    if (m_utf16)
        scanUtf16(bytes);
    else
        scanUtf8(bytes);
}

void EncodingScan::lineEnd(unsigned char c) {
    // LF, CR LF and CR each end a line.
    if (c == '\n') {
        // The CR of a CR LF has already counted the line. The flag outlives the block, so a pair
        // cut between two feeds also counts once.
        if (!m_afterCr) ++m_line;
        m_afterCr = false;
    } else if (c == '\r') {
        ++m_line;
        m_afterCr = true;
    } else {
        m_afterCr = false;
    }
}

void EncodingScan::noteOutside(char32_t codePoint) {
    // Known characters return before the limit is tested, so only a further distinct one sets
    // m_moreOutside.
    for (const Found& found : m_outside)
        if (found.value == codePoint) return;
    if (m_outside.size() == kMaxNamed) {
        m_moreOutside = true;
        return;
    }
    m_outside.push_back({m_line, codePoint});
}

void EncodingScan::strayByte(unsigned char byte) {
    // The count goes on when the list is full, because finish compares it with the number of
    // sequences.
    ++m_strays;
    if (m_strayNamed.size() <= kMaxNamed) m_strayNamed.push_back({m_line, byte});
}

void EncodingScan::utf8Sequence(char32_t codePoint) {
    ++m_sequences;
    if (cp1252Byte(codePoint) < 0) noteOutside(codePoint);
}

void EncodingScan::scanUtf8(std::string_view bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // ASCII characters in UTF-16 put their NULs at odd places when little-endian and at even
        // places when big-endian; finish looks for that pattern.
        if (b == 0) ++((m_offset & 1) ? m_nulOdd : m_nulEven);
        ++m_offset;
        if (m_seqNeeded != 0) {
            // Only the second byte has limits that depend on the lead; later ones need just the
            // continuation bits.
            if (m_seqLength == 1 ? secondFits(m_seq[0], b) : (b & 0xC0) == 0x80) {
                m_seq[m_seqLength++] = b;
                if (m_seqLength == m_seqNeeded) {
                    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
                    // With 0xE2 0x82 0xAC the value grows from 0x2 to 0x82 to 0x20AC.
                    char32_t cp = m_seq[0] & (0x7F >> m_seqNeeded);
                    for (std::size_t i = 1; i < m_seqLength; ++i) cp = (cp << 6) | (m_seq[i] & 0x3F);
                    m_seqNeeded = 0;
                    utf8Sequence(cp);
                }
                continue;
            }
            // The lead was no UTF-8, nor are the continuation bytes after it; this byte starts afresh.
            for (std::size_t i = 0; i < m_seqLength; ++i) strayByte(m_seq[i]);
            m_seqNeeded = 0;
        }
        lineEnd(b);
        if (b < 0x80) continue;
        const std::size_t length = sequenceLength(b);
        if (length == 0) {
            strayByte(b);
            continue;
        }
        m_seq[0] = b;
        m_seqLength = 1;
        m_seqNeeded = length;
    }
}

void EncodingScan::unit(char16_t u) {
    if (m_high != 0) {
        const char16_t high = m_high;
        m_high = 0;
        if (isLow(u)) {
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A pair always lies above
            // U+FFFF, so it is outside the code page without a lookup.
            noteOutside(0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(u) - 0xDC00));
            return;
        }
        // The high half stood alone. It is named before lineEnd runs, so on its own line, and u is
        // then judged by itself.
        ++m_strays;
        if (m_strayNamed.size() <= kMaxNamed) m_strayNamed.push_back({m_line, high});
    }
    // Larger units go in as 0x80, since a plain cast would turn U+010A into a line feed.
    lineEnd(u < 0x80 ? static_cast<unsigned char>(u) : 0x80);
    if (isHigh(u)) {
        m_high = u;
    } else if (isLow(u)) {
        ++m_strays;
        if (m_strayNamed.size() <= kMaxNamed) m_strayNamed.push_back({m_line, u});
    } else if (u >= 0x80 && cp1252Byte(u) < 0) {
        noteOutside(u);
    }
}

void EncodingScan::scanUtf16(std::string_view bytes) {
    const bool little = m_encoding == Encoding::Utf16LE;
    std::size_t i = 0;
    const auto pair = [&](unsigned char first, unsigned char second) {
        return static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
    };
    // -1 means that no byte waits, as 0 is a valid byte; an empty block leaves a waiting one in
    // place.
    if (m_oddByte >= 0 && !bytes.empty()) {
        unit(pair(static_cast<unsigned char>(m_oddByte), static_cast<unsigned char>(bytes[0])));
        m_oddByte = -1;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2)
        unit(pair(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1])));
    if (i < bytes.size()) m_oddByte = static_cast<unsigned char>(bytes[i]);
}

void EncodingScan::finish() {
    if (m_finished) return;
    m_finished = true;
    // A text of fewer than three bytes without a UTF-16 mark is still unscanned in the head.
    if (!m_headDone) {
        m_headDone = true;
        scanUtf8(m_head);
    }
    if (m_utf16) {
        if (m_high != 0) {
            ++m_strays;
            if (m_strayNamed.size() <= kMaxNamed) m_strayNamed.push_back({m_line, m_high});
            m_high = 0;
        }
        m_lonelyEnd = m_oddByte >= 0;
        return;
    }
    // A sequence the end of the text cuts off is no UTF-8.
    for (std::size_t i = 0; m_seqNeeded != 0 && i < m_seqLength; ++i) strayByte(m_seq[i]);
    m_seqNeeded = 0;
    const std::uint64_t units = m_offset / 2;
    // An empty text has zero counts that would meet both tests, hence the guard on units. One
    // parity must have NULs in at least half of the units, the other at most an eighth as many: of
    // 10 units, 5 odd NULs and no even one pass, 5 and 1 do not.
    const bool utf16Nuls = units > 0 && ((m_nulOdd * 2 >= units && m_nulEven * 8 <= m_nulOdd) ||
                                         (m_nulEven * 2 >= units && m_nulOdd * 8 <= m_nulEven));
    if (utf16Nuls) {
        // Behind the UTF-8 mark too: the NUL bytes are no text, and read as UTF-8 they would be
        // characters that end the lines early.
        (m_utf8Marked ? m_utf16BehindUtf8Mark : m_unmarkedUtf16) = true;
    } else if (m_utf8Marked || m_sequences > m_strays) {
        // m_sequences counts only multi-byte sequences, so unmarked pure ASCII, 0 against 0, falls
        // to Windows-1252, as does any tie.
        m_encoding = Encoding::Utf8;
        return;
    }
    // Windows-1252: every byte is a character, and each has its form.
    m_encoding = Encoding::Windows1252;
    m_outside.clear();
    m_moreOutside = false;
}

std::string EncodingScan::unreadable() const {
    if (m_unmarkedUtf16)
        return "it looks like UTF-16 text (NUL bytes in every other place) without the byte-order mark "
               "that tells its byte order";
    if (m_utf16BehindUtf8Mark)
        return "it starts with the byte-order mark of UTF-8 but looks like UTF-16 text (NUL bytes in every "
               "other place)";
    std::string why;
    // The stray count stays set after a Windows-1252 verdict, where those bytes are ordinary
    // characters, hence the test of the encoding.
    if (m_encoding != Encoding::Windows1252 && m_strays > 0) {
        const bool utf16 = m_utf16;
        why = utf16
                  ? "it is UTF-16 but for " + plural(m_strays, "half of a character", "halves of characters")
                  : "it is UTF-8 but for " + plural(m_strays, "byte that is not", "bytes that are not");
        for (std::size_t i = 0; i < m_strayNamed.size() && i < kMaxNamed; ++i) {
            char item[64];
            std::snprintf(item, sizeof item, "%sline %zu %s 0x%0*X", i == 0 ? ": " : ", ",
                          m_strayNamed[i].line, utf16 ? "unit" : "byte", utf16 ? 4 : 2,
                          static_cast<unsigned>(m_strayNamed[i].value));
            why += item;
        }
        if (m_strays > kMaxNamed) why += " and more";
    }
    if (m_lonelyEnd)
        why +=
            std::string(why.empty() ? "it is UTF-16 but" : ", and it") + " ends in the middle of a character";
    return why;
}

void Cp1252Decoder::decode(std::string_view bytes, std::string& out, bool last) {
    if (m_encoding == Encoding::Windows1252) {
        out.append(bytes);
        return;
    }
    std::string_view data = bytes;
    std::string joined;
    if (!m_pending.empty()) {
        // data views this copy and not m_pending, which the last statement overwrites from data.
        joined = m_pending;
        joined.append(bytes);
        data = joined;
    }
    std::size_t whole = data.size();
    if (m_encoding == Encoding::Utf8) {
        if (!last) whole = wholeUtf8Length(data);
        out += utf8ToCp1252(data.substr(0, whole));
    } else {
        const bool little = m_encoding == Encoding::Utf16LE;
        // Rounds down to whole units: of 5 bytes, 4 are read and 1 waits.
        whole = data.size() & ~std::size_t(1);
        m_units.clear();
        for (std::size_t i = 0; i < whole; i += 2) {
            const auto first = static_cast<unsigned char>(data[i]),
                       second = static_cast<unsigned char>(data[i + 1]);
            m_units.push_back(static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second));
        }
        // A high surrogate at the end waits for its low one.
        if (!last && !m_units.empty() && isHigh(m_units.back())) {
            m_units.pop_back();
            whole -= 2;
        }
        out += utf16ToCp1252(m_units);
        // With last set no surrogate was held back, so what remains is a single odd byte.
        if (last && whole < data.size()) {
            out += '?';
            whole = data.size();
        }
    }
    m_pending.assign(data.substr(whole));
}

}  // namespace plat::text
