/*
 * Maps each byte of a word to a UTF-16 code unit through one of two 256-entry tables, so both
 * orders share the same loops and differ only in the table the constructor picks. The tables are
 * built on first use and last until the program ends, so a copied order can keep the bare pointer.
 * Comparisons and keys read the same table, which makes sorting by keys agree with comparing
 * words.
 */
#include "search/indexfiles/WordTextOrder.h"

#include <algorithm>
#include <array>

#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"

namespace {

using UnitTable = std::array<char16_t, 256>;

const UnitTable& codeUnits() {
    static const UnitTable table = [] {
        UnitTable units{};
        for (int b = 0; b < 256; ++b) units[b] = plat::text::utf16Unit(static_cast<unsigned char>(b));
        return units;
    }();
    return table;
}

// Each byte folded to lower case before it becomes a code unit, as the C library's wide
// case-insensitive comparison folds both sides.
const UnitTable& foldedUnits() {
    static const UnitTable table = [] {
        UnitTable units{};
        for (int b = 0; b < 256; ++b)
            units[b] =
                plat::text::utf16Unit(static_cast<unsigned char>(plat::text::toLower(static_cast<char>(b))));
        return units;
    }();
    return table;
}

}  // namespace

WordTextOrder::WordTextOrder(Kind kind)
    : m_kind(kind), m_units(kind == Kind::CaseInsensitive ? foldedUnits().data() : codeUnits().data()) {}

int WordTextOrder::compare(std::string_view a, std::string_view b) const {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Units are compared, not bytes: 0x80 becomes U+20AC and so sorts after 0xFF, which
        // becomes U+00FF.
        const char16_t ua = unit(a[i]);
        const char16_t ub = unit(b[i]);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int WordTextOrder::comparePrefix(std::string_view a, std::string_view b, std::size_t n) const {
    // substr stops at the end of a shorter word, so "smi" against "sm" with n = 3 gives 1.
    return compare(a.substr(0, n), b.substr(0, n));
}

int WordTextOrder::compareTerminated(std::string_view a, const char* b) const {
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The NUL test comes before the units are compared, so nothing after b's end is read.
        if (b[i] == '\0') return 1;  // b is the shorter, and equal up to its end
        const char16_t ua = unit(a[i]);
        const char16_t ub = unit(b[i]);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    return b[a.size()] == '\0' ? 0 : -1;
}

std::u16string WordTextOrder::key(std::string_view word) const {
    std::u16string key(word.size(), u'\0');
    std::transform(word.begin(), word.end(), key.begin(), [this](char c) { return unit(c); });
    return key;
}

void WordTextOrder::keyInto(std::string_view word, std::u16string& out) const {
    // A longer earlier word leaves nothing behind: the size is set here and each unit is
    // overwritten.
    out.resize(word.size());
    std::transform(word.begin(), word.end(), out.begin(), [this](char c) { return unit(c); });
}
