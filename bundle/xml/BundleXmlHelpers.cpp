/*
 * Gives the record readers and writers a thin layer over XMLDoc for finding children, moving text
 * in and out, and converting numbers and dates. Absence is passed on quietly: a missing child
 * becomes a null node or empty text, and empty text becomes 0 when read as a number.
 */
#include "bundle/xml/BundleXmlHelpers.h"

#include <cstdlib>

#include "bundle/xml/PubBundleXMLDoc.h"

// The path starts below the root: "Case", "BundleSet", "BundleTranscript" leads to the record in
// kTranscript, and an empty path returns the root itself. A null node also results when the
// template cannot be parsed.
XmlNodePtr BuildTemplateElement(const char* strTemplate, std::initializer_list<const char*> path) {
    CPubBundleXMLDoc scratch;
    if (!scratch.CreateFromString(strTemplate, "Bundle")) return XmlNodePtr();
    XmlNodePtr node = scratch.GetDocumentElement();
    for (const char* name : path) {
        node = XMLDoc::FindChildNode(node, name);
        if (node.isNull()) return node;
    }
    return node;
}

XmlNodePtr ChildElement(const XmlNodePtr& node, const char* name) {
    return XMLDoc::FindChildNode(node, name);
}

std::string ChildText(const XmlNodePtr& node, const char* name) {
    return XMLDoc::GetNodeText(XMLDoc::FindChildNode(node, name));
}

void PutChildText(const XmlNodePtr& node, const char* name, const std::string& text) {
    const XmlNodePtr child = XMLDoc::FindChildNode(node, name);
    if (child) XMLDoc::PutNodeText(child, text);
}

std::string IntText(long value) {
    return std::to_string(value);
}

long TextToLong(const std::string& text) {
    // atol stops at the first character that is not a digit, so "12abc" gives 12.
    return std::atol(text.c_str());
}

OleDateTime ReadDateTime(const XmlNodePtr& dateTime) {
    const auto field = [&](const char* name) {
        // Empty attributes arrive as 0; whether the six numbers form a date is left to FromFields.
        return static_cast<int>(TextToLong(XMLDoc::GetAttributeValue(dateTime, name)));
    };
    return OleDateTime::FromFields(field("Year"), field("Month"), field("Day"), field("Hour"),
                                   field("Minute"), field("Second"));
}

void WriteDateTime(const XmlNodePtr& dateTime, const OleDateTime& date) {
    XMLDoc::PutAttributeValue(dateTime, "Year", IntText(date.GetYear()));
    XMLDoc::PutAttributeValue(dateTime, "Month", IntText(date.GetMonth()));
    XMLDoc::PutAttributeValue(dateTime, "Day", IntText(date.GetDay()));
    XMLDoc::PutAttributeValue(dateTime, "Hour", IntText(date.GetHour()));
    XMLDoc::PutAttributeValue(dateTime, "Minute", IntText(date.GetMinute()));
    XMLDoc::PutAttributeValue(dateTime, "Second", IntText(date.GetSecond()));
}
