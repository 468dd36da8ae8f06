/*
 * Exercises XMLDoc, its node helpers and the throwing CXmlNode wrappers on small documents built
 * by each test. Input comes either from a string or from a file that writeXml puts in the shared
 * test root, and results are read back through the document's getters or from the saved file.
 * Files hold UTF-8 while the strings handed back are Windows-1252, so the same letter is written
 * \xC3\xA9 in input files and \xE9 in expected values. RepairingDoc plugs into the error report of
 * a load to test the retry with a rewritten file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "foundation/xml/XMLDoc.h"
#include "foundation/xml/XmlNode.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

std::string writeXml(const std::string& name, const std::string& text) {
    const auto path = testsupport::testRoot() / name;
    testsupport::writeFile(path, text);
    return path.string();
}

// A document whose error hook repairs a missing DTD the way the bundle documents do: it
// writes a copy with the DTD inline and asks for the copy to be loaded instead.
class RepairingDoc : public XMLDoc {
public:
    // Matches on the wording of the reason, and sets the new path and the retry flag before the
    // base handler runs. Reports that don't concern a DTD go to the base handler unchanged.
    bool HandleReportError(int nLine, int nLinePos, long nErrorCode, const std::string& strLocation,
                           const std::string& strReason) override {
        if (strReason.find("Error processing resource") != std::string::npos &&
            strReason.find(".dtd") != std::string::npos) {
            ++repairs;
            const std::string copy = (testsupport::testRoot() / "repaired.xml").string();
            testsupport::writeFile(copy,
                                   "<!DOCTYPE r [<!ELEMENT r (i*)><!ELEMENT i (#PCDATA)>"
                                   "<!ATTLIST i id ID #IMPLIED>]><r><i id=\"k\">fixed</i></r>");
            m_strFilePath = copy;
            m_bDtdRetry = true;
        }
        return XMLDoc::HandleReportError(nLine, nLinePos, nErrorCode, strLocation, strReason);
    }
    // Counts rewrites, so that a test can tell one retry from none or several.
    int repairs = 0;
};

}  // namespace

TEST(XMLDoc, FileParseErrorIsLoggedWithLineAndKept) {
    CVXLogger::Reset();  // a fresh logger, whatever earlier tests of this process did with it
    const auto logPath = testsupport::testRoot() / "test.log";
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    const std::string path = writeXml("bad.xml", "<a>\n <b>\n</a>\n");
    XMLDoc doc;
    EXPECT_FALSE(doc.Load(path));
    EXPECT_FALSE(doc.GetLastError().empty());
    EXPECT_LT(doc.CheckParseError(), 0);
    // The logger is shut down before its file is read, so that the checks see the finished log.
    CVXLogger::Destroy();
    const std::string log = testsupport::readFile(logPath);
    // The element b is still open when the closing tag of a arrives on the third line, so that is
    // where the parser reports the mismatch.
    EXPECT_NE(log.find("Error on line 3, position"), std::string::npos) << log;
    EXPECT_NE(log.find("bad.xml\"."), std::string::npos) << log;
}

TEST(XMLDoc, TextThatDoesNotParseFails) {
    XMLDoc doc;
    EXPECT_FALSE(doc.loadXML("<a><b></a>"));
    EXPECT_FALSE(doc.GetLastError().empty());
    EXPECT_FALSE(doc.GetDocumentElement());
    // The same object must accept good text after a failed parse. The old error text may remain,
    // as long as the parse state is back to 0.
    EXPECT_TRUE(doc.loadXML("<a/>"));
    EXPECT_TRUE(doc.GetLastError().empty() || doc.CheckParseError() == 0);
}

// A parser level without a parser must show as plain failure in every later step: parsing, loading
// and saving return false and the document pointer stays null.
TEST(XMLDoc, UnknownParserLevelMakesNoParser) {
    XMLDoc doc(2);
    EXPECT_FALSE(doc.CreateXmlParser());
    EXPECT_FALSE(doc.loadXML("<a/>"));
    EXPECT_FALSE(doc.Load(writeXml("a.xml", "<a/>")));
    EXPECT_EQ(doc.GetDocument(), nullptr);
    EXPECT_FALSE(doc.SaveAs((testsupport::testRoot() / "out.xml").string()));
}

TEST(XMLDoc, MissingDtdLoadsInlineContentWithTestableReason) {
    const std::string path = writeXml("doc.xml", "<!DOCTYPE r SYSTEM \"gone2003.dtd\"><r><i>x</i></r>");
    XMLDoc doc;
    // A DTD that can't be found doesn't fail the load: the inline content is usable, and the code,
    // the DTD's name and the error text tell the caller what was missing.
    EXPECT_TRUE(doc.Load(path));
    EXPECT_EQ(doc.CheckParseError(), XMLDOC_S_MISSING_DTD);
    EXPECT_EQ(doc.GetMissingDtd(), "gone2003.dtd");
    EXPECT_NE(doc.GetLastError().find("Error processing resource"), std::string::npos);
    EXPECT_EQ(XMLDoc::GetChildText(doc.GetRootChildNode("i")), "x");

    // With the DTD installed in the configured folder it is used, found by its bare name.
    testsupport::writeFile(testsupport::testRoot() / "dtd" / "gone2003.dtd",
                           "<!ELEMENT r (i*)><!ELEMENT i (#PCDATA)><!ATTLIST i id ID \"only\">");
    XMLDoc installed;
    installed.SetDtdSearchFolder((testsupport::testRoot() / "dtd").string());
    EXPECT_TRUE(installed.Load(path));
    EXPECT_EQ(installed.CheckParseError(), 0);
    EXPECT_TRUE(installed.GetMissingDtd().empty());
    // The file gives its i element no id. The lookup succeeds only because the DTD supplies the
    // default "only" and declares the attribute as an ID, which shows that the DTD was really
    // read.
    EXPECT_EQ(XMLDoc::GetNodeText(installed.GetNodeFromID("only")), "x");
}

TEST(XMLDoc, RepairHookReloadsRewrittenCopyAndDeletesIt) {
    const std::string path = writeXml("doc.xml", "<!DOCTYPE r SYSTEM \"gone.dtd\"><r/>");
    RepairingDoc doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_EQ(doc.repairs, 1);
    // The original file holds just an empty r, so this text can come only from the rewritten copy.
    EXPECT_EQ(XMLDoc::GetNodeText(doc.GetNodeFromID("k")), "fixed");
    EXPECT_FALSE(std::filesystem::exists(testsupport::testRoot() / "repaired.xml"));
    EXPECT_TRUE(std::filesystem::exists(path));

    // A later load of a sound file does not retry, so it never deletes that file.
    const std::string other = writeXml("other.xml", "<r><i>1</i></r>");
    ASSERT_TRUE(doc.Load(other));
    EXPECT_EQ(doc.repairs, 1);
    EXPECT_TRUE(std::filesystem::exists(other));
}

TEST(XMLDoc, NodeHelpersFollowNamesIndexesAndCase) {
    XMLDoc doc;
    ASSERT_TRUE(doc.loadXML(
        "<!DOCTYPE root [<!ENTITY co \"Orvik &amp; Sons\"><!ENTITY empty \"\">"
        "<!ATTLIST item key ID #IMPLIED>]>"
        "<root><item key=\"a\"/><other/><item key=\"b\" name=\"n\"/><item key=\"c\">  by &co;&empty;! </item>"
        "</root>"));
    EXPECT_EQ(doc.GetDoctype(), "root");
    XmlNodePtr root = doc.GetDocumentElement();
    // The index is zero-based and counts only children of the given name: index 2 is the third
    // item, with the element other skipped. Index 3 is past the end and gives an empty pointer.
    XmlNodePtr third = XMLDoc::FindChildNode(root, "item", 2);
    EXPECT_EQ(XMLDoc::GetAttributeValue(third, "key"), "c");
    EXPECT_FALSE(XMLDoc::FindChildNode(root, "item", 3));
    EXPECT_EQ(XMLDoc::GetNodeName(doc.GetRootChildNode("other")), "other");
    // Found by ID because the inline DTD declares key as an ID attribute.
    EXPECT_EQ(doc.GetNodeFromID("b"), XMLDoc::FindChildNode(root, "item", 1));

    // Text children plus entity text; an entity without children counts as one blank.
    EXPECT_EQ(XMLDoc::GetChildText(third), "by Orvik & Sons !");

    XmlNodePtr second = XMLDoc::FindChildNode(root, "item", 1);
    EXPECT_TRUE(XMLDoc::HasAttribute(second, "name"));
    EXPECT_FALSE(XMLDoc::HasAttribute(second, "NAME"));
    EXPECT_EQ(XMLDoc::GetAttributeValue(second, "NAME"), "");
    // Putting a value replaces an existing attribute or creates a missing one, and AddAttribute on
    // an existing name replaces it too. A replaced attribute keeps its place in the output.
    EXPECT_TRUE(XMLDoc::PutAttributeValue(second, "name", "m"));
    EXPECT_TRUE(XMLDoc::PutAttributeValue(second, "added", "v"));
    XMLDoc::AddAttribute(second, "name", "replaced");
    EXPECT_EQ(second.xml(), "<item key=\"b\" name=\"replaced\" added=\"v\"/>");
    EXPECT_FALSE(XMLDoc::PutAttributeValue(XmlNodePtr(), "x", "y"));

    XMLDoc::PutNodeText(second, "a < b");
    // The text is given unescaped; the markup character is escaped when the node is written out.
    EXPECT_EQ(second.xml(), "<item key=\"b\" name=\"replaced\" added=\"v\">a &lt; b</item>");

    XmlNodeListPtr items;
    ASSERT_TRUE(SelectNodes(root, "item[@key!='a']", items));
    EXPECT_EQ(items.length(), 2u);
    XmlNodePtr found;
    EXPECT_TRUE(GetChildNode(root, "item", found, 1));
    EXPECT_EQ(found, second);
    // The pointer still holds the node found before, so this also shows that a failed lookup
    // clears it.
    EXPECT_FALSE(GetChildNode(root, "missing", found));
    EXPECT_FALSE(found);
}

TEST(XMLDoc, WhiteSpaceIsKeptOnlyWhenAsked) {
    const std::string path = writeXml("ws.xml", "<r>\n  <a> x </a>\n</r>");
    XMLDoc keep;
    ASSERT_TRUE(keep.Load(path, true));
    // The three children are the white space before a, the element itself and the white space
    // after it.
    EXPECT_EQ(XMLDoc::GetChildNodes(keep.GetDocumentElement()).length(), 3u);
    XMLDoc drop;
    ASSERT_TRUE(drop.Load(path, false));
    EXPECT_EQ(XMLDoc::GetChildNodes(drop.GetDocumentElement()).length(), 1u);
    // Dropping white space removes only text nodes that consist of nothing else; blanks around
    // real text stay, and GetNodeText doesn't trim them.
    EXPECT_EQ(XMLDoc::GetNodeText(drop.GetRootChildNode("a")), " x ");
}

TEST(XMLDoc, SavesUnderRememberedName) {
    XMLDoc fresh;
    // Without an earlier load or SaveAs there is no name to save under.
    EXPECT_FALSE(fresh.Save());

    const std::string path = writeXml("in.xml", "<r v=\"caf\xC3\xA9\"/>");
    XMLDoc doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_EQ(XMLDoc::GetAttributeValue(doc.GetDocumentElement(), "v"), "caf\xE9");
    const std::string copy = (testsupport::testRoot() / "copy.xml").string();
    ASSERT_TRUE(doc.SaveAs(copy));
    XMLDoc::PutAttributeValue(doc.GetDocumentElement(), "v", "th\xE9");
    // SaveAs has made the copy the remembered name, so this save goes there and the file first
    // loaded keeps its bytes.
    ASSERT_TRUE(doc.Save());
    XMLDoc again;
    ASSERT_TRUE(again.Load(copy));
    EXPECT_EQ(XMLDoc::GetAttributeValue(again.GetDocumentElement(), "v"), "th\xE9");
    EXPECT_EQ(testsupport::readFile(path), "<r v=\"caf\xC3\xA9\"/>");
}

TEST(XMLDoc, EscapeAndUnescapeText) {
    // The form feed isn't allowed in XML 1.0 and comes out as a blank, as does \x01 below, while
    // tab, carriage return and line feed are kept.
    EXPECT_EQ(XMLDoc::EscapeText("a<b & \"c\"\f'd'>"), "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;");
    EXPECT_EQ(XMLDoc::EscapeText("caf\xE9 \x80\t\r\n\x01"), "caf&#xE9; &#x20AC;\t\r\n ");
    EXPECT_EQ(XMLDoc::EscapeText(""), "");

    // Rows two and six pin the decoding order. In "&amp;lt;" the ampersand that comes out isn't
    // read again, so the result stays "&lt;"; in "&#x26;amp;" the number gives "&amp;", which is
    // then decoded to "&".
    const struct {
        const char* escaped;
        const char* text;
    } cases[] = {
        {"&#x41;&#x41;", "AA"},
        {"&amp;lt;", "&lt;"},
        {"&lt;&gt;&quot;&apos;&amp;", "<>\"'&"},
        {"caf&#xE9; &#x20AC;", "caf\xE9 \x80"},
        {"&#x3A9;", "?"},                  // no Windows-1252 form
        {"&#x26;amp;", "&"},               // a decoded ampersand is read again, as the order implies
        {"&#xZZ; &#x41", "&#xZZ; &#x41"},  // malformed references stay as written
    };
    for (const auto& c : cases) EXPECT_EQ(XMLDoc::UnescapeText(c.escaped), c.text) << c.escaped;
    // Round trips hold for text without control characters that escaping turns into blanks.
    for (const std::string text : {"a<b>&c\"d'e", "\xE9\x80\xFF plain"})
        EXPECT_EQ(XMLDoc::UnescapeText(XMLDoc::EscapeText(text)), text);
}

TEST(XMLDoc, UnescapeRunsInLinearTime) {
    std::string escaped;
    // The numbers 41 to 49 are read as hexadecimal, giving the letters A to I, so each reference
    // shrinks to exactly one byte.
    for (int i = 0; i < 200000; ++i) escaped += "&#x" + std::to_string(41 + i % 9) + ";";
    EXPECT_EQ(XMLDoc::UnescapeText(escaped).size(), 200000u);
}

TEST(CXmlNode, MissingNodesAndAttributesThrowCommonException) {
    XMLDoc doc;
    ASSERT_TRUE(doc.loadXML("<r a=\"1\"><c/></r>"));
    // Runs the action and returns the exception's two texts joined by a bar. The exception is
    // thrown as a pointer, so the catcher must release it with Delete, and the texts are copied
    // first.
    const auto errorOf = [](auto action) -> std::string {
        try {
            action();
        } catch (CVXException* e) {
            const std::string text = e->GetError() + "|" + e->GetDetails();
            e->Delete();
            return text;
        }
        return "no exception";
    };
    EXPECT_EQ(errorOf([] { CXmlNode node{XmlNodePtr()}; }), "CXmlNode exception|Bad node pointer");
    EXPECT_EQ(errorOf([] { CXmlNodeList list{XmlNodeListPtr()}; }),
              "CXmlNodeList exception|Bad node list pointer");

    CXmlNode root(doc.GetDocumentElement());
    EXPECT_EQ(root.GetAttribute("a").value(), "1");
    // Attribute names are case-sensitive, and the exception's details carry the name asked for.
    EXPECT_EQ(errorOf([&] { root.GetAttribute("A"); }), "XML attribute not found|A");
    CXmlNodeList children = root.GetChildNodes();
    EXPECT_EQ(children.GetLength(), 1);
    EXPECT_EQ(children.GetItem(0)->name(), "c");
    // An index past the end fails with the same error as wrapping an empty node pointer.
    EXPECT_EQ(errorOf([&] { children.GetItem(1); }), "CXmlNode exception|Bad node pointer");
}
