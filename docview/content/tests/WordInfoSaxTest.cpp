#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docview/content/VTWordInfoSAXParser.h"
#include "platform/xml/Sax.h"

namespace {

struct Expected {
    unsigned position;
    std::string text;
};

struct Read {
    long code;
    ParagraphList paragraphs;
};

Read readXml(const std::string& body) {
    Read r;
    CVTWordInfoSAXParser handler(r.paragraphs);
    r.code = plat::xml::parseSaxText(
                 "<searchml><document><doc_content>" + body + "</doc_content></document></searchml>", handler)
                 .code;
    return r;
}

const std::string F(std::size_t n) {
    return std::string(n, '\x06');
}

TEST(WordInfoSax, ParagraphsFromTheWordOffsetFile) {
    struct Case {
        const char* name;
        std::string xml;
        std::vector<Expected> paragraphs;
    };
    const Case cases[] = {
        {"plain", "<p offset=\"100\">Hello</p>", {{100, "Hello"}}},
        {"padding", "<p offset=\"10\">ab<offset value=\"15\"/>cd</p>", {{10, "ab" + F(3) + "cd"}}},
        {"hidden run at the start stays", "<p offset=\"0\"><r hidden=\"on\">abc</r>de</p>", {{0, "abcde"}}},
        {"hidden run after five characters",
         "<p offset=\"0\">abcde<r hidden=\"on\">xyz</r>f</p>",
         {{0, F(5) + "f"}}},
        {"hyperlink", "<p offset=\"0\">x<begin_tag type=\"hyperlink\"/>link<end_tag/>y</p>", {{0, "xlinky"}}},
        {"tag type by prefix",
         "<p offset=\"0\">x<begin_tag type=\"MAIL_TOx\"/>to<end_tag/>y</p>",
         {{0, "xtoy"}}},
        {"linked object",
         "<p offset=\"50\">ab<begin_tag type=\"linked_object\"/>OBJ<end_tag/></p>",
         {{50, "OBJ"}, {50, "ab"}}},
        {"e-mail address",
         "<p>ab<begin_tag type=\"mailtype_email\"/>addr<end_tag/></p><p>c</p>",
         {{0, "addr"}, {4, "ab"}, {0, "c"}}},
        {"e-mail address moves the paragraph",
         "<p offset=\"0\"><begin_tag type=\"mailtype_email\"/>addr<end_tag/>tail</p>",
         {{0, "addr"}, {4, "tail"}}},
        {"root characters advance",
         "<doc_properties>abcdef</doc_properties><unknown>xyz</unknown><p>Hi</p>",
         {{9, "Hi"}}},
        {"nested paragraph first", "<p offset=\"20\">out<p>in</p>er</p>", {{20, "in"}, {20, "outiner"}}},
        {"capital P is another element", "<P offset=\"5\">skip</P><p>x</p>", {{4, "x"}}},
        {"records ignored by prefix", "<records><p offset=\"3\">a</p></records>", {{3, "a"}}},
        {"other element inside a paragraph is left out",
         "<p offset=\"0\">ab<note>zz</note>cd</p><p>e</p>",
         {{0, "abcd"}, {0, "e"}}},
        {"target kept apart", "<p offset=\"0\">ab<target>zz</target>cd</p>", {{0, "abcd"}}},
        {"beyond the BMP counts two",
         "<p offset=\"7\">a\xF0\x9F\x98\x80"
         "b\xC3\xA9</p>",
         {{7, "a??b\xE9"}}},
        {"second and tenth paragraphs",
         "<p offset=\"0\">p1</p><p offset=\"3\">p2</p><p offset=\"6\">p3</p><p offset=\"9\">p4</p><p "
         "offset=\"12\">p5"
         "</p><p offset=\"15\">p6</p><p offset=\"18\">p7</p><p offset=\"21\">p8</p><p offset=\"24\">p9</p><p "
         "offset=\"27\">p10</p>",
         {{0, "p1"},
          {3, "p2"},
          {6, "p3"},
          {9, "p4"},
          {12, "p5"},
          {15, "p6"},
          {18, "p7"},
          {21, "p8"},
          {24, "p9"},
          {27, "p10"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = readXml(c.xml);
        EXPECT_EQ(r.code, 0);
        ASSERT_EQ(r.paragraphs.size(), c.paragraphs.size());
        for (std::size_t i = 0; i < c.paragraphs.size(); ++i) {
            EXPECT_EQ(r.paragraphs[i].m_position, c.paragraphs[i].position) << i;
            EXPECT_EQ(r.paragraphs[i].m_text, c.paragraphs[i].text) << i;
        }
    }
}

TEST(WordInfoSax, FailuresEndTheParse) {
    EXPECT_EQ(readXml("<p offset=\"10\">ab<offset value=\"12\"/>cd</p>").code, CVTWordInfoSAXParser::kFail);
    EXPECT_EQ(readXml("<p id=\"1\">ab</p>").code, CVTWordInfoSAXParser::kMissingAttribute);
    EXPECT_EQ(readXml("<p offset=\"1\"><begin_tag kind=\"x\"/></p>").code,
              CVTWordInfoSAXParser::kMissingAttribute);
    EXPECT_EQ(readXml("<p offset=\"1\">a<offset at=\"3\"/></p>").code,
              CVTWordInfoSAXParser::kMissingAttribute);
    // Unbalanced tags and stray ends never take the root away.
    EXPECT_EQ(readXml("<p>x<end_tag/><end_tag/><end_tag/>y</p><p>z</p>").code, 0);
}

TEST(WordInfoSax, PositionsBeyondTheLimitEndTheParseWhileReading) {
    struct Case {
        const char* name;
        std::string xml;
        std::uint32_t limit;
        long code;
        std::int64_t refused;
    };
    std::string nested;
    for (int i = 0; i < 200; ++i) nested += "<p offset=\"0\">";
    nested += "a<offset value=\"1048576\"/>";
    for (int i = 0; i < 200; ++i) nested += "</p>";
    const Case cases[] = {
        {"a paragraph at the limit", "<p offset=\"100\">x</p>", 100, 0, 0},
        {"a paragraph past the limit", "<p offset=\"101\">x</p>", 100, CVTWordInfoSAXParser::kOutOfBounds,
         101},
        {"padding to the limit", "<p offset=\"0\">a<offset value=\"100\"/>b</p>", 100, 0, 0},
        {"padding past the limit", "<p offset=\"0\">a<offset value=\"101\"/>b</p>", 100,
         CVTWordInfoSAXParser::kOutOfBounds, 101},
        // Without a limit of its own the reader keeps its ceiling.
        {"padding to the greatest int", "<p offset=\"0\">a<offset value=\"2147483647\"/></p>", 0xFFFFFFFFu,
         CVTWordInfoSAXParser::kOutOfBounds, 2147483647},
        {"paddings adding up past the limit",
         "<p offset=\"0\">a<offset value=\"60\"/></p><p offset=\"0\">b<offset value=\"60\"/></p>", 100,
         CVTWordInfoSAXParser::kOutOfBounds, 118},
        // Each level hands the padded text on to the one around it.
        {"nested paragraphs copying a padding", nested, 1u << 20, CVTWordInfoSAXParser::kOutOfBounds, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphList paragraphs;
        CVTWordInfoSAXParser handler(paragraphs, c.limit);
        EXPECT_EQ(plat::xml::parseSaxText("<searchml>" + c.xml + "</searchml>", handler).code, c.code);
        if (c.refused >= 0) {
            EXPECT_EQ(handler.refusedOffset(), c.refused);
        }
        std::size_t held = 0;
        for (const ParagraphData& p : paragraphs) held += p.m_text.size();
        EXPECT_LE(held, 6u << 20);
    }
}

// The padding a file may add is tied to its own size (16 fill characters per byte and 64 Ki):
// a 66-byte file naming a padding of 64 Mi positions makes no paragraph of that size, also when
// the document's length is not known. The work is counted in the characters held.
TEST(WordInfoSax, PaddingIsTiedToTheFilesOwnSize) {
    const auto file = [](std::uint32_t target) {
        return "<searchml><p offset=\"0\">a<offset value=\"" + std::to_string(target) + "\"/></p></searchml>";
    };
    const std::string hostile = file(CVTWordInfoSAXParser::kPositionCeiling - 1);
    // The padding from position 1 to the target.
    const auto mostFor = [&](const std::string& xml) {
        return std::uint32_t(CVTWordInfoSAXParser::fillForFile(xml.size()) + 1);
    };
    struct Case {
        const char* name;
        std::string xml;
        std::uint32_t limit;  // the document's, from its page information
        long code;
    };
    const std::string atMost = file(mostFor(file(10000)));
    const std::string oneMore = file(mostFor(file(10000)) + 1);
    const Case cases[] = {
        {"64 Mi positions of padding in 66 bytes", hostile, CVTWordInfoSAXParser::kPositionCeiling,
         CVTWordInfoSAXParser::kOutOfBounds},
        {"as much as the file's size allows", atMost, CVTWordInfoSAXParser::kPositionCeiling, 0},
        {"one more", oneMore, CVTWordInfoSAXParser::kPositionCeiling, CVTWordInfoSAXParser::kOutOfBounds},
        // The document's length stays a bound of its own.
        {"within the file's allowance, beyond the document", atMost, 1000,
         CVTWordInfoSAXParser::kOutOfBounds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphList paragraphs;
        CVTWordInfoSAXParser handler(paragraphs, c.limit, c.xml.size());
        EXPECT_EQ(plat::xml::parseSaxText(c.xml, handler).code, c.code);
        std::size_t held = 0;
        for (const ParagraphData& p : paragraphs) held += p.m_text.size();
        EXPECT_LE(held, CVTWordInfoSAXParser::fillForFile(c.xml.size()) + 1);
        if (c.code == 0) {
            EXPECT_EQ(held, CVTWordInfoSAXParser::fillForFile(c.xml.size()) + 1);
        }
    }
}

TEST(WordInfoSax, ParagraphEquality) {
    const std::string longText(45, 'a');
    ParagraphData a(1, "abc"), b(2, "abc"), c(1, "abd");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    ParagraphData l1(0, longText), l2(0, std::string(50, 'b'));
    l1.m_key = l2.m_key = 0;
    EXPECT_TRUE(l1 == l2);  // long texts compare by key
    l2.m_key = 7;
    EXPECT_FALSE(l1 == l2);
    EXPECT_FALSE(ParagraphData(0, "short") == l1);
}

}  // namespace
