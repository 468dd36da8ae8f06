/*
 * Holds the page prompt and two zoom dialogs, whose templates are registered when the first of
 * them is constructed. The page prompt leaves reading and range checking to the data exchange. The
 * zoom dialogs keep their number in m_nZoom: one ties a spin to an edit and two radio buttons, the
 * other works from the text of a combo box. In both, onOK reads the control once more before
 * calling the base, so the caller gets what stood there last.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/DataExchange.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ComboBox.h"
#include "shell/kit/dialogs/BasicZoomDialog.h"
#include "shell/kit/dialogs/GoToPageDlg.h"
#include "shell/kit/dialogs/ZoomDialog.h"

namespace ui = plat::ui;
using ui::ControlKind;
namespace style = ui::style;

namespace {

ui::DialogTemplate goToPageTemplate() {
    ui::DialogTemplate t;
    t.caption = "Go To Page";
    t.width = 124;
    t.height = 46;
    t.controls = {
        {-1, ControlKind::Static, "&Number:", 7, 9, 30, 8, 0},
        {CGoToPageDlg::kPageEdit, ControlKind::Edit, "", 40, 7, 77, 12, style::kEditNumber | style::kTabStop},
        {1, ControlKind::Button, "OK", 7, 25, 50, 14, style::kDefaultButton | style::kTabStop},
        {2, ControlKind::Button, "Cancel", 67, 25, 50, 14, style::kTabStop},
    };
    return t;
}

// The order of the controls matters. The 200% button opens the radio group, so the exchange counts
// it as 0 and the 100% button as 1, which radioFor relies on; the group style on the "Percent"
// label ends that group. The spin follows the edit directly, because automatic buddying takes the
// control before it.
ui::DialogTemplate zoomTemplate() {
    ui::DialogTemplate t;
    t.caption = "Zoom";
    t.width = 158;
    t.height = 66;
    t.fontFace = "Microsoft Sans Serif";
    t.controls = {
        {-1, ControlKind::GroupBox, "Zoom to", 7, 7, 86, 52, 0},
        {CZoomDialog::kRadio200, ControlKind::RadioButton, "&200%", 14, 18, 40, 10,
         style::kGroup | style::kTabStop},
        {CZoomDialog::kRadio100, ControlKind::RadioButton, "&100%", 14, 30, 40, 10, 0},
        {-1, ControlKind::Static, "&Percent:", 14, 44, 30, 8, style::kGroup},
        {CZoomDialog::kPercentEdit, ControlKind::Edit, "", 46, 42, 30, 12, style::kTabStop},
        {CZoomDialog::kSpin, ControlKind::UpDown, "", 76, 42, 10, 12,
         style::kUpDownSetBuddyInt | style::kUpDownAlignRight | style::kUpDownAutoBuddy},
        {1, ControlKind::Button, "OK", 101, 7, 50, 14, style::kDefaultButton | style::kTabStop},
        {2, ControlKind::Button, "Cancel", 101, 24, 50, 14, style::kTabStop},
        {-1, ControlKind::Static, "%", 80, 44, 8, 8, 0},
    };
    return t;
}

ui::DialogTemplate basicZoomTemplate() {
    ui::DialogTemplate t;
    t.caption = "Zoom";
    t.width = 131;
    t.height = 57;
    t.controls = {
        {1, ControlKind::Button, "OK", 74, 7, 50, 14, style::kDefaultButton | style::kTabStop},
        {2, ControlKind::Button, "Cancel", 74, 24, 50, 14, style::kTabStop},
        {CBasicZoomDialog::kZoomCombo, ControlKind::ComboBox, "", 7, 18, 60, 80,
         style::kComboDropDown | style::kTabStop},
        {-1, ControlKind::Static, "Zoom To:", 7, 7, 60, 8, 0},
    };
    return t;
}

// The list entries and the lookup share this form, so 75 is stored and searched as "75%" and an
// exact match can succeed.
std::string percentText(int zoom) {
    return std::to_string(zoom) + "%";
}

// Called while the base class is being initialised, because the base gets only an id and the
// template must already be registered under it. The static makes the three registrations happen on
// the first call; later calls just hand the id back.
int registered(int id) {
    static const bool once = [] {
        ui::res::addDialog(CGoToPageDlg::IDD, goToPageTemplate());
        ui::res::addDialog(CZoomDialog::IDD, zoomTemplate());
        ui::res::addDialog(CBasicZoomDialog::IDD, basicZoomTemplate());
        return true;
    }();
    (void)once;
    return id;
}

}  // namespace

CGoToPageDlg::CGoToPageDlg(ui::Window* parent) : ui::Dialog(registered(IDD), parent) {}

// Has to be called before the dialog runs: both limits start at 0, and with them no page but 0
// would pass the check.
void CGoToPageDlg::SetPageRange(int current, int first, int last) {
    m_nPage = current;
    m_nFirst = first;
    m_nLast = last;
}

bool CGoToPageDlg::onInitDialog() {
    // The base call comes first because it brings the current page into the box through
    // doDataExchange, and the selection below needs that text.
    ui::Dialog::onInitDialog();
    // The whole number selected, so that typing replaces it.
    item<ui::Edit>(kPageEdit).setSel(0, -1);
    control(kPageEdit).setFocus();
    return false;
}

void CGoToPageDlg::doDataExchange(ui::DataExchange& dx) {
    ui::ddxInt(dx, kPageEdit, m_nPage);
    // Follows the transfer because it tests the number just read. With a range of 1 to 12, 12 is
    // accepted and 15 refused.
    ui::ddvMinMaxInt(dx, m_nPage, m_nFirst, m_nLast);
}

CZoomDialog::CZoomDialog(int zoom, ui::Window* parent)
    : ui::Dialog(registered(IDD), parent), m_nZoom(zoom), m_nRadio(radioFor(zoom)) {
    // The text has to be written as well as the member: the edit is the spin's buddy, and onOK
    // takes the final number from the spin, so a change to m_nZoom alone would be lost.
    onCommand(kRadio100, [this] {
        m_nZoom = 100;
        setItemText(kPercentEdit, "100");
    });
    onCommand(kRadio200, [this] {
        m_nZoom = 200;
        setItemText(kPercentEdit, "200");
    });
    onNotify(kPercentEdit, ui::notify::kEditChange, [this] { onPercentChanged(); });
}

int CZoomDialog::radioFor(int zoom) {
    // Gives the button's place in the radio group; a number such as 150 gives -1, which leaves
    // both buttons unchecked.
    return zoom == 200 ? 0 : zoom == 100 ? 1 : -1;
}

bool CZoomDialog::onInitDialog() {
    const bool result = ui::Dialog::onInitDialog();
    auto spin = item<ui::UpDown>(kSpin);
    // The range is set before the position so that the starting number is measured against 0 to
    // 1000.
    spin.setRange(0, 1000);
    spin.setPos(m_nZoom);
    setItemText(kPercentEdit, std::to_string(m_nZoom));
    // Set last, so that change notices raised by the writes above are ignored; handled earlier,
    // they could overwrite m_nZoom from a half-prepared spin.
    m_bReady = true;
    return result;
}

void CZoomDialog::doDataExchange(ui::DataExchange& dx) {
    ui::ddxRadio(dx, kRadio200, m_nRadio);
}

void CZoomDialog::onPercentChanged() {
    if (!m_bReady) return;
    // The typed text is read through the spin, which takes its position from the edit beside it.
    m_nZoom = item<ui::UpDown>(kSpin).pos();
    m_nRadio = radioFor(m_nZoom);
    const int shown = item<ui::Button>(kRadio100).checked() == 1   ? 1
                      : item<ui::Button>(kRadio200).checked() == 1 ? 0
                                                                   : -1;
    // The buttons are touched only when they disagree with the number. Typing 150 while 100% is
    // checked gives shown 1 against -1, and both are cleared; typing 200 then checks the first.
    if (shown != m_nRadio) {
        item<ui::Button>(kRadio200).setCheck(m_nRadio == 0 ? 1 : 0);
        item<ui::Button>(kRadio100).setCheck(m_nRadio == 1 ? 1 : 0);
    }
}

void CZoomDialog::onOK() {
    m_nZoom = item<ui::UpDown>(kSpin).pos();
    ui::Dialog::onOK();
}

CBasicZoomDialog::CBasicZoomDialog(int zoom, ui::Window* parent)
    : ui::Dialog(registered(IDD), parent), m_nZoom(zoom) {
    onNotify(kZoomCombo, ui::notify::kSelChange, [this] { m_nZoom = ReadValue(); });
    onNotify(kZoomCombo, ui::notify::kComboKillFocus, [this] { OnLeaveBox(); });
}

bool CBasicZoomDialog::onInitDialog() {
    const bool result = ui::Dialog::onInitDialog();
    auto combo = item<ui::ComboBox>(kZoomCombo);
    for (int preset : kPresets) combo.addString(percentText(preset));
    // A preset such as 75 is found at index 2 and selected; 110 is not in the list and goes into
    // the box as plain text.
    const int found = combo.findStringExact(percentText(m_nZoom));
    if (found >= 0)
        combo.setCurSel(found);
    else
        combo.setText(percentText(m_nZoom));
    return result;
}

int CBasicZoomDialog::ReadValue() {
    std::string text = item<ui::ComboBox>(kZoomCombo).text();
    std::erase(text, '%');
    // Reading stops at the first character that cannot belong to a whole number, so "80.5%" gives
    // 80.
    return std::atoi(text.c_str());
}

void CBasicZoomDialog::OnLeaveBox() {
    auto combo = item<ui::ComboBox>(kZoomCombo);
    const int value = ReadValue();
    constexpr int kLast = static_cast<int>(std::size(kPresets)) - 1;
    // An empty box reads as 0 and becomes "25%", and 500 becomes "400%". Anything from 1 to 400 is
    // kept, even below the first preset: "110" is rewritten as "110%" with the caret at position
    // 3.
    if (value <= 0) {
        combo.setCurSel(0);
    } else if (value > kPresets[kLast]) {
        combo.setCurSel(kLast);
    } else {
        const std::string text = percentText(value);
        combo.setText(text);
        // The caret just before the sign, so that typing changes the number.
        const int caret = static_cast<int>(text.size()) - 1;
        combo.setEditSel(caret, caret);
    }
    // Read back from the box instead of copied from value, so that after a typed 500 the member
    // holds the 400 now shown.
    m_nZoom = ReadValue();
}

void CBasicZoomDialog::onOK() {
    m_nZoom = ReadValue();
    ui::Dialog::onOK();
}
