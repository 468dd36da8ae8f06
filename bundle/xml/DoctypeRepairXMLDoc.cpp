#include "bundle/xml/DoctypeRepairXMLDoc.h"

#include "bundle/xml/DtdFolder.h"
#include "foundation/files/FileText.h"
#include "foundation/files/TempFolder.h"
#include "platform/text/CharClass.h"

namespace {

// Whether a parse-error reason says that the document's external DTD could not be fetched.
bool isMissingDtdReason(const std::string& reason) {
    return reason.find("Error processing resource") != std::string::npos &&
           reason.find(".dtd") != std::string::npos;
}

// The text of the file with its first line that contains "DOCTYPE" replaced (its line ending
// goes with it).
std::string withDoctypeLineReplaced(const std::string& text,
                                    const std::function<std::string(const std::string& line)>& replace) {
    std::string out;
    out.reserve(text.size() + 4096);
    bool replaced = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, next - start);
        if (!replaced && line.find("DOCTYPE") != std::string::npos) {
            out += replace(line);
            replaced = true;
        } else {
            out += line;
        }
        start = next;
    }
    return out;
}

}  // namespace

DoctypeRepairXMLDoc::DoctypeRepairXMLDoc(int parserLevel, std::span<const DoctypeKind> kinds)
    : XMLDoc(parserLevel, false), m_kinds(kinds) {}

DoctypeRepairXMLDoc::~DoctypeRepairXMLDoc() = default;

bool DoctypeRepairXMLDoc::Load(const std::string& path, bool bPreserveWhiteSpace) {
    m_bRepairTried = false;
    SetDtdSearchFolder(GetDtdFolder());
    // A repair loads from a copy that is deleted afterwards; saves go to the original file. The
    // path is copied first: callers may pass m_strFilePath itself, which the repair changes.
    const std::string original = path;
    const bool loaded = XMLDoc::Load(original, bPreserveWhiteSpace);
    m_strFilePath = original;
    if (!loaded) return false;
    const std::string doctype = GetDoctype();
    if (plat::text::equalNoCase(doctype, "Deprecated")) return false;
    for (const DoctypeKind& entry : m_kinds) {
        if (plat::text::equalNoCase(doctype, entry.name)) m_nKind = entry.kind;
    }
    return true;
}

bool DoctypeRepairXMLDoc::HandleReportError(int nLine, int nLinePos, long nErrorCode,
                                            const std::string& strLocation, const std::string& strReason) {
    // Only the first parse is repaired: the reload of the copy must not rewrite the copy itself.
    if (!m_bRepairTried && isMissingDtdReason(strReason)) {
        m_bRepairTried = true;
        m_bDtdRetry = FixDoctype();
    }
    return XMLDoc::HandleReportError(nLine, nLinePos, nErrorCode, strLocation, strReason);
}

std::string DoctypeRepairXMLDoc::GetDtdFolder() {
    return FindDtdFolder();
}

bool DoctypeRepairXMLDoc::WriteRepairedCopy(
    const std::function<std::string(const std::string& line)>& replace) {
    if (m_strFilePath.empty()) return false;
    if (!m_repairFolder) m_repairFolder = std::make_unique<CTempFolder>();
    if (m_repairFolder->GetPath().empty()) return false;  // never a copy in the current folder
    const std::string source = m_strFilePath;
    const std::string target = JoinPath(m_repairFolder->GetPath(), FileNameOfPath(source));
    std::string text;
    if (!ReadWholeFile(source, text) || !WriteWholeFile(target, withDoctypeLineReplaced(text, replace)))
        return false;
    m_strFilePath = target;
    return true;
}
