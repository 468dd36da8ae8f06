#include "platform/text/CharClass.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/text/Cp1252.h"

namespace plat::text {
namespace {

unsigned char byte(char c) {
    return static_cast<unsigned char>(c);
}

// Upper-case letters with a lower-case partner: A-Z, Š Œ Ž, À-Ö, Ø-Þ, and Ÿ.
bool hasLowerPartner(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9F ||
           (b >= 0xC0 && b <= 0xDE && b != 0xD7);
}

// Lower-case letters with an upper-case partner.
bool hasUpperPartner(unsigned char b) {
    return (b >= 'a' && b <= 'z') || b == 0x9A || b == 0x9C || b == 0x9E || b == 0xFF ||
           (b >= 0xE0 && b <= 0xFE && b != 0xF7);
}

// Lower-case letters that have no upper-case form in Windows-1252: ƒ ª µ º ß.
bool isCaselessLower(unsigned char b) {
    return b == 0x83 || b == 0xAA || b == 0xB5 || b == 0xBA || b == 0xDF;
}

// Accent ranks: the base letter sorts first, then its accented forms in this order.
enum Accent : std::uint8_t {
    kNone,
    kAcute,
    kGrave,
    kCircumflex,
    kTilde,
    kDiaeresis,
    kRing,
    kCedilla,
    kStroke,
    kCaron,
    kOther
};

struct CollationWeight {
    char base[2] = {0, 0};  // upper-case base letters; two for Æ, Œ, ß, Þ
    std::uint8_t accent = kNone;
};

// Base letter and accent of the accented letters of Windows-1252 (upper or lower case).
CollationWeight letterWeight(unsigned char upper) {
    switch (upper) {
        case 0xC0:
            return {{'A', 0}, kGrave};
        case 0xC1:
            return {{'A', 0}, kAcute};
        case 0xC2:
            return {{'A', 0}, kCircumflex};
        case 0xC3:
            return {{'A', 0}, kTilde};
        case 0xC4:
            return {{'A', 0}, kDiaeresis};
        case 0xC5:
            return {{'A', 0}, kRing};
        case 0xC6:
            return {{'A', 'E'}, kOther};
        case 0xC7:
            return {{'C', 0}, kCedilla};
        case 0xC8:
            return {{'E', 0}, kGrave};
        case 0xC9:
            return {{'E', 0}, kAcute};
        case 0xCA:
            return {{'E', 0}, kCircumflex};
        case 0xCB:
            return {{'E', 0}, kDiaeresis};
        case 0xCC:
            return {{'I', 0}, kGrave};
        case 0xCD:
            return {{'I', 0}, kAcute};
        case 0xCE:
            return {{'I', 0}, kCircumflex};
        case 0xCF:
            return {{'I', 0}, kDiaeresis};
        case 0xD0:
            return {{'D', 0}, kStroke};
        case 0xD1:
            return {{'N', 0}, kTilde};
        case 0xD2:
            return {{'O', 0}, kGrave};
        case 0xD3:
            return {{'O', 0}, kAcute};
        case 0xD4:
            return {{'O', 0}, kCircumflex};
        case 0xD5:
            return {{'O', 0}, kTilde};
        case 0xD6:
            return {{'O', 0}, kDiaeresis};
        case 0xD8:
            return {{'O', 0}, kStroke};
        case 0xD9:
            return {{'U', 0}, kGrave};
        case 0xDA:
            return {{'U', 0}, kAcute};
        case 0xDB:
            return {{'U', 0}, kCircumflex};
        case 0xDC:
            return {{'U', 0}, kDiaeresis};
        case 0xDD:
            return {{'Y', 0}, kAcute};
        case 0xDE:
            return {{'T', 'H'}, kOther};
        case 0xDF:
            return {{'S', 'S'}, kOther};
        case 0x8A:
            return {{'S', 0}, kCaron};
        case 0x8C:
            return {{'O', 'E'}, kOther};
        case 0x8E:
            return {{'Z', 0}, kCaron};
        case 0x9F:
            return {{'Y', 0}, kDiaeresis};
        case 0x83:
            return {{'F', 0}, kOther};
        case 0xAA:
            return {{'A', 0}, kOther};
        case 0xBA:
            return {{'O', 0}, kOther};
        default:
            return {};
    }
}

// Primary weights: control characters, then punctuation and symbols (in code order), then
// digits, then letters.
constexpr std::uint16_t kSymbolBase = 0x100;
constexpr std::uint16_t kDigitBase = 0x300;
constexpr std::uint16_t kLetterBase = 0x400;

std::uint16_t letterPrimary(char upperBase, Collation collation, bool isEnye) {
    std::uint16_t weight = kLetterBase + static_cast<std::uint16_t>((upperBase - 'A') * 2);
    // Spanish: Ñ is a letter of its own right after N.
    if (collation == Collation::Spanish && isEnye) ++weight;
    return weight;
}

// The collation weights of one character: one primary weight, or two for a letter that sorts as
// two (Æ, Œ, ß, Þ); its accent rank; its case.
struct CharWeights {
    std::uint16_t primary[2] = {0, 0};
    int primaryCount = 1;
    std::uint8_t accent = kNone;
    bool upper = false;
};

CharWeights weigh(char c, Collation collation) {
    CharWeights w;
    const unsigned char b = byte(c);
    w.upper = isUpper(c);
    const unsigned char folded = byte(toUpper(c));
    if (folded >= 'A' && folded <= 'Z') {
        w.primary[0] = letterPrimary(static_cast<char>(folded), collation, false);
    } else if (b >= '0' && b <= '9') {
        w.primary[0] = static_cast<std::uint16_t>(kDigitBase + (b - '0'));
    } else if (b == 0xB9 || b == 0xB2 || b == 0xB3) {  // superscript digits
        const int digit = b == 0xB9 ? 1 : (b == 0xB2 ? 2 : 3);
        w.primary[0] = static_cast<std::uint16_t>(kDigitBase + digit);
        w.accent = kOther;
    } else if (const CollationWeight lw = letterWeight(folded); lw.base[0] != 0) {
        const bool enye = folded == 0xD1;
        w.primary[0] = letterPrimary(lw.base[0], collation, enye);
        if (lw.base[1] != 0) {
            w.primary[1] = letterPrimary(lw.base[1], collation, false);
            w.primaryCount = 2;
        }
        w.accent = (collation == Collation::Spanish && enye) ? std::uint8_t{kNone} : lw.accent;
    } else if (b < 0x20 || b == 0x7F) {
        w.primary[0] = b;
    } else {
        w.primary[0] = static_cast<std::uint16_t>(kSymbolBase + b);
    }
    return w;
}

struct SortLevels {
    std::vector<std::uint16_t> primary;
    std::vector<std::uint8_t> secondary;
    std::vector<std::uint8_t> tertiary;
};

SortLevels sortLevels(std::string_view text, Collation collation) {
    SortLevels levels;
    for (char c : text) {
        const CharWeights w = weigh(c, collation);
        levels.primary.insert(levels.primary.end(), w.primary, w.primary + w.primaryCount);
        levels.secondary.push_back(w.accent);
        levels.tertiary.push_back(w.upper ? 1 : 0);
    }
    return levels;
}

// A sort key holds the levels one after another. Every weight is stored plus one, so that the
// zero that ends a level is below every weight: a level that is a prefix of the other's sorts
// first, as in the level-by-level comparison. Primary weights take two bytes, high byte first.
std::string encodeSortKey(std::string_view text, Collation collation, bool withCase) {
    std::string primary, secondary, tertiary;
    primary.reserve(text.size() * 2 + 2);
    secondary.reserve(text.size() + 1);
    if (withCase) tertiary.reserve(text.size() + 1);
    for (char c : text) {
        const CharWeights w = weigh(c, collation);
        for (int i = 0; i < w.primaryCount; ++i) {
            const unsigned stored = w.primary[i] + 1u;
            primary += static_cast<char>(stored >> 8);
            primary += static_cast<char>(stored & 0xFFu);
        }
        secondary += static_cast<char>(w.accent + 1);
        if (withCase) tertiary += static_cast<char>(w.upper ? 2 : 1);
    }
    std::string key = std::move(primary);
    key.append(2, '\0');
    key += secondary;
    key += '\0';
    if (withCase) {
        key += tertiary;
        key += '\0';
        key.append(text);
    } else {
        key += toUpper(text);
    }
    return key;
}

template <typename T>
int compareSequences(const std::vector<T>& a, const std::vector<T>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int compareBytes(std::string_view a, std::string_view b) {
    const int r = a.compare(b);  // char_traits<char> compares as unsigned char
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int collateLevels(std::string_view a, std::string_view b, Collation collation, bool withCase) {
    const SortLevels ka = sortLevels(a, collation);
    const SortLevels kb = sortLevels(b, collation);
    if (int r = compareSequences(ka.primary, kb.primary)) return r;
    if (int r = compareSequences(ka.secondary, kb.secondary)) return r;
    if (!withCase) return compareBytes(toUpper(a), toUpper(b));
    if (int r = compareSequences(ka.tertiary, kb.tertiary)) return r;
    return compareBytes(a, b);
}

}  // namespace

bool isUpper(char c) {
    return hasLowerPartner(byte(c));
}

bool isLower(char c) {
    return hasUpperPartner(byte(c)) || isCaselessLower(byte(c));
}

bool isAlpha(char c) {
    return isUpper(c) || isLower(c);
}

bool isAlphaNumeric(char c) {
    return isAlpha(c) || (c >= '0' && c <= '9');
}

char toUpper(char c) {
    const unsigned char b = byte(c);
    if (!hasUpperPartner(b)) return c;
    if (b == 0xFF) return static_cast<char>(0x9F);
    if (b >= 0x9A && b <= 0x9E) return static_cast<char>(b - 0x10);
    return static_cast<char>(b - 0x20);
}

char toLower(char c) {
    const unsigned char b = byte(c);
    if (!hasLowerPartner(b)) return c;
    if (b == 0x9F) return static_cast<char>(0xFF);
    if (b >= 0x8A && b <= 0x8E) return static_cast<char>(b + 0x10);
    return static_cast<char>(b + 0x20);
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toUpper(c);
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toLower(c);
    return out;
}

int compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = byte(toLower(a[i]));
        const unsigned char cb = byte(toLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && equalNoCase(text.substr(text.size() - suffix.size()), suffix);
}

int collate(std::string_view a, std::string_view b, Collation collation) {
    return collateLevels(a, b, collation, true);
}

int collateNoCase(std::string_view a, std::string_view b, Collation collation) {
    return collateLevels(a, b, collation, false);
}

std::string sortKey(std::string_view text, Collation collation) {
    return encodeSortKey(text, collation, true);
}

std::string sortKeyNoCase(std::string_view text, Collation collation) {
    return encodeSortKey(text, collation, false);
}

bool isPunct(char c) {
    const unsigned char b = byte(c);
    const bool printable =
        b >= 0x20 && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
    const bool blank = b == ' ' || b == 0xA0;
    return printable && !blank && !isAlphaNumeric(c);
}

bool isWideAlpha(char c) {
    // The Unicode letters among the characters of Windows-1252 are its letters plus the
    // modifier letter circumflex (0x88, U+02C6), which the narrow classes count as punctuation.
    return isAlpha(c) || utf16Unit(byte(c)) == 0x02C6;
}

bool isWideAlphaNumeric(char c) {
    return isWideAlpha(c) || (c >= '0' && c <= '9');
}

}  // namespace plat::text
