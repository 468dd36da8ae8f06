/*
 * Builds the wizard pages on which the user describes the listed files as one item, and turns the
 * answers into the sheet's data. On entry a page fills its lists, proposes a title from the first
 * file's name and sets the OCR box. On leaving, it reads the controls into its members, puts them
 * on a copy of the sheet's add record and hands that copy back as the sheet's data. The pleading
 * page reuses the document page whole and only rearranges its controls. The research page is
 * separate but shares the helpers in the unnamed namespace, so the fields common to both follow
 * one rule.
 */
#include "wizardlib/importwiz/PropertiesPages.h"

#include <filesystem>
#include <utility>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/dialogs/WizardResources.h"
#include "wizardlib/importwiz/WizardSheet.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace {

constexpr auto kStop = ui::style::kTabStop;
constexpr int kTextLimit = 255;
constexpr int kBatesLimit = 168;
constexpr int kResearchTextLimit = 1024;
// The title fields widen by one tenth of the page's growth.
constexpr ui::AnchorPoint kTenthWider{0.1, 0};

// The layout for the document page and, since the pleading page passes through the same
// constructor, for that page too. The ids must match the ControlId values in the header. The date
// picker starts disabled because the date box starts unchecked.
ui::DialogTemplate documentPage() {
    ui::DialogTemplate t;
    t.caption = "Data Import Wizard";
    t.width = 317;
    t.height = 170;
    t.controls = {
        {-1, ControlKind::Static, "Title:", 7, 9, 46, 8},
        {4012, ControlKind::Edit, "", 55, 7, 190, 12, kStop},
        {-1, ControlKind::Static, "Type:", 7, 25, 46, 8},
        {4013, ControlKind::ComboBox, "", 55, 23, 190, 80,
         kStop | ui::style::kComboDropDown | ui::style::kComboSort},
        {-1, ControlKind::Static, "Author:", 7, 41, 46, 8},
        {4014, ControlKind::ComboBox, "", 55, 39, 190, 80, kStop | ui::style::kComboDropDown},
        {-1, ControlKind::Static, "To:", 7, 57, 46, 8},
        {4015, ControlKind::ComboBox, "", 55, 55, 190, 80, kStop | ui::style::kComboDropDown},
        {4040, ControlKind::Static, "&Bates range:", 7, 73, 46, 8},
        {4016, ControlKind::Edit, "", 55, 71, 85, 12, kStop},
        {4041, ControlKind::Static, "Through:", 146, 73, 32, 8},
        {4017, ControlKind::Edit, "", 180, 71, 65, 12, kStop},
        {4018, ControlKind::CheckBox, "Document Date", 7, 89, 68, 10, kStop},
        {4019, ControlKind::DateTime, "", 80, 87, 90, 14, kStop | ui::style::kDisabled},
        {4020, ControlKind::CheckBox, "OCR", 7, 105, 60, 10, kStop},
        {4070, ControlKind::Static, "Doc-Level Notes:", 7, 121, 70, 8},
        {4021, ControlKind::Edit, "", 7, 131, 303, 32, kStop | ui::style::kEditMultiLine},
    };
    return t;
}

// The research layout reuses the document page's ids for the fields they share, but has no
// recipient or Bates controls. Code that asks for those ids must therefore stay off this page.
ui::DialogTemplate researchPage() {
    ui::DialogTemplate t;
    t.caption = "Data Import Wizard";
    t.width = 317;
    t.height = 170;
    t.controls = {
        {-1, ControlKind::Static, "Title:", 7, 9, 46, 8},
        {4012, ControlKind::Edit, "", 55, 7, 190, 12, kStop},
        {-1, ControlKind::Static, "Type:", 7, 25, 46, 8},
        {4013, ControlKind::ComboBox, "", 55, 23, 190, 80,
         kStop | ui::style::kComboDropDown | ui::style::kComboSort},
        {-1, ControlKind::Static, "Author:", 7, 41, 46, 8},
        {4014, ControlKind::ComboBox, "", 55, 39, 190, 80,
         kStop | ui::style::kComboDropDown | ui::style::kComboSort},
        {4018, ControlKind::CheckBox, "Research Date:", 7, 57, 68, 10, kStop},
        {4019, ControlKind::DateTime, "", 80, 55, 90, 14, kStop | ui::style::kDisabled},
        {4020, ControlKind::CheckBox, "OCR", 7, 73, 60, 10, kStop},
        {-1, ControlKind::Static, "Doc-Level Notes:", 7, 89, 70, 8},
        {4021, ControlKind::Edit, "", 7, 99, 303, 64, kStop | ui::style::kEditMultiLine},
    };
    return t;
}

// Called while the base class is being initialised, so that the template exists before CWizardPage
// receives its id. Both layouts are added whichever page asks, and one that is already present is
// kept, so building several pages registers nothing twice.
unsigned registered(unsigned id) {
    EnsureWizardResources();
    if (!ui::res::findDialog(static_cast<int>(CDataImportFilePropertiesWizPage::kTemplateId)))
        ui::res::addDialog(static_cast<int>(CDataImportFilePropertiesWizPage::kTemplateId), documentPage());
    if (!ui::res::findDialog(static_cast<int>(CDataImportResearchPropertiesPage::kTemplateId)))
        ui::res::addDialog(static_cast<int>(CDataImportResearchPropertiesPage::kTemplateId), researchPage());
    return id;
}

// The file's name without folder and extension.
std::string fileTitle(const std::string& path) {
    // Only the last extension is dropped: "in/Smith.v2.pdf" gives "Smith.v2".
    return std::filesystem::path(path).stem().string();
}

// Fills a plain combo box from a list when their counts differ.
void fillFromList(ui::ComboBox box, const std::vector<std::string>& list) {
    // Only the counts are compared, so coming back to the page with an unchanged list does not
    // touch the box.
    if (box.count() == static_cast<int>(list.size())) return;
    box.resetContent();
    for (const std::string& entry : list) box.addString(entry);
}

// The add record with the page's fields; shared by the document and research pages.
struct RecordFields {
    std::string title, type, author, notes;
    bool dateSet = false;
    OleDateTime date;
    bool ocr = false;
};

// Starts from a copy of the add record, so whatever the page does not set, such as the file names,
// carries over. The add record itself gains no note here, so saving twice does not pile up notes.
CDataImportData recordFrom(CWizardSheet& sheet, const RecordFields& f) {
    CDataImportData record = sheet.GetAddImportData();
    record.SetTitle(f.title, false);
    record.SetType(f.type);
    record.SetAuthor(f.author);
    if (!f.notes.empty()) {
        // One clock reading serves both time arguments, so the note's two times are equal.
        const OleDateTime now = OleDateTime::Now();
        record.AddItemNoteData(f.notes, "", now, now);
    }
    // With the date box unchecked, the record keeps whatever date the add record had.
    if (f.dateSet) {
        OleDateTime date = f.date;
        record.SetDate(date);
    }
    record.SetOCR(f.ocr);
    return record;
}

// The OCR rule of both pages: for an image the host's default when the user may edit the
// choice, and the box enabled then; for any other file checked when editing is allowed, and
// never changeable.
void setupOcrBox(ui::Dialog& page, int id, CWizardSheet* sheet, int& ocr) {
    // Without a sheet, both the box and the caller's value stay as they were.
    if (sheet == nullptr) return;
    IContentPropertySettings* settings = sheet->GetContentPropertySettings();
    // Missing settings count as editing not allowed. Because allow is tested first below, settings
    // is not dereferenced when it is null.
    const bool allow = settings != nullptr && settings->AllowOCREdit();
    const std::vector<std::string>& files = sheet->GetAddImportData().GetFileNames();
    const std::string first = files.empty() ? std::string() : files.front();
    ui::Button box(page.control(id));
    // For an image with editing allowed and a default of true, the box is checked and enabled;
    // with editing not allowed it is unchecked and disabled. A non-image with editing allowed is
    // checked but disabled.
    if (CWizardSheet::IsImageContent(first)) {
        box.setCheck(allow && settings->GetDefaultOCR() ? 1 : 0);
        box.enable(allow);
    } else {
        box.setCheck(allow ? 1 : 0);
        box.enable(false);
    }
    // The member takes the state just set; otherwise the next write from members to controls would
    // bring back the old choice.
    ocr = box.checked();
}

// Tells a save whether the OCR choice may become the host's default. For other files the box
// follows a fixed rule and says nothing about the user's preference. An empty file list counts as
// no image.
bool firstFileIsImage(CWizardSheet& sheet) {
    const std::vector<std::string>& files = sheet.GetAddImportData().GetFileNames();
    return !files.empty() && CWizardSheet::IsImageContent(files.front());
}

}  // namespace

// CDataImportFilePropertiesWizPage ----------------------------------------------------------

CDataImportFilePropertiesWizPage::CDataImportFilePropertiesWizPage(ICharacterCache* cache,
                                                                   ICharacterCtlr* controller,
                                                                   bool registerNames, int docPropertyOptions)
    : CWizardPage(registered(kTemplateId), true),
      m_date(OleDateTime::Now()),
      m_pCache(cache),
      m_pController(controller),
      m_bRegisterNames(registerNames),
      m_bHideNotes((docPropertyOptions & 1) != 0) {
    setHeaderTitle("Document Properties");
    setHeaderSubTitle("Add the document details");
    onNotify(kTitle, ui::notify::kEditChange, [this] { OnTitleChange(); });
    onCommand(kDateSet, [this] { OnDateSetClick(); });
}

CDataImportFilePropertiesWizPage::~CDataImportFilePropertiesWizPage() = default;

// Null when the page is not on a CWizardSheet, so callers test the result before using it.
CWizardSheet* CDataImportFilePropertiesWizPage::Sheet() const {
    return dynamic_cast<CWizardSheet*>(GetSheet());
}

// Serves both directions: updateData(true) copies controls to members, and updateData(false)
// copies members to controls. Either call moves every field listed here, so writing one changed
// member back also replaces whatever the user has typed in the other controls since the last read.
void CDataImportFilePropertiesWizPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, kTitle, m_strTitle);
    ui::ddxText(dx, kType, m_strType);
    ui::ddxText(dx, kAuthor, m_strAuthor);
    ui::ddxText(dx, kRecipient, m_strTo);
    ui::ddxText(dx, kBatesStart, m_strBatesStart);
    ui::ddxText(dx, kBatesEnd, m_strBatesEnd);
    ui::ddxText(dx, kNotes, m_strNotes);
    ui::ddxCheck(dx, kDateSet, m_nDateSet);
    ExchangeOleDate(dx, kDate, m_date);
    ui::ddxCheck(dx, kOcr, m_nOcr);
}

bool CDataImportFilePropertiesWizPage::onInitDialog() {
    CWizardPage::onInitDialog();
    // The two name boxes must be attached to their controls before FillCharacterBox works on them.
    m_authorBox.SubclassDlgItem(kAuthor, *this);
    m_recipientBox.SubclassDlgItem(kRecipient, *this);
    for (const int id : {kType, kAuthor, kRecipient}) item<ui::ComboBox>(id).setLimitText(kTextLimit);
    item<ui::Edit>(kTitle).setLimitText(kTextLimit);
    item<ui::Edit>(kBatesStart).setLimitText(kBatesLimit);
    item<ui::Edit>(kBatesEnd).setLimitText(kBatesLimit);
    for (const int id : {kTitle, kType, kAuthor, kRecipient})
        Anchors().setAnchor(id, ui::kAnchorTopLeft, kTenthWider);
    Anchors().setAnchor(kNotes, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    CWizardSheet* sheet = Sheet();
    // When a transcript page follows, this page leads on with Next; otherwise it ends the wizard
    // with Finish. This is only the starting state: OnSetActive applies the title rule on top of
    // it.
    const bool links = sheet != nullptr && sheet->IsUsingTranscriptPage();
    EnableFinish(!links);
    EnableNext(links);
    EnableBack(true);
    if (m_bHideNotes) {
        control(kNotes).show(false);
        control(kNotesLabel).show(false);
    }
    return true;
}

void CDataImportFilePropertiesWizPage::FillTypeBox() {
    fillFromList(item<ui::ComboBox>(kType), m_typeList);
}

// Rebuilds the whole name list on each call, so names added to the cache since the last visit
// appear. Without a cache the box is left as it is.
void CDataImportFilePropertiesWizPage::FillCharacterBox(CCharacterNameComboBox& box) {
    if (m_pCache == nullptr) return;
    box.ResetContent();
    // Pairs hold the id first and the name second, the reverse of the cache's maps.
    std::vector<std::pair<unsigned long, std::string>> characters;
    // The cache's maps in the order the names are offered: witnesses' first names, attorneys'
    // first names, witnesses' last names, attorneys' last names.
    for (const auto& map : {m_pCache->GetWitnessFirstNames(), m_pCache->GetAttorneyFirstNames(),
                            m_pCache->GetWitnessLastNames(), m_pCache->GetAttorneyLastNames()})
        for (const auto& [name, id] : map) characters.emplace_back(static_cast<unsigned long>(id), name);
    box.SetCharacters(characters, true);
}

void CDataImportFilePropertiesWizPage::FillAuthorBox() {
    FillCharacterBox(m_authorBox);
}

void CDataImportFilePropertiesWizPage::FillRecipientBox() {
    FillCharacterBox(m_recipientBox);
}

// Proposes the first file's name as the title when the title box is empty, then writes all members
// to the controls. OnSetActive blanks the box first, so on each entry a listed file's name
// replaces an earlier title. If there is no file name, the member keeps its previous title, and
// that is shown again.
void CDataImportFilePropertiesWizPage::DefaultTitle() {
    CWizardSheet* sheet = Sheet();
    if (control(kTitle).text().empty() && sheet != nullptr) {
        m_fileNames = sheet->GetAddImportData().GetFileNames();
        if (!m_fileNames.empty() && !m_fileNames.front().empty()) m_strTitle = fileTitle(m_fileNames.front());
    }
    updateData(false);
}

// An empty title blocks the way forward, and only one of Next and Finish can be enabled. With a
// transcript page, "Brief" enables Next and keeps Finish off; without one it enables Finish and
// keeps Next off.
void CDataImportFilePropertiesWizPage::ApplyTitleRule(const std::string& title) {
    CWizardSheet* sheet = Sheet();
    if (sheet != nullptr && sheet->IsUsingTranscriptPage()) {
        EnableFinish(false);
        EnableNext(!title.empty());
    } else {
        EnableNext(false);
        EnableFinish(!title.empty());
    }
}

void CDataImportFilePropertiesWizPage::SetupOcr() {
    setupOcrBox(*this, kOcr, Sheet(), m_nOcr);
}

// The order matters. The title is blanked before DefaultTitle tests it, the title rule needs the
// title that DefaultTitle settles, and the OCR box is set after DefaultTitle has written the
// members out. The save comes last because it reads all the controls; it gives the sheet a record
// even if the user changes nothing.
bool CDataImportFilePropertiesWizPage::OnSetActive() {
    const bool answer = CTZWizardPage::OnSetActive();
    control(kTitle).setText("");
    FillTypeBox();
    FillAuthorBox();
    FillRecipientBox();
    DefaultTitle();
    ApplyTitleRule(m_strTitle);
    EnableBack(true);
    SetButtonFlags(GetButtonFlags());
    SetupOcr();
    SaveToRecord();
    return answer;
}

void CDataImportFilePropertiesWizPage::OnTitleChange() {
    // Reads the control itself, since m_strTitle still holds the text of the last exchange while
    // the user types.
    ApplyTitleRule(control(kTitle).text());
}

void CDataImportFilePropertiesWizPage::OnDateSetClick() {
    // The members must be read first, as m_nDateSet does not yet reflect this click.
    updateData(true);
    control(kDate).enable(m_nDateSet != 0);
}

// Safe to repeat: each call builds the record afresh from the add record and replaces the sheet's
// data, so entering, going back and finishing still leave one record.
void CDataImportFilePropertiesWizPage::SaveToRecord() {
    CWizardSheet* sheet = Sheet();
    if (sheet == nullptr) return;
    updateData(true);
    CDataImportData record = recordFrom(
        *sheet, {m_strTitle, m_strType, m_strAuthor, m_strNotes, m_nDateSet != 0, m_date, m_nOcr != 0});
    // These three exist only on this page, so the shared helper does not set them. The pleading
    // page hides its Bates boxes but still passes their text on through here.
    record.SetTo(m_strTo);
    record.SetBatesStart(m_strBatesStart);
    record.SetBatesEnd(m_strBatesEnd);
    // An image's OCR choice becomes the host's default, which setupOcrBox proposes for the next
    // image.
    if (firstFileIsImage(*sheet) && sheet->GetContentPropertySettings() != nullptr)
        sheet->GetContentPropertySettings()->SetDefaultOCR(m_nOcr != 0);
    sheet->ClearAndSetData(record);
}

int CDataImportFilePropertiesWizPage::OnWizardBack() {
    SaveToRecord();
    return CWizardPage::OnWizardBack();
}

// Saves before the base class moves on, because the transcript page adds its links to the records
// already in the sheet.
int CDataImportFilePropertiesWizPage::OnWizardNext() {
    SaveToRecord();
    return CWizardPage::OnWizardNext();
}

// The save also refreshes m_strAuthor and m_strTo, which the registration below uses. Names are
// registered here and not on Back or Next, and only when the flag, a cache and a controller are
// all present. The same name in both boxes is passed on twice.
bool CDataImportFilePropertiesWizPage::OnWizardFinish() {
    SaveToRecord();
    if (m_bRegisterNames && m_pCache != nullptr && m_pController != nullptr) {
        // The whole text is the first name; an empty box names no one.
        for (const std::string& name : {m_strAuthor, m_strTo})
            if (!name.empty()) m_pController->AddCharacter(name.c_str(), "", true, true);
    }
    return CWizardPage::OnWizardFinish();
}

void CDataImportFilePropertiesWizPage::DoHelp() {
    ShowHelpTopic(3001);
}

// CPleadingsPropsWizPage ---------------------------------------------------------------------

CPleadingsPropsWizPage::CPleadingsPropsWizPage(ICharacterCache* cache, ICharacterCtlr* controller,
                                               bool registerNames)
    : CDataImportFilePropertiesWizPage(cache, controller, registerNames, 0) {
    // These replace the headings the base constructor has just set. The options value 0 passed to
    // it leaves the notes visible.
    setHeaderTitle("Pleading Properties");
    setHeaderSubTitle("Add the pleading details");
}

// The base version must run first: it attaches the name boxes and sets limits and anchors for the
// controls that are then moved. The Bates controls are hidden rather than removed, so the
// inherited exchange and save still find them.
bool CPleadingsPropsWizPage::onInitDialog() {
    const bool result = CDataImportFilePropertiesWizPage::onInitDialog();
    for (const int id : {kBatesStart, kBatesEnd, kBatesLabel, kThroughLabel}) control(id).show(false);
    // The date row follows the recipient row; the notes label keeps its place.
    const int shift = control(kBatesStart).rect().top - control(kRecipient).rect().top;
    // The shift is the distance between the recipient and Bates rows, 71 - 55 = 16 in the
    // template's units, so the date box goes from 89 to 73. Top and bottom move by the same
    // amount, which keeps each control's height.
    for (const int id : {kDateSet, kDate, kOcr, kNotes}) {
        const plat::gfx::Rect r = control(id).rect();
        control(id).move(plat::gfx::Rect{r.left, r.top - shift, r.right, r.bottom - shift});
    }
    // The layout engine takes the notes' new place as their own.
    Anchors().setAnchor(kNotes, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    return result;
}

void CPleadingsPropsWizPage::DoHelp() {
    ShowHelpTopic(3006);
}

// CDataImportResearchPropertiesPage ---------------------------------------------------------

CDataImportResearchPropertiesPage::CDataImportResearchPropertiesPage()
    : CWizardPage(registered(kTemplateId), true), m_date(OleDateTime::Now()) {
    // This page does not lead on to another, so its title decides only about Finish.
    setHeaderTitle("Research Properties");
    setHeaderSubTitle("Add the research details");
    onNotify(kTitle, ui::notify::kEditChange, [this] { EnableFinish(!control(kTitle).text().empty()); });
    onCommand(kDateSet, [this] {
        // Reading all the fields here also keeps the title and notes typed so far in the members.
        updateData(true);
        control(kDate).enable(m_nDateSet != 0);
    });
}

CDataImportResearchPropertiesPage::~CDataImportResearchPropertiesPage() = default;

CWizardSheet* CDataImportResearchPropertiesPage::Sheet() const {
    return dynamic_cast<CWizardSheet*>(GetSheet());
}

// As on the document page, one call moves every field in one direction, here without recipient and
// Bates range.
void CDataImportResearchPropertiesPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, kTitle, m_strTitle);
    ui::ddxText(dx, kType, m_strType);
    ui::ddxText(dx, kAuthor, m_strAuthor);
    ui::ddxText(dx, kNotes, m_strNotes);
    ui::ddxCheck(dx, kDateSet, m_nDateSet);
    ExchangeOleDate(dx, kDate, m_date);
    ui::ddxCheck(dx, kOcr, m_nOcr);
}

// Title and notes may run to 1024 characters here, type and author to 255. The buttons are left to
// OnSetActive, which knows the title.
bool CDataImportResearchPropertiesPage::onInitDialog() {
    CWizardPage::onInitDialog();
    item<ui::ComboBox>(kType).setLimitText(kTextLimit);
    item<ui::ComboBox>(kAuthor).setLimitText(kTextLimit);
    item<ui::Edit>(kTitle).setLimitText(kResearchTextLimit);
    item<ui::Edit>(kNotes).setLimitText(kResearchTextLimit);
    for (const int id : {kTitle, kType, kAuthor}) Anchors().setAnchor(id, ui::kAnchorTopLeft, kTenthWider);
    Anchors().setAnchor(kNotes, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    return true;
}

void CDataImportResearchPropertiesPage::FillTypeBox() {
    fillFromList(item<ui::ComboBox>(kType), m_typeList);
}

void CDataImportResearchPropertiesPage::FillAuthorBox() {
    fillFromList(item<ui::ComboBox>(kAuthor), m_authorList);
}

// Unlike the document page, a title already in the box is kept and copied to the member, so the
// write back at the end does not lose it. Only an empty box takes the first file's name. The other
// members are written out too, so the caller must have read the controls beforehand.
void CDataImportResearchPropertiesPage::DefaultTitle() {
    CWizardSheet* sheet = Sheet();
    if (control(kTitle).text().empty() && sheet != nullptr) {
        const std::vector<std::string>& files = sheet->GetAddImportData().GetFileNames();
        if (!files.empty() && !files.front().empty()) m_strTitle = fileTitle(files.front());
    } else {
        m_strTitle = control(kTitle).text();
    }
    updateData(false);
}

bool CDataImportResearchPropertiesPage::OnSetActive() {
    const bool answer = CTZWizardPage::OnSetActive();
    FillTypeBox();
    FillAuthorBox();
    // The controls first, so that a title typed before survives the exchange back.
    updateData(true);
    DefaultTitle();
    // Finish stays visible but disabled until there is a title, and Next is not offered.
    // DefaultTitle must already have run, since the test uses its result.
    SetButtonFlags(m_strTitle.empty() ? (PSWIZB_BACK | PSWIZB_DISABLEDFINISH)
                                      : (PSWIZB_BACK | PSWIZB_FINISH));
    // Must follow DefaultTitle, whose write back would otherwise reset the box to the previous
    // choice. Nothing is saved on entry here; the sheet gets its record on Back or Finish.
    setupOcrBox(*this, kOcr, Sheet(), m_nOcr);
    return answer;
}

// Same scheme as the document page: read the controls, fill a copy of the add record, replace the
// sheet's data. Without a sheet nothing is read or saved.
void CDataImportResearchPropertiesPage::SaveToRecord() {
    CWizardSheet* sheet = Sheet();
    if (sheet == nullptr) return;
    updateData(true);
    CDataImportData record = recordFrom(
        *sheet, {m_strTitle, m_strType, m_strAuthor, m_strNotes, m_nDateSet != 0, m_date, m_nOcr != 0});
    if (firstFileIsImage(*sheet) && sheet->GetContentPropertySettings() != nullptr)
        sheet->GetContentPropertySettings()->SetDefaultOCR(m_nOcr != 0);
    sheet->ClearAndSetData(record);
}

// Going back saves as well, so the sheet has the current answers even when the user leaves without
// finishing.
int CDataImportResearchPropertiesPage::OnWizardBack() {
    SaveToRecord();
    return CWizardPage::OnWizardBack();
}

bool CDataImportResearchPropertiesPage::OnWizardFinish() {
    SaveToRecord();
    return CWizardPage::OnWizardFinish();
}

void CDataImportResearchPropertiesPage::DoHelp() {
    ShowHelpTopic(3004);
}
