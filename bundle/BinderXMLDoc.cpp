#include "bundle/BinderXMLDoc.h"

#include <cstdio>

#include "bundle/DtdFolder.h"
#include "bundle/FileText.h"
#include "foundation/files/TempFolder.h"

namespace {

struct DoctypeRule {
    const char* marker;  // the root as it stands in the old DOCTYPE line
    const char* line;    // the DOCTYPE line written, %s receiving the DTD file
    const char* dtd;
};

// Tested in this order: " Transcripts " must not be taken for " Transcript ", which is why the
// root is matched with a blank on each side.
constexpr DoctypeRule kDoctypeRules[] = {
    {" BinderTranscriptInfo ", "<!DOCTYPE BinderTranscriptInfo SYSTEM \"%s\">\n", "bndr2001_02_12.dtd"},
    {" Transcript ", "<!DOCTYPE Transcript SYSTEM \"%s\">\n", "scriv2001_02_12.dtd"},
    {" ReportResult ", "<!DOCTYPE ReportResult SYSTEM \"%s\">\n", "result2002_10_23.dtd"},
    {" Issues ", "<!DOCTYPE Issues SYSTEM \"%s\">\n", "Issue2001_09_12.dtd"},
    {" Transcripts ", "<!DOCTYPE Transcripts SYSTEM \"%s\">\n", "transcript2001_09_12.dtd"},
    {" BundleIndex ", "<!DOCTYPE BundleIndex SYSTEM \"%s\">\n", "bundleindex2003_07_25.dtd"},
    {" Bundle ", "<!DOCTYPE Bundle SYSTEM \"%s\">\n", "bundle2003_07_25.dtd"},
    {" Exhibits ", "<!DOCTYPE ExhibitList SYSTEM \"%s\">\n", "exhibitlist2002_08_13.dtd"},
};

constexpr DoctypeKind kKinds[] = {
    {"Transcript", CBinderXMLDoc::kindTranscript},
    {"BinderTranscriptInfo", CBinderXMLDoc::kindBinderTranscriptInfo},
    {"ReportResult", CBinderXMLDoc::kindReportResult},
    {"Issues", CBinderXMLDoc::kindIssues},
    {"Transcripts", CBinderXMLDoc::kindTranscripts},
    {"Bundle", CBinderXMLDoc::kindBundle},
    {"BundleIndex", CBinderXMLDoc::kindBundleIndex},
    {"Exhibits", CBinderXMLDoc::kindExhibits},
    {"Summaries", CBinderXMLDoc::kindSummaries},
};

std::string rewrittenDoctype(const std::string& line) {
    for (const DoctypeRule& rule : kDoctypeRules) {
        if (line.find(rule.marker) == std::string::npos) continue;
        char text[256];
        std::snprintf(text, sizeof text, rule.line, rule.dtd);
        return text;
    }
    return line;
}

}  // namespace

CBinderXMLDoc::CBinderXMLDoc() : XMLDoc(3, false) {}

CBinderXMLDoc::~CBinderXMLDoc() = default;

bool CBinderXMLDoc::Load(const std::string& path, bool bPreserveWhiteSpace) {
    m_bRepairTried = false;
    SetDtdSearchFolder(GetDtdFolder());
    // A repair loads from a copy that is deleted afterwards; saves go to the original file. The
    // path is copied first: callers may pass m_strFilePath itself, which the repair changes.
    const std::string original = path;
    const bool loaded = XMLDoc::Load(original, bPreserveWhiteSpace);
    m_strFilePath = original;
    return loaded && AcceptLoadedDoctype(GetDoctype(), kKinds, m_nKind);
}

bool CBinderXMLDoc::HandleReportError(int nLine, int nLinePos, long nErrorCode,
                                      const std::string& strLocation, const std::string& strReason) {
    // Only the first parse is repaired: the reload of the copy must not rewrite the copy itself.
    if (!m_bRepairTried && IsMissingDtdReason(strReason)) {
        m_bRepairTried = true;
        m_bDtdRetry = FixDoctype();
    }
    return XMLDoc::HandleReportError(nLine, nLinePos, nErrorCode, strLocation, strReason);
}

std::string CBinderXMLDoc::GetDtdFolder() {
    return FindDtdFolder();
}

bool CBinderXMLDoc::FixDoctype() {
    if (m_strFilePath.empty()) return false;
    if (!m_repairFolder) m_repairFolder = std::make_unique<CTempFolder>();
    const std::string target = JoinPath(m_repairFolder->GetPath(), FileNameOfPath(m_strFilePath));
    if (!RewriteDoctypeLine(m_strFilePath, target, rewrittenDoctype)) return false;
    m_strFilePath = target;
    return true;
}
