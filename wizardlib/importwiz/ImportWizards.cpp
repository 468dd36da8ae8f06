/*
 * Implements the document, pleading and research import wizards and the publisher's form of the
 * document wizard. A constructor records the host's settings and at most one starting source, a
 * load file or a list of files. Init then creates the pages that are still missing, lets the base
 * sheet do its own Init, and passes the name registration on where the wizard has one. The list
 * setters forward to those pages and quietly drop their data when the page is not there, so a host
 * calls Init first and fills the lists afterwards.
 */
#include "wizardlib/importwiz/ImportWizards.h"

#include "devkit/VXLogger.h"
#include "wizardlib/importwiz/PropertiesPages.h"
#include "wizardlib/importwiz/TranscriptLinkPage.h"
#include "wizardlib/loadfile/ui/LoadFileMapFieldsPg.h"

namespace {

// The field-mapping page registers the imported names as the properties page does.
void handRegistration(CTZWizardPage* mapFieldsPage, ICharacterCache* cache, ICharacterCtlr* controller,
                      bool registerNames) {
    // The sheet holds the mapping page through its general page type. A null pointer or a page of
    // another class fails the cast and is skipped, so callers need not check first.
    if (auto* page = dynamic_cast<CLoadFileMapFieldsPg*>(mapFieldsPage))
        page->SetCharacterRegistration(cache, controller, registerNames);
}

}  // namespace

// CDataImportWizard ---------------------------------------------------------------------------

CDataImportWizard::CDataImportWizard(IContentPropertySettings& settings,
                                     const std::shared_ptr<IItemDataGroupDlgFn>& groupFn,
                                     ICharacterCache* cache, ICharacterCtlr* controller, bool registerNames,
                                     bool publisherFilePage, ICustPropDefCollection* custPropDefs)
    : CWizardSheet(m_processor, settings, groupFn),
      m_bPublisherFilePage(publisherFilePage),
      m_pCharacterCache(cache),
      m_pCharacterCtlr(controller),
      m_bRegisterNames(registerNames) {
    // The member belongs to the base sheet, so it is assigned in the body and cannot stand in the
    // initializer list. The pointer may be null, as it is for the publisher's wizard.
    m_pCustPropDefs = custPropDefs;
}

CDataImportWizard::CDataImportWizard(IContentPropertySettings& settings, const char* loadFile,
                                     const char* loadFileDescription,
                                     const std::shared_ptr<IItemDataGroupDlgFn>& groupFn,
                                     ICharacterCache* cache, ICharacterCtlr* controller, bool registerNames,
                                     bool publisherFilePage, ICustPropDefCollection* custPropDefs)
    : CDataImportWizard(settings, groupFn, cache, controller, registerNames, publisherFilePage,
                        custPropDefs) {
    // The delegated constructor has already done the common setup. The load file and its
    // description are only recorded here, and the base sheet uses them later.
    m_pAutoLoadFile = loadFile;
    m_pLoadFileDescription = loadFileDescription;
}

CDataImportWizard::CDataImportWizard(IContentPropertySettings& settings, std::vector<std::string>& files,
                                     const std::shared_ptr<IItemDataGroupDlgFn>& groupFn,
                                     ICharacterCache* cache, ICharacterCtlr* controller, bool registerNames,
                                     bool publisherFilePage, ICustPropDefCollection* custPropDefs)
    : CDataImportWizard(settings, groupFn, cache, controller, registerNames, publisherFilePage,
                        custPropDefs) {
    // This keeps the address of the host's own vector, so changes the host makes to it before the
    // pages read it are seen. CResearchWizard differs and points at a copy of its own.
    m_pAutoAddFileList = &files;
}

CDataImportWizard::~CDataImportWizard() = default;

// Init passes this value to the properties page. CPubDataImportWizard overrides it with the
// options from its constructor. That works because Init runs on a finished object; a call from
// this class's constructor would still get 0.
int CDataImportWizard::GetDocPropertyOptions() {
    return 0;
}

// Pages that exist are kept, so a second call with another type does not change them. The type and
// hideDestination reach only the batch page; the plain page is built with "Document" and false
// whatever the caller passes.
void CDataImportWizard::Init(std::string type, bool hideDestination) {
    if (!m_pFileSelectPage) {
        if (m_bPublisherFilePage)
            m_pFileSelectPage = std::make_unique<CPubDataImportFileSelectWizPage>(type, hideDestination);
        else
            m_pFileSelectPage = std::make_unique<CDataImportFileSelectWizPage>("Document", false);
    }
    if (!m_pPropertiesPage)
        m_pPropertiesPage = std::make_unique<CDataImportFilePropertiesWizPage>(
            m_pCharacterCache, m_pCharacterCtlr, m_bRegisterNames, GetDocPropertyOptions());
    CWizardSheet::Init();
    // This method does not create the mapping page, so the registration is handed over only after
    // the base Init has run. It is the same cache, controller and flag that the properties page
    // received above.
    handRegistration(m_pMapFieldsPage.get(), m_pCharacterCache, m_pCharacterCtlr, m_bRegisterNames);
}

bool CDataImportWizard::onInitDialog() {
    const bool result = CWizardSheet::onInitDialog();
    // Finish stands in Next's place until files are listed, disabled: with nothing listed there
    // is nothing to finish (the page's own handling sets the buttons once files are listed).
    // The buttons are the active page's: a wizard that started on a later page (one file, a load
    // file) keeps that page's buttons.
    if (m_pFileSelectPage && activePage() == m_pFileSelectPage.get()) {
        m_pFileSelectPage->EnableFinish(false);
        m_pFileSelectPage->EnableNext(false);
    }
    return result;
}

// Without a properties page the list is dropped, not stored for later, so this has an effect only
// after Init.
void CDataImportWizard::SetTypeList(std::vector<std::string> types) {
    if (CDataImportFilePropertiesWizPage* page = GetPropsPage()) page->SetTypeList(std::move(types));
}

void CDataImportWizard::SetCategorylist(std::vector<SCommonNavigationCateogry> categories) {
    if (CDataImportFileSelectWizPage* page = GetFileSelectPropsPage())
        page->SetCategorylist(std::move(categories));
}

void CDataImportWizard::SetCategoryInCmb(std::string& name) {
    if (CDataImportFileSelectWizPage* page = GetFileSelectPropsPage()) page->SetCategoryInCmb(name);
}

// The batch page derives from the plain one, so this cast finds either of them. The result is null
// until Init has made the page.
CDataImportFileSelectWizPage* CDataImportWizard::GetFileSelectPropsPage() {
    return dynamic_cast<CDataImportFileSelectWizPage*>(m_pFileSelectPage.get());
}

CDataImportFilePropertiesWizPage* CDataImportWizard::GetPropsPage() {
    return dynamic_cast<CDataImportFilePropertiesWizPage*>(m_pPropertiesPage.get());
}

// CPubDataImportWizard ------------------------------------------------------------------------

CPubDataImportWizard::CPubDataImportWizard(IContentPropertySettings& settings, ICharacterCache* cache,
                                           ICharacterCtlr* controller, bool registerNames,
                                           bool useTranscriptLinks, int docPropertyOptions)
    : CDataImportWizard(settings, std::make_shared<CNoItemDataGroupDlgFn>(), cache, controller, registerNames,
                        true, nullptr),
      m_bUseTranscriptLinks(useTranscriptLinks),
      m_nDocPropertyOptions(docPropertyOptions) {}

CPubDataImportWizard::~CPubDataImportWizard() = default;

// The link page is made or dropped before the base Init runs, so that the sheet finds it in its
// final state. GetTransLinkPage relies on the page made here.
void CPubDataImportWizard::Init(bool hideDestination) {
    if (m_bUseTranscriptLinks) {
        if (!m_pTranscriptLinkPage) m_pTranscriptLinkPage = std::make_unique<CTranscriptLinkPage>();
    } else {
        m_pTranscriptLinkPage.reset();
    }
    // This wizard is constructed with publisherFilePage set, so the base makes the batch page and
    // hideDestination takes effect.
    CDataImportWizard::Init("Document", hideDestination);
}

void CPubDataImportWizard::SetAuthorList(std::vector<std::string> names) {
    if (CDataImportFilePropertiesWizPage* page = GetPropsPage()) page->SetAuthorList(std::move(names));
}

void CPubDataImportWizard::SetRecipientList(std::vector<std::string> names) {
    if (CDataImportFilePropertiesWizPage* page = GetPropsPage()) page->SetRecipientList(std::move(names));
}

// Names that arrive before Init, or in a wizard without the link page, are dropped. After Init the
// names and the ids may come in either order, because each setter tries the hand-over.
void CPubDataImportWizard::SetTranscriptList(std::vector<std::string> names) {
    if (!m_pTranscriptLinkPage || names.empty()) return;
    m_transcriptNames = std::move(names);
    HandTranscriptsToPage();
}

void CPubDataImportWizard::SetTranscriptIDList(std::vector<std::string> ids) {
    if (!m_pTranscriptLinkPage || ids.empty()) return;
    m_transcriptIds = std::move(ids);
    HandTranscriptsToPage();
}

void CPubDataImportWizard::HandTranscriptsToPage() {
    // The page gets names and ids together; one without the other waits for its partner.
    if (m_transcriptNames.empty() || m_transcriptIds.empty()) return;
    // With 3 names and 2 ids the page is left untouched and a warning is logged. Both lists stay
    // in the wizard, so a later call with 3 ids completes the pair and hands both over. Replacing
    // a matched pair of 3 by lists of 4 logs the same warning once, between the two calls.
    if (m_transcriptNames.size() != m_transcriptIds.size()) {
        VXLogPPWarnF(
            "Transcript names (%d) and transcript ids (%d) differ in number; the transcript list is kept",
            static_cast<int>(m_transcriptNames.size()), static_cast<int>(m_transcriptIds.size()));
        return;
    }
    CTranscriptLinkPage& page = GetTransLinkPage();
    // The lists are passed without being moved from, because the wizard compares them again when
    // either one is replaced.
    page.SetTranscriptNames(m_transcriptNames);
    page.SetTranscriptIds(m_transcriptIds);
}

// There is no check here: the reference is valid only after Init in a wizard built with
// useTranscriptLinks. HandTranscriptsToPage meets this because both setters return early when the
// page is missing.
CTranscriptLinkPage& CPubDataImportWizard::GetTransLinkPage() {
    return static_cast<CTranscriptLinkPage&>(*m_pTranscriptLinkPage);
}

// CPleadingsImportWizard ----------------------------------------------------------------------

CPleadingsImportWizard::CPleadingsImportWizard(IContentPropertySettings& settings,
                                               const std::shared_ptr<IItemDataGroupDlgFn>& groupFn,
                                               ICharacterCache* cache, ICharacterCtlr* controller,
                                               bool registerNames, bool publisherFilePage,
                                               ICustPropDefCollection* custPropDefs)
    : CWizardSheet(m_processor, settings, groupFn),
      m_bPublisherFilePage(publisherFilePage),
      m_pCharacterCache(cache),
      m_pCharacterCtlr(controller),
      m_bRegisterNames(registerNames) {
    m_pCustPropDefs = custPropDefs;
}

CPleadingsImportWizard::CPleadingsImportWizard(IContentPropertySettings& settings, const char* loadFile,
                                               const char* loadFileDescription,
                                               const std::shared_ptr<IItemDataGroupDlgFn>& groupFn,
                                               ICharacterCache* cache, ICharacterCtlr* controller,
                                               bool registerNames, bool publisherFilePage,
                                               ICustPropDefCollection* custPropDefs)
    : CPleadingsImportWizard(settings, groupFn, cache, controller, registerNames, publisherFilePage,
                             custPropDefs) {
    m_pAutoLoadFile = loadFile;
    m_pLoadFileDescription = loadFileDescription;
}

CPleadingsImportWizard::CPleadingsImportWizard(IContentPropertySettings& settings,
                                               std::vector<std::string>& files,
                                               const std::shared_ptr<IItemDataGroupDlgFn>& groupFn,
                                               ICharacterCache* cache, ICharacterCtlr* controller,
                                               bool registerNames, bool publisherFilePage,
                                               ICustPropDefCollection* custPropDefs)
    : CPleadingsImportWizard(settings, groupFn, cache, controller, registerNames, publisherFilePage,
                             custPropDefs) {
    // As in the document wizard, this is the address of the host's vector and not a copy.
    m_pAutoAddFileList = &files;
}

CPleadingsImportWizard::~CPleadingsImportWizard() = default;

// The type is used only for the batch page, which gets false for hideDestination. The pleading
// page sets its own type, "Pleading", in its constructor.
void CPleadingsImportWizard::Init(std::string type) {
    if (!m_pFileSelectPage) {
        if (m_bPublisherFilePage)
            m_pFileSelectPage = std::make_unique<CPubDataImportFileSelectWizPage>(type, false);
        else
            m_pFileSelectPage = std::make_unique<CPleadingsFileSelectionPage>();
    }
    if (!m_pPropertiesPage)
        m_pPropertiesPage =
            std::make_unique<CPleadingsPropsWizPage>(m_pCharacterCache, m_pCharacterCtlr, m_bRegisterNames);
    CWizardSheet::Init();
    handRegistration(m_pMapFieldsPage.get(), m_pCharacterCache, m_pCharacterCtlr, m_bRegisterNames);
}

bool CPleadingsImportWizard::onInitDialog() {
    const bool result = CWizardSheet::onInitDialog();
    // The active page is asked for only after the base has opened the dialog. With the flag set,
    // the wizard can finish from its first page, so Finish is on and Next is off. A wizard that
    // opened on a later page keeps that page's buttons.
    if (GetVZXFlag() && m_pFileSelectPage && activePage() == m_pFileSelectPage.get()) {
        m_pFileSelectPage->EnableFinish(true);
        m_pFileSelectPage->EnableNext(false);
    }
    return result;
}

void CPleadingsImportWizard::SetTypeList(std::vector<std::string> types) {
    if (CPleadingsPropsWizPage* page = GetPropsPage()) page->SetTypeList(std::move(types));
}

// The cast goes to the common base page and not through GetFileSelectPropsPage, which returns null
// for the batch page. Going through it would lose the categories whenever publisherFilePage is
// set.
void CPleadingsImportWizard::SetCategorylist(std::vector<SCommonNavigationCateogry> categories) {
    if (auto* page = dynamic_cast<CDataImportFileSelectWizPage*>(m_pFileSelectPage.get()))
        page->SetCategorylist(std::move(categories));
}

void CPleadingsImportWizard::SetCategoryInCmb(std::string& name) {
    if (auto* page = dynamic_cast<CDataImportFileSelectWizPage*>(m_pFileSelectPage.get()))
        page->SetCategoryInCmb(name);
}

// Returns null when the wizard uses the batch page, since that class does not derive from
// CPleadingsFileSelectionPage, and also before Init.
CPleadingsFileSelectionPage* CPleadingsImportWizard::GetFileSelectPropsPage() {
    return dynamic_cast<CPleadingsFileSelectionPage*>(m_pFileSelectPage.get());
}

CPleadingsPropsWizPage* CPleadingsImportWizard::GetPropsPage() {
    return dynamic_cast<CPleadingsPropsWizPage*>(m_pPropertiesPage.get());
}

// CResearchWizard -----------------------------------------------------------------------------

CResearchWizard::CResearchWizard(IContentPropertySettings& settings,
                                 const std::shared_ptr<IItemDataGroupDlgFn>& groupFn, bool batch,
                                 ICustPropDefCollection* custPropDefs)
    : CWizardSheet(m_processor, settings, groupFn), m_bBatch(batch) {
    m_pCustPropDefs = custPropDefs;
}

CResearchWizard::CResearchWizard(IContentPropertySettings& settings, const std::vector<std::string>& files,
                                 const std::shared_ptr<IItemDataGroupDlgFn>& groupFn, bool batch,
                                 ICustPropDefCollection* custPropDefs)
    : CResearchWizard(settings, groupFn, batch, custPropDefs) {
    // In batch mode the paths are copied into the wizard and the sheet's pointer refers to that
    // copy, so the host may release its vector after construction. Otherwise they go one by one
    // into the sheet's data. An empty list gives an empty auto-add list in the first case and adds
    // nothing in the second.
    if (batch) {
        m_autoAddFiles = files;
        m_pAutoAddFileList = &m_autoAddFiles;
    } else {
        for (const std::string& file : files) m_addData.AddFileName(file);
    }
}

CResearchWizard::CResearchWizard(IContentPropertySettings& settings, const char* loadFile,
                                 const char* loadFileDescription,
                                 const std::shared_ptr<IItemDataGroupDlgFn>& groupFn, bool batch,
                                 ICustPropDefCollection* custPropDefs)
    : CResearchWizard(settings, groupFn, batch, custPropDefs) {
    m_pAutoLoadFile = loadFile;
    m_pLoadFileDescription = loadFileDescription;
}

CResearchWizard::~CResearchWizard() = default;

// The batch choice is fixed at construction and decides the first page; both classes set the type
// "Research" themselves. No name registration follows the base Init, because this wizard holds no
// character cache or controller.
void CResearchWizard::Init() {
    if (!m_pFileSelectPage) {
        if (m_bBatch)
            m_pFileSelectPage = std::make_unique<CResearchBatchFileSelectWizPage>();
        else
            m_pFileSelectPage = std::make_unique<CResearchFileSelectWizPage>();
    }
    if (!m_pPropertiesPage) m_pPropertiesPage = std::make_unique<CDataImportResearchPropertiesPage>();
    CWizardSheet::Init();
}

bool CResearchWizard::onInitDialog() {
    const bool result = CWizardSheet::onInitDialog();
    // The same rule as in the pleading wizard: only a flagged wizard that opened on its first page
    // has its buttons changed, and only after the base has set them.
    if (GetVZXFlag() && m_pFileSelectPage && activePage() == m_pFileSelectPage.get()) {
        m_pFileSelectPage->EnableFinish(true);
        m_pFileSelectPage->EnableNext(false);
    }
    return result;
}

void CResearchWizard::SetTypeList(std::vector<std::string> types) {
    if (CDataImportResearchPropertiesPage* page = GetPropsPage()) page->SetTypeList(std::move(types));
}

void CResearchWizard::SetAuthorList(std::vector<std::string> names) {
    if (CDataImportResearchPropertiesPage* page = GetPropsPage()) page->SetAuthorList(std::move(names));
}

// Null until Init has made the page, in which case the setters above do nothing.
CDataImportResearchPropertiesPage* CResearchWizard::GetPropsPage() {
    return dynamic_cast<CDataImportResearchPropertiesPage*>(m_pPropertiesPage.get());
}
