#include <gtest/gtest.h>

#include <string>

#include "platform/text/CharClass.h"
#include "platform/text/ProcessCollation.h"
#include "search/words/WordOrder.h"

namespace {

// Sets the process's collation for one test and restores it from the environment after.
class CollationLocale {
public:
    explicit CollationLocale(const char* locale) { plat::text::setProcessCollationLocale(locale); }
    ~CollationLocale() { plat::text::setProcessCollationLocale(""); }
};

// The key as the collation makes it for the whole word, behind the word's group byte.
std::string wholeKey(const std::string& word) {
    const char group = !word.empty() && word[0] >= '0' && word[0] <= '9' ? '\2' : '\1';
    return group + plat::text::sortKey(word, plat::text::processCollation());
}

// The word keys are assembled from per-character parts; they must equal the collation's own key
// for every byte in every position, in both collations (Spanish weighs Ñ apart, and letters such
// as Æ and ß take two primary weights).
TEST(WordOrder, KeyEqualsTheCollationKeyForEveryPairOfBytes) {
    for (const char* locale : {"C", "es_ES"}) {
        const CollationLocale collation(locale);
        int mismatches = 0;
        for (unsigned a = 0; a < 256; ++a) {
            for (unsigned b = 0; b < 256; ++b) {
                const std::string word{static_cast<char>(a), static_cast<char>(b)};
                if (AlphaBeforeNumericKey(word) != wholeKey(word) && ++mismatches <= 5)
                    ADD_FAILURE() << locale << ": bytes " << a << ", " << b;
            }
        }
        EXPECT_EQ(mismatches, 0) << locale;
    }
}

TEST(WordOrder, KeysOrderWordsLettersFirstThenDigits) {
    const CollationLocale collation("C");
    // In order: the empty word, letters (a two-letter Æ, lower case before upper), then digits.
    const std::string words[] = {"",
                                 "a",
                                 "\xC6ther",
                                 "apple",
                                 "Apple",
                                 "stra\xDF"
                                 "e",
                                 "witness",
                                 "Zulu",
                                 "0",
                                 "10",
                                 "1st",
                                 "2"};
    for (const std::string& word : words) EXPECT_EQ(AlphaBeforeNumericKey(word), wholeKey(word)) << word;
    for (std::size_t i = 0; i + 1 < std::size(words); ++i) {
        const std::string& a = words[i];
        const std::string& b = words[i + 1];
        EXPECT_LT(AlphaBeforeNumericKey(a), AlphaBeforeNumericKey(b)) << a << " / " << b;
        EXPECT_TRUE(AlphaBeforeNumericLessThan()(a, b)) << a << " / " << b;
    }
}

}  // namespace
