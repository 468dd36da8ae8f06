/*
 * Adapts the main open page to two hosts by hiding controls; for the transcript manager it also
 * clears the update options and leads to the theme page.
 */
#include "importlib/wizard/variants/VariantOpenPages.h"

#include "importlib/wizard/TXImportWizard.h"
#include "platform/ui/Controls.h"

namespace impora {

void CScxMgrOpenPage::UpdateControls() {
    for (const int id : {1498, 1460, 1499, 1500, 1501, 1504, 1505, 1506, 1510, 1511, 1512})
        control(id).show(false);
    EnableBack(false);
    EnableNext(true);
    CTzTxOpenPage::UpdateControls();
}

void CScxMgrOpenPage::SetDefaultsForType() {
    m_bReplaceText = 0;
    m_bImportExhibits = 0;
    m_bImportAnnotations = 0;
    m_bImportSummary = 0;
    m_bImportDesignations = 0;
    m_nAnnotations = -1;
    m_nSummary = -1;
    m_nDesignations = -1;
    // Before the window exists only the members are set; there are no controls to write them to.
    if (isCreated()) updateData(false);
    UpdateControls();
}

int CScxMgrOpenPage::GetNextPageId() {
    CTXImportWizard* wizard = Wizard();
    if (wizard != nullptr) {
        const int type = wizard->m_nImportFileType;
        // Two inputs of whatever type go to the theme page, a single one only with type 2, 3 or
        // 16.
        if (wizard->m_ImportData.size() > 1 || type == 2 || type == 3 || type == 16)
            return CPageTypes::eThemePage;
    }
    return CTzTxOpenPage::GetNextPageId();
}

void CPubTxOpenPage::UpdateControls() {
    for (const int id : {1499, 1500, 1501, 1504, 1505, 1506, 1510, 1511, 1512}) control(id).show(false);
    CTzTxOpenPage::UpdateControls();
}

}  // namespace impora
