#pragma once
#include <optional>
#include <string>

// A label prepared for sorting: an optional number in front, a core text and an optional number
// at the end, so that "Ex 2" sorts before "Ex 10".
class CNumericSortKey {
public:
    enum Flags {
        parseLeading = 0x2,
        parseTrailing = 0x4,
        matchCase = 0x8,
        allowPoint = 0x10,
        allowMinus = 0x20,
        defaultFlags = parseLeading | parseTrailing | allowPoint,  // 0x16, what every user sets
    };

    explicit CNumericSortKey(int flags = defaultFlags) : m_nFlags(flags) {}

    // Sets both texts to the label, clears both numbers, then splits off the leading number
    // and, from what is left, the trailing number.
    void SetText(const std::string& text);

    // Splits a leading number off the label; returns the length of the run taken (0 when none).
    int ParseLeadingNumber();
    // Splits a trailing number off the remaining text (leadingLength != 0) or the label.
    void ParseTrailingNumber(int leadingLength);

    // -1, 0 or 1: front numbers and core texts first, then the end numbers.
    int Compare(const CNumericSortKey& other) const;
    int CompareLeading(const CNumericSortKey& other) const;
    int CompareTrailing(const CNumericSortKey& other) const;
    bool operator<(const CNumericSortKey& other) const { return Compare(other) < 0; }

    const std::string& GetText() const { return m_strText; }
    const std::string& GetCoreText() const { return m_strCore; }
    std::optional<double> GetLeadingNumber() const { return m_dLeading; }
    std::optional<double> GetTrailingNumber() const { return m_dTrailing; }
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int flags) { m_nFlags = flags; }

    bool operator==(const CNumericSortKey&) const = default;

private:
    std::string m_strText;
    std::string m_strCore;
    std::optional<double> m_dLeading;
    std::optional<double> m_dTrailing;
    int m_nFlags;
};
