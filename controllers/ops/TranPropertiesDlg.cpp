/*
 * Shows the properties of one transcript in a dialog built from an in-code template. onInitDialog
 * fills the controls from the transcript summary and the aux data, leaving the date and the
 * signature to FillDate and FillSignature. It then lets ComposeTitle work out a title from the
 * filled controls, and last switches to the read-only layout if asked. That order matters, because
 * ComposeTitle reads the controls and not the stored data.
 */
#include "controllers/ops/TranPropertiesDlg.h"

#include <cstdio>

#include "bundle/model/OleDateTime.h"
#include "controllers/core/SignatureDlg.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/DateEdit.h"
#include "shell/kit/controls/ReadOnlyDialog.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;

namespace {

// The type list in its order, and the type numbers each entry stands for.
constexpr const char* kTypes[] = {"Fact Witness", "Expert", "Court Transcript", "Other"};
// Row numbers in the type list; they must match the order of kTypes, as ComposeTitle compares them
// with the current selection.
constexpr int kFactWitness = 0;
constexpr int kExpert = 1;
constexpr int kCourtTranscript = 2;
constexpr int kOther = 3;

// Stored type numbers do not follow the row order: 3 gives row 1 (Expert), 4 gives row 3 (Other).
// A number without a case of its own is shown as Fact Witness.
int typeRow(int type) {
    switch (type) {
        case 2:
            return kCourtTranscript;
        case 3:
            return kExpert;
        case 4:
            return kOther;
        default:
            return kFactWitness;
    }
}

// OK and the hidden Close button share one position and size, so the read-only layout can swap one
// for the other. The signature texts start empty and are filled by FillSignature.
ui::DialogTemplate propertiesDialog() {
    using ui::ControlKind;
    namespace st = ui::style;
    const std::uint32_t list = st::kComboDropDownList | st::kTabStop;
    const std::uint32_t edit = st::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Transcript Properties";
    t.width = 300;
    t.height = 238;
    t.controls = {
        {-1, ControlKind::Static, "&Type:", 7, 9, 40, 8},
        {CTranPropertiesDlg::kType, ControlKind::ComboBox, "", 50, 7, 90, 80, list},
        {-1, ControlKind::Static, "&Status:", 150, 9, 30, 8},
        {CTranPropertiesDlg::kStatus, ControlKind::ComboBox, "", 183, 7, 55, 60, list},
        {-1, ControlKind::Static, "&Last:", 7, 28, 40, 8},
        {CTranPropertiesDlg::kLastName, ControlKind::Edit, "", 50, 26, 90, 12, edit},
        {-1, ControlKind::Static, "Fir&st:", 150, 28, 30, 8},
        {CTranPropertiesDlg::kFirstName, ControlKind::Edit, "", 183, 26, 55, 12, edit},
        {-1, ControlKind::Static, "&Vol:", 7, 46, 40, 8},
        {CTranPropertiesDlg::kVolume, ControlKind::Edit, "", 50, 44, 40, 12, edit},
        {-1, ControlKind::Static, "Da&te:", 150, 46, 30, 8},
        {CTranPropertiesDlg::kDate, ControlKind::DateTime, "", 183, 44, 70, 12, edit},
        {-1, ControlKind::Static, "T&itle:", 7, 64, 40, 8},
        {CTranPropertiesDlg::kTitle, ControlKind::Edit, "", 50, 62, 188, 12, edit},
        {-1, ControlKind::Static, "Ta&king attorney:", 7, 82, 42, 16},
        {CTranPropertiesDlg::kAttorney, ControlKind::Edit, "", 50, 80, 90, 12, edit},
        {-1, ControlKind::Static, "For:", 150, 82, 30, 8},
        {CTranPropertiesDlg::kParty, ControlKind::ComboBox, "", 183, 80, 55, 60, list},
        {-1, ControlKind::Static, "&Comment:", 7, 102, 40, 8},
        {CTranPropertiesDlg::kComment, ControlKind::Edit, "", 50, 100, 188, 60, edit | st::kEditMultiLine},
        {CTranPropertiesDlg::kSignedLabel, ControlKind::Static, "", 50, 168, 188, 8},
        {CTranPropertiesDlg::kSignedBy, ControlKind::Static, "", 50, 180, 188, 8},
        {CTranPropertiesDlg::kSignature, ControlKind::Button, "Signature...", 50, 194, 60, 14, st::kTabStop},
        {ui::IDOK, ControlKind::Button, "OK", 245, 7, 48, 14, st::kDefaultButton | st::kTabStop},
        {ui::IDCANCEL, ControlKind::Button, "Cancel", 245, 24, 48, 14, st::kTabStop},
        {CTranPropertiesDlg::kClose, ControlKind::Button, "Close", 245, 7, 48, 14,
         st::kHidden | st::kTabStop},
    };
    return t;
}

}  // namespace

// The summary is copied into m_info, while the aux data is held by reference and read again when
// the dialog opens.
CTranPropertiesDlg::CTranPropertiesDlg(const CContentId& id, const CPubTranscriptInfo& info,
                                       const CTXAuxData& aux, bool readOnly, ui::Window* parent)
    : ui::Dialog(propertiesDialog(), parent),
      m_contentId(id),
      m_info(info),
      m_aux(aux),
      m_bReadOnly(readOnly) {
    onCommand(kSignature, [this] { OnSignature(); });
    // Close ends the dialog with the same result as Cancel, so a caller cannot tell the two apart.
    onCommand(kClose, [this] { endDialog(ui::IDCANCEL); });
    onCommand(kSysContextHelp, [] { ShowHelpTopic(kHelpTopic); });
}

// F1 is used up here and opens the same topic as the context-help command; other keys go to the
// base class.
bool CTranPropertiesDlg::onKeyDown(int virtualKey) {
    if (virtualKey != ui::vk::kF1) return ui::Dialog::onKeyDown(virtualKey);
    ShowHelpTopic(kHelpTopic);
    return true;
}

// With last name "Smith", first name "Ann" and volume "2", a witness type gives "Smith, Ann - Vol.
// 2" and a court transcript gives "Smith - Vol. 2". With only the volume filled the result is
// "Vol. 2", without the dash.
std::string CTranPropertiesDlg::ComposeTitle() const {
    const std::string last = itemText(kLastName);
    const std::string first = itemText(kFirstName);
    const std::string volume = itemText(kVolume);
    const int type = item<ui::ListControl>(kType).curSel();
    std::string title = last;
    if (type != kCourtTranscript && type != kOther && !first.empty()) title += ", " + first;
    if (!volume.empty()) {
        if (!title.empty()) title += " - ";
        title += "Vol. " + volume;
    }
    return title;
}

bool CTranPropertiesDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    const std::pair<int, int> limits[] = {{kLastName, 60}, {kFirstName, 60}, {kVolume, 30},
                                          {kTitle, 180},   {kAttorney, 60},  {kComment, 1023}};
    for (const auto& [id, limit] : limits) item<ui::Edit>(id).setLimitText(limit);
    setItemText(kLastName, m_aux.m_strWitnessLast);
    setItemText(kFirstName, m_aux.m_strWitnessFirst);
    setItemText(kVolume, m_info.GetVolume());
    setItemText(kAttorney, m_info.GetTakingAttorney());
    setItemText(kTitle, m_info.GetTitle());
    setItemText(kComment, m_info.GetComment());

    FillDate();

    ui::ListControl party = item<ui::ListControl>(kParty);
    party.addString("Plaintiff");
    party.addString("Defendant");
    // The stored words are "plaintiff" and "defense", compared without regard to case; the second
    // differs from the "Defendant" shown in the list. Other values, the empty one included, leave
    // no row selected.
    if (plat::text::equalNoCase(m_info.GetParty(), "plaintiff"))
        party.setCurSel(0);
    else if (plat::text::equalNoCase(m_info.GetParty(), "defense"))
        party.setCurSel(1);
    else
        party.setCurSel(-1);

    ui::ListControl status = item<ui::ListControl>(kStatus);
    status.addString("Draft");
    status.addString("Final");
    status.setCurSel(m_info.m_bDraft ? 0 : 1);

    ui::ListControl type = item<ui::ListControl>(kType);
    for (const char* name : kTypes) type.addString(name);
    // Has to be set before ComposeTitle runs below, since the selected row decides whether the
    // first name goes into the title.
    type.setCurSel(typeRow(m_info.m_nType));

    FillSignature();

    // A title that differs from what the fields give was entered by hand and stays.
    const std::string automatic = ComposeTitle();
    if (m_info.GetTitle().empty() || automatic == m_info.GetTitle()) setItemText(kTitle, automatic);

    if (m_bReadOnly) {
        // The general read-only pass comes first, and the buttons get their own state after it:
        // the signature of a signed transcript can still be opened, and Close takes the place of
        // OK and Cancel.
        MakeDialogReadOnly(*this);
        control(kSignature).enable(m_info.m_bSigned);
        control(ui::IDOK).show(false);
        control(ui::IDCANCEL).show(false);
        control(kClose).show(true);
        control(kClose).enable(true);
    }
    return true;
}

// Tries three sources in turn and stops at the first that is valid and that the control accepts:
// the packed date, the full date, then today.
void CTranPropertiesDlg::FillDate() {
    ui::DateEdit date = item<ui::DateEdit>(kDate);
    date.setFormat(kDateFormat);
    // The year is in the upper 16 bits, the month in the next 8 and the day in the lowest 8:
    // 0x07E80315 is year 2024, month 3, day 21.
    const std::uint32_t packed = m_info.m_dwDate;
    const ui::DateEdit::Date fromPacked{static_cast<int>(packed >> 16),
                                        static_cast<int>((packed >> 8) & 0xFF),
                                        static_cast<int>(packed & 0xFF)};
    if (OleDateTime::FromFields(fromPacked.year, fromPacked.month, fromPacked.day, 0, 0, 0).IsValid() &&
        date.setDate(fromPacked))
        return;
    const OleDateTime& full = m_info.m_fullDate;
    if (full.IsValid() && date.setDate({full.GetYear(), full.GetMonth(), full.GetDay()})) return;
    const OleDateTime now = OleDateTime::Now();
    date.setDate({now.GetYear(), now.GetMonth(), now.GetDay()});
}

void CTranPropertiesDlg::FillSignature() {
    const bool isSigned = m_info.m_bSigned;
    if (isSigned) {
        // Only the first signature is shown, and it is read only when the summary says the
        // transcript is signed.
        const SScxSignature& first = m_aux.m_signatures[0];
        const std::string when = OleDateTime(first.m_dtNotarized, OleDateTime::valid).Format("%b %d, %Y");
        char text[512];
        // The buffer bounds the line to 511 characters; a longer signer name is cut, and the date
        // after it may be lost.
        std::snprintf(text, sizeof text, "%s on %s", first.m_strSignedBy.c_str(), when.c_str());
        setItemText(kSignedBy, text);
        setItemText(kSignedLabel, kSignedText);
    } else {
        setItemText(kSignedLabel, kUnsignedText);
    }
    // An unsigned transcript has no signature to open, so the button is disabled.
    control(kSignature).enable(isSigned);
}

// The dialog runs modally on top of this one, and its result is not used.
void CTranPropertiesDlg::OnSignature() {
    CSignatureDlg dialog(m_contentId, "", 0, this);
    dialog.doModal();
}
