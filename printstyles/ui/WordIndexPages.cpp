/*
 * Two dialog pages edit the printed word index: columns, font and start number on one, page
 * numbers on the other. Both load plain values at construction, fill their lists in onInitDialog
 * and write everything back in SaveToSetup. The first page also enforces a size limit that depends
 * on the column count, and it may correct the user's size while saving.
 */
#include <cstdio>

#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "printstyles/WordIndexPS.h"
#include "printstyles/ui/SetupPages.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;

// ---- CWordIndexPage ----

int CWordIndexPage::MaxPitch(int columns) {
    // The tests run from the largest count down, and the first match decides, so their order
    // matters. Examples: 10 columns allow size 7, 8 columns allow 10, and 3 columns allow 12.
    if (columns >= 11) return 6;
    if (columns >= 9) return 7;
    if (columns == 8) return 10;
    return 12;
}

CWordIndexPage::CWordIndexPage(CBasePS* setup, CTxPageSetupSheet* sheet, int)
    : CTxSetupPage(1555, setup, sheet) {
    CWordIndexPS& s = Setup();
    m_nIncludeHits = s.m_bWordIndexIncludeHits ? 1 : 0;
    m_nWordsSeparate = s.m_bWordIndexWordsSeparate ? 1 : 0;
    m_nStartNumber = s.m_nPageNumbering;
    // A stored -1 selects the first radio button, 6820; any other number selects the second, 6821,
    // and is itself the start number.
    m_nNumbering = s.m_nPageNumbering != -1 ? 1 : 0;
    for (int id : {6820, 6821}) {
        onCommand(id, [this] {
            // The start number field is usable just while the second radio button is checked.
            // onInitDialog applies the same rule for the first display.
            control(6816).enable(item<ui::Button>(6821).checked() != 0);
            MarkModified();
        });
    }
    MarkModifiedOn({6739, 6822, 6823, 6944, 6945, 6816});
    onCommand(ui::IDOK, [this] { m_bApplyWithOK = true; });
}

// An unchecked cast: the page must be given a CWordIndexPS.
CWordIndexPS& CWordIndexPage::Setup() const {
    return static_cast<CWordIndexPS&>(*m_pSetup);
}

void CWordIndexPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxCheck(dx, 6944, m_nIncludeHits);
    ui::ddxCheck(dx, 6945, m_nWordsSeparate);
    ui::ddxInt(dx, 6816, m_nStartNumber);
    ui::ddxRadio(dx, 6820, m_nNumbering);
}

bool CWordIndexPage::onInitDialog() {
    m_font.Attach(control(6822));
    m_pitch.Attach(control(6823));
    CWordIndexPS& s = Setup();
    // Here -1 is a marker and not a number to show, so the start field gets 0 instead. The setup
    // keeps its -1.
    if (s.m_nPageNumbering == -1) m_nStartNumber = 0;
    const bool focus = CTxSetupPage::onInitDialog();
    m_font.SelectFont(s.m_strWordIndexFont.c_str());
    m_pitch.FillAndSelect(s.m_nWordIndexPitch, false);
    ui::ListControl columns = control(6739);
    const std::string one = ui::res::loadString(6751).value_or("column");
    const std::string many = ui::res::loadString(6752).value_or("columns");
    // Entry n sits at index n - 1, which is why the selection subtracts 1 here and SaveToSetup
    // adds it again.
    for (int n = 1; n <= 10; ++n) columns.addString(std::to_string(n) + " " + (n == 1 ? one : many));
    columns.setCurSel(s.m_nColumnCount - 1);
    control(6816).enable(item<ui::Button>(6821).checked() != 0);
    // Being shown is enough to count as modified, so an Apply right after opening has this page to
    // save even if the user changed nothing.
    MarkModified();
    SetDigitsOnly(control(6816));
    return focus;
}

bool CWordIndexPage::SaveToSetup() {
    if (!updateData(true)) return false;
    CWordIndexPS& s = Setup();
    s.m_bWordIndexIncludeHits = m_nIncludeHits != 0;
    // The start number is stored first and then replaced by -1 if the first radio button is
    // checked. In the reverse order the number would overwrite the marker.
    s.m_nPageNumbering = m_nStartNumber;
    if (control(6945).isEnabled()) s.m_bWordIndexWordsSeparate = m_nWordsSeparate != 0;
    if (item<ui::Button>(6820).checked() != 0) s.m_nPageNumbering = -1;
    s.m_strWordIndexFont = m_font.GetFont();
    s.m_nWordIndexPitch = ReadSizeText(itemText(6823));
    s.m_nColumnCount = item<ui::ListControl>(6739).curSel() + 1;
    const int limit = MaxPitch(s.m_nColumnCount);
    // With 9 columns and size 12 the limit is 7: the user is told, the setup gets 7 and the list
    // is reselected to match. The save still succeeds, so the warning does not stop an Apply.
    if (s.m_nWordIndexPitch > limit) {
        const bool an = s.m_nColumnCount == 8 || s.m_nColumnCount == 11;
        char message[160];
        std::snprintf(message, sizeof message,
                      an ? "For an %d-column layout, font pitch cannot exceed %d.\nThe pitch will be changed."
                         : "For a %d-column layout, font pitch cannot exceed %d.\nThe pitch will be changed.",
                      s.m_nColumnCount, limit);
        ui::messageBox(message, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
        s.m_nWordIndexPitch = limit;
        m_pitch.FillAndSelect(limit, false);
    }
    m_bModified = false;
    return true;
}

void CWordIndexPage::ShowHelp() {
    ShowHelpTopic(4007);
}

// ---- CWINumberingPage ----

CWINumberingPage::CWINumberingPage(CBasePS* setup, CTxPageSetupSheet* sheet)
    : CTxSetupPage(1556, setup, sheet) {
    // These fields belong to CBasePS, so this page needs no cast and takes any kind of setup.
    m_nPageNumberBrackets = setup->m_bPageNumberBrackets ? 1 : 0;
    m_nPageNumberBold = CheckState(setup->m_nPageNumberBold);
    m_nPageNumPage = CheckState(setup->m_nPageNumPage);
    m_nPageNumSwapDuplex = CheckState(setup->m_nPageNumSwapDuplex);
    m_nPageNumInsideHdrFtr = CheckState(setup->m_nPageNumInsideHdrFtr);
    onNotify(6748, ui::notify::kSelChange, [this] {
        control(6749).enable(item<ui::ListControl>(6748).curSel() > 0);
        MarkModified();
    });
    MarkModifiedOn({6941, 6942, 6943, 6749, 6923, 6868, 6770, 6804});
    onCommand(ui::IDOK, [this] { m_bApplyWithOK = true; });
}

void CWINumberingPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxCheck(dx, 6923, m_nPageNumberBrackets);
    ui::ddxCheck(dx, 6943, m_nPageNumberBold);
    ui::ddxCheck(dx, 6770, m_nPageNumPage);
    ui::ddxCheck(dx, 6804, m_nPageNumSwapDuplex);
    ui::ddxCheck(dx, 6868, m_nPageNumInsideHdrFtr);
}

bool CWINumberingPage::onInitDialog() {
    m_font.Attach(control(6941));
    m_pitch.Attach(control(6942));
    m_align.Attach(control(6748));
    const bool focus = CTxSetupPage::onInitDialog();
    m_font.SelectFont(m_pSetup->m_strPageNumberFont.c_str());
    // Positions are stored from -1 for none, while the list has "<None>" at index 0. A stored 2
    // therefore selects index 3, and SaveToSetup subtracts the 1.
    m_align.FillAndSelect(m_pSetup->m_nPageNumPos + 1, false);
    ui::ListControl kind = control(6749);
    kind.addString("In Text");
    kind.addString("In Margin");
    kind.setCurSel(m_pSetup->m_nPageNumInMargin);
    // Repeats the rule of the selection handler in the constructor, which does not cover the state
    // at opening. It reads list 6748, so it has to come after m_align is filled.
    kind.enable(item<ui::ListControl>(6748).curSel() > 0);
    m_pitch.FillAndSelect(m_pSetup->m_nPageNumberPitch, true);
    return focus;
}

bool CWINumberingPage::SaveToSetup() {
    // Nothing is written to the setup unless the whole exchange succeeds.
    if (!updateData(true)) return false;
    CBasePS& s = *m_pSetup;
    s.m_bPageNumberBrackets = m_nPageNumberBrackets != 0;
    s.m_nPageNumberBold = m_nPageNumberBold;
    s.m_nPageNumPage = m_nPageNumPage;
    s.m_nPageNumSwapDuplex = m_nPageNumSwapDuplex;
    s.m_nPageNumInsideHdrFtr = m_nPageNumInsideHdrFtr;
    s.m_strPageNumberFont = m_font.GetFont();
    s.m_nPageNumPos = item<ui::ListControl>(6748).curSel() - 1;
    s.m_nPageNumInMargin = item<ui::ListControl>(6749).curSel();
    s.m_nPageNumberPitch = ReadSizeText(itemText(6942));
    m_bModified = false;
    return true;
}

void CWINumberingPage::ShowHelp() {
    ShowHelpTopic(4009);
}
