#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/xml/Sax.h"
#include "tools/testsupport/TestEnvironment.h"

using plat::xml::parseSaxFile;
using plat::xml::parseSaxText;
using plat::xml::SaxAttributes;
using plat::xml::SaxHandler;

namespace {

// Writes every event as one line: "<name a=v ...", ">name", "#" + units in hex.
class Recorder : public SaxHandler {
public:
    std::string events;
    std::u16string text;
    long stopAtElement = 0;  // code returned by the start of an element named "stop"

    long startElement(const std::string& name, const SaxAttributes& attributes) override {
        events += "<" + name;
        for (std::size_t i = 0; i < attributes.count(); ++i)
            events += " " + attributes.name(i) + "=" + attributes.value(i);
        std::string found;
        if (attributes.find("b", found)) events += " [b:" + found + "]";
        events += "\n";
        return name == "stop" ? stopAtElement : 0;
    }
    long endElement(const std::string& name) override {
        events += ">" + name + "\n";
        return 0;
    }
    long characters(const char16_t* units, std::size_t length) override {
        text.append(units, length);
        return 0;
    }
};

TEST(SaxReader, DeliversElementsAttributesAndUtf16Text) {
    Recorder r;
    // U+00E9 is one unit, U+1F600 two; the attribute value comes back in Windows-1252.
    const auto result = parseSaxText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:root xmlns:x=\"u\"><p a=\"1\" "
        "b=\"caf\xC3\xA9\">A\xC3\xA9"
        "\xF0\x9F\x98\x80&amp;<![CDATA[<c>]]></p><q/></x:root>",
        r);
    EXPECT_EQ(result.code, plat::xml::kParsed) << result.reason;
    EXPECT_EQ(r.events, "<x:root\n<p a=1 b=caf\xE9 [b:caf\xE9]\n>p\n<q\n>q\n>x:root\n");
    EXPECT_EQ(r.text, std::u16string(u"A\u00E9\U0001F600&<c>"));
    EXPECT_EQ(r.text.size(), 8u);  // the pair beyond the BMP counts two
}

TEST(SaxReader, HandlerCodeEndsTheParse) {
    Recorder r;
    r.stopAtElement = 0x80004005L;
    const auto result = parseSaxText("<a><stop/><after/></a>", r);
    EXPECT_EQ(result.code, 0x80004005L);
    EXPECT_EQ(r.events.find("after"), std::string::npos);
}

TEST(SaxReader, ErrorsAndProtections) {
    {
        Recorder r;
        const auto result = parseSaxText("<a><b></a>", r);
        EXPECT_EQ(result.code, plat::xml::kNotWellFormed);
        EXPECT_GT(result.line, 0);
    }
    {
        Recorder r;
        EXPECT_EQ(parseSaxFile((testsupport::testRoot() / "absent.xml").string(), r).code,
                  plat::xml::kFileNotFound);
    }
    {
        // An external entity is never read: the secret file's text does not arrive.
        const auto secret = testsupport::testRoot() / "secret.txt";
        std::ofstream(secret) << "SECRET";
        Recorder r;
        parseSaxText("<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret.string() + "\">]><a>&e;</a>", r);
        EXPECT_EQ(std::string(r.text.begin(), r.text.end()).find("SECRET"), std::string::npos);
    }
    {
        // Exponential entity expansion is refused, not delivered.
        std::string laughs = "<!DOCTYPE l [<!ENTITY l0 \"lollollollol\">";
        for (int i = 1; i <= 9; ++i) {
            laughs += "<!ENTITY l" + std::to_string(i) + " \"";
            for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
            laughs += "\">";
        }
        laughs += "]><a>&l9;</a>";
        Recorder r;
        const auto result = parseSaxText(laughs, r);
        EXPECT_LT(result.code, 0);
        EXPECT_LT(r.text.size(), 64u * 1024 * 1024);
    }
    {
        // An internal entity of modest size is expanded.
        Recorder r;
        EXPECT_EQ(parseSaxText("<!DOCTYPE a [<!ENTITY e \"xy\">]><a>&e;&e;</a>", r).code, 0);
        EXPECT_EQ(r.text, u"xyxy");
    }
}

}  // namespace

namespace {
TEST(SaxReader, AFailedParseLeavesTheNextOneWhole) {
    const auto path = testsupport::testRoot() / "good.xml";
    std::ofstream(path) << "<a><b>text</b></a>";
    // The DOM closes libxml2's own loader outside its parses: the reader does not depend on it.
    plat::xml::Document dom;
    dom.loadText("<x/>", plat::xml::ParseOptions());
    for (const char* bad : {"<a>&#6;</a>", "<a><b></a>"}) {
        Recorder failed;
        EXPECT_LT(parseSaxText(bad, failed).code, 0);
        Recorder r;
        EXPECT_EQ(parseSaxFile(path.string(), r).code, 0);
        EXPECT_EQ(r.events, "<a\n<b\n>b\n>a\n") << bad;
    }
}
}  // namespace

namespace {

TEST(SaxReader, FileReadInSmallBlocksGivesTheSameEvents) {
    const auto path = testsupport::makeTempDir("blocks") / "doc.xml";
    testsupport::writeFile(path,
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root a=\"caf\xC3\xA9\"><p>A\xC3\xA9"
                           "\xF0\x9F\x98\x80 long text &amp; more</p><q b=\"2\"/></root>");
    Recorder whole;
    ASSERT_EQ(parseSaxFile(path.string(), whole).code, plat::xml::kParsed);
    for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
        Recorder r;
        const auto result = parseSaxFile(path.string(), r, block);
        EXPECT_EQ(result.code, plat::xml::kParsed) << block << " " << result.reason;
        EXPECT_EQ(r.events, whole.events) << block;
        EXPECT_EQ(r.text, whole.text) << block;
    }
    // A document cut short is refused in blocks as it is whole.
    testsupport::writeFile(path, "<root><p>text</p>");
    Recorder cut;
    EXPECT_NE(parseSaxFile(path.string(), cut, 3).code, plat::xml::kParsed);
}

}  // namespace
