#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A small DOM over libxml2. Every text that crosses this interface (names, values, node
// text, XML text given to or returned by the parser) is Windows-1252; libxml2 itself works
// in UTF-8 and the conversion happens here.
//
// Parsing is safe for any input: nothing is fetched from the network, no external entity
// is read, and the only external DTDs loaded are files found by their bare file name in
// the DTD folder the caller names. Entity expansion is limited.
namespace plat::xml {

class Document;
class NodeList;
struct DocState;

// The node type numbers of the DOM.
enum class NodeType {
    None = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

// A handle on one node. Copies share the node; a handle keeps its document alive.
// A default-made handle is null; every operation on a null handle returns an empty result.
class Node {
public:
    Node();
    ~Node();
    Node(const Node&);
    Node& operator=(const Node&);

    explicit operator bool() const { return m_node != nullptr; }
    bool isNull() const { return m_node == nullptr; }
    bool operator==(const Node& other) const { return m_node == other.m_node; }

    NodeType type() const;
    // nodeName: the element or attribute name, "#text", "#comment", "#document" ...
    std::string name() const;
    // nodeValue: the value of a text, CDATA, comment, attribute or processing instruction;
    // empty for other nodes.
    std::string value() const;
    bool setValue(const std::string& value);
    // The text of the node and all its descendants, entity references expanded.
    std::string text() const;
    // Replaces the children of an element (or the value of another node) by one text.
    bool setText(const std::string& text);
    // The node and its descendants as XML text.
    std::string xml() const;

    Node parent() const;
    Node firstChild() const;
    Node lastChild() const;
    Node nextSibling() const;
    Node previousSibling() const;
    NodeList childNodes() const;
    // The attribute nodes of an element, in document order (a null list for other nodes).
    NodeList attributes() const;
    Document ownerDocument() const;

    bool hasAttribute(const std::string& name) const;
    // The attribute's value; empty when absent.
    std::string attribute(const std::string& name) const;
    // Sets or adds the attribute (replacing one of the same name).
    bool setAttribute(const std::string& name, const std::string& value);
    bool removeAttribute(const std::string& name);

    // Appends a node; a node of another document is copied in, and the node actually
    // appended is returned. A node already in a tree is moved.
    Node appendChild(const Node& child);
    Node insertBefore(const Node& child, const Node& reference);
    Node removeChild(const Node& child);
    Node replaceChild(const Node& newChild, const Node& oldChild);
    Node cloneNode(bool deep) const;

    // XPath selection below this node. A bad expression gives a null list.
    NodeList selectNodes(const std::string& expression) const;
    Node selectSingleNode(const std::string& expression) const;

private:
    friend class Document;
    friend class NodeList;
    friend struct NodeAccess;
    Node(std::shared_ptr<DocState> state, void* node);
    std::shared_ptr<DocState> m_state;
    void* m_node = nullptr;
};

// An ordered list of nodes, taken when the list was asked for. Copies share the list.
class NodeList {
public:
    NodeList();
    explicit operator bool() const { return m_items != nullptr; }
    bool isNull() const { return m_items == nullptr; }
    std::size_t length() const;
    // Null when the index is out of range.
    Node item(std::size_t index) const;

private:
    friend class Node;
    friend class Document;
    explicit NodeList(std::vector<Node> items);
    std::shared_ptr<const std::vector<Node>> m_items;
};

struct ParseOptions {
    // Keep text nodes that hold only white space.
    bool preserveWhiteSpace = true;
    // The folder of our installed DTDs; an external DTD is looked up here by its bare
    // file name and nowhere else. Empty: no external DTD is loaded.
    std::string dtdFolder;
};

// Codes of ParseResult::code (DOM-style result codes). Negative: the document did not parse.
constexpr long kParsed = 0;
// The document parsed, but the external DTD it names is not in the DTD folder: its inline
// content is loaded without the DTD's declarations.
constexpr long kMissingDtd = 1;
constexpr long kNotWellFormed = -1072896512;  // 0xC00CE600
constexpr long kEntityLimit = -1072896511;    // 0xC00CE601: entity expansion beyond the limit
constexpr long kFileNotFound = -2146697210;   // 0x800C0006: the file cannot be opened

struct ParseResult {
    long code = kParsed;
    int line = 0;            // 1-based; 0 when unknown
    int column = 0;          // 1-based; 0 when unknown
    std::string url;         // the file's path, or empty for a text
    std::string reason;      // what went wrong, one line
    std::string missingDtd;  // bare file name of the external DTD not found, when code is kMissingDtd

    bool parsed() const { return code >= 0; }
};

// One XML document. Copies share the document (like DOM interface pointers).
class Document {
public:
    // A new, empty document.
    Document();
    ~Document();
    Document(const Document&);
    Document& operator=(const Document&);

    // Replaces the content by the parsed file. On a parse failure the document is empty.
    ParseResult loadFile(const std::string& path, const ParseOptions& options);
    // Parses XML text (Windows-1252; an encoding named in its declaration is ignored).
    ParseResult loadText(const std::string& text, const ParseOptions& options);
    // Parses XML read in pieces: the reader fills the buffer and returns the bytes placed
    // (0 at the end, negative on an error). The url names the source in error reports.
    using Reader = std::function<int(char* buffer, int length)>;
    ParseResult loadStream(const Reader& reader, const std::string& url, const ParseOptions& options);
    // Writes the document in the encoding its declaration names (UTF-8 when none).
    bool save(const std::string& path) const;
    // The whole document as XML text.
    std::string xml() const;

    // The document node itself (type Document).
    Node node() const;
    Node documentElement() const;
    // The DOCTYPE node, null when the document has none.
    Node doctype() const;
    std::string doctypeName() const;
    // The element whose ID-typed attribute has this value; null when none.
    Node nodeFromId(const std::string& id) const;

    Node createElement(const std::string& name);
    Node createTextNode(const std::string& text);
    Node createComment(const std::string& text);
    Node createCDataSection(const std::string& text);
    Node createProcessingInstruction(const std::string& target, const std::string& data);
    // Replaces the document element (or sets the first one).
    bool setDocumentElement(const Node& element);

private:
    friend class Node;
    explicit Document(std::shared_ptr<DocState> state);
    std::shared_ptr<DocState> m_state;
};

}  // namespace plat::xml
