#pragma once
#include <string>

#include "foundation/xml/XMLDoc.h"

// Small readers of the values in transcript and binder XML, shared by the transcript reader and
// its case-data steps. Every one reads only inside the text it is given.
namespace xmlimport {

// The leading decimal number of a text (blanks, then an optional sign, then digits), as the
// document's numbers are read: 0 when there are no digits; values beyond 32 bits are clamped.
int Decimal(const std::string& text);

// The decimal number after the three-character prefix of an ID ("Iss12" gives 12); 0 when the
// text has three characters or fewer.
int PrefixedId(const std::string& text);

// Reads numbers as scanf would with a format of "%d" and "%0Nd" conversions, blanks (any run
// of white space, also none) and literal characters. Returns how many numbers were read before
// the text stopped matching; the later values are left as they are.
int ScanNumbers(const std::string& text, const char* format, int* values, int count);

std::string Trimmed(const std::string& text);

// Every "\n\n" becomes "\r\n", then every "<BR/>".
std::string CleanNote(std::string text);

// The text of an element as the readers take it (its own text and entity references, trimmed).
inline std::string ElementText(const XmlNodePtr& node) {
    return XMLDoc::GetChildText(node);
}

// The first child of the node with that name, or null.
inline XmlNodePtr Child(const XmlNodePtr& node, const char* name) {
    return XMLDoc::FindChildNode(node, name, 0);
}

}  // namespace xmlimport
