/*
 * Turns an XML description of a load file into import settings, so that a wizard can start without
 * asking for delimiters and columns. IsValidAutoLoadFile checks the load file, takes the markers
 * and column mappings from the description into the manager's current settings, and reads one row
 * to learn how many columns are needed. IsValidVdvmData loads the same kind of description on its
 * own and gathers the library id and the annotation and redaction entries of each document. Both
 * return 1 for success and 0 for refusal, and they keep what they read in the state object, from
 * which the wizard sheet later fills its records.
 */
#include "wizardlib/loadfile/AutoLoadFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/text/CharClass.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileParser.h"

namespace {

// These operations are the wizard sheet's; their located lines name it as their source.
#define SHEET_LOG_LOCATION(text) WithLogLocation((text), "WizardSheet.cpp", __LINE__, __PRETTY_FUNCTION__)

// The root element must have exactly this name, in this case; any other root is treated as a
// missing configuration.
constexpr const char* kConfig = "LoadFileConfig";

// An attribute that reads as empty takes the fallback too, so SubFieldDelimiter="" gives the same
// result as leaving it out.
std::string attributeOr(const plat::xml::Node& node, const char* name, const char* fallback) {
    std::string value = node.attribute(name);
    return value.empty() ? fallback : value;
}

// "TRUE" and "True" count, while "1" and "yes" do not.
bool isTrue(const std::string& value) {
    return plat::text::equalNoCase(value, "true");
}

// The element children of a node with that name, in document order.
std::vector<plat::xml::Node> children(const plat::xml::Node& node, const char* name) {
    std::vector<plat::xml::Node> out;
    for (auto child = node.firstChild(); child; child = child.nextSibling())
        if (child.type() == plat::xml::NodeType::Element && child.name() == name) out.push_back(child);
    return out;
}

// Without a match the result is an empty node, which tests false, so callers can put the call
// straight into an if condition.
plat::xml::Node firstChild(const plat::xml::Node& node, const char* name) {
    for (auto child = node.firstChild(); child; child = child.nextSibling())
        if (child.type() == plat::xml::NodeType::Element && child.name() == name) return child;
    return {};
}

// The description's configuration: the document element, when it is named LoadFileConfig.
plat::xml::Node configOf(XMLDoc& doc) {
    const auto root = doc.GetDocumentElement();
    return root && root.name() == kConfig ? root : plat::xml::Node();
}

// Number conversions that leave the target as it was when the text holds no number.
void convertInt(const std::string& text, std::int32_t& out) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol sets errno only on failure and does not reset it, so an older error would otherwise
    // make a good number look out of range.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    // long can be wider than 32 bits, hence the explicit range test. "12" and "12 pt" both give
    // 12, while "abc", "" and "3000000000" leave the target alone.
    if (end != start && errno == 0 && value >= INT32_MIN && value <= INT32_MAX)
        out = static_cast<std::int32_t>(value);
}

void convertFloat(const std::string& text, float& out) {
    const char* start = text.c_str();
    char* end = nullptr;
    // Only the leading number is used, so "10.5pt" gives 10.5; text with no number at its start
    // leaves the target unchanged.
    const float value = std::strtof(start, &end);
    if (end != start) out = value;
}

// One annotation or redaction element as an entry.
CDataImportData::ItemAnnotation readAnnotation(const plat::xml::Node& element) {
    CDataImportData::ItemAnnotation entry;
    // This unit stands for an element without a Location; a Location replaces it with its own
    // Units text in lower case.
    entry.m_units = "points";
    for (auto child = element.firstChild(); child; child = child.nextSibling()) {
        if (child.type() != plat::xml::NodeType::Element) continue;
        const std::string name = child.name();
        if (name == "Location") {
            convertInt(child.attribute("ZeroBasedPageNumber"), entry.m_page);
            convertFloat(child.attribute("Top"), entry.m_top);
            convertFloat(child.attribute("Left"), entry.m_left);
            convertFloat(child.attribute("Bottom"), entry.m_bottom);
            convertFloat(child.attribute("Right"), entry.m_right);
            entry.m_units = plat::text::toLower(child.attribute("Units"));
        } else if (name == "Text") {
            entry.m_text = child.text();
        } else if (name == "Code") {
            std::string code = child.text();
            // For a text of nothing but blanks find_last_not_of returns npos, and npos + 1 wraps
            // to 0, so the whole text is erased. "AB \n" becomes "AB" and the label "Redaction:
            // AB"; a blank code gives plain "Redaction". An element with no Code child gets no
            // label here.
            code.erase(code.find_last_not_of(" \t\r\n\v\f") + 1);
            entry.m_label = code.empty() ? "Redaction" : "Redaction: " + code;
        }
    }
    return entry;
}

}  // namespace

// The property definitions may be null; the columns can then match only the manager's target
// names.
CLoadFileImportState::CLoadFileImportState(CLoadFileMgr& mgr, ICustPropDefCollection* custPropDefs)
    : m_mgr(mgr), m_pCustPropDefs(custPropDefs) {}

// The whole name is compared in lower case, so "Money" gives 5 and "BIT" gives 7, while a name
// outside the lists, such as "varchar", gives 8, the text type.
std::uint32_t CLoadFileImportState::ConvertDVMtoZRTDatatype(std::string name) {
    name = plat::text::toLower(name);
    if (name == "date") return 1;
    if (name == "datetime" || name == "smalldatetime") return 2;
    if (name == "smallmoney" || name == "money") return 5;
    for (const char* decimal : {"smallint", "tinyint", "bigint", "int", "real", "float", "decimal"})
        if (name == decimal) return 6;
    if (name == "number" || name == "bit") return 7;
    return 8;
}

// The settings are written between the checks, not at the end, so after a 0 the manager may hold a
// mix of old and new values; use them only after a 1. Null paths are treated as empty strings.
int CLoadFileImportState::IsValidAutoLoadFile(const char* loadFilePath, const char* descriptionPath) {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    const std::string loadFile = loadFilePath ? loadFilePath : "";
    const std::string description = descriptionPath ? descriptionPath : "";
    if (!m_mgr.ValidLoadFile(loadFile)) return 0;
    // Set once the load file itself is accepted, and handed to the parser's Begin further down as
    // the type name.
    m_mgr.GetCurrentTypeName() = "Custom";

    XMLDoc doc;
    if (!doc.Load(description)) {
        VXLogPPDebug(("Unable to open load file description file " + description + ".").c_str());
        return 0;
    }
    if (!doc.GetDocumentElement()) {
        VXLogPPDebug(SHEET_LOG_LOCATION("Unable to locate root in load file description.").c_str());
        return 0;
    }
    const auto config = configOf(doc);
    if (!config) {
        VXLogPPDebug(SHEET_LOG_LOCATION("Unable to locate configuration in load file description.").c_str());
        return 0;
    }

    // A configuration without these attributes describes a file with fields split by spaces,
    // quoted with double quotes, one row to a line, and with "|" between subfields.
    const std::string fieldDelim = attributeOr(config, "FieldDelimiter", "{space}");
    const std::string textQual = attributeOr(config, "TextQualifier", "\"");
    const std::string rowDelim = attributeOr(config, "RowDelimiter", "{newline}");
    const bool firstRow = isTrue(config.attribute("FirstRowContainsFieldNames"));
    const std::string subfieldDelim = attributeOr(config, "SubFieldDelimiter", "|");
    CLoadFileLSPData& current = m_mgr.GetCurrentSettings();
    // The loop over the Column elements appends, so columns left from an earlier preset or call
    // have to go first.
    current.m_columns.clear();

    if (!CLoadFileMarker::IsValid(fieldDelim)) {
        VXLogPPDebug(
            ("Invalid field delimiter " + fieldDelim + " specified in load file description.").c_str());
        return 0;
    }
    // Both delimiters must be set before the comparison below, because GetChars reads the
    // characters from the settings and not from the description's text.
    current.m_fieldDelim.SetDisplayText(fieldDelim);
    current.m_subfieldDelim.SetDisplayText(subfieldDelim);
    // Compared as the characters they stand for: "[124]" and "|" are the same separator.
    if (current.m_fieldDelim.GetChars() == current.m_subfieldDelim.GetChars()) {
        VXLogPPDebug(("Invalid: field and subfield delimiter are identical " + fieldDelim +
                      " specified in load file description.")
                         .c_str());
        return 0;
    }
    if (!CLoadFileMarker::IsValid(textQual)) {
        VXLogPPDebug(("Invalid text qualifier " + textQual + " specified in load file description.").c_str());
        return 0;
    }
    current.m_textQual.SetDisplayText(textQual);
    if (!CLoadFileMarker::IsValid(rowDelim)) {
        VXLogPPDebug(("Invalid row delimiter " + rowDelim + " specified in load file description.").c_str());
        return 0;
    }
    current.m_bFirstRowIsFieldNames = firstRow;
    current.m_rowDelim.SetDisplayText(rowDelim);

    CLoadFileParser parser;
    // Opening comes before the columns are read, so a load file that cannot be opened leaves
    // m_fieldNames as it was.
    if (!parser.Open(loadFile)) {
        VXLogPPDebug(("Unable to open load file " + loadFile + ".").c_str());
        return 0;
    }

    // Stays empty when there are no definitions, and the custom match in the loop then fails for
    // each column.
    std::vector<std::string> customNames;
    if (m_pCustPropDefs)
        for (const auto& definition : m_pCustPropDefs->GetDefinitions())
            customNames.push_back(definition.name);
    const auto& targets = m_mgr.GetTargetNames();

    // One name is kept for each Column element, in the same order as m_columns, so an index means
    // the same column in both until the resize at the end.
    m_fieldNames.clear();
    for (const auto& column : children(config, "Column")) {
        CLoadFileColumn mapping;
        const std::string type = column.attribute("Type");
        // A column without a data type is text, as unknown type names are.
        mapping.m_nSourceDataType = 8;
        const std::string dataType = column.attribute("DataType");
        if (!dataType.empty())
            mapping.m_nSourceDataType = ConvertDVMtoZRTDatatype(plat::text::toLower(dataType));
        mapping.m_bSkip = isTrue(column.attribute("DoNotImport"));
        const std::string newDoc = column.attribute("FieldIndicatesNewDocWhen");
        // "NotEmpty" gives 1 and "FieldChanges" gives 2, in any case of letters; a missing or
        // different value gives 0.
        mapping.m_nNewDocMode = plat::text::equalNoCase(newDoc, "NotEmpty")       ? 1
                                : plat::text::equalNoCase(newDoc, "FieldChanges") ? 2
                                                                                  : 0;
        // Target names must match exactly, while custom property names match without regard to
        // case: with a custom property "Author", the type "AUTHOR" is accepted.
        const bool target = std::find(targets.begin(), targets.end(), type) != targets.end();
        const bool custom = std::any_of(customNames.begin(), customNames.end(), [&](const std::string& name) {
            return plat::text::equalNoCase(name, type);
        });
        // The type is stored as the description spells it. An unknown type still gets its column,
        // with "[none]" as the target, because dropping it would shift the later columns against
        // the fields of the file.
        mapping.m_strTarget = target || custom ? type : "[none]";
        m_fieldNames.push_back(type);
        current.m_columns.push_back(mapping);
    }

    // The parser works on the real characters, so it gets GetChars and not display forms such as
    // "{newline}".
    parser.Begin(current.m_fieldDelim.GetChars(), current.m_subfieldDelim.GetChars(),
                 current.m_textQual.GetChars(), current.m_rowDelim.GetChars(), m_mgr.GetCurrentTypeName());
    std::vector<std::string> fields;
    parser.ReadRow(fields);
    // The first row is read only to count its fields. With 3 Column elements and 5 fields, two
    // default columns are added; with 2 fields, or an empty row, the 3 columns stay.
    if (fields.size() > current.m_columns.size()) current.m_columns.resize(fields.size());
    return 1;
}

// A 1 means only that the description loads and has the expected root; one without a library id or
// documents passes as well. Entries are added to m_docData without clearing it, so a second call
// on the same state repeats them.
int CLoadFileImportState::IsValidVdvmData(const char* descriptionPath) {
    VXLogPPDebug(__PRETTY_FUNCTION__);
    const std::string description = descriptionPath ? descriptionPath : "";
    XMLDoc doc;
    if (!doc.Load(description)) {
        VXLogPPDebug(("Unable to open XML config file " + description + ".").c_str());
        return 0;
    }
    if (!doc.GetDocumentElement()) {
        VXLogPPDebug(("Unable to find Root in XML config file " + description + ".").c_str());
        return 0;
    }
    const auto config = configOf(doc);
    if (!config) {
        VXLogPPDebug(SHEET_LOG_LOCATION("Unable to locate LoadFileConfig in XML config file.").c_str());
        return 0;
    }

    for (const auto& source : children(config, "SourceInfo")) {
        const std::string guid = source.attribute("VDVMLibraryGUID");
        // An element without an id is passed over, and when several carry one, the last wins.
        if (guid.empty()) continue;
        m_strLibraryGUID = guid;
        m_bDvmData = true;
    }
    for (const auto& documents : children(config, "Documents")) {
        // A document gets its entry even when it has no annotations or redactions.
        for (const auto& document : children(documents, "Document")) {
            CDataImportData::ItemDocData entry;
            entry.m_docGUID = document.attribute("GUID");
            // Annotations go in before redactions, into one common list; only the first
            // Annotations and the first Redactions element of a document are read.
            if (const auto annotations = firstChild(document, "Annotations"))
                for (const auto& element : children(annotations, "Annotation"))
                    entry.m_entries.push_back(readAnnotation(element));
            if (const auto redactions = firstChild(document, "Redactions"))
                for (const auto& element : children(redactions, "Redaction"))
                    entry.m_entries.push_back(readAnnotation(element));
            m_docData.push_back(std::move(entry));
        }
    }
    return 1;
}
