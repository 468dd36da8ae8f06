#include <gtest/gtest.h>

#include <string>

#include "foundation/text/TextEncoding.h"

namespace {

struct Read {
    bool ok;
    std::string text;
    std::string unkeepable;
};

Read read(const std::string& bytes) {
    Read r;
    r.ok = UserTextToCp1252(bytes, r.text, r.unkeepable);
    return r;
}

// The same bytes fed in blocks of `size`, cut wherever the blocks end.
CTextEncodingScan scanInBlocks(const std::string& bytes, std::size_t size) {
    CTextEncodingScan scan;
    for (std::size_t at = 0; at < bytes.size(); at += size)
        scan.Feed(std::string_view(bytes).substr(at, size));
    scan.Finish();
    return scan;
}

}  // namespace

// UTF-8 with or without its mark becomes Windows-1252; anything else is taken as it is.
TEST(TextEncoding, DecidesUtf8OrWindows1252) {
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8 accents and curly quotes", "Caf\xC3\xA9 M\xC3\xBCller \xE2\x80\x9Cyes\xE2\x80\x9D",
         "Caf\xE9 M\xFCller \x93yes\x94"},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF"
         "Ana Mu\xC3\xB1oz",
         "Ana Mu\xF1oz"},
        {"mark over ASCII", "\xEF\xBB\xBFplain", "plain"},
        {"Windows-1252", "Caf\xE9 M\xFCller \x93yes\x94 \x9D", "Caf\xE9 M\xFCller \x93yes\x94 \x9D"},
        // A Windows-1252 text that happens to start like UTF-8 and breaks later is Windows-1252.
        {"UTF-8-looking then not", "\xC3\xA9t\xE9", "\xC3\xA9t\xE9"},
        {"cut sequence at the end", "caf\xC3", "caf\xC3"},
        {"overlong form", "\xE0\x80\x80", "\xE0\x80\x80"},
        {"ASCII", "plain, text\r\n", "plain, text\r\n"},
        {"short", "a", "a"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.bytes);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.unkeepable, "");
    }
}

// Greek in UTF-8 has no Windows-1252 form: the text is refused, each character named once by
// its code and its name, with the line where the first stands.
TEST(TextEncoding, RefusesCharactersWindows1252Lacks) {
    Read r = read("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 Zo\xC3\xAB \xCE\xA9");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(
        r.unkeepable,
        "U+03A9 GREEK CAPITAL LETTER OMEGA, U+03BC GREEK SMALL LETTER MU, U+03AD GREEK SMALL LETTER EPSILON "
        "WITH TONOS, U+03B3 GREEK SMALL LETTER GAMMA, U+03B1 GREEK SMALL LETTER ALPHA (the first on line 1)");
    // After a byte-order mark, a byte that is no UTF-8 is named too.
    r = read(
        "\xEF\xBB\xBF"
        "caf\xE9");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.unkeepable, "invalid byte 0xE9 (the first on line 1)");
    // Past the bound the rest is summed up.
    std::string many;
    for (int i = 0; i < 13; ++i) many += std::string("\xCE") + static_cast<char>(0x91 + i);
    EXPECT_NE(read(many).unkeepable.find("ALPHA, "), std::string::npos);
    EXPECT_NE(read(many).unkeepable.find(" and more (the first on line 1)"), std::string::npos);
    many.resize(24);
    EXPECT_EQ(read(many).unkeepable.find("more"), std::string::npos);
    EXPECT_NE(UnkeepableTextMessage("names.csv", "U+03A9").find("names.csv\n"), std::string::npos);
}

// The line of the first character refused: LF, CR LF and CR each end a line, and blocks that cut
// a CR LF or the character itself count as the whole text does.
TEST(TextEncoding, NamesTheLineOfTheFirstCharacterRefused) {
    const std::string omega = "\xCE\xA9";
    const struct {
        const char* name;
        std::string bytes;
        std::size_t line;
    } cases[] = {
        {"LF", "a\nb\n" + omega + "\n", 3},
        {"CR LF", "a\r\nb\r\nc \xC3\xA9\r\n" + omega, 4},
        {"CR", "a\rb\r\r" + omega, 4},
        {"tenth line, later ones too", std::string(9, '\n') + "x " + omega + "\n" + omega + "\xCE\xBC", 10},
        {"after a mark", "\xEF\xBB\xBF\n" + omega, 2},
    };
    for (const auto& c : cases) {
        for (std::size_t size = 1; size <= 4; ++size) {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(size));
            const std::string unkeepable = scanInBlocks(c.bytes, size).Unkeepable();
            EXPECT_NE(unkeepable.find("(the first on line " + std::to_string(c.line) + ")"),
                      std::string::npos)
                << unkeepable;
        }
    }
}

// Blocks that cut the mark or a sequence decide as the whole text does.
TEST(TextEncoding, BlocksCutAnywhereDecideAlike) {
    const std::string utf8 =
        "\xEF\xBB\xBF"
        "Zo\xC3\xAB \xE2\x80\x9D \xCE\xA9 \xF0\x9F\x98\x80";
    const std::string cp1252 = "Zo\xEB \x94 text";
    for (std::size_t size = 1; size <= 4; ++size) {
        SCOPED_TRACE(size);
        const CTextEncodingScan a = scanInBlocks(utf8, size);
        EXPECT_TRUE(a.IsUtf8());
        EXPECT_TRUE(a.HasByteOrderMark());
        EXPECT_EQ(a.Unkeepable(),
                  "U+03A9 GREEK CAPITAL LETTER OMEGA, U+1F600 GRINNING FACE (the first on line 1)");
        const CTextEncodingScan b = scanInBlocks(cp1252, size);
        EXPECT_FALSE(b.IsUtf8());
        EXPECT_EQ(b.Unkeepable(), "");
        EXPECT_FALSE(scanInBlocks("ab\xEF\xBB", size).IsUtf8());
    }
    EXPECT_EQ(WholeUtf8Length("ab\xE2\x80"), 2u);
    EXPECT_EQ(WholeUtf8Length("ab\xE2\x80\x9D"), 5u);
    EXPECT_EQ(WholeUtf8Length("ab\xC3"), 2u);
    EXPECT_EQ(WholeUtf8Length("abc"), 3u);
}
