/*
 * Collects the advanced choices for a text transcript on two wizard pages, which share them
 * through the wizard's CWizardOptions. The first page turns its boxes and numbers into a count of
 * leading unnumbered pages and a last numbered page, with special values for "no line numbers" and
 * "no last page". The second adds the page number, header and footer choices and then reads the
 * input, so the first page's values must be stored by that time. Both load the options in
 * onInitDialog and write them in OnNextExit, which returns false to refuse the move.
 */
#include "importlib/wizard/pages/TXAdvancedPages.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/pages/TXLayoutPage.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

namespace {

// Stands for "no last page" in m_nLastNumberedPage. It is the largest 32-bit int, so no page
// number of that type lies beyond it. onInitDialog tests for the same value to leave the box
// unticked.
constexpr int kNoLastPage = 2147483647;

ui::DialogTemplate lineNumbersTemplate() {
    using P = CTXAdvancedPage1;
    const std::uint32_t tab = ui::style::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Advanced Options";
    t.width = 317;
    t.height = 160;
    t.controls = {
        {-1, ControlKind::GroupBox, "Line numbers", 7, 3, 300, 110},
        {P::kIdNoLineNumbers, ControlKind::CheckBox, "This file has n&o line numbers at all", 15, 16, 200, 10,
         tab},
        {P::kIdFirst, ControlKind::CheckBox, "The &first", 15, 32, 50, 10, tab},
        {P::kIdFirstCount, ControlKind::Edit, "", 66, 30, 30, 14, tab},
        {P::kIdFirstLabel, ControlKind::Static, "page(s) have no line numbers", 100, 32, 120, 8},
        {P::kIdExclude, ControlKind::CheckBox, "&Exclude pages without line numbers from the page count", 27,
         48, 260, 10, tab},
        {P::kIdLast, ControlKind::CheckBox, "The &last page with line numbers is", 15, 66, 140, 10, tab},
        {P::kIdLastPage, ControlKind::Edit, "", 158, 64, 40, 14, tab},
        {P::kIdApply, ControlKind::CheckBox, "A&pply line numbers to pages without them", 15, 86, 200, 10,
         tab},
    };
    return t;
}

ui::DialogTemplate pageNumbersTemplate() {
    using P = CTXAdvancedPage2;
    const std::uint32_t tab = ui::style::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Advanced Options";
    t.width = 317;
    t.height = 160;
    // kGroup on the first radio button opens a group, and kGroup on the first check box after the
    // radio buttons ends it. The three page number choices therefore exclude one another and
    // nothing else; a new radio button for them belongs between these two.
    t.controls = {
        {-1, ControlKind::GroupBox, "Page n&umbers", 7, 3, 300, 62},
        {P::kIdPresent, ControlKind::RadioButton, "Are &present on most pages; use them when found", 15, 16,
         280, 10, tab | ui::style::kGroup},
        {P::kIdAbsent, ControlKind::RadioButton,
         "Are &not present in this file (first page will be page number 1)", 15, 31, 280, 10},
        {P::kIdFromFirstNumbered, ControlKind::RadioButton,
         "Apply &only from the first page with line numbers", 15, 46, 280, 10},
        {-1, ControlKind::GroupBox, "&Headers and footers", 7, 72, 300, 48},
        {P::kIdPreserve, ControlKind::CheckBox, "Prese&rve original headers and footers", 15, 85, 280, 10,
         tab | ui::style::kGroup},
        {P::kIdFooterAsText, ControlKind::CheckBox,
         "&Always treat the first footer line as part of the transcript text", 15, 100, 280, 10, tab},
    };
    return t;
}

// Both constructors call this through the comma operator in the base class argument, so the
// templates exist before the base class gets the id. The static makes the second constructor's
// call do nothing.
void ensureAdvancedResources() {
    static const bool done = [] {
        EnsureTextPageResources();
        ui::res::addDialog(CTXAdvancedPage1::kTemplate, lineNumbersTemplate());
        ui::res::addDialog(CTXAdvancedPage2::kTemplate, pageNumbersTemplate());
        return true;
    }();
    (void)done;
}

// A decimal number from a text; 0 when it is not one.
int decimal(const std::string& text) {
    // strtol stops at the first character that does not fit: "12abc" gives 12, "abc" or an empty
    // text gives 0, and "-3" gives -3. The tests for less than 1 in OnNextExit refuse the last two
    // results alike.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

// First page ----------------------------------------------------------------------------------

CTXAdvancedPage1::CTXAdvancedPage1(bool update) : CTXWizPage((ensureAdvancedResources(), kTemplate), update) {
    SetPageId(CPageTypes::eAdvancedPage1);
    onCommand(kIdNoLineNumbers, [this] { OnNoLineNumbers(); });
    onCommand(kIdFirst, [this] { OnFirst(); });
    onCommand(kIdLast, [this] { OnLast(); });
}

CTXAdvancedPage1::~CTXAdvancedPage1() = default;

bool CTXAdvancedPage1::Ticked(int id) const {
    // Compares with 1 and not with "non-zero", so only a plain tick counts.
    return item<ui::Button>(id).checked() == 1;
}

bool CTXAdvancedPage1::onInitDialog() {
    CTXWizPage::onInitDialog();
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    const CWizardOptions& options = wizard->Options();
    // The count has three meanings: -1 for a file without line numbers, 0 for no unnumbered pages
    // at the start, and a positive number for that many of them.
    if (options.m_nLeadingUnnumberedPages == -1) {
        item<ui::Button>(kIdNoLineNumbers).setCheck(1);
        control(kIdFirstCount).setText("0");
        control(kIdLastPage).setText("0");
    } else {
        item<ui::Button>(kIdFirst).setCheck(options.m_nLeadingUnnumberedPages != 0 ? 1 : 0);
        control(kIdFirstCount).setText(std::to_string(options.m_nLeadingUnnumberedPages));
        OnFirst();
        // The special value is not shown as a number; the box stays unticked and the field is left
        // alone.
        if (options.m_nLastNumberedPage != kNoLastPage) {
            item<ui::Button>(kIdLast).setCheck(1);
            control(kIdLastPage).setText(std::to_string(options.m_nLastNumberedPage));
        }
    }
    item<ui::Button>(kIdApply).setCheck(options.m_bApplyLineNumbers != 0 ? 1 : 0);
    item<ui::Button>(kIdExclude).setCheck(options.m_bExcludeUnnumberedPages != 0 ? 1 : 0);
    // Works out the enabled state from the boxes, so it must run after all of them are set.
    OnNoLineNumbers();
    return true;
}

void CTXAdvancedPage1::OnNoLineNumbers() {
    const bool none = Ticked(kIdNoLineNumbers);
    // "The first pages have none" makes no sense for a file without line numbers. Clearing the box
    // also keeps OnNextExit from asking for a count. Unticking the upper box later does not bring
    // this tick back.
    if (none) item<ui::Button>(kIdFirst).setCheck(0);
    for (const int id : {kIdFirst, kIdFirstLabel, kIdExclude, kIdLast}) control(id).enable(!none);
    // A number field is usable only when the file has line numbers and the field's own box is
    // ticked.
    control(kIdFirstCount).enable(!none && Ticked(kIdFirst));
    control(kIdLastPage).enable(!none && Ticked(kIdLast));
    // Line numbers can be added whether the file has some or none, so this box stays enabled in
    // both cases.
    control(kIdApply).enable(true);
}

void CTXAdvancedPage1::OnFirst() {
    const bool on = Ticked(kIdFirst);
    control(kIdFirstCount).enable(on);
    control(kIdFirstLabel).enable(on);
}

void CTXAdvancedPage1::OnLast() {
    control(kIdLastPage).enable(Ticked(kIdLast));
}

bool CTXAdvancedPage1::OnNextEntry() {
    EnableBack(true);
    EnableNext(true);
    return true;
}

// All checks come before the first write to the options, so a refusal leaves them as they were.
bool CTXAdvancedPage1::OnNextExit() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return false;
    const bool first = Ticked(kIdFirst);
    const bool last = Ticked(kIdLast);
    // Both fields are read whether ticked or not, but a value is used only with its box ticked.
    // Text left in an unticked field has no effect.
    const int firstCount = decimal(control(kIdFirstCount).text());
    const int lastPage = decimal(control(kIdLastPage).text());
    // Each check looks only at its own box, also when the file has no line numbers at all.
    if (first && firstCount < 1) {
        ui::messageBox("Please enter a value for the number of initial pages without line numbers.", "",
                       plat::msgbox::MB_OK);
        control(kIdFirstCount).setFocus();
        return false;
    }
    if (last && lastPage < 1) {
        ui::messageBox("Please enter the number of the last page with line numbers.", "",
                       plat::msgbox::MB_OK);
        control(kIdLastPage).setFocus();
        return false;
    }
    CWizardOptions& options = wizard->Options();
    // With "first" ticked at 3 and "last" ticked at 120 the options become 3 and 120; with neither
    // ticked they become 0 and kNoLastPage. The upper box overrides both and stores -1 and
    // kNoLastPage.
    if (Ticked(kIdNoLineNumbers)) {
        options.m_nLeadingUnnumberedPages = -1;
        options.m_nLastNumberedPage = kNoLastPage;
    } else {
        options.m_nLeadingUnnumberedPages = first ? firstCount : 0;
        options.m_nLastNumberedPage = last ? lastPage : kNoLastPage;
    }
    options.m_bApplyLineNumbers = Ticked(kIdApply) ? 1 : 0;
    options.m_bExcludeUnnumberedPages = Ticked(kIdExclude) ? 1 : 0;
    return true;
}

void CTXAdvancedPage1::ShowHelp() {
    ShowHelpTopic(m_bUpdate ? 2010 : 2011);
}

// Second page ---------------------------------------------------------------------------------

CTXAdvancedPage2::CTXAdvancedPage2(bool update) : CTXWizPage((ensureAdvancedResources(), kTemplate), update) {
    SetPageId(CPageTypes::eAdvancedPage2);
}

CTXAdvancedPage2::~CTXAdvancedPage2() = default;

bool CTXAdvancedPage2::onInitDialog() {
    CTXWizPage::onInitDialog();
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    const CWizardOptions& options = wizard->Options();
    int radio = options.m_bNumberFromFirstNumberedPage != 0 ? 2 : 0;
    // Page numbers not being used outweighs the other flag: with m_bUsePageNumbers 0 the second
    // button is chosen even if m_bNumberFromFirstNumberedPage is set.
    if (options.m_bUsePageNumbers == 0) radio = 1;
    item<ui::Button>(kIdPresent).setCheck(radio == 0 ? 1 : 0);
    item<ui::Button>(kIdAbsent).setCheck(radio == 1 ? 1 : 0);
    item<ui::Button>(kIdFromFirstNumbered).setCheck(radio == 2 ? 1 : 0);
    item<ui::Button>(kIdPreserve).setCheck(options.m_bKeepHeadersFooters != 0 ? 1 : 0);
    item<ui::Button>(kIdFooterAsText).setCheck(options.m_nFirstFooterAsText != 0 ? 1 : 0);
    return true;
}

bool CTXAdvancedPage2::OnNextEntry() {
    EnableBack(true);
    EnableNext(true);
    CTXImportWizard* wizard = Wizard();
    // This choice needs a page with line numbers, and the first page stores -1 when there is none.
    // It is tested on entry and not in onInitDialog, because the user can go back and change that
    // answer.
    control(kIdFromFirstNumbered)
        .enable(wizard != nullptr && wizard->Options().m_nLeadingUnnumberedPages != -1);
    return true;
}

bool CTXAdvancedPage2::OnNextExit() {
    CTXImportWizard* wizard = Wizard();
    // The first record is read below, which is not allowed on an empty list.
    if (wizard == nullptr || wizard->m_ImportData.empty()) return false;
    CWizardOptions& options = wizard->Options();
    options.m_bKeepHeadersFooters = item<ui::Button>(kIdPreserve).checked() == 1 ? 1 : 0;
    options.m_nFirstFooterAsText = item<ui::Button>(kIdFooterAsText).checked() == 1 ? 1 : 0;
    options.m_bNumberFromFirstNumberedPage = item<ui::Button>(kIdFromFirstNumbered).checked() == 1 ? 1 : 0;
    // The three buttons map to two flags, numbering from the first numbered page and using page
    // numbers: "present" gives 0 and 1, "not present" gives 0 and 0, "only from the first page"
    // gives 1 and 1. onInitDialog turns them back into a button the same way.
    options.m_bUsePageNumbers = item<ui::Button>(kIdAbsent).checked() == 1 ? 0 : 1;
    // A package or a database holds the text transcript in its second record.
    std::size_t index = 0;
    const auto type = wizard->m_ImportData.front().m_eType;
    // With a single record the index stays 0, so the access below is within the list.
    if ((type == CTxImportData::eTxTvxPackage || type == CTxImportData::eTxSanction) &&
        wizard->m_ImportData.size() > 1)
        index = 1;
    bool notify = true;
    // The options must be stored before this call, as the read is to follow them. A result of 0
    // refuses the move, but the options keep the new values.
    if (wizard->ReadOneTranscript(wizard->m_ImportData[index], notify, false) != 0) return true;
    DefaultToBackAfterRefusal();
    return false;
}

bool CTXAdvancedPage2::OnBackEntry() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    // The input was read when this page was left with Next, so going back to it touches that
    // result. The wizard's answer decides whether the page may be entered.
    return wizard->ConfirmDiscardRead();
}

void CTXAdvancedPage2::ShowHelp() {
    ShowHelpTopic(m_bUpdate ? 2012 : 2013);
}

}  // namespace impora
