#include "foundation/text/TextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/text/Cp1252.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bytes of the UTF-8 sequence a lead byte starts, or 0 for a byte that cannot lead one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether a sequence of its lead's length is well-formed: continuation bytes, and no overlong
// form, surrogate or code point beyond U+10FFFF.
bool WellFormed(std::string_view sequence) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    for (std::size_t i = 1; i < sequence.size(); ++i)
        if ((byte(i) & 0xC0) != 0x80) return false;
    if (sequence.size() < 3) return true;
    const unsigned char lead = byte(0), second = byte(1);
    if (lead == 0xE0) return second >= 0xA0;
    if (lead == 0xED) return second <= 0x9F;
    if (lead == 0xF0) return second >= 0x90;
    if (lead == 0xF4) return second <= 0x8F;
    return true;
}

}  // namespace

void CTextEncodingScan::Feed(std::string_view bytes) {
    if (!m_headDone) {
        const std::size_t take = std::min(kByteOrderMark.size() - m_head.size(), bytes.size());
        m_head.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (m_head.size() < kByteOrderMark.size()) return;
        m_headDone = true;
        m_bom = m_head == kByteOrderMark;
        if (!m_bom) Scan(m_head, false);
    }
    Scan(bytes, false);
}

void CTextEncodingScan::Finish() {
    if (!m_headDone) {
        m_headDone = true;
        Scan(m_head, false);
    }
    Scan({}, true);
}

void CTextEncodingScan::CountLineEnds(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n') {
            if (!m_afterCarriageReturn) ++m_lineEnds;
            m_afterCarriageReturn = false;
        } else {
            m_afterCarriageReturn = c == '\r';
            if (m_afterCarriageReturn) ++m_lineEnds;
        }
    }
}

void CTextEncodingScan::Note(std::string_view sequence) {
    if (m_firstLine == 0) {
        // A sequence that began in the block before lies in a copy: its line was counted whole.
        const auto at = reinterpret_cast<std::uintptr_t>(sequence.data());
        const auto block = reinterpret_cast<std::uintptr_t>(m_block.data());
        const bool inBlock = at >= block && at <= block + m_block.size();
        CountLineEnds(m_block.substr(0, inBlock ? at - block : 0));
        m_firstLine = m_lineEnds + 1;
    }
    if (std::find(m_outside.begin(), m_outside.end(), sequence) != m_outside.end()) return;
    if (m_outside.size() == kMaxNamed) {
        m_more = true;
        return;
    }
    m_outside.emplace_back(sequence);
}

void CTextEncodingScan::Scan(std::string_view bytes, bool last) {
    m_block = bytes;
    ScanSequences(bytes, last);
    // A Windows-1252 text refuses nothing: its lines need no count.
    if (m_firstLine == 0 && (m_valid || m_bom)) CountLineEnds(bytes);
    m_block = {};
}

void CTextEncodingScan::ScanSequences(std::string_view bytes, bool last) {
    // A byte that is no UTF-8 makes the text Windows-1252, unless the byte-order mark said UTF-8:
    // then it is a character that cannot be kept.
    const auto invalid = [&](std::string_view byte) {
        m_valid = false;
        if (m_bom) Note(byte.substr(0, 1));
        return m_bom;
    };
    const auto sequence = [&](std::string_view seq) {
        if (!WellFormed(seq)) return invalid(seq);
        m_multiByte = true;
        if (!plat::text::fitsCp1252(seq)) Note(seq);
        return true;
    };
    if (!m_valid && !m_bom) return;
    if (!m_pending.empty()) {
        const std::size_t need = SequenceLength(m_pending[0]) - m_pending.size();
        const std::size_t take = std::min(need, bytes.size());
        m_pending.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (take == need) {
            const std::string seq = std::move(m_pending);
            m_pending.clear();
            if (!sequence(seq)) return;
        } else if (last) {
            const std::string seq = std::move(m_pending);
            m_pending.clear();
            invalid(seq);
            return;
        }
    }
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        // Runs of ASCII, the bulk of most texts, are passed over eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i == n) break;
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = SequenceLength(lead);
        if (length == 1) {
            ++i;
            continue;
        }
        if (length == 0) {
            if (!invalid(bytes.substr(i, 1))) return;
            ++i;
            continue;
        }
        if (i + length > n) {
            if (last) {
                if (!invalid(bytes.substr(i, 1))) return;
                ++i;
                continue;
            }
            m_pending.assign(bytes.substr(i));
            return;
        }
        if (!sequence(bytes.substr(i, length))) return;
        // A sequence that is no UTF-8 is passed by its first byte only, as the codec reads it.
        i += WellFormed(bytes.substr(i, length)) ? length : 1;
    }
}

std::string CTextEncodingScan::Unkeepable() const {
    if (!IsUtf8()) return {};
    std::string names;
    for (const std::string& character : m_outside)
        names += (names.empty() ? "" : ", ") + plat::text::charactersOutsideCp1252(character, true);
    if (m_more) names += " and more";
    if (!names.empty() && m_firstLine != 0)
        names += " (the first on line " + std::to_string(m_firstLine) + ")";
    return names;
}

std::size_t WholeUtf8Length(std::string_view block) {
    const std::size_t length = block.size();
    for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
        const auto byte = static_cast<unsigned char>(block[length - back]);
        if ((byte & 0xC0) == 0x80) continue;
        const std::size_t needed = SequenceLength(byte);
        return needed > back ? length - back : length;
    }
    return length;
}

bool UserTextToCp1252(std::string_view bytes, std::string& text, std::string& unkeepable) {
    CTextEncodingScan scan;
    scan.Feed(bytes);
    scan.Finish();
    text.clear();
    unkeepable.clear();
    if (!scan.IsUtf8()) {
        text.assign(bytes);
        return true;
    }
    unkeepable = scan.Unkeepable();
    if (!unkeepable.empty()) return false;
    if (scan.HasByteOrderMark()) bytes.remove_prefix(kByteOrderMark.size());
    text = plat::text::utf8ToCp1252(bytes);
    return true;
}

std::string UnkeepableTextMessage(const std::string& name, const std::string& unkeepable) {
    return name + "\nThe file is in UTF-8 and holds characters that cannot be kept: " + unkeepable +
           ".\nUse other characters.";
}
