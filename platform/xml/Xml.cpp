/*
 * Gives DOM-style access to XML held in libxml2 trees: loading, navigating, editing, querying and
 * saving. Documents and nodes are light handles that share one DocState, so the tree lives as long
 * as any handle to it, and loading replaces a document's state while older handles keep the old
 * tree. The three load methods go through parseInto, which limits what libxml2 may read and checks
 * the size of expanded entities. Nodes taken out of the tree, or made but not yet inserted, are
 * kept in the state's detached list until they are linked again or the state dies.
 */
#include "platform/xml/Xml.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"

namespace plat::xml {

// The libxml2 document and the nodes taken out of its tree, which it no longer frees.
struct DocState {
    xmlDocPtr doc = nullptr;
    // Roots of loose subtrees, each listed once; nodes below them are freed with their root.
    std::vector<xmlNodePtr> detached;

    // An empty document, so that a Document that has loaded nothing, or failed to load, still has
    // a tree to work on.
    DocState() : doc(xmlNewDoc(BAD_CAST "1.0")) {}
    explicit DocState(xmlDocPtr parsed) : doc(parsed) {}
    // Loose nodes go first, because freeing a node looks at its document's string dictionary. A
    // listed node that has a parent is left to be freed with that parent.
    ~DocState() {
        for (xmlNodePtr node : detached) {
            if (!node->parent) xmlFreeNode(node);
        }
        xmlFreeDoc(doc);
    }
    DocState(const DocState&) = delete;
    DocState& operator=(const DocState&) = delete;

    // The search keeps a node from being listed twice, which would free it twice.
    void detach(xmlNodePtr node) {
        if (std::find(detached.begin(), detached.end(), node) == detached.end()) detached.push_back(node);
    }
    // Must go with each relinking: a node in the tree is freed by xmlFreeDoc, not from the list.
    // Does nothing for a node not listed.
    void attach(xmlNodePtr node) {
        detached.erase(std::remove(detached.begin(), detached.end(), node), detached.end());
    }
};

// The passage between the Node handles and libxml2's pointers. make turns null into an empty Node,
// so the results of libxml2 calls can be passed in unchecked. raw views documents and attributes
// as xmlNode too, which works because libxml2 lets these structs begin with the same fields;
// fields after the common ones may be used only once the type is known.
struct NodeAccess {
    static Node make(const std::shared_ptr<DocState>& state, void* node) {
        return node ? Node(state, node) : Node();
    }
    static xmlNodePtr raw(const Node& node) { return static_cast<xmlNodePtr>(node.m_node); }
    static const std::shared_ptr<DocState>& state(const Node& node) { return node.m_state; }
};

namespace {

// An entity's text may not grow past this when expanded, nor may a document's whole text.
constexpr std::size_t kMaxExpandedText = 32u * 1024 * 1024;

// The pointer is into the string's own storage. With a temporary, as in utf8(toUtf8(x)), it holds
// until the end of the full expression, so it must not be stored.
const xmlChar* utf8(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

std::string fromUtf8(const xmlChar* text) {
    if (!text) return {};
    return plat::text::utf8ToCp1252(reinterpret_cast<const char*>(text));
}

// For strings libxml2 allocates for its caller: copies the text and frees the original. Null gives
// an empty string.
std::string takeUtf8(xmlChar* text) {
    std::string result = fromUtf8(text);
    xmlFree(text);
    return result;
}

std::string toUtf8(const std::string& cp1252) {
    return plat::text::cp1252ToUtf8(cp1252);
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// ------------------------------------------------------------------ parsing context

// What one parse on this thread needs from the libxml2 callbacks.
struct ParseScope {
    std::string dtdFolder;
    // The first DTD asked for and not found; parseInto turns it into kMissingDtd.
    std::string missingDtd;
    xmlError firstError{};
    bool hasError = false;
    std::string firstMessage;
};

// Lets the callbacks, which get no argument of ours, find the running parse. Null outside a
// ScopeGuard, which makes entityLoader refuse everything and collectError drop errors.
thread_local ParseScope* t_scope = nullptr;

// The file of a DTD in our folder by bare name: the exact name first, then any letter case.
std::optional<std::filesystem::path> findInstalledDtd(const std::string& folder,
                                                      const std::string& bareName) {
    if (folder.empty() || bareName.empty()) return std::nullopt;
    const auto hostFolder = plat::fs::hostPath(folder);
    if (!hostFolder) return std::nullopt;
    std::error_code error;
    const std::filesystem::path exact = std::filesystem::path(*hostFolder) / bareName;
    if (std::filesystem::is_regular_file(exact, error)) return exact;
    // On a case-sensitive file system with "Book.DTD" on disk, a request for "book.dtd" gets here
    // and matches; if several names differ only in case, the directory order decides.
    const std::string wanted = lowerAscii(bareName);
    for (const auto& entry : std::filesystem::directory_iterator(*hostFolder, error)) {
        if (entry.is_regular_file(error) && lowerAscii(entry.path().filename().string()) == wanted)
            return entry.path();
    }
    return std::nullopt;
}

// Splits at either kind of slash: "C:\dtds\book.dtd" and "dtds/book.dtd" both give "book.dtd", and
// a name without a slash is returned whole.
std::string bareFileName(const std::string& url) {
    const auto slash = url.find_last_of("/\\");
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

bool endsWithDtd(const std::string& name) {
    return name.size() > 4 && lowerAscii(name.substr(name.size() - 4)) == ".dtd";
}

// The one gate through which libxml2 reads anything besides the document itself: only a
// DTD found by its bare file name in the caller's DTD folder. Nothing else is read, and
// outside our own parses nothing at all.
xmlParserInputPtr entityLoader(const char* url, const char* /*id*/, xmlParserCtxtPtr context) {
    if (!t_scope || !url) return nullptr;
    const std::string name = bareFileName(url);
    if (!endsWithDtd(name)) return nullptr;
    const auto path = findInstalledDtd(t_scope->dtdFolder, plat::text::utf8ToCp1252(name));
    if (!path) {
        if (t_scope->missingDtd.empty()) t_scope->missingDtd = plat::text::utf8ToCp1252(name);
        return nullptr;
    }
    return xmlNewInputFromFile(context, path->c_str());
}

// Resolves an external subset or entity from the system id as written: backslashes and
// drive letters of names written on Windows would make libxml2's URI building fail.
xmlParserInputPtr resolveEntity(void* context, const xmlChar* publicId, const xmlChar* systemId) {
    return entityLoader(reinterpret_cast<const char*>(systemId), reinterpret_cast<const char*>(publicId),
                        static_cast<xmlParserCtxtPtr>(context));
}

void collectError(void* /*userData*/, xmlErrorPtr error) {
    // Warnings are passed over and only the first error is kept, since later ones often follow
    // from it.
    if (!t_scope || !error || error->level < XML_ERR_ERROR || t_scope->hasError) return;
    t_scope->hasError = true;
    t_scope->firstError = *error;
    // These pointers belong to libxml2's own error record, which it reuses, so the copy must not
    // keep them.
    t_scope->firstError.message = nullptr;
    t_scope->firstError.file = nullptr;
    t_scope->firstError.str1 = t_scope->firstError.str2 = t_scope->firstError.str3 = nullptr;
    t_scope->firstMessage = error->message ? error->message : "";
    while (!t_scope->firstMessage.empty() &&
           (t_scope->firstMessage.back() == '\n' || t_scope->firstMessage.back() == ' '))
        t_scope->firstMessage.pop_back();
}

void ignoreError(void* /*userData*/, xmlErrorPtr /*error*/) {}

void initialiseLibrary() {
    static std::once_flag once;
    // The loader is set for the whole process, so it also governs libxml2 parses elsewhere in the
    // program; t_scope being null makes it refuse those.
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(entityLoader);
    });
}

// Installs the thread's error collector for one parse and restores silence afterwards.
class ScopeGuard {
public:
    // The scope must outlive the guard, and guards must not nest on a thread: the destructor
    // clears t_scope instead of putting back an earlier one.
    explicit ScopeGuard(ParseScope& scope) {
        initialiseLibrary();
        t_scope = &scope;
        xmlSetStructuredErrorFunc(nullptr, collectError);
    }
    ~ScopeGuard() {
        xmlSetStructuredErrorFunc(nullptr, ignoreError);
        t_scope = nullptr;
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
};

int parseOptions(const ParseOptions& options) {
    // No network, DTDs loaded (through the gate above) for their defaults and IDs,
    // entities kept as references, never substituted.
    int flags =
        XML_PARSE_NONET | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Drops text nodes that libxml2 judges to be mere layout blanks.
    if (!options.preserveWhiteSpace) flags |= XML_PARSE_NOBLANKS;
    return flags;
}

// The expanded text size below a node, each entity measured once; SIZE_MAX past the limit.
class ExpansionMeter {
public:
    // Adds up siblings and stops once over the limit. measure calls it back for children,
    // attributes and entity text, so the whole tree is walked; text of exactly 33554432 bytes
    // still passes.
    std::size_t measureList(xmlNodePtr node) {
        std::size_t total = 0;
        for (; node; node = node->next) {
            total = add(total, measure(node));
            if (total > kMaxExpandedText) return SIZE_MAX;
        }
        return total;
    }

private:
    // Sticks at SIZE_MAX instead of wrapping, so a sum past the limit cannot come out small.
    static std::size_t add(std::size_t a, std::size_t b) { return (a > SIZE_MAX - b) ? SIZE_MAX : a + b; }

    // Sizes are UTF-8 bytes. Comments, processing instructions and the DTD itself count 0, so an
    // entity costs something only where it is referenced.
    std::size_t measure(xmlNodePtr node) {
        switch (node->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                return node->content ? std::strlen(reinterpret_cast<const char*>(node->content)) : 0;
            case XML_ENTITY_REF_NODE: {
                auto* entity = reinterpret_cast<xmlEntityPtr>(node->children);
                if (!entity || entity->type != XML_ENTITY_DECL) return 0;
                auto found = m_entities.find(entity);
                // The stored size is added for each further reference without walking the entity
                // again. If a holds 10 bytes, b refers to a ten times and c to b ten times, then b
                // is 100 and c 1000, from one walk of each.
                if (found != m_entities.end()) return found->second;
                m_entities[entity] = SIZE_MAX;  // a reference loop counts as too large
                const std::size_t size = measureList(entity->children);
                m_entities[entity] = size;
                return size;
            }
            case XML_ELEMENT_NODE: {
                std::size_t total = measureList(node->children);
                for (xmlAttrPtr attr = node->properties; attr && total != SIZE_MAX; attr = attr->next)
                    total = add(total, measureList(attr->children));
                return total;
            }
            default:
                return 0;
        }
    }

    std::unordered_map<xmlEntityPtr, std::size_t> m_entities;
};

// The encoding named in an XML declaration at the start of a text, empty when none.
std::string declaredEncoding(const std::string& text) {
    if (text.rfind("<?xml", 0) != 0) return {};
    const auto end = text.find("?>");
    const std::string declaration = text.substr(0, end);
    const auto key = declaration.find("encoding");
    if (key == std::string::npos) return {};
    const auto quote = declaration.find_first_of("\"'", key);
    if (quote == std::string::npos) return {};
    // The closing quote must be of the same kind as the opening one, so encoding='UTF-8' gives
    // UTF-8.
    const auto close = declaration.find(declaration[quote], quote + 1);
    if (close == std::string::npos) return {};
    return declaration.substr(quote + 1, close - quote - 1);
}

// ------------------------------------------------------------------ tree surgery

bool isAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    // Climbs the parent links from node. insertBefore uses it to refuse putting a node inside
    // itself, which would make a loop of the tree.
    for (; node; node = node->parent) {
        if (node == candidate) return true;
    }
    return false;
}

// Links a free node under a parent before `before` (at the end when null). Unlike
// xmlAddChild this never merges text nodes, so every handle stays valid.
void linkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
    // The child must already be unlinked and belong to the parent's document, as neither is seen
    // to here. With children A and C, linking B before C sets B.prev to A, A.next to B and C.prev
    // to B; without a left neighbour the parent's first pointer moves, and without a right one its
    // last.
    child->parent = parent;
    child->next = before;
    child->prev = before ? before->prev : parent->last;
    if (child->prev)
        child->prev->next = child;
    else
        parent->children = child;
    if (before)
        before->prev = child;
    else
        parent->last = child;
}

bool canHaveChildren(xmlNodePtr node) {
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ||
           node->type == XML_DOCUMENT_FRAG_NODE;
}

bool canBeChild(xmlNodePtr node) {
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_ENTITY_REF_NODE:
        case XML_PI_NODE:
        case XML_COMMENT_NODE:
            return true;
        default:
            return false;
    }
}

// The first node of a node's child list as the DOM sees it.
xmlNodePtr firstChildOf(xmlNodePtr node) {
    if (!node) return nullptr;
    switch (node->type) {
        case XML_ENTITY_REF_NODE: {
            // The reference points at its entity; the entity's children are the replacement text.
            auto* entity = reinterpret_cast<xmlEntityPtr>(node->children);
            return entity && entity->type == XML_ENTITY_DECL ? entity->children : nullptr;
        }
        // A DTD's children are declarations, which this view hides; a namespace is a different
        // struct with no child field to read.
        case XML_DTD_NODE:
        case XML_NAMESPACE_DECL:
            return nullptr;
        default:
            return node->children;
    }
}

xmlNodePtr lastChildOf(xmlNodePtr node) {
    xmlNodePtr child = firstChildOf(node);
    while (child && child->next) child = child->next;
    return child;
}

NodeType domType(xmlElementType type) {
    switch (type) {
        case XML_ELEMENT_NODE:
            return NodeType::Element;
        case XML_ATTRIBUTE_NODE:
            return NodeType::Attribute;
        case XML_TEXT_NODE:
            return NodeType::Text;
        case XML_CDATA_SECTION_NODE:
            return NodeType::CData;
        case XML_ENTITY_REF_NODE:
            return NodeType::EntityReference;
        case XML_ENTITY_DECL:
        case XML_ENTITY_NODE:
            return NodeType::Entity;
        case XML_PI_NODE:
            return NodeType::ProcessingInstruction;
        case XML_COMMENT_NODE:
            return NodeType::Comment;
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            return NodeType::Document;
        case XML_DOCUMENT_TYPE_NODE:
        case XML_DTD_NODE:
            return NodeType::DocumentType;
        case XML_DOCUMENT_FRAG_NODE:
            return NodeType::DocumentFragment;
        case XML_NOTATION_NODE:
            return NodeType::Notation;
        default:
            return NodeType::None;
    }
}

}  // namespace

// ------------------------------------------------------------------ Node

Node::Node() = default;
Node::~Node() = default;
Node::Node(const Node&) = default;
Node& Node::operator=(const Node&) = default;
Node::Node(std::shared_ptr<DocState> state, void* node) : m_state(std::move(state)), m_node(node) {}

NodeType Node::type() const {
    return m_node ? domType(NodeAccess::raw(*this)->type) : NodeType::None;
}

// Kinds without a name of their own get the DOM's fixed names; an element "row" with prefix "m"
// gives "m:row".
std::string Node::name() const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node) return {};
    switch (node->type) {
        case XML_TEXT_NODE:
            return "#text";
        case XML_CDATA_SECTION_NODE:
            return "#cdata-section";
        case XML_COMMENT_NODE:
            return "#comment";
        case XML_DOCUMENT_NODE:
            return "#document";
        case XML_DOCUMENT_FRAG_NODE:
            return "#document-fragment";
        default:
            break;
    }
    if (!node->name) return {};
    std::string name = fromUtf8(node->name);
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns && node->ns->prefix)
        name = fromUtf8(node->ns->prefix) + ":" + name;
    return name;
}

std::string Node::value() const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node) return {};
    switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
        case XML_ATTRIBUTE_NODE:
            return takeUtf8(xmlNodeGetContent(node));
        default:
            return {};
    }
}

bool Node::setValue(const std::string& value) {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node) return false;
    switch (node->type) {
        case XML_ATTRIBUTE_NODE:
            // The write goes through the owning element, so an attribute that has been removed
            // cannot be changed.
            if (!node->parent) return false;
            return xmlSetProp(node->parent, node->name, utf8(toUtf8(value))) != nullptr;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            xmlNodeSetContent(node, utf8(toUtf8(value)));
            return true;
        default:
            return false;
    }
}

std::string Node::text() const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node) return {};
    // A document's text is that of its root element, so comments beside the root are left out. A
    // document without a root gives an empty string.
    if (node->type == XML_DOCUMENT_NODE) node = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node));
    if (!node || node->type == XML_DTD_NODE) return {};
    return takeUtf8(xmlNodeGetContent(node));
}

bool Node::setText(const std::string& text) {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node) return false;
    // Only an element has its children replaced; for the other kinds this is setValue, which
    // refuses documents and entity references.
    if (node->type != XML_ELEMENT_NODE) return setValue(text);
    // Keep the old children alive for handles that may still point at them.
    while (xmlNodePtr child = node->children) {
        xmlUnlinkNode(child);
        m_state->detach(child);
    }
    // The text is taken literally: "&amp;" stays five characters and is escaped when written out.
    xmlNodePtr textNode = xmlNewDocText(node->doc, utf8(toUtf8(text)));
    if (!textNode) return false;
    linkChild(node, textNode, nullptr);
    return true;
}

std::string Node::xml() const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node) return {};
    if (node->type == XML_DOCUMENT_NODE) return Document(m_state).xml();
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    std::string result = fromUtf8(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    return result;
}

// As in the DOM, an attribute has no parent. The top nodes of an entity's replacement text have
// none either, as the entity declaration above them stays hidden.
Node Node::parent() const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node || node->type == XML_ATTRIBUTE_NODE || !node->parent) return {};
    if (node->parent->type == XML_ENTITY_DECL) return {};
    return NodeAccess::make(m_state, node->parent);
}

Node Node::firstChild() const {
    return NodeAccess::make(m_state, firstChildOf(NodeAccess::raw(*this)));
}

Node Node::lastChild() const {
    return NodeAccess::make(m_state, lastChildOf(NodeAccess::raw(*this)));
}

// libxml2 chains an element's attributes through next and prev; the type test keeps that chain
// from showing as siblings.
Node Node::nextSibling() const {
    xmlNodePtr node = NodeAccess::raw(*this);
    return node && node->type != XML_ATTRIBUTE_NODE ? NodeAccess::make(m_state, node->next) : Node();
}

Node Node::previousSibling() const {
    xmlNodePtr node = NodeAccess::raw(*this);
    return node && node->type != XML_ATTRIBUTE_NODE ? NodeAccess::make(m_state, node->prev) : Node();
}

NodeList Node::childNodes() const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node) return {};
    std::vector<Node> items;
    if (node->type != XML_ATTRIBUTE_NODE) {
        for (xmlNodePtr child = firstChildOf(node); child; child = child->next)
            items.push_back(NodeAccess::make(m_state, child));
    }
    return NodeList(std::move(items));
}

NodeList Node::attributes() const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node || node->type != XML_ELEMENT_NODE) return {};
    std::vector<Node> items;
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
        items.push_back(NodeAccess::make(m_state, attr));
    return NodeList(std::move(items));
}

Document Node::ownerDocument() const {
    return m_state ? Document(m_state) : Document();
}

// Also true for a default that the DTD declares, as xmlHasProp looks there too.
bool Node::hasAttribute(const std::string& name) const {
    xmlNodePtr node = NodeAccess::raw(*this);
    return node && node->type == XML_ELEMENT_NODE && xmlHasProp(node, utf8(toUtf8(name))) != nullptr;
}

// A missing attribute and an empty one both give an empty string; hasAttribute tells them apart.
std::string Node::attribute(const std::string& name) const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node || node->type != XML_ELEMENT_NODE) return {};
    return takeUtf8(xmlGetProp(node, utf8(toUtf8(name))));
}

bool Node::setAttribute(const std::string& name, const std::string& value) {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node || node->type != XML_ELEMENT_NODE) return false;
    const std::string utf8Name = toUtf8(name);
    // xmlValidateName returns 0 for a valid name. Without the test a name such as "a b" would be
    // written out as malformed XML.
    if (xmlValidateName(utf8(utf8Name), 0) != 0) return false;
    return xmlSetProp(node, utf8(utf8Name), utf8(toUtf8(value))) != nullptr;
}

bool Node::removeAttribute(const std::string& name) {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node || node->type != XML_ELEMENT_NODE) return false;
    xmlAttrPtr attr = xmlHasProp(node, utf8(toUtf8(name)));
    // xmlHasProp may return a default's declaration from the DTD instead of an attribute of the
    // element; that must not be unlinked.
    if (!attr || attr->type != XML_ATTRIBUTE_NODE) return false;
    // Unlinked rather than freed: a handle may still hold the attribute.
    xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(attr));
    m_state->detach(reinterpret_cast<xmlNodePtr>(attr));
    return true;
}

// Moves or copies child under this node and returns the handle of the inserted node. That is the
// copy when child came from another document, so callers must go on with the result. An empty
// result means refusal: wrong kinds, a reference that is not a child here, a node placed inside
// itself or before itself, or a second root element.
Node Node::insertBefore(const Node& child, const Node& reference) {
    xmlNodePtr parent = NodeAccess::raw(*this);
    xmlNodePtr node = NodeAccess::raw(child);
    xmlNodePtr before = NodeAccess::raw(reference);
    if (!parent || !node || !canHaveChildren(parent) || !canBeChild(node)) return {};
    if (before && before->parent != parent) return {};
    if (node->doc != parent->doc) {
        // A node of another document is copied in; the original stays where it is.
        node = xmlDocCopyNode(node, parent->doc, 1);
        if (!node) return {};
    } else {
        if (isAncestorOrSelf(node, parent) || node == before) return {};
        xmlUnlinkNode(node);
        // The tree takes over the node, which must therefore leave the list before it is linked.
        m_state->attach(node);
    }
    // Checked after the unlink, so moving the present root within its document does not count as
    // adding a second. A refused node has no place in the tree and goes on the detached list to be
    // freed later.
    if (parent->type == XML_DOCUMENT_NODE && node->type == XML_ELEMENT_NODE &&
        xmlDocGetRootElement(parent->doc) != nullptr) {
        m_state->detach(node);
        return {};
    }
    linkChild(parent, node, before);
    return NodeAccess::make(m_state, node);
}

Node Node::appendChild(const Node& child) {
    return insertBefore(child, Node());
}

Node Node::removeChild(const Node& child) {
    xmlNodePtr parent = NodeAccess::raw(*this);
    xmlNodePtr node = NodeAccess::raw(child);
    if (!parent || !node || node->parent != parent || node->type == XML_ATTRIBUTE_NODE) return {};
    xmlUnlinkNode(node);
    m_state->detach(node);
    return child;
}

Node Node::replaceChild(const Node& newChild, const Node& oldChild) {
    xmlNodePtr parent = NodeAccess::raw(*this);
    if (!parent || !oldChild || NodeAccess::raw(oldChild)->parent != parent) return {};
    // insertBefore would refuse the new root while the old one is in place, so here the old one
    // goes first. The new root is added at the end of the document's nodes.
    if (parent->type == XML_DOCUMENT_NODE && NodeAccess::raw(oldChild)->type == XML_ELEMENT_NODE) {
        Node removed = removeChild(oldChild);
        if (!appendChild(newChild)) return {};
        return removed;
    }
    // Insert first: if the new child is refused, the old one keeps its place.
    if (!insertBefore(newChild, oldChild)) return {};
    return removeChild(oldChild);
}

Node Node::cloneNode(bool deep) const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node || !canBeChild(node)) return {};
    // In libxml2, 1 copies the whole subtree and 2 only the node with its attributes and
    // namespaces.
    xmlNodePtr copy = xmlDocCopyNode(node, node->doc, deep ? 1 : 2);
    if (!copy) return {};
    m_state->detach(copy);
    return NodeAccess::make(m_state, copy);
}

NodeList Node::selectNodes(const std::string& expression) const {
    xmlNodePtr node = NodeAccess::raw(*this);
    if (!node || !node->doc) return {};
    ParseScope scope;
    ScopeGuard guard(scope);
    xmlXPathContextPtr context = xmlXPathNewContext(node->doc);
    if (!context) return {};
    context->node = node;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(utf8(toUtf8(expression)), context);
    NodeList list;
    // Expressions that yield a number, string or boolean, such as count(item), give an empty list.
    if (result && result->type == XPATH_NODESET) {
        std::vector<Node> items;
        if (result->nodesetval) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                xmlNodePtr found = result->nodesetval->nodeTab[i];
                // Namespace results are separate structs that go away with the result object
                // below, so a handle to one would dangle.
                if (found && found->type != XML_NAMESPACE_DECL)
                    items.push_back(NodeAccess::make(m_state, found));
            }
        }
        list = NodeList(std::move(items));
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return list;
}

Node Node::selectSingleNode(const std::string& expression) const {
    NodeList list = selectNodes(expression);
    return list.item(0);
}

// ------------------------------------------------------------------ NodeList

NodeList::NodeList() = default;
NodeList::NodeList(std::vector<Node> items)
    : m_items(std::make_shared<const std::vector<Node>>(std::move(items))) {}

std::size_t NodeList::length() const {
    return m_items ? m_items->size() : 0;
}

Node NodeList::item(std::size_t index) const {
    return m_items && index < m_items->size() ? (*m_items)[index] : Node();
}

// ------------------------------------------------------------------ Document

Document::Document() : m_state(std::make_shared<DocState>()) {}
Document::Document(std::shared_ptr<DocState> state) : m_state(std::move(state)) {}
Document::~Document() = default;
// Copies share one tree, so an edit through one shows in the other; a load changes only the copy
// it is called on.
Document::Document(const Document&) = default;
Document& Document::operator=(const Document&) = default;

namespace {

// Parses with libxml2 under our gate; `read` runs the actual libxml2 call on the context.
template <typename ReadFn>
ParseResult parseInto(std::shared_ptr<DocState>& target, const std::string& url, const ParseOptions& options,
                      ReadFn read) {
    ParseResult result;
    result.url = url;
    ParseScope scope;
    scope.dtdFolder = options.dtdFolder;
    xmlDocPtr doc = nullptr;
    {
        // The inner block ends the guard as soon as the parse is done; scope itself lives on for
        // the reports below.
        ScopeGuard guard(scope);
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        if (context) {
            context->sax->resolveEntity = resolveEntity;
            doc = read(context, parseOptions(options));
            if (doc && !context->wellFormed) {
                xmlFreeDoc(doc);
                doc = nullptr;
            }
            xmlFreeParserCtxt(context);
        }
    }
    if (doc) {
        ExpansionMeter meter;
        // Parsing keeps entities as references, so the tree is small even when its full text would
        // be huge; the size is therefore worked out here, before a handle can ask for the text.
        if (meter.measureList(doc->children) == SIZE_MAX) {
            xmlFreeDoc(doc);
            doc = nullptr;
            result.code = kEntityLimit;
            result.reason = "Entity expansion exceeds the allowed size.";
            target = std::make_shared<DocState>();
            return result;
        }
    }
    if (!doc) {
        // A failed load leaves an empty document, not the former one.
        target = std::make_shared<DocState>();
        result.code = kNotWellFormed;
        if (scope.hasError) {
            if (scope.firstError.code == XML_ERR_ENTITY_LOOP) result.code = kEntityLimit;
            result.line = scope.firstError.line;
            result.column = scope.firstError.int2;
            result.reason = plat::text::utf8ToCp1252(scope.firstMessage);
        } else {
            result.reason = "The document could not be parsed.";
        }
        return result;
    }
    target = std::make_shared<DocState>(doc);
    // A missing DTD is reported although the tree is kept and usable.
    if (!scope.missingDtd.empty()) {
        result.code = kMissingDtd;
        result.missingDtd = scope.missingDtd;
        result.reason = "Error processing resource '" + scope.missingDtd +
                        "'. The DTD is not installed; the document was read without it.";
    }
    return result;
}

}  // namespace

ParseResult Document::loadFile(const std::string& path, const ParseOptions& options) {
    const auto host = plat::fs::hostPath(path);
    std::string bytes;
    bool readable = false;
    if (host) {
        std::ifstream in(*host, std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            readable = !in.bad();
        }
    }
    // On some systems a directory opens like a file, so it is asked about separately.
    if (!readable || (host && std::filesystem::is_directory(*host))) {
        m_state = std::make_shared<DocState>();
        ParseResult result;
        result.code = kFileNotFound;
        result.url = path;
        result.reason = "The system cannot locate the object specified.";
        return result;
    }
    // libxml2 gets the host path as the document's base, while the result reports the path the
    // caller gave.
    const std::string url = *host;
    return parseInto(m_state, path, options, [&](xmlParserCtxtPtr context, int flags) {
        return xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), url.c_str(), nullptr,
                                 flags);
    });
}

ParseResult Document::loadText(const std::string& text, const ParseOptions& options) {
    const std::string converted = toUtf8(text);
    ParseResult result = parseInto(m_state, std::string(), options, [&](xmlParserCtxtPtr context, int flags) {
        // The given encoding overrides the declaration, which no longer matches: the characters
        // were converted to UTF-8 just above.
        return xmlCtxtReadMemory(context, converted.data(), static_cast<int>(converted.size()), nullptr,
                                 "UTF-8", flags);
    });
    // The text arrived as characters; a save writes the encoding its declaration names.
    const std::string encoding = declaredEncoding(text);
    if (result.parsed() && !encoding.empty()) {
        // The document frees this string with xmlFree, so the new one must come from libxml2's
        // allocator.
        xmlFree(const_cast<xmlChar*>(m_state->doc->encoding));
        m_state->doc->encoding = xmlStrdup(utf8(encoding));
    }
    return result;
}

ParseResult Document::loadStream(const Reader& reader, const std::string& url, const ParseOptions& options) {
    // libxml2 pulls the bytes through this callback; the reader is the caller's.
    struct Source {
        const Reader* reader;
    } source{&reader};
    const auto readCallback = [](void* context, char* buffer, int length) -> int {
        return (*static_cast<Source*>(context)->reader)(buffer, length);
    };
    return parseInto(m_state, url, options, [&](xmlParserCtxtPtr context, int flags) {
        return xmlCtxtReadIO(context, readCallback, nullptr, &source, nullptr, nullptr, flags);
    });
}

bool Document::save(const std::string& path) const {
    const auto host = plat::fs::hostPath(path);
    if (!host) return false;
    const char* encoding =
        m_state->doc->encoding ? reinterpret_cast<const char*>(m_state->doc->encoding) : "UTF-8";
    ParseScope scope;
    ScopeGuard guard(scope);
    return xmlSaveFileEnc(host->c_str(), m_state->doc, encoding) >= 0;
}

std::string Document::xml() const {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(m_state->doc, &text, &size, "UTF-8");
    std::string result = takeUtf8(text);
    // The text is no longer UTF-8 bytes: drop the encoding from the declaration.
    const std::string named = " encoding=\"UTF-8\"";
    const auto at = result.find(named);
    // The position test confines this to the declaration; the same words in later text stay.
    if (at != std::string::npos && at < result.find("?>")) result.erase(at, named.size());
    return result;
}

Node Document::node() const {
    return NodeAccess::make(m_state, m_state->doc);
}

Node Document::documentElement() const {
    return NodeAccess::make(m_state, xmlDocGetRootElement(m_state->doc));
}

Node Document::doctype() const {
    return NodeAccess::make(m_state, xmlGetIntSubset(m_state->doc));
}

std::string Document::doctypeName() const {
    xmlDtdPtr dtd = xmlGetIntSubset(m_state->doc);
    return dtd ? fromUtf8(dtd->name) : std::string();
}

// Finds attributes that were registered as IDs, for instance through a DTD's declaration; an
// attribute merely called "id" does not count.
Node Document::nodeFromId(const std::string& id) const {
    xmlAttrPtr attr = xmlGetID(m_state->doc, utf8(toUtf8(id)));
    return attr ? NodeAccess::make(m_state, attr->parent) : Node();
}

// The element belongs to this document but has no place in it; the detached list owns it until it
// is inserted. The other create methods do the same.
Node Document::createElement(const std::string& name) {
    const std::string utf8Name = toUtf8(name);
    if (xmlValidateName(utf8(utf8Name), 0) != 0) return {};
    xmlNodePtr node = xmlNewDocNode(m_state->doc, nullptr, utf8(utf8Name), nullptr);
    if (!node) return {};
    m_state->detach(node);
    return NodeAccess::make(m_state, node);
}

Node Document::createTextNode(const std::string& text) {
    xmlNodePtr node = xmlNewDocText(m_state->doc, utf8(toUtf8(text)));
    if (!node) return {};
    m_state->detach(node);
    return NodeAccess::make(m_state, node);
}

Node Document::createComment(const std::string& text) {
    xmlNodePtr node = xmlNewDocComment(m_state->doc, utf8(toUtf8(text)));
    if (!node) return {};
    m_state->detach(node);
    return NodeAccess::make(m_state, node);
}

Node Document::createCDataSection(const std::string& text) {
    const std::string converted = toUtf8(text);
    xmlNodePtr node = xmlNewCDataBlock(m_state->doc, utf8(converted), static_cast<int>(converted.size()));
    if (!node) return {};
    m_state->detach(node);
    return NodeAccess::make(m_state, node);
}

Node Document::createProcessingInstruction(const std::string& target, const std::string& data) {
    xmlNodePtr node = xmlNewDocPI(m_state->doc, utf8(toUtf8(target)), utf8(toUtf8(data)));
    if (!node) return {};
    m_state->detach(node);
    return NodeAccess::make(m_state, node);
}

bool Document::setDocumentElement(const Node& element) {
    xmlNodePtr node = NodeAccess::raw(element);
    if (!node || node->type != XML_ELEMENT_NODE) return false;
    if (node->doc != m_state->doc) {
        node = xmlDocCopyNode(node, m_state->doc, 1);
        if (!node) return false;
    } else {
        // Unlinking comes before the look for the old root. If element is already the root, none
        // is found then and it is simply linked again.
        xmlUnlinkNode(node);
        m_state->attach(node);
    }
    xmlNodePtr old = xmlDocGetRootElement(m_state->doc);
    if (old) {
        xmlUnlinkNode(old);
        m_state->detach(old);
    }
    linkChild(reinterpret_cast<xmlNodePtr>(m_state->doc), node, nullptr);
    return true;
}

}  // namespace plat::xml
