#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "display/transcript/TxFindHints.h"

namespace {

const std::map<std::string, unsigned char> kNoise = {{"don't", 0},    {"the", 0},  {"what", 0},
                                                     {"whatever", 0}, {"when", 0}, {"well-known", 0}};

}  // namespace

TEST(TxFindHints, NamesTheNoiseWordsAQueryCannotReachOnceEach) {
    const struct {
        const char* query;
        std::vector<std::string> ignored;
    } cases[] = {
        // A plain noise word is indexed and found: nothing to name.
        {"the walrus", {}},
        // Written with an apostrophe or a hyphen, the query looks it up as it stands, as the
        // index holds it: reached, nothing to name.
        {"\"I don't recall\"", {}},
        {"DON'T & Well-Known don't", {}},
        // Wildcards never produce noise words: every one they would reach is named.
        {"wh!", {"what", "whatever", "when"}},
        {"wh*t", {"what"}},
        {"walrus!", {}},
        // A query that does not parse reaches nothing.
        {"(don't", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(IgnoredNoiseWords(c.query, kNoise), c.ignored) << c.query;
}

TEST(TxFindHints, MessageAddsTheIgnoredWordsAndNamesAtMostTwelve) {
    EXPECT_EQ(NotFoundMessage("Not found.", {}), "Not found.");
    EXPECT_EQ(NotFoundMessage("Not found.", {"don't", "what"}),
              "Not found.\n\nThese common words are not searched and were ignored: don't, what.");
    std::vector<std::string> many;
    for (char c = 'a'; c < 'a' + 14; ++c) many.push_back(std::string(2, c));
    EXPECT_EQ(
        NotFoundMessage("Not found.", many),
        "Not found.\n\nThese common words are not searched and were ignored: aa, bb, cc, dd, ee, ff, gg, "
        "hh, ii, jj, kk, ll and 2 more.");
}
