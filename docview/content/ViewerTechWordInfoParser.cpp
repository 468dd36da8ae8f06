/*
 * Loads the paragraphs of a word-offset XML file, each with its position and text, into
 * m_Paragraphs. The parsing style from the registry picks the route: 1 uses the streaming parser
 * alone, 2 the DOM alone, and other values try streaming first and fall back to the DOM. Before
 * streaming, ModifyOffsetXML may rewrite an e-mail's file on disk to drop embedded attachment
 * documents. m_bOpen is set only after a route succeeds, and Close clears it and deletes the file
 * if that was requested at opening.
 */
#include "docview/content/ViewerTechWordInfoParser.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "devkit/VXLogger.h"
#include "docview/content/VTWordInfoSAXParser.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/fs/FileSystem.h"
#include "platform/reg/Registry.h"
#include "platform/xml/Sax.h"

namespace {

using plat::xml::Node;

int readParsingStyle() {
    plat::reg::Key key;
    if (plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .open("Software\\Tessaly\\Orvik Tessaly", 0x2001F, key) != plat::reg::kSuccess)
        return 0;
    plat::reg::Value value;
    if (key.getValue("VTXMLParsingStyle", value) != plat::reg::kSuccess ||
        value.type != plat::reg::kTypeDword || value.data.size() != 4)
        return 0;
    std::uint32_t style = 0;
    // The value is stored lowest byte first, so assembly starts at the last byte: 02 00 00 00
    // gives 2. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over
    // the others.
    for (int i = 3; i >= 0; --i)
        style = (style << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
    return static_cast<int>(style);
}

bool isAttachmentType(const std::string& type) {
    return type == "Rich Text Format" || type == "Microsoft Word 2007/2008" || type == "MS Outlook" ||
           type == "Outlook Email" || type == "Microsoft Word 2003/2004";
}

std::string localName(const std::string& name) {
    // Cuts a namespace prefix, so "x:document" and "document" compare equal.
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Appends a paragraph for every "p" below the node in document order; a paragraph that opens
// with a hidden run or an embedded object is left out with everything inside it.
void walk(const Node& node, ParagraphList& paragraphs) {
    for (Node child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.name() == "p") {
            const Node first = child.firstChild();
            // Only the first child is examined; a hidden run further on does not exclude the
            // paragraph. The continue also skips the recursive call, which is what drops the
            // nested content.
            if (first && first.name() == "r" && first.hasAttribute("hidden") &&
                first.attribute("hidden") == "on")
                continue;
            if (first && first.name() == "begin_tag" && first.attribute("type") == "linked_object") continue;
            // An offset that is not a number becomes 0 through atoi. Entries keep document order
            // and are not sorted, while lookups search them by position, so the offsets must
            // ascend in the file.
            paragraphs.emplace_back(static_cast<std::uint32_t>(std::atoi(child.attribute("offset").c_str())),
                                    child.text());
        }
        walk(child, paragraphs);
    }
}

// The "type" of the file's first "document" element, read by streaming up to that element.
class FirstDocumentType : public plat::xml::SaxHandler {
public:
    static constexpr long kFound = 1;
    bool found = false;
    std::string type;
    long startElement(const std::string& name, const plat::xml::SaxAttributes& attributes) override {
        if (name != "document") return 0;
        found = true;
        attributes.find("type", type);
        // The non-zero result ends the parse, so the rest of a large file is not read.
        return kFound;
    }
    long endElement(const std::string&) override { return 0; }
    long characters(const char16_t*, std::size_t) override { return 0; }
};

}  // namespace

namespace {
// The style read, or -1 before the first read and after ReloadParsingStyle.
std::atomic<int> g_parsingStyle{-1};
}  // namespace

int CViewerTechWordInfoParser::ParsingStyle() {
    int style = g_parsingStyle.load();
    if (style < 0) {
        // Negative values are raised to 0 because -1 marks a style not yet read; storing one would
        // repeat the registry read at each call. Threads that arrive together may each read it,
        // which does no more than store the result twice.
        style = std::max(0, readParsingStyle());
        g_parsingStyle = style;
    }
    return style;
}

void CViewerTechWordInfoParser::ReloadParsingStyle() {
    // The registry is read again at the next ParsingStyle call, not here; files already loaded are
    // unaffected.
    g_parsingStyle = -1;
}

CViewerTechWordInfoParser::CViewerTechWordInfoParser()
    : m_positionLimit(CVTWordInfoSAXParser::kPositionCeiling) {}

CViewerTechWordInfoParser::~CViewerTechWordInfoParser() {
    // Destroying the object therefore also deletes the file when deleteOnClose was set.
    CViewerTechWordInfoParser::Close();
}

bool CViewerTechWordInfoParser::OpenAndParseOffsetXML(const std::string& path, bool deleteOnClose) {
    // The flag and path are stored before reading because the failure paths call Close, which uses
    // them: a file that fails to open is deleted too if the caller asked for that.
    m_bDeleteOnClose = deleteOnClose;
    m_strPath = path;
    m_bOutOfBounds = false;
    try {
        return Read(path);
    } catch (const std::bad_alloc&) {
        // The paragraphs are released first, with shrink_to_fit giving up the capacity that clear
        // keeps, so that logging and closing have memory to work with.
        m_Paragraphs.clear();
        m_Paragraphs.shrink_to_fit();
        VXLogPPErrorF("The word-offset file %s could not be read: out of memory.", path.c_str());
        Close();
        return false;
    }
}

bool CViewerTechWordInfoParser::Read(const std::string& path) {
    const int style = ParsingStyle();
    if (style != 2) {
        const bool success = ReadSax(path);
        // A file refused for its offsets must not reach the DOM route, since walk checks no limit
        // and would accept them. This holds for every style that streams.
        if (m_bOutOfBounds) {
            Close();
            return false;
        }
        if (style == 1) {
            if (!success) {
                Close();
                return false;
            }
            m_bOpen = true;
            return true;
        }
        if (success) {
            m_bOpen = true;
            return true;
        }
    }
    return ReadDom(path);
}

bool CViewerTechWordInfoParser::ReadSax(const std::string& path) {
    if (!ModifyOffsetXML(path)) {
        VXLogPPF(3,
                 "CViewerTechWordInfoParser::OpenAndParseOffsetXML: An error occurred while parsing %s : %s",
                 path.c_str(), "The file could not be saved.");
        return false;
    }
    // The padding a file may add is tied to its own size as well as to the document's.
    plat::fs::Status status;
    // Taken after ModifyOffsetXML, which may have changed the file's size. If the size cannot be
    // read, the handler gets the marker for an unknown one.
    const std::uint64_t fileBytes = plat::fs::status(path, status) == 0 && status.size >= 0
                                        ? static_cast<std::uint64_t>(status.size)
                                        : CVTWordInfoSAXParser::kUnknownFileSize;
    // The handler fills m_Paragraphs directly, so a parse that breaks off can leave a partial list
    // behind.
    CVTWordInfoSAXParser handler(m_Paragraphs, m_positionLimit, fileBytes);
    const plat::xml::ParseResult result = plat::xml::parseSaxFile(path, handler);
    if (result.code == CVTWordInfoSAXParser::kOutOfBounds) {
        m_bOutOfBounds = true;
        m_Paragraphs.clear();
        m_Paragraphs.shrink_to_fit();
        if (handler.refusedForFileSize())
            VXLogPPErrorF(
                "The word-offset file %s is refused: its padding reaches %lld positions, beyond the %llu "
                "that its %llu bytes allow.",
                path.c_str(), static_cast<long long>(handler.refusedOffset()),
                static_cast<unsigned long long>(handler.fillLimit()),
                static_cast<unsigned long long>(fileBytes));
        else
            VXLogPPErrorF(
                "The word-offset file %s is refused: it names offset %lld, beyond the document's "
                "limit of %u.",
                path.c_str(), static_cast<long long>(handler.refusedOffset()),
                static_cast<unsigned>(handler.positionLimit()));
        return false;
    }
    if (result.code != plat::xml::kParsed) {
        VXLogPPF(3,
                 "CViewerTechWordInfoParser::OpenAndParseOffsetXML: An error occurred while parsing %s : %s",
                 path.c_str(), result.reason.c_str());
        return false;
    }
    return true;
}

bool CViewerTechWordInfoParser::ReadDom(const std::string& path) {
    VXLogPPF(3, "CViewerTechWordInfoParser unable to use SAX parser on xml file '%s'.", path.c_str());
    m_pDoc = std::make_unique<XMLDoc>(3);
    if (!m_pDoc->Load(path, true)) {
        Close();
        VXLogPPF(3, "CViewerTechWordInfoParser unable to open xml file '%s'.", path.c_str());
        return false;
    }
    // Discards what a streaming pass may have added before it failed; otherwise those paragraphs
    // would appear twice.
    m_Paragraphs.clear();
    // Without a document the list stays empty and the file still counts as open; lookups then find
    // no text.
    if (XmlDocumentPtr* document = m_pDoc->GetDocument()) walk(document->node(), m_Paragraphs);
    m_bOpen = true;
    return true;
}

bool CViewerTechWordInfoParser::ModifyOffsetXML(const std::string& path) {
    // Most files are not e-mails: a streaming look at the first "document" spares them the DOM.
    FirstDocumentType probe;
    plat::xml::parseSaxFile(path, probe);
    // Once a first document of another type is found, nothing needs changing. If none was found,
    // perhaps because the stream broke off, the DOM below decides.
    if (probe.found && probe.type != "MS Outlook" && probe.type != "Outlook Email") return true;
    XMLDoc doc(3);
    if (!doc.Load(path, true)) {
        VXLogPPF(
            3,
            "CViewerTechWordInfoParser::ModifyOffsetXML: CViewerTechWordInfoParser unable to open xml file "
            "'%%s'.");
        // True means that parsing may go on, not that the file was changed. A file that cannot be
        // loaded here is left for the parser that follows to judge; only a failed save returns
        // false.
        return true;
    }
    XmlDocumentPtr* document = doc.GetDocument();
    if (!document) return true;
    const Node first = document->node().selectSingleNode("//document");
    if (!first) return true;
    const std::string type = first.attribute("type");
    if (type != "MS Outlook" && type != "Outlook Email") return true;
    const XmlNodeListPtr paragraphs = document->node().selectNodes("//p");
    for (std::size_t i = 0; i < paragraphs.length(); ++i) {
        Node p = paragraphs.item(i);
        const XmlNodeListPtr children = p.selectNodes("./node()");
        for (std::size_t k = 0; k < children.length(); ++k) {
            const Node child = children.item(k);
            // Only direct children of a paragraph are tested, and they go with all they contain: a
            // "document" of type "Rich Text Format" is removed, one of an unlisted type stays. The
            // index advances after a removal too, so the selected list must not shrink with the
            // tree.
            if (localName(child.name()) == "document" && isAttachmentType(child.attribute("type")))
                p.removeChild(child);
        }
    }
    // Writes over the input file, even when no child was removed, because the streaming parser
    // reads from the path and not from this DOM.
    if (!doc.SaveAs(path)) {
        VXLogPPF(
            3,
            "CViewerTechWordInfoParser::ModifyOffsetXML: CViewerTechWordInfoParser unable to save xml file "
            "'%%s'.");
        return false;
    }
    return true;
}

// The paragraphs stay in memory; clearing m_bOpen is what makes later word queries fail. An empty
// path, as in an object that never opened a file, skips the deletion.
void CViewerTechWordInfoParser::Close() {
    m_bOpen = false;
    m_pDoc.reset();
    if (m_bDeleteOnClose && !m_strPath.empty()) plat::fs::removeFile(m_strPath);
}
