#pragma once
#include <memory>
#include <string>

#include "platform/xml/Xml.h"

// Node, node list and document handles of the DOM. A handle is null when it names nothing;
// copies share the node, and a node keeps its document alive.
using XmlNodePtr = plat::xml::Node;
using XmlNodeListPtr = plat::xml::NodeList;
using XmlDocumentPtr = plat::xml::Document;

// Result codes of the load and parse-check operations (negative: failure).
constexpr long XMLDOC_S_OK = 0;
// The document parsed, but the external DTD it names is not installed; the reason says
// "Error processing resource '<name>'..." and GetMissingDtd() names it.
constexpr long XMLDOC_S_MISSING_DTD = plat::xml::kMissingDtd;
constexpr long XMLDOC_E_FAIL = -2147467259;  // 0x80004005

// The XML document of the system: one DOM document, loaded from a file or a text, saved,
// and a set of small node helpers. Texts are Windows-1252.
class XMLDoc {
public:
    // Parser level 1 or 3 (any other level makes no parser); the free-threaded flag only
    // matters at level 3.
    explicit XMLDoc(int eParserLevel = 1, bool bFreeThreaded = false);
    virtual ~XMLDoc();
    XMLDoc(const XMLDoc&) = delete;
    XMLDoc& operator=(const XMLDoc&) = delete;

    // Loads a file synchronously; false when it does not parse (the reason is logged and kept).
    virtual bool Load(const std::string& path, bool bPreserveWhiteSpace = false);
    // Parses a text; false (with the parse error reported) when it does not parse.
    virtual bool loadXML(const std::string& xml);
    // The DOCTYPE name (through FilterDoctypeName); empty without document or DOCTYPE.
    virtual std::string GetDoctype();
    virtual std::string FilterDoctypeName(const XmlNodePtr& doctype, const std::string& name);
    // 0 when the file parsed, XMLDOC_S_MISSING_DTD when it parsed without its DTD, negative otherwise.
    virtual long LoadDocumentSync(const std::string& path);
    // The result of the last load; reports a parse error (or a missing DTD) through ReportParseError.
    virtual long CheckParseError();
    virtual void ReportParseError(const plat::xml::ParseResult& error);
    // Logs "Error on line ..." when the line is above 0 and keeps the reason; returns true.
    virtual bool HandleReportError(int nLine, int nLinePos, long nErrorCode, const std::string& strLocation,
                                   const std::string& strReason);

    bool CreateXmlParser();
    bool Save();
    bool SaveAs(const std::string& path);

    // The DOM document; a null pointer when there is no parser.
    XmlDocumentPtr* GetDocument();
    XmlNodePtr GetDocumentElement();
    XmlNodePtr GetRootChildNode(const std::string& name);
    XmlNodePtr GetNodeFromID(const std::string& id);

    // The index-th child (from 0) of the node with that name, counting only those children.
    static XmlNodePtr FindChildNode(const XmlNodePtr& node, const std::string& name, int index = 0);
    static XmlNodeListPtr GetChildNodes(const XmlNodePtr& node);
    static XmlNodeListPtr SelectNodes(const XmlNodePtr& node, const std::string& expression);
    static std::string GetNodeName(const XmlNodePtr& node);
    static std::string GetNodeText(const XmlNodePtr& node);
    // The node's own text children and the text of its entity references, trimmed.
    static std::string GetChildText(const XmlNodePtr& node);
    static void PutNodeText(const XmlNodePtr& node, const std::string& text);
    static bool HasAttribute(const XmlNodePtr& node, const std::string& name);
    static std::string GetAttributeValue(const XmlNodePtr& node, const std::string& name);
    static bool PutAttributeValue(const XmlNodePtr& node, const std::string& name, const std::string& value);
    static void AddAttribute(const XmlNodePtr& node, const std::string& name, const std::string& value);

    // XML escaping of a Windows-1252 text and its inverse.
    static std::string EscapeText(const std::string& text);
    static std::string UnescapeText(const std::string& text);

    // The folder of our installed DTDs: an external DTD named by a document is loaded from
    // here by its bare file name, and from nowhere else. Empty: no external DTD is loaded.
    void SetDtdSearchFolder(const std::string& folder) { m_strDtdSearchFolder = folder; }
    const std::string& GetDtdSearchFolder() const { return m_strDtdSearchFolder; }
    // The bare file name of the external DTD the last load could not find; empty when none.
    const std::string& GetMissingDtd() const { return m_strMissingDtd; }
    // The reason of the last parse error (or missing DTD); empty when none.
    const std::string& GetLastError() const { return m_strLastError; }
    const std::string& GetFilePath() const { return m_strFilePath; }

protected:
    // Parses the file at the path into the document and keeps the result for CheckParseError.
    long ParseFile(const std::string& path);

    std::unique_ptr<XmlDocumentPtr> m_pDoc;
    std::string m_strFilePath;
    // Set by a derived class's error hook when it has rewritten the document into a copy
    // (at m_strFilePath) that LoadDocumentSync should load instead; the copy is then deleted.
    bool m_bDtdRetry = false;
    std::string m_strLastError;
    int m_eParserLevel;
    bool m_bFreeThreaded;
    bool m_bPreserveWhiteSpace = false;
    std::string m_strDtdSearchFolder;
    std::string m_strMissingDtd;
    plat::xml::ParseResult m_lastParse;
};
