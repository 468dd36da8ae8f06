/*
 * Proposes a page layout for a text transcript and takes the user's corrections. OnNextEntry has
 * the wizard analyse the first import record and fills the controls from the result. OnNextExit
 * stores the starting page and the lines per page in the wizard and, without advanced options,
 * reads the transcript at once; otherwise the read is left to the last advanced page. The dialog
 * templates and strings shared by the text pages are registered here too, and that must happen
 * before a page passes its template id to its base class.
 */
#include "importlib/wizard/pages/TXLayoutPage.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/readers/TxPreParser.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/WizardResources.h"
#include "importlib/wizard/pages/TXRepaginatePage.h"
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

// The standing text of the note; OnNextEntry puts it back when the analysis gives nothing to
// report.
constexpr const char* kAdvancedNote =
    "Use advanced options when importing files with inconsistent or missing line and page numbers.";

ui::DialogTemplate layoutPageTemplate() {
    ui::DialogTemplate t;
    t.caption = "Import Details";
    t.width = 317;
    t.height = 160;
    // The second page number is disabled because it is only shown, to let the user compare it with
    // the input. OnNextExit does not read it.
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
        {CTXLayoutPage::kIdNote, ControlKind::Static, kAdvancedNote, 7, 76, 300, 48},
    };
    return t;
}

ui::DialogTemplate repaginatePageTemplate() {
    using P = CTXRepaginatePage;
    const std::uint32_t tab = ui::style::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Advanced Repagination";
    t.width = 317;
    t.height = 160;
    // The two lists are of the kind that also takes typed numbers, unlike the list on the layout
    // page, so their text can be anything and has to be checked. The line-one box has no caption
    // here and needs one at run time.
    t.controls = {
        {P::kIdSetFirst, ControlKind::CheckBox, "Set the first page nu&mber to", 7, 7, 120, 10, tab},
        {P::kIdFirstNumber, ControlKind::Edit, "", 130, 5, 40, 14, tab},
        {P::kIdReformat, ControlKind::CheckBox, "R&eformat to ", 7, 26, 60, 10, tab},
        {P::kIdLines, ControlKind::ComboBox, "", 70, 24, 36, 120, tab | ui::style::kComboDropDown},
        {P::kIdLinesLabel, ControlKind::Static, "lines per page", 110, 26, 55, 8},
        {P::kIdAnd, ControlKind::CheckBox, "&and", 168, 26, 30, 10, tab},
        {P::kIdChars, ControlKind::ComboBox, "", 200, 24, 36, 120, tab | ui::style::kComboDropDown},
        {P::kIdCharsLabel, ControlKind::Static, "characters per line", 240, 26, 70, 8},
        {P::kIdLineOne, ControlKind::CheckBox, "", 7, 44, 300, 20, tab},
        {P::kIdPreserve, ControlKind::CheckBox, "P&reserve", 7, 70, 50, 10, tab},
        {P::kIdFirstPages, ControlKind::RadioButton, "t&he first", 60, 70, 45, 10, tab | ui::style::kGroup},
        {P::kIdStartIgnore, ControlKind::Edit, "", 108, 68, 30, 14, tab},
        {P::kIdAndLast, ControlKind::Static, "and la&st", 142, 70, 35, 8},
        {P::kIdEndIgnore, ControlKind::Edit, "", 180, 68, 30, 14, tab},
        {P::kIdPagesLabel, ControlKind::Static, "pages", 214, 70, 30, 8},
        {P::kIdUnnumbered, ControlKind::RadioButton, "all non page-n&umbered pages", 60, 88, 150, 10},
    };
    return t;
}

// A decimal number from a text; 0 when it is not one.
int decimal(const std::string& text) {
    // Reads leading digits and ignores the rest: "25 lines" gives 25. An empty text gives 0, so
    // the result does not tell a typed 0 from text that is no number.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

// Called by the layout page's constructor and by the resource functions of the other text pages.
// The static initialiser does the work on the first call, and later calls return at once, so each
// page can call it without regard to which one is built first.
void EnsureTextPageResources() {
    static const bool done = [] {
        EnsureImporaResources();
        ui::res::addDialog(CTXLayoutPage::kTemplate, layoutPageTemplate());
        ui::res::addDialog(CTXRepaginatePage::kTemplate, repaginatePageTemplate());
        // %1 and %2 are places for the present and the resulting page length and must stay in the
        // texts. For a page of 25 lines, string 75 would name 25 and 24, and string 76 would name
        // 25 and 26.
        const std::pair<int, const char*> strings[] = {
            {70, "Insert New &York style numbered header line as a blank line 1 on each page."},
            {72,
             "&Line 1 on each page is a New York-style numbered header line.  Discard it from the "
             "transcript."},
            {74,
             "No options are checked.  To continue without repaginating, please press Back, and uncheck the "
             "advanced repagination option."},
            {75,
             "Removing line one without reformatting will shorten each transcript page from %1 to %2 lines."},
            {76,
             "Inserting a blank line one without reformatting will lengthen each transcript page from %1 to "
             "%2 lines."},
            {77, "Please enter a non-zero number as the new starting page number."},
            {78, "Please enter a valid number of starting pages to exclude from the repagination."},
            {79, "Please enter a valid number of ending pages to exclude from the repagination."},
            {92, "Please enter a valid number of characters per line."},
        };
        for (const auto& [id, text] : strings) ui::res::addString(id, text);
        // A typed page length is refused naming the range every other refusal of one names.
        ui::res::addString(91, "Please enter a valid number of lines per page: " + LinesPerPageRange() + ".");
        return true;
    }();
    (void)done;
}

// The comma operator registers the templates before the base class is given kTemplate. A call in
// the constructor body would come too late, since the base class is built first.
CTXLayoutPage::CTXLayoutPage(bool update) : CTXWizPage((EnsureTextPageResources(), kTemplate), update) {
    SetPageId(CPageTypes::eLayoutPage);
}

CTXLayoutPage::~CTXLayoutPage() = default;

int CTXLayoutPage::GetNextPageId() {
    // Asks the box itself and not the stored option, because the option is written only in
    // OnNextExit. The answer is therefore right whether it is asked before or after that call.
    return item<ui::Button>(kIdAdvanced).checked() != 0 ? CPageTypes::eAdvancedPage1
                                                        : CPageTypes::eLengthPage;
}

bool CTXLayoutPage::OnNextEntry() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr || wizard->m_ImportData.empty()) return false;
    EnableBack(true);
    EnableNext(true);
    wizard->GetExamine().show(true);
    // A local object, so the wait cursor lasts until the method returns, on whichever path.
    ui::WaitCursor wait;
    CWizardOptions& options = wizard->Options();
    ui::Button advanced = item<ui::Button>(kIdAdvanced);
    // Starts from the user's stored choice; the result of the analysis can only add the tick
    // further down, not remove it.
    advanced.setCheck(options.m_bAdvancedOptions ? 1 : 0);
    int firstPage = 0;
    int secondPage = 0;
    int linesPerPage = 0;
    std::string doubt;
    // The input is analysed again on each entry through Next, so numbers the user typed earlier
    // are replaced by fresh proposals. A failed analysis refuses the entry before any of the
    // number fields change.
    if (!wizard->AnalyseTextLayout(wizard->m_ImportData.front().m_sInputFile, firstPage, secondPage,
                                   linesPerPage, &doubt))
        return false;
    control(kIdStartPage).setText(std::to_string(firstPage));
    control(kIdSecondPage).setText(std::to_string(secondPage));
    std::string note;
    // Tested after the analysis and through a reference, so a count stored by the analysis is
    // seen. Both -1, no line numbers at all, and a positive count need the advanced pages.
    if (options.m_nLeadingUnnumberedPages != 0) {
        advanced.setCheck(1);
        note =
            "Some pages do not have line numbers. Please make the necessary selections\non the subsequent "
            "wizard page.";
    }
    // What the analysis could not read with confidence is said here, before the import.
    if (!doubt.empty()) note += (note.empty() ? "" : "\n") + doubt;
    // When both messages apply, the one about line numbers comes first and the doubt follows on a
    // new line.
    control(kIdNote).setText(note.empty() ? kAdvancedNote : note);
    // The lookup below needs a number that is in the list; without this an unreadable result would
    // leave no line count selected.
    if (!IsReadableLinesPerPage(linesPerPage)) linesPerPage = 25;
    ui::ListControl lines = item<ui::ListControl>(kIdLinesPerPage);
    // Filled only while empty, because the page can be entered more than once and the numbers
    // would be listed twice.
    if (lines.count() == 0)
        for (int n = kMinTextLinesPerPage; n <= kMaxTextLinesPerPage; ++n) lines.addString(std::to_string(n));
    // Looked up by its text, because positions do not equal line counts: the first entry is
    // kMinTextLinesPerPage, not 0.
    lines.setCurSel(lines.findStringExact(std::to_string(linesPerPage)));
    return true;
}

bool CTXLayoutPage::OnNextExit() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr || wizard->m_ImportData.empty()) return false;
    // Only the first four characters count, so the value cannot exceed 9999.
    wizard->m_nLinesPerPage = decimal(control(kIdLinesPerPage).text().substr(0, 4));
    wizard->m_nFirstPage = decimal(control(kIdStartPage).text());
    CWizardOptions& options = wizard->Options();
    // Stored before the branch, because OnBackEntry here and the way back from the confirmation
    // page depend on it later.
    options.m_bAdvancedOptions = item<ui::Button>(kIdAdvanced).checked() != 0;
    // With advanced options there is nothing to read yet: CTXAdvancedPage2 reads the input once
    // its choices are known.
    if (options.m_bAdvancedOptions) return true;
    bool notify = true;
    // The page and line numbers above must be in place before the read. A result of 0 refuses the
    // move and leaves the user here to change them.
    if (wizard->ReadOneTranscript(wizard->m_ImportData.front(), notify, false) != 0) return true;
    DefaultToBackAfterRefusal();
    return false;
}

bool CTXLayoutPage::OnBackEntry() {
    CTXImportWizard* wizard = Wizard();
    // With advanced options this page did not read anything, and CTXAdvancedPage2 has its own
    // question on the way back, so asking here would ask twice.
    if (wizard == nullptr || wizard->Options().m_bAdvancedOptions) return true;
    return wizard->ConfirmDiscardRead();
}

void CTXLayoutPage::ShowHelp() {
    ShowHelpTopic(m_bUpdate ? 2006 : 2007);
}

}  // namespace impora
