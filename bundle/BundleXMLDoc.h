#pragma once
#include <memory>
#include <string>

#include "foundation/xml/XMLDoc.h"

class CTempFolder;

// A new GUID as 36 lower-case hexadecimal digits in the groups 8-4-4-4-12, without braces.
std::string NewGuidString();
// Whether the text has the form of a GUID (36 characters, hexadecimal groups 8-4-4-4-12, either
// letter case). Ids read from files are checked with it before they are used in a query.
bool IsGuidText(const std::string& text);

// The document class of the bundle family (bundle description, bundle index, link files). It
// builds documents from template texts with the DTD of the root inlined, records the document
// kind on load, and repairs a file whose external DTD cannot be fetched by inlining the DTD.
class CBundleXMLDoc : public XMLDoc {
public:
    CBundleXMLDoc();
    ~CBundleXMLDoc() override;

    // False when the file does not parse or its DOCTYPE name reads as "Deprecated" (the DOM
    // stays loaded then). The document keeps the path it was loaded from, also when it was
    // loaded through a repaired copy.
    bool Load(const std::string& path, bool bPreserveWhiteSpace = false) override;
    bool HandleReportError(int nLine, int nLinePos, long nErrorCode, const std::string& strLocation,
                           const std::string& strReason) override;
    // The folder of the DTDs, ending with '/'.
    virtual std::string GetDtdFolder();
    // Writes a copy of the document with the DTD of its root inlined into the document's own
    // temporary folder and makes that copy the path to load.
    virtual bool FixDoctype();

    // Replaces the document by the template, whose one "%s" receives the inline DOCTYPE of the
    // root. False for an empty template or root or a template without "%s" (document unchanged),
    // and for a text that does not parse. The document's path is kept.
    bool CreateFromString(const std::string& strTemplate, const std::string& root);
    // The DTD file of a root name (compared without regard to case); empty outside the table.
    static std::string GetDtdFileName(const std::string& root);
    // "<!DOCTYPE root [\n<dtd>\n]>\n", or empty when the DTD cannot be read.
    std::string GetInlineDoctype(const std::string& root);

    int GetKind() const { return m_nKind; }

protected:
    // The document's private temporary folder, made on first use and removed with the document.
    const std::string& GetTempFolder();

    int m_nKind = 0;

private:
    bool m_bRepairTried = false;  // one repair per load
    std::unique_ptr<CTempFolder> m_tempFolder;
};
