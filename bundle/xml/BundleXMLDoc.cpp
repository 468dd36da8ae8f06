/*
 * Builds and repairs XML documents by placing the text of their DTD inside the DOCTYPE, so that
 * parsing does not depend on fetching an external file. A root name leads through a table to a DTD
 * file, which is read from the folder GetDtdFolder gives; that call is virtual, so a derived class
 * can redirect it. CreateFromString uses the result to fill a template and parse it from memory.
 * FixDoctype uses it to rewrite a copy of a file, and is called by the base class while a parse
 * error is being reported.
 */
#include "bundle/xml/BundleXMLDoc.h"

#include <cctype>

#include "devkit/VXLogger.h"
#include "foundation/files/FileText.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/GuidText.h"
#include "platform/text/CharClass.h"

namespace {

struct RootDtd {
    const char* root;
    const char* dtd;
};

// Each name in kRepairRoots needs a row here, or the repaired copy ends up without a DOCTYPE. Two
// roots may share one DTD, as the two link roots do.
constexpr RootDtd kRootDtds[] = {
    {"BinderTranscriptInfo", "bndr2001_02_12.dtd"},
    {"Transcript", "bndr2001_02_12.dtd"},
    {"ReportResult", "result2002_10_23.dtd"},
    {"Issues", "Issue2001_09_12.dtd"},
    {"Transcripts", "transcript2001_09_12.dtd"},
    {"Bundle", "bundle2003_07_25.dtd"},
    {"BundleIndex", "bundleindex2003_07_25.dtd"},
    {"PublishedBundles", "PublishLog2002_04_17.dtd"},
    {"TranscriptLinkData", "transcriptlinkdata2003_07_25.dtd"},
    {"TranscriptLinkList", "transcriptlinkdata2003_07_25.dtd"},
    {"Summaries", "txSummaries2010_10_11.dtd"},
};

// The base class keeps a span over this table, not a copy, so it must have static storage. A root
// without a row, such as "PublishedBundles", still loads but sets no kind.
constexpr DoctypeKind kKinds[] = {
    {"Transcript", 1}, {"BinderTranscriptInfo", 2}, {"ReportResult", 3}, {"Issues", 4}, {"Transcripts", 5},
    {"Bundle", 6},     {"BundleIndex", 7},          {"Summaries", 9},
};

// Roots recognised in a DOCTYPE line by the repair, in the order they are tested.
constexpr const char* kRepairRoots[] = {
    " Bundle ",
    " BundleIndex ",
    " TranscriptLinkData ",
    " TranscriptLinkList ",
    " BinderTranscriptInfo",
    " Transcript ",
    " ReportResult ",
    " Issues ",
    " Transcripts ",
    " PublishedBundles ",
};

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

std::string NewGuidString() {
    // 36 characters and the terminating null.
    char text[37];
    GuidToString(plat::sys::newGuid(), text);
    return plat::text::toLower(text);
}

bool IsGuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Zero-based hyphen places of the 8-4-4-4-12 form: 8, then 8+5=13, 18 and 23, which leaves
        // 12 digits at the end.
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast is needed because isxdigit is undefined for negative values, which a plain char
        // above 127 can have.
        if (hyphenPlace ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

CBundleXMLDoc::CBundleXMLDoc() : DoctypeRepairXMLDoc(1, kKinds) {}

CBundleXMLDoc::~CBundleXMLDoc() = default;

bool CBundleXMLDoc::FixDoctype() {
    // Kept for the log line: WriteRepairedCopy points m_strFilePath at the copy.
    const std::string source = m_strFilePath;
    const auto inlineDoctype = [this](const std::string& line) {
        for (const char* root : kRepairRoots) {
            // The spaces around a root make it match as a whole word: " Transcript " is not found
            // in a line naming "Transcripts". They are trimmed before the table lookup, which
            // compares the full name.
            if (line.find(root) != std::string::npos) return GetInlineDoctype(trimmed(root));
        }
        return std::string();  // a root we do not know: the copy has no DOCTYPE
    };
    if (!WriteRepairedCopy(inlineDoctype)) return false;
    VXLogPPDebugF("XML file copied from %s to %s", source.c_str(), m_strFilePath.c_str());
    return true;
}

std::string CBundleXMLDoc::GetDtdFileName(const std::string& root) {
    for (const RootDtd& entry : kRootDtds) {
        if (plat::text::equalNoCase(root, entry.root)) return entry.dtd;
    }
    return std::string();
}

// Each failure is logged and gives an empty text. CreateFromString does not stop on that; it goes
// on to parse the template without a DOCTYPE.
std::string CBundleXMLDoc::GetInlineDoctype(const std::string& root) {
    const std::string file = GetDtdFileName(root);
    if (file.empty()) {
        VXLogPPErrorF("Failed to determine DTD file for %s", m_strFilePath.c_str());
        return std::string();
    }
    const std::string path = JoinPath(GetDtdFolder(), file);
    XFileStatus status;
    if (!GetFileStatus(path.c_str(), status)) {
        VXLogPPErrorF("File not found error. %s", path.c_str());
        return std::string();
    }
    std::string dtd;
    if (!ReadWholeFile(path, dtd)) {
        VXLogPPErrorF("Failed to read DTD file %s (%d)", path.c_str(), 1);
        return std::string();
    }
    // The root is written as the caller spelled it, although the lookup ignored case. XML names
    // are case-sensitive, so it should match the document's root element.
    return "<!DOCTYPE " + root + " [\n" + dtd + "\n]>\n";
}

bool CBundleXMLDoc::CreateFromString(const std::string& strTemplate, const std::string& root) {
    const auto placeholder = strTemplate.find("%s");
    if (strTemplate.empty() || root.empty() || placeholder == std::string::npos) return false;
    std::string text = strTemplate;
    // A plain replacement, not a printf-style format: DTDs use percent signs for parameter
    // entities, and these must pass through untouched.
    text.replace(placeholder, 2, GetInlineDoctype(root));
    // Parsed from memory: no scratch file is shared between documents or processes.
    if (!loadXML(text) || GetDocumentElement().isNull()) {
        VXLogPPErrorF("Failed to LoadDocumentSync: %s", root.c_str());
        return false;
    }
    return true;
}
