/*
 * Turns a dialog of check boxes and number fields that depend on one another into the settings for
 * one repagination run. The values used last are loaded when the dialog is built, and a chain of
 * small handlers then enables just the controls that the current ticks give a meaning. Going
 * forward checks every input before the options and the stored settings are written, and the page
 * is left only if the wizard's repagination succeeds. Coming back to the page throws the
 * repaginated file away. The wizard's lines-per-page value is shared state: the page overwrites it
 * and has to be able to put it back.
 */
#include "importlib/wizard/pages/TXRepaginatePage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "importlib/readers/PageLimit.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/pages/TXLayoutPage.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/container/TXSessionMgr.h"

namespace ui = plat::ui;

namespace impora {

namespace {

// A whole decimal number, or nothing.
bool parseNumber(const std::string& text, long& value) {
    // Empty text needs its own test, because strtol would stop at once on the terminator and the
    // text would pass as 0. Leading blanks and a sign are accepted, so "-3" parses, while "12a"
    // stops at the letter and is refused.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

// Stricter than parseNumber: digits only, at most five of them. When the text fails these tests
// the value is left untouched, which OnNextExit uses to keep its zeros.
bool parseUnsigned(const std::string& text, long& value) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 5 &&
           parseNumber(text, value);
}

std::string resourceText(int id) {
    return ui::res::loadString(id).value_or("");
}

// Replaces the first occurrence of each mark, so "%1 to %2" with 25 and 24 becomes "25 to 24". A
// text without a mark comes back unchanged.
std::string withTwo(std::string text, int one, int two) {
    for (const auto& [mark, value] : {std::pair{"%1", one}, std::pair{"%2", two}}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    }
    return text;
}

}  // namespace

// The comma expression registers the page resources before the base constructor receives the
// template number.
CTXRepaginatePage::CTXRepaginatePage(bool update)
    : CTXWizPage((EnsureTextPageResources(), kTemplate), update) {
    SetPageId(CPageTypes::eRepaginatePage);
    onCommand(kIdReformat, [this] { OnReformat(); });
    onCommand(kIdAnd, [this] { OnRewrap(); });
    onCommand(kIdSetFirst, [this] { OnSetFirst(); });
    onCommand(kIdPreserve, [this] { OnPreserve(); });
    onCommand(kIdFirstPages, [this] { OnRangeChoice(); });
    onCommand(kIdUnnumbered, [this] { OnRangeChoice(); });
}

CTXRepaginatePage::~CTXRepaginatePage() = default;

bool CTXRepaginatePage::Ticked(int id) const {
    return item<ui::Button>(id).checked() == 1;
}

bool CTXRepaginatePage::onInitDialog() {
    CTXWizPage::onInitDialog();
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return true;
    ui::ListControl lines = item<ui::ListControl>(kIdLines);
    for (int n = kMinTextLinesPerPage; n <= kMaxTextLinesPerPage; ++n) lines.addString(std::to_string(n));
    ui::ListControl chars = item<ui::ListControl>(kIdChars);
    for (int n = 45; n <= 70; ++n) chars.addString(std::to_string(n));

    // Must be saved before the stored setting overwrites the wizard's value below; OnReformat
    // restores from it.
    m_nOriginalLines = wizard->m_nLinesPerPage;
    bool on = false;
    ReadBool("Repaginate", on, false);
    item<ui::Button>(kIdReformat).setCheck(on ? 1 : 0);
    std::uint32_t repaginateLines = 0;
    ReadDWord("RepaginateLines", repaginateLines, static_cast<std::uint32_t>(wizard->m_nLinesPerPage));
    wizard->m_nLinesPerPage = static_cast<int>(repaginateLines);
    // The text is set after the selection, so a stored number that is not among the list's entries
    // still appears in the field.
    lines.setCurSel(lines.findStringExact(std::to_string(repaginateLines)));
    lines.setText(std::to_string(repaginateLines));
    // With the box unticked, this replaces the stored line count just shown with the original one.
    OnReformat();
    ReadBool("Rewrap", on, false);
    item<ui::Button>(kIdAnd).setCheck(on ? 1 : 0);
    long width = 60;
    ReadLong("RewrapChars", width, 60);
    chars.setCurSel(chars.findStringExact(std::to_string(width)));
    chars.setText(std::to_string(width));
    OnRewrap();
    item<ui::Edit>(kIdFirstNumber).setLimitText(6);
    ReadBool("DiscardLineOne", on, false);
    item<ui::Button>(kIdLineOne).setCheck(on ? 1 : 0);
    OnSetFirst();
    std::uint32_t mode = 0;
    ReadDWord("PreserveMode", mode, 0);
    // Mode 0 clears the preserve tick but still selects the second choice, so one of the two is
    // already chosen when the user ticks the box.
    item<ui::Button>(kIdPreserve).setCheck(mode == 0 ? 0 : 1);
    item<ui::Button>(kIdFirstPages).setCheck(mode == 1 ? 1 : 0);
    item<ui::Button>(kIdUnnumbered).setCheck(mode == 1 ? 0 : 1);
    std::string start;
    std::string end;
    ReadString("StartIgnore", start, "0");
    ReadString("EndIgnore", end, "0");
    control(kIdStartIgnore).setText(start);
    control(kIdEndIgnore).setText(end);
    item<ui::Edit>(kIdStartIgnore).setLimitText(5);
    item<ui::Edit>(kIdEndIgnore).setLimitText(5);
    // Has to follow all the check boxes set above, since it reads four of them.
    OnPreserve();
    control(kIdLines).setFocus();
    return true;
}

// Unticking drops the number picked so far: the wizard and the field both go back to the original
// line count.
void CTXRepaginatePage::OnReformat() {
    const bool reformat = Ticked(kIdReformat);
    if (!reformat) {
        if (CTXImportWizard* wizard = Wizard()) {
            wizard->m_nLinesPerPage = m_nOriginalLines;
            ui::ListControl lines = item<ui::ListControl>(kIdLines);
            lines.setCurSel(lines.findStringExact(std::to_string(m_nOriginalLines)));
            lines.setText(std::to_string(m_nOriginalLines));
        }
    }
    for (const int id : {kIdLines, kIdLinesLabel, kIdAnd}) control(id).enable(reformat);
    OnRewrap();
    OnPreserve();
}

// The width matters only when both boxes are ticked, as rewrapping is part of repaginating.
void CTXRepaginatePage::OnRewrap() {
    const bool on = Ticked(kIdReformat) && Ticked(kIdAnd);
    for (const int id : {kIdChars, kIdCharsLabel}) control(id).enable(on);
}

void CTXRepaginatePage::OnSetFirst() {
    control(kIdFirstNumber).enable(Ticked(kIdSetFirst));
}

// Enables three levels in turn: the preserve box needs repagination or the line-one option, the
// two choices need the preserve box, and the page counts need the first choice.
void CTXRepaginatePage::OnPreserve() {
    const bool any = Ticked(kIdReformat) || Ticked(kIdLineOne);
    control(kIdPreserve).enable(any);
    const bool range = any && Ticked(kIdPreserve);
    for (const int id : {kIdFirstPages, kIdUnnumbered}) control(id).enable(range);
    const bool counts = range && Ticked(kIdFirstPages);
    for (const int id : {kIdStartIgnore, kIdAndLast, kIdEndIgnore, kIdPagesLabel}) control(id).enable(counts);
}

void CTXRepaginatePage::OnRangeChoice() {
    const bool counts = Ticked(kIdFirstPages);
    for (const int id : {kIdStartIgnore, kIdAndLast, kIdEndIgnore, kIdPagesLabel}) control(id).enable(counts);
}

// The wording of the line-one option depends on the text just read, so it is set at each entry and
// not once when the dialog is built.
bool CTXRepaginatePage::OnNextEntry() {
    EnableBack(true);
    EnableNext(true);
    CTXImportWizard* wizard = Wizard();
    control(kIdLineOne).setText(resourceText(wizard != nullptr && wizard->m_bLine1Varies != 0 ? 70 : 72));
    return true;
}

bool CTXRepaginatePage::Refuse(int stringId, int focusId) {
    ui::messageBox(resourceText(stringId), "", plat::msgbox::MB_OK);
    if (focusId != 0) control(focusId).setFocus();
    return false;
}

bool CTXRepaginatePage::OnNextExit() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return false;
    const bool reformat = Ticked(kIdReformat);
    const bool setFirst = Ticked(kIdSetFirst);
    const bool lineOne = Ticked(kIdLineOne);
    const bool varies = wizard->m_bLine1Varies != 0;
    if (!reformat && !setFirst && !lineOne) {
        ui::messageBox(resourceText(74), "", plat::msgbox::MB_OK | plat::msgbox::MB_ICONINFORMATION);
        return false;
    }
    long lines = 0;
    // Lines and width are checked whatever is ticked, because both are written to the settings
    // below in every case.
    if (!parseNumber(control(kIdLines).text(), lines) || lines < kMinTextLinesPerPage ||
        lines > kMaxTextLinesPerPage)
        return Refuse(91, kIdLines);
    long width = 0;
    if (!parseNumber(control(kIdChars).text(), width) || width < 45 || width > 70)
        return Refuse(92, kIdChars);
    if (lineOne && !reformat) {
        // Repagination is off here, so the wizard's value is the original count that OnReformat
        // put back.
        const int now = wizard->m_nLinesPerPage;
        const std::string text = withTwo(resourceText(varies ? 76 : 75), now, varies ? now + 1 : now - 1);
        if (ui::messageBox(text, "", plat::msgbox::MB_OKCANCEL | plat::msgbox::MB_ICONINFORMATION) !=
            ui::IDOK)
            return false;
    }
    long first = 0;
    if (setFirst && (!parseNumber(control(kIdFirstNumber).text(), first) || first == 0))
        return Refuse(77, kIdFirstNumber);
    const bool preserve = Ticked(kIdPreserve);
    const bool firstPages = Ticked(kIdFirstPages);
    long start = 0;
    long end = 0;
    if (preserve && firstPages && !parseUnsigned(control(kIdStartIgnore).text(), start))
        return Refuse(78, kIdStartIgnore);
    if (preserve && firstPages && !parseUnsigned(control(kIdEndIgnore).text(), end))
        return Refuse(79, kIdEndIgnore);
    // The two counts are not in use in this case, so unreadable text is no reason to refuse; it
    // leaves 0.
    if (!(preserve && firstPages)) {
        parseUnsigned(control(kIdStartIgnore).text(), start);
        parseUnsigned(control(kIdEndIgnore).text(), end);
    }

    // The input checks are all passed by now, so a refused page leaves both the options and the
    // settings as they were.
    CWizardOptions& options = wizard->Options();
    options.m_bRepaginate = reformat ? 1 : 0;
    WriteInt("Repaginate", options.m_bRepaginate);
    WriteInt("RepaginateLines", static_cast<int>(lines));
    // From 25 lines, a typed 28 with repagination on gives 28. With only the line-one option the
    // target is 26 when line one varies and 24 when it does not.
    int target = reformat ? static_cast<int>(lines) : wizard->m_nLinesPerPage;
    if (lineOne && !reformat) target += varies ? 1 : -1;
    options.m_nLinesPerPage = static_cast<std::uint32_t>(target);
    options.m_bRewrap = reformat && Ticked(kIdAnd) ? 1 : 0;
    WriteInt("Rewrap", options.m_bRewrap);
    options.m_nRewrapWidth = static_cast<int>(width);
    WriteInt("RewrapChars", options.m_nRewrapWidth);
    // 0 preserves nothing, 1 uses the page counts, 2 takes the unnumbered choice; onInitDialog
    // reads the same numbers back.
    options.m_nRangeMode = !preserve ? 0 : (firstPages ? 1 : 2);
    WriteInt("PreserveMode", options.m_nRangeMode);
    options.m_nStartIgnore = static_cast<std::uint16_t>(start);
    options.m_nEndIgnore = static_cast<std::uint16_t>(end);
    // Stored as typed, not as parsed, so the fields show the same text next time.
    WriteString("StartIgnore", control(kIdStartIgnore).text().c_str());
    WriteString("EndIgnore", control(kIdEndIgnore).text().c_str());
    options.m_bRenumberPages = setFirst ? 1 : 0;
    options.m_nFirstPageNumber = setFirst ? static_cast<int>(first) : 0;
    options.m_bDiscardLineOne = lineOne ? 1 : 0;
    WriteInt("DiscardLineOne", options.m_bDiscardLineOne);
    return wizard->Repaginate() != 0;
}

// The result of the earlier run is deleted and its name cleared, so the next run does not start
// with a stale file name.
bool CTXRepaginatePage::OnBackEntry() {
    if (CTXImportWizard* wizard = Wizard()) {
        if (!wizard->m_strRepaginated.empty())
            CWizardUtility::GetWizardUtility()->DeleteTxFile(wizard->m_strRepaginated.c_str(), nullptr);
        wizard->m_strRepaginated.clear();
    }
    return true;
}

void CTXRepaginatePage::ShowHelp() {
    ShowHelpTopic(m_bUpdate ? 2014 : 2015);
}

}  // namespace impora
