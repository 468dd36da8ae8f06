#pragma once
#include <memory>

#include "platform/ui/sheet/PropertySheet.h"

class CPdfOptionsDlg;
class CTranscriptDisplayOptsPage;
class CWordIndexDisplayOptsPage;

// "Options": the transcript and word-index display pages and the PDF export options page of
// printing. No Apply button; the caption's "?" sends the help command to the active page, which
// opens its topic in the program's help file.
class CDisplayOptionsWizard : public plat::ui::PropertySheet {
public:
    static constexpr int kIdWizFinish = 12325;

    explicit CDisplayOptionsWizard(plat::ui::Window* parent);
    ~CDisplayOptionsWizard() override;

    // Runs the sheet; on OK (or Finish) each page saves its settings. The sheet's answer.
    int Run();

    CTranscriptDisplayOptsPage& TranscriptPage() { return *m_pTranscriptPage; }
    CWordIndexDisplayOptsPage& WordIndexPage() { return *m_pWordIndexPage; }
    CPdfOptionsDlg& PdfPage() { return *m_pPdfPage; }

private:
    std::unique_ptr<CTranscriptDisplayOptsPage> m_pTranscriptPage;
    std::unique_ptr<CWordIndexDisplayOptsPage> m_pWordIndexPage;
    std::unique_ptr<CPdfOptionsDlg> m_pPdfPage;
};
