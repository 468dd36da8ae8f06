/*
 * Offers transcripts as a checkbox list and, on Finish, adds the ids of the ticked rows to every
 * record in the sheet. Names, ids and kept ticks are separate lists matched by row number, so they
 * must stay in the same order. The records must already be in the sheet when this page finishes,
 * because it only adds to them.
 */
#include "wizardlib/importwiz/TranscriptLinkPage.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlFactory.h"
#include "shell/kit/controls/CheckboxSelectionList.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/importwiz/WizardSheet.h"

namespace ui = plat::ui;

namespace {

// The static control only reserves the place and id that the real list takes over in onInitDialog.
unsigned registered() {
    const int id = static_cast<int>(CTranscriptLinkPage::kTemplateId);
    if (!ui::res::findDialog(id)) {
        ui::DialogTemplate t;
        t.caption = "Select Transcripts To Link";
        t.width = 317;
        t.height = 143;
        t.controls = {{CTranscriptLinkPage::kListId, ui::ControlKind::Static, "", 7, 7, 303, 129}};
        ui::res::addDialog(id, t);
    }
    return CTranscriptLinkPage::kTemplateId;
}

}  // namespace

CTranscriptLinkPage::CTranscriptLinkPage() : CWizardPage(registered(), true) {
    setHeaderTitle("Transcript Files");
    setHeaderSubTitle("Select Transcripts to Link");
}

CTranscriptLinkPage::~CTranscriptLinkPage() = default;

bool CTranscriptLinkPage::onInitDialog() {
    CWizardPage::onInitDialog();
    int columns = 2;
    m_list = std::make_unique<CCheckboxSelectionListCtrlEx>(this, false, &columns);
    // Puts the list where the placeholder stood; the anchor that follows then applies to the list
    // under the same id.
    ui::createInPlaceOf(*m_list, kListId);
    Anchors().setAnchor(kListId, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    // A fresh list has no columns; it makes its two on the first row inserted.
    m_list->SetColumnLabel("Transcripts", 1);
    for (std::size_t row = 0; row < m_names.size(); ++row) {
        const int index = m_list->InsertRow(static_cast<int>(row), m_names[row], false, 0);
        // On the first visit m_checked is empty, so the bounds test leaves every row unticked.
        if (row < m_checked.size() && m_checked[row]) m_list->SetTick(index, true);
    }
    m_list->SetColumnLabel("Transcripts", 1);
    return true;
}

bool CTranscriptLinkPage::OnSetActive() {
    const bool answer = CTZWizardPage::OnSetActive();
    // Finish needs no tick: linking no transcript is a valid answer.
    EnableFinish(true);
    EnableNext(false);
    EnableBack(true);
    // The count test keeps an empty list from asking for rows 0 to -1.
    if (m_list && m_list->itemCount() > 0) m_list->redrawItems(0, m_list->itemCount() - 1);
    return answer;
}

int CTranscriptLinkPage::OnWizardBack() {
    updateData(true);
    // The first page may take this page off the sheet and add it again, which makes its list
    // anew: the ticks are kept here.
    m_checked.clear();
    if (m_list)
        for (int row = 0; row < m_list->itemCount(); ++row) m_checked.push_back(m_list->IsTicked(row));
    return CWizardPage::OnWizardBack();
}

bool CTranscriptLinkPage::OnWizardFinish() {
    updateData(true);
    auto* sheet = dynamic_cast<CWizardSheet*>(GetSheet());
    if (sheet != nullptr && m_list) {
        // Last row first: each record receives the checked ids in reverse list order.
        for (int row = m_list->itemCount() - 1; row >= 0; --row) {
            // With ids 5, 6, 7 and the first and last rows ticked, each record receives 7, then 5.
            // A row without an id is skipped.
            if (!m_list->IsTicked(row) || row >= static_cast<int>(m_ids.size())) continue;
            for (CDataImportData& record : sheet->GetData())
                record.AddTranscriptLinkID(m_ids[static_cast<std::size_t>(row)]);
        }
    }
    return CWizardPage::OnWizardFinish();
}

void CTranscriptLinkPage::DoHelp() {
    ShowHelpTopic(3000);
}
