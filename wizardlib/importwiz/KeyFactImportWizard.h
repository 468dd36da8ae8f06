#pragma once
#include <memory>
#include <string>

#include "foundation/settings/KvoSettings.h"
#include "wizardlib/api/WizardApi.h"
#include "wizardlib/framework/TZWizard.h"
#include "wizardlib/importwiz/ImportWizards.h"
#include "wizardlib/importwiz/WizardSheet.h"

// The first page of the key-facts wizard: the CSV file to import, chosen with Browse. The folder
// of the last file chosen is kept in the settings ("OpenPath" in "ImportWiz").
class CKeyFactOpenFilePage : public CWizardPage, public CKvoSettings {
public:
    static constexpr unsigned kTemplateId = 10803;
    static constexpr int kPathEdit = 4072;
    static constexpr int kBrowse = 4073;

    CKeyFactOpenFilePage();
    ~CKeyFactOpenFilePage() override;

    const char* GetSectionKey() override { return "ImportWiz"; }
    // The library's own settings key, as the load-file manager's, whatever the host's key is.
    plat::reg::Key OpenAppKey() override;
    void OnBrowse();
    // The path in the edit changed (typed or pasted).
    void OnPathChange();
    bool OnSetActive() override;
    bool CanLeaveForward() override;

    const std::string& GetFilePath() const { return m_strFilePath; }
    const std::string& GetOpenFolder() const { return m_strOpenFolder; }
    bool IsFileChosen() const { return m_bFileChosen; }

protected:
    bool onInitDialog() override;

private:
    CWizardSheet* Sheet() const;
    // Pads the manager's column mappings to the number of fields of the file's first row.
    void ReadHeaderRow();

    std::string m_strFilePath;
    std::string m_strOpenFolder;
    bool m_bFileChosen = false;
};

// The key-facts import wizard: a CSV file whose columns are mapped to key-fact properties; every
// row becomes a record carrying a key fact.
class WIZARD_API CKeyFactImportWizard : private CWizardProcessorHolder, public CWizardSheet {
public:
    CKeyFactImportWizard(IContentPropertySettings& settings, ICustPropDefCollection* custPropDefs);
    ~CKeyFactImportWizard() override;

    void Init() override;
    int GetContentImportDataType() override { return 21; }
    CKeyFactOpenFilePage* GetOpenFilePage() const { return m_pOpenFilePage.get(); }

protected:
    bool onInitDialog() override;
    std::unique_ptr<CTZWizardPage> CreateMapFieldsPage(ICustPropDefCollection* custPropDefs) override;

private:
    std::unique_ptr<CKeyFactOpenFilePage> m_pOpenFilePage;
};
