/*
 * Runs the text converter for the wizard: settings are copied from the wizard at construction,
 * questions and lines are intercepted on their way to the base class, and the totals go back to
 * the wizard at the end.
 */
#include "importlib/wizard/ImpWizConverter.h"

#include "importlib/readers/TxPreParser.h"
#include "importlib/wizard/TXImportWizard.h"

namespace impora {

CImpWizConverter::CImpWizConverter(CTXImportWizard& wizard)
    : m_wizard(wizard),
      m_bExcludeUnnumbered(wizard.Options().m_bExcludeUnnumberedPages != 0),
      m_bPagesDelimited(wizard.m_bPagesDelimited) {}

int CImpWizConverter::OnQuery(int kind, int style, int value1, int value2, int* answer) {
    if (m_bPagesDelimited && (kind == kTxQueryTooFewLines || kind == kTxQueryTooManyLines))
        style |= kTxStyleAutomatic | kTxStyleIgnoreDefault;
    return CTextToScxStructure::OnQuery(kind, style, value1, value2, answer);
}

bool CImpWizConverter::WriteLine(const std::string& text, const std::string& timeStamp, int pageNumber,
                                 int lineNumber, int flags) {
    // The flag, not the number, marks the first line, so a first page numbered 0 is recorded just
    // once too.
    if (!m_bFirstSeen) {
        m_bFirstSeen = true;
        m_nFirstPageWritten = pageNumber;
    }
    return CTextToScxStructure::WriteLine(text, timeStamp, pageNumber, lineNumber, flags);
}

bool CImpWizConverter::Finish() {
    m_wizard.m_nPageCount = m_nPagesWritten;
    m_wizard.m_bLine1Varies = m_bLine1Varies ? 1 : 0;
    m_wizard.m_nUnnumberedPages = m_nUnnumberedPages;
    // With 10 pages written, 3 of them unnumbered, the wizard gets 7.
    if (m_bExcludeUnnumbered && m_nLeadingUnnumbered != -1) m_wizard.m_nPageCount -= m_nUnnumberedPages;
    return CTextToScxStructure::Finish();
}

}  // namespace impora
