#include "importlib/wizard/pages/TXMultiSummaryPage.h"

#include "devkit/VXLogger.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/WizardResources.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ListView.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;

namespace impora {

namespace {
// Posted by the page to itself: hides the update's buttons once the button words still on
// their way to the sheet have arrived.
constexpr int kMsgHideUpdateButtons = 0x0400 + 0x3001;
}  // namespace

CTXMultiSummaryPage::CTXMultiSummaryPage(bool update) : CTXWizPage(IDD_SUMMARY_PAGE, update) {
    SetPageId(CPageTypes::eSummaryPage);
    onMessage(kMsgHideUpdateButtons, [this](std::uintptr_t, std::intptr_t) {
        // Only while the summary is still the page shown (Again may have left it).
        if (CTXImportWizard* wizard = Wizard(); wizard != nullptr && wizard->activePage() == this)
            HideUpdateButtons();
        return std::intptr_t{0};
    });
}

CTXMultiSummaryPage::~CTXMultiSummaryPage() = default;

bool CTXMultiSummaryPage::onInitDialog() {
    CTXWizPage::onInitDialog();
    const plat::gfx::Rect client = clientRect();
    m_pList = std::make_unique<ui::ListView>(this);
    m_pList->createList(plat::gfx::Rect{client.left + 7, client.top + 7, client.right - 7, client.bottom - 7},
                        kIdList);
    m_pList->setExtendedStyle(m_pList->extendedStyle() | ui::ListView::kFullRowSelect);
    const int w = m_pList->clientRect().width();
    m_pList->insertColumn(0, "File", w / 2 - 10);
    m_pList->insertColumn(1, "First Page", w / 6);
    m_pList->insertColumn(2, "Pages", w / 6 - 15);
    m_pList->insertColumn(3, "Lines per Page", w - w / 2 - 2 * (w / 6) + 25);
    CTXImportWizard* wizard = Wizard();
    if (wizard != nullptr && wizard->GetMode() == 2) {
        setHeaderTitle("Update Completed");
        setHeaderSubTitle("");
    }
    Anchors().setAnchor(kIdList, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    return true;
}

bool CTXMultiSummaryPage::OnNextEntry() {
    VXLogPPDebug("int __thiscall CTXMultiSummaryPage::OnNextEntry(void)");
    CTXWizPage::OnNextEntry();
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    if (wizard->GetMode() != 2) EnableNext(true);
    wizard->control(ui::IDCANCEL).setText("Close");
    // Enter closes the wizard: the run is over, and "<< Again" would start another. Posted
    // after the button words of the run, each of which makes Next the default again.
    wizard->postMessage(ui::kMsgSetDefId, static_cast<std::uintptr_t>(ui::IDCANCEL));
    return true;
}

bool CTXMultiSummaryPage::OnNextExit() {
    if (CTXImportWizard* wizard = Wizard()) {
        wizard->ClearMultiSummary();
        // Again: Enter goes on with Next on the pages of the new run.
        wizard->setDefaultButton(ui::kIdWizNext);
    }
    return true;
}

void CTXMultiSummaryPage::UpdateWizardButtons() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return;
    wizard->control(ui::IDCANCEL).setText(LoadFormattedString(IDS_CLOSE));
    wizard->GroupsButton().show(false);
    wizard->GetExamine().show(false);
    if (wizard->GetMode() == 2) {
        HideUpdateButtons();
        // The pages before posted their button words (a disabled Finish among them); each would
        // show Next or Finish again on arrival.
        postMessage(kMsgHideUpdateButtons);
    } else {
        wizard->control(ui::kIdWizNext).setText(LoadFormattedString(IDS_AGAIN));
    }
}

void CTXMultiSummaryPage::HideUpdateButtons() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr || wizard->GetMode() != 2) return;
    for (const int id : {ui::kIdWizBack, ui::kIdWizNext, ui::kIdWizFinish}) wizard->control(id).show(false);
}

void CTXMultiSummaryPage::ShowHelp() {
    ShowHelpTopic(m_bUpdate ? 2000 : 2001);
}

void CTXMultiSummaryPage::OnCancel() {
    if (CTZWizardSheet* sheet = GetSheet()) sheet->endDialog(ui::kIdWizFinish);
}

bool CTXMultiSummaryPage::onQueryCancel() {
    OnCancel();
    return false;
}

}  // namespace impora
