/*
 * Checks the DOM of Xml.h from outside, by loading small documents and reading the tree, the
 * result codes and the saved bytes back. The first tests feed hostile or broken input and expect a
 * negative code with an empty document, or inert entities. The later ones cover DTD lookup,
 * character encodings, tree edits and entity reference nodes. Documents are mostly literals in the
 * code; tests that need files write them below the test root before loading.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/xml/Xml.h"
#include "tools/testsupport/TestEnvironment.h"

using plat::xml::Document;
using plat::xml::Node;
using plat::xml::NodeType;
using plat::xml::ParseOptions;

namespace {

// Each level repeats the one below ten times, so lol9 stands for 10^9 copies of "lol", about 3 GB
// of text from a very short document.
const char kBillionLaughs[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE lolz [\n"
    " <!ENTITY lol \"lol\">\n"
    " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
    " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
    " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
    " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
    " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
    " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
    " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
    " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
    " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
    "]>\n"
    "<lolz>&lol9;</lolz>\n";

}  // namespace

TEST(PlatXml, RefusesBillionLaughs) {
    Document doc;
    // Only a negative code is required here, not kEntityLimit in particular. The failed parse must
    // also leave the document empty, hence the null document element.
    const auto result = doc.loadText(kBillionLaughs, ParseOptions{});
    EXPECT_FALSE(result.parsed());
    EXPECT_FALSE(doc.documentElement());
}

TEST(PlatXml, NeverReadsExternalEntities) {
    const auto root = testsupport::testRoot();
    testsupport::writeFile(root / "secret.txt", "SECRET");
    // The same text lies in the DTD folder under a bare name, so a general entity resolved by the
    // DTD lookup would show up too.
    testsupport::writeFile(root / "dtd" / "secret.dtd", "SECRET");
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n"
        " <!ENTITY file SYSTEM \"file://" +
        (root / "secret.txt").string() +
        "\">\n"
        " <!ENTITY dtdfile SYSTEM \"secret.dtd\">\n"
        " <!ENTITY % param SYSTEM \"http://localhost:1/x.dtd\">\n"
        " %param;\n"
        "]>\n<r>&file;|&dtdfile;</r>";
    ParseOptions options;
    options.dtdFolder = (root / "dtd").string();
    Document doc;
    const auto result = doc.loadText(xml, options);
    // Either refused or inert: the entity text never shows.
    if (result.parsed()) {
        EXPECT_EQ(doc.documentElement().text().find("SECRET"), std::string::npos);
    }
    // The search is case-sensitive: the lower-case file names in the DOCTYPE do not match, only
    // the files' content would. After a refused parse the document is empty and this holds
    // trivially.
    EXPECT_EQ(doc.xml().find("SECRET"), std::string::npos);
}

TEST(PlatXml, LoadsInstalledDtdByBareNameAndReportsMissingOne) {
    const auto root = testsupport::testRoot();
    testsupport::writeFile(root / "dtds" / "Book.dtd",
                           "<!ELEMENT book (ch*)>\n<!ELEMENT ch (#PCDATA)>\n"
                           "<!ATTLIST ch id ID #REQUIRED kind CDATA \"plain\">\n"
                           "<!ENTITY pub \"Orvik\">\n");
    const std::string body = "<book><ch id=\"c1\">one &pub;</ch><ch id=\"c2\">two</ch></book>";
    ParseOptions options;
    options.dtdFolder = (root / "dtds").string();

    // A path or URL in the system id counts only by its bare name, in any letter case.
    Document found;
    // "book.DTD" must find the installed "Book.dtd". The three checks below each depend on a
    // declaration in it: the ID type of id, the default of kind, and the entity pub.
    auto result =
        found.loadText("<!DOCTYPE book SYSTEM \"http://example.invalid/x/book.DTD\">" + body, options);
    ASSERT_EQ(result.code, plat::xml::kParsed) << result.reason;
    EXPECT_EQ(found.nodeFromId("c2").text(), "two");
    EXPECT_EQ(found.nodeFromId("c1").attribute("kind"), "plain");
    EXPECT_EQ(found.nodeFromId("c1").text(), "one Orvik");

    Document missing;
    // Backslashes separate folders as well, so the name reported is "Absent.dtd" without its path.
    result = missing.loadText("<!DOCTYPE book SYSTEM \"..\\other\\Absent.dtd\">" + body, options);
    EXPECT_EQ(result.code, plat::xml::kMissingDtd);
    EXPECT_EQ(result.missingDtd, "Absent.dtd");
    EXPECT_NE(result.reason.find("Error processing resource 'Absent.dtd'"), std::string::npos);
    // The body still uses &pub;, which nothing declares now, yet both ch elements are loaded.
    EXPECT_EQ(missing.documentElement().childNodes().length(), 2u);
    // Without the ATTLIST, id is an ordinary attribute, so no element can be found by it.
    EXPECT_FALSE(missing.nodeFromId("c1"));
}

TEST(PlatXml, ReportsFirstErrorWithLineAndColumn) {
    Document doc;
    const auto result = doc.loadText("<a>\n  <b></c>\n</a>", ParseOptions{});
    EXPECT_EQ(result.code, plat::xml::kNotWellFormed);
    // The wrong end tag </c> stands on the second line of the text.
    EXPECT_EQ(result.line, 2);
    EXPECT_GT(result.column, 0);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_FALSE(doc.documentElement());

    Document none;
    EXPECT_EQ(none.loadFile((testsupport::testRoot() / "none.xml").string(), ParseOptions{}).code,
              plat::xml::kFileNotFound);
}

TEST(PlatXml, TextsCrossAsWindows1252AndFilesKeepTheirEncoding) {
    Document doc;
    // The bytes E9 and 80 are Windows-1252 characters and would not be valid UTF-8 here. The
    // declared encoding matters later, when save picks its output encoding.
    ASSERT_TRUE(doc.loadText("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"caf\xE9\">\x80 5</r>",
                             ParseOptions{})
                    .parsed());
    Node root = doc.documentElement();
    EXPECT_EQ(root.attribute("a"), "caf\xE9");
    EXPECT_EQ(root.text(), "\x80 5");
    root.setAttribute("b", "na\xEFve");

    const auto path = testsupport::testRoot() / "saved.xml";
    ASSERT_TRUE(doc.save(path.string()));
    const std::string bytes = testsupport::readFile(path);
    EXPECT_NE(bytes.find("windows-1252"), std::string::npos);
    EXPECT_NE(bytes.find("na\xEFve"), std::string::npos);

    Document again;
    // Unlike loadText, loading a file depends on the encoding declared in it: EF followed by "v"
    // is malformed as UTF-8.
    ASSERT_EQ(again.loadFile(path.string(), ParseOptions{}).code, plat::xml::kParsed);
    EXPECT_EQ(again.documentElement().attribute("b"), "na\xEFve");

    Document utf8;
    ASSERT_TRUE(utf8.loadText("<r>\xE9</r>", ParseOptions{}).parsed());
    const auto utf8Path = testsupport::testRoot() / "utf8.xml";
    ASSERT_TRUE(utf8.save(utf8Path.string()));
    // With no declaration the file is written as UTF-8, so the single byte E9 becomes C3 A9.
    EXPECT_NE(testsupport::readFile(utf8Path).find("\xC3\xA9"), std::string::npos);
}

TEST(PlatXml, SelectsByXPathAndEditsTree) {
    Document doc;
    ASSERT_TRUE(doc.loadText("<r><x n=\"1\"/><y/><x n=\"2\">t</x></r>", ParseOptions{}).parsed());
    Node root = doc.documentElement();
    EXPECT_EQ(root.selectNodes("x").length(), 2u);
    EXPECT_EQ(root.selectSingleNode("x[@n='2']").text(), "t");
    // Both n attributes match in document order, and the index is zero-based, so item 1 is the one
    // holding "2".
    EXPECT_EQ(doc.node().selectNodes("//@n").item(1).value(), "2");
    // A bad expression gives a null list, which differs from an empty list for no matches.
    EXPECT_TRUE(root.selectNodes("x[").isNull());

    // Moving, cloning and text replacement keep every handle valid.
    Node y = root.selectSingleNode("y");
    Node firstX = root.firstChild();
    Node clone = firstX.cloneNode(true);
    y.appendChild(clone);
    y.appendChild(doc.createTextNode("a"));
    y.appendChild(doc.createTextNode("b"));
    // The clone and two separate texts make three. libxml2's own xmlAddChild merges adjacent text
    // nodes, which would give two.
    EXPECT_EQ(y.childNodes().length(), 3u);
    root.removeChild(firstX);
    EXPECT_EQ(root.xml(), "<r><y><x n=\"1\"/>ab</y><x n=\"2\">t</x></r>");
    // This drops the clone and both texts from y, yet the clone's handle must still read its
    // attribute afterwards.
    y.setText("plain");
    EXPECT_EQ(clone.attribute("n"), "1");
    EXPECT_EQ(y.xml(), "<y>plain</y>");
    EXPECT_FALSE(y.appendChild(root));  // a node cannot go below itself

    // A node of another document is copied in.
    Document other;
    ASSERT_TRUE(other.loadText("<z k=\"v\"/>", ParseOptions{}).parsed());
    Node copied = root.appendChild(other.documentElement());
    // Node equality compares the underlying node, so this proves the copy belongs to this document
    // while the source keeps its own element.
    EXPECT_EQ(copied.ownerDocument().documentElement(), root);
    EXPECT_TRUE(other.documentElement());
}

TEST(PlatXml, EntityReferencesAreNodesWithReplacementChildren) {
    Document doc;
    ASSERT_TRUE(
        doc.loadText("<!DOCTYPE r [<!ENTITY e \"in<b>side</b>\">]><r>a&e;z</r>", ParseOptions{}).parsed());
    Node root = doc.documentElement();
    // The three children are "a", the reference and "z": the entity is not merged into the
    // surrounding text.
    ASSERT_EQ(root.childNodes().length(), 3u);
    Node reference = root.childNodes().item(1);
    EXPECT_EQ(reference.type(), NodeType::EntityReference);
    EXPECT_EQ(reference.name(), "e");
    // The replacement is parsed into the text "in" and the element b, and text() descends through
    // the reference to collect "in" and "side" between "a" and "z".
    EXPECT_EQ(reference.childNodes().length(), 2u);
    EXPECT_EQ(reference.firstChild().value(), "in");
    EXPECT_EQ(root.text(), "ainsidez");
}
