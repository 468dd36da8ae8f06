/*
 * Gathers three option pages in one sheet and stores their settings together once the sheet has
 * closed with a confirming answer.
 */
#include "shell/app/DisplayOptionsWizard.h"

#include "display/pages/DisplayOptsPages.h"
#include "platform/ui/Dialog.h"
#include "printing/options/PdfOptionsDlg.h"
#include "shell/kit/help/HtmlHelp.h"

CDisplayOptionsWizard::CDisplayOptionsWizard(plat::ui::Window* parent)
    : plat::ui::PropertySheet("Options", parent),
      m_pTranscriptPage(std::make_unique<CTranscriptDisplayOptsPage>()),
      m_pWordIndexPage(std::make_unique<CWordIndexDisplayOptsPage>()),
      m_pPdfPage(std::make_unique<CPdfOptionsDlg>(1)) {
    // The pages' help commands open their topics in the program's help file.
    SetDisplayOptionsHelpOpener([](int topic) { ShowHelpTopic(topic); });
    setNoApplyButton(true);
    setContextHelpButton(true, true);
    // The sheet gets plain pointers; the unique_ptr members own the pages, which therefore still
    // exist when Run reads them after doModal.
    addPage(m_pTranscriptPage.get());
    addPage(m_pWordIndexPage.get());
    addPage(m_pPdfPage.get());
}

CDisplayOptionsWizard::~CDisplayOptionsWizard() = default;

int CDisplayOptionsWizard::Run() {
    const int result = doModal();
    // Any other answer skips all three calls, so a cancelled sheet stores nothing from here.
    if (result == plat::ui::IDOK || result == kIdWizFinish) {
        m_pTranscriptPage->Commit();
        m_pWordIndexPage->Commit();
        m_pPdfPage->Store();
    }
    return result;
}
