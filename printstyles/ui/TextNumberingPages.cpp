/*
 * Two dialog pages edit a transcript print setup, one for text fonts, spacing and bolding, the
 * other for page numbers, line numbers and timestamps. A page copies plain values from the setup
 * into its members when it is constructed, and doDataExchange moves them between members and
 * controls. Fonts, sizes and list choices skip the members: onInitDialog fills those controls
 * straight from the setup, and SaveToSetup reads them back from the controls. Saving therefore
 * needs the page's window to exist.
 */
#include <cstdio>

#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "printstyles/TxPS.h"
#include "printstyles/ui/SetupPages.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;

namespace {

// The entries of the Q/A bolding list and the TextBold value each stands for.
struct QABold {
    const char* text;
    int value;
};
// The order here is the list order, so a selected index leads straight back to its value: index 2,
// "Letter Q Only", stores 5. Values must stay distinct, and the count of 7 used in onInitDialog
// and SaveToSetup must follow when an entry is added or removed.
constexpr QABold kQABold[] = {{"<none>", 3},         {"Questions Only", 0}, {"Letter Q Only", 5},
                              {"Answers Only", 1},   {"Letter A Only", 6},  {"Questions And Answers", 4},
                              {"Letters Q and A", 7}};

// Quarter points 0..15 as the amount list reads them: "0 pts", "0.25 pts" ... "1.00 pt" ...
std::string ExpandAmountText(int quarters) {
    // Zero needs its own text, since the format below would give "0.00 pts".
    if (quarters == 0) return "0 pts";
    char text[32];
    // Whole points come from the division and hundredths from the remainder: 7 gives 7 / 4 = 1 and
    // 3 * 25 = 75, so "1.75 pts". Exactly 4 takes the singular, "1.00 pt".
    std::snprintf(text, sizeof text, "%d.%02d %s", quarters / 4, (quarters % 4) * 25,
                  quarters == 4 ? "pt" : "pts");
    return text;
}

}  // namespace

// ---- CFontPage ----

CFontPage::CFontPage(CBasePS* setup, CTxPageSetupSheet* sheet, bool speakerChoice)
    : CTxSetupPage(1551, setup, sheet), m_bSpeakerChoice(speakerChoice) {
    CTxPS& s = Setup();
    // CheckState reduces a flag to 0 or 1, the states a check box takes here, so a stored 5 shows
    // as checked.
    m_nFullSizedBold = CheckState(s.m_nFullSizedBold);
    m_nAlternateBold = CheckState(s.m_nAlternateBold);
    m_nNoHdrFirstPage = CheckState(s.m_nNoHdrFirstPage);
    m_nMarginLineNums = CheckState(s.m_nMarginLineNums);
    m_nUseSpacing = s.m_bUseSpacing ? 1 : 0;
    // Two stored flags fold into one radio index: double spacing is 0, full page height is 1,
    // neither is -1. Double spacing wins when both are set. SaveToSetup unfolds the index again,
    // so the two mappings must change together.
    m_nSpacing = s.m_nDoubleSpacing ? 0 : (s.m_nFullPageHeight ? 1 : -1);
    m_nSpeakerBolding = s.m_bSpeakerBolding ? 1 : 0;
    m_bSpeakerOnlyRead = s.m_bSpeakerOnly;
    m_nSpeaker = s.m_bSpeakerOnly ? 0 : 1;
    m_nStartAlternate = s.m_nStartAlternate;
    m_nEndAlternate = s.m_nEndAlternate;
    onCommand(6844, [this] {
        ApplyExpandState();
        MarkModified();
    });
    onCommand(6947, [this] {
        EnableSpacing();
        MarkModified();
    });
    onCommand(6922, [this] {
        EnableSpeaker();
        MarkModified();
    });
    MarkModifiedOn(
        {6764, 6763, 6801, 6840, 6762, 6761, 6948, 6775, 6918, 6766, 6802, 6919, 6920, 6921, 7105, 7106});
}

// The cast is not checked at run time: the page must be constructed with a setup that really is a
// CTxPS, although the constructor accepts any CBasePS.
CTxPS& CFontPage::Setup() const {
    return static_cast<CTxPS&>(*m_pSetup);
}

void CFontPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxCheck(dx, 6801, m_nFullSizedBold);
    ui::ddxCheck(dx, 6802, m_nAlternateBold);
    ui::ddxCheck(dx, 6762, m_nNoHdrFirstPage);
    ui::ddxCheck(dx, 6761, m_nMarginLineNums);
    ui::ddxCheck(dx, 6947, m_nUseSpacing);
    ui::ddxRadio(dx, 6948, m_nSpacing);
    ui::ddxInt(dx, 6919, m_nStartAlternate);
    ui::ddxInt(dx, 6920, m_nEndAlternate);
    ui::ddxCheck(dx, 6922, m_nSpeakerBolding);
    ui::ddxRadio(dx, 7105, m_nSpeaker);
}

bool CFontPage::onInitDialog() {
    // The wrappers get their controls before anything else, because the SelectFont and
    // FillAndSelect calls below work through them.
    m_fullFont.Attach(control(6764));
    m_altFont.Attach(control(6918));
    m_fullPitch.Attach(control(6763));
    m_altPitch.Attach(control(6766));
    const bool focus = CTxSetupPage::onInitDialog();
    CTxPS& s = Setup();
    m_fullFont.SelectFont(s.m_strFullSizedFont.c_str());
    m_altFont.SelectFont(s.m_strAlternateFont.c_str());
    // The false flag keeps "Auto" at the head of both lists. It stands for size 0, and
    // ReadSizeText turns the word back into 0 on saving.
    m_fullPitch.FillAndSelect(s.m_nFullSizedPitch, false);
    m_altPitch.FillAndSelect(s.m_nAlternatePitch, false);
    ui::ListControl qa = control(6921);
    // Stays -1 when no entry carries the stored value, which leaves the list without a selection;
    // SaveToSetup takes that as "leave the value alone".
    int qaSelection = -1;
    for (int i = 0; i < 7; ++i) {
        qa.addString(kQABold[i].text);
        if (kQABold[i].value == s.m_nTextBold) qaSelection = i;
    }
    qa.setCurSel(qaSelection);

    ui::ListControl amounts = control(6840);
    for (int i = 0; i < 16; ++i) amounts.addString(ExpandAmountText(i));
    // A negative amount is raised to 0 in the setup itself, so merely showing the page can change
    // the stored number. The amount doubles as the list index: 6 selects "1.50 pts".
    if (s.m_nExpandBy < 0) s.m_nExpandBy = 0;
    amounts.setCurSel(s.m_nExpandBy);
    item<ui::Button>(6844).setCheck(s.m_nExpandBy > 0 ? 1 : 0);
    control(6840).enable(s.m_nExpandBy > 0);
    ApplyExpandState();
    EnableSpacing();
    if (m_bSpeakerChoice) {
        EnableSpeaker();
    } else {
        control(7105).show(false);
        control(7106).show(false);
    }
    return focus;
}

void CFontPage::ApplyExpandState() {
    const bool on = item<ui::Button>(6844).checked() != 0;
    control(6840).enable(on);
    control(6845).enable(on);
    if (!on) setItemText(6840, "0");
}

void CFontPage::EnableSpacing() {
    const bool on = item<ui::Button>(6947).checked() != 0;
    control(6948).enable(on);
    control(6775).enable(on);
}

void CFontPage::EnableSpeaker() {
    const bool on = item<ui::Button>(6922).checked() != 0;
    control(7105).show(true);
    control(7106).show(true);
    control(7105).enable(on);
    control(7106).enable(on);
}

bool CFontPage::SaveToSetup() {
    // A failed exchange returns before the first write, so the setup keeps its old values and the
    // page its modified mark.
    if (!updateData(true)) return false;
    CTxPS& s = Setup();
    s.m_nAlternateBold = m_nAlternateBold;
    s.m_nStartAlternate = m_nStartAlternate;
    s.m_nEndAlternate = m_nEndAlternate;
    s.m_nFullSizedBold = m_nFullSizedBold;
    s.m_nMarginLineNums = m_nMarginLineNums;
    s.m_bUseSpacing = m_nUseSpacing != 0;
    s.m_nNoHdrFirstPage = m_nNoHdrFirstPage;
    s.m_bSpeakerBolding = m_nSpeakerBolding != 0;
    // Without the speaker choice the two radio buttons are hidden, so the value read at
    // construction goes back instead of the members' radio index.
    s.m_bSpeakerOnly = m_bSpeakerChoice ? m_nSpeaker == 0 : m_bSpeakerOnlyRead;
    // At most one of the two flags ends up set. With spacing switched off both become 0, so a page
    // constructed from that setup later starts with neither radio choice.
    s.m_nDoubleSpacing = s.m_bUseSpacing && m_nSpacing == 0 ? 1 : 0;
    s.m_nFullPageHeight = s.m_bUseSpacing && m_nSpacing == 1 ? 1 : 0;
    // The check box decides before the list does: unchecked stores 0 whatever the list has
    // selected, and a list without a selection also counts as 0.
    if (item<ui::Button>(6844).checked() != 0) {
        const int selected = item<ui::ListControl>(6840).curSel();
        s.m_nExpandBy = selected < 0 ? 0 : selected;
    } else {
        s.m_nExpandBy = 0;
    }
    s.m_strFullSizedFont = m_fullFont.GetFont();
    s.m_strAlternateFont = m_altFont.GetFont();
    s.m_nFullSizedPitch = ReadSizeText(itemText(6763));
    s.m_nAlternatePitch = ReadSizeText(itemText(6766));
    // A stored value without an entry (2 or 8) is kept while the list shows none.
    const int qa = item<ui::ListControl>(6921).curSel();
    if (qa >= 0 && qa < 7) s.m_nTextBold = kQABold[qa].value;
    ApplyExpandState();
    m_bModified = false;
    return true;
}

void CFontPage::ShowHelp() {
    ShowHelpTopic(IsCondensedSetup() ? 4005 : 4020);
}

// ---- CNumberingPage ----

CNumberingPage::CNumberingPage(CBasePS* setup, CTxPageSetupSheet* sheet, int dataType)
    : CTxSetupPage(1552, setup, sheet), m_nDataType(dataType) {
    CTxPS& s = Setup();
    m_nPageNumberBold = CheckState(s.m_nPageNumberBold);
    m_nLineNumberBold = CheckState(s.m_nLineNumberBold);
    m_nFirstPageLineNumber = s.m_nFirstPageLineNumber;
    m_nLastPagesLineNumber = s.m_nLastPagesLineNumber;
    m_nPageNumPage = CheckState(s.m_nPageNumPage);
    m_nPageNumSwapDuplex = CheckState(s.m_nPageNumSwapDuplex);
    m_nLineNumberParens = s.m_bLineNumberParens ? 1 : 0;
    m_nTimeStampBold = CheckState(s.m_nTimeStampBold);
    m_nPageNumInsideHdrFtr = CheckState(s.m_nPageNumInsideHdrFtr);
    m_nPageNumberBrackets = s.m_bPageNumberBrackets ? 1 : 0;
    // These three lists decide whether other controls are usable, so their handler refreshes the
    // enabling as well as marking the page. That is why they are absent from the MarkModifiedOn
    // list below.
    for (int id : {6748, 6750, 6749}) {
        onNotify(id, ui::notify::kSelChange, [this] {
            EnableKinds();
            MarkModified();
        });
    }
    MarkModifiedOn({6941, 6942, 6943, 6923, 6868, 6770, 6804, 6926, 6927, 6928, 6924, 6929, 6930, 6765, 6767,
                    6803, 6751});
    onCommand(ui::IDOK, [this] { m_bApplyWithOK = true; });
}

CTxPS& CNumberingPage::Setup() const {
    return static_cast<CTxPS&>(*m_pSetup);
}

void CNumberingPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxCheck(dx, 6923, m_nPageNumberBrackets);
    ui::ddxCheck(dx, 6943, m_nPageNumberBold);
    ui::ddxCheck(dx, 6928, m_nLineNumberBold);
    ui::ddxInt(dx, 6929, m_nFirstPageLineNumber);
    ui::ddxInt(dx, 6930, m_nLastPagesLineNumber);
    ui::ddxCheck(dx, 6770, m_nPageNumPage);
    ui::ddxCheck(dx, 6804, m_nPageNumSwapDuplex);
    ui::ddxCheck(dx, 6924, m_nLineNumberParens);
    ui::ddxCheck(dx, 6803, m_nTimeStampBold);
    ui::ddxCheck(dx, 6868, m_nPageNumInsideHdrFtr);
}

bool CNumberingPage::onInitDialog() {
    m_tsFont.Attach(control(6765));
    m_lnFont.Attach(control(6926));
    m_pnFont.Attach(control(6941));
    m_lnPitch.Attach(control(6927));
    m_tsPitch.Attach(control(6767));
    m_pnPitch.Attach(control(6942));
    const bool focus = CTxSetupPage::onInitDialog();
    CTxPS& s = Setup();
    ui::ListControl kind = control(6749);
    kind.resetContent();
    kind.addString(m_pSheet->GetInTextLabel());
    kind.addString("In Margin");
    m_tsFont.SelectFont(s.m_strTimeStampFont.c_str());
    m_lnFont.SelectFont(s.m_strLineNumberFont.c_str());
    m_pnFont.SelectFont(s.m_strPageNumberFont.c_str());
    ui::ListControl tsAlign = control(6750);
    for (const char* text : {"<None>", "On left", "On right"}) tsAlign.addString(text);
    // Stored modes start at -1 for no timestamps, list entries at 0, hence the shift: -1 selects
    // "<None>", 1 selects "On right". The page position below is shifted the same way, and
    // SaveToSetup subtracts the 1 again.
    tsAlign.setCurSel(s.m_nTimeStampMode + 1);
    ui::ListControl position = control(6748);
    for (const std::string& text : PagePositions()) position.addString(text);
    position.setCurSel(s.m_nPageNumPos + 1);
    kind.setCurSel(s.m_nPageNumInMargin ? 1 : 0);
    ui::ListControl tsKind = control(6751);
    for (const char* text : {"In Text", "In Margin"}) tsKind.addString(text);
    tsKind.setCurSel(s.m_nMarginTimeStamps ? 1 : 0);
    // The true flag leaves "Auto" out, so these three lists offer sizes only.
    m_lnPitch.FillAndSelect(s.m_nLineNumberPitch, true);
    m_tsPitch.FillAndSelect(s.m_nTimeStampPitch, true);
    m_pnPitch.FillAndSelect(s.m_nPageNumberPitch, true);
    // Must follow the setCurSel calls above, because it derives each enabled state from the
    // current selections.
    EnableKinds();
    if (m_nDataType == setupkind::kImageCondensed || m_nDataType == setupkind::kDocumentCondensed)
        control(6749).show(false);
    // Hiding comes after filling on purpose: SaveToSetup reads these controls whether they are
    // visible or not, so a hidden group still has to hold the setup's own values to hand back.
    if (m_pSheet->HideLineNumberGroup()) {
        for (int id : {6977, 6978, 6785, 6926, 6979, 6927, 6928, 6924, 6980, 6929, 6981, 6930, 6982})
            control(id).show(false);
    }
    if (m_pSheet->HideTimestampGroup()) {
        for (int id : {6983, 6984, 6985, 6765, 6986, 6767, 6803, 6987, 6750, 6751}) control(id).show(false);
    }
    for (int id : {7109, 6807, 7110}) control(id).show(false);
    return focus;
}

void CNumberingPage::EnableKinds() {
    // Index 0 is "<None>" in both alignment lists, and without a timestamp or page number there is
    // nothing to place in the text or margin. The last line tests for index 1, "In Margin".
    control(6751).enable(item<ui::ListControl>(6750).curSel() > 0);
    control(6749).enable(item<ui::ListControl>(6748).curSel() > 0);
    control(6868).enable(item<ui::ListControl>(6749).curSel() == 1);
}

bool CNumberingPage::SaveToSetup() {
    if (!updateData(true)) return false;
    CTxPS& s = Setup();
    s.m_bPageNumberBrackets = m_nPageNumberBrackets != 0;
    s.m_nPageNumberBold = m_nPageNumberBold;
    s.m_nLineNumberBold = m_nLineNumberBold;
    s.m_nFirstPageLineNumber = m_nFirstPageLineNumber;
    s.m_nLastPagesLineNumber = m_nLastPagesLineNumber;
    s.m_nPageNumPage = m_nPageNumPage;
    s.m_nPageNumSwapDuplex = m_nPageNumSwapDuplex;
    s.m_bLineNumberParens = m_nLineNumberParens != 0;
    s.m_nTimeStampBold = m_nTimeStampBold;
    s.m_nPageNumInsideHdrFtr = m_nPageNumInsideHdrFtr;
    s.m_strTimeStampFont = m_tsFont.GetFont();
    s.m_strLineNumberFont = m_lnFont.GetFont();
    s.m_strPageNumberFont = m_pnFont.GetFont();
    const int tsAlign = item<ui::ListControl>(6750).curSel();
    s.m_nTimeStampMode = tsAlign - 1;
    // The on flag is derived from the same selection as the mode, so "<None>" stores mode -1 with
    // the flag 0, and "On left" stores mode 0 with the flag 1.
    s.m_nTimeStampsOn = tsAlign != 0 ? 1 : 0;
    s.m_nPageNumPos = item<ui::ListControl>(6748).curSel() - 1;
    s.m_nPageNumInMargin = item<ui::ListControl>(6749).curSel();
    s.m_nMarginTimeStamps = item<ui::ListControl>(6751).curSel();
    s.m_nPageNumberPitch = ReadSizeText(itemText(6942));
    s.m_nLineNumberPitch = ReadSizeText(itemText(6927));
    s.m_nTimeStampPitch = ReadSizeText(itemText(6767));
    m_bModified = false;
    return true;
}

void CNumberingPage::ShowHelp() {
    ShowHelpTopic(IsCondensedSetup() ? 4017 : 4001);
}
