/*
 * Shows and stores the case, witness, date and title data of the first import record. onInitDialog
 * attaches and anchors the boxes, OnNextEntry fills them from the aux data, and OnNextExit checks
 * them and writes them back. In between, handlers keep linked boxes in step: two parties make a
 * case name, a case name splits back into parties, and the witness or case name plus the volume
 * make the title. The typed flags protect what the user entered, and the splitting and busy flags
 * keep these updates from setting each other off.
 */
#include "importlib/wizard/variants/TXPropsPage.h"

#include <cctype>
#include <filesystem>
#include <string>

#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/WizardResources.h"
#include "importlib/wizard/variants/ThemeComboBox.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/DateEdit.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/controls/HistoryComboBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

namespace {

using P = CTXPropsPage;
constexpr int kHistoryEntries = 20;
// Limits in bytes, used both for the edit boxes and, through cut, for the values stored on exit.
constexpr std::size_t kNameRoom = 127, kLongRoom = 255;

ui::DialogTemplate propsPageTemplate() {
    const std::uint32_t combo = ui::style::kComboDropDown | ui::style::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Transcript Properties";
    t.width = 317;
    t.height = 170;
    t.controls = {
        {P::kIdFact, ControlKind::RadioButton, "Fact &witness", 7, 4, 70, 10,
         ui::style::kGroup | ui::style::kTabStop},
        {P::kIdExpert, ControlKind::RadioButton, "E&xpert", 85, 4, 70, 10},
        {P::kIdCourt, ControlKind::RadioButton, "Co&urt transcript", 160, 4, 75, 10},
        {P::kIdOther, ControlKind::RadioButton, "Othe&r", 245, 4, 60, 10},
        {6909, ControlKind::Static, "", 7, 17, 303, 1},
        {-1, ControlKind::Static, "&Last:", 7, 24, 30, 8},
        {P::kIdLastName, ControlKind::ComboBox, "", 40, 22, 110, 80, combo},
        {6898, ControlKind::Static, "F&irst:", 160, 24, 30, 8},
        {P::kIdFirstName, ControlKind::ComboBox, "", 195, 22, 115, 80, combo},
        {-1, ControlKind::Static, "&Date:", 7, 42, 30, 8},
        {P::kIdDate, ControlKind::DateTime, "", 40, 40, 110, 14, ui::style::kTabStop},
        {P::kIdTimeCheck, ControlKind::CheckBox, "T&ime:", 160, 42, 32, 10, ui::style::kTabStop},
        {P::kIdTime, ControlKind::DateTime, "", 195, 40, 115, 14, ui::style::kTabStop},
        {-1, ControlKind::Static, "R&eporter:", 7, 60, 32, 8},
        {P::kIdReporter, ControlKind::ComboBox, "", 40, 58, 110, 80, combo},
        {6899, ControlKind::Static, "&Vol.:", 160, 60, 20, 8},
        {P::kIdVolume, ControlKind::Edit, "", 180, 58, 30, 14, ui::style::kTabStop},
        {6900, ControlKind::Static, "&Job:", 215, 60, 18, 8},
        {P::kIdJob, ControlKind::Edit, "", 235, 58, 75, 14, ui::style::kTabStop},
        {6910, ControlKind::Static, "", 7, 76, 303, 1},
        {-1, ControlKind::Static, "&Plaintiff:", 7, 84, 32, 8},
        {P::kIdPlaintiff, ControlKind::ComboBox, "", 40, 82, 110, 80, combo},
        {6901, ControlKind::Static, "D&ef:", 160, 84, 30, 8},
        {P::kIdDefendant, ControlKind::ComboBox, "", 195, 82, 115, 80, combo},
        {-1, ControlKind::Static, "&Case:", 7, 102, 32, 8},
        {P::kIdCaseName, ControlKind::ComboBox, "", 40, 100, 110, 80, combo},
        {6902, ControlKind::Static, "Nu&m:", 160, 102, 30, 8},
        {P::kIdCaseNumber, ControlKind::ComboBox, "", 195, 100, 115, 80, combo},
        {6911, ControlKind::Static, "", 7, 118, 303, 1},
        {-1, ControlKind::Static, "&Title:", 7, 128, 32, 8},
        {P::kIdTitle, ControlKind::Edit, "", 40, 126, 270, 14, ui::style::kTabStop},
    };
    return t;
}

// Registers the dialog template once per process: the static's initializer runs on the first call,
// and later calls find it done.
void EnsurePropsPageResources() {
    static const bool done = [] {
        EnsureImporaResources();
        ui::res::addDialog(P::kTemplate, propsPageTemplate());
        return true;
    }();
    (void)done;
}

// Folds byte by byte, so the result has the same length and a position found in it also fits the
// unfolded text; SplitCaseName relies on that. The cast to unsigned char is needed because tolower
// is undefined for negative char values.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string cut(std::string text, std::size_t room) {
    if (text.size() > room) text.resize(room);
    return text;
}

// Types 1 (fact witness) and 3 (expert) are about a person, so they use the name boxes; 2 (court)
// and 4 (other) go by the case name. CheckedType gives these numbers.
bool isWitnessType(int type) {
    return type == 1 || type == 3;
}

// Selects the value in the box, adding it to the drop-down list when missing; nothing for
// an empty value.
void selectHistoryItem(CHistoryComboBoxEx& box, const std::string& value) {
    if (value.empty()) return;
    ui::ComboBox& combo = box.Combo();
    int index = combo.findStringExact(value);
    if (index < 0) index = combo.addString(value);
    combo.setCurSel(index);
    combo.setText(value);
}

}  // namespace

// The comma operator registers the template before the base constructor receives its id.
CTXPropsPage::CTXPropsPage() : CTXWizPage((EnsurePropsPageResources(), kTemplate), false) {
    SetPageId(CPageTypes::ePropsPage);
    m_cbDefendant = std::make_unique<CHistoryComboBoxEx>("Defendant", kHistoryEntries, 127, this);
    m_cbPlaintiff = std::make_unique<CHistoryComboBoxEx>("Plaintiff", kHistoryEntries, 127, this);
    m_cbCaseNumber = std::make_unique<CHistoryComboBoxEx>("CaseNum", kHistoryEntries, 32, this);
    m_cbCaseName = std::make_unique<CHistoryComboBoxEx>("CaseName", kHistoryEntries, 255, this);
    m_cbReporter = std::make_unique<CHistoryComboBoxEx>("Reporter", kHistoryEntries, 127, this);
    m_cbLastName = std::make_unique<CHistoryComboBoxEx>("LastName", kHistoryEntries, 127, this);
    m_cbFirstName = std::make_unique<CHistoryComboBoxEx>("FirstName", kHistoryEntries, 127, this);

    for (const int id : {kIdFact, kIdExpert, kIdCourt, kIdOther}) onCommand(id, [this] { OnTypeClicked(); });
    onCommand(kIdTimeCheck,
              [this] { control(kIdTime).enable(ui::Button(control(kIdTimeCheck)).checked() != 0); });
    for (const int id : {kIdLastName, kIdFirstName})
        for (const int code : {ui::notify::kComboEditChange, ui::notify::kComboKillFocus})
            onNotify(id, code, [this] {
                // The case name comes first because ComposeTitle may read it for the types without
                // a witness.
                ComposeCaseName();
                ComposeTitle();
            });
    // A title typed by the user switches composing off. Emptying the box and leaving it, handled
    // below, switches it on again and fills in a composed title at once.
    onNotify(kIdTitle, ui::notify::kEditChange, [this] { m_bTitleTyped = 1; });
    onNotify(kIdTitle, ui::notify::kEditKillFocus, [this] {
        if (control(kIdTitle).text().empty()) {
            m_bTitleTyped = 0;
            ComposeTitle();
        }
    });
    onNotify(kIdVolume, ui::notify::kEditChange, [this] { ComposeTitle(); });
    onNotify(kIdDate, ui::notify::kDateTimeChange, [this] { ComposeTitle(); });
    onNotify(kIdPlaintiff, ui::notify::kComboKillFocus, [this] { OnPartyChanged(true, true); });
    onNotify(kIdPlaintiff, ui::notify::kSelChange, [this] { OnPartyChanged(true, false); });
    onNotify(kIdDefendant, ui::notify::kComboKillFocus, [this] { OnPartyChanged(false, true); });
    onNotify(kIdDefendant, ui::notify::kSelChange, [this] { OnPartyChanged(false, false); });
    onNotify(kIdCaseName, ui::notify::kComboEditChange, [this] {
        // From here on ComposeCaseName leaves the case name alone, while the title still follows
        // it. The parties are only split off when the box loses the focus or a list entry is
        // chosen.
        m_bCaseTyped = 1;
        ComposeTitle();
    });
    onNotify(kIdCaseName, ui::notify::kComboKillFocus, [this] {
        if (!control(kIdCaseName).text().empty()) SplitCaseName();
    });
    onNotify(kIdCaseName, ui::notify::kSelChange, [this] { SplitCaseName(); });
}

CTXPropsPage::~CTXPropsPage() = default;

// Returns a pointer into the wizard's vector, or null without a wizard or records. It is invalid
// once the vector reallocates, so the methods here fetch it anew instead of keeping it.
CTxImportData* CTXPropsPage::FirstRecord() {
    CTXImportWizard* wizard = Wizard();
    return wizard != nullptr && !wizard->m_ImportData.empty() ? &wizard->m_ImportData.front() : nullptr;
}

int CTXPropsPage::GetNextPageId() {
    CTXImportWizard* wizard = Wizard();
    // With fewer than two records the security page comes next if the wizard has one, else there
    // is no next page id (-1). Two or more records go straight to the summary.
    if (wizard != nullptr && wizard->m_ImportData.size() < 2)
        return wizard->FindPage(CPageTypes::eSecurityPage) ? CPageTypes::eSecurityPage : -1;
    return CPageTypes::eSummaryPage;
}

int CTXPropsPage::GetPrevPageId() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return CPageTypes::eOpenPage;
    const int type = wizard->m_nImportFileType;
    // Only import types 5, 7 and 8 go back to a length page, and the repaginate option picks which
    // of the two; the others return to the open page.
    if (type != 5 && type != 7 && type != 8) return CPageTypes::eOpenPage;
    return wizard->Options().m_bRepaginate != 0 ? CPageTypes::eLengthPage2 : CPageTypes::eLengthPage;
}

// Returns the number stored as m_dwTxType. With no button checked it falls through to 4, just as
// for "Other".
int CTXPropsPage::CheckedType() {
    if (ui::Button(control(kIdFact)).checked() != 0) return 1;
    if (ui::Button(control(kIdCourt)).checked() != 0) return 2;
    if (ui::Button(control(kIdExpert)).checked() != 0) return 3;
    return 4;
}

void CTXPropsPage::OnTypeClicked() {
    if (!control(kIdVolume).isValid()) return;
    UpdateEnabling();
    ComposeTitle();
}

void CTXPropsPage::OnPartyChanged(bool plaintiff, bool focusLost) {
    // SplitCaseName and the filling in OnNextEntry set these flags while they change the party
    // boxes; without this test their own changes would count as the user's choice.
    if (plaintiff ? m_bSplittingPlaintiff : m_bSplittingDefendant) return;
    if (focusLost) {
        CTxImportData* record = FirstRecord();
        const std::string text = control(plaintiff ? kIdPlaintiff : kIdDefendant).text();
        if (record == nullptr) return;
        CTXAuxData& aux = record->GetAuxData();
        // Leaving the box with the text the record already holds is no change, so merely tabbing
        // through does not mark the party as typed. A list selection skips this comparison and
        // counts as a choice in any case.
        if (text == (plaintiff ? aux.m_strPlaintiff : aux.m_strDefendant)) return;
    }
    (plaintiff ? m_bPlaintiffTyped : m_bDefendantTyped) = 1;
    ComposeCaseName();
    ComposeTitle();
}

bool CTXPropsPage::onInitDialog() {
    CTXWizPage::onInitDialog();
    const std::pair<CHistoryComboBoxEx*, int> boxes[] = {
        {m_cbDefendant.get(), kIdDefendant},   {m_cbPlaintiff.get(), kIdPlaintiff},
        {m_cbCaseNumber.get(), kIdCaseNumber}, {m_cbCaseName.get(), kIdCaseName},
        {m_cbReporter.get(), kIdReporter},     {m_cbLastName.get(), kIdLastName},
        {m_cbFirstName.get(), kIdFirstName},
    };
    // Each history box must be bound to its control before its Combo() is used, which OnNextEntry
    // and the compose and split methods do.
    for (const auto& [box, id] : boxes) box->Attach(ui::ComboBox(control(id)));
    ui::DateEdit(control(kIdTime)).setFormat("h:mm tt");
    // Resizing: the type buttons spread over the width, the left column stretches to the
    // middle, the right column's labels move with it and its boxes stretch from it to the right.
    ui::ControlAnchors& anchors = Anchors();
    const ui::AnchorPoint middle{0.5, 0}, third{0.33, 0}, twoThirds{0.67, 0};
    anchors.setAnchor(kIdExpert, third, third);
    anchors.setAnchor(kIdCourt, twoThirds, twoThirds);
    anchors.setAnchor(kIdOther, ui::kAnchorTopRight, ui::kAnchorTopRight);
    for (const int id : {6909, 6910, 6911, static_cast<int>(kIdTitle)})
        anchors.setAnchor(id, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    for (const int id : {kIdLastName, kIdDate, kIdReporter, kIdPlaintiff, kIdCaseName})
        anchors.setAnchor(id, ui::kAnchorTopLeft, middle);
    for (const int id :
         {6898, 6899, 6900, 6901, 6902, static_cast<int>(kIdTimeCheck), static_cast<int>(kIdVolume)})
        anchors.setAnchor(id, middle, middle);
    for (const int id : {kIdFirstName, kIdTime, kIdJob, kIdDefendant, kIdCaseNumber})
        anchors.setAnchor(id, middle, ui::kAnchorTopRight);
    CTxImportData* record = FirstRecord();
    if (record == nullptr) return false;
    CTXAuxData& aux = record->GetAuxData();
    // Maps the stored type to its button. A type outside 1 to 4 checks none, and CheckedType then
    // reports 4.
    const int radio = aux.m_dwTxType == 1   ? kIdFact
                      : aux.m_dwTxType == 2 ? kIdCourt
                      : aux.m_dwTxType == 3 ? kIdExpert
                      : aux.m_dwTxType == 4 ? kIdOther
                                            : 0;
    if (radio != 0) ui::Button(control(radio)).setCheck(1);
    OnTypeClicked();
    ui::Edit(control(kIdTitle)).setLimitText(static_cast<int>(kLongRoom));
    ui::Edit(control(kIdVolume)).setLimitText(static_cast<int>(kNameRoom));
    // With 0 here, the next OnNextEntry treats a record that has a date as newly loaded and sets
    // up its default names.
    m_nLoadedDate = 0;
    if (!aux.m_strVolume.empty()) control(kIdVolume).setText(aux.m_strVolume);
    control(kIdJob).setText(aux.m_strJobNumber);
    control(kIdCaseName).setFocus();
    return false;
}

bool CTXPropsPage::OnNextEntry() {
    EnableBack(true);
    EnableNext(true);
    CTXImportWizard* wizard = Wizard();
    CTxImportData* record = FirstRecord();
    if (wizard == nullptr || record == nullptr) return true;
    CTXAuxData& aux = record->GetAuxData();

    const std::pair<CHistoryComboBoxEx*, const std::string*> boxes[] = {
        {m_cbLastName.get(), &aux.m_strWitnessLast},  {m_cbFirstName.get(), &aux.m_strWitnessFirst},
        {m_cbCaseName.get(), &aux.m_strCaseName},     {m_cbReporter.get(), &aux.m_strReporter},
        {m_cbCaseNumber.get(), &aux.m_strCaseNumber}, {m_cbPlaintiff.get(), &aux.m_strPlaintiff},
        {m_cbDefendant.get(), &aux.m_strDefendant},
    };
    // Filling the party boxes must not look like user input, so OnPartyChanged is held off until
    // the loop is done.
    m_bSplittingPlaintiff = m_bSplittingDefendant = 1;
    for (const auto& [box, value] : boxes) {
        box->Combo().resetContent();
        box->LoadHistory();
        selectHistoryItem(*box, *value);
    }
    m_bSplittingPlaintiff = m_bSplittingDefendant = 0;
    control(kIdVolume).setText(aux.m_strVolume);

    // A date of 0 shows as no date, so that it is stored as 0 again unless the user sets one.
    ui::DateEdit date(control(kIdDate));
    auto showDate = [&] {
        // The date is packed as year, month and day in the high 16, next 8 and low 8 bits. 15
        // March 2024 is 0x07E8030F: the shift by 16 gives 2024, the middle byte 3 and the low byte
        // 15. A value the control refuses shows as no date.
        const std::uint32_t packed = aux.m_dwTxDate;
        if (packed == 0 ||
            !date.setDate({static_cast<int>(packed >> 16), static_cast<int>((packed >> 8) & 0xFF),
                           static_cast<int>(packed & 0xFF)}))
            date.setNone();
    };
    showDate();
    // 0xFFFF means no time. Otherwise the high byte is the hour and the low byte the minute, so
    // 0x0E1E is 14:30. The box is ticked on entry only for import type 1.
    const bool hasTime = aux.m_wTxCode != 0xFFFF;
    ui::Button(control(kIdTimeCheck)).setCheck(wizard->m_nImportFileType == 1 && hasTime ? 1 : 0);
    ui::DateEdit time(control(kIdTime));
    // Without a usable time the control shows 9:00 as a starting value; it is stored only if the
    // check box is ticked.
    if (!hasTime || !time.setTime({aux.m_wTxCode >> 8, aux.m_wTxCode & 0xFF})) time.setTime({9, 0});
    time.enable(ui::Button(control(kIdTimeCheck)).checked() != 0);

    // A date other than the last one loaded resets the typed flags and offers names from the input
    // file again. Coming back with the same date keeps what the user typed protected.
    if (aux.m_dwTxDate != m_nLoadedDate) {
        m_bTitleTyped = m_bCaseTyped = m_bDefendantTyped = m_bPlaintiffTyped = 0;
        m_bSplittingPlaintiff = m_bSplittingDefendant = m_busyCase = 0;
        m_nLoadedDate = aux.m_dwTxDate;
        const std::string title = std::filesystem::path(wizard->m_strInputFile).stem().string();
        if (isWitnessType(CheckedType())) {
            if (control(kIdLastName).text().empty()) {
                // For a file "Smith, John.txt" the stem is "Smith, John" and the last name becomes
                // "Smith". Without a comma find returns npos, and substr then takes the whole
                // stem.
                control(kIdLastName).setText(title.substr(0, title.find(',')));
                control(kIdLastName).setFocus();
            }
        } else {
            control(kIdCaseName).setText(title);
            control(kIdCaseName).setFocus();
        }
        showDate();
        ComposeTitle();
        ComposeCaseName();
    }
    UpdateEnabling();
    return true;
}

// Names are open for the witness types, parties for all types but 4. Disabled boxes keep their
// text, so switching the type back brings it into use again; OnNextExit stores empty values for
// them instead.
void CTXPropsPage::UpdateEnabling() {
    if (!control(kIdLastName).isValid()) return;
    const int type = CheckedType();
    control(kIdFirstName).enable(isWitnessType(type));
    control(kIdLastName).enable(isWitnessType(type));
    control(kIdPlaintiff).enable(type != 4);
    control(kIdDefendant).enable(type != 4);
}

// Builds the title from the visible boxes unless the user typed one. A witness "Smith", "John"
// with volume "2" gives "Smith, John - Vol. 2"; the other types put the case name in front of the
// volume.
void CTXPropsPage::ComposeTitle() {
    if (m_bTitleTyped) return;
    std::string text;
    if (isWitnessType(CheckedType())) {
        text = control(kIdLastName).text();
        const std::string first = control(kIdFirstName).text();
        if (!first.empty()) text += ", " + first;
    } else {
        text = control(kIdCaseName).text();
    }
    const std::string volume = control(kIdVolume).text();
    if (!volume.empty()) text += " - Vol. " + volume;
    control(kIdTitle).setText(MakeFileNameSafe(text, false));
    // The title's change handler sets this flag and cannot tell setText from typing. Clearing it
    // afterwards keeps later changes flowing into the title.
    m_bTitleTyped = 0;
}

void CTXPropsPage::ComposeCaseName() {
    // m_busyCase is set here and in SplitCaseName, so a case name being split is not rebuilt from
    // half-updated parties.
    if (m_bCaseTyped || m_busyCase) return;
    m_busyCase = 1;
    const std::string plaintiff = control(kIdPlaintiff).text();
    const std::string defendant = control(kIdDefendant).text();
    // Both parties are needed; with one missing the case name stays as it is. "Jones" and "Brown"
    // give "Jones v. Brown", which is added to the list if not there yet.
    if (!plaintiff.empty() && !defendant.empty()) {
        const std::string caseName = plaintiff + " v. " + defendant;
        ui::ComboBox& combo = m_cbCaseName->Combo();
        int index = combo.findStringExact(caseName);
        if (index < 0) index = combo.addString(caseName);
        combo.setCurSel(index < 0 ? 0 : index);
        combo.setText(index < 0 ? combo.itemText(0) : caseName);
    }
    m_busyCase = 0;
}

void CTXPropsPage::SplitCaseName() {
    ui::ComboBox& combo = m_cbCaseName->Combo();
    const int selected = combo.curSel();
    // A chosen list entry is preferred to the edit text, because a combo box can report a new
    // selection before its edit text has changed.
    const std::string caseName = selected >= 0 ? combo.itemText(selected) : combo.text();
    m_busyCase = m_bSplittingPlaintiff = m_bSplittingDefendant = 1;
    const std::string folded = lower(caseName);
    std::string plaintiff, defendant;
    // The order of this list decides, not the position in the text: "A v. B vs. C" splits at " vs.
    // ". For "Doe V. Roe" the match " v. " is at 3, so the plaintiff is the first 3 bytes, "Doe",
    // and the defendant starts at 3 + 4 = 7, "Roe".
    for (const char* separator : {" vs. ", " vs ", " v. ", " v "}) {
        const std::size_t at = folded.find(separator);
        if (at == std::string::npos) continue;
        plaintiff = caseName.substr(0, at);
        defendant = caseName.substr(at + std::string(separator).size());
        break;
    }
    // For an empty or all-blank name find_last_not_of returns npos, and npos + 1 wraps to 0, so
    // the whole text is erased.
    plaintiff.erase(plaintiff.find_last_not_of(' ') + 1);
    defendant.erase(0, std::min(defendant.size(), defendant.find_first_not_of(' ')));
    const std::pair<CHistoryComboBoxEx*, std::pair<std::string*, unsigned char*>> parties[] = {
        {m_cbPlaintiff.get(), {&plaintiff, &m_bPlaintiffTyped}},
        {m_cbDefendant.get(), {&defendant, &m_bDefendantTyped}},
    };
    for (const auto& [box, value] : parties) {
        ui::ComboBox& party = box->Combo();
        // A name that was split off joins the party's list even when the user chose that party,
        // but then the box keeps its selection and text.
        const int index = value.first->empty() ? -1 : party.addString(*value.first);
        if (*value.second) continue;
        if (index >= 0) party.setCurSel(index);
        // A case name without a separator empties the parties the user did not choose.
        party.setText(*value.first);
    }
    m_busyCase = m_bSplittingPlaintiff = m_bSplittingDefendant = 0;
}

// Stores the boxes step by step and returns false, with the focus on the box to fill, when a
// required value is missing. The type, the histories and the fields written before a failed check
// are already stored by then.
bool CTXPropsPage::OnNextExit() {
    CTxImportData* record = FirstRecord();
    if (record == nullptr) return true;
    CTXAuxData& aux = record->GetAuxData();
    const int type = CheckedType();
    aux.m_dwTxType = static_cast<std::uint32_t>(type);
    WriteInt("TxType", type);

    for (CHistoryComboBoxEx* box :
         {m_cbDefendant.get(), m_cbPlaintiff.get(), m_cbCaseNumber.get(), m_cbCaseName.get(),
          m_cbReporter.get(), m_cbLastName.get(), m_cbFirstName.get()})
        box->SaveHistory();
    auto text = [this](int id, std::size_t room) { return cut(control(id).text(), room); };
    // Type 4 has no parties: UpdateEnabling disables their boxes, and text left in them must not
    // reach the record.
    aux.m_strPlaintiff = type == 4 ? std::string() : text(kIdPlaintiff, kNameRoom);
    aux.m_strDefendant = type == 4 ? std::string() : text(kIdDefendant, kNameRoom);
    aux.m_strReporter = text(kIdReporter, kNameRoom);
    aux.m_strCaseName = text(kIdCaseName, kLongRoom);
    aux.m_strCaseNumber = text(kIdCaseNumber, kNameRoom);
    aux.m_strWitnessLast = text(kIdLastName, kNameRoom);
    aux.m_strWitnessFirst = text(kIdFirstName, kNameRoom);

    if ((type == 2 || type == 4) && aux.m_strCaseName.empty()) {
        ui::messageBox("Please enter the case or matter name.", {}, plat::msgbox::MB_ICONINFORMATION);
        control(kIdCaseName).setFocus();
        return false;
    }
    if (isWitnessType(type)) {
        if (aux.m_strWitnessLast.empty()) {
            ui::messageBox("Please enter the witness' last name.", {}, plat::msgbox::MB_ICONINFORMATION);
            control(kIdLastName).setFocus();
            return false;
        }
        // The full name runs first name first, "John Smith", unlike the composed title, which
        // starts with the last name.
        aux.m_strWitness = aux.m_strWitnessFirst.empty() ? aux.m_strWitnessLast
                                                         : aux.m_strWitnessFirst + " " + aux.m_strWitnessLast;
    } else {
        // Names left in the disabled boxes from an earlier choice of type are dropped for court
        // and other transcripts.
        aux.m_strWitnessLast.clear();
        aux.m_strWitnessFirst.clear();
        aux.m_strWitness.clear();
    }

    aux.m_strVolume = text(kIdVolume, kNameRoom);
    WriteString("Volume", aux.m_strVolume.c_str());

    const std::string title = text(kIdTitle, kLongRoom);
    if (title.empty()) {
        ui::messageBox(
            "Please enter a title for this transcript.\r\nHint: Use the deponent name for a deposition "
            "transcript.",
            {}, plat::msgbox::MB_ICONINFORMATION);
        control(kIdTitle).setFocus();
        return false;
    }
    // A typed title goes through the same file name clean-up as a composed one, so the stored
    // title can differ from the text in the box.
    aux.m_strTxTitle = MakeFileNameSafe(title, false);

    const ui::DateEdit date(control(kIdDate));
    const ui::DateEdit::Date d = date.date();
    // The reverse of showDate in OnNextEntry: multiplying by 65536 and 256 puts year and month in
    // their bit fields, and no date becomes 0.
    aux.m_dwTxDate = date.isNone()
                         ? 0u
                         : static_cast<std::uint32_t>(d.year) * 65536u +
                               static_cast<std::uint32_t>(d.month) * 256u + static_cast<std::uint32_t>(d.day);
    if (ui::Button(control(kIdTimeCheck)).checked() != 0) {
        const ui::DateEdit::Time t = ui::DateEdit(control(kIdTime)).time();
        // Hour times 256 plus minute, so 14:30 is stored as 14 * 256 + 30 = 3614. An unticked box
        // stores 0xFFFF, which OnNextEntry reads as no time.
        aux.m_wTxCode = static_cast<std::uint16_t>(t.hour * 256 + t.minute);
    } else {
        aux.m_wTxCode = 0xFFFF;
    }
    aux.m_strJobNumber = text(kIdJob, kNameRoom);
    WriteString("JobNumber", aux.m_strJobNumber.c_str());
    return true;
}

void CTXPropsPage::ShowHelp() {
    ShowHelpTopic(2005);
}

}  // namespace impora
