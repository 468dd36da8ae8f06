/*
 * Splits a label into a front number, a core text and an end number, and orders two labels by
 * these parts. SetText resets the parts and runs the leading split first, because the trailing
 * split works on what that one left over and needs its returned length. The comparisons read only
 * the stored parts, and whether case matters is decided by the flags of the key on the left.
 */
#include "bundle/model/NumericSortKey.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/text/CharClass.h"

namespace {

// Tracks one number run: digits, and at most one point and one minus sign when the flags allow.
class NumberRun {
public:
    explicit NumberRun(int flags) : m_flags(flags) {}

    // A refused character changes nothing and ends the caller's run: "1.2.3" gives the run "1.2",
    // since the second point is refused.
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
    bool hasDigit() const { return m_hasDigit; }

private:
    int m_flags;
    bool m_hasDigit = false;
    bool m_hasPoint = false;
    bool m_hasMinus = false;
};

// strcmp promises only a sign, not a size, so results are brought down to -1, 0 or 1.
int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareNumbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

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
    // A lone point is a run without a digit; it counts as no number and stays in the core text.
    if (length == 0 || !run.hasDigit()) return 0;
    m_dLeading = std::atof(m_strText.substr(0, length).c_str());
    m_strCore = m_strText.substr(length);
    return static_cast<int>(length);
}

void CNumericSortKey::ParseTrailingNumber(int leadingLength) {
    if (!(m_nFlags & parseTrailing)) return;
    // After a leading number only the rest is searched, so the digits of "12" are not taken twice:
    // its core is already empty here.
    const std::string text = leadingLength != 0 ? m_strCore : m_strText;
    if (text.empty()) return;
    // The first character of the text is never part of the trailing number.
    NumberRun run(m_nFlags);
    // The run is read backwards. "Ex 10" accepts 0 and 1 and stops at the space, index 2, which
    // leaves the number 10 and the core "Ex " with its space.
    std::size_t stop = text.size() - 1;
    while (stop > 0 && run.accept(text[stop])) --stop;
    if (!run.hasDigit() || stop >= text.size() - 1) return;
    m_dTrailing = std::atof(text.substr(stop + 1).c_str());
    m_strCore = text.substr(0, stop + 1);
}

int CNumericSortKey::CompareLeading(const CNumericSortKey& other) const {
    // A number has no counterpart here, so the whole labels are compared byte by byte, with case
    // counting whatever the flags say.
    if (m_dLeading.has_value() != other.m_dLeading.has_value())
        return sign(std::strcmp(m_strText.c_str(), other.m_strText.c_str()));
    if (m_dLeading && other.m_dLeading) {
        const int byNumber = compareNumbers(*m_dLeading, *other.m_dLeading);
        if (byNumber != 0) return byNumber;
    }
    if (m_nFlags & matchCase) return sign(m_strCore.compare(other.m_strCore));
    return plat::text::compareNoCase(m_strCore, other.m_strCore);
}

int CNumericSortKey::CompareTrailing(const CNumericSortKey& other) const {
    // After equal front parts the key without an end number comes first: "12A" before "12A3".
    if (m_dTrailing.has_value() != other.m_dTrailing.has_value()) return m_dTrailing ? 1 : -1;
    if (m_dTrailing && other.m_dTrailing) return compareNumbers(*m_dTrailing, *other.m_dTrailing);
    return 0;
}

int CNumericSortKey::Compare(const CNumericSortKey& other) const {
    const int leading = CompareLeading(other);
    return leading != 0 ? leading : CompareTrailing(other);
}
