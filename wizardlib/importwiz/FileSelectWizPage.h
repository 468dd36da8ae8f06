#pragma once
#include <string>
#include <vector>

#include "wizardlib/api/WizardApi.h"
#include "wizardlib/framework/TZWizard.h"

namespace plat::ui {
class ListView;
class FileDialog;
}  // namespace plat::ui

class CWizardSheet;

// A destination category of the host: its display name and id (the first text is not used).
struct SCommonNavigationCateogry {
    std::string m_strKey;
    std::string m_strName;
    unsigned long m_nID = 0;
};

// The first page of the document, pleading and research import wizards: the list of files to
// import (content files that become one item, or one load file), the destination, the OCR
// choice and the files' order. What the user lists decides which pages follow.
class CDataImportFileSelectWizPage : public CWizardPage {
public:
    enum class ListMode { None, ContentFiles, LoadFile };
    enum ControlId {
        kFileList = 4000,
        kAdd = 4001,
        kLoadFile = 4002,
        kView = 4003,
        kRemove = 4004,
        kUp = 4005,
        kDown = 4006,
        kBatch = 4061,
        kGroups = 4064,
        kOcr = 4071,
        kDestination = 4084,
        kDestinationLabel = 4085
    };

    CDataImportFileSelectWizPage(const std::string& type, bool hideDestination);
    ~CDataImportFileSelectWizPage() override;

    virtual bool IsAddingContent() { return m_listMode == ListMode::ContentFiles; }
    virtual int GetFileCount();
    virtual std::string GetFirstFile();
    virtual bool ValidateFiles();
    virtual void UpdateButtons();
    virtual void AddSelectedFiles(plat::ui::FileDialog& dialog);
    virtual void OnAddButtonClick();
    virtual void OnLoadFileButtonClick();
    virtual void OnViewButtonClick();
    virtual void OnRemoveButtonClick();
    virtual void OnUpButtonClick();
    virtual void OnDownButtonClick();
    virtual void OnFileListItemChanged();
    virtual void OnFileListKeyDown(int virtualKey);
    virtual std::string GetFileFilter();

    bool OnSetActive() override;
    int OnWizardNext() override;
    bool OnWizardFinish() override;
    void DoHelp() override;

    void SetCategorylist(std::vector<SCommonNavigationCateogry> categories) {
        m_categories = std::move(categories);
    }
    void SetCategoryInCmb(const std::string& name) { m_strCategoryName = name; }
    const std::string& GetType() const { return m_strType; }
    const std::string& GetDestinationText() const { return m_strDestination; }
    ListMode GetListMode() const { return m_listMode; }
    bool HasOcrCheckBox() const;
    bool IsOcrChecked() const;
    // The listed paths in list order.
    std::vector<std::string> GetFiles() const;
    plat::ui::ListView* GetFileList() const { return m_fileList; }

protected:
    bool onInitDialog() override;
    // Lists the sheet's auto-add files when the page opens.
    virtual void ListAutoAddFiles();
    CWizardSheet* Sheet() const;
    void AppendFile(const std::string& path);
    std::vector<int> SelectedRows() const;
    void ClearSelection();
    void EnableControl(int id, bool enable);

    bool m_bHideDestination;
    std::string m_strDestination;
    plat::ui::ListView* m_fileList = nullptr;
    ListMode m_listMode = ListMode::None;
    std::vector<SCommonNavigationCateogry> m_categories;
    std::string m_strCategoryName;
    std::string m_strType;

private:
    void MoveSelected(int step);
};

// The research wizard's first page: a research file (".vzx") finishes the wizard from here.
class CResearchFileSelectWizPage : public CDataImportFileSelectWizPage {
public:
    CResearchFileSelectWizPage() : CDataImportFileSelectWizPage("Research", false) {}
    bool OnSetActive() override;
    void AddSelectedFiles(plat::ui::FileDialog& dialog) override;
    void DoHelp() override;
};

// The pleading wizard's first page.
class CPleadingsFileSelectionPage : public CDataImportFileSelectWizPage {
public:
    CPleadingsFileSelectionPage() : CDataImportFileSelectWizPage("Pleading", false) {}
    void DoHelp() override;
};

// The batch variant: lists the sheet's auto-add files, lets the host check each added file,
// lists no file twice, and makes every listed file an item of its own when the files cannot
// form one item or the user asks for it.
class CPubDataImportFileSelectWizPage : public CDataImportFileSelectWizPage {
public:
    CPubDataImportFileSelectWizPage(const std::string& type, bool hideDestination);

    virtual void AddFiles(plat::ui::FileDialog& dialog);
    virtual bool IsFileAcceptable(std::string& path);
    virtual void OnBatchClick();
    void AutoAddFiles(const std::vector<std::string>& files);

    void UpdateButtons() override;
    void OnAddButtonClick() override;
    std::string GetFileFilter() override;
    bool OnSetActive() override;
    int OnWizardNext() override;
    bool OnWizardFinish() override;

    int GetBatch() const { return m_nBatch; }
    bool FilesSeparate() const { return m_bFilesSeparate; }

protected:
    bool onInitDialog() override;
    // The batch page lists them itself (AutoAddFiles).
    void ListAutoAddFiles() override {}

private:
    // The destination's category id; its text is kept for the sheet.
    unsigned long TakeDestination();
    void MakeRecordPerFile(bool withOcr, bool ocr, unsigned long categoryId);

    int m_nBatch = 0;
    bool m_bFilesSeparate = false;
};

// The research wizard's first page in batch mode.
class CResearchBatchFileSelectWizPage : public CPubDataImportFileSelectWizPage {
public:
    CResearchBatchFileSelectWizPage() : CPubDataImportFileSelectWizPage("Research", false) {}
    void DoHelp() override;
};
