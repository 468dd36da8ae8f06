/*
 * Two tabs of the page-setup sheet: one for the layout of condensed transcript pages, one for
 * signature, word index and spacing options. Each constructor copies the setup's values into
 * members and hooks up the control handlers, onInitDialog brings the controls into line with them,
 * and SaveToSetup reads the controls back and writes the shared setup. The handlers change
 * controls and mark the page modified, but nothing they do reaches the setup until the sheet
 * commits its modified pages.
 */
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "printstyles/TxPS.h"
#include "printstyles/ui/SetupPages.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;

namespace {
// The controls that belong to the full-sized page range; 6934 and 6935 hold its start and end.
constexpr int kFullSizedControls[] = {6825, 6934, 6824, 6935};
}  // namespace

// ---- CCondensedPage ----

const CCondensedPage::Layout CCondensedPage::kLayouts[8] = {
    {"2 columns x 1 row (2 per page)", 2, 1},   {"2 columns x 2 rows (4 per page)", 2, 2},
    {"2 columns x 3 rows (6 per page)", 2, 3},  {"2 columns x 4 rows (8 per page)", 2, 4},
    {"3 columns x 3 rows (9 per page)", 3, 3},  {"3 columns x 4 rows (12 per page)", 3, 4},
    {"4 columns x 3 rows (12 per page)", 4, 3}, {"4 columns x 4 rows (16 per page)", 4, 4}};

// Turns a stored grid into its row in kLayouts, so the two must change together. With 2 columns
// the row is rows - 1: 2 x 3 gives 2 and 2 x 4 gives 3, while rows outside 2 to 4 give 0. With 3
// or 4 columns anything but 4 rows counts as 3 rows. Any other column count falls back to row 0,
// the 2 x 1 layout.
int CCondensedPage::LayoutIndex(int columns, int rows) {
    switch (columns) {
        case 2:
            return rows >= 2 && rows <= 4 ? rows - 1 : 0;
        case 3:
            return rows == 4 ? 5 : 4;
        case 4:
            return rows == 4 ? 7 : 6;
        default:
            return 0;
    }
}

CCondensedPage::CCondensedPage(CBasePS* setup, CTxPageSetupSheet* sheet) : CTxSetupPage(1553, setup, sheet) {
    CTxPS& s = Setup();
    m_nCentreNotesColumn = CheckState(s.m_nCentreNotesColumn);
    // SaveToSetup stores -1 here for choice 1; the edit field shows 0 instead.
    m_nStartFullSized = s.m_nStartFullSized == -1 ? 0 : s.m_nStartFullSized;
    m_nEndFullSized = s.m_nEndFullSized;
    m_bCondensedPageNum = s.m_nCondensedPageNum != 0;
    m_bCondensedPageRange = s.m_nCondensedPageRange != 0;
    m_nWhichCondensed = s.m_nWhichCondensed;
    // 6933 is the first button of the radio group, value 0 in m_nWhichCondensed. The click
    // handlers set the control states themselves because the member does not change until the next
    // data exchange, so EnableFullSized would still see the old choice.
    onCommand(6933, [this] {
        for (int id : kFullSizedControls) control(id).enable(true);
        MarkModified();
    });
    for (int id : {6936, 6817}) {
        onCommand(id, [this] {
            for (int c : kFullSizedControls) control(c).enable(false);
            MarkModified();
        });
    }
    onNotify(6734, ui::notify::kSelChange, [this] {
        for (int id : {7019, 7021, 6825, 7023, 6750, 6746, 6990, 6749}) control(id).enable(true);
        MarkModified();
    });
    MarkModifiedOn({6765, 6749, 6748, 6751, 6752, 6934, 6935, 6750, 6746});
}

CTxPS& CCondensedPage::Setup() const {
    return static_cast<CTxPS&>(*m_pSetup);
}

void CCondensedPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxRadio(dx, 6933, m_nWhichCondensed);
    ui::ddxInt(dx, 6934, m_nStartFullSized);
    ui::ddxInt(dx, 6935, m_nEndFullSized);
    ui::ddxCheck(dx, 6746, m_nCentreNotesColumn);
}

bool CCondensedPage::onInitDialog() {
    m_font.Attach(control(6765));
    for (int id : {6748, 6751, 6752}) {
        ui::ListControl list = control(id);
        for (const std::string& text : PagePositions()) list.addString(text);
    }
    ui::ListControl notes = control(6750);
    for (const char* text :
         {"No Notes Space", "Interleaved Notes", "Right Column", "Notes Across Bottom", "Bottom Right"})
        notes.addString(text);
    ui::ListControl order = control(6749);
    order.addString("Vertical");
    order.addString("Horizontal");

    const bool focus = CTxSetupPage::onInitDialog();
    CTxPS& s = Setup();
    m_font.SelectFont(s.m_strCondensedFont.c_str());
    // The setup counts positions from -1 while the lists count rows from 0: a stored -1 selects
    // row 0 and a stored 2 selects row 3. SaveToSetup takes the 1 off again.
    item<ui::ListControl>(6748).setCurSel(s.m_nCondensedPagePos + 1);
    item<ui::ListControl>(6752).setCurSel(s.m_nPageRangePos + 1);
    item<ui::ListControl>(6751).setCurSel(s.m_nPageOrderPos + 1);
    notes.setCurSel(s.m_nNotesMode);
    ui::ListControl layouts = control(6734);
    // The rows are added in kLayouts order, since LayoutIndex and SaveToSetup use the list row as
    // an index into that table.
    layouts.resetContent();
    for (const Layout& layout : kLayouts) layouts.addString(layout.text);
    layouts.setCurSel(LayoutIndex(s.m_nTranscriptColumns, s.m_nTranscriptRows));
    order.setCurSel(s.m_nPageLayoutOrder);
    EnableFullSized();

    if (m_pSheet->UseCompactCondensedLayout()) {
        // No text font on image and document sheets: the rows below it move up.
        const int d = control(6734).rect().top - control(6765).rect().top;
        // The distance d is measured before any move because 6734 itself moves. The first group
        // rises by all of d, the second by two thirds of it in integer arithmetic: 30 gives 30 and
        // 20, 20 gives 20 and 13.
        auto moveUp = [this](int id, int by) {
            plat::gfx::Rect r = control(id).rect();
            r.top -= by;
            r.bottom -= by;
            control(id).move(r);
        };
        for (int id : {6989, 6734, 6990, 6749}) moveUp(id, d);
        control(6988).show(false);
        control(6765).show(false);
        for (int id : {6999, 7000, 7001, 7002, 6950, 6748, 6751, 6752}) moveUp(id, d * 2 / 3);
    }
    if (m_pSheet->HideUnnumberedChoice()) {
        const plat::gfx::Rect unnumbered = control(6936).rect();
        control(6936).show(false);
        control(6817).move(unnumbered);
        // The hidden button can no longer show choice 1, so that choice becomes 2, and
        // updateData(false) carries the new value to the radio group.
        if (m_nWhichCondensed == 1) {
            m_nWhichCondensed = 2;
            updateData(false);
            EnableFullSized();
        }
    }
    for (int id : {7019, 7021, 6825, 7023, 6750, 6746, 6990, 6749}) control(id).enable(true);
    // Setting up the page already counts as a change, so the next apply saves it even if no
    // control was touched. That also stores a choice switched from 1 to 2 above.
    MarkModified();
    return focus;
}

void CCondensedPage::EnableFullSized() {
    // Goes by the member and not by the buttons, so m_nWhichCondensed must be current when this is
    // called.
    for (int id : kFullSizedControls) control(id).enable(m_nWhichCondensed == 0);
}

bool CCondensedPage::SaveToSetup() {
    // A failed exchange returns before any field of the setup is written.
    if (!updateData(true)) return false;
    CTxPS& s = Setup();
    const int layout = item<ui::ListControl>(6734).curSel();
    // With no row selected the index is -1 and the layout falls back to 2 x 1.
    if (layout >= 0 && layout < 8) {
        s.m_nTranscriptColumns = kLayouts[layout].columns;
        s.m_nTranscriptRows = kLayouts[layout].rows;
    } else {
        s.m_nTranscriptColumns = 2;
        s.m_nTranscriptRows = 1;
    }
    s.m_nDisplayAnnotationsInFooter = 0;
    s.m_nPrintDesignationsCondensed = 0;
    s.m_nCentreNotesColumn = m_nCentreNotesColumn;
    const int numbers = item<ui::ListControl>(6748).curSel();
    const int orderPos = item<ui::ListControl>(6751).curSel();
    const int rangePos = item<ui::ListControl>(6752).curSel();
    s.m_nCondensedPageNum = orderPos != 0 ? 1 : 0;
    // Row 0 of the range list switches the range off and is stored as position -1; row 3 gives 1
    // and position 2.
    s.m_nCondensedPageRange = rangePos != 0 ? 1 : 0;
    s.m_nCondensedPagePos = numbers - 1;
    s.m_nPageRangePos = rangePos - 1;
    s.m_nPageOrderPos = orderPos - 1;
    s.m_nWhichCondensed = m_nWhichCondensed;
    s.m_strCondensedFont = m_font.GetFont();
    s.m_nNotesMode = item<ui::ListControl>(6750).curSel();
    s.m_nPageLayoutOrder = item<ui::ListControl>(6749).curSel();
    // The start value also tells the choices apart: -1 for choice 1, 0 for choice 2, both with end
    // 0, and the typed range for choice 0. Any other choice leaves the stored range alone.
    switch (m_nWhichCondensed) {
        case 0:
            s.m_nStartFullSized = m_nStartFullSized;
            s.m_nEndFullSized = m_nEndFullSized;
            break;
        case 1:
            s.m_nStartFullSized = -1;
            s.m_nEndFullSized = 0;
            break;
        case 2:
            s.m_nStartFullSized = 0;
            s.m_nEndFullSized = 0;
            break;
        default:
            break;
    }
    s.m_nPrintPitch = 0;
    m_bModified = false;
    return true;
}

void CCondensedPage::ShowHelp() {
    ShowHelpTopic(4000);
}

// ---- CAdvancedPage ----

CAdvancedPage::CAdvancedPage(CBasePS* setup, CTxPageSetupSheet* sheet) : CTxSetupPage(1554, setup, sheet) {
    CTxPS& s = Setup();
    // Each signature option is read into two members. The box is exchanged with the first, while
    // the second keeps the value found at construction, which SaveToSetup needs for an unsigned
    // transcript.
    m_nPrintSigDetails = m_nSigDetailsRead = CheckState(s.m_nPrintSigDetails);
    m_nPrintUniqueID = CheckState(s.m_nPrintUniqueID);
    m_nAppendWordIndex = CheckState(s.m_nAppendWordIndex);
    m_nHdrFtrPadding = s.m_nHdrFtrPadding;
    m_nLineToTextSpaces = s.m_nLineToTextSpaces;
    m_nPrintSigImage = m_nSigImageRead = s.m_bPrintSigImage ? 1 : 0;
    m_nPrintSeal = m_nSealRead = s.m_bPrintSeal ? 1 : 0;
    // Signature details bring the unique ID along: ticking 6869 ticks 6866 and locks it. Unticking
    // 6869 unlocks 6866 but leaves it ticked.
    onCommand(6869, [this] {
        const bool details = item<ui::Button>(6869).checked() != 0;
        if (details) item<ui::Button>(6866).setCheck(1);
        control(6866).enable(!details);
        MarkModified();
    });
    onNotify(6870, ui::notify::kEditChange, [this] {
        const std::string text = itemText(6870);
        // Limits the field to two characters: 7 stays, 123 becomes 99, and so does 007 because of
        // its length. If writing 99 raises this notification again, 99 passes both tests and the
        // chain ends there.
        if (text.size() > 2 || ReadSizeText(text) > 99) setItemText(6870, "99");
        MarkModified();
    });
    MarkModifiedOn({6817, 6871, 6866, 6872, 6873});
}

CTxPS& CAdvancedPage::Setup() const {
    return static_cast<CTxPS&>(*m_pSetup);
}

void CAdvancedPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxCheck(dx, 6817, m_nAppendWordIndex);
    ui::ddxInt(dx, 6870, m_nHdrFtrPadding);
    ui::ddxInt(dx, 6871, m_nLineToTextSpaces);
    // The range check directly follows the exchange of the same member, so on saving it tests the
    // number just read from 6871.
    ui::ddvMinMaxInt(dx, m_nLineToTextSpaces, 0, 50);
    ui::ddxCheck(dx, 6866, m_nPrintUniqueID);
    ui::ddxCheck(dx, 6869, m_nPrintSigDetails);
    ui::ddxCheck(dx, 6872, m_nPrintSigImage);
    ui::ddxCheck(dx, 6873, m_nPrintSeal);
}

bool CAdvancedPage::onInitDialog() {
    const bool focus = CTxSetupPage::onInitDialog();
    if (!m_pSheet->IsSigned()) {
        for (int id : {6872, 6873, 6869}) {
            item<ui::Button>(id).setCheck(0);
            control(id).enable(false);
        }
        // With details off nothing forces the unique ID, so 6866 is open to the user.
        control(6866).enable(true);
    } else if (m_nPrintSigDetails) {
        // Details force the unique ID on. If the setup had it off, the box now differs from the
        // stored value, and the page is marked so that the next apply stores it.
        if (!m_nPrintUniqueID) MarkModified();
        item<ui::Button>(6866).setCheck(1);
        control(6866).enable(false);
    }
    for (int id : {6960, 6961, 6957, 6958, 6959, 7107, 7108, 7104}) control(id).show(false);
    SetDigitsOnly(control(6870));
    return focus;
}

bool CAdvancedPage::SaveToSetup() {
    if (!updateData(true)) return false;
    CTxPS& s = Setup();
    if (m_pSheet->IsSigned()) {
        s.m_nPrintSigDetails = m_nPrintSigDetails;
        s.m_bPrintSigImage = m_nPrintSigImage != 0;
        s.m_bPrintSeal = m_nPrintSeal != 0;
    } else {
        // The setups are shared by every transcript: an unsigned one, whose boxes are off and
        // disabled, leaves the signature options of the signed ones as they were.
        s.m_nPrintSigDetails = m_nSigDetailsRead;
        s.m_bPrintSigImage = m_nSigImageRead != 0;
        s.m_bPrintSeal = m_nSealRead != 0;
    }
    // These do not depend on a signature, so they come from the page for signed and unsigned
    // transcripts alike.
    s.m_nPrintUniqueID = m_nPrintUniqueID;
    s.m_nAppendWordIndex = m_nAppendWordIndex;
    s.m_nHdrFtrPadding = m_nHdrFtrPadding;
    s.m_nLineToTextSpaces = m_nLineToTextSpaces;
    m_bModified = false;
    return true;
}

void CAdvancedPage::ShowHelp() {
    ShowHelpTopic(IsCondensedSetup() ? 4006 : 4021);
}
