#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/LineEnds.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (auto line : SplitTextLines(text)) out.emplace_back(line);
    return out;
}

}  // namespace

// LF, CR LF and CR each end a line; the second and a later line come out whole.
TEST(LineEnds, EachOfTheThreeLineEndsEndsALine) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string e = end;
        const std::vector<std::string> expected = {"h\xE9" "ader", "", "two", "three", "four"};
        EXPECT_EQ(lines("h\xE9" "ader" + e + e + "two" + e + "three" + e + "four" + e), expected)
            << testing::PrintToString(e);
        EXPECT_EQ(lines("h\xE9" "ader" + e + e + "two" + e + "three" + e + "four"), expected)
            << testing::PrintToString(e);
    }
}

TEST(LineEnds, StrayCarriageReturnsBeforeALineFeedEndOneLine) {
    EXPECT_EQ(lines("a\r\r\nb\r\r\r\nc"), (std::vector<std::string>{"a", "b", "c"}));
    // Past the bound each further carriage return is a line end of its own.
    EXPECT_EQ(lines("a\r\r\r\r\nb"), (std::vector<std::string>{"a", "", "b"}));
    // A line feed then carriage return is two line ends, as in a text mixing LF and CR.
    EXPECT_EQ(lines("a\n\rb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(lines(""), std::vector<std::string>{});
    EXPECT_EQ(lines("\n"), std::vector<std::string>{""});
}

TEST(LineEnds, LengthAtTheStartOfABlock) {
    EXPECT_EQ(LineEndLength(""), 0u);
    EXPECT_EQ(LineEndLength("x\n"), 0u);
    EXPECT_EQ(LineEndLength("\n\n"), 1u);
    EXPECT_EQ(LineEndLength("\r"), 1u);
    EXPECT_EQ(LineEndLength("\rx"), 1u);
    EXPECT_EQ(LineEndLength("\r\n"), 2u);
    EXPECT_EQ(LineEndLength("\r\r"), 1u);
    EXPECT_EQ(LineEndLength("\r\r\n"), 3u);
    EXPECT_EQ(LineEndLength("\r\r\r\n"), 4u);
    EXPECT_EQ(LineEndLength("\r\r\r\r"), 1u);
}
