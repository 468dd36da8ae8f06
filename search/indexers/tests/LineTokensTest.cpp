/*
 * Holds CLineTokenizer to the results of NextWordToken by running the same lines through both and
 * comparing words and start positions. One helper per scanner collects tokens in a common form,
 * first for chosen edge cases and then for random lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/text/TextHelpers.h"
#include "platform/text/CharClass.h"
#include "search/indexers/LineTokens.h"

namespace {

struct Token {
    std::string word;
    int start;
    bool operator==(const Token&) const = default;
};

// What the transcript indexer made of a line through NextWordToken: each token with its leading
// punctuation taken off, tokens of punctuation only left out.
std::vector<Token> throughWordScanner(const std::string& line) {
    std::vector<Token> tokens;
    char token[256];
    int position = 0, start = 0;
    while (NextWordToken(line.c_str(), position, token, sizeof token, &start, false)) {
        // Stepping over punctuation does not move start, which stays the position NextWordToken
        // gave for the whole token.
        const char* word = token;
        while (*word != '\0' && plat::text::isPunct(*word)) ++word;
        if (*word != '\0') tokens.push_back({word, start});
    }
    return tokens;
}

std::vector<Token> throughTokenizer(const std::string& line) {
    std::vector<Token> tokens;
    CLineTokenizer().ForEachWord(line.c_str(), [&](std::string_view word, int start) {
        tokens.push_back({std::string(word), start});
    });
    return tokens;
}

}  // namespace

TEST(LineTokenizer, CutsLinesAsTheWordScannerDoes) {
    // The long lines sit at the buffer's limit of 255 characters and a terminator: after 254
    // letters the cut falls between the two dots, and 256 spaces put a start beyond one byte.
    const std::string lines[] = {
        "",
        "   ",
        "'tis $5 and #12, $ # $x #y",
        "3.5% of 12%% U.S.A. e-mail AT&T and/or -- ---x",
        "f(x) (a) g(y)) 100%) 5%5 a%",
        "Q.  Did you see him?  A.  No, sir.",
        "tab\there\x0bvt\x0c"
        "ff\r cr",
        "caf\xE9 \xC9T\xC9 na\xEFve \x80uro \xA0nbsp \x88x",
        std::string(300, 'x') + " tail",
        std::string(254, 'y') + "..z" + " end",
        std::string(256, ' ') + "far",
        "..!?",
        "a-",
        "-a",
        "x.",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 40));
        EXPECT_EQ(throughTokenizer(line), throughWordScanner(line));
    }

    // Lines drawn from the characters that decide where tokens begin and end.
    const std::string alphabet = "ab9Z0 \t-'/&$#%().,;!?\xE9\xA0\x80\x88\x96";
    // The fixed seed makes each run draw the same lines, so a mismatch can be reproduced.
    std::mt19937 random(58);
    for (int i = 0; i < 20000; ++i) {
        std::string line(random() % 40, ' ');
        for (char& c : line) c = alphabet[random() % alphabet.size()];
        SCOPED_TRACE(line);
        ASSERT_EQ(throughTokenizer(line), throughWordScanner(line));
    }
}
