#pragma once
#include <string>
#include <vector>

#include "importlib/api/DesignationTypes.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/controls/ComboBox.h"

namespace plat::gfx {
class DC;
}

namespace impora {

class CTxItemReviewPage;

// A drop-down list of designation types, each drawn as a swatch of its colour and hatch
// followed by its name, in the order the host gives them.
class CDesignationTypeComboBox {
public:
    struct SType {
        int m_nId = 0;
        std::string m_strName;
        int m_nColour = 0;
        int m_nHatch = 0;
    };

    // Takes the dialog's combo box: entries drawn here, as tall as "Sample" in its font, and a
    // frame cyan while it has the focus, grey otherwise.
    void Attach(const plat::ui::ComboBox& combo);
    void ResetContent();
    void AddType(const SType& type);
    const std::vector<SType>& Types() const { return m_Types; }
    // The selected type; null when none is selected.
    const SType* SelectedType() const;
    plat::ui::ComboBox& Combo() { return m_combo; }

    // Draws one entry (index 0 and up) into its rectangle.
    void DrawItem(plat::gfx::DC& dc, const plat::ui::ComboItem& item) const;

    static constexpr plat::gfx::Color kFocusedFrame = plat::gfx::rgb(0, 255, 255);
    static constexpr plat::gfx::Color kFrame = plat::gfx::rgb(155, 155, 155);

private:
    plat::ui::ComboBox m_combo;
    std::vector<SType> m_Types;
};

// The import options: whether incoming notes are dropped, how the chosen items are given to
// the records, and the choice of issues (annotations) or of one designation type.
class CDesignationImportOptsDlg : public plat::ui::Dialog {
public:
    static constexpr int kIdDiscardNotes = 6916, kIdModeFirst = 6919, kIdAppend = 6917, kIdReplace = 6918,
                         kIdUnusedMode = 6930, kIdChoose = 1507, kIdTypeList = 6927;

    // templateId: 400 for annotations, 1509 for designations; the parent is the wizard.
    CDesignationImportOptsDlg(IImportDesignations* callbacks, const std::vector<SDesignationItem>& chosen,
                              CTxItemReviewPage* reviewPage, int templateId, plat::ui::Window* parent);
    ~CDesignationImportOptsDlg() override;

    bool IsAnnotations() const { return m_bAnnotations; }
    CTxItemReviewPage* ReviewPage() const { return m_pReviewPage; }
    CDesignationTypeComboBox& TypeList() { return m_TypeList; }
    // Asks the host for its types and lists them, the first selected.
    void FillTypeList();
    void OnChooseItems();
    void OnModeClicked();
    void OnHelpInfo();

    int m_nDiscardNotes = 0;
    int m_nMode = 0;
    std::vector<SDesignationItem> m_Chosen;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;
    bool onKeyDown(int virtualKey) override;

private:
    // The chosen items become the selected type (none when the list has no selection).
    void TakeSelectedType();
    void ApplyToReviewPage();

    IImportDesignations* m_pCallbacks;
    CTxItemReviewPage* m_pReviewPage;
    bool m_bAnnotations;
    CDesignationTypeComboBox m_TypeList;
};

}  // namespace impora
