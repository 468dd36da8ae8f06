/*
 * Turns plain structs into the XML text of a load-file description. A caller fills a Description
 * and passes it to writeDescription, which emits the tags in a fixed order and leaves the body of
 * each annotation and redaction to writeAnnotation. Both get their attributes from
 * writeAttributes, which escapes the values, while element and attribute names go out exactly as
 * given.
 */
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/text/Markup.h"

// Writes load-file descriptions ("LoadFileConfig" XML) for the tests and the fuzz seeds.
namespace loadfile_test {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// One child of an annotation or redaction: ("Text", text), ("Code", text) or ("Location",
// "page,top,left,bottom,right,units").
using AnnotationPart = std::pair<std::string, std::string>;

struct DescribedDocument {
    std::string guid;
    std::vector<std::vector<AnnotationPart>> annotations;
    std::vector<std::vector<AnnotationPart>> redactions;
};

struct Description {
    Attributes config;
    std::vector<Attributes> columns;
    std::vector<std::string> libraryGuids;  // one SourceInfo each
    std::vector<DescribedDocument> documents;
};

// Each pair starts with its own blank, so the result can follow a tag name directly and an empty
// list adds nothing. Order and duplicate names are kept.
inline std::string writeAttributes(const Attributes& attributes) {
    std::string out;
    for (const auto& [name, value] : attributes) out += " " + name + "=\"" + plat::text::escapeMarkup(value) + "\"";
    return out;
}

inline std::string writeAnnotation(const std::string& element, const std::vector<AnnotationPart>& parts) {
    std::string out = "<" + element + ">";
    for (const auto& [kind, value] : parts) {
        // Any kind other than Location is used as the element name itself, so it has to be a valid
        // XML name.
        if (kind != "Location") {
            out += "<" + kind + ">" + plat::text::escapeMarkup(value) + "</" + kind + ">";
            continue;
        }
        static const char* const kNames[] = {
            "ZeroBasedPageNumber", "Top", "Left", "Bottom", "Right", "Units"};
        Attributes attributes;
        std::size_t start = 0;
        // Pieces are matched to names by position: "0,10,20" gives ZeroBasedPageNumber 0, Top 10
        // and Left 20, then stops, so a short value yields fewer attributes. Pieces past the sixth
        // are dropped.
        for (const char* name : kNames) {
            const std::size_t comma = value.find(',', start);
            attributes.push_back(
                {name, value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)});
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        out += "<Location" + writeAttributes(attributes) + "/>";
    }
    return out + "</" + element + ">";
}

inline std::string writeDescription(const Description& description) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LoadFileConfig" +
                      writeAttributes(description.config) + ">\n";
    for (const auto& guid : description.libraryGuids)
        out += "  <SourceInfo" + writeAttributes({{"VDVMLibraryGUID", guid}}) + "/>\n";
    for (const auto& column : description.columns) out += "  <Column" + writeAttributes(column) + "/>\n";
    // An empty list leaves out the whole Documents element, whereas a document without annotations
    // or redactions still gets its own element with a GUID.
    if (!description.documents.empty()) {
        out += "  <Documents>\n";
        for (const auto& document : description.documents) {
            out += "    <Document" + writeAttributes({{"GUID", document.guid}}) + ">";
            if (!document.annotations.empty()) {
                out += "<Annotations>";
                for (const auto& parts : document.annotations) out += writeAnnotation("Annotation", parts);
                out += "</Annotations>";
            }
            if (!document.redactions.empty()) {
                out += "<Redactions>";
                for (const auto& parts : document.redactions) out += writeAnnotation("Redaction", parts);
                out += "</Redactions>";
            }
            out += "</Document>\n";
        }
        out += "  </Documents>\n";
    }
    return out + "</LoadFileConfig>\n";
}

}  // namespace loadfile_test
