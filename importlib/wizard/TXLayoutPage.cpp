/*
 * Confirms the page and line layout of a text transcript before it is read. Moving forward into
 * the page parses the first input and fills the fields. Moving on stores them in the wizard and,
 * unless advanced options are chosen, reads the transcript at once. Going back after such a read
 * asks first and then removes what the read produced. The advanced check box thus decides the next
 * page, whether the read happens now and whether going back has anything to undo.
 */
#include "importlib/wizard/TXLayoutPage.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "importlib/readers/TxPreParser.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/WizardResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

namespace {

ui::DialogTemplate layoutPageTemplate() {
    ui::DialogTemplate t;
    t.caption = "Import Details";
    t.width = 317;
    t.height = 160;
    // Labels carry the id -1 because no code looks them up. The second page box is disabled: it
    // shows what the analysis found and is not read back on leaving. The combo box is a pure
    // drop-down list, so its text can only come from the entries added in OnNextEntry.
    t.controls = {
        {-1, ControlKind::Static, "&Starting page #:", 7, 10, 80, 8},
        {CTXLayoutPage::kIdStartPage, ControlKind::Edit, "", 90, 7, 50, 14, ui::style::kTabStop},
        {-1, ControlKind::Static, "&Lines per page:", 7, 30, 80, 8},
        {CTXLayoutPage::kIdLinesPerPage, ControlKind::ComboBox, "", 90, 27, 50, 120,
         ui::style::kTabStop | ui::style::kComboDropDownList},
        {-1, ControlKind::Static, "Second &page #:", 160, 10, 70, 8},
        {CTXLayoutPage::kIdSecondPage, ControlKind::Edit, "", 232, 7, 50, 14, ui::style::kDisabled},
        {CTXLayoutPage::kIdAdvanced, ControlKind::CheckBox, "&Advanced options", 7, 60, 120, 10,
         ui::style::kTabStop},
        {CTXLayoutPage::kIdNote, ControlKind::Static,
         "Use advanced options when importing files with inconsistent or missing line and page numbers.", 7,
         76, 300, 24},
    };
    return t;
}

// A decimal number from a text; 0 when it is not one.
int decimal(const std::string& text) {
    // Reading stops at the first character that does not belong to the number: "25 lines" gives
    // 25, "abc" gives 0.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

void EnsureTextPageResources() {
    // The static initializer runs its lambda once per process, so building further pages does not
    // register the template again.
    static const bool done = [] {
        EnsureImporaResources();
        ui::res::addDialog(CTXLayoutPage::kTemplate, layoutPageTemplate());
        return true;
    }();
    (void)done;
}

// The comma expression registers the template before the base class receives its id; a call in the
// constructor body would come too late.
CTXLayoutPage::CTXLayoutPage(bool update) : CTXWizPage((EnsureTextPageResources(), kTemplate), update) {
    SetPageId(CPageTypes::eLayoutPage);
}

CTXLayoutPage::~CTXLayoutPage() = default;

// The box is read live, so the answer changes as soon as the user toggles it, before OnNextExit
// stores the choice.
int CTXLayoutPage::GetNextPageId() {
    return item<ui::Button>(kIdAdvanced).checked() != 0 ? CPageTypes::eAdvancedPage1
                                                        : CPageTypes::eLengthPage;
}

// Returns false without a wizard or an input, and when the file cannot be opened or analysed. Of
// several inputs the first alone supplies the layout.
bool CTXLayoutPage::OnNextEntry() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr || wizard->m_ImportData.empty()) return false;
    EnableBack(true);
    EnableNext(true);
    wizard->GetExamine().show(true);
    ui::WaitCursor wait;
    std::uint32_t assumeDos = 0;
    ReadDWord("AssumeDosASCII", assumeDos, 0);
    auto parser = std::make_unique<CTXPreParser>(assumeDos != 0);
    CWizardOptions& options = wizard->Options();
    ui::Button advanced = item<ui::Button>(kIdAdvanced);
    advanced.setCheck(options.m_bAdvancedOptions ? 1 : 0);
    XFile input;
    if (!input.Open(wizard->m_ImportData.front().m_sInputFile.c_str(), XFILE_SHARE_DENYWRITE)) {
        XErrShowError();
        return false;
    }
    parser->AttachInput(input);
    // The largest 32-bit signed number leaves the last numbered page without a practical limit.
    options.m_nLastNumberedPage = 2147483647;
    options.m_bApplyLineNumbers = 0;
    int firstPage = 0;
    int secondPage = 0;
    int linesPerPage = 0;
    // The page figures go through locals into the controls, while the leading page count and the
    // two numbering flags are written straight into the wizard's options.
    if (!parser->Analyse(&firstPage, &secondPage, &linesPerPage, &options.m_nLeadingUnnumberedPages,
                         &options.m_bNumberFromFirstNumberedPage, &options.m_bUsePageNumbers)) {
        XErrShowError();
        return false;
    }
    control(kIdStartPage).setText(std::to_string(firstPage));
    control(kIdSecondPage).setText(std::to_string(secondPage));
    // This ticks the control but not the stored option, so the user can still clear it before
    // OnNextExit takes it over.
    if (options.m_nLeadingUnnumberedPages != 0) {
        advanced.setCheck(1);
        control(kIdNote).setText(
            "Some pages do not have line numbers. Please make the necessary selections\non the subsequent "
            "wizard page.");
    }
    // Keeps the value within the entries below, so that the exact search finds one: 60 stays 60,
    // 12 becomes 25.
    if (linesPerPage < 21 || linesPerPage > 60) linesPerPage = 25;
    ui::ListControl lines = item<ui::ListControl>(kIdLinesPerPage);
    // The list is filled once; a second visit would otherwise append 21 to 60 again.
    if (lines.count() == 0)
        for (int n = 21; n <= 60; ++n) lines.addString(std::to_string(n));
    lines.setCurSel(lines.findStringExact(std::to_string(linesPerPage)));
    return true;
}

bool CTXLayoutPage::OnNextExit() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr || wizard->m_ImportData.empty()) return false;
    wizard->m_nLinesPerPage = decimal(control(kIdLinesPerPage).text().substr(0, 4));
    wizard->m_nFirstPage = decimal(control(kIdStartPage).text());
    CWizardOptions& options = wizard->Options();
    options.m_bAdvancedOptions = item<ui::Button>(kIdAdvanced).checked() != 0;
    // The advanced pages come next in this case, so the transcript is not read yet.
    if (options.m_bAdvancedOptions) return true;
    bool notify = true;
    return wizard->ReadOneTranscript(wizard->m_ImportData.front(), notify, false) != 0;
}

bool CTXLayoutPage::OnBackEntry() {
    CTXImportWizard* wizard = Wizard();
    // With advanced options OnNextExit has read nothing, so there is nothing to confirm or undo.
    if (wizard == nullptr || wizard->Options().m_bAdvancedOptions) return true;
    if (ui::messageBox(
            "Going back will require the transcript to be re-imported.\r\nAre you sure you want to go "
            "back?",
            "", plat::msgbox::MB_YESNO | plat::msgbox::MB_ICONQUESTION) != ui::IDYES)
        return false;
    // The file is deleted before its name is cleared, since the name is what identifies it.
    if (!wizard->m_strRawTranscript.empty())
        CWizardUtility::GetWizardUtility()->DeleteTxFile(wizard->m_strRawTranscript.c_str(), nullptr);
    wizard->m_strRawTranscript.clear();
    // Only a line the read added goes.
    wizard->RemoveMultiSummaryEntry();
    return true;
}

void CTXLayoutPage::ShowHelp() {
    ShowHelpTopic(m_bUpdate ? 2006 : 2007);
}

}  // namespace impora
