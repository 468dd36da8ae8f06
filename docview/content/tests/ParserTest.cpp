// The parsing style is read once per process: each test here runs in its own process (as the
// test runner runs every test) and sets the style it needs before the first open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "docview/content/ViewerTechWordInfoParser.h"
#include "docview/content/tests/ContentTestSupport.h"
#include "platform/reg/Registry.h"

namespace {

namespace fs = std::filesystem;

void setStyle(std::uint32_t style) {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create("Software\\Tessaly\\Orvik Tessaly", plat::reg::kAllAccess, key);
    ASSERT_EQ(key.setDword("VTXMLParsingStyle", style), plat::reg::kSuccess);
    CViewerTechWordInfoParser::ReloadParsingStyle();
}

std::vector<std::string> texts(const CViewerTechWordInfoParser& parser) {
    std::vector<std::string> out;
    for (const auto& p : parser.m_Paragraphs) out.push_back(p.m_text);
    return out;
}

const char* const kSaxMissing = "unable to use SAX parser on xml file";

// An e-mail whose paragraphs hold an exported Word attachment and a PDF one.
std::string mailXml(const std::string& firstType = "MS Outlook") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<searchml><document type=\"" + firstType +
           "\"><doc_content>"
           "<p offset=\"0\">Hello</p>"
           "<p offset=\"6\">See<document type=\"Microsoft Word 2007/2008\"><doc_content><p>WORDTEXT</p>"
           "</doc_content></document></p>"
           "<p offset=\"20\">Also<document "
           "type=\"PDF\"><doc_content><p>pdftext</p></doc_content></document></p>"
           "<p offset=\"40\">Bye<document type=\"Outlook Email\">NESTEDMAIL</document></p>"
           "</doc_content></document></searchml>\n";
}

TEST(WordInfoParser, WithoutAStyleTheStreamingReadServes) {
    contenttest::LogCapture log;
    CViewerTechWordInfoParser::ReloadParsingStyle();  // this test's settings, without a style
    CViewerTechWordInfoParser parser;
    EXPECT_EQ(CViewerTechWordInfoParser::ParsingStyle(), 0);
    const std::string path =
        contenttest::writeTestFile("a.xml", contenttest::wordOffsetXml({{0, "one"}, {4, "two"}}));
    ASSERT_TRUE(parser.OpenAndParseOffsetXML(path, true));
    EXPECT_EQ(texts(parser), (std::vector<std::string>{"one", "two"}));
    // Opening again replaces the paragraphs.
    const std::string second =
        contenttest::writeTestFile("b.xml", contenttest::wordOffsetXml({{7, "three"}}));
    ASSERT_TRUE(parser.OpenAndParseOffsetXML(second, false));
    EXPECT_EQ(texts(parser), std::vector<std::string>{"three"});
    EXPECT_EQ(parser.m_Paragraphs[0].m_position, 7u);
    parser.Close();
    EXPECT_TRUE(fs::exists(second));
    EXPECT_TRUE(fs::exists(path));  // only the last path is deleted, and only when asked
    // A file that is not XML falls back to the DOM, which cannot read it either.
    const std::string bad = contenttest::writeTestFile("bad.xml", "<p offset=\"1\">unclosed");
    EXPECT_FALSE(parser.OpenAndParseOffsetXML(bad, true));
    EXPECT_FALSE(parser.m_bOpen);
    EXPECT_FALSE(fs::exists(bad));
    const std::string text = log.text();
    const auto first = text.find(kSaxMissing);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(kSaxMissing, first + 1), std::string::npos);  // only for the bad file
    EXPECT_NE(text.find("unable to open xml file '" + bad + "'."), std::string::npos);
}

TEST(WordInfoParser, AnEmailLosesItsExportedAttachmentsBeforeTheRead) {
    CViewerTechWordInfoParser parser;
    const std::string path = contenttest::writeTestFile("mail.xml", mailXml());
    ASSERT_TRUE(parser.OpenAndParseOffsetXML(path, false));
    // The Word and e-mail attachments are gone from the file; the PDF one stays and its text
    // is read as a paragraph of its own and as part of its outer paragraph.
    const std::string rewritten = testsupport::readFile(path);
    EXPECT_EQ(rewritten.find("WORDTEXT"), std::string::npos);
    EXPECT_EQ(rewritten.find("NESTEDMAIL"), std::string::npos);
    EXPECT_NE(rewritten.find("pdftext"), std::string::npos);
    const std::vector<std::string> got = texts(parser);
    EXPECT_EQ(got, (std::vector<std::string>{"Hello", "See", "pdftext", "Alsopdftext", "Bye"}));

    // A file whose first document is not an e-mail is never written, whatever follows.
    const std::string plain = mailXml("Text");
    const std::string other = contenttest::writeTestFile("plain.xml", plain);
    const auto stamp = fs::last_write_time(other);
    ASSERT_TRUE(parser.OpenAndParseOffsetXML(other, false));
    EXPECT_EQ(testsupport::readFile(other), plain);
    EXPECT_EQ(fs::last_write_time(other), stamp);
    EXPECT_NE(
        std::find(parser.m_Paragraphs.begin(), parser.m_Paragraphs.end(), ParagraphData(0, "SeeWORDTEXT")),
        parser.m_Paragraphs.end());
}

TEST(WordInfoParser, StyleTwoWalksTheDomOnly) {
    setStyle(2);
    contenttest::LogCapture log;
    CViewerTechWordInfoParser parser;
    EXPECT_EQ(CViewerTechWordInfoParser::ParsingStyle(), 2);
    const std::string mail = mailXml();
    const std::string path = contenttest::writeTestFile("mail.xml", mail);
    ASSERT_TRUE(parser.OpenAndParseOffsetXML(path, false));
    EXPECT_EQ(testsupport::readFile(path), mail);  // never rewritten
    // Every "p" in document order, its text holding the nested ones'.
    EXPECT_EQ(texts(parser), (std::vector<std::string>{"Hello", "SeeWORDTEXT", "WORDTEXT", "Alsopdftext",
                                                       "pdftext", "ByeNESTEDMAIL"}));
    EXPECT_EQ(parser.m_Paragraphs[1].m_position, 6u);
    EXPECT_EQ(parser.m_Paragraphs[2].m_position, 0u);  // no "offset"

    // A paragraph that opens with a hidden run or an embedded object is left out whole; a hidden
    // run after other text keeps its text. A white-space first child never skips.
    const std::string walk = contenttest::writeTestFile(
        "walk.xml", contenttest::wordOffsetXml({{0, "<r hidden=\"on\">gone</r>also gone<p>inner gone</p>"},
                                                {10, "kept <r hidden=\"on\">hidden</r>"},
                                                {20, "<begin_tag type=\"linked_object\"/>OBJ"},
                                                {30, " <r hidden=\"on\">x</r>y"},
                                                {40, "\xC3\xA9t\xC3\xA9"}}));
    ASSERT_TRUE(parser.OpenAndParseOffsetXML(walk, false));
    EXPECT_EQ(texts(parser), (std::vector<std::string>{"kept hidden", " xy", "\xE9t\xE9"}));
    const std::string text = log.text();
    const auto first = text.find(kSaxMissing);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find(kSaxMissing, first + 1), std::string::npos);  // logged on every open
}

TEST(WordInfoParser, StyleOneFailsWithoutFallingBack) {
    setStyle(1);
    contenttest::LogCapture log;
    CViewerTechWordInfoParser parser;
    const std::string path = contenttest::writeTestFile("notxml.xml", "this is not XML");
    EXPECT_FALSE(parser.OpenAndParseOffsetXML(path, true));
    EXPECT_FALSE(parser.m_bOpen);
    EXPECT_FALSE(fs::exists(path));
    const std::string text = log.text();
    EXPECT_NE(text.find("An error occurred while parsing " + path + " : "), std::string::npos);
    EXPECT_EQ(text.find(kSaxMissing), std::string::npos);
}

// The file's own size bounds the padding it may name: a 66-byte file without page information
// asking for 64 Mi positions of padding is refused while it is read, not read again through the
// DOM, and the refusal is logged with the file.
TEST(WordInfoParser, AFileNamingMorePaddingThanItsSizeAllowsIsRefused) {
    contenttest::LogCapture log;
    CViewerTechWordInfoParser::ReloadParsingStyle();
    CViewerTechWordInfoParser parser;
    const std::string path = contenttest::writeTestFile(
        "pad.xml", "<searchml><p offset=\"0\">a<offset value=\"67108863\"/></p></searchml>");
    EXPECT_FALSE(parser.OpenAndParseOffsetXML(path, false));
    EXPECT_TRUE(parser.m_bOutOfBounds);
    EXPECT_TRUE(parser.m_Paragraphs.empty());
    const std::string text = log.text();
    EXPECT_NE(text.find("The word-offset file " + path +
                        " is refused: its padding reaches 67108862 positions, beyond the 66592 that "
                        "its 66 bytes allow."),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(kSaxMissing), std::string::npos);
}

TEST(WordInfoParser, AStyleOfAnotherTypeCountsAsNone) {
    plat::reg::Key key;
    plat::reg::Key::root(plat::reg::Hive::CurrentUser)
        .create("Software\\Tessaly\\Orvik Tessaly", plat::reg::kAllAccess, key);
    const char text[] = "2";
    ASSERT_EQ(key.setValue("VTXMLParsingStyle", plat::reg::kTypeString, text, sizeof text),
              plat::reg::kSuccess);
    CViewerTechWordInfoParser::ReloadParsingStyle();
    EXPECT_EQ(CViewerTechWordInfoParser::ParsingStyle(), 0);
}

}  // namespace
