// The host of the wizard library's document, pleading, research and key-facts wizards: after
// Finish it prints the records the wizard hands back and the problems it found in a load file.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tools/impora-host/ImporaHost.h"
#include "tools/impora-host/WizardRunners.h"
#include "wizardlib/importwiz/ImportWizards.h"
#include "wizardlib/importwiz/KeyFactImportWizard.h"
#include "wizardlib/loadfile/LoadFileTypes.h"
#include "wizardlib/records/DataImportData.h"
#include "wizardlib/records/KeyfactImportData.h"

namespace imporahost {

namespace {

// The host's settings: the library's load-file presets, no OCR (this host runs none), one
// destination.
class ContentSettings : public IContentPropertySettings {
public:
    CLoadFileDataStore& GetLoadFileDataStore() override { return m_store; }
    bool AllowOCREdit() override { return false; }
    bool GetDefaultOCR() override { return false; }
    void SetDefaultOCR(bool) override {}
    unsigned long GetNavCatID() override { return m_category; }
    void SetNavCatID(unsigned long id) override { m_category = id; }

private:
    CLoadFileDataStore m_store;
    unsigned long m_category = 1;
};

std::string dateText(const OleDateTime& date) {
    return date.IsValid() && date.GetStatus() == OleDateTime::valid ? date.Format("%Y-%m-%d") : std::string();
}

std::string joined(const CKeyfactImportData::Entries& entries) {
    std::string text;
    for (const auto& entry : entries) text += (text.empty() ? "" : " | ") + Field(entry.first);
    return text;
}

void printRecords(CWizardSheet& wizard, const char* kind, std::ostream& out) {
    for (CDataImportData& record : wizard.GetData()) {
        if (const CKeyfactImportData* fact = record.KeyfactImportData()) {
            out << "keyfact\t" << Field(fact->m_title) << '\t' << dateText(fact->m_startDate) << '\t'
                << dateText(fact->m_endDate) << '\t' << Field(fact->m_description) << '\t'
                << joined(fact->m_issues) << '\t' << joined(fact->m_characters) << '\n';
            continue;
        }
        if (std::string(kind) == "keyfact") continue;
        std::string files;
        for (const std::string& file : record.GetFileNames())
            files += (files.empty() ? "" : " | ") + HostField(plat::fs::hostName(file));
        out << kind << '\t' << Field(record.GetTitle()) << '\t' << Field(record.GetType()) << '\t' << files
            << '\t' << dateText(record.GetDate()) << '\t' << Field(record.GetAuthor()) << '\t'
            << Field(record.GetTo()) << '\t' << Field(record.GetBatesStart()) << '\t'
            << Field(record.GetBatesEnd()) << '\n';
    }
    for (const std::string& error : wizard.GetRowErrors()) out << "error\t" << Field(error) << '\n';
    out.flush();
}

// The first page's destination: a host lists the places of its case the items may go to, and
// without one the list is empty. This host has one, the one its settings name, and selects it.
template <class Wizard>
void giveDestination(Wizard& wizard, std::string name, unsigned long id) {
    wizard.SetCategorylist({SCommonNavigationCateogry{"", name, id}});
    wizard.SetCategoryInCmb(name);
}

}  // namespace

int RunDocumentWizard(const HostOptions& options, std::ostream& out, std::ostream&) {
    ContentSettings settings;
    const auto groups = std::make_shared<CNoItemDataGroupDlgFn>();
    // The host keeps the file list alive while the wizard lives.
    std::vector<std::string> files;
    for (const std::string& file : options.files) files.push_back(plat::fs::fromHost(file));

    std::unique_ptr<CWizardSheet> wizard;
    const char* kind = "document";
    switch (options.wizard) {
        case WizardKind::Document: {
            auto document = files.empty()
                                ? std::make_unique<CDataImportWizard>(settings, groups, nullptr, nullptr,
                                                                      false, false, nullptr)
                                : std::make_unique<CDataImportWizard>(settings, files, groups, nullptr,
                                                                      nullptr, false, false, nullptr);
            document->Init("Document", false);
            giveDestination(*document, "Documents", settings.GetNavCatID());
            wizard = std::move(document);
            break;
        }
        case WizardKind::Pleading: {
            auto pleading = files.empty()
                                ? std::make_unique<CPleadingsImportWizard>(settings, groups, nullptr, nullptr,
                                                                           false, false, nullptr)
                                : std::make_unique<CPleadingsImportWizard>(settings, files, groups, nullptr,
                                                                           nullptr, false, false, nullptr);
            pleading->Init("Pleading");
            giveDestination(*pleading, "Pleadings", settings.GetNavCatID());
            wizard = std::move(pleading);
            kind = "pleading";
            break;
        }
        case WizardKind::Research: {
            auto research = files.empty()
                                ? std::make_unique<CResearchWizard>(settings, groups, false, nullptr)
                                : std::make_unique<CResearchWizard>(settings, files, groups, false, nullptr);
            research->Init();
            wizard = std::move(research);
            kind = "research";
            break;
        }
        case WizardKind::KeyFacts: {
            auto facts = std::make_unique<CKeyFactImportWizard>(settings, nullptr);
            facts->Init();
            wizard = std::move(facts);
            kind = "keyfact";
            break;
        }
        default:
            return kExitBadArguments;
    }
    // The wizard's messages come under its title (its first page's).
    plat::ui::setDefaultCaption(options.wizard == WizardKind::KeyFacts ? "Import Wizard"
                                                                       : "Data Import Wizard");
    if (wizard->DoModal() != plat::ui::IDOK) return kExitNotAll;
    printRecords(*wizard, kind, out);
    // Warnings about a row keep its record; an error row's record was dropped or lost its fact.
    bool rowFailed = false;
    for (const std::string& text : wizard->GetRowErrors())
        rowFailed = rowFailed || text.rfind("Error", 0) == 0;
    bool imported = false;
    for (CDataImportData& record : wizard->GetData())
        imported =
            imported || options.wizard != WizardKind::KeyFacts || record.KeyfactImportData() != nullptr;
    return imported && !rowFailed ? kExitDone : kExitNotAll;
}

}  // namespace imporahost
