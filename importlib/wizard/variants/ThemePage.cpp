/*
 * Reads the selected transcripts when the page is entered, shows how many new themes they bring,
 * and on leaving either commits those themes or sets one chosen theme on the records. Entry and
 * exit share the wizard's m_ImportData and its theme manager, so the count shown has to be taken
 * after the reading. The user's choice travels from the radio buttons through updateData into
 * m_nThemeChoice. UpdateThemeControls derives from the import type and the buttons what can be
 * used; it runs when the dialog is set up, on a click of either radio button and at the end of
 * each entry that has a wizard.
 */
#include "importlib/wizard/variants/ThemePage.h"

#include <set>

#include "devkit/VXLogger.h"
#include "foundation/process/Progress.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/WizardResources.h"
#include "importlib/wizard/variants/TXSCXSavePage.h"
#include "platform/text/CharClass.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

namespace {

using P = CThemePage;

// Only the first radio button starts a group, and m_nThemeChoice numbers the buttons from it
// (embedded 0, chosen 1), so their order here has to stay.
ui::DialogTemplate themePageTemplate() {
    ui::DialogTemplate t;
    t.caption = "Transcript Theme";
    t.width = 317;
    t.height = 160;
    t.controls = {
        {P::kIdNewThemes, ControlKind::Static, "", 7, 7, 303, 8},
        {kIdThemeEmbedded, ControlKind::RadioButton,
         "Import and apply the themes embedded in the transcript files", 7, 24, 290, 10,
         ui::style::kGroup | ui::style::kTabStop},
        {kIdThemeChosen, ControlKind::RadioButton, "Discard the embedded theme and apply the theme I specify",
         7, 38, 290, 10},
        {kIdThemeBox, ControlKind::ComboBox, "", 17, 52, 230, 100,
         ui::style::kComboDropDownList | ui::style::kComboSort | ui::style::kTabStop},
        {kIdEditTheme, ControlKind::Button, "E&dit...", 253, 52, 57, 14, ui::style::kTabStop},
    };
    return t;
}

void EnsureThemePageResources() {
    // The lambda runs when the static is first reached and not again, so building a second page
    // registers nothing twice.
    static const bool done = [] {
        EnsureImporaResources();
        ui::res::addDialog(P::kTemplate, themePageTemplate());
        ui::res::addString(P::IDS_NEW_THEMES, "There are %d new themes in the selected transcripts");
        ui::res::addString(P::IDS_NEW_THEME, "There is %d new theme in the selected transcripts");
        return true;
    }();
    (void)done;
}

constexpr const char* kEntrySignature = "int __thiscall CThemePage::OnNextEntry(void)";
constexpr const char* kExitSignature = "int __thiscall CThemePage::OnNextExit(void)";

// Falls back to the file name for a record without a title. The pointer leads into the record's
// own string, so use it before the record changes.
const char* shownName(const CTxImportData& record) {
    return record.m_sTitle.empty() ? record.m_sFileName.c_str() : record.m_sTitle.c_str();
}

}  // namespace

// The comma expression registers the template before its id reaches the base constructor; in the
// body it would come too late for the base.
CThemePage::CThemePage() : CTXWizPage((EnsureThemePageResources(), kTemplate), false) {
    SetPageId(CPageTypes::eThemePage);
    onCommand(kIdThemeEmbedded, [this] { UpdateThemeControls(); });
    onCommand(kIdThemeChosen, [this] { UpdateThemeControls(); });
    onCommand(kIdEditTheme, [this] { OnEditTheme(); });
}

CThemePage::~CThemePage() = default;

void CThemePage::doDataExchange(ui::DataExchange& dx) {
    CTXWizPage::doDataExchange(dx);
    ui::ddxRadio(dx, kIdThemeEmbedded, m_nThemeChoice);
}

bool CThemePage::onInitDialog() {
    CTXWizPage::onInitDialog();
    m_cbTheme.Attach(ui::ComboBox(control(kIdThemeBox)));
    UpdateThemeControls();
    return true;
}

// Binary input leaves the choice to the user. Any other type, or no wizard, hides both buttons and
// forces choice 1, which leaves the box and the Edit button enabled.
void CThemePage::UpdateThemeControls() {
    updateData(true);
    CTXImportWizard* wizard = Wizard();
    ui::Button embedded(control(kIdThemeEmbedded));
    ui::Button chosen(control(kIdThemeChosen));
    if (wizard != nullptr && wizard->m_nImportFileType == CTxImportData::eTxBinary) {
        for (ui::Button* b : {&embedded, &chosen}) {
            b->enable(true);
            b->show(true);
        }
    } else {
        // The buttons are set as well as the member: useBox below asks the button, and the next
        // updateData(true) reads the buttons back into m_nThemeChoice.
        embedded.setCheck(0);
        chosen.setCheck(1);
        m_nThemeChoice = 1;
        for (ui::Button* b : {&embedded, &chosen}) {
            b->enable(false);
            b->show(false);
        }
    }
    const bool useBox = embedded.checked() == 0;
    control(kIdThemeBox).enable(useBox);
    control(kIdEditTheme).enable(useBox);
}

void CThemePage::OnEditTheme() {
    CTXImportWizard* wizard = Wizard();
    CThemeVX* theme = m_cbTheme.GetSelectedTheme();
    if (wizard == nullptr || wizard->Callbacks() == nullptr) return;
    // Only a result of 1 rebuilds the list, with the edited theme shown again; any other result
    // leaves the box as it was.
    if (wizard->Callbacks()->EditTheme(this, theme) == 1 && theme != nullptr)
        m_cbTheme.Fill(theme, wizard->GetThemeMgr());
}

bool CThemePage::OnNextEntry() {
    EnableBack(true);
    EnableNext(true);
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    CThemeManager* manager = wizard->GetThemeMgr();
    if (manager != nullptr) {
        CThemeVX* theme = manager->GetCurrentTheme();
        // No current theme and the placeholder named kNoThemeName count alike: the box then
        // proposes the company theme.
        if (theme == nullptr || plat::text::equalNoCase(theme->GetName(), CThemeManager::kNoThemeName))
            theme = manager->GetCompanyTheme();
        m_cbTheme.Fill(theme, manager);
    }
    std::vector<CTxImportData>& records = wizard->m_ImportData;
    // A single input is not read here; the loop is for two or more.
    if (records.size() > 1) {
        uicore::IProgress* progress = wizard->Callbacks() ? wizard->Callbacks()->GetProgress() : nullptr;
        if (progress != nullptr) {
            progress->Begin("Import Transcripts", static_cast<int>(records.size()));
            progress->SetMessage("Reading transcript");
        }
        bool notify = true;
        for (CTxImportData& record : records) {
            if (progress != nullptr) {
                // Step comes before the reading, so a cancel at the third of five records leaves
                // two read. The page opens all the same and counts the themes found up to then.
                if (!progress->Step(1)) {
                    LogLocated("Import cancelled.", "ScxMgrThemePage", 175, kEntrySignature);
                    break;
                }
                progress->SetDetail(shownName(record));
            }
            wizard->ReadOneTranscript(record, notify, false);
        }
    }
    // One new theme takes the singular text, two or more the plural, and zero empties the line,
    // which may still hold the text of an earlier entry.
    m_nNewThemes = manager != nullptr ? manager->GetNewThemeCount() : 0;
    if (m_nNewThemes != 0)
        control(kIdNewThemes)
            .setText(LoadFormattedString(m_nNewThemes == 1 ? IDS_NEW_THEME : IDS_NEW_THEMES, m_nNewThemes));
    else
        control(kIdNewThemes).setText("");
    // Repeated on each entry because the user can go back and return with another import type.
    UpdateThemeControls();
    return true;
}

bool CThemePage::OnNextExit() {
    // Brings m_nThemeChoice up to date with the buttons before the branches below depend on it.
    updateData(true);
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    std::vector<CTxImportData>& records = wizard->m_ImportData;
    if (wizard->m_nImportFileType == CTxImportData::eTxBinary) {
        CThemeManager* manager = wizard->GetThemeMgr();
        CThemeVX* theme = nullptr;
        // The themes FreeAll deletes; no record may keep one.
        std::set<const CThemeVX*> freed;
        // The new themes held by records are noted before FreeAll, while the manager can still
        // tell which are new. Afterwards the set serves only to compare addresses; its pointers
        // must not be followed.
        if (m_nThemeChoice == 1) {
            for (CTxImportData& record : records)
                if (manager != nullptr && manager->IsNewTheme(record.GetAuxData().GetTheme()))
                    freed.insert(record.GetAuxData().GetTheme());
            if (manager != nullptr) manager->FreeAll();
            // Looked up after FreeAll, so that the answer comes from the themes the manager still
            // holds. It can be null, and the records are then given a null theme.
            theme = m_cbTheme.GetSelectedTheme();
            wizard->SetImportTheme(theme);
            // The key needs two names: the theme's own GetName and, through the qualified call,
            // that of its CRgsObject base.
            if (theme != nullptr && manager != nullptr)
                manager->SetCurrentThemeKey(theme->GetName().c_str(), theme->CRgsObject::GetName().c_str());
        } else if (manager != nullptr) {
            // The embedded themes stay in use, so the new ones are committed instead of freed, and
            // the loop below changes no record.
            manager->CommitPendingThemes();
        }
        uicore::IProgress* progress = wizard->Callbacks() ? wizard->Callbacks()->GetProgress() : nullptr;
        if (progress != nullptr) {
            progress->Begin("Import Transcripts", static_cast<int>(records.size()));
            progress->Show();
            progress->SetMessage("Assigning Themes");
        }
        // Declared outside the loop because the second loop goes on from where the first stopped.
        // With five records and a cancel at the third step it is 2: records 0 and 1 have the
        // chosen theme, and 2 to 4 get it only if theirs was deleted.
        std::size_t assigned = 0;
        for (; assigned < records.size(); ++assigned) {
            CTxImportData& record = records[assigned];
            if (progress != nullptr) {
                if (!progress->Step(1)) {
                    LogLocated("Import cancelled.", "ScxMgrThemePage", 255, kExitSignature);
                    break;
                }
                progress->SetDetail(shownName(record));
            }
            if (m_nThemeChoice == 1) record.GetAuxData().SetTheme(theme);
        }
        // A cancelled assignment still takes the deleted themes out of the records it did not reach.
        for (; assigned < records.size(); ++assigned)
            if (freed.count(records[assigned].GetAuxData().GetTheme()) != 0)
                records[assigned].GetAuxData().SetTheme(theme);
    }
    WriteInt("BinaryMode", wizard->m_bBinaryInput);
    WriteInt("FindStructure", wizard->m_bStructure);
    return true;
}

void CThemePage::ShowHelp() {
    LogUnimplemented("ScxMgrThemePage", 63);
}

}  // namespace impora
