/*
 * Two tabs of the page-setup sheet: margins with header, footer and cover options, and page
 * borders. On the first tab the margin fields and the preset list follow each other: picking a
 * preset fills the fields, and editing a field looks for the preset that fits, with m_bLoading
 * blocking that second path while code fills the fields. Both tabs copy the setup in their
 * constructors and write it back in SaveToSetup, which also works before the tab has a window.
 * After an apply the sheet calls ReloadMargins to show the margins the setup then holds.
 */
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "printstyles/BasePS.h"
#include "printstyles/ui/SetupPages.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;

namespace {

constexpr int kMarginIds[4] = {6729, 6730, 6731, 6732};  // left, right, top, bottom

// The margins stand here as left, top, right, bottom, while kMarginIds and the data exchange go
// left, right, top, bottom. kPresets is filled by position, so reordering these fields would
// silently change every preset.
struct Preset {
    const char* name;
    int left, top, right, bottom;
};
constexpr Preset kPresets[] = {{"Bound on left edge", 1250, 500, 750, 500},
                               {"Bound on top edge", 1000, 1000, 750, 500},
                               {"Stapled", 1250, 750, 750, 500},
                               {"FAX", 500, 500, 500, 500}};
// The list row after the last preset, and also the number of presets to search, so it must grow
// with kPresets.
constexpr int kCustom = 4;

// Margins are held as integers but edited as formatted text, so they pass through ParseMargin and
// FormatMargin in place of a plain integer exchange.
void ddxMargin(ui::DataExchange& dx, int id, int& value) {
    if (dx.saving())
        value = ParseMargin(dx.dialog().itemText(id));
    else
        dx.dialog().setItemText(id, FormatMargin(value));
}

}  // namespace

// ---- CPageSetupPage ----

int CPageSetupPage::TemplateFor(int dataType) {
    // The constructor calls this while the base class is still to be built, so the result may
    // depend on the argument alone. Kinds without a template of their own share 1548.
    switch (dataType) {
        case setupkind::kErrata:
            return 1559;
        case setupkind::kCoverPage:
            return 1560;
        case setupkind::kWitness:
            return 1564;
        default:
            return 1548;
    }
}

// The check box flags are reduced to 0 or 1, so any non-zero stored value shows as ticked.
// m_nPrintCover is the reverse of the stored m_nNoCoverPagePrint, and SaveToSetup turns it back.
// The two watermark values take no part in the data exchange; they are carried along and written
// back on saving.
CPageSetupPage::CPageSetupPage(CBasePS* setup, CTxPageSetupSheet* sheet, int dataType)
    : CTxSetupPage(TemplateFor(dataType), setup, sheet),
      m_nLeft(setup->m_nLeftMargin),
      m_nRight(setup->m_nRightMargin),
      m_nTop(setup->m_nTopMargin),
      m_nBottom(setup->m_nBottomMargin),
      m_nPrintHeaderFooter(setup->m_nPrintHeaderFooter ? 1 : 0),
      m_nHdrFtrBold(setup->m_nHdrFtrBold ? 1 : 0),
      m_nHdrOnCondensedPgs(setup->m_nHdrOnCondensedPgs ? 1 : 0),
      m_nBlankDuplexAfterCover(setup->m_nBlankDuplexAfterCover ? 1 : 0),
      m_nPrintCover(setup->m_nNoCoverPagePrint ? 0 : 1),
      m_nPrintCustomWatermark(setup->m_nPrintCustomWatermark),
      m_strCustomWatermarkText(setup->m_strCustomWatermarkText) {
    onNotify(6733, ui::notify::kSelChange, [this] { ApplyPreset(); });
    for (int id : kMarginIds) {
        onNotify(id, ui::notify::kEditChange, [this] { MatchPreset(); });
        onNotify(id, ui::notify::kEditKillFocus, [this] { MatchPreset(); });
    }
    onCommand(7051, [this] {
        EnableHdrFtr();
        MarkModified();
    });
    onCommand(6879, [this] {
        EnableCover();
        MarkModified();
    });
    MarkModifiedOn({6880, 6912, 6768, 6767, 6766});
}

void CPageSetupPage::doDataExchange(ui::DataExchange& dx) {
    ddxMargin(dx, 6729, m_nLeft);
    ddxMargin(dx, 6730, m_nRight);
    ddxMargin(dx, 6731, m_nTop);
    ddxMargin(dx, 6732, m_nBottom);
    ui::ddxCheck(dx, 7051, m_nPrintHeaderFooter);
    ui::ddxCheck(dx, 6768, m_nHdrFtrBold);
    ui::ddxCheck(dx, 6912, m_nHdrOnCondensedPgs);
    ui::ddxCheck(dx, 6879, m_nPrintCover);
    ui::ddxCheck(dx, 6880, m_nBlankDuplexAfterCover);
}

bool CPageSetupPage::onInitDialog() {
    m_font.Attach(control(6767));
    m_pitch.Attach(control(6766));
    for (int i = 0; i < 4; ++i) m_margins[i].Attach(control(kMarginIds[i]));
    ui::ComboBox presets = control(6733);
    for (const Preset& preset : kPresets) presets.addString(preset.name);
    presets.addString("Custom");

    // Filling the fields can raise edit notifications, which MatchPreset ignores while m_bLoading
    // is set. The explicit call has to wait until the flag is cleared, or it would return at once.
    m_bLoading = true;
    const bool focus = CTxSetupPage::onInitDialog();
    m_font.SelectFont(m_pSetup->m_strHdrFtrFont.c_str());
    m_pitch.FillAndSelect(m_pSetup->m_nHdrFtrPitch, true);
    m_bLoading = false;
    MatchPreset(false);

    if (m_pSetup->m_nNoCoverPagePrint) control(6880).enable(false);
    if (!IsCondensedSetup()) control(6912).enable(false);
    // A fixed header and footer leaves no choice: the box is ticked before it is hidden, so the
    // next exchange reads printing as on.
    if (m_pSheet->IsHdrFtrFixed()) {
        item<ui::Button>(7051).setCheck(1);
        control(7051).show(false);
        control(7053).show(false);
        control(7070).show(true);
    }
    if (m_pSheet->HideHdrFtrGroup()) {
        for (int id : {7051, 7053, 6964, 6966, 6967, 6767, 6766, 6768, 6912}) control(id).show(false);
    } else {
        EnableHdrFtr();
        // Showing the group marks the page modified, so the next apply writes this tab even
        // without an edit.
        MarkModified();
    }
    if (m_pSheet->HideCoverGroup()) {
        for (int id : {6965, 6879, 6880}) control(id).show(false);
    } else {
        EnableCover();
        MarkModified();
    }
    return focus;
}

void CPageSetupPage::MatchPreset(bool mark) {
    // Without a window there is no text to read, and during a load the fields hold a mix of old
    // and new margins.
    if (m_bLoading || !isCreated()) return;
    m_nLeft = ParseMargin(itemText(6729));
    m_nRight = ParseMargin(itemText(6730));
    m_nTop = ParseMargin(itemText(6731));
    m_nBottom = ParseMargin(itemText(6732));
    int match = kCustom;
    // All four sides must agree. Left 1250, top 500, right 750 and bottom 500 fit row 0; with top
    // changed to 750 they fit row 2, Stapled; with top at 600 nothing fits and the list shows
    // Custom.
    for (int i = 0; i < kCustom; ++i) {
        const Preset& p = kPresets[i];
        if (p.left == m_nLeft && p.top == m_nTop && p.right == m_nRight && p.bottom == m_nBottom) {
            match = i;
            break;
        }
    }
    item<ui::ListControl>(6733).setCurSel(match);
    if (mark && !m_pSheet->InApplyCycle()) MarkModified();
}

void CPageSetupPage::ApplyPreset() {
    const int index = item<ui::ListControl>(6733).curSel();
    // Custom, row 4, and an empty selection leave the margins as they are, though the page is
    // still marked below.
    if (index >= 0 && index < kCustom) {
        const Preset& p = kPresets[index];
        // Without the flag, the first changed field could run MatchPreset on one new margin and
        // three old ones and switch the list to Custom. Since MatchPreset is held off, the members
        // are set by hand afterwards.
        m_bLoading = true;
        setItemText(6729, FormatMargin(p.left));
        setItemText(6730, FormatMargin(p.right));
        setItemText(6731, FormatMargin(p.top));
        setItemText(6732, FormatMargin(p.bottom));
        m_bLoading = false;
        m_nLeft = p.left;
        m_nRight = p.right;
        m_nTop = p.top;
        m_nBottom = p.bottom;
    }
    MarkModified();
}

void CPageSetupPage::EnableHdrFtr() {
    const bool on = item<ui::Button>(7051).checked() != 0;
    for (int id : {7053, 6964, 6966, 6767, 6967, 6766, 6768}) control(id).enable(on);
    // This option also needs a condensed setup, so ticking 7051 in a full-sized one must not
    // enable it.
    control(6912).enable(on && IsCondensedSetup());
}

void CPageSetupPage::EnableCover() {
    control(6880).enable(item<ui::Button>(6879).checked() != 0);
}

// The sheet's Commit calls this after the applied event has gone out, so margins that a listener
// changed in the setup show up here. MatchPreset(false) then brings the members and the preset row
// into line without marking the page again.
void CPageSetupPage::ReloadMargins() {
    if (!isCreated()) return;
    m_bLoading = true;
    setItemText(6729, FormatMargin(m_pSetup->m_nLeftMargin));
    setItemText(6730, FormatMargin(m_pSetup->m_nRightMargin));
    setItemText(6731, FormatMargin(m_pSetup->m_nTopMargin));
    setItemText(6732, FormatMargin(m_pSetup->m_nBottomMargin));
    m_bLoading = false;
    MatchPreset(false);
}

bool CPageSetupPage::SaveToSetup() {
    // Without a window the exchange is skipped and the members are written as they stand.
    if (isCreated() && !updateData(true)) return false;
    CBasePS& s = *m_pSetup;
    s.m_nBlankDuplexAfterCover = m_nBlankDuplexAfterCover;
    s.m_nBottomMargin = m_nBottom;
    s.m_nHdrOnCondensedPgs = m_nHdrOnCondensedPgs;
    s.m_nHdrFtrBold = m_nHdrFtrBold;
    s.m_nLeftMargin = m_nLeft;
    s.m_nRightMargin = m_nRight;
    s.m_nTopMargin = m_nTop;
    s.m_nNoCoverPagePrint = m_nPrintCover ? 0 : 1;
    s.m_nPrintHeaderFooter = m_nPrintHeaderFooter;
    s.m_strCustomWatermarkText = m_strCustomWatermarkText;
    s.m_nPrintCustomWatermark = m_nPrintCustomWatermark;
    // Pitch and font have no member in between and are read straight from their controls, so
    // without a window the stored values stay.
    if (isCreated()) {
        s.m_nHdrFtrPitch = ReadSizeText(itemText(6766));
        s.m_strHdrFtrFont = m_font.GetFont();
    }
    m_bModified = false;
    return true;
}

void CPageSetupPage::ShowHelp() {
    ShowHelpTopic(IsCondensedSetup() ? 4004 : 4019);
}

// ---- CBorderPage ----

CBorderPage::CBorderPage(CBasePS* setup, CTxPageSetupSheet* sheet, int dataType)
    : CTxSetupPage(1550, setup, sheet),
      m_nLeft(setup->m_nBorderLeft ? 1 : 0),
      m_nRight(setup->m_nBorderRight ? 1 : 0),
      m_nTop(setup->m_nBorderTop ? 1 : 0),
      m_nBottom(setup->m_nBorderBottom ? 1 : 0),
      m_nShadow(setup->m_nExternalShadow ? 1 : 0),
      m_nCover(setup->m_nBorderCover ? 1 : 0),
      m_nBody(setup->m_nBorderBody ? 1 : 0),
      m_nDataType(dataType) {
    onNotify(6745, ui::notify::kSelChange, [this] {
        EnableEdges();
        MarkModified();
    });
    MarkModifiedOn({6873, 6874, 6875, 6876, 6743, 6740, 6916, 6917});
}

void CBorderPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxCheck(dx, 6873, m_nLeft);
    ui::ddxCheck(dx, 6874, m_nRight);
    ui::ddxCheck(dx, 6875, m_nTop);
    ui::ddxCheck(dx, 6876, m_nBottom);
    ui::ddxCheck(dx, 6743, m_nShadow);
    ui::ddxCheck(dx, 6916, m_nBody);
    ui::ddxCheck(dx, 6917, m_nCover);
}

bool CBorderPage::onInitDialog() {
    ui::ListControl external = control(6745);
    // The row number is the stored border value, so the order of these texts must not change: 0 is
    // no border and 4 is Double. The internal list stops at 3.
    for (const char* text : {"<None>", "Thin", "Single", "Thick", "Double"}) external.addString(text);
    ui::ListControl internal = control(6740);
    for (const char* text : {"<None>", "Thin", "Single", "Thick"}) internal.addString(text);
    const bool focus = CTxSetupPage::onInitDialog();
    internal.setCurSel(m_pSetup->m_nInternalBorder);
    external.setCurSel(m_pSetup->m_nExternalBorder);
    // Reads the selection made just above, so it cannot come earlier.
    EnableEdges();
    if (!IsCondensedSetup() && m_nDataType != setupkind::kWordIndex) {
        for (int id : {6740, 6952, 6951, 6892}) control(id).enable(false);
    }
    setItemText(6952, m_pSheet->GetInternalBorderNote());
    return focus;
}

void CBorderPage::EnableEdges() {
    // Row 0 is <None> and a missing selection is -1; neither has edges to choose. Disabling leaves
    // the ticks in place, so the edge choices outlast a switch to <None> and are still saved.
    const bool on = item<ui::ListControl>(6745).curSel() > 0;
    for (int id : {6873, 6874, 6875, 6876, 6743}) control(id).enable(on);
}

bool CBorderPage::SaveToSetup() {
    if (isCreated() && !updateData(true)) return false;
    CBasePS& s = *m_pSetup;
    s.m_nBorderBottom = m_nBottom;
    s.m_nBorderLeft = m_nLeft;
    s.m_nBorderRight = m_nRight;
    s.m_nBorderTop = m_nTop;
    s.m_nBorderCover = m_nCover;
    s.m_nExternalShadow = m_nShadow;
    s.m_nBorderBody = m_nBody;
    // The two border styles exist only as list selections; without a window the stored ones are
    // kept.
    if (isCreated()) {
        s.m_nInternalBorder = item<ui::ListControl>(6740).curSel();
        s.m_nExternalBorder = item<ui::ListControl>(6745).curSel();
    }
    m_bModified = false;
    if (isCreated()) EnableEdges();
    return true;
}

void CBorderPage::ShowHelp() {
    ShowHelpTopic(IsCondensedSetup() ? 4018 : 4003);
}
