/*
 * Splits labels into a front number, a core text and an end number, and checks how keys built from
 * them compare. A key is given its flags when it is made and its text afterwards; the flags decide
 * which numbers are split off and whether case counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bundle/model/NumericSortKey.h"

namespace {

CNumericSortKey Key(const std::string& text) {
    CNumericSortKey key;
    key.SetText(text);
    return key;
}

}  // namespace

TEST(NumericSortKey, SplitsLeadingAndTrailingNumbers) {
    struct Case {
        std::string text;
        std::optional<double> leading;
        std::string core;
        std::optional<double> trailing;
    };
    // The front number is taken first: "1.5" is used up by it, which leaves an empty core and no
    // end number. Spaces next to a number stay in the core, as in " Depo ".
    const Case cases[] = {
        {"Ex 10", std::nullopt, "Ex ", 10.0},
        {"10 Letter", 10.0, " Letter", std::nullopt},
        {"2 Depo 3", 2.0, " Depo ", 3.0},
        {"1.5", 1.5, "", std::nullopt},
        {"Vol 2.5", std::nullopt, "Vol ", 2.5},
        {"A-3", std::nullopt, "A-", 3.0},  // no minus sign in a number with the usual flags
        {"Letter", std::nullopt, "Letter", std::nullopt},
        {"7", 7.0, "", std::nullopt},
        {"", std::nullopt, "", std::nullopt},
        {".", std::nullopt, ".", std::nullopt},  // a run without a digit is no number
    };
    for (const Case& c : cases) {
        const CNumericSortKey key = Key(c.text);
        EXPECT_EQ(key.GetLeadingNumber(), c.leading) << c.text;
        EXPECT_EQ(key.GetCoreText(), c.core) << c.text;
        EXPECT_EQ(key.GetTrailingNumber(), c.trailing) << c.text;
        EXPECT_EQ(key.GetText(), c.text);
    }
}

TEST(NumericSortKey, TrailingNumberNeverTakesTheFirstCharacter) {
    CNumericSortKey key(CNumericSortKey::parseTrailing);
    // With only the end number parsed, "12" could be taken whole; the first character is kept
    // back, so the number is 2 and the core "1".
    key.SetText("12");
    EXPECT_EQ(key.GetTrailingNumber(), 2.0);
    EXPECT_EQ(key.GetCoreText(), "1");
}

TEST(NumericSortKey, SortsNumbersAsNumbersAndTextsWithoutCase) {
    std::vector<std::string> labels = {"Ex 10", "ex 2", "Ex", "10", "2", "1A", "Depo b", "Depo A", "Ex 1.5"};
    std::vector<CNumericSortKey> keys;
    for (const std::string& label : labels) keys.push_back(Key(label));
    // The sort is stable, so keys that compare as equal would keep the order of `labels`.
    std::stable_sort(keys.begin(), keys.end());
    std::vector<std::string> sorted;
    for (const CNumericSortKey& key : keys) sorted.push_back(key.GetText());
    // Keys with a front number against keys without compare as plain texts; digits sort first.
    EXPECT_EQ(sorted, (std::vector<std::string>{"1A", "2", "10", "Depo A", "Depo b", "Ex", "Ex 1.5", "ex 2",
                                                "Ex 10"}));
}

TEST(NumericSortKey, ComparesOnlyTheFlaggedParts) {
    EXPECT_EQ(Key("Ex 2").Compare(Key("EX 2")), 0);
    EXPECT_EQ(Key("Ex 2").Compare(Key("Ex 10")), -1);
    EXPECT_EQ(Key("Ex 10").Compare(Key("Ex 2")), 1);

    CNumericSortKey withCase(CNumericSortKey::defaultFlags | CNumericSortKey::matchCase);
    withCase.SetText("ex 2");
    CNumericSortKey upper(CNumericSortKey::defaultFlags | CNumericSortKey::matchCase);
    upper.SetText("Ex 2");
    // The numbers are equal, so case decides, and the lower-case text sorts after the upper-case
    // one.
    EXPECT_EQ(withCase.Compare(upper), 1);
}
