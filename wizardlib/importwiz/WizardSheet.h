#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "wizardlib/api/WizardApi.h"
#include "wizardlib/framework/TZWizard.h"
#include "wizardlib/loadfile/AutoLoadFile.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/records/DataImportData.h"

class CLoadFileContentProcessor;
class CLoadFileDataStore;
class CDataImportFileSelectWizPage;

// The host's settings and callbacks as an import wizard sees them.
class WIZARD_API IContentPropertySettings {
public:
    virtual ~IContentPropertySettings() = default;
    // The source of the load-file presets, delimiter choices and target names; asked once.
    virtual CLoadFileDataStore& GetLoadFileDataStore() = 0;
    // Whether the user may change the OCR choice.
    virtual bool AllowOCREdit() = 0;
    virtual bool GetDefaultOCR() = 0;
    // The user's OCR choice, reported when a page that shows it is left.
    virtual void SetDefaultOCR(bool ocr) = 0;
    // The navigation category the import goes to, and the one the user chose.
    virtual unsigned long GetNavCatID() = 0;
    virtual void SetNavCatID(unsigned long id) = 0;
};

// A check of each file the user adds on the batch page, offered by a host's settings object.
class WIZARD_API IWizardFileValidate {
public:
    virtual ~IWizardFileValidate() = default;
    // True lets the file be listed; messages go to the window given.
    virtual bool ValidateFile(std::string& path, plat::ui::Window* wnd) = 0;
};

// The base of the import wizards: owns the pages, the result records, the record the
// properties page edits, the load-file manager and the data groups chosen, and starts the
// wizard on the host's files (auto add) or on a described load file (auto load file). The
// first page is the file-selection page; it switches the pages behind it between the content
// path (properties, transcript links) and the load-file path (delimiters, field mapping).
class WIZARD_API CWizardSheet : public CTZWizardSheet, public IWizardFinishSteps {
public:
    static constexpr int kGroupsButtonId = 4064;
    static constexpr int kOcrCheckId = 4071;

    CWizardSheet(CLoadFileContentProcessor& processor, IContentPropertySettings& settings,
                 const std::shared_ptr<IItemDataGroupDlgFn>& groupFn);
    CWizardSheet(const CWizardSheet&) = delete;
    CWizardSheet& operator=(const CWizardSheet&) = delete;
    ~CWizardSheet() override;

    // Puts the pages in their order: file selection, properties, delimiters, field mapping,
    // transcript links (those that exist). Subclasses make their own pages first.
    virtual void Init();
    // Keeps the first page and adds the content path's pages behind it.
    virtual void SetupContentAddPages(bool withPropertiesPage);
    // Keeps the first page and adds the load-file path's pages behind it.
    virtual void SetupLoadFilePages();
    // The host's content data type (12 document, 19 pleading, 20 research, 21 key facts).
    virtual int GetContentImportDataType() = 0;
    // The Groups button (command 4064).
    virtual void OnBnClickedGroups();
    bool NeedsPropPageDisplayed() override { return false; }

    bool IsUsingTranscriptPage() const { return m_pTranscriptLinkPage != nullptr; }
    void SetVZXFlag() { m_bVZXFlag = true; }
    // Runs the wizard as a host does: IDOK when it ended with Finish (the records in GetData
    // are then to be imported), IDCANCEL otherwise. Out of line, so that the run is the
    // library's own window code whatever window code the host carries.
    int DoModal();
    bool GetVZXFlag() const { return m_bVZXFlag; }

    std::vector<CDataImportData>& GetData() { return m_results; }
    // The problems the load-file import found in the rows (the sheet's error list), for the host
    // to show or keep; out of line, so that a host reaches it through the library's exports.
    const std::vector<std::string>& GetRowErrors();
    // Makes the results exactly one copy of the record.
    void ClearAndSetData(CDataImportData& data);
    CDataImportData& GetAddImportData() { return m_addData; }
    CLoadFileMgr& GetLoadFileMgr() { return m_loadFileMgr; }
    CLoadFileImportState& GetLoadFileState() { return m_loadState; }
    IContentPropertySettings* GetContentPropertySettings() const { return m_pSettings; }
    const std::vector<std::string>* GetAutoAddFileList() const { return m_pAutoAddFileList; }
    const char* GetAutoLoadfile() const { return m_pAutoLoadFile; }
    const std::list<std::uint32_t>& GetChosenGroups() const { return m_chosenGroups; }
    bool GroupsChosen() const { return m_bGroupsChosen; }

    // The OCR choice: the first page's OCR box, else the host's default (true without host).
    bool GetOCRCheck();
    // The destination the batch page stored when it was left; empty otherwise.
    std::string GetTitleForImport();
    unsigned long GetNavCatID();
    // The host's file check, when its settings object offers one.
    IWizardFileValidate* GetFileValidateCallback();
    // Each load-file type's name with its file-dialog filter pair.
    std::vector<std::pair<std::string, std::string>> GetLoadFileTypeFilters() const;

    // The path's extension with its dot, lower-cased ("" without one); only the last path
    // element counts.
    static std::string GetFileExtension(const std::string& path);
    // Whether the image-type table knows the extension after the last dot.
    static bool IsImageContent(const std::string& path);
    static bool IsVTContent(const std::string& path) { return !IsImageContent(path); }
    // A TIFF with more than one page.
    static bool IsMpTIF(const std::string& path);

    // Finishing: the chosen groups and the document-review data go into the records.
    void SetGroups() override;
    void SetDVMLibData() override;

    // The first page, as the other pages see it (null before Init).
    CTZWizardPage* GetFileSelectPage() const { return m_pFileSelectPage.get(); }
    CTZWizardPage* GetPropertiesPage() const { return m_pPropertiesPage.get(); }
    CTZWizardPage* GetMapFieldsPage() const { return m_pMapFieldsPage.get(); }
    // F1 in the wizard: the active page's help, else the host's help contents.
    bool OnHelpInfo();
    void onSysCommand(int command) override;
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    bool onInitDialog() override;
    // The load-file path's pages, made by Init when missing: the delimiter page and the
    // field-mapping page (without the host's person register; a wizard that registers the
    // imported names makes its own).
    virtual std::unique_ptr<CTZWizardPage> CreateDelimiterPage();
    virtual std::unique_ptr<CTZWizardPage> CreateMapFieldsPage(ICustPropDefCollection* custPropDefs);

    std::unique_ptr<CTZWizardPage> m_pFileSelectPage;
    std::unique_ptr<CTZWizardPage> m_pPropertiesPage;
    std::unique_ptr<CTZWizardPage> m_pDelimPage;
    std::unique_ptr<CTZWizardPage> m_pMapFieldsPage;
    std::unique_ptr<CTZWizardPage> m_pTranscriptLinkPage;
    CDataImportData m_addData;
    std::vector<CDataImportData> m_results;
    CLoadFileMgr m_loadFileMgr;
    CLoadFileImportState m_loadState;
    IContentPropertySettings* m_pSettings;
    CLoadFileDataStore* m_pLoadFileStore;
    const std::vector<std::string>* m_pAutoAddFileList = nullptr;
    const char* m_pAutoLoadFile = nullptr;
    const char* m_pLoadFileDescription = nullptr;
    std::shared_ptr<IItemDataGroupDlgFn> m_pGroupFn;
    std::list<std::uint32_t> m_chosenGroups;
    bool m_bGroupsChosen = false;
    ICustPropDefCollection* m_pCustPropDefs = nullptr;
    bool m_bVZXFlag = false;

private:
    void CreateGroupsButton();
    void addPage(const std::unique_ptr<CTZWizardPage>& page);
    CDataImportFileSelectWizPage* fileSelectPage() const;
    bool m_bGroupsButton = false;
    std::unique_ptr<plat::ui::ControlAnchors> m_groupsAnchors;
};
