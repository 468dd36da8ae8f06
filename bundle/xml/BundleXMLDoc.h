#pragma once
#include <string>

#include "bundle/xml/DoctypeRepairXMLDoc.h"

// A new GUID as 36 lower-case hexadecimal digits in the groups 8-4-4-4-12, without braces.
std::string NewGuidString();
// Whether the text has the form of a GUID (36 characters, hexadecimal groups 8-4-4-4-12, either
// letter case). Ids read from files are checked with it before they are used in a query.
bool IsGuidText(const std::string& text);

// The document class of the bundle family (bundle description, bundle index, link files). It
// builds documents from template texts with the DTD of the root inlined, records the document
// kind on load, and repairs a file whose external DTD cannot be fetched by inlining the DTD.
class CBundleXMLDoc : public DoctypeRepairXMLDoc {
public:
    CBundleXMLDoc();
    ~CBundleXMLDoc() override;

    // Writes a copy of the document with the DTD of its root inlined into the document's own
    // temporary folder and makes that copy the path to load.
    bool FixDoctype() override;

    // Replaces the document by the template, whose one "%s" receives the inline DOCTYPE of the
    // root. False for an empty template or root or a template without "%s" (document unchanged),
    // and for a text that does not parse. The document's path is kept.
    bool CreateFromString(const std::string& strTemplate, const std::string& root);
    // The DTD file of a root name (compared without regard to case); empty outside the table.
    static std::string GetDtdFileName(const std::string& root);
    // "<!DOCTYPE root [\n<dtd>\n]>\n", or empty when the DTD cannot be read.
    std::string GetInlineDoctype(const std::string& root);
};
