/*
 * Builds the last input page before the summary, where a single imported transcript gets its file
 * name and print theme. OnNextEntry proposes a name and refills the theme list, and the radio
 * buttons keep m_nThemeChoice and the enabled controls in step through UpdateThemeControls.
 * OnNextExit then does the real work on the wizard's first record: it completes the name, asks the
 * host to accept it, and only after that stores the save path and theme. Theme lookups go through
 * m_cbTheme, which has to be attached to its control before it is filled.
 */
#include "importlib/wizard/variants/TXSCXSavePage.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "devkit/VXLogger.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/WizardResources.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

namespace {

using P = CTXSCXSavePage;

ui::DialogTemplate savePageTemplate() {
    ui::DialogTemplate t;
    t.caption = "Create File";
    t.width = 317;
    t.height = 160;
    // The label is created hidden at 7, 21, the same place as the second radio button, because
    // UpdateThemeControls shows it when it hides the two buttons.
    t.controls = {
        {kIdThemeEmbedded, ControlKind::RadioButton,
         "Import and apply the theme embedded in the transcript file", 7, 7, 280, 10,
         ui::style::kGroup | ui::style::kTabStop},
        {kIdThemeChosen, ControlKind::RadioButton, "Discard the embedded theme and apply the theme I specify",
         7, 21, 280, 10},
        {P::kIdThemeLabel, ControlKind::Static, "Apply transcript theme:", 7, 21, 120, 8, ui::style::kHidden},
        {kIdThemeBox, ControlKind::ComboBox, "", 17, 35, 230, 100,
         ui::style::kComboDropDownList | ui::style::kComboSort | ui::style::kTabStop},
        {kIdEditTheme, ControlKind::Button, "E&dit...", 253, 35, 57, 14, ui::style::kTabStop},
        {P::kIdFolder, ControlKind::Static, "filename goes here", 7, 62, 303, 8},
        {-1, ControlKind::Static, "File:", 7, 78, 20, 8},
        {P::kIdFileName, ControlKind::Edit, "", 30, 76, 280, 14, ui::style::kTabStop},
    };
    return t;
}

void EnsureSavePageResources() {
    // The initializer of a function-local static runs once, so later pages of this class do not
    // register the dialog again.
    static const bool done = [] {
        EnsureImporaResources();
        ui::res::addDialog(P::kTemplate, savePageTemplate());
        return true;
    }();
    (void)done;
}

std::string lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a signed char gives for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool checkedOf(const ui::Control& c) {
    return ui::Button(c).checked() != 0;
}

}  // namespace

// The comma expression registers the dialog before the base class receives its template number;
// registering in the constructor body would come after the base class has been built.
CTXSCXSavePage::CTXSCXSavePage() : CTXWizPage((EnsureSavePageResources(), kTemplate), false) {
    SetPageId(CPageTypes::eSavePage);
    onNotify(kIdFileName, ui::notify::kEditKillFocus, [this] { NormalizeFileName(); });
    onCommand(kIdThemeEmbedded, [this] { UpdateThemeControls(); });
    onCommand(kIdThemeChosen, [this] { UpdateThemeControls(); });
    onCommand(kIdEditTheme, [this] { OnEditTheme(); });
}

CTXSCXSavePage::~CTXSCXSavePage() = default;

// Returns null without a wizard, and also when there is neither an import theme nor a manager;
// Fill then makes no selection.
CThemeVX* CTXSCXSavePage::ThemeShownFirst() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return nullptr;
    if (wizard->m_pImportTheme != nullptr) return wizard->m_pImportTheme;
    CThemeManager* manager = wizard->GetThemeMgr();
    if (manager == nullptr) return nullptr;
    CThemeVX* current = manager->GetCurrentTheme();
    return current != nullptr ? current : manager->GetCompanyTheme();
}

void CTXSCXSavePage::FillThemes() {
    CTXImportWizard* wizard = Wizard();
    m_cbTheme.Fill(ThemeShownFirst(), wizard != nullptr ? wizard->GetThemeMgr() : nullptr);
}

bool CTXSCXSavePage::onInitDialog() {
    CTXWizPage::onInitDialog();
    // The box must be attached before FillThemes, which works on the attached control.
    m_cbTheme.Attach(ui::ComboBox(control(kIdThemeBox)));
    ui::Button(control(kIdThemeEmbedded)).setCheck(m_nThemeChoice == 0 ? 1 : 0);
    ui::Button(control(kIdThemeChosen)).setCheck(m_nThemeChoice == 1 ? 1 : 0);
    FillThemes();
    return true;
}

bool CTXSCXSavePage::OnNextEntry() {
    CTXImportWizard* wizard = Wizard();
    EnableBack(true);
    EnableNext(true);
    if (wizard == nullptr) return true;
    control(kIdFolder).setText(wizard->GetSaveDir());
    // Each entry writes the proposed name again, so a name typed on an earlier visit is replaced.
    // The caret goes to the end of it.
    control(kIdFileName).setText(wizard->m_strInputTitle + ".ptx");
    FillThemes();
    ui::Edit name(control(kIdFileName));
    const int end = static_cast<int>(name.text().size());
    name.setSel(end, end);
    name.setFocus();
    UpdateThemeControls();
    return true;
}

void CTXSCXSavePage::SelectName() {
    ui::Edit name(control(kIdFileName));
    name.setSel(0, -1);
    name.setFocus();
}

// Runs when the name box loses focus and again from OnNextExit. "smith.txt" becomes "smith.ptx",
// "smith" becomes "smith.ptx", and "smith.PTX" stays because the comparison ignores case. An empty
// name is left for the host to judge.
void CTXSCXSavePage::NormalizeFileName() {
    ui::Edit box(control(kIdFileName));
    std::string name = box.text();
    if (name.empty() || name.back() == '\\') return;
    const std::size_t slash = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    // A dot counts as an extension only after the last slash: in "vol.2\smith" the dot belongs to
    // the folder, so the result is "vol.2\smith.ptx" and not "vol.ptx".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasExtension && lower(name.substr(dot)) == ".ptx") return;
    name = (hasExtension ? name.substr(0, dot) : name) + ".ptx";
    box.setText(name);
    box.setSel(0, -1);
}

// Takes the choice from the radio buttons, then sets the controls by input type. Only a binary
// transcript offers the embedded theme, so only there does the box depend on the buttons.
void CTXSCXSavePage::UpdateThemeControls() {
    CTXImportWizard* wizard = Wizard();
    ui::Button embedded(control(kIdThemeEmbedded));
    ui::Button chosen(control(kIdThemeChosen));
    m_nThemeChoice = checkedOf(chosen) ? 1 : 0;
    const bool container = wizard != nullptr && wizard->m_nImportFileType == CTxImportData::eTxBinary;
    if (container) {
        for (ui::Button* b : {&embedded, &chosen}) {
            b->enable(true);
            b->show(true);
        }
        const bool useBox = !checkedOf(embedded);
        control(kIdThemeBox).enable(useBox);
        control(kIdEditTheme).enable(useBox);
    } else {
        // The hidden buttons are still set, since OnNextExit reads the choice back from
        // kIdThemeChosen and not from what is visible.
        chosen.setCheck(1);
        embedded.setCheck(0);
        m_nThemeChoice = 1;
        for (ui::Button* b : {&embedded, &chosen}) {
            b->enable(false);
            b->show(false);
        }
        control(kIdThemeLabel).show(true);
        control(kIdThemeBox).enable(true);
        control(kIdEditTheme).enable(true);
    }
}

void CTXSCXSavePage::OnEditTheme() {
    CTXImportWizard* wizard = Wizard();
    CThemeVX* theme = m_cbTheme.GetSelectedTheme();
    if (wizard == nullptr || wizard->Callbacks() == nullptr) return;
    // A result of 1 rebuilds the list with the edited theme selected, so the box shows the name
    // the theme has now. Other results leave the list alone.
    if (wizard->Callbacks()->EditTheme(this, theme) == 1 && theme != nullptr)
        m_cbTheme.Fill(theme, wizard->GetThemeMgr());
}

bool CTXSCXSavePage::OnNextExit() {
    CTXImportWizard* wizard = Wizard();
    // With no record there is nothing to name or save, so the page lets the user pass.
    if (wizard == nullptr || wizard->m_ImportData.empty()) return true;
    m_nThemeChoice = checkedOf(control(kIdThemeChosen)) ? 1 : 0;
    if (!wizard->m_strDiscardFile.empty()) {
        // The error_code overload keeps a failed removal, such as a locked file, from throwing;
        // the failure is ignored and the import goes on.
        std::error_code ec;
        std::filesystem::remove(wizard->m_strDiscardFile, ec);
    }
    // The name is completed here as well, so the host judges the text with its extension whether
    // or not the box has lost focus.
    NormalizeFileName();
    CTxImportData& record = wizard->m_ImportData.front();
    record.m_sFileName = control(kIdFileName).text();

    if (ITxWizardCallbacks* host = wizard->Callbacks()) {
        const int result = host->ValidateTranscript(this, record);
        // 0 and 1 accept the name. 2 refuses it without a message from this page, 3 refuses it
        // with one, and an unknown value is logged and then treated like 3. Each refusal selects
        // the name for retyping and keeps the user on the page.
        if (result != 0 && result != 1) {
            if (result != 2) {
                if (result != 3) {
                    VXLogPPErrorF("%s\t%s %d %s", "ValidateTranscript has returned an invalid value",
                                  "ScxMgrSavePage", 196, "int __thiscall CTXSCXSavePage::OnNextExit(void)");
                }
                ui::messageBox("The transcript cannot be saved with this filename: \"" + record.m_sFileName +
                               "\"");
            }
            SelectName();
            return false;
        }
    }

    // The save path is stored in lower case, while the record keeps the name as it stands in the
    // box. Sessions are closed only from here on, so a refused name leaves them open.
    wizard->m_strSaveFile = lower(record.m_sFileName);
    if (auto sessions = CWizardUtility::GetWizardUtility()) sessions->CloseAllSessions();

    CThemeManager* manager = wizard->GetThemeMgr();
    CTXAuxData& aux = record.GetAuxData();
    CThemeVX* theme = wizard->m_pImportTheme;
    // For binary input the choice decides between the box and the record's own theme, and pending
    // themes are committed before that theme is read. For other input the wizard's import theme is
    // kept only if there is one and the choice is 0.
    if (wizard->m_bBinaryInput != 0) {
        if (m_nThemeChoice == 1) {
            theme = m_cbTheme.GetSelectedTheme();
        } else {
            if (manager != nullptr) manager->CommitPendingThemes();
            theme = aux.GetTheme();
        }
    } else if (theme == nullptr || m_nThemeChoice == 1) {
        theme = m_cbTheme.GetSelectedTheme();
    }
    aux.SetTheme(theme);
    wizard->SetImportTheme(theme);
    // A null theme is still passed to the record and the wizard, but it has no names to build a
    // key from. The qualified call picks the CRgsObject version of GetName, which gives the second
    // part of the key.
    if (theme != nullptr && manager != nullptr)
        manager->SetCurrentThemeKey(theme->GetName().c_str(), theme->CRgsObject::GetName().c_str());
    return true;
}

void CTXSCXSavePage::ShowHelp() {
    ShowHelpTopic(2016);
}

}  // namespace impora
