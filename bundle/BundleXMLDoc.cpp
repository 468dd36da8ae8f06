/*
 * Loads bundle documents, repairs those whose DTD cannot be fetched, and builds new ones from
 * templates. During a load, a parse error about a DTD reaches HandleReportError, which has
 * FixDoctype write a copy with the DTD inlined and point m_strFilePath at it for the retry. Load
 * then restores the original path and records the kind. CreateFromString gets its DOCTYPE from the
 * same GetInlineDoctype but parses from memory.
 */
#include "bundle/BundleXMLDoc.h"

#include <strings.h>

#include <cctype>

#include "bundle/DtdFolder.h"
#include "bundle/FileText.h"
#include "devkit/VXLogger.h"
#include "foundation/text/GuidText.h"
#include "foundation/files/TempFolder.h"
#include "foundation/files/XFileSys.h"

namespace {

// Pairs a root name with a bare file name; the folder is added in GetInlineDoctype.
struct RootDtd {
    const char* root;
    const char* dtd;
};

// Several roots may share one DTD file, as the two TranscriptLink roots do. A root missing here
// gets no inline DOCTYPE.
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

// The numbers agree with CBinderXMLDoc::Kind and must stay in step with it; 8 has no entry here. A
// root without an entry still loads, but leaves m_nKind as it was.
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

// Turns a repair marker such as " Bundle " into the bare root "Bundle"; text of blanks alone gives
// an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

std::string NewGuidString() {
    // Room for the 36 characters and the terminating zero.
    char text[37];
    GuidToString(plat::sys::newGuid(), text);
    std::string guid(text);
    for (char& c : guid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return guid;
}

bool IsGuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The groups of 8, 4, 4 and 4 digits put the hyphens at 8, 13, 18 and 23; each other place
        // must hold a hexadecimal digit.
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

CBundleXMLDoc::CBundleXMLDoc() : XMLDoc(1, false) {}

CBundleXMLDoc::~CBundleXMLDoc() = default;

// Created on demand, so a document that needs no repair makes no folder through this call.
const std::string& CBundleXMLDoc::GetTempFolder() {
    if (!m_tempFolder) m_tempFolder = std::make_unique<CTempFolder>();
    return m_tempFolder->GetPath();
}

bool CBundleXMLDoc::Load(const std::string& path, bool bPreserveWhiteSpace) {
    m_bRepairTried = false;
    // Goes through the virtual GetDtdFolder, so a derived class can redirect the search; it has to
    // be set before the parse starts.
    SetDtdSearchFolder(GetDtdFolder());
    // A repair loads from a copy that is deleted afterwards; saves go to the original file. The
    // path is copied first: callers may pass m_strFilePath itself, which the repair changes.
    const std::string original = path;
    const bool loaded = XMLDoc::Load(original, bPreserveWhiteSpace);
    m_strFilePath = original;
    // The kind is looked up only after a successful parse; a failed load leaves the previous
    // m_nKind in place.
    return loaded && AcceptLoadedDoctype(GetDoctype(), kKinds, m_nKind);
}

bool CBundleXMLDoc::HandleReportError(int nLine, int nLinePos, long nErrorCode,
                                      const std::string& strLocation, const std::string& strReason) {
    // Only the first parse is repaired: the reload of the copy must not rewrite the copy itself.
    if (!m_bRepairTried && IsMissingDtdReason(strReason)) {
        // Set before the repair runs, so a repair that fails is not tried again within the same
        // load.
        m_bRepairTried = true;
        m_bDtdRetry = FixDoctype();
    }
    // The base class receives the error in either case, with m_bDtdRetry already holding the
    // result of the repair.
    return XMLDoc::HandleReportError(nLine, nLinePos, nErrorCode, strLocation, strReason);
}

std::string CBundleXMLDoc::GetDtdFolder() {
    return FindDtdFolder();
}

bool CBundleXMLDoc::FixDoctype() {
    if (m_strFilePath.empty()) return false;
    const std::string source = m_strFilePath;
    const std::string target = JoinPath(GetTempFolder(), FileNameOfPath(source));
    // Blanks around the root keep " Bundle " from matching a BundleIndex line. When the root is
    // known but its DTD cannot be read, the result is empty too, and the copy loses its DOCTYPE
    // line.
    const auto inlineDoctype = [this](const std::string& line) {
        for (const char* root : kRepairRoots) {
            if (line.find(root) != std::string::npos) return GetInlineDoctype(trimmed(root));
        }
        return std::string();  // a root we do not know: the copy has no DOCTYPE
    };
    if (!RewriteDoctypeLine(source, target, inlineDoctype)) return false;
    VXLogPPDebugF("XML file copied from %s to %s", source.c_str(), target.c_str());
    // Changed only once the copy is written, so a failed repair keeps the old path, and messages
    // logged by GetInlineDoctype name the source file.
    m_strFilePath = target;
    return true;
}

std::string CBundleXMLDoc::GetDtdFileName(const std::string& root) {
    for (const RootDtd& entry : kRootDtds) {
        if (strcasecmp(root.c_str(), entry.root) == 0) return entry.dtd;
    }
    return std::string();
}

// The DTD text becomes the internal subset, so the parser needs no external file. Each failure is
// logged and gives an empty string, which callers insert as it is, leaving a document without a
// DOCTYPE.
std::string CBundleXMLDoc::GetInlineDoctype(const std::string& root) {
    const std::string file = GetDtdFileName(root);
    if (file.empty()) {
        VXLogPPErrorF("Failed to determine DTD file for %s", m_strFilePath.c_str());
        return std::string();
    }
    const std::string path = JoinPath(GetDtdFolder(), file);
    XFileStatus status;
    // Tested apart from the read so that the log tells a missing file from an unreadable one.
    if (!GetFileStatus(path.c_str(), status)) {
        VXLogPPErrorF("File not found error. %s", path.c_str());
        return std::string();
    }
    std::string dtd;
    if (!ReadWholeFile(path, dtd)) {
        VXLogPPErrorF("Failed to read DTD file %s (%d)", path.c_str(), 1);
        return std::string();
    }
    return "<!DOCTYPE " + root + " [\n" + dtd + "\n]>\n";
}

bool CBundleXMLDoc::CreateFromString(const std::string& strTemplate, const std::string& root) {
    const auto placeholder = strTemplate.find("%s");
    // These checks come before the DOM is touched, which is what leaves the document unchanged on
    // bad arguments.
    if (strTemplate.empty() || root.empty() || placeholder == std::string::npos) return false;
    std::string text = strTemplate;
    // A text replacement, not printf formatting: percent signs in the DTD, such as those of
    // parameter entities, come through unaltered. Only the first "%s" is replaced.
    text.replace(placeholder, 2, GetInlineDoctype(root));
    // Parsed from memory: no scratch file is shared between documents or processes.
    if (!loadXML(text) || GetDocumentElement().isNull()) {
        VXLogPPErrorF("Failed to LoadDocumentSync: %s", root.c_str());
        return false;
    }
    return true;
}
