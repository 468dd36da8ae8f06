#include "bundle/xml/BinderXMLDoc.h"

#include <cstdio>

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

CBinderXMLDoc::CBinderXMLDoc() : DoctypeRepairXMLDoc(3, kKinds) {}

CBinderXMLDoc::~CBinderXMLDoc() = default;

bool CBinderXMLDoc::FixDoctype() {
    return WriteRepairedCopy(rewrittenDoctype);
}
