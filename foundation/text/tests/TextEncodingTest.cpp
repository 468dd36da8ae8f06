#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "platform/text/Cp1252.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

struct Read {
    bool ok;
    std::string text;
    std::string refusal;
};

Read read(const std::string& bytes) {
    Read r;
    r.ok = UserTextToCp1252(bytes, r.text, r.refusal, "names.csv");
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
        EXPECT_EQ(r.refusal, "");
    }
}

// Greek in UTF-8 has no Windows-1252 form: the text is refused, each character named once by
// its code and its name, with the line where the first stands.
TEST(TextEncoding, RefusesCharactersWindows1252Lacks) {
    Read r = read("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 Zo\xC3\xAB \xCE\xA9");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.refusal,
              UnkeepableTextMessage(
                  "names.csv",
                  "U+03A9 GREEK CAPITAL LETTER OMEGA, U+03BC GREEK SMALL LETTER MU, U+03AD GREEK SMALL LETTER "
                  "EPSILON WITH TONOS, U+03B3 GREEK SMALL LETTER GAMMA, U+03B1 GREEK SMALL LETTER ALPHA (the "
                  "first on line 1)"));
    // After a byte-order mark, a byte that is no UTF-8 makes the text unreadable, named with its line.
    r = read(
        "\xEF\xBB\xBF"
        "ok\ncaf\xE9");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.refusal,
              UnreadableTextMessage("names.csv", "it is UTF-8 but for 1 byte that is not: line 2 byte 0xE9"));
    // Past the bound the rest is summed up.
    std::string many;
    for (int i = 0; i < 13; ++i) many += std::string("\xCE") + static_cast<char>(0x91 + i);
    EXPECT_NE(read(many).refusal.find("ALPHA, "), std::string::npos) << read(many).refusal;
    EXPECT_NE(read(many).refusal.find("MU and more (the first on line 1)."), std::string::npos)
        << read(many).refusal;
    many.resize(24);
    EXPECT_EQ(read(many).refusal.find("more"), std::string::npos);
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
        EXPECT_EQ(a.Encoding(), plat::text::Encoding::Utf8);
        EXPECT_EQ(a.MarkLength(), 3u);
        EXPECT_EQ(a.Unkeepable(),
                  "U+03A9 GREEK CAPITAL LETTER OMEGA, U+1F600 GRINNING FACE (the first on line 1)");
        const CTextEncodingScan b = scanInBlocks(cp1252, size);
        EXPECT_EQ(b.Encoding(), plat::text::Encoding::Windows1252);
        EXPECT_EQ(b.Unkeepable(), "");
        EXPECT_EQ(scanInBlocks("ab\xEF\xBB", size).Encoding(), plat::text::Encoding::Windows1252);
    }
}

// A user's text read in blocks of any size, each cutting characters, comes out whole: UTF-16 of
// either order and UTF-8 alike.
TEST(TextEncoding, TheReaderConvertsBlocksCutAnywhere) {
    const std::string cp1252 = "Caf\xE9 \x93S\xE3o Paulo\x94 \x96 it\x92s\r\n";
    for (const std::string& bytes :
         {testsupport::utf16Text(cp1252, true), testsupport::utf16Text(cp1252, false),
          "\xEF\xBB\xBF" + plat::text::cp1252ToUtf8(cp1252)}) {
        CTextEncodingScan scan;
        scan.Feed(bytes);
        scan.Finish();
        for (const std::size_t block : {std::size_t(1), std::size_t(3), std::size_t(4096)}) {
            std::size_t at = scan.MarkLength();
            CUserTextReader reader;
            reader.Start(scan.Encoding(), [&](char* into, std::size_t room) {
                const std::size_t n = std::min({room, block, bytes.size() - at});
                bytes.copy(into, n, at);
                at += n;
                return static_cast<long>(n);
            });
            std::string text;
            char buffer[2];
            for (long got; (got = reader.Read(buffer, sizeof buffer)) > 0;)
                text.append(buffer, std::size_t(got));
            EXPECT_EQ(text, cp1252) << block;
        }
    }
}
