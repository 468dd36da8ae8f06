#pragma once
#include "importlib/readers/TextToScxConverter.h"

namespace impora {

class CTXImportWizard;

// The text converter as the import wizard runs it: when it finishes it hands the wizard the
// pages found (less the unnumbered ones when those are excluded and the file has line numbers),
// the unnumbered-page count and whether line one varies between pages.
class CImpWizConverter : public CTextToScxStructure {
public:
    // Loads the wizard's options when they are not yet loaded.
    explicit CImpWizConverter(CTXImportWizard& wizard);

    // The page number of the first page written; 0 before any.
    int GetFirstPageWritten() const { return m_nFirstPageWritten; }

protected:
    bool WriteLine(const std::string& text, const std::string& timeStamp, int pageNumber, int lineNumber,
                   int flags) override;
    bool Finish() override;

private:
    CTXImportWizard& m_wizard;
    bool m_bExcludeUnnumbered;
    int m_nFirstPageWritten = 0;
    bool m_bFirstSeen = false;
};

}  // namespace impora
