/*
 * Runs the options dialog for importing designations or annotations, the template id deciding
 * which, and the drawn list of types that designations use. The list holds its types beside the
 * combo box, and one index serves both. A click on a mode, or a new choice of items, updates the
 * dialog's members and is then passed to the review page through the parent wizard. The types come
 * from the callbacks object, which may be null. The constructor registers the resources inside the
 * base class initialiser, because the template id must be known before the base is built.
 */
#include "importlib/wizard/designations/DesignationImportOptsDlg.h"

#include "importlib/wizard/designations/DesignationResources.h"
#include "importlib/wizard/designations/DesignationsWiz.h"
#include "platform/gfx/DC.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Input.h"
#include "printing/HatchedRect.h"
#include "shell/kit/help/HtmlHelp.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace impora {

// CDesignationTypeComboBox -----------------------------------------------------------------

void CDesignationTypeComboBox::Attach(const ui::ComboBox& combo) {
    m_combo = combo;
    // The drawer captures this object's address, so the object must stay in place for as long as
    // the combo box can draw.
    m_combo.setItemDrawer([this](gfx::DC& dc, const ui::ComboItem& item) { DrawItem(dc, item); });
    m_combo.setFrameColors(kFocusedFrame, kFrame);
    // The item height is taken from the combo box's font at this moment; a font set after Attach
    // would not change it.
    gfx::DC dc = gfx::DC::measuring(96, 96);
    dc.selectFont(m_combo.font());
    m_combo.setItemHeight(dc.textExtent("Sample").cy);
}

// Both lists are emptied together, since a selected index is looked up in m_Types.
void CDesignationTypeComboBox::ResetContent() {
    m_combo.resetContent();
    m_Types.clear();
}

void CDesignationTypeComboBox::AddType(const SType& type) {
    // Appended to both lists so that the positions agree. This holds only while the combo box
    // keeps its entries in the order they were added.
    m_Types.push_back(type);
    m_combo.addString(type.m_strName);
}

const CDesignationTypeComboBox::SType* CDesignationTypeComboBox::SelectedType() const {
    const int selected = m_combo.curSel();
    // Without a selection the result is null. Otherwise the pointer leads into m_Types and is no
    // longer valid after the next AddType or ResetContent.
    if (selected < 0 || static_cast<std::size_t>(selected) >= m_Types.size()) return nullptr;
    return &m_Types[static_cast<std::size_t>(selected)];
}

void CDesignationTypeComboBox::DrawItem(gfx::DC& dc, const ui::ComboItem& item) const {
    if (item.index < 0 || static_cast<std::size_t>(item.index) >= m_Types.size()) return;
    const SType& type = m_Types[static_cast<std::size_t>(item.index)];
    const gfx::Rect& r = item.rect;
    dc.fillRect(r, gfx::rgb(255, 255, 255));
    if (item.selected) dc.frameRect(r, gfx::rgb(0, 0, 0));
    dc.setBkMode(gfx::BkMode::Transparent);
    // The sample is 14 by 14, one below the top of the item. The text starts at 19, which leaves a
    // gap of 5.
    FillHatchedRect(dc, gfx::Rect{r.left, r.top + 1, r.left + 14, r.top + 15},
                    static_cast<gfx::Color>(type.m_nColour), type.m_nHatch, false);
    dc.setTextColor(gfx::rgb(0, 0, 0));
    gfx::Rect text{r.left + 19, r.top, r.right, r.bottom};
    // kNoPrefix shows an '&' in a type's name as it is instead of taking it as a shortcut mark.
    dc.drawText(type.m_strName, text, gfx::dt::kSingleLine | gfx::dt::kVCenter | gfx::dt::kNoPrefix);
}

// CDesignationImportOptsDlg ----------------------------------------------------------------

CDesignationImportOptsDlg::CDesignationImportOptsDlg(IImportDesignations* callbacks,
                                                     const std::vector<SDesignationItem>& chosen,
                                                     CTxItemReviewPage* reviewPage, int templateId,
                                                     ui::Window* parent)
    : ui::Dialog((EnsureDesignationResources(), templateId), parent),
      m_Chosen(chosen),
      m_pCallbacks(callbacks),
      m_pReviewPage(reviewPage),
      m_bAnnotations(templateId == IDD_ANNOTATION_OPTIONS) {
    onCommand(kIdChoose, [this] { OnChooseItems(); });
    onCommand(kIdModeFirst, [this] { OnModeClicked(); });
    onCommand(kIdReplace, [this] { OnModeClicked(); });
}

CDesignationImportOptsDlg::~CDesignationImportOptsDlg() = default;

void CDesignationImportOptsDlg::doDataExchange(ui::DataExchange& dx) {
    ui::ddxCheck(dx, kIdDiscardNotes, m_nDiscardNotes);
    ui::ddxRadio(dx, kIdModeFirst, m_nMode);
}

bool CDesignationImportOptsDlg::onInitDialog() {
    const bool focus = ui::Dialog::onInitDialog();
    // For annotations the type list is never attached, which is why the other methods test
    // m_bAnnotations before they use it.
    if (!m_bAnnotations) {
        m_TypeList.Attach(item<ui::ComboBox>(kIdTypeList));
        FillTypeList();
        m_TypeList.Combo().setOwner(this);
    }
    return focus;
}

void CDesignationImportOptsDlg::FillTypeList() {
    m_TypeList.ResetContent();
    // Without callbacks the count is 0, the list stays empty and SelectedType returns null.
    const int count = m_pCallbacks != nullptr ? m_pCallbacks->GetTypeCount() : 0;
    for (int i = 0; i < count; ++i) {
        CDesignationTypeComboBox::SType type;
        m_pCallbacks->GetType(i, &type.m_nId, &type.m_strName, &type.m_nColour, &type.m_nHatch);
        m_TypeList.AddType(type);
    }
    invalidate();
    // Refilling puts the selection back on the first type, whatever was selected before.
    m_TypeList.Combo().setCurSel(0);
}

void CDesignationImportOptsDlg::TakeSelectedType() {
    // Replaces the whole choice with the one selected type, or leaves it empty when none is
    // selected.
    m_Chosen.clear();
    if (const CDesignationTypeComboBox::SType* type = m_TypeList.SelectedType())
        m_Chosen.push_back(SDesignationItem{type->m_strName, type->m_nId});
}

void CDesignationImportOptsDlg::ApplyToReviewPage() {
    // Does nothing when the parent is missing or is another kind of window, as the cast then gives
    // null.
    if (auto* wizard = dynamic_cast<CDesignationsWiz*>(parent()))
        wizard->ApplyToReviewPage(m_nMode, m_Chosen);
}

void CDesignationImportOptsDlg::OnChooseItems() {
    if (m_pCallbacks != nullptr) m_pCallbacks->ChooseItems(m_Chosen);
    ApplyToReviewPage();
    // Asks the callbacks for the types again. The refill leaves m_Chosen alone; for designations,
    // the next click on a mode or OK replaces it with the selected type.
    if (!m_bAnnotations) FillTypeList();
}

void CDesignationImportOptsDlg::OnModeClicked() {
    // Brings the clicked mode into m_nMode first; without this the review page would get the
    // previous one.
    updateData(true);
    if (!m_bAnnotations) TakeSelectedType();
    ApplyToReviewPage();
}

void CDesignationImportOptsDlg::onOK() {
    // Takes the type before the base class closes the dialog. For annotations m_Chosen stays as it
    // is.
    if (!m_bAnnotations) TakeSelectedType();
    ui::Dialog::onOK();
}

void CDesignationImportOptsDlg::OnHelpInfo() {
    ShowHelpTopic(2022);
}

bool CDesignationImportOptsDlg::onKeyDown(int virtualKey) {
    if (virtualKey == ui::vk::kF1) {
        OnHelpInfo();
        return true;
    }
    return ui::Dialog::onKeyDown(virtualKey);
}

}  // namespace impora
