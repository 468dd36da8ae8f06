#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wizardlib/api/WizardApi.h"
#include "wizardlib/importwiz/FileSelectWizPage.h"
#include "wizardlib/importwiz/WizardSheet.h"
#include "wizardlib/loadfile/LoadFileContentProcessor.h"

class ICharacterCache;
class ICharacterCtlr;
class ICustPropDefCollection;
class CDataImportFilePropertiesWizPage;
class CPleadingsPropsWizPage;
class CDataImportResearchPropertiesPage;
class CTranscriptLinkPage;

// The content processor lives before the sheet that refers to it.
struct CWizardProcessorHolder {
    CLoadFileContentProcessor m_processor;
};

// The document import wizard. A host builds it, calls Init, optionally fills its lists, runs it
// with doModal and, after IDOK, reads the records from GetData.
class WIZARD_API CDataImportWizard : private CWizardProcessorHolder, public CWizardSheet {
public:
    CDataImportWizard(IContentPropertySettings& settings, const std::shared_ptr<IItemDataGroupDlgFn>& groupFn,
                      ICharacterCache* cache, ICharacterCtlr* controller, bool registerNames,
                      bool publisherFilePage, ICustPropDefCollection* custPropDefs);
    // Started on a load file and its description.
    CDataImportWizard(IContentPropertySettings& settings, const char* loadFile,
                      const char* loadFileDescription, const std::shared_ptr<IItemDataGroupDlgFn>& groupFn,
                      ICharacterCache* cache, ICharacterCtlr* controller, bool registerNames,
                      bool publisherFilePage, ICustPropDefCollection* custPropDefs);
    // Started on the host's files; the host keeps the vector alive while the wizard exists.
    CDataImportWizard(IContentPropertySettings& settings, std::vector<std::string>& files,
                      const std::shared_ptr<IItemDataGroupDlgFn>& groupFn, ICharacterCache* cache,
                      ICharacterCtlr* controller, bool registerNames, bool publisherFilePage,
                      ICustPropDefCollection* custPropDefs);
    ~CDataImportWizard() override;

    // Makes the pages that do not exist yet and puts them in order.
    virtual void Init(std::string type, bool hideDestination);
    virtual int GetDocPropertyOptions();
    int GetContentImportDataType() override { return 12; }

    void SetTypeList(std::vector<std::string> types);
    void SetCategorylist(std::vector<SCommonNavigationCateogry> categories);
    void SetCategoryInCmb(std::string& name);
    CDataImportFileSelectWizPage* GetFileSelectPropsPage();
    CDataImportFilePropertiesWizPage* GetPropsPage();

protected:
    bool onInitDialog() override;

    bool m_bPublisherFilePage;
    ICharacterCache* m_pCharacterCache;
    ICharacterCtlr* m_pCharacterCtlr;
    bool m_bRegisterNames;

private:
    using CWizardSheet::Init;
};

// The publisher's document wizard: the batch first page, no Groups button, and optionally the
// transcript-link page at the end.
class WIZARD_API CPubDataImportWizard : public CDataImportWizard {
public:
    CPubDataImportWizard(IContentPropertySettings& settings, ICharacterCache* cache,
                         ICharacterCtlr* controller, bool registerNames, bool useTranscriptLinks,
                         int docPropertyOptions);
    ~CPubDataImportWizard() override;

    virtual void Init(bool hideDestination);
    int GetDocPropertyOptions() override { return m_nDocPropertyOptions; }

    void SetAuthorList(std::vector<std::string> names);
    void SetRecipientList(std::vector<std::string> names);
    // The case's transcripts and their ids, one id per name; an empty list is ignored, and the
    // page keeps its lists while the two differ in length.
    void SetTranscriptList(std::vector<std::string> names);
    void SetTranscriptIDList(std::vector<std::string> ids);
    CTranscriptLinkPage& GetTransLinkPage();

private:
    // The document wizard's Init with a type stays out of reach through this class: its pages
    // need the Init above, which sets up the transcript-link page first.
    void Init(std::string type, bool hideDestination) override {
        CDataImportWizard::Init(std::move(type), hideDestination);
    }
    void HandTranscriptsToPage();

    bool m_bUseTranscriptLinks;
    int m_nDocPropertyOptions;
    std::vector<std::string> m_transcriptNames;
    std::vector<std::string> m_transcriptIds;
};

// The pleading import wizard.
class WIZARD_API CPleadingsImportWizard : private CWizardProcessorHolder, public CWizardSheet {
public:
    CPleadingsImportWizard(IContentPropertySettings& settings,
                           const std::shared_ptr<IItemDataGroupDlgFn>& groupFn, ICharacterCache* cache,
                           ICharacterCtlr* controller, bool registerNames, bool publisherFilePage,
                           ICustPropDefCollection* custPropDefs);
    CPleadingsImportWizard(IContentPropertySettings& settings, const char* loadFile,
                           const char* loadFileDescription,
                           const std::shared_ptr<IItemDataGroupDlgFn>& groupFn, ICharacterCache* cache,
                           ICharacterCtlr* controller, bool registerNames, bool publisherFilePage,
                           ICustPropDefCollection* custPropDefs);
    CPleadingsImportWizard(IContentPropertySettings& settings, std::vector<std::string>& files,
                           const std::shared_ptr<IItemDataGroupDlgFn>& groupFn, ICharacterCache* cache,
                           ICharacterCtlr* controller, bool registerNames, bool publisherFilePage,
                           ICustPropDefCollection* custPropDefs);
    ~CPleadingsImportWizard() override;

    virtual void Init(std::string type);
    int GetContentImportDataType() override { return 19; }

    void SetTypeList(std::vector<std::string> types);
    void SetCategorylist(std::vector<SCommonNavigationCateogry> categories);
    void SetCategoryInCmb(std::string& name);
    CPleadingsFileSelectionPage* GetFileSelectPropsPage();
    CPleadingsPropsWizPage* GetPropsPage();

protected:
    bool onInitDialog() override;

private:
    using CWizardSheet::Init;
    bool m_bPublisherFilePage;
    ICharacterCache* m_pCharacterCache;
    ICharacterCtlr* m_pCharacterCtlr;
    bool m_bRegisterNames;
};

// The research import wizard.
class WIZARD_API CResearchWizard : private CWizardProcessorHolder, public CWizardSheet {
public:
    CResearchWizard(IContentPropertySettings& settings, const std::shared_ptr<IItemDataGroupDlgFn>& groupFn,
                    bool batch, ICustPropDefCollection* custPropDefs);
    // With batch the files are the wizard's auto-add list; without, they are listed on the first
    // page when it opens.
    CResearchWizard(IContentPropertySettings& settings, const std::vector<std::string>& files,
                    const std::shared_ptr<IItemDataGroupDlgFn>& groupFn, bool batch,
                    ICustPropDefCollection* custPropDefs);
    CResearchWizard(IContentPropertySettings& settings, const char* loadFile, const char* loadFileDescription,
                    const std::shared_ptr<IItemDataGroupDlgFn>& groupFn, bool batch,
                    ICustPropDefCollection* custPropDefs);
    ~CResearchWizard() override;

    void Init() override;
    int GetContentImportDataType() override { return 20; }

    void SetTypeList(std::vector<std::string> types);
    void SetAuthorList(std::vector<std::string> names);
    CDataImportResearchPropertiesPage* GetPropsPage();

protected:
    bool onInitDialog() override;

private:
    bool m_bBatch;
    std::vector<std::string> m_autoAddFiles;
};
