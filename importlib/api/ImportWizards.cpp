/*
 * Gives the host two wizard classes that own a sheet from namespace impora and pass calls on to
 * it; results come back by reference, not copied at this layer. The derived wizard differs just in
 * the sheet it builds: it hands that to the protected constructor, and the inherited methods then
 * drive it through the base sheet type. Questions about file types go to static functions and need
 * no wizard.
 */
#include "importlib/api/ImportWizards.h"

#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/TxFileType.h"

CTXImportWizard::CTXImportWizard(plat::ui::Window* parent,
                                 const std::shared_ptr<IItemDataGroupDlgFn>& groupDlgFn, int mode,
                                 int reserved, ITxWizardCallbacks* callbacks, const std::string& settingsRoot,
                                 ICustPropDefCollection* custProps)
    : m_pSheet(std::make_unique<impora::CTXImportWizard>(parent, groupDlgFn, mode, reserved, callbacks,
                                                         settingsRoot, custProps)) {}

// Takes over a sheet built by a derived wizard. It must not be null, since the methods use it
// unchecked.
CTXImportWizard::CTXImportWizard(std::unique_ptr<impora::CTXImportWizard> sheet)
    : m_pSheet(std::move(sheet)) {}

CTXImportWizard::~CTXImportWizard() = default;

void CTXImportWizard::SetCmdFile(const char* path) {
    m_pSheet->SetCmdFile(path);
}
void CTXImportWizard::SetStructure(bool on) {
    m_pSheet->SetStructure(on);
}
void CTXImportWizard::SetXmlVideoFile(const char* path) {
    m_pSheet->SetXmlVideoFile(path);
}
void CTXImportWizard::SetSyncingTxInfo(const std::string& key, const std::string& name) {
    m_pSheet->SetSyncingTxInfo(key, name);
}
void CTXImportWizard::GetSyncingTxInfo(std::string& key, std::string& name) const {
    m_pSheet->GetSyncingTxInfo(key, name);
}
std::vector<CTxImportData>& CTXImportWizard::GetImportData() {
    return m_pSheet->GetImportData();
}
std::vector<sMultiSummary>& CTXImportWizard::GetMultiSummary() {
    return m_pSheet->GetMultiSummary();
}
std::vector<std::string>& CTXImportWizard::GetFileErrors() {
    return m_pSheet->GetFileErrors();
}
int CTXImportWizard::GetReason() const {
    return m_pSheet->GetReason();
}
int CTXImportWizard::NoStructure() const {
    return m_pSheet->m_bXmlStructure;
}
// The sheet gets a copy, so the host's list stays as it was. Null is passed on as null, which
// keeps "no list" apart from an empty one. The copy ends with this call, so the pointer must not
// be kept beyond ReplacePages.
void CTXImportWizard::ResetPages(const std::list<std::string>* initialInputs) {
    std::list<std::string> inputs;
    if (initialInputs != nullptr) inputs = *initialInputs;
    m_pSheet->ReplacePages(initialInputs != nullptr ? &inputs : nullptr);
}
int CTXImportWizard::DoModal() {
    return m_pSheet->doModal();
}
bool CTXImportWizard::Create(const char* unused) {
    return m_pSheet->Create(unused);
}
int CTXImportWizard::TxFileType(const char* path) {
    return CTxFileTypes::_TxFileType(path);
}
bool CTXImportWizard::CanImportWithOthers(const std::string& extension) {
    return CTxFileTypes::CanImportWithOthers(extension);
}

// The sheet is later deleted through the base sheet type, which therefore needs a virtual
// destructor. The sheet takes the callbacks before the group dialog function, the reverse of the
// base wizard's order.
CTZTxImportWiz::CTZTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks,
                               const std::shared_ptr<IItemDataGroupDlgFn>& groupDlgFn,
                               ICharacterCache* charCache, ICharacterCtlr* charCtlr, int propsPageOption,
                               const std::string& productName, int mode, int reserved,
                               const std::string& settingsRoot, ICustPropDefCollection* custProps)
    : CTXImportWizard(std::make_unique<impora::CTZTxImportWiz>(parent, callbacks, groupDlgFn, charCache,
                                                               charCtlr, propsPageOption, productName, mode,
                                                               reserved, settingsRoot, custProps)) {}

CTZTxImportWiz::~CTZTxImportWiz() = default;
