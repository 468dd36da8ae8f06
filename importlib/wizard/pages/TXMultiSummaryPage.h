#pragma once
#include <memory>

#include "importlib/wizard/TXWizPage.h"

namespace impora {

// The last page: entering it runs the import and lists what was imported; "<< &Again" starts
// a new selection, "Close" ends the wizard as finished.
class CTXMultiSummaryPage : public CTXWizPage {
public:
    static constexpr int kIdList = 1233;

    explicit CTXMultiSummaryPage(bool update);
    ~CTXMultiSummaryPage() override;

    int GetNextPageId() override { return CPageTypes::eOpenPage; }
    int GetPrevPageId() override { return CPageTypes::eSummaryPage; }
    bool OnNextEntry() override;
    bool OnNextExit() override;
    void UpdateWizardButtons() override;
    void ShowHelp() override;
    // Ends the wizard with the Finish button's command, so the host sees a completed run.
    void OnCancel() override;
    plat::ui::ListView* SummaryList() override { return m_pList.get(); }

protected:
    bool onInitDialog() override;
    bool onQueryCancel() override;

private:
    // Update mode: only Close is offered.
    void HideUpdateButtons();

    std::unique_ptr<plat::ui::ListView> m_pList;
};

}  // namespace impora
