/*
 * Lets the user map each load-file column to a target name, then imports the rows. Activating the
 * page opens the parser and reads the rows into m_rows and the list; the control handlers then
 * edit m_columns in the settings held by the sheet's manager, so the mapping outlives the page.
 * Finishing checks that mapping, feeds the listed rows to the manager's content processor and
 * passes the names in the resulting records to the person controller. The parser must be open
 * before Refresh or AutoMapping runs, and the column names must be loaded before the field box is
 * filled.
 */
#include "wizardlib/loadfile/ui/LoadFileMapFieldsPg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/importwiz/WizardSheet.h"
#include "wizardlib/loadfile/LoadFileContentProcessor.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileTypes.h"
#include "wizardlib/loadfile/ui/DataValidationDlg.h"
#include "wizardlib/loadfile/ui/LoadFileUiResources.h"
#include "wizardlib/records/WizardStrings.h"

namespace ui = plat::ui;

namespace {

// The two document-start modes. They are the item data of the kWhen box and the values kept in
// m_nNewDocMode, where 0 means the column does not start documents.
constexpr int kNotEmpty = 1;
constexpr int kValueChanges = 2;
// Codes on the same scale as typeName: 8 falls to its default, "String", and 2 is "DateTime".
constexpr std::uint32_t kStringType = 8;
constexpr std::uint32_t kDateTimeType = 2;

// The four "%s" are filled in order by fill: source field, its type, target name, its type. A
// change in the wording must keep that order.
const char* const kTypeWarning =
    "The Dovemark field '%s' is '%s' datatype and does not match the mapped to Quillan property name '%s', "
    "which "
    "is '%s' datatype.\n If you click Finish, some information may be lost.Click Modify to change to a "
    "different "
    "Quillan property Name.";

// Doubles every ampersand, so "R&D" becomes "R&&D". Custom property names are kept in the column
// settings in this form, and FindNameEntry brings the box entries to it before comparing.
std::string doubledAmpersands(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// The sizes are compared first because this form of std::equal takes no end for b and would read
// past a shorter one.
bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for negative values, which a plain char
               // can hold for non-ASCII bytes.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The key-fact field a column heading names when the heading is not the field's own name: a key
// fact has a start and an end date, so "Date" holds the start, and "Issue" fills the issues.
std::string keyFactFieldOf(const std::string& heading) {
    static const std::pair<std::string, int> kHeadings[] = {{loadfile::kDate, 40055}, {"Issue", 40062}};
    // Case does not matter here, so "issue" and "ISSUE" both give the text of string 40062.
    for (const auto& [named, field] : kHeadings)
        if (equalNoCase(heading, named)) return WizardString(field);
    // A heading outside the table is taken to be the field's own name; AutoMapping still drops it
    // if the name box has no such entry.
    return heading;
}

// The type of a standard target name in the data-type check.
std::uint32_t standardTypeOf(const std::string& name) {
    using namespace loadfile;
    // The match is exact, case included. A standard name not in this list counts as a string.
    for (const std::string* dated :
         {&kDate, &kDateAccessed, &kDateCreated, &kDateModified, &kDatePrinted, &kDateReceived, &kDateSent})
        if (name == *dated) return kDateTimeType;
    return kStringType;
}

// Codes without a case, 3 and 8 among them, print as "String". Two different codes can therefore
// share a name, which is why ResetColumnName compares the names as well as the codes before it
// warns.
const char* typeName(std::uint32_t code) {
    switch (code) {
        case 1:
            return "Date";
        case 2:
            return "DateTime";
        case 4:
            return "List";
        case 5:
            return "Currency";
        case 6:
            return "Decimal";
        case 7:
            return "Number";
        default:
            return "String";
    }
}

// The message with each "%s" replaced by the next value.
std::string fill(const std::string& pattern, std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Just the pattern is scanned, so a "%s" inside an inserted value stays as text. When the
        // values run out, the remaining "%s" are copied unchanged.
        if (pattern.compare(i, 2, "%s") == 0 && value != values.end()) {
            out += *value++;
            // Steps over the 's'; the loop's own increment steps over the '%'.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Names that several columns may hold at once. ResetColumnName leaves the other columns alone when
// one of these is assigned.
bool isShared(const std::string& name) {
    using namespace loadfile;
    return name == kDocLevelIssues || name == kDocLevelNotes || name == kDocLevelNotesAndAuthorsStored ||
           name == kDataGroups;
}

}  // namespace

// The comma expression in the base initializer loads the page resources before the dialog id is
// handed to the base class, which needs the template to exist by then.
CLoadFileMapFieldsPg::CLoadFileMapFieldsPg(ICharacterCache* cache, ICharacterCtlr* controller,
                                           bool registerNames, ICustPropDefCollection* custPropDefs,
                                           bool keyFacts)
    : CWizardPage((EnsureLoadFilePageResources(), IDD_LOADFILE_MAP_PAGE), false),
      m_pCache(cache),
      m_pController(controller),
      m_bRegisterNames(registerNames),
      m_pCustPropDefs(custPropDefs),
      m_bKeyFacts(keyFacts) {
    setHeaderTitle(keyFacts ? "Key Facts Import" : "Load Files");
    setHeaderSubTitle("Map the load file Fields to Quillan Property Names");
    onNotify(kField, ui::notify::kSelChange, [this] { OnFieldSelChange(); });
    onNotify(kName, ui::notify::kSelChange, [this] { OnNameSelChange(); });
    onNotify(kWhen, ui::notify::kSelChange, [this] { OnWhenSelChange(); });
    onCommand(kSkip, [this] { OnSkipClick(); });
    onCommand(kNewDoc, [this] { OnNewDocClick(); });
    onCommand(kFirstRow, [this] { OnFirstRowClick(); });
    // The handler receives no arguments, so the clicked column is read from the list's last
    // notice.
    onNotify(kList, ui::listnotify::kColumnClick, [this] {
        if (m_list != nullptr) OnHeaderClick(m_list->lastNotice().column);
    });
}

CLoadFileMapFieldsPg::~CLoadFileMapFieldsPg() = default;

// RegisterNames reads these three at the end of an import, so a change made before the user
// finishes still takes effect.
void CLoadFileMapFieldsPg::SetCharacterRegistration(ICharacterCache* cache, ICharacterCtlr* controller,
                                                    bool registerNames) {
    m_pCache = cache;
    m_pController = controller;
    m_bRegisterNames = registerNames;
}

// Null when the page is in no sheet or in one of another type. Manager and Settings pass that null
// on, so their callers have to test for it.
CWizardSheet* CLoadFileMapFieldsPg::Sheet() const {
    return dynamic_cast<CWizardSheet*>(GetSheet());
}

CLoadFileMgr* CLoadFileMapFieldsPg::Manager() const {
    CWizardSheet* sheet = Sheet();
    return sheet != nullptr ? &sheet->GetLoadFileMgr() : nullptr;
}

// Points at the manager's own settings rather than a copy: a write through it changes the mapping
// that RunImport reads.
CLoadFileLSPData* CLoadFileMapFieldsPg::Settings() const {
    CLoadFileMgr* mgr = Manager();
    return mgr != nullptr ? &mgr->GetCurrentSettings() : nullptr;
}

// With this flag set, the field names come from the sheet's state instead of the first row, the
// first-row box is hidden, and picking a name checks data types.
bool CLoadFileMapFieldsPg::HasReviewData() const {
    CWizardSheet* sheet = Sheet();
    return sheet != nullptr && sheet->GetLoadFileState().m_bDvmData;
}

bool CLoadFileMapFieldsPg::onInitDialog() {
    CWizardPage::onInitDialog();
    // Null if the control is not a ListView, hence the tests of m_list throughout the page.
    m_list = dynamic_cast<ui::ListView*>(ui::windowOfControl(control(kList)));
    ui::ListControl names(control(kName));
    names.resetContent();
    if (!m_bKeyFacts) {
        // Standard names get item data 0 and custom properties their id. OnNameSelChange and
        // CustomIdOf tell the two kinds apart by that value.
        if (CLoadFileMgr* mgr = Manager())
            for (const std::string& name : mgr->GetTargetNames()) names.setItemData(names.addString(name), 0);
        names.setCurSel(names.count() > 0 ? 0 : -1);
    } else {
        control(kGroup).setText("Key Fact Mappings");
        names.setItemData(names.addString(loadfile::kNone), 0);
        for (int id : {40060, 40055, 40054, 40062, 40051, 40053, 40050, 40059}) {
            const std::string name = WizardString(id);
            // The dated and title names go in once.
            const bool once = id == 40055 || id == 40054 || id == 40059;
            if (once && names.findStringExact(name) >= 0) continue;
            names.setItemData(names.addString(name), 0);
        }
        names.setCurSel(names.findStringExact(WizardString(40059)));
    }
    if (m_pCustPropDefs != nullptr)
        for (const auto& def : m_pCustPropDefs->GetDefinitions())
            names.setItemData(names.addString(def.name), static_cast<long long>(def.id));

    ui::ListControl when(control(kWhen));
    when.resetContent();
    // The item data is the mode itself: OnNewDocClick and OnWhenSelChange copy it into the column,
    // and SelectColumn searches for it to show a saved mode.
    when.setItemData(when.addString("Not empty"), kNotEmpty);
    when.setItemData(when.addString("Value changes"), kValueChanges);
    when.setCurSel(0);

    ui::Button(control(kFirstRow)).setCheck(0);
    control(kFirstRow).setText("Map existing fields in first row to matching column headings");
    // With review data the column names are already known, so there is no heading row to offer.
    control(kFirstRow).show(!HasReviewData());
    if (m_bKeyFacts) {
        control(kNewDoc).show(false);
        control(kWhen).show(false);
    }
    UpdateNote();
    Anchors().setAnchor(kGroup, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    Anchors().setAnchor(kList, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    Anchors().setAnchor(kNote, ui::kAnchorBottomLeft, ui::kAnchorBottomRight);
    return true;
}

// Fails, and so refuses the page, when the base class does, when there is no manager or when the
// load file cannot be opened. The parser is opened before Refresh because Refresh reads the rows
// through it.
bool CLoadFileMapFieldsPg::OnSetActive() {
    if (!CWizardPage::OnSetActive()) return false;
    CLoadFileMgr* mgr = Manager();
    if (mgr == nullptr || !m_parser.Open(mgr->GetLoadFilePath())) return false;
    VXLogPPInfoF("Load file being processed %s. ", mgr->GetLoadFilePath().c_str());
    Refresh();
    SetButtonFlags(PSWIZB_BACK | PSWIZB_FINISH);
    UpdateNote();
    return true;
}

// Counterpart of OnSetActive: closes the load file that was opened there.
bool CLoadFileMapFieldsPg::OnKillActive() {
    m_parser.Close();
    return CWizardPage::OnKillActive();
}

void CLoadFileMapFieldsPg::DoHelp() {
    ShowHelpTopic(m_bKeyFacts ? kKeyFactsHelpTopic : kHelpTopic);
}

// The order matters. LoadColumns sets the field names that FillFieldBox prints, and SelectColumn
// needs both the list columns and the box entries in place.
void CLoadFileMapFieldsPg::Refresh() {
    ui::WaitCursor wait;
    LoadColumns();
    FillFieldBox();
    if (m_list != nullptr && m_list->columnCount() > 0) SelectColumn(0);
}

// Gives an empty string for a column out of range or without a name; FillFieldBox shows that as
// kNone.
std::string CLoadFileMapFieldsPg::SourceNameOf(int column) const {
    CWizardSheet* sheet = Sheet();
    if (sheet == nullptr || column < 0) return {};
    const std::vector<std::string>& names = sheet->GetLoadFileState().m_fieldNames;
    return static_cast<std::size_t>(column) < names.size() ? names[static_cast<std::size_t>(column)]
                                                           : std::string();
}

void CLoadFileMapFieldsPg::FillFieldBox() {
    ui::ListControl fields(control(kField));
    fields.resetContent();
    const CLoadFileLSPData* settings = Settings();
    if (settings == nullptr) return;
    for (std::size_t c = 0; c < settings->m_columns.size(); ++c) {
        const std::string source = SourceNameOf(static_cast<int>(c));
        // Column 0 named "Author" reads "1   (Author)". The number must stay in front, since
        // OnNameSelChange parses it back into the column index.
        fields.addString(std::to_string(c + 1) + "   (" + (source.empty() ? loadfile::kNone : source) + ")");
    }
}

void CLoadFileMapFieldsPg::LoadColumns() {
    CLoadFileMgr* mgr = Manager();
    if (mgr == nullptr || m_list == nullptr) return;
    std::vector<std::string> first;
    // Takes the first row out of the file into first and returns its number, with -1 meaning there
    // is none. The loop below relies on m_columns holding at least GetColumnCount entries once
    // this returns.
    const int number = m_rows.StartReading(m_parser, *mgr, *m_list, first);
    const int columns = m_rows.GetColumnCount();
    CLoadFileLSPData& current = mgr->GetCurrentSettings();
    for (int c = 0; c < columns; ++c) {
        const std::string name = current.m_columns[static_cast<std::size_t>(c)].m_strTarget;
        m_list->insertColumn(c, name, 100);
        // Passing each column through its own name enforces the one-column-per-name rule on loaded
        // settings. If columns 0 and 1 both hold "Author", the pass for column 0 clears both and
        // names column 0 again, so column 1 is then read as kNone. No type check runs here.
        ResetColumnName(c, name, 0, false, {});
    }

    // Sheet() needs no test, because Manager() above returned non-null and that requires a sheet.
    if (!HasReviewData()) {
        std::vector<std::string>& names = Sheet()->GetLoadFileState().m_fieldNames;
        if (m_bUserFirstRow)
            names = first;
        else
            names.clear();
        // Makes one entry per column: a short heading row is padded with empty names and a long
        // one is cut.
        names.resize(static_cast<std::size_t>(columns));
    }

    // StartReading has already consumed this row, so ReadAll will not return it; it is added here
    // unless it holds the headings. It is moved from, so the copy into the field names has to come
    // earlier.
    if (number != -1 && !current.m_bFirstRowIsFieldNames) m_rows.Add(std::move(first), number);
    if (number != -1) m_rows.ReadAll(m_parser, columns);
    m_rows.ShowIn(*m_list, true);
}

// Gives a column its target name and clears it from the other columns unless it is shared. Also
// keeps the two ways of naming a file apart, and with checkTypes sets or clears the warning shown
// on finishing.
void CLoadFileMapFieldsPg::ResetColumnName(int column, const std::string& name, std::uint32_t customId,
                                           bool checkTypes, const std::string& sourceName) {
    using namespace loadfile;
    CLoadFileLSPData* settings = Settings();
    if (settings == nullptr || column < 0 || static_cast<std::size_t>(column) >= settings->m_columns.size())
        return;
    std::vector<CLoadFileColumn>& columns = settings->m_columns;
    // Column 0 starts a new pass over the columns in LoadColumns, so the choice between partial
    // and full path is made afresh.
    if (column == 0) m_bPartialPath = m_bFullPath = false;

    auto rename = [&](std::size_t c, const std::string& text) {
        columns[c].m_strTarget = text;
        if (m_list != nullptr) m_list->setColumnText(static_cast<int>(c), text);
    };

    // The column's name and heading as they are now: the type check compares with them, also
    // when the column is reset below because it already carries the name.
    const std::size_t at = static_cast<std::size_t>(column);
    const std::string entryTarget = columns[at].m_strTarget;
    const std::string entryHeading = m_list != nullptr ? m_list->columnText(column) : entryTarget;

    // At most one of the two flags can be set, and it holds until column 0 is renamed. With
    // kFilePath in column 0 and kFilePathAndName in column 1, the partial flag is set first and
    // column 1 is reset to kNone. kFilePath and kFileName may stand side by side.
    if (name != kNone) {
        if (!m_bFullPath && (name == kFilePath || name == kFileName))
            m_bPartialPath = true;
        else if (!m_bPartialPath && name == kFilePathAndName)
            m_bFullPath = true;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string current = columns[c].m_strTarget;
            bool reset = current == name;
            if (!reset) {
                // Replaces the name shown in the box by the stored one in any column that still
                // has it, as OnNameSelChange does for a fresh pick.
                if (current == kDocLevelNotesAndAuthors) {
                    rename(c, kDocLevelNotesAndAuthorsStored);
                } else if (current == kFilePathAndName && m_bPartialPath) {
                    VXLogPPDebug("Removed Full Path column - Partial Path specified first");
                    reset = true;
                } else if ((current == kFilePath || current == kFileName) && m_bFullPath) {
                    VXLogPPDebug("Removed Partial Path column - Full Path specified first");
                    reset = true;
                }
            }
            // This can also clear the column being renamed, when it already carries the name; the
            // rename at the end puts it back.
            if (reset && !isShared(name)) rename(c, kNone);
        }
    }

    if (checkTypes && HasReviewData()) {
        std::uint32_t sourceType = kStringType;
        // The column's own source type counts while its target and heading agree; otherwise the
        // source is treated as a string. The name and column are remembered so that OnWizardFinish
        // can go back to them if the user chooses to modify.
        if (equalNoCase(entryTarget, entryHeading)) {
            sourceType = columns[at].m_nSourceDataType;
            m_strPrevName = entryHeading;
            m_nPrevColumn = column;
        }
        const std::uint32_t targetType =
            customId != 0 ? static_cast<std::uint32_t>(CustomTypeOf(customId)) : standardTypeOf(name);
        // For example, source type 5 mapped to kDateSent (type 2) compares "Currency" with
        // "DateTime" and sets the warning. Codes that differ but print alike set none.
        if (sourceType == targetType)
            m_strWarning.clear();
        else if (std::string(typeName(sourceType)) != typeName(targetType))
            m_strWarning = fill(kTypeWarning, {sourceName, typeName(sourceType), name, typeName(targetType)});
    }

    m_strNewName = name;
    rename(at, name);
}

// An id with no definition counts as a string, the same default as for standard names.
int CLoadFileMapFieldsPg::CustomTypeOf(std::uint32_t id) const {
    if (m_pCustPropDefs == nullptr) return static_cast<int>(kStringType);
    for (const auto& def : m_pCustPropDefs->GetDefinitions())
        if (def.id == id) return def.type;
    return static_cast<int>(kStringType);
}

// Expects a name with doubled ampersands: the entry "R&D" is found by "R&&D". Returns -1 if
// nothing matches; SelectColumn then tries the text as it stands.
int CLoadFileMapFieldsPg::FindNameEntry(const std::string& name) const {
    ui::ListControl names(control(kName));
    for (int i = 0; i < names.count(); ++i)
        if (doubledAmpersands(names.itemText(i)) == name) return i;
    return -1;
}

// 0 stands both for a standard name and for a name that is not in the box.
std::uint32_t CLoadFileMapFieldsPg::CustomIdOf(const std::string& name) const {
    const int entry = FindNameEntry(name);
    return entry >= 0 ? static_cast<std::uint32_t>(ui::ListControl(control(kName)).itemData(entry)) : 0;
}

// Makes a column current and shows its mapping in the controls. An index out of range is ignored,
// which covers the -1 of an empty selection in the field box.
void CLoadFileMapFieldsPg::SelectColumn(int column) {
    const CLoadFileLSPData* settings = Settings();
    if (settings == nullptr || column < 0 || static_cast<std::size_t>(column) >= settings->m_columns.size())
        return;
    // The skip, new-document and kWhen handlers write to this column, so it must change together
    // with what the controls show.
    m_nSelected = column;
    const CLoadFileColumn& mapping = settings->m_columns[static_cast<std::size_t>(column)];
    ui::ListControl(control(kField)).setCurSel(column);
    ui::ListControl names(control(kName));
    int entry = FindNameEntry(mapping.m_strTarget);
    if (entry < 0) entry = names.findStringExact(mapping.m_strTarget);
    names.setCurSel(entry);
    ui::Button(control(kSkip)).setCheck(mapping.m_bSkip ? 1 : 0);
    ui::Button(control(kNewDoc)).setCheck(mapping.m_nNewDocMode != 0 ? 1 : 0);
    ui::ListControl when(control(kWhen));
    control(kWhen).enable(mapping.m_nNewDocMode != 0);
    // For a column without a mode the box keeps its last choice, which OnNewDocClick then uses
    // when the column is ticked.
    if (mapping.m_nNewDocMode != 0)
        for (int i = 0; i < when.count(); ++i)
            if (when.itemData(i) == mapping.m_nNewDocMode) when.setCurSel(i);
    if (m_list != nullptr) {
        m_list->setColumnWidth(column, m_list->columnWidth(column) + kWidenBy);
        m_list->ensureColumnVisible(column);
    }
}

void CLoadFileMapFieldsPg::OnFieldSelChange() {
    SelectColumn(ui::ListControl(control(kField)).curSel());
}

void CLoadFileMapFieldsPg::OnHeaderClick(int column) {
    SelectColumn(column);
}

void CLoadFileMapFieldsPg::OnNameSelChange() {
    ui::ListControl names(control(kName));
    const int entry = names.curSel();
    if (entry < 0) return;
    std::string name = names.itemText(entry);
    const auto customId = static_cast<std::uint32_t>(names.itemData(entry));
    // The column number leads the field box's text.
    const int column = std::atoi(control(kField).text().c_str()) - 1;
    if (column < 0) return;
    // Custom names are stored with doubled ampersands; standard names are stored as the box shows
    // them.
    if (customId != 0) name = doubledAmpersands(name);
    if (name == loadfile::kDocLevelNotesAndAuthors) name = loadfile::kDocLevelNotesAndAuthorsStored;
    ResetColumnName(column, name, customId, true, SourceNameOf(column));
    UpdateNote();
}

void CLoadFileMapFieldsPg::OnSkipClick() {
    CLoadFileLSPData* settings = Settings();
    if (settings == nullptr || m_nSelected < 0 ||
        static_cast<std::size_t>(m_nSelected) >= settings->m_columns.size())
        return;
    settings->m_columns[static_cast<std::size_t>(m_nSelected)].m_bSkip =
        ui::Button(control(kSkip)).checked() == 1;
}

void CLoadFileMapFieldsPg::OnNewDocClick() {
    CLoadFileLSPData* settings = Settings();
    if (settings == nullptr || m_nSelected < 0 ||
        static_cast<std::size_t>(m_nSelected) >= settings->m_columns.size())
        return;
    CLoadFileColumn& selected = settings->m_columns[static_cast<std::size_t>(m_nSelected)];
    if (ui::Button(control(kNewDoc)).checked() == 1) {
        // One column at most may start documents, so ticking this one takes the mode away from all
        // the others first.
        for (CLoadFileColumn& column : settings->m_columns) column.m_nNewDocMode = 0;
        ui::ListControl when(control(kWhen));
        selected.m_nNewDocMode = static_cast<std::int32_t>(when.itemData(when.curSel()));
        control(kWhen).enable(true);
    } else {
        selected.m_nNewDocMode = 0;
        control(kWhen).enable(false);
    }
}

// The box is enabled just for a column that has a mode, so a change here switches between modes
// and does not turn an ordinary column into a document start.
void CLoadFileMapFieldsPg::OnWhenSelChange() {
    CLoadFileLSPData* settings = Settings();
    if (settings == nullptr || m_nSelected < 0 ||
        static_cast<std::size_t>(m_nSelected) >= settings->m_columns.size())
        return;
    ui::ListControl when(control(kWhen));
    settings->m_columns[static_cast<std::size_t>(m_nSelected)].m_nNewDocMode =
        static_cast<std::int32_t>(when.itemData(when.curSel()));
}

void CLoadFileMapFieldsPg::OnFirstRowClick() {
    CLoadFileLSPData* settings = Settings();
    if (settings == nullptr) return;
    const bool ticked = ui::Button(control(kFirstRow)).checked() == 1;
    // All the state is set before Refresh: this flag decides whether the first row is listed as
    // data, AutoMapping fills the targets that become the headings, and m_bUserFirstRow decides
    // whether the row supplies the field names. Unticking leaves the mapped targets in place.
    settings->m_bFirstRowIsFieldNames = ticked;
    if (ticked) AutoMapping();
    m_bUserFirstRow = ticked;
    Refresh();
}

void CLoadFileMapFieldsPg::AutoMapping() {
    CLoadFileMgr* mgr = Manager();
    if (mgr == nullptr) return;
    CLoadFileLSPData& current = mgr->GetCurrentSettings();
    // Restarts the parser with the current delimiters so that the next row read is the heading
    // row. Refresh starts reading again afterwards.
    m_parser.Begin(current.m_fieldDelim.GetChars(), current.m_subfieldDelim.GetChars(),
                   current.m_textQual.GetChars(), current.m_rowDelim.GetChars(), mgr->GetCurrentTypeName());
    std::vector<std::string> first;
    if (m_parser.ReadRow(first) != 1) return;
    ui::ListControl names(control(kName));
    for (std::size_t c = 0; c < current.m_columns.size(); ++c) {
        // Fills in unmapped columns and leaves the user's own choices alone.
        if (current.m_columns[c].m_strTarget != loadfile::kNone) continue;
        // The heading row may be shorter than the column list; the surplus columns stay unmapped.
        if (c >= first.size()) {
            VXLogPPError(WithLogLocation("The load file field cannot be mapped to a destination field.",
                                         "LoadFileMapFieldsPg", __LINE__, __PRETTY_FUNCTION__)
                             .c_str());
            continue;
        }
        const std::string heading = m_bKeyFacts ? keyFactFieldOf(first[c]) : first[c];
        if (FindNameEntry(heading) < 0) continue;
        // The first column wins: with "Author" as heading of columns 0 and 1, column 0 takes it
        // and column 1 stays at kNone. The target is written directly, and the file path rules are
        // applied when Refresh passes the columns through ResetColumnName.
        const bool taken =
            std::any_of(current.m_columns.begin(), current.m_columns.end(),
                        [&](const CLoadFileColumn& column) { return column.m_strTarget == heading; });
        if (!taken) current.m_columns[c].m_strTarget = heading;
    }
    UpdateNote();
}

// The second number is the count of load-file columns, not of target names: 3 mapped out of 5
// columns reads "3 column(s) have been mapped to 5 available fields". Without settings both are 0.
void CLoadFileMapFieldsPg::UpdateNote() {
    const CLoadFileLSPData* settings = Settings();
    const std::size_t columns = settings != nullptr ? settings->m_columns.size() : 0;
    const auto mapped = settings != nullptr
                            ? std::count_if(settings->m_columns.begin(), settings->m_columns.end(),
                                            [](const CLoadFileColumn& column) {
                                                return column.m_strTarget != loadfile::kNone;
                                            })
                            : 0;
    char text[128];
    std::snprintf(text, sizeof text, "NOTE: %d column(s) have been mapped to %d available fields",
                  static_cast<int>(mapped), static_cast<int>(columns));
    control(kNote).setText(text);
}

bool CLoadFileMapFieldsPg::OnWizardFinish() {
    CLoadFileLSPData* settings = Settings();
    if (settings == nullptr) return false;
    // RunImport changes targets and skip flags before its checks can fail. This copy lets a failed
    // run give the user back the mapping as it was.
    const std::vector<CLoadFileColumn> saved = settings->m_columns;
    if (!m_strWarning.empty()) {
        CDataValidationDlg dialog;
        dialog.m_strMessage = m_strWarning;
        // Any other result of the dialog accepts the mismatch and goes on to the import.
        if (dialog.doModal() == CDataValidationDlg::kResultModify) {
            // Back to the mapping the column had before the warning.
            if (m_nPrevColumn >= 0 && static_cast<std::size_t>(m_nPrevColumn) < settings->m_columns.size()) {
                settings->m_columns[static_cast<std::size_t>(m_nPrevColumn)].m_strTarget = m_strPrevName;
                if (m_list != nullptr) m_list->setColumnText(m_nPrevColumn, m_strPrevName);
                SelectColumn(m_nPrevColumn);
                ui::ListControl names(control(kName));
                int entry = FindNameEntry(m_strPrevName);
                if (entry < 0) entry = names.findStringExact(m_strPrevName);
                names.setCurSel(entry);
                // Runs the selection handler on the restored name, which repeats the type check
                // and clears the warning if the types now agree. Without it the old warning would
                // come up again at the next finish.
                OnNameSelChange();
            }
            if (m_list != nullptr) m_list->focusList();
            return false;
        }
    }
    std::string error;
    if (!RunImport(error)) {
        // The message can be empty, when the sheet, the list or the processor is absent; the page
        // then just stays open.
        if (!error.empty()) ui::messageBox(error, {}, plat::msgbox::MB_OK);
        settings->m_columns = saved;
        return false;
    }
    // Problems in single rows are reported but do not stop the wizard from finishing.
    ShowRowErrors();
    return CWizardPage::OnWizardFinish();
}

// The rows the run could not take as they stand, told once at the end: their records were
// dropped, or kept with what could be read.
void CLoadFileMapFieldsPg::ShowRowErrors() {
    CWizardSheet* sheet = Sheet();
    CLoadFileMgr* mgr = Manager();
    if (sheet == nullptr || sheet->GetErrorList().empty()) return;
    const std::vector<std::string>& errors = sheet->GetErrorList();
    std::string path = mgr != nullptr ? mgr->GetLoadFilePath() : std::string();
    // Accepts both kinds of separator; a path without one is shown whole.
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) path.erase(0, slash + 1);
    // Every problem reaches the log, which has room for all of them.
    for (const std::string& error : errors) VXLogPPWarnF("Load file %s: %s", path.c_str(), error.c_str());
    // Keeps the message box to a readable size: with 23 problems it lists 20 and ends with "...
    // and 3 more."
    constexpr std::size_t kShown = 20;
    std::string text = "Problems found in the rows of " + path + ":\n";
    for (std::size_t i = 0; i < errors.size() && i < kShown; ++i) text += "\n" + errors[i];
    if (errors.size() > kShown) text += "\n... and " + std::to_string(errors.size() - kShown) + " more.";
    ui::messageBox(text, {}, plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
}

// Settles which columns take part, checks the mapping, then sends each listed row to the content
// processor. Returns false with a message for a mapping the user can correct, and with an empty
// one when an object it needs is absent.
bool CLoadFileMapFieldsPg::RunImport(std::string& error) {
    error.clear();
    CWizardSheet* sheet = Sheet();
    CLoadFileMgr* mgr = Manager();
    if (sheet == nullptr || mgr == nullptr || m_list == nullptr) return false;
    CLoadFileLSPData& current = mgr->GetCurrentSettings();

    bool fileField = false;
    std::string newDocName;
    int newDocColumn = -1;
    std::int32_t newDocMode = 0;
    for (std::size_t c = 0; c < current.m_columns.size(); ++c) {
        CLoadFileColumn& column = current.m_columns[c];
        // A starts-with test: rfind from position 0 can match at the very beginning and nowhere
        // else.
        if (column.m_strTarget.rfind("File", 0) == 0) fileField = true;
        // An unmapped column is not imported, unless it marks where documents start.
        if (column.m_strTarget == loadfile::kNone) column.m_bSkip = true;
        // Must follow the line that skips unmapped columns. An unmapped column with mode 1 is
        // first marked as skipped, then renamed to kNewDoc and brought back, so its cells still
        // reach the processor.
        if (column.m_nNewDocMode != 0 && column.m_bSkip) {
            column.m_strTarget = loadfile::kNewDoc;
            column.m_bSkip = false;
        }
        // Read after the renaming above, so that the name given to Begin is the one the rows
        // carry.
        if (column.m_nNewDocMode != 0) {
            newDocName = column.m_strTarget;
            newDocColumn = static_cast<int>(c);
            newDocMode = column.m_nNewDocMode;
        }
    }
    if (m_bKeyFacts) {
        // Every key fact needs its title: without a column for it no row could be imported.
        const bool titleMapped = std::any_of(
            current.m_columns.begin(), current.m_columns.end(), [](const CLoadFileColumn& column) {
                return !column.m_bSkip && column.m_strTarget == loadfile::kTitle;
            });
        if (!titleMapped) {
            error = "Title is a required field";
            return false;
        }
    } else {
        if (!fileField) {
            error = "A field identifying files to import must be specified.";
            return false;
        }
        // In this mode a filled cell starts a document, so the first row must have one. The mode
        // is tested first: with no document-start column it is 0, and GetCell is not called with
        // column -1.
        if (newDocMode == kNotEmpty && m_rows.GetRowCount() > 0 && m_rows.GetCell(0, newDocColumn).empty()) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "Field %d indicates start of new document and must not be empty in first row.",
                          newDocColumn + 1);
            error = text;
            return false;
        }
    }

    CLoadFileContentProcessor* processor = mgr->GetContentProcessor();
    if (processor == nullptr) return false;
    // The processor is given the sheet's record and error lists; RegisterNames and ShowRowErrors
    // read them once the run is over.
    processor->Begin(mgr->GetLoadFilePath(), newDocName, newDocMode, sheet->GetData(), sheet->GetErrorList(),
                     m_bKeyFacts);

    // The row's make-up is the same for every row: the columns imported and their ids.
    struct Mapped {
        int column;
        std::string name;
        std::uint32_t id;
    };
    // Looked up once before the loop, because CustomIdOf searches the whole name box for each
    // name.
    std::vector<Mapped> mapped;
    for (std::size_t c = 0; c < current.m_columns.size(); ++c) {
        const CLoadFileColumn& column = current.m_columns[c];
        if (!column.m_bSkip)
            mapped.push_back({static_cast<int>(c), column.m_strTarget, CustomIdOf(column.m_strTarget)});
    }
    const bool ocr = sheet->GetOCRCheck();
    // Stays 0 when the sheet has no content property settings.
    std::uint32_t category = 0;
    if (IContentPropertySettings* settings = sheet->GetContentPropertySettings()) {
        settings->SetDefaultOCR(ocr);
        category = static_cast<std::uint32_t>(settings->GetNavCatID());
    }
    const std::string qualifier = current.m_textQual.GetDisplayText();
    const std::string subfield = current.m_subfieldDelim.GetDisplayText();
    CLoadFileContentProcessor::Row row;
    for (int item = 0; item < m_list->itemCount(); ++item) {
        // The same row object serves every item; without this each row would also carry the cells
        // of the rows before it.
        row.clear();
        for (const Mapped& m : mapped) row.push_back({m.name, m_rows.GetCell(item, m.column), m.id});
        // The processor gets the number stored as the item's data, while GetCell takes the item's
        // position in the list. The two are not interchangeable.
        processor->ProcessRow(static_cast<int>(m_list->itemData(item)), row, sheet->GetChosenGroups(),
                              qualifier, subfield, ocr, category);
    }
    // No further row can mark the end of the last document, so its record is completed here.
    if (!m_bKeyFacts) processor->FinishRecord();

    if (IContentPropertySettings* settings = sheet->GetContentPropertySettings()) {
        // Reached after the checks and the rows, so a run turned down for its mapping adds no
        // delimiters to the store.
        CLoadFileDataStore& store = settings->GetLoadFileDataStore();
        store.AddCustomFieldDelim(current.m_fieldDelim.GetDisplayText());
        store.AddCustomTextQual(current.m_textQual.GetDisplayText());
        store.AddCustomRowDelim(current.m_rowDelim.GetDisplayText());
    }
    // Has to come after the rows are processed, since it reads the finished records.
    RegisterNames();
    return true;
}

// The persons the records name go to the host's person controller.
void CLoadFileMapFieldsPg::RegisterNames() {
    CWizardSheet* sheet = Sheet();
    // Registration is optional: without the cache, the controller or the flag the import still
    // succeeds and no names are passed on.
    if (sheet == nullptr || m_pCache == nullptr || m_pController == nullptr || !m_bRegisterNames) return;
    for (const CDataImportData& record : sheet->GetData()) {
        for (const std::string* name : {&record.GetAuthor(), &record.GetTo(), &record.GetCC(),
                                        &record.GetBCC(), &record.GetCustodian()}) {
            // Empty fields are left out. A name found in several fields or records is handed over
            // each time, as nothing here removes repeats.
            if (name->empty()) continue;
            TZFC::LString first, last;
            m_pCache->ParseNameString(*name, first, last);
            m_pController->AddCharacter(first.c_str(), last.c_str(), true, true);
        }
    }
}
