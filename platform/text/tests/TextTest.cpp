/*
 * Pins the text conversions (Windows-1252 to and from UTF-8, UTF-16 and code page 437 into
 * Windows-1252), the letter classes, the collating order and the markup escaping to fixed
 * examples. The tests share no state and can run in any order. High bytes are written as hex
 * escapes, and a literal is split where the next character would otherwise be read as another hex
 * digit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Cp437.h"
#include "platform/text/Markup.h"

using namespace plat::text;

TEST(Cp1252, EveryByteSurvivesRoundTripThroughUtf8) {
    std::string all;
    // Runs from 1 to 255, so NUL is left out but the bytes Windows-1252 leaves unassigned, such as
    // 0x81, are in and must come back unchanged too.
    for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_TRUE(fitsCp1252(utf8));
    EXPECT_EQ(utf8ToCp1252(utf8), all);
}

// The bytes 0x80 to 0x9F are where Windows-1252 parts from Latin-1: 0x80 is U+20AC and takes three
// bytes in UTF-8, while 0xE9 is U+00E9 and takes two.
TEST(Cp1252, MapsTheHighCharactersToTheirCodePoints) {
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(cp1252ToUtf8("\x93x\x94"), "\xE2\x80\x9Cx\xE2\x80\x9D");
    EXPECT_EQ(cp1252ToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(utf8ToCp1252("\xC5\x93"), "\x9C");  // oe ligature
}

// Outside 0x80 to 0x9F the unit equals the byte. Inside that range the unassigned bytes 0x81 and
// 0x8D keep their own value as well.
TEST(Cp1252, GivesTheUtf16UnitOfEveryByte) {
    struct Case {
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {{0x41, u'A'}, {0x7F, 0x7F},   {0x80, 0x20AC}, {0x81, 0x81}, {0x88, 0x02C6},
                          {0x8D, 0x8D}, {0x9F, 0x0178}, {0xA0, 0xA0},   {0xB2, 0xB2}, {0xFF, 0xFF}};
    for (const Case& c : cases) EXPECT_EQ(plat::text::utf16Unit(c.byte), c.unit) << int(c.byte);
}

TEST(Cp1252, ReplacesWhatItCannotHoldAndBrokenUtf8) {
    // The three bytes form one character, so one question mark stands for all of them.
    EXPECT_EQ(utf8ToCp1252("a\xE4\xB8\xAD"
                           "b"),
              "a?b");  // a CJK character
    // The lead byte 0xC3 lacks its trail. Only the lead is replaced, and the "b" after it must
    // survive.
    EXPECT_EQ(utf8ToCp1252("a\xC3"
                           "b",
                           '_'),
              "a_b");                          // truncated sequence
    // These two bytes would spell "/" (0x2F) in a longer form than needed, which UTF-8 forbids.
    // The pair gives one replacement, not two.
    EXPECT_EQ(utf8ToCp1252("\xC0\xAF"), "?");  // overlong form
    EXPECT_FALSE(fitsCp1252("\xF0\x9F\x98\x80"));
}

// A refusal names what cannot be kept: each character once, in order, by its code.
TEST(Cp1252, NamesTheCharactersItCannotHold) {
    // An empty answer means that everything fits: the curly quotes lie outside Latin-1 but have
    // bytes in Windows-1252.
    EXPECT_EQ(charactersOutsideCp1252("Pr\xC3\xA9sentation \xE2\x80\x9Cquoted\xE2\x80\x9D"), "");
    // "Ωμέγα Ω 中", an emoji, and a lone continuation byte.
    EXPECT_EQ(charactersOutsideCp1252("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xCE\xA9 \xE4\xB8\xAD"
                                      "\xF0\x9F\x98\x80\x80"),
              "U+03A9, U+03BC, U+03AD, U+03B3, U+03B1, U+4E2D, U+1F600, invalid byte 0x80");
    // With their names, for a reader who cannot see them; a code point without a name keeps its code.
    EXPECT_EQ(
        charactersOutsideCp1252("\xCE\xA9 \xCE\xBC \xE4\xB8\xAD \xF0\x9F\x98\x80 \xCD\xB8\x80", true),
        "U+03A9 GREEK CAPITAL LETTER OMEGA, U+03BC GREEK SMALL LETTER MU, U+4E2D CJK UNIFIED IDEOGRAPH-4E2D, "
        "U+1F600 GRINNING FACE, U+0378, invalid byte 0x80");
}

// Case pairs lie at no fixed distance: 0xE9 and 0xC9 are 0x20 apart, 0x9A and 0x8A only 0x10, and
// 0xFF goes to 0x9F. Taking 0x20 from 0xFF would give 0xDF, the sharp s. A character without a
// counterpart is returned as it is.
TEST(CharClass, ClassifiesWindows1252Letters) {
    struct Case {
        char c;
        bool alpha, upper, lower;
        char up, low;
    } cases[] = {
        {'a', true, false, true, 'A', 'a'},
        {'Z', true, true, false, 'Z', 'z'},
        {'5', false, false, false, '5', '5'},
        {'\xE9', true, false, true, '\xC9', '\xE9'},  // e acute
        {'\xC9', true, true, false, '\xC9', '\xE9'},
        {'\xFF', true, false, true, '\x9F', '\xFF'},    // y diaeresis
        {'\x8A', true, true, false, '\x8A', '\x9A'},    // S caron
        {'\xDF', true, false, true, '\xDF', '\xDF'},    // sharp s has no capital here
        {'\xD7', false, false, false, '\xD7', '\xD7'},  // multiplication sign
        {'\xF7', false, false, false, '\xF7', '\xF7'},  // division sign
    };
    for (const Case& k : cases) {
        // Goes through unsigned char so that the trace shows 233 for 0xE9, not the -23 of a signed
        // char.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(k.c)));
        EXPECT_EQ(isAlpha(k.c), k.alpha);
        EXPECT_EQ(isUpper(k.c), k.upper);
        EXPECT_EQ(isLower(k.c), k.lower);
        EXPECT_EQ(toUpper(k.c), k.up);
        EXPECT_EQ(toLower(k.c), k.low);
    }
}

TEST(CharClass, ComparesWithoutRegardToCase) {
    EXPECT_EQ(compareNoCase("Caf\xC9", "caf\xE9"), 0);
    EXPECT_TRUE(startsWithNoCase("\xC9t\xE9 PAGEhdr", "\xE9T\xC9"));
    // A text shorter than the prefix or suffix asked for must answer false, not be read past its
    // end.
    EXPECT_FALSE(startsWithNoCase("pa", "PAGE"));
    EXPECT_TRUE(endsWithNoCase("Sample.PTZ", ".ptz"));
    EXPECT_FALSE(endsWithNoCase("tz", ".ptz"));
    // By raw bytes "abc" would come after "ABD", since "a" is 0x61 and "A" is 0x41; the result is
    // negative only when case is folded first.
    EXPECT_LT(compareNoCase("abc", "ABD"), 0);
    EXPECT_GT(compareNoCase("abcd", "ABC"), 0);
    EXPECT_TRUE(equalNoCase("Bundle.XML", "bundle.xml"));
    EXPECT_FALSE(equalNoCase("a", "ab"));
}

TEST(Collation, SortsAccentsAfterTheBaseLetterAndCaseLast) {
    std::vector<std::string> words = {"cote", "C\xF4te", "c\xF4t\xE9", "co\xEEt", "Cote", "coter",
                                      "1abc", "-x",      "\xE9t\xE9",  "zebra",   "Eta"};
    // std::sort does not keep the order of equal elements, so the expected list holds only because
    // no two of these words tie.
    std::sort(words.begin(), words.end(),
              [](const std::string& a, const std::string& b) { return collate(a, b) < 0; });
    // Base letters decide first (coît before cote, Eta before été), then accents, then case.
    const std::vector<std::string> expected = {"-x",   "1abc",      "co\xEEt",    "cote",
                                               "Cote", "C\xF4te",   "c\xF4t\xE9", "coter",
                                               "Eta",  "\xE9t\xE9", "zebra"};
    EXPECT_EQ(words, expected);
}

TEST(Collation, CaseInsensitiveOrderTiesOnlyOnCase) {
    EXPECT_EQ(collateNoCase("Apple", "aPPLE"), 0);
    // With the next line this puts "apple" before "Ápple" before "apples": the accent breaks a tie
    // of base letters, but an additional letter outweighs it.
    EXPECT_LT(collateNoCase("apple", "\xC1pple"), 0);
    EXPECT_LT(collateNoCase("\xC1pple", "apples"), 0);
    EXPECT_NE(collateNoCase("\xC6on", "AEon"), 0);  // distinct texts never tie
}

TEST(Collation, SpanishPlacesEnyeAfterN) {
    // Standard: the tilde only breaks the tie with plain n.
    EXPECT_GT(collate("ca\xF1o", "cano"), 0);
    // Here the fourth letter decides, "o" before "z", as ñ counts as n at first. In the Spanish
    // order below, the third letter already decides the same pair the other way.
    EXPECT_LT(collate("ca\xF1o", "canz"), 0);
    // Spanish: the letter comes after every n and before o.
    EXPECT_GT(collate("ca\xF1o", "canz", Collation::Spanish), 0);
    EXPECT_LT(collate("ca\xF1o", "cao", Collation::Spanish), 0);
}

// The apostrophe is not among the four and stays, as does the high byte 0xE9.
TEST(Markup, EscapesTheFourMarkupCharactersAndKeepsTheRest) {
    EXPECT_EQ(plat::text::escapeMarkup("a & b <c> \"d\" 'e' \xE9"),
              "a &amp; b &lt;c&gt; &quot;d&quot; 'e' \xE9");
    // An ampersand that already begins an entity is escaped again, so a text must pass through
    // escapeMarkup() only once.
    EXPECT_EQ(plat::text::escapeMarkup("&amp;"), "&amp;amp;");
    EXPECT_EQ(plat::text::escapeMarkup(""), "");
}

TEST(Cp437, ConvertsDosTextToWindows1252) {
    struct Case {
        unsigned char dos, ansi;
    } const cases[] = {
        {'A', 'A'},   {0x09, 0x09}, {0x82, 0xE9}, {0x81, 0xFC}, {0x9C, 0xA3}, {0x9F, 0x83},
        {0xE1, 0xDF}, {0xFF, 0xA0}, {0xC4, '?'},  {0xE0, '?'},  {0x9E, '?'},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::text::cp437ToCp1252(c.dos), c.ansi) << int(c.dos);
    char text[] = "caf\x82 \x9c";
    // The size leaves out the closing NUL, so six bytes are converted. One byte always becomes one
    // byte, which is why the text can be changed in place.
    plat::text::cp437ToCp1252InPlace(text, sizeof text - 1);
    EXPECT_STREQ(text, "caf\xE9 \xA3");
}

TEST(Cp1252, Utf16UnitsBecomeTheCodePagesBytesOrAQuestionMark) {
    const struct {
        std::u16string units;
        std::string expected;
    } cases[] = {
        {u"plain", "plain"},
        {u"caf\u00e9 \u20ac5",
         "caf\xe9 \x80"
         "5"},
        {u"a\U0001F600b", "a?b"},                                 // a pair outside the code page
        {std::u16string(u"x") + char16_t(0xD800) + u"y", "x?y"},  // a lone high surrogate
        {std::u16string(1, char16_t(0xDC00)), "?"},               // a lone low surrogate
        {u"\u4e2d", "?"},
        {u"", ""},
    };
    // A surrogate pair gives one question mark, and a lone half gives one of its own without
    // swallowing the "y" behind it.
    for (const auto& c : cases) EXPECT_EQ(plat::text::utf16ToCp1252(c.units), c.expected);
}
