/*
 * Fills, runs and reads back the properties dialog of a document, and adapts it for a pleading.
 * The constructor stores the values and binds the buttons, onInitDialog fills the controls and
 * settles which are enabled, and updateData moves values between controls and members through
 * doDataExchange. The check-box handlers and onOK exchange first and then decide from the members.
 * Help and groups go through virtual methods, so the pleading dialog changes the topic and the
 * data type and shares the rest.
 */
#include "wizardlib/dialogs/DocPropDlg.h"

#include <map>
#include <utility>

#include "foundation/tzfc/TzfcString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/controls/ControlHooks.h"
#include "platform/ui/controls/DateEdit.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/sheet/PropertySheet.h"
#include "shell/kit/controls/ReadOnlyDialog.h"
#include "shell/kit/frame/WindowHelpers.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/dialogs/WizardResources.h"
#include "wizardlib/records/WizardStrings.h"

namespace ui = plat::ui;
namespace mb = plat::msgbox;

namespace {

constexpr int kTitle = 4031, kType = 4032, kAuthor = 4033, kRecipient = 4034, kBatesStart = 4035,
              kBatesEnd = 4036;
constexpr int kDateCheck = 4037, kOcr = 4038, kDate = 4039, kBatesLabel = 4040, kThroughLabel = 4041;
constexpr int kClose = 4063, kGroups = 4064;
constexpr int kTextLimit = 255;

// Runs while the base class is being constructed, so it is a free function that touches no member.
// The resources must be registered before the lookup; if the template is not found, an empty one
// is used.
ui::DialogTemplate docPropTemplate() {
    EnsureWizardResources();
    const ui::DialogTemplate* t = ui::res::findDialog(IDD_DOCPROPS);
    return t ? *t : ui::DialogTemplate{};
}

}  // namespace

CDocPropDlg::CDocPropDlg(unsigned long itemId, int icon, const std::string& title, const std::string& type,
                         const std::string& author, const std::string& recipient,
                         const std::string& batesStart, const std::string& batesEnd, const OleDateTime& date,
                         int ocr, bool ocrKnown, const std::vector<std::string>& typeList,
                         const std::vector<std::string>& authorList,
                         const std::vector<std::string>& recipientList, bool readOnly, bool ocrChangeable,
                         const std::shared_ptr<IItemDataGroupDlgFn>& groups, ICharacterCache* cache,
                         ICharacterCtlr* controller, bool registerNames, ui::Window* parent)
    : ui::Dialog(docPropTemplate(), parent),
      m_icon(icon),
      m_title(title),
      m_type(type),
      m_author(author),
      m_recipient(recipient),
      m_batesStart(batesStart),
      m_batesEnd(batesEnd),
      m_hasDate(date.IsValid() ? 1 : 0),
      m_ocr(ocr),
      m_ocrAtStart(ocr),
      m_ocrKnown(ocrKnown),
      m_date(date),
      m_typeList(&typeList),
      m_authorList(&authorList),
      m_recipientList(&recipientList),
      m_readOnly(readOnly),
      m_ocrChangeable(ocrChangeable),
      m_itemId(itemId),
      m_groups(groups),
      m_cache(cache),
      m_controller(controller),
      m_registerNames(registerNames) {
    // Close is the read-only dialog's replacement for OK and Cancel, and ends it the way Cancel
    // does.
    onCommand(kClose, [this] { onCancel(); });
    onCommand(kDateCheck, [this] { OnDocPropDateCheck(); });
    onCommand(kGroups, [this] { OnBnClickedGroups(); });
    onCommand(kOcr, [this] { OnDocPropOCRCheck(); });
    onCommand(ui::kIdHelp, [this] { DoHelp(); });
}

CDocPropDlg::~CDocPropDlg() {
    // The window is destroyed here, while the name boxes attached to its controls and the anchors
    // still exist; members are destroyed only after this body.
    destroy();
}

int CDocPropDlg::DoModal() {
    return doModal();
}

// One list serves both directions. A field added here is also read back by both check-box handlers
// and by onOK.
void CDocPropDlg::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, kTitle, m_title);
    ui::ddxText(dx, kBatesStart, m_batesStart);
    ui::ddxText(dx, kBatesEnd, m_batesEnd);
    ui::ddxText(dx, kType, m_type);
    ui::ddxText(dx, kAuthor, m_author);
    ui::ddxText(dx, kRecipient, m_recipient);
    ui::ddxCheck(dx, kDateCheck, m_hasDate);
    ui::ddxCheck(dx, kOcr, m_ocr);
    ExchangeOleDate(dx, kDate, m_date);
}

bool CDocPropDlg::onInitDialog() {
    // The caption's "?" button arrives as the system command of context help.
    ui::setContextHelpButton(*this, [this] { OnSysCommand(static_cast<unsigned>(ui::kSysContextHelp), 0); });
    // The base call comes before the steps below, which work on the controls and partly replace
    // what the exchange put there.
    ui::Dialog::onInitDialog();
    for (const int id : {kType, kAuthor, kRecipient}) item<ui::ComboBox>(id).setLimitText(kTextLimit);
    for (const int id : {kTitle, kBatesStart, kBatesEnd}) item<ui::Edit>(id).setLimitText(kTextLimit);

    // The name boxes attach to the existing controls before they are given characters or text.
    m_authorBox.SubclassDlgItem(kAuthor, *this);
    m_recipientBox.SubclassDlgItem(kRecipient, *this);
    ui::ComboBox typeBox = item<ui::ComboBox>(kType);
    for (const std::string& type : *m_typeList) typeBox.addString(type);

    // Without a cache the boxes stay plain text fields. The cache's maps go from name to id, and
    // the pairs are turned round to id and name for SetCharacters.
    if (m_cache != nullptr) {
        std::vector<std::pair<unsigned long, std::string>> characters;
        // The cache's maps in the order the names are offered: witnesses' first names,
        // attorneys' first names, witnesses' last names, attorneys' last names.
        for (auto map : {m_cache->GetWitnessFirstNames(), m_cache->GetAttorneyFirstNames(),
                         m_cache->GetWitnessLastNames(), m_cache->GetAttorneyLastNames()})
            for (const auto& [name, id] : map) characters.emplace_back(static_cast<unsigned long>(id), name);
        m_authorBox.SetCharacters(characters, true);
        m_recipientBox.SetCharacters(characters, false);
    }
    // The texts again: the boxes were filled after the exchange.
    m_authorBox.SetText(m_author);
    m_recipientBox.SetText(m_recipient);

    // With an unknown OCR state the box is ticked and locked, and m_ocr becomes 1 even if 0 was
    // passed in. Otherwise the box shows the given value, and m_ocrChangeable decides whether it
    // can be changed.
    if (!m_ocrKnown) {
        item<ui::Button>(kOcr).setCheck(1);
        m_ocr = 1;
        control(kOcr).enable(false);
    } else {
        item<ui::Button>(kOcr).setCheck(m_ocr != 0 ? 1 : 0);
        control(kOcr).enable(m_ocrChangeable);
    }
    control(kDate).enable(m_hasDate != 0);

    // Comes after the enabling above, so that read-only mode has the last word over the OCR and
    // date controls. Close is shown and enabled after the pass over the whole dialog.
    if (m_readOnly) {
        MakeDialogReadOnly(*this);
        control(ui::IDOK).show(false);
        control(ui::IDCANCEL).show(false);
        control(kClose).show(true);
        control(kClose).enable(true);
    }
    // Placed after the read-only step, so the groups button stays usable in a read-only dialog.
    if (m_groups && m_groups->IsAvailable()) {
        control(kGroups).show(true);
        control(kGroups).enable(true);
    }

    m_anchors = std::make_unique<ui::ControlAnchors>(*this);
    for (const int id : {ui::IDOK, ui::IDCANCEL, kClose})
        m_anchors->setAnchor(id, ui::kAnchorBottomRight, ui::kAnchorBottomRight);
    for (const int id : {kTitle, kType, kAuthor, kRecipient})
        m_anchors->setAnchor(id, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    // The two Bates fields share the width, meeting at the middle. If the dialog grows by 100, the
    // first gets 50 wider, the "through" label moves by 50, and the second moves by 50 and gets 50
    // wider.
    m_anchors->setAnchor(kBatesStart, ui::kAnchorTopLeft, ui::AnchorPoint{0.5, 0});
    m_anchors->setAnchor(kBatesEnd, ui::AnchorPoint{0.5, 0}, ui::kAnchorTopRight);
    m_anchors->setAnchor(kThroughLabel, ui::AnchorPoint{0.5, 0}, ui::AnchorPoint{0.5, 0});
    return true;
}

void CDocPropDlg::OnDocPropDateCheck() {
    // Reads the box into m_hasDate first; the member still has the old value when the click
    // arrives.
    updateData(true);
    control(kDate).enable(m_hasDate != 0);
}

void CDocPropDlg::OnDocPropOCRCheck() {
    updateData(true);
    // Only clearing a box that was set at the start needs a confirmation. Ticking it, or clearing
    // one that began empty, passes without a question.
    if (m_ocr != 0 || m_ocrAtStart == 0) return;
    // The second button, No, is the default, so pressing Enter keeps the OCR setting.
    const int answer = MessageBoxTypeF(mb::MB_YESNO | ui::MB_DEFBUTTON2 | mb::MB_ICONQUESTION, "%s",
                                       WizardString(4011).c_str());
    // No restores both the member and the box, which the click had already cleared. Yes sets
    // m_ocrAtStart to 0, so ticking and clearing the box again does not repeat the question.
    if (answer == ui::IDNO) {
        m_ocr = 1;
        item<ui::Button>(kOcr).setCheck(1);
    } else {
        m_ocrAtStart = 0;
    }
}

void CDocPropDlg::onOK() {
    // A failed exchange or an empty title leaves the dialog open, with nothing registered.
    if (!updateData(true)) return;
    if (m_title.empty()) {
        MessageBoxTypeF(mb::MB_OK, "%s", "Title is a required field");
        control(kTitle).setFocus();
        return;
    }
    // Names are registered only when asked for and when both helpers are there. Each box's text is
    // split into first and last name by the cache, then handed to the controller.
    if (m_registerNames && m_cache != nullptr && m_controller != nullptr) {
        for (const std::string& text : {m_authorBox.GetText(), m_recipientBox.GetText()}) {
            TZFC::LString first, last;
            m_cache->ParseNameString(text, first, last);
            m_controller->AddCharacter(first.c_str(), last.c_str(), true, true);
        }
    }
    endDialog(ui::IDOK);
}

// Other system commands are ignored here; context help ends up in the virtual DoHelp, like the
// help button.
void CDocPropDlg::OnSysCommand(unsigned command, long) {
    if (command == static_cast<unsigned>(ui::kSysContextHelp)) DoHelp();
}

void CDocPropDlg::DoDocumentGroups() {
    // Checked again here because the method is public and can be called without the button.
    if (!m_groups || !m_groups->IsAvailable()) return;
    std::list<std::string> chosen;
    bool confirmed = false;
    // The groups dialog records the assignment itself; the list it fills is not needed here.
    m_groups->ShowGroupDialog(GroupsDataType(), static_cast<int>(m_itemId), m_title.c_str(), chosen,
                              confirmed, this);
}

void CDocPropDlg::DoHelp() {
    ShowHelpTopic(3010);
}

// CPleadingPropDlg -------------------------------------------------------------------------

CPleadingPropDlg::~CPleadingPropDlg() = default;

bool CPleadingPropDlg::onInitDialog() {
    setText("Pleading Properties");
    // The base version must run first: it shows the groups button if there are groups, and the
    // test below relies on that.
    const bool result = CDocPropDlg::onInitDialog();
    for (const int id : {kBatesStart, kBatesEnd, kBatesLabel, kThroughLabel}) control(id).show(false);
    // The date and OCR rows take the Bates row's place.
    const int shift = control(kBatesStart).rect().top - control(kRecipient).rect().top;
    std::vector<int> moved{kDateCheck, kDate, kOcr};
    if (control(kGroups).isVisible()) moved.push_back(kGroups);
    for (const int id : moved) {
        // The shift is the distance between the recipient and Bates rows. With tops at 96 and 120
        // it is 24, so a date row at 144 moves up to 120. Both edges move by the same amount,
        // which keeps the height.
        const plat::gfx::Rect r = control(id).rect();
        control(id).move(plat::gfx::Rect{r.left, r.top - shift, r.right, r.bottom - shift});
    }
    return result;
}

void CPleadingPropDlg::DoDocumentGroups() {
    CDocPropDlg::DoDocumentGroups();
}

void CPleadingPropDlg::DoHelp() {
    ShowHelpTopic(3011);
}
