/*
 * Tests the INI-file functions against real files, mostly in a temporary folder made for the test.
 * The usual path is to put known bytes on disk, read or change them through the profile functions,
 * then compare the values, the order of the names or the raw bytes. Raw bytes matter where a write
 * must be refused, because a refused write has to leave the file as it was.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/reg/Profile.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::reg;

TEST(Profile, ReadsWritesAndDeletesKeysAndSections) {
    std::string file = (testsupport::makeTempDir("ini") / "wiz.ini").string();
    testsupport::writeFile(
        file, "; comment\r\n[Print]\r\nMargin = 12 \r\nTitle=\"  quoted \"\r\n\r\n[Other]\r\nA=1\r\n");

    // Section and key names match in any case, and the blanks around an unquoted value are
    // dropped, so "Margin = 12 " reads as "12".
    EXPECT_EQ(readProfileString(file, "print", "MARGIN", "x"), "12");
    // The quotes go but the blanks inside them stay, which is how a value can keep its outer
    // blanks.
    EXPECT_EQ(readProfileString(file, "Print", "Title", "x"), "  quoted ");
    EXPECT_EQ(readProfileString(file, "Print", "Missing", "dflt"), "dflt");
    EXPECT_EQ(readProfileInt(file, "Print", "Margin", 5), 12);
    // Text that does not read as a number gives the caller's default, here 5, just as a missing
    // key would.
    EXPECT_EQ(readProfileInt(file, "Print", "Title", 5), 5);

    ASSERT_TRUE(writeProfileString(file, "Print", "Copies", "-3"));
    ASSERT_TRUE(writeProfileString(file, "PRINT", "margin", "20"));
    ASSERT_TRUE(writeProfileString(file, "New", "K", "v"));
    EXPECT_EQ(readProfileInt(file, "Print", "Copies", 0), -3);
    EXPECT_EQ(readProfileString(file, "Print", "Margin", ""), "20");
    // The rewritten key keeps its place and first spelling, "Margin", although it was written as
    // "margin". A new key goes to the end of its own section, not of the file.
    EXPECT_EQ(readProfileKeys(file, "print"), (std::vector<std::string>{"Margin", "Title", "Copies"}));
    EXPECT_EQ(readProfileSectionNames(file), (std::vector<std::string>{"Print", "Other", "New"}));

    // A null value deletes the key; a null key deletes the whole section with its keys.
    ASSERT_TRUE(writeProfileString(file, "Print", "Title", nullptr));
    ASSERT_TRUE(writeProfileString(file, "Other", nullptr, nullptr));
    EXPECT_EQ(readProfileString(file, "Print", "Title", "gone"), "gone");
    EXPECT_EQ(readProfileSectionNames(file), (std::vector<std::string>{"Print", "New"}));
    EXPECT_NE(testsupport::readFile(file).find("; comment"), std::string::npos);
}

TEST(Profile, BareFileNameLivesInTheConfigFolder) {
    ASSERT_TRUE(writeProfileString("tximpwiz.ini", "S", "K", "V"));
    // A file made by the write gets CRLF line ends. XDG_CONFIG_HOME must be set here, since a
    // std::string cannot be built from a null pointer.
    EXPECT_EQ(testsupport::readFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/tessaly/tximpwiz.ini"),
              "[S]\r\nK=V\r\n");
    EXPECT_EQ(readProfileString("tximpwiz.ini", "s", "k", ""), "V");
}

TEST(Profile, LfCrlfAndCrAllEndALine) {
    const auto folder = testsupport::makeTempDir("ends");
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        const std::string file = (folder / "ends.ini").string();
        const std::string e(end);
        // The doubled end makes an empty line between the sections, and the last line has no end
        // at all, so "Three" also checks a line that stops at the end of the file.
        testsupport::writeFile(file, "[A]" + e + "One=1" + e + e + "[B]" + e + "Two=2" + e + "Three=3");
        EXPECT_EQ(readProfileSectionNames(file), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(readProfileKeys(file, "B"), (std::vector<std::string>{"Two", "Three"}));
        EXPECT_EQ(readProfileString(file, "A", "One", ""), "1");
        EXPECT_EQ(readProfileString(file, "B", "Three", ""), "3");
        // This inserts in the middle of the file, so section B has to come through the rewrite
        // whichever line end is in use.
        ASSERT_TRUE(writeProfileString(file, "A", "Four", "4"));
        EXPECT_EQ(readProfileKeys(file, "A"), (std::vector<std::string>{"One", "Four"}));
        EXPECT_EQ(readProfileString(file, "B", "Two", ""), "2");
    }
}

TEST(Profile, NumbersBeyondAnIntReadAsTheNearestInt) {
    const std::string file = (testsupport::makeTempDir("int") / "n.ini").string();
    testsupport::writeFile(file,
                           "[N]\nMax=2147483647\nOver=2147483648\nHuge=99999999999999999999999\n"
                           "Min=-2147483648\nUnder=-2147483649\n");
    // The default passed below is 7, which no case expects, so falling back to it would fail
    // instead of passing as a clamped number.
    const std::pair<const char*, int> cases[] = {{"Max", INT_MAX},  {"Over", INT_MAX}, {"Huge", INT_MAX},
                                                 {"Min", INT_MIN},  {"Under", INT_MIN}};
    for (const auto& [key, expected] : cases) EXPECT_EQ(readProfileInt(file, "N", key, 7), expected) << key;
}

// A name or value a line cannot hold as it is would read back otherwise, or add lines of its
// own ("x\n[Other]"): the write is refused and the file left as it was.
TEST(Profile, WritesThatWouldNotReadBackAreRefused) {
    const std::string file = (testsupport::makeTempDir("refused") / "r.ini").string();
    const std::string original = "[S]\r\nK=V\r\n";
    testsupport::writeFile(file, original);
    struct Case {
        const char* name;
        std::string section;
        const char* key;
        const char* value;
    };
    // The section is a std::string so that the last case can carry a NUL: its explicit length of 3
    // keeps "S\0T" whole, where a plain literal would stop at "S".
    const Case cases[] = {
        {"a line end in the value", "S", "K", "x\n[Other]\nK=injected"},
        {"a CR in the value", "S", "K", "x\ry"},
        {"a line end in the key", "S", "K\nL", "v"},
        {"'=' in the key", "S", "K=L", "v"},
        {"blanks around the key", "S", " K", "v"},
        {"an empty key", "S", "", "v"},
        {"a key read as a comment", "S", ";K", "v"},
        {"a key read as a section", "S", "[K]", "v"},
        {"']' in the section", "S]x", "K", "v"},
        {"a line end in the section", "S\nT", "K", "v"},
        {"blanks around the section", " S", "K", "v"},
        {"a NUL in the section", std::string("S\0T", 3), "K", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(writeProfileString(file, c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(testsupport::readFile(file), original) << c.name;
    }
    // Blanks around a value are the exception: the write is accepted, although the value reads
    // back without them.
    EXPECT_TRUE(writeProfileString(file, "S", "K", " spaced value "));
    EXPECT_EQ(readProfileString(file, "S", "K", ""), "spaced value");
}

TEST(Profile, AFileOverTheCeilingIsNeitherReadNorRewritten) {
    const std::string file = (testsupport::makeTempDir("big") / "big.ini").string();
    std::string big = "[S]\nK=V\n";
    // 16u << 20 is 16777216 bytes, so this is one byte too many. The filler is a single comment
    // line, which leaves K a valid entry and makes the size the sole reason to get "none".
    big.resize((16u << 20) + 1, ';');
    testsupport::writeFile(file, big);
    EXPECT_EQ(readProfileString(file, "S", "K", "none"), "none");
    EXPECT_FALSE(writeProfileString(file, "S", "K", "W"));
    EXPECT_EQ(testsupport::readFile(file).size(), big.size());
    // One byte less is exactly the ceiling, which still counts as allowed.
    big.resize(16u << 20);
    testsupport::writeFile(file, big);
    EXPECT_EQ(readProfileString(file, "S", "K", "none"), "V");
}
