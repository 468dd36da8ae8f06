#pragma once
#include <string>
#include <vector>

#include "bundle/model/OleDateTime.h"
#include "wizardlib/framework/ComboBoxEditEx.h"
#include "wizardlib/framework/TZWizard.h"

class ICharacterCache;
class ICharacterCtlr;
class CWizardSheet;

// The document page of an import wizard's content path: the user describes the item the listed
// files form (title, type, author, recipient, Bates range, date, OCR, notes), and the page turns
// the sheet's add record into the wizard's one result record, on entry and on every exit.
class CDataImportFilePropertiesWizPage : public CWizardPage {
public:
    static constexpr unsigned kTemplateId = 10799;
    enum ControlId {
        kTitle = 4012,
        kType = 4013,
        kAuthor = 4014,
        kRecipient = 4015,
        kBatesStart = 4016,
        kBatesEnd = 4017,
        kDateSet = 4018,
        kDate = 4019,
        kOcr = 4020,
        kNotes = 4021,
        kBatesLabel = 4040,
        kThroughLabel = 4041,
        kNotesLabel = 4070
    };

    // Bit 0 of the options hides the document-level notes.
    CDataImportFilePropertiesWizPage(ICharacterCache* cache, ICharacterCtlr* controller, bool registerNames,
                                     int docPropertyOptions);
    ~CDataImportFilePropertiesWizPage() override;

    void FillTypeBox();
    void FillAuthorBox();
    void FillRecipientBox();
    void DefaultTitle();
    void SaveToRecord();

    bool OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;
    bool OnWizardFinish() override;
    void DoHelp() override;

    void SetTypeList(std::vector<std::string> types) { m_typeList = std::move(types); }
    // Kept for the host; the author and recipient boxes take their names from the cache.
    void SetAuthorList(std::vector<std::string> names) { m_authorList = std::move(names); }
    void SetRecipientList(std::vector<std::string> names) { m_recipientList = std::move(names); }
    const std::vector<std::string>& GetTypeList() const { return m_typeList; }
    const std::vector<std::string>& GetAuthorList() const { return m_authorList; }
    const std::vector<std::string>& GetRecipientList() const { return m_recipientList; }
    bool HidesNotes() const { return m_bHideNotes; }

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;
    CWizardSheet* Sheet() const;
    // The Finish or Next rule for a title text, Back aside.
    void ApplyTitleRule(const std::string& title);
    void OnTitleChange();
    void OnDateSetClick();
    // The OCR box from the first listed file and the host's OCR settings.
    void SetupOcr();
    void FillCharacterBox(CCharacterNameComboBox& box);

    std::vector<std::string> m_fileNames;
    std::vector<std::string> m_typeList;
    CCharacterNameComboBox m_authorBox;
    CCharacterNameComboBox m_recipientBox;
    std::string m_strTitle;
    std::string m_strType;
    std::string m_strAuthor;
    std::string m_strTo;
    std::string m_strBatesStart;
    std::string m_strBatesEnd;
    std::string m_strNotes;
    int m_nDateSet = 0;
    OleDateTime m_date;
    int m_nOcr = 0;
    ICharacterCache* m_pCache;
    ICharacterCtlr* m_pController;
    bool m_bRegisterNames;
    bool m_bHideNotes;
    std::vector<std::string> m_authorList;
    std::vector<std::string> m_recipientList;
};

// The pleading page: the document page without the Bates range, the rows below it moved up.
class CPleadingsPropsWizPage : public CDataImportFilePropertiesWizPage {
public:
    CPleadingsPropsWizPage(ICharacterCache* cache, ICharacterCtlr* controller, bool registerNames);
    void DoHelp() override;

protected:
    bool onInitDialog() override;
};

// The research page: title, type, author, date, OCR and notes; a title typed survives Back and
// Next, and no names are registered.
class CDataImportResearchPropertiesPage : public CWizardPage {
public:
    static constexpr unsigned kTemplateId = 9;
    enum ControlId {
        kTitle = 4012,
        kType = 4013,
        kAuthor = 4014,
        kDateSet = 4018,
        kDate = 4019,
        kOcr = 4020,
        kNotes = 4021
    };

    CDataImportResearchPropertiesPage();
    ~CDataImportResearchPropertiesPage() override;

    void FillTypeBox();
    void FillAuthorBox();
    void DefaultTitle();
    void SaveToRecord();

    bool OnSetActive() override;
    int OnWizardBack() override;
    bool OnWizardFinish() override;
    void DoHelp() override;

    void SetTypeList(std::vector<std::string> types) { m_typeList = std::move(types); }
    void SetAuthorList(std::vector<std::string> names) { m_authorList = std::move(names); }
    const std::vector<std::string>& GetTypeList() const { return m_typeList; }
    const std::vector<std::string>& GetAuthorList() const { return m_authorList; }

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;
    CWizardSheet* Sheet() const;

    std::vector<std::string> m_typeList;
    std::vector<std::string> m_authorList;
    std::string m_strTitle;
    std::string m_strType;
    std::string m_strAuthor;
    std::string m_strNotes;
    int m_nDateSet = 0;
    OleDateTime m_date;
    int m_nOcr = 0;
};
