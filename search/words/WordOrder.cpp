#include "search/words/WordOrder.h"

#include <array>
#include <cstdint>

#include "platform/text/CharClass.h"
#include "platform/text/ProcessCollation.h"

namespace {

bool startsWithDigit(std::string_view word) {
    return !word.empty() && word.front() >= '0' && word.front() <= '9';
}

// A collation key weighs every character on its own and lays the weights out level by level:
// the characters' primary bytes, two zero bytes, their accent bytes, a zero, their case bytes, a
// zero, then the text itself. The table holds each byte's share of those levels, read once from
// the byte's own one-character key, so that a word's key is assembled in one pass and one
// allocation instead of weighing every character again.
struct CharKeyParts {
    char primary[4] = {};
    std::uint8_t primaryLength = 0;
    char accent = 0;
    char caseByte = 0;
};

struct KeyTable {
    std::array<CharKeyParts, 256> chars;
    // False when a one-character key does not have that layout: keys are then made whole.
    bool usable = true;
};

KeyTable makeKeyTable(plat::text::Collation collation) {
    KeyTable table;
    for (unsigned b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const std::string key = plat::text::sortKey(std::string_view(&c, 1), collation);
        const std::size_t primary = key.size() >= 7 ? key.size() - 7 : 0;
        const bool laidOut = (primary == 2 || primary == 4) && key[primary] == '\0' &&
                             key[primary + 1] == '\0' && key[primary + 3] == '\0' &&
                             key[primary + 5] == '\0' && key[primary + 6] == c;
        if (!laidOut) {
            table.usable = false;
            return table;
        }
        CharKeyParts& parts = table.chars[b];
        key.copy(parts.primary, primary);
        parts.primaryLength = static_cast<std::uint8_t>(primary);
        parts.accent = key[primary + 2];
        parts.caseByte = key[primary + 4];
    }
    return table;
}

const KeyTable& keyTable(plat::text::Collation collation) {
    static const KeyTable standard = makeKeyTable(plat::text::Collation::Standard);
    static const KeyTable spanish = makeKeyTable(plat::text::Collation::Spanish);
    return collation == plat::text::Collation::Spanish ? spanish : standard;
}

}  // namespace

int CompareDigitGroups(std::string_view a, std::string_view b) {
    const bool digitA = startsWithDigit(a);
    const bool digitB = startsWithDigit(b);
    if (digitA == digitB) return 0;
    return digitA ? 1 : -1;
}

std::string AlphaBeforeNumericKey(std::string_view word) {
    std::string key;
    AppendAlphaBeforeNumericKey(word, key);
    return key;
}

void AppendAlphaBeforeNumericKey(std::string_view word, std::string& out) {
    const char group = startsWithDigit(word) ? '\2' : '\1';
    const plat::text::Collation collation = plat::text::processCollation();
    const KeyTable& table = keyTable(collation);
    if (!table.usable) {
        out += group;
        out += plat::text::sortKey(word, collation);
        return;
    }

    std::size_t primaryLength = 0;
    for (const char c : word) primaryLength += table.chars[static_cast<unsigned char>(c)].primaryLength;
    const std::size_t n = word.size();
    const std::size_t at = out.size();
    out.resize(at + 1 + primaryLength + 2 + n + 1 + n + 1 + n, '\0');
    char* primary = out.data() + at + 1;
    char* accent = primary + primaryLength + 2;
    char* caseByte = accent + n + 1;
    out[at] = group;
    for (const char c : word) {
        const CharKeyParts& parts = table.chars[static_cast<unsigned char>(c)];
        for (std::uint8_t i = 0; i < parts.primaryLength; ++i) *primary++ = parts.primary[i];
        *accent++ = parts.accent;
        *caseByte++ = parts.caseByte;
    }
    word.copy(caseByte + 1, n);
}

bool AlphaBeforeNumericLessThan::operator()(std::string_view a, std::string_view b) const {
    if (const int group = CompareDigitGroups(a, b)) return group < 0;
    return plat::text::collate(a, b, plat::text::processCollation()) < 0;
}
