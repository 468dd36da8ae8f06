/*
 * Splits a text into an optional leading number, a core and an optional trailing number, and
 * orders texts by these parts, so that "Vol9" comes before "Vol10" when trailing numbers are
 * parsed. SetText does all the parsing; Compare works on the stored parts. The flags choose which
 * numbers are looked for, which signs they may contain and whether case counts.
 */
#include "bundle/NumericSortKey.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Tracks one number run: digits, and at most one point and one minus sign when the flags allow.
class NumberRun {
public:
    explicit NumberRun(int flags) : m_flags(flags) {}

    // Remembers what it has taken, so a second point or minus ends the run. With points allowed,
    // "1.5.2" read from the front yields "1.5".
    bool accept(char c) {
        if (c >= '0' && c <= '9') {
            m_hasDigit = true;
            return true;
        }
        if (c == '.' && (m_flags & CNumericSortKey::allowPoint) && !m_hasPoint) {
            m_hasPoint = true;
            return true;
        }
        if (c == '-' && (m_flags & CNumericSortKey::allowMinus) && !m_hasMinus) {
            m_hasMinus = true;
            return true;
        }
        return false;
    }
    // Lets the parsers reject a run made of a lone point or minus.
    bool hasDigit() const { return m_hasDigit; }

private:
    int m_flags;
    bool m_hasDigit = false;
    bool m_hasPoint = false;
    bool m_hasMinus = false;
};

// Brings the results of strcmp and compare, whose size is not fixed, to -1, 0 or 1.
int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareNumbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

unsigned char foldCase(unsigned char c) {
    // Windows-1252: ASCII letters and the accented capitals C0-DE (but D7, the multiplication sign).
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // Within this range a small letter stands 32 above its capital.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    // These capitals have their small letters 16 places higher, at 9A, 9C and 9E; the capital at
    // 9F has its own at FF.
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
    if (c == 0x9F) return 0xFF;
    return c;
}

// Bytes are compared as unsigned, so accented letters sort after ASCII. When one text is the start
// of the other, the shorter comes first.
int compareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = foldCase(static_cast<unsigned char>(a[i]));
        const unsigned char cb = foldCase(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

// The leading number is taken first, because the trailing one is sought in what remains. With both
// parses on, "12 Smith 3" gives 12, the core " Smith " and 3, while "12" gives a leading number
// and an empty core. The resets clear numbers left from an earlier text.
void CNumericSortKey::SetText(const std::string& text) {
    m_strText = text;
    m_strCore = text;
    m_dLeading.reset();
    m_dTrailing.reset();
    ParseTrailingNumber(ParseLeadingNumber());
}

int CNumericSortKey::ParseLeadingNumber() {
    if (!(m_nFlags & parseLeading)) return 0;
    NumberRun run(m_nFlags);
    std::size_t length = 0;
    while (length < m_strText.size() && run.accept(m_strText[length])) ++length;
    // Returning 0 leaves the core as the full text and tells the trailing parse that nothing was
    // cut off.
    if (length == 0 || !run.hasDigit()) return 0;
    m_dLeading = std::atof(m_strText.substr(0, length).c_str());
    m_strCore = m_strText.substr(length);
    return static_cast<int>(length);
}

void CNumericSortKey::ParseTrailingNumber(int leadingLength) {
    if (!(m_nFlags & parseTrailing)) return;
    const std::string text = leadingLength != 0 ? m_strCore : m_strText;
    if (text.empty()) return;
    // The first character of the text is never part of the trailing number.
    NumberRun run(m_nFlags);
    // Walks backwards and ends on the last character that is not part of the number. With points
    // allowed, "a1.5.2" stops at the second point from the right and gives 5.2 with the core
    // "a1.".
    std::size_t stop = text.size() - 1;
    while (stop > 0 && run.accept(text[stop])) --stop;
    if (!run.hasDigit() || stop >= text.size() - 1) return;
    m_dTrailing = std::atof(text.substr(stop + 1).c_str());
    m_strCore = text.substr(0, stop + 1);
}

int CNumericSortKey::CompareLeading(const CNumericSortKey& other) const {
    // When only one side has a leading number, the full texts decide, with case counted whatever
    // the flags say.
    if (m_dLeading.has_value() != other.m_dLeading.has_value())
        return sign(std::strcmp(m_strText.c_str(), other.m_strText.c_str()));
    if (m_dLeading && other.m_dLeading) {
        const int byNumber = compareNumbers(*m_dLeading, *other.m_dLeading);
        if (byNumber != 0) return byNumber;
    }
    // The flags of the left-hand key decide, so keys compared with each other should be built with
    // the same flags.
    if (m_nFlags & matchCase) return sign(m_strCore.compare(other.m_strCore));
    return compareNoCase(m_strCore, other.m_strCore);
}

int CNumericSortKey::CompareTrailing(const CNumericSortKey& other) const {
    // With equal cores the text without a number comes first: "Vol" before "Vol2".
    if (m_dTrailing.has_value() != other.m_dTrailing.has_value()) return m_dTrailing ? 1 : -1;
    if (m_dTrailing && other.m_dTrailing) return compareNumbers(*m_dTrailing, *other.m_dTrailing);
    return 0;
}

// The trailing numbers count only when leading numbers and cores are equal.
int CNumericSortKey::Compare(const CNumericSortKey& other) const {
    const int leading = CompareLeading(other);
    return leading != 0 ? leading : CompareTrailing(other);
}
