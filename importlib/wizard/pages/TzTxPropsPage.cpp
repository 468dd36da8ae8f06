/*
 * Lets the user edit the properties of the transcript in the first import record. OnNextEntry
 * fills the controls from that record's aux data, and OnNextExit checks them and writes them back,
 * cut to fixed lengths. In between, the handlers set up in the constructor keep the title composed
 * from names and volume until the user types one. Two flags hold the handlers off while the page
 * writes to its own controls: m_bFilling for the title and m_bSettingStatus for the status. A name
 * chosen from the cache's lists is split over the last and first name boxes.
 */
#include "importlib/wizard/pages/TzTxPropsPage.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "devkit/VXLogger.h"
#include "importlib/api/PtfData.h"
#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/WizardResources.h"
#include "platform/text/CharClass.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/DateEdit.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/TXAuxData.h"
#include "wizardlib/framework/ComboBoxEditEx.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

// A name box that lets the page hear the focus leaving it after the box's own handling.
class CNameBox : public CCharacterNameComboBox {
public:
    // Runs after the base class has dealt with the focus change, so the callback sees the box in
    // its final state. It may be left unset, as it is for the attorney box.
    std::function<void()> m_afterKillFocus;

protected:
    void OnKillFocus() override {
        CCharacterNameComboBox::OnKillFocus();
        if (m_afterKillFocus) m_afterKillFocus();
    }
};

namespace {

using P = CTzTxPropertiesPage;
constexpr int kIdsComment = 40515;
// The position in this array is the selection index of the type box. IsWitnessType and the
// conversions in FillFromAuxData and OnNextExit rely on this order, so a change here must be made
// there too.
constexpr const char* kTypes[] = {"Fact Witness", "Expert", "Court Transcript", "Other"};
// Bits of m_dwStatus. OnNextExit clears both and sets exactly one.
constexpr std::uint32_t kBitPlaintiff = 0x100, kBitDefendant = 0x200;

ui::DialogTemplate propsTemplate() {
    // Type, status and side are pure lists with fixed choices; the three name boxes also accept
    // typed text.
    const std::uint32_t list = ui::style::kComboDropDownList | ui::style::kTabStop;
    const std::uint32_t combo = ui::style::kComboDropDown | ui::style::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Transcript Properties";
    t.width = 317;
    t.height = 170;
    // Labels that the code never addresses have the id -1. The labels of the right column have ids
    // of their own, 6898 to 6901, because onInitDialog anchors them.
    t.controls = {
        {-1, ControlKind::Static, "&Type:", 7, 9, 40, 8},
        {P::kIdType, ControlKind::ComboBox, "", 50, 7, 100, 80, list},
        {6898, ControlKind::Static, "&Status:", 160, 9, 40, 8},
        {P::kIdStatus, ControlKind::ComboBox, "", 205, 7, 105, 60, list},
        {-1, ControlKind::Static, "&Last:", 7, 27, 40, 8},
        {P::kIdLastName, ControlKind::ComboBox, "", 50, 25, 100, 80, combo},
        {6899, ControlKind::Static, "&Vol:", 160, 27, 40, 8},
        {P::kIdVolume, ControlKind::Edit, "", 205, 25, 105, 14, ui::style::kTabStop},
        {-1, ControlKind::Static, "Fir&st:", 7, 45, 40, 8},
        {P::kIdFirstName, ControlKind::ComboBox, "", 50, 43, 100, 80, combo},
        {6900, ControlKind::Static, "Da&te:", 160, 45, 40, 8},
        {P::kIdDate, ControlKind::DateTime, "", 205, 43, 105, 14, ui::style::kTabStop},
        {-1, ControlKind::Static, "T&itle:", 7, 63, 40, 8},
        {P::kIdTitle, ControlKind::Edit, "", 50, 61, 260, 14, ui::style::kTabStop},
        {-1, ControlKind::Static, "Ta&king attorney:", 7, 81, 60, 8},
        {P::kIdAttorney, ControlKind::ComboBox, "", 70, 79, 80, 80, combo},
        {6901, ControlKind::Static, "For:", 160, 81, 40, 8},
        {P::kIdFor, ControlKind::ComboBox, "", 205, 79, 105, 60, list},
        {P::kIdNotesLabel, ControlKind::Static, "Doc-Level Notes:", 7, 99, 80, 8},
        {P::kIdNotes, ControlKind::Edit, "", 7, 109, 303, 54,
         ui::style::kTabStop | ui::style::kEditMultiLine},
    };
    return t;
}

// The static initialiser runs once, however many pages are built. The constructor calls this
// within the base class initialiser, so the template is registered before CTXWizPage receives its
// number.
int ensureResources() {
    static const bool done = [] {
        EnsureImporaResources();
        ui::res::addDialog(P::kTemplate, propsTemplate());
        ui::res::addString(kIdsComment, "Comment:");
        return true;
    }();
    (void)done;
    return P::kTemplate;
}

std::string cut(std::string text, std::size_t room) {
    if (text.size() > room) text.resize(room);
    return text;
}

std::string trimmed(const std::string& text) {
    const auto white = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 128 up are never taken for white space, so multi-byte characters stay whole.
        // The cast matters because isspace is undefined for negative values.
        return byte < 128 && std::isspace(byte) != 0;
    };
    std::size_t start = 0, end = text.size();
    while (start < end && white(text[start])) ++start;
    while (end > start && white(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// Turns name-to-id maps into one list of id and name pairs, map after map, each in its sorted
// order.
std::vector<std::pair<unsigned long, std::string>> names(
    const std::vector<std::map<std::string, long>>& maps) {
    std::vector<std::pair<unsigned long, std::string>> list;
    for (const auto& map : maps)
        for (const auto& [name, id] : map) list.emplace_back(static_cast<unsigned long>(id), name);
    return list;
}

}  // namespace

CTzTxPropertiesPage::CTzTxPropertiesPage(ICharacterCache* cache, ICharacterCtlr*, int, bool update, int,
                                         bool comments)
    : CTXWizPage(ensureResources(), update),
      m_bComments(comments),
      m_pNameCache(cache),
      m_cbLastName(std::make_unique<CNameBox>()),
      m_cbFirstName(std::make_unique<CNameBox>()),
      m_cbAttorney(std::make_unique<CNameBox>()) {
    SetPageId(CPageTypes::ePropsPage);
    // A change while m_bFilling is set comes from the page itself; any other counts as typing and
    // stops the automatic title.
    onNotify(kIdTitle, ui::notify::kEditChange, [this] {
        if (!m_bFilling) m_bTitleTyped = true;
    });
    // Leaving the title box empty hands the title back to the page, which composes it again at
    // once.
    onNotify(kIdTitle, ui::notify::kEditKillFocus, [this] {
        if (!control(kIdTitle).text().empty()) return;
        m_bTitleTyped = false;
        ComposeTitle();
    });
    onNotify(kIdVolume, ui::notify::kEditChange, [this] { ComposeTitle(); });
    onNotify(kIdDate, ui::notify::kDateTimeChange, [this] { ComposeTitle(); });
    for (const int id : {kIdType, kIdFor})
        onNotify(id, ui::notify::kSelChange, [this] {
            ComposeTitle();
            UpdateNameBoxes();
        });
    onNotify(kIdStatus, ui::notify::kSelChange, [this] { OnStatusChanged(); });
    onNotify(kIdLastName, ui::notify::kSelChange, [this] { SplitName(true); });
    onNotify(kIdFirstName, ui::notify::kSelChange, [this] { SplitName(false); });
    // A name can be picked without a selection notice reaching the page last, so leaving a box
    // also runs the split and refreshes the title.
    m_cbLastName->m_afterKillFocus = [this] { SplitName(true); };
    m_cbFirstName->m_afterKillFocus = [this] { SplitName(false); };
}

CTzTxPropertiesPage::~CTzTxPropertiesPage() = default;

// The pointer leads into m_ImportData and must not be kept across a change to that list. Null
// means no wizard or no records.
CTxImportData* CTzTxPropertiesPage::FirstRecord() {
    CTXImportWizard* wizard = Wizard();
    return wizard != nullptr && !wizard->m_ImportData.empty() ? &wizard->m_ImportData.front() : nullptr;
}

bool CTzTxPropertiesPage::onInitDialog() {
    CTXWizPage::onInitDialog();
    // The name boxes are attached to their controls first, since the limits and lists below are
    // set through them.
    m_cbLastName->SubclassDlgItem(kIdLastName, *this);
    m_cbFirstName->SubclassDlgItem(kIdFirstName, *this);
    m_cbAttorney->SubclassDlgItem(kIdAttorney, *this);
    m_cbLastName->Combo().setLimitText(64);
    m_cbFirstName->Combo().setLimitText(63);
    item<ui::Edit>(kIdVolume).setLimitText(127);
    m_cbAttorney->Combo().setLimitText(127);
    item<ui::Edit>(kIdTitle).setLimitText(127);
    // The notes box holds what the notes buffer holds, so that joined document-level notes
    // are not cut again when the page stores them.
    item<ui::Edit>(kIdNotes).setLimitText(static_cast<int>(kNotesRoom) + 1);
    // Without a cache the name boxes merely have empty lists, and names can still be typed.
    if (m_pNameCache != nullptr) {
        // First names: the witnesses' and attorneys' first names; last names likewise; the
        // taking attorney: all four. Names in two maps are listed twice.
        auto first = names({m_pNameCache->GetWitnessFirstNames(), m_pNameCache->GetAttorneyFirstNames()});
        auto last = names({m_pNameCache->GetWitnessLastNames(), m_pNameCache->GetAttorneyLastNames()});
        m_cbFirstName->SetCharacters(first, true);
        m_cbLastName->SetCharacters(last, true);
        auto all = names({m_pNameCache->GetWitnessFirstNames(), m_pNameCache->GetAttorneyFirstNames(),
                          m_pNameCache->GetWitnessLastNames(), m_pNameCache->GetAttorneyLastNames()});
        m_cbAttorney->SetCharacters(all, true);
    }
    for (const char* type : kTypes) item<ui::ComboBox>(kIdType).addString(type);
    for (const char* status : {"Draft", "Final"}) item<ui::ComboBox>(kIdStatus).addString(status);
    for (const char* side : {"Plaintiff", "Defendant"}) item<ui::ComboBox>(kIdFor).addString(side);
    ui::DateEdit(control(kIdDate)).setFormat(" MM / dd / yyyy");
    ui::ControlAnchors& anchors = Anchors();
    // Half the width and the top edge. The boxes of the left column stretch up to this line, those
    // of the right column from it to the right edge, and the right labels move with it
    // unstretched.
    const ui::AnchorPoint middle{0.5, 0};
    for (const int id : {kIdType, kIdLastName, kIdFirstName, kIdAttorney})
        anchors.setAnchor(id, ui::kAnchorTopLeft, middle);
    for (const int id : {6898, 6899, 6900, 6901}) anchors.setAnchor(id, middle, middle);
    for (const int id : {kIdStatus, kIdVolume, kIdDate, kIdFor})
        anchors.setAnchor(id, middle, ui::kAnchorTopRight);
    anchors.setAnchor(kIdTitle, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    anchors.setAnchor(kIdNotes, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    if (m_bComments) control(kIdNotesLabel).setText(ui::res::loadString(kIdsComment).value_or("Comment:"));
    return true;
}

// Types 5, 7 and 8 come here by way of a length page, so Back returns to one of the two, chosen by
// the repagination option. Other types go back to the input page.
int CTzTxPropertiesPage::GetPrevPageId() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr) return CPageTypes::eOpenPage;
    const int type = wizard->m_nImportFileType;
    if (type != 5 && type != 7 && type != 8) return CPageTypes::eOpenPage;
    return wizard->Options().m_bRepaginate != 0 ? CPageTypes::eLengthPage2 : CPageTypes::eLengthPage;
}

std::string CTzTxPropertiesPage::JoinNotes(const CTxImportData& record) {
    std::string notes;
    if (record.m_pPtfData == nullptr) return notes;
    // The full size is summed before anything is cut, so that the warning can name it. The notes
    // are joined without a separator, and a record without PTF data gives an empty text.
    std::size_t total = 0;
    for (const docLeveItemNote& note : record.m_pPtfData->m_DocLevelNotes) total += note.m_sText.size();
    for (const docLeveItemNote& note : record.m_pPtfData->m_DocLevelNotes) notes += note.m_sText;
    if (total > kNotesRoom) {
        VXLogPPWarnF("Document-level notes of %zu bytes cut to %zu", total, kNotesRoom);
        notes.resize(kNotesRoom);
    }
    return notes;
}

bool CTzTxPropertiesPage::OnNextEntry() {
    CTXImportWizard* wizard = Wizard();
    // When the wizard finishes early, the controls are not filled and the aux data stays as it was
    // read.
    if (wizard != nullptr && wizard->m_bFinishEarly) return CTXWizPage::OnNextEntry();
    CTxImportData* record = FirstRecord();
    if (record != nullptr) {
        // Must be set before FillFromAuxData, which may take the title from this file name.
        m_pszInputFile = wizard->m_strInputFile;
        CTXAuxData& aux = record->GetAuxData();
        // Only an empty note is filled from the PTF data, so a note the user has already edited
        // survives a return to this page.
        if (m_bComments && record->m_pPtfData != nullptr && aux.m_strDocLevelNote.empty())
            aux.m_strDocLevelNote = JoinNotes(*record);
        FillFromAuxData(aux);
    }
    EnableBack(true);
    EnableNext(true);
    return true;
}

void CTzTxPropertiesPage::FillFromAuxData(CTXAuxData& aux) {
    // Set during the whole filling, so that the change notices of the controls neither mark the
    // title as typed nor compose one from half-filled boxes.
    m_bFilling = true;
    std::string last = aux.m_strWitnessLast, first = aux.m_strWitnessFirst, title = aux.m_strTxTitle;
    // The bare word "Transcript" is treated as no real title and replaced by the file name without
    // its extension.
    if (title == "Transcript") title = cut(std::filesystem::path(m_pszInputFile).stem().string(), 255);
    // Without a last name the title is read as one. "Smith, John, Vol 1" has commas at 5 and 11,
    // giving "Smith" and " John", whose blank is trimmed below. A title without a comma becomes
    // the last name whole.
    if (last.empty() && !title.empty()) {
        const std::size_t comma = title.find(',');
        last = title.substr(0, comma);
        if (!last.empty() && first.empty() && comma != std::string::npos) {
            const std::size_t next = title.find(',', comma + 1);
            first = title.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        }
    }
    if (plat::text::equalNoCase(last, "transcript")) last.clear();
    m_cbLastName->SetText(last);
    m_cbFirstName->SetText(trimmed(first));
    m_cbAttorney->SetText(aux.m_strInterviewer);
    control(kIdVolume).setText(aux.m_strVolume);
    control(kIdTitle).setText(title);
    control(kIdNotes).setText(aux.m_strDocLevelNote);

    ui::DateEdit date(control(kIdDate));
    // The date is packed as year, month and day in 16, 8 and 8 bits: 15 March 2024 is 0x07E8030F.
    // Zero, or a date the control refuses, is replaced by today's.
    const std::uint32_t packed = aux.m_dwTxDate;
    if (packed == 0 || !date.setDate({static_cast<int>(packed >> 16), static_cast<int>((packed >> 8) & 0xFF),
                                      static_cast<int>(packed & 0xFF)})) {
        const std::time_t now = std::time(nullptr);
        const std::tm* local = std::localtime(&now);
        date.setDate({local->tm_year + 1900, local->tm_mon + 1, local->tm_mday});
    }
    // Remembered for OnStatusChanged, which asks before a signed transcript is turned into a draft
    // only if it was not one already.
    m_bWasDraft = (aux.m_dwStatus & CTXAuxData::kStatusDraft) != 0;
    m_bSettingStatus = true;
    item<ui::ComboBox>(kIdStatus).setCurSel(m_bWasDraft ? 0 : 1);
    m_bSettingStatus = false;
    item<ui::ComboBox>(kIdFor).setCurSel((aux.m_dwStatus & kBitPlaintiff) != 0 ? 0 : 1);
    // Stored types differ from list positions: 2 is the court transcript, 3 the expert, 4 other,
    // and all else shows as fact witness. OnNextExit holds the reverse mapping.
    const int type = aux.m_dwTxType == 2 ? 2 : aux.m_dwTxType == 3 ? 1 : aux.m_dwTxType == 4 ? 3 : 0;
    item<ui::ComboBox>(kIdType).setCurSel(type);
    UpdateNameBoxes();
    m_bSigned = (aux.m_dwStatus & CTXAuxData::kStatusSigned) != 0;
    // Needs the filled controls, since ComposedTitle reads them. A stored "Smith, John" with those
    // names and no volume equals the composed title and stays automatic; any other non-empty title
    // is kept as if typed.
    m_bTitleTyped = !title.empty() && title != ComposedTitle();
    // Lowered before ComposeTitle, which would otherwise return without doing anything.
    m_bFilling = false;
    ComposeTitle();
}

bool CTzTxPropertiesPage::IsWitnessType() {
    const int type = item<ui::ComboBox>(kIdType).curSel();
    return type <= 1;  // "Fact Witness", "Expert" (or none chosen)
}

// Smith, John and volume 2 give "Smith, John - Vol. 2". For a court transcript or other type the
// names are left out, which leaves "Vol. 2", or nothing without a volume.
std::string CTzTxPropertiesPage::ComposedTitle() {
    std::string title;
    if (IsWitnessType()) {
        title = m_cbLastName->GetText();
        const std::string first = m_cbFirstName->GetText();
        if (!first.empty()) title += ", " + first;
    }
    const std::string volume = control(kIdVolume).text();
    if (!volume.empty()) {
        if (!title.empty()) title += " - ";
        title += "Vol. " + volume;
    }
    return title;
}

void CTzTxPropertiesPage::ComposeTitle() {
    if (m_bTitleTyped || m_bFilling) return;
    // Setting the text raises the same change notice as typing, so without the flag the first
    // composed title would count as typed and never be updated again.
    m_bFilling = true;
    control(kIdTitle).setText(ComposedTitle());
    m_bFilling = false;
}

void CTzTxPropertiesPage::UpdateNameBoxes() {
    const bool names = IsWitnessType();
    for (const int id : {kIdLastName, kIdFirstName, kIdAttorney}) control(id).enable(names);
}

void CTzTxPropertiesPage::OnStatusChanged() {
    if (m_bSettingStatus) return;
    ui::ComboBox status = item<ui::ComboBox>(kIdStatus);
    // The question is asked only when a signed, final transcript is set to draft. Any answer but
    // Yes puts the selection back to Final, with the flag raised so that this does not come back
    // here as a change.
    if (m_bSigned && !m_bWasDraft && status.curSel() == 0 &&
        ui::messageBox(
            "This is an electronically signed transcript. Are you sure you want to make it a draft?", {},
            plat::msgbox::MB_YESNO) != ui::IDYES) {
        m_bSettingStatus = true;
        status.setCurSel(1);
        m_bSettingStatus = false;
        return;
    }
    ComposeTitle();
    UpdateNameBoxes();
}

void CTzTxPropertiesPage::SplitName(bool fromLastName) {
    CNameBox& box = fromLastName ? *m_cbLastName : *m_cbFirstName;
    ui::ComboBox combo = box.Combo();
    const int selected = combo.curSel();
    // With no list entry selected the text stays empty and nothing is split; only the title is
    // composed anew.
    const std::string text = selected >= 0 ? combo.itemText(selected) : std::string();
    // Only a name chosen from the cache's lists is split, by the cache's parser.
    if (m_pNameCache != nullptr && selected >= 0 &&
        text.find(fromLastName ? ',' : ' ') != std::string::npos) {
        TZFC::LString firstName, lastName;
        m_pNameCache->ParseNameString(TZFC::LString(text), firstName, lastName);
        const std::string first(firstName), last(lastName);
        if (fromLastName) {
            m_cbLastName->SetText(last);
            // The other box is filled only when empty, so a name the user has already given there
            // is not overwritten.
            if (m_cbFirstName->GetText().empty()) m_cbFirstName->SetText(first);
        } else {
            m_cbFirstName->SetText(first);
            if (m_cbLastName->GetText().empty()) m_cbLastName->SetText(last);
        }
    }
    ComposeTitle();
}

bool CTzTxPropertiesPage::OnNextExit() {
    const std::string last = m_cbLastName->GetText();
    // Both checks come before the first write, so a refusal leaves the aux data untouched. Types
    // other than the witness ones need no last name.
    if (IsWitnessType() && last.empty()) {
        ui::messageBox("Please enter a witness last name.");
        control(kIdLastName).setFocus();
        return false;
    }
    const std::string title = control(kIdTitle).text();
    if (title.empty()) {
        ui::messageBox("Please enter a name for this transcript.");
        control(kIdTitle).setFocus();
        return false;
    }
    CTXImportWizard* wizard = Wizard();
    CTxImportData* record = FirstRecord();
    // Without a record there is nowhere to store the values, and leaving is allowed.
    if (record == nullptr) return true;
    CTXAuxData& aux = record->GetAuxData();
    const std::string first = m_cbFirstName->GetText();
    aux.m_strTxTitle = cut(title, 255);
    aux.m_strVolume = cut(control(kIdVolume).text(), 127);
    aux.m_strDocLevelNote = cut(control(kIdNotes).text(), 4000);
    aux.m_strWitness = cut(last + ", " + first, 127);
    aux.m_strWitnessFirst = cut(first, 127);
    aux.m_strWitnessLast = cut(last, 127);
    aux.m_strInterviewer = cut(m_cbAttorney->GetText(), 127);
    const int type = item<ui::ComboBox>(kIdType).curSel();
    // The reverse of the mapping in FillFromAuxData: position 1 is stored as 3, 2 as 2, 3 as 4,
    // and position 0 or no choice as 1.
    aux.m_dwTxType = type == 1 ? 3u : type == 2 ? 2u : type == 3 ? 4u : 1u;
    aux.m_dwStatus &= ~(kBitPlaintiff | kBitDefendant);
    // Only the second entry sets the defendant bit; no choice at all counts as plaintiff.
    aux.m_dwStatus |= item<ui::ComboBox>(kIdFor).curSel() == 1 ? kBitDefendant : kBitPlaintiff;
    aux.SetDraft(item<ui::ComboBox>(kIdStatus).curSel() == 0);
    const ui::DateEdit date(control(kIdDate));
    // An unset date is stored as minus one in each part, which packs to 0xFFFEFEFF and so differs
    // from the zero that stands for no date on reading.
    const ui::DateEdit::Date d = date.isNone() ? ui::DateEdit::Date{-1, -1, -1} : date.date();
    aux.m_dwTxDate = static_cast<std::uint32_t>(d.year * 65536 + d.month * 256 + d.day);
    aux.m_wTxCode = 0xFFFF;
    // The record that names the transcript: the second for a package or bundle input.
    const int input = wizard->m_nImportFileType;
    // With type 0 and two records the title goes to index 1; with a single record it goes to index
    // 0, so the index stays within the list.
    const bool second = (input == 0 || input == 2 || input == 16) && wizard->m_ImportData.size() > 1;
    CTxImportData& named = wizard->m_ImportData[second ? 1 : 0];
    // A title the record already has is kept, even if the title box now says something else.
    if (named.m_sTitle.empty()) named.m_sTitle = aux.m_strTxTitle;
    wizard->SetGroups();
    return true;
}

void CTzTxPropertiesPage::ShowHelp() {
    ShowHelpTopic(m_bUpdate ? 2004 : 2005);
}

}  // namespace impora
