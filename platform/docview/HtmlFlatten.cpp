#include "platform/docview/HtmlFlatten.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace plat::docview {
namespace {

bool named(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

// The element's children take its place; the element goes.
void unwrap(xmlNodePtr node) {
    xmlNodePtr child = node->children;
    while (child) {
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        xmlAddPrevSibling(node, child);
        child = next;
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Table parts inside a table too deep to lay out become block and inline elements.
void renameTablePart(xmlNodePtr node) {
    if (named(node, "tr"))
        xmlNodeSetName(node, BAD_CAST "p");
    else if (named(node, "td") || named(node, "th")) {
        xmlNodeSetName(node, BAD_CAST "span");
        xmlAddNextSibling(node, xmlNewText(BAD_CAST " "));
    } else if (named(node, "table") || named(node, "tbody") || named(node, "thead") || named(node, "tfoot") ||
               named(node, "caption") || named(node, "colgroup"))
        xmlNodeSetName(node, BAD_CAST "div");
}

// Breaks a long text node into pieces of at most kMaxRunBytes, each followed by a <br>: before the
// word the piece's end falls in, so that the word stays whole (a word cut so was read as two
// words, and found as neither); a word longer than a piece is cut before a UTF-8 lead byte. Each
// piece is looked at once back and once ahead at most, so the run is looked at about thrice.
void breakRun(xmlNodePtr text) {
    const std::string content(reinterpret_cast<const char*>(text->content));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    std::size_t start = 0;
    xmlNodePtr after = text;
    std::vector<std::string> pieces;
    while (content.size() - start > kMaxRunBytes) {
        std::size_t cut = start + kMaxRunBytes;
        std::size_t word = cut;  // where the word the piece's end falls in starts
        while (word > start && !blank(content[word - 1])) --word;
        std::size_t wordEnd = word;
        while (word > start && wordEnd < content.size() && wordEnd - word <= kMaxRunBytes &&
               !blank(content[wordEnd]))
            ++wordEnd;
        if (word > start && wordEnd - word <= kMaxRunBytes) cut = word;
        while (cut > start && (static_cast<unsigned char>(content[cut]) & 0xC0) == 0x80) --cut;
        pieces.push_back(content.substr(start, cut - start));
        start = cut;
    }
    pieces.push_back(content.substr(start));
    xmlNodeSetContent(text, nullptr);
    xmlNodeAddContentLen(text, BAD_CAST pieces[0].data(), int(pieces[0].size()));
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        xmlNodePtr lineBreak = xmlNewNode(nullptr, BAD_CAST "br");
        after = xmlAddNextSibling(after, lineBreak);
        xmlNodePtr piece = xmlNewTextLen(BAD_CAST pieces[i].data(), int(pieces[i].size()));
        after = xmlAddNextSibling(after, piece);
    }
}

// The charset a document declares: a byte-order mark, else a meta element's charset near the
// start, else Windows-1252 (what browsers assume for legacy pages).
std::string sniffCharset(const std::string& bytes) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return "UTF-8";
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return "UTF-16LE";
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) return "UTF-16BE";
    std::string head = bytes.substr(0, 4096);
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::size_t at = head.find("charset");
    while (at != std::string::npos) {
        std::size_t i = at + 7;
        while (i < head.size() && (head[i] == ' ' || head[i] == '=' || head[i] == '"' || head[i] == '\''))
            ++i;
        std::size_t end = i;
        while (end < head.size() &&
               (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-' || head[end] == '_' ||
                head[end] == ':' || head[end] == '.'))
            ++end;
        if (end > i) return head.substr(i, end - i);
        at = head.find("charset", at + 7);
    }
    return "windows-1252";
}

struct Visit {
    xmlNodePtr node;
    int depth;
    int tableDepth;
};

}  // namespace

std::string FlattenReport::describe() const {
    std::string text;
    auto add = [&text](int count, const char* what) {
        if (!count) return;
        if (!text.empty()) text += ", ";
        text += std::to_string(count) + " " + what;
    };
    add(tables, "tables nested too deep made paragraphs");
    add(elements, "elements nested too deep flattened");
    add(runs, "runs too long broken");
    return text;
}

std::string flattenHtml(const std::string& bytes, int maxTableNesting, FlattenReport& report) {
    report = FlattenReport();
    // No network, no error output; a document without charset reads as Windows-1252.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_COMPACT | XML_PARSE_HUGE;
    htmlDocPtr document =
        htmlReadMemory(bytes.data(), int(bytes.size()), nullptr, sniffCharset(bytes).c_str(), options);
    // A charset name the converter does not know: read as Windows-1252.
    if (!document)
        document = htmlReadMemory(bytes.data(), int(bytes.size()), nullptr, "windows-1252", options);
    if (!document) return {};
    xmlNodePtr root = xmlDocGetRootElement(document);
    std::vector<Visit> stack;
    if (root) stack.push_back({root, 1, 0});
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        xmlNodePtr node = visit.node;
        int tableDepth = visit.tableDepth;
        if (named(node, "table")) {
            ++tableDepth;
            if (tableDepth == maxTableNesting + 1) ++report.tables;
        }
        if (tableDepth > maxTableNesting) renameTablePart(node);
        if (visit.depth >= kMaxElementDepth) {
            // Nothing below this element stays an element: each child element gives its content
            // to this one, then that content is looked at again.
            xmlNodePtr child = node->children;
            while (child) {
                // Line breaks stay: they hold no content and break the long runs below.
                if (child->type == XML_ELEMENT_NODE && !named(child, "br")) {
                    xmlNodePtr first = child->children ? child->children : child->next;
                    unwrap(child);
                    ++report.elements;
                    child = first;
                    continue;
                }
                if (child->type == XML_TEXT_NODE && child->content &&
                    std::strlen(reinterpret_cast<const char*>(child->content)) > kMaxRunBytes) {
                    breakRun(child);
                    ++report.runs;
                }
                child = child->next;
            }
            continue;
        }
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                stack.push_back({child, visit.depth + 1, tableDepth});
            else if (child->type == XML_TEXT_NODE && child->content &&
                     std::strlen(reinterpret_cast<const char*>(child->content)) > kMaxRunBytes) {
                breakRun(child);
                ++report.runs;
            }
        }
    }
    // Serialised as UTF-8 text with no charset left to misread.
    xmlBufferPtr buffer = xmlBufferCreate();
    std::string result;
    if (root && htmlNodeDump(buffer, document, root) >= 0)
        result.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                      std::size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    xmlFreeDoc(document);
    return result;
}

}  // namespace plat::docview
