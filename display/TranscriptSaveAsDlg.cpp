/*
 * Runs a save dialog whose file type and layout style decide what an extra panel shows and which
 * of its controls accept input. Opening the dialog loads the stored settings, fills the lists and
 * calls RefreshPanel, which copies a style or the shared record into the controls; a change of
 * style or file type calls it again. Closing copies the controls back into the shared record and
 * saves it. The lists work with positions, not values, so the offsets used to fill, show and read
 * them have to agree.
 */
#include "display/TranscriptSaveAsDlg.h"

#include "display/DisplayResources.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"

namespace ui = plat::ui;

namespace {

// The code reaches the panel's controls by these ids alone, so they have to match the ids in the
// dialog template.
constexpr int kStyleLabel = 6892;
constexpr int kStyleList = 6826;
constexpr int kContentLabel = 6833;
constexpr int kDoubleSpace = 6841;
constexpr int kPageBreak = 6831;
constexpr int kTimestamps = 6842;
constexpr int kTimestampSide = 6837;
constexpr int kForceNums = 6862;
constexpr int kHdrFtr = 6863;
constexpr int kMarginLabel = 6894;
constexpr int kMarginList = 6835;
constexpr int kLeaderLabel = 6895;
constexpr int kLeaderList = 6838;
constexpr int kPageNumberLabel = 6830;
constexpr int kZeroPad = 6796;
constexpr int kDigitsLabel = 6832;
constexpr int kDigitsList = 6839;
constexpr int kPlacementLabel = 6893;
constexpr int kPlacementList = 6792;
// First of four consecutive string ids, 6735 to 6738, loaded in order as the entries of the
// placement list.
constexpr int kPlacementStrings = 6735;

struct FormatInfo {
    const char* extension;
    const char* name;
};
// Indexed by format - 1, so the order has to follow the type list in kFilter and the number of
// entries has to equal kFormatCount. Formats 3 and 5 share the extension xml, so a format cannot
// be told from its extension.
constexpr FormatInfo kFormats[] = {
    {"ptx", "Scrivex"},       {"txt", "ASCII"},        {"xml", "Scrivex XML"},
    {"rtf", "Rich Text"},     {"xml", "Vivuri XML"},   {"ptf", "Portable Transcript Format"},
    {"sbf", "Summation SBF"}, {"mdb", "Sanction MDB"},
};

// The panel's controls other than the style list, each enabled only for a custom text copy.
constexpr int kOptionControls[] = {
    kContentLabel, kDoubleSpace, kPageBreak,  kTimestamps,     kTimestampSide, kForceNums,
    kHdrFtr,       kMarginLabel, kMarginList, kLeaderLabel,    kLeaderList,    kPageNumberLabel,
    kZeroPad,      kDigitsLabel, kDigitsList, kPlacementLabel, kPlacementList};

// Reduces any nonzero check state to 1, so the record's check box fields hold 0 or 1.
int checked(ui::Dialog& panel, int id) {
    return panel.item<ui::Button>(id).checked() != 0 ? 1 : 0;
}

}  // namespace

// Formats count from 1 and the table from 0: format 2 reads entry 1 and gives "txt". The range
// test comes first, so 0 or 9 never index the table.
std::string CTranscriptSaveAsDlg::DefaultExtension(int format) {
    return format >= 1 && format <= kFormatCount ? kFormats[format - 1].extension : "";
}

std::string CTranscriptSaveAsDlg::FormatName(int format) {
    return format >= 1 && format <= kFormatCount ? kFormats[format - 1].name : "";
}

// DefaultExtension runs before the base class is built, which works because it is static and uses
// no member. Format 2 proposes "txt", selects the second type and titles the dialog "Save As
// ASCII".
CTranscriptSaveAsDlg::CTranscriptSaveAsDlg(int format, const std::string& fileName, ui::Window* parent)
    : ui::FileDialog(false, DefaultExtension(format), fileName,
                     ui::ofn::kOverwritePrompt | ui::ofn::kHideReadOnly | ui::ofn::kPathMustExist, kFilter,
                     parent),
      m_nFormat(format),
      m_strFileName(fileName),
      m_strTitle("Save As " + FormatName(format)) {
    RegisterDisplayResources();
    setTitle(m_strTitle);
    setFilterIndex(format);
    setTemplate(IDD_SAVE_TX_AS_PANEL);
    // Clicking one of these two boxes changes which controls are enabled but no values, so the
    // handlers skip RefreshPanel, which would overwrite the user's other choices.
    onCommand(kZeroPad, [this] { EnableDependent(); });
    onCommand(kTimestamps, [this] { EnableDependent(); });
    onNotify(kStyleList, ui::notify::kSelChange, [this] { RefreshPanel(filterIndex() == kAsciiFormat); });
}

bool CTranscriptSaveAsDlg::onInitDialog() {
    const bool result = ui::FileDialog::onInitDialog();
    ui::Dialog* p = panel();
    // Without a panel there is nothing to fill, and the base class's result is passed on
    // unchanged.
    if (p == nullptr) return result;
    // Loaded before the preset and the record are read below, so the panel starts from the stored
    // values.
    m_settings.Load();
    auto styles = p->item<ui::ListControl>(kStyleList);
    for (const SSaveTXAsRecord& style : SaveTXAsStyles()) styles.addString(style.m_strName);
    // The custom entry has to come last, because RefreshPanel recognises it by the position
    // kSaveTXAsStyleCount - 1.
    styles.addString(kSaveTXAsCustomName);
    styles.setCurSel(SaveTXAsPreset());
    auto placement = p->item<ui::ListControl>(kPlacementList);
    // A string that cannot be loaded becomes an empty entry; skipping it would shift the later
    // entries away from the positions kept in m_nPageLocation.
    for (int i = 0; i < 4; ++i) placement.addString(ui::res::loadString(kPlacementStrings + i).value_or(""));
    auto side = p->item<ui::ListControl>(kTimestampSide);
    side.addString("On left");
    side.addString("On right");
    auto digits = p->item<ui::ListControl>(kDigitsList);
    digits.addString("4");
    digits.addString("5");
    auto margin = p->item<ui::ListControl>(kMarginList);
    // Margins start at 0, so position and value are equal. The leader list below starts at 3, so a
    // leader of 5 sits at position 2.
    for (int i = 0; i <= 15; ++i) margin.addString(std::to_string(i));
    auto leader = p->item<ui::ListControl>(kLeaderList);
    for (int i = 3; i <= 6; ++i) leader.addString(std::to_string(i));
    RefreshPanel(filterIndex() == kAsciiFormat);
    EnableStyleList(m_nFormat == kAsciiFormat);
    return result;
}

void CTranscriptSaveAsDlg::EnableStyleList(bool enable) {
    if (ui::Dialog* p = panel()) {
        p->control(kStyleList).enable(enable);
        p->control(kStyleLabel).enable(enable);
    }
}

// Fills the controls from the chosen style, or from the shared record for the custom entry and for
// a selection outside the style table. The values never come from the panel itself, so a call
// replaces whatever the controls showed.
void CTranscriptSaveAsDlg::RefreshPanel(bool ascii) {
    ui::Dialog* p = panel();
    if (p == nullptr) return;
    const int selected = p->item<ui::ListControl>(kStyleList).curSel();
    const bool custom = selected == kSaveTXAsStyleCount - 1;
    const SSaveTXAsRecord& values =
        custom || selected < 0 || selected >= static_cast<int>(SaveTXAsStyles().size())
            ? SaveTXAsRecord()
            : SaveTXAsStyles()[static_cast<std::size_t>(selected)];
    p->item<ui::Button>(kDoubleSpace).setCheck(values.m_nDoubleSpace != 0 ? 1 : 0);
    p->item<ui::Button>(kPageBreak).setCheck(values.m_nPageBreak != 0 ? 1 : 0);
    p->item<ui::Button>(kTimestamps).setCheck(values.m_nTimestamps != 0 ? 1 : 0);
    p->item<ui::Button>(kForceNums).setCheck(values.m_nForceNums != 0 ? 1 : 0);
    p->item<ui::Button>(kHdrFtr).setCheck(values.m_nHdrFtr != 0 ? 1 : 0);
    p->item<ui::Button>(kZeroPad).setCheck(values.m_nZeroPad != 0 ? 1 : 0);
    p->item<ui::ListControl>(kTimestampSide).setCurSel(values.m_nTimestampLeft != 0 ? 0 : 1);
    p->item<ui::ListControl>(kMarginList).setCurSel(values.m_nLeftMargin);
    p->item<ui::ListControl>(kLeaderList).setCurSel(values.m_nTextLeader - 3);
    p->item<ui::ListControl>(kDigitsList).setCurSel(values.m_nZeroPadSize - 4);
    p->item<ui::ListControl>(kPlacementList).setCurSel(values.m_nPageLocation);
    const bool enable = custom && ascii;
    // Gives the whole group one state first; EnableDependent then turns off the controls whose
    // check box is clear, so it has to run after this loop.
    for (int id : kOptionControls) p->control(id).enable(enable);
    if (enable) EnableDependent();
}

// The digits need "Zero padded" checked, the timestamp side needs "Timestamps:" checked.
void CTranscriptSaveAsDlg::EnableDependent() {
    ui::Dialog* p = panel();
    if (p == nullptr) return;
    // The box's own enabled state tells whether the panel accepts input, so a checked box in a
    // preset style does not enable the digits list.
    const bool options = p->control(kZeroPad).isEnabled();
    const bool zeroPad = options && checked(*p, kZeroPad) != 0;
    p->control(kDigitsLabel).enable(zeroPad);
    p->control(kDigitsList).enable(zeroPad);
    p->control(kTimestampSide).enable(p->control(kTimestamps).isEnabled() && checked(*p, kTimestamps) != 0);
}

void CTranscriptSaveAsDlg::onTypeChange(int index) {
    const bool ascii = index == kAsciiFormat;
    RefreshPanel(ascii);
    EnableStyleList(ascii);
    m_nFormat = index;
    // The typed name follows the type: its extension becomes the new type's.
    setTypedExtension(DefaultExtension(index));
}

void CTranscriptSaveAsDlg::onClosing() {
    ui::Dialog* p = panel();
    if (p == nullptr) return;
    // A reference to the shared record, so the assignments below change the values RefreshPanel
    // shows for the custom style.
    SSaveTXAsRecord& r = SaveTXAsRecord();
    SaveTXAsPreset() = p->item<ui::ListControl>(kStyleList).curSel();
    r.m_nDoubleSpace = checked(*p, kDoubleSpace);
    r.m_nPageBreak = checked(*p, kPageBreak);
    r.m_nTimestamps = checked(*p, kTimestamps);
    r.m_nForceNums = checked(*p, kForceNums);
    r.m_nHdrFtr = checked(*p, kHdrFtr);
    r.m_nZeroPad = checked(*p, kZeroPad);
    // Reverses the offsets of RefreshPanel: position 1 is stored as 5 digits, and below, leader
    // position 2 is stored as 5.
    r.m_nZeroPadSize = p->item<ui::ListControl>(kDigitsList).curSel() + 4;
    r.m_nPageLocation = p->item<ui::ListControl>(kPlacementList).curSel();
    r.m_nTimestampLeft = p->item<ui::ListControl>(kTimestampSide).curSel() == 0 ? 1 : 0;
    r.m_nLeftMargin = p->item<ui::ListControl>(kMarginList).curSel();
    r.m_nTextLeader = p->item<ui::ListControl>(kLeaderList).curSel() + 3;
    r.m_strDefaultPath = m_strDefaultFolder;
    m_settings.Save();
}
