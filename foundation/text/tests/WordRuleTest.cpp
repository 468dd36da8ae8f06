#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/text/WordRule.h"
#include "platform/text/CharClass.h"

namespace {

// The word scanner that cut transcript lines before the rule stood on its own, kept as the
// oracle of the rule, with a word processor's single quotes read as the apostrophe and a dash
// between two words (an em dash, or a hyphen or en dash before another once a letter or digit was
// read) parting them: the next token from `position` into `word` (at most wordSize - 1 characters
// are stored; a longer token is cut), its first character's offset in wordStart. False when no
// token is left.
bool NextWordToken(const char* text, int& position, char* word, int wordSize, int* wordStart) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto continuesWord = [](char c) {
        const char read = c == '\221' || c == '\222' ? '\'' : c;
        return plat::text::isAlphaNumeric(c) || (c != '\0' && std::strchr("-'/&", read) != nullptr);
    };
    const auto isHyphen = [](char c) { return c == '-' || c == '\226'; };
    int pos = position;
    while (text[pos] != '\0' && !continuesWord(text[pos]) &&
           !((text[pos] == '$' || text[pos] == '#') && isDigit(text[pos + 1])))
        ++pos;
    if (text[pos] == '\0') {
        position = pos;
        return false;
    }
    *wordStart = pos;
    std::string collected;
    for (;; ++pos) {
        const char c = text[pos];
        if (c == '\0') break;
        const bool dash =
            c == '\227' || (isHyphen(c) && isHyphen(text[pos + 1]) &&
                            std::any_of(collected.begin(), collected.end(), plat::text::isAlphaNumeric));
        const bool part =
            !dash && (continuesWord(c) || (c == ')' && collected.find('(') != std::string::npos) ||
                      (c == '%' && !collected.empty() &&
                       collected.find_first_not_of("0123456789") == std::string::npos) ||
                      (std::isspace(static_cast<unsigned char>(c)) == 0 && continuesWord(text[pos + 1])));
        if (!part) {
            ++pos;
            break;
        }
        collected += c;
    }
    const std::size_t stored = std::min(collected.size(), static_cast<std::size_t>(wordSize - 1));
    std::memcpy(word, collected.data(), stored);
    word[stored] = '\0';
    position = pos;
    return true;
}

struct Token {
    std::string word;
    int start;
    bool operator==(const Token&) const = default;
};

// A word processor's marks as the keyboard's, by the table of Windows-1252.
char keyboardMark(char c) {
    switch (static_cast<unsigned char>(c)) {
        case 0x91:
        case 0x92:
            return '\'';
        case 0x93:
        case 0x94:
            return '"';
        case 0x96:
            return '-';
        default:
            return c;
    }
}

// What the transcript indexer made of a line through NextWordToken: each token with its leading
// punctuation taken off and the closing punctuation and quotes that end it, but for one apostrophe
// directly after its last other character; tokens of punctuation only left out; a word
// processor's marks inside the word read as the keyboard's.
std::vector<Token> throughWordScanner(const std::string& line) {
    std::vector<Token> tokens;
    char token[256];
    int position = 0, start = 0;
    while (NextWordToken(line.c_str(), position, token, sizeof token, &start)) {
        const char* word = token;
        while (*word != '\0' && plat::text::isPunct(*word)) ++word;
        std::string spelled(word);
        const auto closing = [](char c) {
            return c != '\0' && std::strchr(".,;:!?'\"\221\222\223\224", c) != nullptr;
        };
        if (!spelled.empty() && closing(spelled.back())) {
            std::size_t last = spelled.size() - 1;
            while (last > 0 && closing(spelled[last - 1])) --last;
            const bool apostrophe =
                spelled[last] == '\'' || spelled[last] == '\221' || spelled[last] == '\222';
            spelled.resize(apostrophe ? last + 1 : last);
        }
        std::transform(spelled.begin(), spelled.end(), spelled.begin(), keyboardMark);
        if (!spelled.empty()) tokens.push_back({spelled, start});
    }
    return tokens;
}

std::vector<Token> throughTokenizer(const std::string& line) {
    std::vector<Token> tokens;
    CWordRule().ForEachWord(line, [&](std::string_view word, int start) {
        tokens.push_back({std::string(word), start});
    });
    return tokens;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    for (const Token& token : throughTokenizer(line)) words.push_back(token.word);
    return words;
}

// The same words through NextWord over a view that is not NUL-terminated.
std::vector<Token> throughSpans(const std::string& line) {
    const std::string padded = line + "Zz";
    const std::string_view text(padded.data(), line.size());
    std::vector<Token> tokens;
    const CWordRule rule;
    std::size_t position = 0;
    CWordRule::Span span;
    while (rule.NextWord(text, position, span))
        tokens.push_back({CWordRule::Spelling(text.substr(span.wordStart, span.end - span.wordStart)),
                          static_cast<int>(span.tokenStart)});
    return tokens;
}

}  // namespace

TEST(WordRule, CutsLinesAsTheWordScannerDoes) {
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
        "O\222Brien don\222t \221quoted\222 pages 10\22612 \223said\224 a\223b \226x",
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
        EXPECT_EQ(throughSpans(line), throughWordScanner(line));
    }

    // Lines drawn from the characters that decide where tokens begin and end; one in fifty long
    // and mostly letters, so that tokens run past the length a token keeps.
    const std::string alphabet = "ab9Z0 \t-'/&$#%().,;:!?\"\xE9\xA0\x80\x88\221\222\223\224\226\227";
    std::mt19937 random(58);
    for (int i = 0; i < 20000; ++i) {
        const bool longLine = i % 50 == 0;
        std::string line(longLine ? 250 + random() % 300 : random() % 40, ' ');
        for (char& c : line)
            c = longLine && random() % 64 != 0 ? "xyz"[random() % 3] : alphabet[random() % alphabet.size()];
        SCOPED_TRACE(line);
        ASSERT_EQ(throughTokenizer(line), throughWordScanner(line));
        ASSERT_EQ(throughSpans(line), throughWordScanner(line));
    }
}

TEST(WordRule, WordsKeepTheMarksInsideThemAndLoseTheLeadingOnes) {
    const CWordRule rule;
    const struct {
        const char* typed;
        const char* word;
    } cases[] = {
        {"$39,347.20.", "39,347.20"},
        {"3.5%", "3.5"},
        {"35%", "35%"},
        {"04/10/2023,", "04/10/2023"},
        {"3:10 p.m.", "3:10"},
        {"p.m.", "p.m"},
        {"O'Brien's", "O'Brien's"},
        {"well-known", "well-known"},
        {"AT&T", "AT&T"},
        {"(555) 123-4567", "555"},
        {"\xA7 1983", "1983"},
        {"jdoe@firm.com.", "jdoe@firm.com"},
        {"CV-2023-0417", "CV-2023-0417"},
        {"  ...  ", ""},
        {"2(a))", "2(a))"},
        {"\221Certainly,\222", "Certainly"},
        {"\221lease\222", "lease'"},
        {"went\227I", "went"},
        {"went--I", "went"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rule.FirstWord(c.typed), c.word) << c.typed;
    }
    const struct {
        const char* line;
        std::vector<std::string> words;
    } lines[] = {
        {"(see 50% of 3(a) now)", {"see", "50%", "of", "3(a)", "now"}},
        {"\221Certainly,\222 notice.\222 lease\222\222 U.S.A.' went\227I went--I no\222\227later x---y rock "
         "'n' roll",
         {"Certainly", "notice", "lease'", "U.S.A", "went", "I", "went", "I", "no'", "later", "x", "y",
          "rock", "n'", "roll"}},
        {"cost $12 #5 co-op A&B and/or ...", {"cost", "12", "5", "co-op", "A&B", "and/or"}},
    };
    for (const auto& c : lines) EXPECT_EQ(wordsOf(c.line), c.words) << c.line;
}

// Inside a word a word processor's curly quotes are the straight ones and its en dash the
// hyphen, so that the word is the same however it was written; its single quotes are the
// apostrophe at a word's edge too, while its double quotes and en dash outside a word stay marks
// that begin or end none. (\221 \222 are the curly single quotes, \223 \224 the double ones,
// \226 the en dash.)
TEST(WordRule, AWordProcessorsMarksInsideAWordAreTheKeyboards) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"O\222Brien", {"O'Brien"}},
        {"don\222t know", {"don't", "know"}},
        {"pages 10\22612", {"pages", "10-12"}},
        {"O\222Neil-Hart\222s", {"O'Neil-Hart's"}},
        {"\221lease\222 Joneses\222 house", {"lease'", "Joneses'", "house"}},
        {"witnesses' witnesses\222 witnesses\221", {"witnesses'", "witnesses'", "witnesses'"}},
        {"\222tis 10 \226 12 \2265", {"tis", "10", "12", "5"}},
        {"\223said\224 a\223b", {"said", "a\"b"}},
    };
    const CWordRule rule;
    for (const auto& c : cases) {
        EXPECT_EQ(wordsOf(c.line), c.words) << c.line;
        EXPECT_EQ(rule.FirstWord(c.line), c.words.front()) << c.line;
    }
}
