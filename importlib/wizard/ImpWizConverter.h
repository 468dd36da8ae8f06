#pragma once
#include "importlib/readers/TextToScxConverter.h"

namespace impora {

class CTXImportWizard;

// The text converter as the import wizard runs it: when it finishes it hands the wizard the
// pages found (less the unnumbered ones when those are excluded and the file has line numbers),
// the unnumbered-page count and whether line one varies between pages. For an input whose pages
// are delimited by the input itself, a page shorter or longer than the expected length is kept
// as it is without asking.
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
    // Answers the line-count questions itself (they are logged) when the input delimits its pages.
    int OnQuery(int kind, int style, int value1, int value2, int* answer) override;

private:
    CTXImportWizard& m_wizard;
    bool m_bExcludeUnnumbered;
    bool m_bPagesDelimited;
    int m_nFirstPageWritten = 0;
    bool m_bFirstSeen = false;
};

}  // namespace impora
