/*
 * Keeps one DOM document, loads it from a file or a text, saves it, and offers static helpers for
 * nodes and for escaping Windows-1252 text. A load makes the document on first need, parses into
 * it, stores the outcome in m_lastParse and passes it through CheckParseError to the virtual
 * report methods. An override there can set m_bDtdRetry and m_strFilePath to have a rewritten copy
 * parsed in place of the first file. Codes of 0 and above count as loaded.
 */
#include "foundation/xml/XMLDoc.h"

#include <cstdio>

#include "devkit/VXLogger.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Cp1252.h"

namespace {

// These are the four white space characters of XML; a non-breaking space is not among them and
// survives trimming.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    // For a text of blanks only, begin has reached end and the result is empty.
    return text.substr(begin, end - begin);
}

// The UTF-16 unit of one Windows-1252 byte.
unsigned long unitOfByte(unsigned char byte) {
    // The table lives in the library, so the byte is converted to UTF-8 and the sequence is
    // decoded here. Three bytes are the longest case: 0x80, the euro sign, becomes E2 82 AC, and
    // 0x2000 + 0x80 + 0x2C gives 0x20AC.
    const std::string utf8 = plat::text::cp1252ToUtf8(std::string(1, static_cast<char>(byte)));
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.size() == 1) return p[0];
    if (utf8.size() == 2) return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
}

// The Windows-1252 byte of a UTF-16 unit; '?' when it has none.
char byteOfUnit(unsigned long unit) {
    // The reverse route: the unit is encoded as UTF-8 by hand, then the library looks for its
    // Windows-1252 byte. For example 0xE9 becomes C3 A9 first.
    std::string utf8;
    if (unit < 0x80) {
        utf8.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        utf8.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else if (unit < 0x10000 && (unit < 0xD800 || unit > 0xDFFF)) {
        utf8.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        utf8.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        // Surrogate halves and values from 0x10000 upward end here, as Windows-1252 has no
        // character for them.
        return '?';
    }
    const std::string converted = plat::text::utf8ToCp1252(utf8);
    return converted.size() == 1 ? converted[0] : '?';
}

// The position must not lie beyond the end of the text, or compare throws. Near the end fewer
// characters are compared, which simply gives no match.
bool startsWithAt(const std::string& text, std::size_t at, const char* prefix) {
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Replaces the four named character entities in one pass (none of their characters can
// start another reference).
std::string decodeNamedEntities(const std::string& text) {
    // "&amp;" is left out on purpose of the order in UnescapeText, where it has to be decoded
    // last.
    static const struct {
        const char* entity;
        char character;
    } kNamed[] = {{"&apos;", '\''}, {"&quot;", '"'}, {"&gt;", '>'}, {"&lt;", '<'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& named : kNamed) {
                if (startsWithAt(text, i, named.entity)) {
                    out.push_back(named.character);
                    i += std::char_traits<char>::length(named.entity);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(text[i++]);
    }
    return out;
}

// Decodes "&#x<hex>;" references. A decoded '&' may begin a new reference with the text
// after it, as when the whole text is searched again after each replacement. A reference
// without its semicolon within 31 characters, without digits or with other characters
// stays as written.
std::string decodeHexReferences(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::string pending;  // a decoded '&' that goes back in front of the rest
    std::size_t i = 0;
    // Lets the loop read the pending '&' and the rest of the text as one string, with a zero
    // character past the end, so looking ahead needs no bounds checks.
    auto at = [&](std::size_t k) -> char {
        return k < pending.size()
                   ? pending[k]
                   : (i + k - pending.size() < text.size() ? text[i + k - pending.size()] : '\0');
    };
    auto available = [&]() { return pending.size() + (text.size() - i); };
    // Takes characters from pending first and moves the index only by what is left over.
    auto consume = [&](std::size_t count) {
        const std::size_t fromPending = std::min(count, pending.size());
        pending.erase(0, fromPending);
        i += count - fromPending;
    };
    while (available() > 0) {
        if (at(0) == '&' && at(1) == '#' && at(2) == 'x') {
            std::size_t length = 0;
            // The value stops growing once it is above 0x10FFFF, so 31 digits cannot overflow it;
            // byteOfUnit then answers '?'.
            unsigned long value = 0;
            bool valid = true;
            // An invalid character does not stop the scan. The length can reach 32 here, which the
            // test below rejects, so 31 digits are the most accepted.
            while (3 + length < available() && at(3 + length) != ';' && length <= 31) {
                const char c = at(3 + length);
                const int digit = (c >= '0' && c <= '9')   ? c - '0'
                                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                           : -1;
                if (digit < 0)
                    valid = false;
                else if (value <= 0x10FFFF)
                    value = value * 16 + static_cast<unsigned long>(digit);
                ++length;
            }
            const bool closed = 3 + length < available() && at(3 + length) == ';';
            // A zero value stays as written, so no zero character gets into the text. For "&#xE9;"
            // the length is 2 and 3 + 2 + 1 = 6 characters are consumed.
            if (valid && closed && length > 0 && length <= 31 && value != 0) {
                const char decoded = byteOfUnit(value);
                consume(3 + length + 1);
                // With "&#x26;#x41;" the first reference leaves '&' in front of "#x41;", and the
                // next round decodes that to 'A'. Each round consumes at least five characters and
                // puts back one, so the loop ends.
                if (decoded == '&')
                    pending.insert(pending.begin(), '&');
                else
                    out.push_back(decoded);
                continue;
            }
        }
        // A rejected reference gives up only its '&' and scanning goes on right behind it, so
        // "&#x&#x41;" still yields "&#xA".
        out.push_back(at(0));
        consume(1);
    }
    return out;
}

std::string decodeAmpersands(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (startsWithAt(text, i, "&amp;")) {
            out.push_back('&');
            // The step passes the whole entity, so the new '&' is not combined with what follows:
            // "&amp;amp;" becomes "&amp;".
            i += 5;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace

XMLDoc::XMLDoc(int eParserLevel, bool bFreeThreaded)
    : m_eParserLevel(eParserLevel), m_bFreeThreaded(bFreeThreaded) {}

XMLDoc::~XMLDoc() = default;

bool XMLDoc::CreateXmlParser() {
    // An existing document is kept and later loads parse into the same one.
    if (m_pDoc) return true;
    // Both parser levels get the same DOM here; the free-threaded choice needs nothing more,
    // as a document is only ever used by one thread at a time.
    if (m_eParserLevel != 1 && m_eParserLevel != 3) {
        VXLogPPErrorF("Failed to create xml parser m_eParserLevel = %d Error = %d", m_eParserLevel, 0);
        return false;
    }
    m_pDoc = std::make_unique<XmlDocumentPtr>();
    return true;
}

bool XMLDoc::Load(const std::string& path, bool bPreserveWhiteSpace) {
    if (!CreateXmlParser()) return false;
    m_bPreserveWhiteSpace = bPreserveWhiteSpace;
    // Set before loading, because an error hook may replace it with the path of its rewritten
    // copy. LoadDocumentSync on its own does not set it.
    m_strFilePath = path;
    const long result = LoadDocumentSync(path);
    if (result >= 0) return true;
    VXLogPPErrorF("LoadDocumentSync failed: %0lxd", static_cast<unsigned long>(result) & 0xFFFFFFFFul);
    return false;
}

// Needs an existing document; LoadDocumentSync checks that before calling.
long XMLDoc::ParseFile(const std::string& path) {
    plat::xml::ParseOptions options;
    options.preserveWhiteSpace = m_bPreserveWhiteSpace;
    options.dtdFolder = m_strDtdSearchFolder;
    m_lastParse = m_pDoc->loadFile(path, options);
    // Stored before the check, so that a report hook can already ask GetMissingDtd.
    m_strMissingDtd = m_lastParse.missingDtd;
    return CheckParseError();
}

long XMLDoc::LoadDocumentSync(const std::string& path) {
    if (!m_pDoc) {
        VXLogPPError("No document.");
        return XMLDOC_E_FAIL;
    }
    // The retry flag belongs to this load only: a flag left from an earlier load would
    // load, and then delete, whatever file the path names now.
    m_bDtdRetry = false;
    long result = ParseFile(path);
    if (m_bDtdRetry) {
        m_bDtdRetry = false;
        // Copied because the second parse can run the hook again and change the member; the file
        // deleted below must be the one that was parsed.
        const std::string rewrittenCopy = m_strFilePath;
        result = ParseFile(rewrittenCopy);
        // A second request from the hook is dropped, so a load parses at most twice.
        m_bDtdRetry = false;
        plat::fs::removeFile(rewrittenCopy);
    }
    return result;
}

long XMLDoc::CheckParseError() {
    if (!m_pDoc) return XMLDOC_E_FAIL;
    // Tests for any code but 0, so a missing DTD is reported too, although the load succeeds.
    if (m_lastParse.code != 0) ReportParseError(m_lastParse);
    return m_lastParse.code;
}

void XMLDoc::ReportParseError(const plat::xml::ParseResult& error) {
    if (error.code == XMLDOC_S_MISSING_DTD)
        VXLogPPWarnF("DTD %s of \"%s\" is not installed; the document is read without it.",
                     error.missingDtd.c_str(), error.url.c_str());
    HandleReportError(error.line, error.column, error.code, error.url, error.reason);
}

bool XMLDoc::HandleReportError(int nLine, int nLinePos, long /*nErrorCode*/, const std::string& strLocation,
                               const std::string& strReason) {
    // Errors without a line number are not logged here, but their reason is still kept.
    if (nLine > 0)
        VXLogPPErrorF("Error on line %d, position %d in \"%s\".\n", nLine, nLinePos, strLocation.c_str());
    m_strLastError = strReason;
    return true;
}

bool XMLDoc::loadXML(const std::string& xml) {
    if (!CreateXmlParser()) {
        VXLogPPError("Failed to create XML parser");
        return false;
    }
    // The member stays true for a later direct LoadDocumentSync; Load sets it anew. The file path
    // is not touched, so Save after this call writes to the path of an earlier Load or SaveAs.
    m_bPreserveWhiteSpace = true;
    plat::xml::ParseOptions options;
    options.preserveWhiteSpace = true;
    options.dtdFolder = m_strDtdSearchFolder;
    m_lastParse = m_pDoc->loadText(xml, options);
    m_strMissingDtd = m_lastParse.missingDtd;
    // A text that does not parse is a failure, reported like a file's parse error.
    const long result = CheckParseError();
    // There is no file to load again, whatever an error hook decided.
    m_bDtdRetry = false;
    return result >= 0;
}

std::string XMLDoc::GetDoctype() {
    if (!m_pDoc) return {};
    XmlNodePtr doctype = m_pDoc->doctype();
    if (!doctype) return {};
    // The name passes through a virtual method, so a derived class can map it; the base returns it
    // unchanged.
    return FilterDoctypeName(doctype, m_pDoc->doctypeName());
}

std::string XMLDoc::FilterDoctypeName(const XmlNodePtr& /*doctype*/, const std::string& name) {
    return name;
}

bool XMLDoc::Save() {
    if (!m_pDoc || m_strFilePath.empty()) return false;
    return m_pDoc->save(m_strFilePath);
}

bool XMLDoc::SaveAs(const std::string& path) {
    if (!m_pDoc) return false;
    // The new path is taken over before writing and stays even when the write fails, so later Save
    // calls use it.
    m_strFilePath = path;
    return m_pDoc->save(path);
}

// The pointer still belongs to this object and must not be deleted or used after it is gone.
XmlDocumentPtr* XMLDoc::GetDocument() {
    return m_pDoc.get();
}

XmlNodePtr XMLDoc::GetDocumentElement() {
    return m_pDoc ? m_pDoc->documentElement() : XmlNodePtr();
}

XmlNodePtr XMLDoc::GetRootChildNode(const std::string& name) {
    return FindChildNode(GetDocumentElement(), name, 0);
}

XmlNodePtr XMLDoc::GetNodeFromID(const std::string& id) {
    return m_pDoc ? m_pDoc->nodeFromId(id) : XmlNodePtr();
}

XmlNodePtr XMLDoc::FindChildNode(const XmlNodePtr& node, const std::string& name, int index) {
    if (!node || index < 0) return {};
    int seen = 0;
    for (XmlNodePtr child = node.firstChild(); child; child = child.nextSibling()) {
        // The counter moves only on a matching name, because && skips it otherwise. Among children
        // a, b, a, index 1 of "a" gives the third child.
        if (child.name() == name && seen++ == index) return child;
    }
    return {};
}

XmlNodeListPtr XMLDoc::GetChildNodes(const XmlNodePtr& node) {
    return node ? node.childNodes() : XmlNodeListPtr();
}

XmlNodeListPtr XMLDoc::SelectNodes(const XmlNodePtr& node, const std::string& expression) {
    return node ? node.selectNodes(expression) : XmlNodeListPtr();
}

std::string XMLDoc::GetNodeName(const XmlNodePtr& node) {
    return node.name();
}

std::string XMLDoc::GetNodeText(const XmlNodePtr& node) {
    return node.text();
}

// Joins the direct text children and the text directly inside entity references; child elements
// and other node types add nothing. Trimming comes last, so blanks between the parts stay.
std::string XMLDoc::GetChildText(const XmlNodePtr& node) {
    std::string text;
    for (XmlNodePtr child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.type() == plat::xml::NodeType::Text) {
            text += child.value();
        } else if (child.type() == plat::xml::NodeType::EntityReference) {
            XmlNodePtr part = child.firstChild();
            // A reference without content stands as a blank, which keeps the words on both sides
            // apart.
            if (!part) text += ' ';
            for (; part; part = part.nextSibling()) {
                if (part.type() == plat::xml::NodeType::Text) text += part.value();
            }
        }
    }
    return trimmed(text);
}

void XMLDoc::PutNodeText(const XmlNodePtr& node, const std::string& text) {
    // The parameter is const, so a copy of the handle is changed; copies share the node, and the
    // text reaches the document.
    XmlNodePtr target = node;
    target.setText(text);
}

bool XMLDoc::HasAttribute(const XmlNodePtr& node, const std::string& name) {
    const XmlNodeListPtr attributes = node.attributes();
    for (std::size_t i = 0; i < attributes.length(); ++i) {
        if (attributes.item(i).name() == name) return true;
    }
    return false;
}

// An absent attribute and an empty one both give an empty string; HasAttribute tells them apart.
std::string XMLDoc::GetAttributeValue(const XmlNodePtr& node, const std::string& name) {
    const XmlNodeListPtr attributes = node.attributes();
    for (std::size_t i = 0; i < attributes.length(); ++i) {
        if (attributes.item(i).name() == name) return attributes.item(i).value();
    }
    return {};
}

// Changes the value of an existing attribute node and creates the attribute only when the name is
// not found. A node without an attribute list gives false.
bool XMLDoc::PutAttributeValue(const XmlNodePtr& node, const std::string& name, const std::string& value) {
    const XmlNodeListPtr attributes = node.attributes();
    if (!attributes) return false;
    for (std::size_t i = 0; i < attributes.length(); ++i) {
        XmlNodePtr attribute = attributes.item(i);
        if (attribute.name() == name) {
            const bool done = attribute.setValue(value);
            if (!done) VXLogPPDebug("XMLDoc::PutAttributeValue() error");
            return done;
        }
    }
    XmlNodePtr element = node;
    return element.setAttribute(name, value);
}

// Does not look for an existing attribute and drops the result; callers that need to know about
// failure use PutAttributeValue.
void XMLDoc::AddAttribute(const XmlNodePtr& node, const std::string& name, const std::string& value) {
    if (!node) return;
    XmlNodePtr element = node;
    element.setAttribute(name, value);
}

std::string XMLDoc::EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed, and then bytes from 128 upward would be negative and fail the
        // range tests below.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                if (byte >= 128) {
                    // Large enough, as unitOfByte gives at most four hex digits: "&#x20AC;" is 8
                    // characters plus the terminator.
                    char reference[16];
                    std::snprintf(reference, sizeof reference, "&#x%lX;", unitOfByte(byte));
                    out += reference;
                } else if (byte >= 32 || c == '\t' || c == '\n' || c == '\r') {
                    out.push_back(c);
                } else {
                    // XML 1.0 does not allow the other control characters, so each becomes a blank
                    // and does not come back through UnescapeText.
                    out.push_back(' ');
                }
        }
    }
    return out;
}

std::string XMLDoc::UnescapeText(const std::string& text) {
    // Ampersands come last so that escaped text is not decoded twice: "&amp;lt;" passes the first
    // two steps unchanged and ends as "&lt;". Decoded first, it would turn into "<".
    return decodeAmpersands(decodeHexReferences(decodeNamedEntities(text)));
}
