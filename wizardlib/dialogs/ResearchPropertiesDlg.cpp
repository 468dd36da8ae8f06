/*
 * Runs the modal property sheet for one research item, with an optional read-only child panel
 * below the item's own fields. The constructors only fill members and build the panel object;
 * windows come later, when onInitDialog has AddVantor create the panel and then sets limits,
 * anchors, lists and enabling. Values travel between members and controls through doDataExchange,
 * so the getters show what the last updateData(true) read. The click handlers and onOK call it
 * first where they depend on the current controls. The panel must go before the dialog that is its
 * parent.
 */
#include "wizardlib/dialogs/ResearchPropertiesDlg.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlHooks.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/controls/ReadOnlyDialog.h"
#include "shell/kit/frame/WindowHelpers.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/dialogs/WizardResources.h"
#include "wizardlib/records/WizardStrings.h"

namespace ui = plat::ui;
namespace mb = plat::msgbox;

namespace {

// These ids must agree with the numbers in the templates that WizardResources.cpp builds, since
// control() and the exchange calls find a control by id alone.
constexpr int kTitle = 4012, kType = 4013, kAuthor = 4014, kCategory = 4015, kDateCheck = 4018, kDate = 4019;
constexpr int kOcr = 4020, kComments = 4021, kGroups = 4064, kHelp = 4065, kSeparator = 9063;
constexpr int kFlag = 4029;

// Called while the base class is being constructed, so registration has to happen here, before the
// lookup; a constructor body would be too late. An id that is not registered gives an empty
// template instead of a null dereference.
ui::DialogTemplate templateOf(int id) {
    EnsureWizardResources();
    const ui::DialogTemplate* t = ui::res::findDialog(id);
    return t ? *t : ui::DialogTemplate{};
}

}  // namespace

// CVantorProperties ------------------------------------------------------------------------

CVantorProperties::CVantorProperties(const std::string& updated, const std::string& event,
                                     const std::string& database, const std::string& requested,
                                     const plat::gfx::Image* flag, ui::Window* parent)
    : ui::Dialog(templateOf(IDD_VANTOR_PROPERTIES), parent),
      m_updated(updated),
      m_event(event),
      m_database(database),
      m_requested(requested) {
    // The pointer is not kept, only the Image object made from it. With null, m_flag stays empty
    // and onInitDialog leaves the picture control alone.
    if (flag != nullptr) m_flag = *flag;
}

CVantorProperties::~CVantorProperties() {
    destroy();
}

void CVantorProperties::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, 4024, m_updated);
    ui::ddxText(dx, 4025, m_event);
    ui::ddxText(dx, 4027, m_database);
    ui::ddxText(dx, 4028, m_requested);
}

bool CVantorProperties::onInitDialog() {
    ui::Dialog::onInitDialog();
    if (m_flag) ui::setStaticPicture(control(kFlag), *m_flag);
    return false;
}

// CResearchPropertiesDlg -------------------------------------------------------------------

void CResearchPropertiesDlg::init(ui::Window*) {
    // Every constructor reaches this once, through delegation. The handlers capture this, so the
    // dialog object has to stay at its address for as long as they can be called.
    onCommand(kDateCheck, [this] { OnDateCheckBoxClicked(); });
    onCommand(kGroups, [this] { OnBnClickedGroups(); });
    onCommand(kHelp, [this] { OnBnClickedHelp(); });
    onCommand(kOcr, [this] { OnDocPropOCRCheck(); });
}

// The host's icon is accepted but not shown: the dialog has no place for it.
CResearchPropertiesDlg::CResearchPropertiesDlg(int /*icon*/, bool readOnly, bool ocrChangeable, bool ocrKnown,
                                               const Groups& groups, ui::Window* parent)
    : ui::Dialog(templateOf(IDD_RESEARCH_PROPERTIES), parent),
      m_readOnly(readOnly),
      m_ocrChangeable(ocrChangeable),
      m_ocrKnown(ocrKnown),
      m_groups(groups) {
    init(parent);
}

CResearchPropertiesDlg::CResearchPropertiesDlg(ui::Window* parent, int icon, unsigned long itemId,
                                               std::string title, std::string type, std::string author,
                                               OleDateTime date, bool ocr, bool readOnly, bool ocrChangeable,
                                               bool ocrKnown, const Groups& groups)
    : CResearchPropertiesDlg(icon, readOnly, ocrChangeable, ocrKnown, groups, parent) {
    m_itemId = itemId;
    m_title = std::move(title);
    m_type = std::move(type);
    m_author = std::move(author);
    // An invalid date leaves m_date at its default, the moment of construction, and the date box
    // unticked. If the user then ticks the box, the saved date carries the time of day of that
    // moment.
    if (date.IsValid()) {
        m_date = date;
        m_hasDate = 1;
    }
    // m_ocr follows the check box; m_ocrAtStart remembers the state the item came with, which
    // OnDocPropOCRCheck needs to decide whether to ask.
    m_ocr = m_ocrAtStart = ocr ? 1 : 0;
}

CResearchPropertiesDlg::CResearchPropertiesDlg(ui::Window* parent, int icon, unsigned long itemId,
                                               std::string title, std::string type, std::string author,
                                               OleDateTime date, bool ocr, List types, List authors,
                                               List categories, bool readOnly, bool ocrChangeable,
                                               bool ocrKnown, const Groups& groups)
    : CResearchPropertiesDlg(parent, icon, itemId, std::move(title), std::move(type), std::move(author), date,
                             ocr, readOnly, ocrChangeable, ocrKnown, groups) {
    m_typeList = std::move(types);
    m_authorList = std::move(authors);
    m_categoryList = std::move(categories);
}

// Delegates with a null flag picture. The three lists and the int have no effect in this form;
// SetTypeList, SetAuthorList and SetCategoryList can still supply lists before the dialog opens.
CResearchPropertiesDlg::CResearchPropertiesDlg(ui::Window* parent, int icon, unsigned long itemId,
                                               std::string title, std::string type, std::string author,
                                               OleDateTime date, bool ocr, List, List, List, int,
                                               std::string updated, std::string event, std::string database,
                                               std::string requested, bool readOnly, bool ocrChangeable,
                                               const Groups& groups)
    : CResearchPropertiesDlg(parent, icon, itemId, std::move(title), std::move(type), std::move(author), date,
                             ocr, List(), List(), List(), 0, std::move(updated), std::move(event),
                             std::move(database), std::move(requested), nullptr, readOnly, ocrChangeable,
                             groups) {}

// Passes false for ocrKnown, so onInitDialog ticks and disables the OCR box, and GetOCR then
// returns true, whatever ocr and ocrChangeable were.
CResearchPropertiesDlg::CResearchPropertiesDlg(ui::Window* parent, int icon, unsigned long itemId,
                                               std::string title, std::string type, std::string author,
                                               OleDateTime date, bool ocr, List, List, List, int,
                                               std::string updated, std::string event, std::string database,
                                               std::string requested, const plat::gfx::Image* flag,
                                               bool readOnly, bool ocrChangeable, const Groups& groups)
    : CResearchPropertiesDlg(parent, icon, itemId, std::move(title), std::move(type), std::move(author), date,
                             ocr, readOnly, ocrChangeable, false, groups) {
    // Makes only the object. Its window needs the dialog's window as parent, so AddVantor creates
    // it once that exists.
    m_panel = std::make_unique<CVantorProperties>(updated, event, database, requested, flag, this);
}

CResearchPropertiesDlg::~CResearchPropertiesDlg() {
    // The order matters: the anchors were built on the panel, and the panel is a child of this
    // dialog. Each is released before the thing it refers to.
    m_panelAnchors.reset();
    m_panel.reset();
    destroy();
}

int CResearchPropertiesDlg::DoModal() {
    return doModal();
}

// Saving through ExchangeOleDate stores a date even when the box is unticked, so the invalid
// status has to be set here. It is set on m_date itself and not on a copy.
OleDateTime CResearchPropertiesDlg::GetDate() {
    if (m_hasDate == 0) m_date.SetStatus(OleDateTime::invalid);
    return m_date;
}

void CResearchPropertiesDlg::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, kTitle, m_title);
    ui::ddxText(dx, kComments, m_comments);
    ui::ddxText(dx, kType, m_type);
    ui::ddxText(dx, kAuthor, m_author);
    ui::ddxText(dx, kCategory, m_category);
    ui::ddxCheck(dx, kDateCheck, m_hasDate);
    ui::ddxCheck(dx, kOcr, m_ocr);
    ExchangeOleDate(dx, kDate, m_date);
}

void CResearchPropertiesDlg::AddVantor() {
    // Makes repeated calls harmless: nothing happens without a panel, before the dialog has a
    // window, or once the panel has been created.
    if (!m_panel || m_panel->isCreated() || !isCreated()) return;
    ui::Control separator = control(kSeparator);
    const int top = separator.rect().bottom;
    if (!ui::createChildDialog(*m_panel, *this, {0, top})) return;
    separator.show(true);
    // Taking the template units as they stand, the separator ends at 165 and the panel is 92 high.
    // The window grows from 190 to 282, and the 14 high buttons move from 169 to 257, just below
    // the panel.
    const int height = m_panel->clientRect().height();
    const plat::gfx::Rect r = windowRect();
    moveWindow(plat::gfx::Rect{r.left, r.top, r.right, r.bottom + height});
    for (const int id : {ui::IDOK, ui::IDCANCEL, kHelp}) {
        const plat::gfx::Rect b = control(id).rect();
        control(id).move(plat::gfx::Rect{b.left, top + height, b.right, top + height + b.height()});
    }
}

bool CResearchPropertiesDlg::onInitDialog() {
    // Has to come before the anchors are made further down, so that they are set on the enlarged
    // window and the moved buttons.
    if (m_panel) AddVantor();
    ui::Dialog::onInitDialog();
    for (const int id : {kType, kAuthor, kCategory}) item<ui::ComboBox>(id).setLimitText(255);
    for (const int id : {kTitle, kComments}) item<ui::Edit>(id).setLimitText(1024);
    // The multi-line comments take no more typed characters at the limit either.
    item<ui::Edit>(kComments).setCharFilter(
        [this](char c) { return c == '\b' || control(kComments).text().size() < 1024; });

    // With the panel present, the comments only widen, because the panel occupies the space below
    // them. Without it, they take up the extra height as well.
    m_anchors = std::make_unique<ui::ControlAnchors>(*this);
    if (m_panel && m_panel->isCreated()) {
        m_anchors->setAnchor(kComments, ui::kAnchorTopLeft, ui::kAnchorTopRight);
        m_anchors->setAnchor(kSeparator, ui::kAnchorTopLeft, ui::kAnchorTopRight);
        m_panelAnchors = std::make_unique<ui::ControlAnchors>(*m_panel);
        for (const int id : {4024, 4025})
            m_panelAnchors->setAnchor(id, ui::kAnchorTopLeft, ui::kAnchorTopRight);
        for (const int id : {4056, 4057})
            m_panelAnchors->setAnchor(id, ui::kAnchorBottomLeft, ui::kAnchorBottomLeft);
        for (const int id : {4027, 4028})
            m_panelAnchors->setAnchor(id, ui::kAnchorBottomLeft, ui::kAnchorBottomRight);
    } else {
        m_anchors->setAnchor(kComments, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
        m_anchors->setAnchor(kGroups, ui::kAnchorBottomLeft, ui::kAnchorBottomLeft);
    }
    for (const int id : {ui::IDOK, ui::IDCANCEL, kHelp})
        m_anchors->setAnchor(id, ui::kAnchorBottomRight, ui::kAnchorBottomRight);
    for (const int id : {kTitle, kType, kAuthor, kCategory})
        m_anchors->setAnchor(id, ui::kAnchorTopLeft, ui::kAnchorTopRight);

    for (const auto& [id, list] : {std::pair{kType, &m_typeList}, std::pair{kAuthor, &m_authorList},
                                   std::pair{kCategory, &m_categoryList}}) {
        ui::ComboBox box = item<ui::ComboBox>(id);
        for (const std::string& entry : *list) box.addString(entry);
    }
    // The template starts the picker disabled, so an item that arrives with a valid date needs it
    // switched on here.
    control(kDate).enable(m_hasDate != 0);
    if (m_readOnly) {
        // Help and Groups are enabled after this call, so they stay usable in a read-only dialog
        // whatever it did to them.
        MakeDialogReadOnly(*this);
        control(kHelp).enable(true);
    }
    if (m_groups && m_groups->IsAvailable()) {
        control(kGroups).show(true);
        control(kGroups).enable(true);
    }
    // An unknown OCR state is shown as ticked and locked. m_ocr is set along with the box so that
    // GetOCR agrees with what is displayed.
    if (!m_ocrKnown) {
        item<ui::Button>(kOcr).setCheck(1);
        m_ocr = 1;
        control(kOcr).enable(false);
    } else {
        item<ui::Button>(kOcr).setCheck(m_ocr != 0 ? 1 : 0);
        control(kOcr).enable(m_ocrChangeable);
    }
    return true;
}

void CResearchPropertiesDlg::OnDateCheckBoxClicked() {
    // Reads the new tick into m_hasDate before the picker is switched to match it. The other
    // fields are read at the same time.
    updateData(true);
    control(kDate).enable(m_hasDate != 0);
}

void CResearchPropertiesDlg::onOK() {
    // A failed exchange or an empty title keeps the dialog open. Only a completely empty title is
    // refused; a single space passes.
    if (!updateData(true)) return;
    if (m_title.empty()) {
        MessageBoxTypeF(mb::MB_OK, "%s", "Title is a required field");
        control(kTitle).setFocus();
        return;
    }
    endDialog(ui::IDOK);
}

void CResearchPropertiesDlg::OnBnClickedGroups() {
    if (!m_groups || !m_groups->IsAvailable()) return;
    std::list<std::string> chosen;
    bool confirmed = false;
    // The title handed over is the one from the last updateData(true), not necessarily the text
    // now in the edit.
    m_groups->ShowGroupDialog(20, static_cast<int>(m_itemId), m_title.c_str(), chosen, confirmed, this);
}

void CResearchPropertiesDlg::OnBnClickedHelp() {
    ShowHelpTopic(3009);
}

// Asks only when OCR is being cleared on an item that started with it. After No, the tick and
// m_ocr go back to 1, so the next clearing asks again. After Yes, m_ocrAtStart becomes 0 and the
// question does not return while the dialog lives. No is the default button.
void CResearchPropertiesDlg::OnDocPropOCRCheck() {
    updateData(true);
    if (m_ocr != 0 || m_ocrAtStart == 0) return;
    const int answer = MessageBoxTypeF(mb::MB_YESNO | ui::MB_DEFBUTTON2 | mb::MB_ICONQUESTION, "%s",
                                       WizardString(4011).c_str());
    if (answer == ui::IDNO) {
        m_ocr = 1;
        item<ui::Button>(kOcr).setCheck(1);
    } else {
        m_ocrAtStart = 0;
    }
}
