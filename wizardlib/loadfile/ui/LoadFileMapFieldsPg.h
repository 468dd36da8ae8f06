#pragma once
#include <cstdint>
#include <string>

#include "wizardlib/framework/TZWizard.h"
#include "wizardlib/loadfile/LoadFileParser.h"
#include "wizardlib/loadfile/ui/LoadFileRows.h"

namespace plat::ui {
class ListView;
}

class CWizardSheet;
class CLoadFileMgr;
struct CLoadFileLSPData;
class ICharacterCache;
class ICharacterCtlr;
class ICustPropDefCollection;

// The last page of a load-file import: the load file in a list with one column per field, each
// column mapped to a target property (or a custom property), skipped, or marking where a new
// document starts; mapped automatically from a first row of field names on request. Finish runs
// the content processor over every row to build the wizard's records. In key-facts mode the
// targets are key-fact properties.
class CLoadFileMapFieldsPg : public CWizardPage {
public:
    enum ControlId {
        kFirstRow = 4046,
        kField = 4048,
        kName = 4049,
        kSkip = 4050,
        kNewDoc = 4051,
        kWhen = 4052,
        kList = 4053,
        kGroup = 4054,
        kNote = 4076
    };
    static constexpr int kHelpTopic = 3008;
    static constexpr int kKeyFactsHelpTopic = 166;
    // How far a selected column is widened, in pixels.
    static constexpr int kWidenBy = 40;

    // The host's name cache and person controller (both may be null) with the flag that asks
    // for the names of the imported records to be registered; the custom property definitions
    // (may be null).
    CLoadFileMapFieldsPg(ICharacterCache* cache, ICharacterCtlr* controller, bool registerNames,
                         ICustPropDefCollection* custPropDefs, bool keyFacts);
    ~CLoadFileMapFieldsPg() override;
    // The host's name cache and person controller, for a page made without them.
    void SetCharacterRegistration(ICharacterCache* cache, ICharacterCtlr* controller, bool registerNames);

    // Reads the load file into the list: one column per mapping (at least one per field of the
    // first row), one item per data row with the parser's row number as its data.
    void LoadColumns();
    // Maps a column to a name, resetting the columns it conflicts with; with the type check,
    // compares the source field's data type with the target's.
    void ResetColumnName(int column, const std::string& name, std::uint32_t customId, bool checkTypes,
                         const std::string& sourceName);
    // Maps unmapped columns whose first-row text is a target name no column carries yet.
    void AutoMapping();
    // Builds the wizard's records from every row; false with the reason when it cannot start.
    bool RunImport(std::string& error);
    void Refresh();
    void UpdateNote();
    // Shows a column's mapping in the boxes, widened and in view in the list.
    void SelectColumn(int column);

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnWizardFinish() override;
    void DoHelp() override;

    virtual void OnFieldSelChange();
    virtual void OnNameSelChange();
    virtual void OnSkipClick();
    virtual void OnNewDocClick();
    virtual void OnWhenSelChange();
    virtual void OnFirstRowClick();
    virtual void OnHeaderClick(int column);

    plat::ui::ListView* GetList() const { return m_list; }
    const CLoadFileRows& GetRows() const { return m_rows; }
    const std::string& GetPendingWarning() const { return m_strWarning; }
    int GetSelectedColumn() const { return m_nSelected; }
    bool IsKeyFacts() const { return m_bKeyFacts; }

protected:
    bool onInitDialog() override;
    CWizardSheet* Sheet() const;

private:
    CLoadFileMgr* Manager() const;
    CLoadFileLSPData* Settings() const;
    // The name box's entry whose text, with every "&" doubled, is the name (-1 when none).
    int FindNameEntry(const std::string& name) const;
    std::uint32_t CustomIdOf(const std::string& name) const;
    int CustomTypeOf(std::uint32_t id) const;
    bool HasReviewData() const;
    void FillFieldBox();
    std::string SourceNameOf(int column) const;
    void RegisterNames();
    void ShowRowErrors();

    ICharacterCache* m_pCache;
    ICharacterCtlr* m_pController;
    bool m_bRegisterNames;
    ICustPropDefCollection* m_pCustPropDefs;
    bool m_bKeyFacts;
    CLoadFileParser m_parser;
    CLoadFileRows m_rows;
    plat::ui::ListView* m_list = nullptr;
    int m_nSelected = -1;
    bool m_bUserFirstRow = false;
    std::string m_strWarning;
    // The last mapped column's name before the type check, its new name and its index.
    std::string m_strPrevName;
    std::string m_strNewName;
    int m_nPrevColumn = -1;
    // Which of the two ways of naming the files a run over the columns has met.
    bool m_bPartialPath = false;
    bool m_bFullPath = false;
};
