#include <gtest/gtest.h>

#include <vector>

#include "foundation/text/TypedTextFind.h"

namespace {

TEST(TypedTextFinder, MatchesWholeWordsOfAnyText) {
    const struct {
        const char* typed;
        const char* text;
        std::vector<CTypedTextFinder::Span> hits;
    } cases[] = {
        // Overlapping places give one hit, the first.
        {"a a", "a a a", {{0, 3}}},
        {"no", "no no", {{0, 2}, {3, 5}}},
        // The hit ends before a mark that ends the word, or takes it in when typed.
        {"kilos", "kilos?", {{0, 5}}},
        {"kilos?", "kilos?", {{0, 6}}},
        {"kilo", "kilos", {}},
        {"ilos", "kilos", {}},
        // A quote typed alone on one side, and curly quotes in the text.
        {"\"said so", "he said so", {{3, 10}}},
        {"\"said\" it", "\x93said\x94 it", {{0, 9}}},
        // A word processor's en dash and the keyboard's hyphen.
        {"pages 10-12", "see pages 10\22612.", {{4, 15}}},
        {"O\222Brien", "Ms. O'Brien", {{4, 11}}},
        {"caf\xC9", "Caf\xE9", {{0, 4}}},
        // An apostrophe at a word's edge, straight or curly, is the word's either way, as the
        // word index holds it: typed with it, it is found either way; typed without, the word is
        // found before it, as a closing quote.
        {"witnesses'", "witnesses' witnesses\222 witnesses", {{0, 10}, {11, 21}}},
        {"witnesses\222", "witnesses' witnesses\222 witnesses", {{0, 10}, {11, 21}}},
        {"witnesses", "witnesses' witnesses\222 witnesses", {{0, 9}, {11, 20}, {22, 31}}},
        {"\223two weeks' notice\224", "two weeks\222 notice", {{0, 17}}},
        // Quotes and closing punctuation at the edges of the words typed, and a dash between two.
        {"certainly", "\221Certainly,\222 he said", {{1, 10}}},
        {"notice", "weeks\222 notice.\222", {{7, 13}}},
        {"two weeks notice", "\221on two weeks\222 notice.\222", {{4, 21}}},
        {"said I signed the lease and", "said \221I signed the lease\222 and", {{0, 29}}},
        {"said \221I", "said 'I said \221I", {{0, 7}, {8, 15}}},
        {"went", "went\227I went--I", {{0, 4}, {7, 11}}},
        {"I", "went\227I went--I", {{5, 6}, {13, 14}}},
        {"went--I", "went\227I went--I", {{7, 14}}},
        {"known", "well-known 10\22612", {}},
        {"12", "well-known 10\22612", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTypedTextFinder(c.typed).FindAll(c.text), c.hits) << c.typed << " in " << c.text;
}

// Joining the words a line's end broke after a hyphen (as a document view reads them), the finder
// meets the word as typed across the line's end, and only where a letter or digit stands before
// the hyphen and a letter begins the next line; the text as it stands is found as before.
TEST(TypedTextFinder, JoinsAWordALineBrokeAfterItsHyphen) {
    const struct {
        const char* typed;
        const char* text;
        std::vector<CTypedTextFinder::Span> joined;  // with JoinWords
        std::vector<CTypedTextFinder::Span> apart;   // as the text stands
    } cases[] = {
        {"cross-examination", "the cross-\nexamination of", {{4, 22}}, {}},
        {"cross-examination", "the cross-\r\nexamination of", {{4, 23}}, {}},
        {"crossexamination", "the cross-\nexamination of", {{4, 22}}, {}},
        // The next line's piece begins no word, as it begins none in «cross-examination».
        {"examination", "the cross-\nexamination of", {}, {{11, 22}}},
        // A typesetter's hyphen, and a soft hyphen our layout drew at the line's end.
        {"examination", "his exami-\nnation", {{4, 17}}, {}},
        {"examination", "his exami\xAD\nnation", {{4, 17}}, {}},
        {"exami-nation", "his exami\xAD\nnation", {}, {}},
        // An en dash, and a digit before the hyphen.
        {"10-year", "a 10\226\nyear term", {{2, 10}}, {}},
        // No word goes on after two hyphens, before a digit or a blank line, or after a blank.
        {"went--i", "he went--\nI left", {}, {}},
        {"pages 10-12", "pages 10-\n12", {}, {}},
        {"cross-examination", "cross-\n\nexamination", {}, {}},
        {"cross-examination", "cross -\nexamination", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTypedTextFinder(c.typed, CTypedTextFinder::ELineEndHyphens::JoinWords).FindAll(c.text),
                  c.joined)
            << c.typed << " in " << c.text;
        EXPECT_EQ(CTypedTextFinder(c.typed).FindAll(c.text), c.apart) << c.typed << " in " << c.text;
    }
}

TEST(TypedTextFinder, TellsAQueryOfTheWordIndexFromText) {
    const struct {
        const char* typed;
        bool query;
    } cases[] = {
        {"3:10 p.m.", false},
        {"twenty-six kilos", false},
        {"AT&T", false},
        {"3.5%", false},
        {"and/or", false},
        {"salt and pepper", false},
        {"\"3:10 p.m.\"", false},
        {"3(a)", false},
        {"?.;,", true},
        {"", true},
        {"kilos & twenty", true},
        {"kilos % twenty", true},
        {"kilos AND twenty", true},
        {"kilos OR twenty", true},
        {"kilos BUT NOT twenty", true},
        {"OR kilos", false},
        {"kilos /5 twenty", true},
        {"kilos +3 twenty", true},
        {"kilo!", true},
        // a wildcard typed after a mark
        {"100%!", true},
        {"file_!", true},
        {"O\222!", true},
        {"k*los", true},
        {"\"a b\" c", true},
        {"\"a b\" \"c d\"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWordIndexQuery(c.typed), c.query) << c.typed;
}

}  // namespace
