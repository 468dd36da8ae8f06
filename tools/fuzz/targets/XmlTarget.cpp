// The XML wrapper's loads from text and from a file (with our DTD folder), the node helpers
// over whatever parsed, and the escaping helpers.
#include <string>

#include "foundation/xml/XMLDoc.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
constexpr int kNodesVisited = 500;

void visit(const XmlNodePtr& node, int& budget) {
    for (XmlNodePtr child = node.firstChild(); child && budget > 0; child = child.nextSibling(), --budget) {
        XMLDoc::GetNodeName(child);
        XMLDoc::GetChildText(child);
        const plat::xml::NodeList attributes = child.attributes();
        for (std::size_t i = 0; i < attributes.length(); ++i) {
            const std::string name = attributes.item(i).name();
            FUZZ_CHECK(XMLDoc::HasAttribute(child, name));
            XMLDoc::GetAttributeValue(child, name);
        }
        visit(child, budget);
    }
}

void walk(XMLDoc& document) {
    XmlNodePtr root = document.GetDocumentElement();
    if (!root) return;
    int budget = kNodesVisited;
    visit(root, budget);
    XMLDoc::GetNodeText(root);
    XMLDoc::FindChildNode(root, "Locator", 1);
    XMLDoc::SelectNodes(root, "//*[@ID]");
    document.GetNodeFromID("L-1");
    document.GetDoctype();
}
}  // namespace

void fuzzXml(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Control characters other than tab and line ends cannot appear in XML: they escape as blanks.
    std::string expected = text;
    for (char& c : expected) {
        if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r') c = ' ';
    }
    FUZZ_CHECK(XMLDoc::UnescapeText(XMLDoc::EscapeText(text)) == expected);
    XMLDoc::UnescapeText(text);

    XMLDoc fromText;
    if (fromText.loadXML(text)) {
        walk(fromText);
        // What parsed and is written out again must parse again.
        XMLDoc again;
        FUZZ_CHECK(again.loadXML(fromText.GetDocument()->xml()));
    }

    Workspace workspace;
    XMLDoc fromFile;
    fromFile.SetDtdSearchFolder(TESSALY_FUZZ_DTD_DIR);
    if (fromFile.Load(workspace.writeInput("input.xml", data, size), true)) walk(fromFile);
}

}  // namespace fuzz
