/*
 * Shows a bundle's case and client data and writes accepted edits back to it. onInitDialog fills
 * the fields from the bundle, and doDataExchange calls Save when data travels from the controls
 * back. While m_bAutoTitle holds, a change of plaintiff or defendant rewrites the title; a title
 * typed by hand ends that through OnTitleChanged, which uses m_bUpdating to tell the dialog's own
 * writes from the user's. The combo boxes also keep histories, which Save stores even without a
 * bundle.
 */
#include "shell/app/BundlePropertiesDlg.h"

#include <algorithm>
#include <cctype>

#include "bundle/model/PubBundle.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "shell/kit/controls/ReadOnlyDialog.h"

namespace ui = plat::ui;

namespace {

const char* const kFixedCaseTypes[] = {
    "Discrimination",         "FELA",
    "Insurance Litigation",   "Malicious Prosecution",
    "Medical Malpractice",    "Medical Negligence",
    "Personal Injury",        "Premises Liability",
    "Products Liability",     "Sexual Harassment",
    "Unfair Trade Practices", "Workers Compensation",
    "Wrongful Death",         "Wrongful Denial",
    "Wrongful Termination",
};

ui::DialogTemplate bundlePropertiesDialog() {
    using ui::ControlKind;
    namespace style = ui::style;
    const std::uint32_t combo = style::kComboDropDown | style::kTabStop;
    ui::DialogTemplate t;
    t.caption = "Bundle Properties";
    t.width = 374;
    t.height = 162;
    t.fontFace = "MS Sans Serif";
    // 6977, 6981 and 7077 have ids of their own because onInitDialog anchors them by id; the
    // labels with -1 get no anchor. Close lies on the same rectangle as OK and starts hidden, so
    // only one of the two may be visible at a time.
    t.controls = {
        {-1, ControlKind::Static, "&Plaintiff:", 20, 15, 30, 8},
        {CBundlePropertiesDlg::kPlaintiff, ControlKind::ComboBox, "", 50, 12, 105, 100, combo},
        {6977, ControlKind::Static, "D&efendant:", 163, 15, 38, 8},
        {CBundlePropertiesDlg::kDefendant, ControlKind::ComboBox, "", 202, 12, 105, 100, combo},
        {-1, ControlKind::Static, "&Case title:", 14, 35, 36, 8},
        {CBundlePropertiesDlg::kCaseTitle, ControlKind::Edit, "", 50, 32, 257, 14, style::kTabStop},
        {-1, ControlKind::Static, "Matter #:", 16, 57, 32, 8},
        {CBundlePropertiesDlg::kMatterNumber, ControlKind::Edit, "", 50, 54, 105, 14, style::kTabStop},
        {6981, ControlKind::Static, "Case &Type:", 161, 57, 40, 8},
        {CBundlePropertiesDlg::kCaseType, ControlKind::ComboBox, "", 202, 54, 105, 100, combo},
        {7077, ControlKind::Static, "", 7, 82, 300, 1},
        {-1, ControlKind::Static, "Cl&ient:", 26, 99, 24, 8},
        {CBundlePropertiesDlg::kClient, ControlKind::ComboBox, "", 50, 97, 257, 100, combo},
        {-1, ControlKind::Static, "&Reference:", 10, 119, 40, 8},
        {CBundlePropertiesDlg::kReference, ControlKind::Edit, "", 50, 116, 105, 14, style::kTabStop},
        {1, ControlKind::Button, "OK", 318, 12, 50, 14, style::kDefaultButton | style::kTabStop},
        {2, ControlKind::Button, "Cancel", 318, 28, 50, 14, style::kTabStop},
        {CBundlePropertiesDlg::kDisplayCoverPage, ControlKind::CheckBox, "Display Scrivex Bundle cover page",
         50, 136, 160, 10, style::kTabStop},
        {CBundlePropertiesDlg::kClose, ControlKind::Button, "Close", 318, 12, 50, 14,
         style::kHidden | style::kTabStop},
    };
    return t;
}

// The size test comes first because std::equal reads as many characters from b as a has. The
// unsigned char parameters keep bytes above 127 from reaching std::tolower as negative values.
bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

CBundlePropertiesDlg::CBundlePropertiesDlg(CPubBundle* bundle, ui::Window* parent)
    : ui::Dialog(bundlePropertiesDialog(), parent),
      m_cbCaseType("BundlePropType", 15, 50, nullptr),
      m_cbPlaintiff("BundlePropPlaintiff", 15, 100, nullptr),
      m_cbDefendant("BundlePropDefendant", 15, 100, nullptr),
      m_cbClient("BundlePropClient", 15, 200, nullptr),
      m_pBundle(bundle) {
    for (int id : {kPlaintiff, kDefendant})
        for (int code : {ui::notify::kComboEditChange, ui::notify::kSelChange, ui::notify::kComboKillFocus})
            onNotify(id, code, [this] { UpdateAutomaticTitle(); });
    onNotify(kCaseTitle, ui::notify::kEditChange, [this] { OnTitleChanged(); });
    onCommand(kClose, [this] { endDialog(ui::IDCANCEL); });
}

// Defined here because unique_ptr needs the complete ControlAnchors type to delete it, and the
// header only declares that class.
CBundlePropertiesDlg::~CBundlePropertiesDlg() = default;

std::string CBundlePropertiesDlg::ComposeTitle() const {
    const std::string plaintiff = control(kPlaintiff).text();
    const std::string defendant = control(kDefendant).text();
    // One name is enough for a title: plaintiff "Smith" without a defendant gives "Smith v. ",
    // trailing space included.
    if (plaintiff.empty() && defendant.empty()) return {};
    return (plaintiff + " v. " + defendant).substr(0, kMaxTitle);
}

void CBundlePropertiesDlg::UpdateAutomaticTitle() {
    if (!m_bAutoTitle) return;
    // Change notifications raised during the write must be ignored: OnTitleChanged would take the
    // composed title for the user's own and clear m_bAutoTitle, and later name changes would no
    // longer reach the title.
    m_bUpdating = true;
    setItemText(kCaseTitle, ComposeTitle());
    m_bUpdating = false;
}

void CBundlePropertiesDlg::OnTitleChanged() {
    if (m_bUpdating) return;
    // Emptying the field turns the automatic title back on, but the field stays empty until the
    // next notification from plaintiff or defendant.
    m_bAutoTitle = itemText(kCaseTitle).empty();
}

bool CBundlePropertiesDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    m_cbCaseType.Attach(item<ui::ComboBox>(kCaseType));
    m_cbPlaintiff.Attach(item<ui::ComboBox>(kPlaintiff));
    m_cbDefendant.Attach(item<ui::ComboBox>(kDefendant));
    m_cbClient.Attach(item<ui::ComboBox>(kClient));

    CPubBundleCaseDescriptor descriptor;
    CPubBundleClient client;
    if (m_pBundle) {
        descriptor = m_pBundle->GetCaseDescriptor();
        client = m_pBundle->GetClient();
        m_nDisplayCoverPage = m_pBundle->GetShowCoverPage() ? 1 : 0;
    }
    m_bUpdating = true;
    setItemText(kCaseTitle, descriptor.m_strCaption);
    setItemText(kMatterNumber, descriptor.m_strNumber);
    setItemText(kReference, client.m_strReference);
    m_bUpdating = false;

    for (const char* type : kFixedCaseTypes) m_cbCaseType.AddFixedEntry(type);
    m_cbCaseType.LoadHistory();
    ui::ComboBox typeBox = m_cbCaseType.Combo();
    const int typeIndex = typeBox.findStringExact(descriptor.m_strType);
    // The second test insists on the stored letter case. If the search answers "FELA" for a stored
    // "fela", the texts differ and the branch below shows "fela" as it was stored.
    if (typeIndex >= 0 && typeBox.itemText(typeIndex) == descriptor.m_strType) {
        typeBox.setCurSel(typeIndex);
    } else if (!descriptor.m_strType.empty()) {
        // An unknown type is shown and remembered.
        typeBox.setText(descriptor.m_strType);
        m_cbCaseType.SaveHistory();
    }

    const std::pair<CHistoryComboBoxEx*, const std::string*> people[] = {
        {&m_cbPlaintiff, &descriptor.m_strPlaintiff},
        {&m_cbDefendant, &descriptor.m_strDefendant},
        {&m_cbClient, &client.m_strName},
    };
    for (const auto& [box, value] : people) {
        box->LoadHistory();
        box->SelectHistoryText(*value);
    }

    // Has to follow the filling of the name boxes, since ComposeTitle reads the controls. With
    // "Smith" and "Jones", a stored "SMITH V. JONES" keeps the title automatic, while "In re
    // Smith" switches it off so that a name change does not overwrite it.
    if (!equalNoCase(ComposeTitle(), descriptor.m_strCaption)) m_bAutoTitle = false;

    if (m_bReadOnly) {
        control(kDisplayCoverPage).show(false);
        MakeDialogReadOnly(*this);
        control(ui::IDOK).show(false);
        control(ui::IDCANCEL).show(false);
        // Shown and enabled after MakeDialogReadOnly, so that whatever that call does to the
        // buttons, the user still has one to leave with.
        control(kClose).show(true);
        control(kClose).enable(true);
    }

    item<ui::Edit>(kCaseTitle).setLimitText(static_cast<int>(kMaxTitle));
    item<ui::Edit>(kReference).setLimitText(100);
    item<ui::Edit>(kMatterNumber).setLimitText(50);

    m_pAnchors = std::make_unique<ui::ControlAnchors>(*this);
    m_pAnchors->setDirections(true, false);
    // Halfway across the top edge: the left column's fields end there and the right column starts
    // there, so both share added width. If the dialog grows by 100, Plaintiff widens by 50, while
    // Defendant shifts by 50 and widens by 50.
    const ui::AnchorPoint half{0.5, 0};
    m_pAnchors->setAnchor(kPlaintiff, ui::kAnchorTopLeft, half);
    m_pAnchors->setAnchor(kMatterNumber, ui::kAnchorTopLeft, half);
    m_pAnchors->setAnchor(6977, half, half);
    m_pAnchors->setAnchor(6981, half, half);
    m_pAnchors->setAnchor(kDefendant, half, ui::kAnchorTopRight);
    m_pAnchors->setAnchor(kCaseType, half, ui::kAnchorTopRight);
    for (int id : {kCaseTitle, 7077, kClient, kReference})
        m_pAnchors->setAnchor(id, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    for (int id : {ui::IDOK, ui::IDCANCEL, kClose})
        m_pAnchors->setAnchor(id, ui::kAnchorTopRight, ui::kAnchorTopRight);
    return true;
}

void CBundlePropertiesDlg::doDataExchange(ui::DataExchange& dx) {
    // The check box has to be read before Save runs, because Save takes the cover-page choice from
    // m_nDisplayCoverPage and not from the control.
    ui::ddxCheck(dx, kDisplayCoverPage, m_nDisplayCoverPage);
    if (dx.saving()) Save();
}

void CBundlePropertiesDlg::Save() {
    m_cbCaseType.SaveHistory();
    m_cbClient.SaveHistory();
    m_cbDefendant.SaveHistory();
    m_cbPlaintiff.SaveHistory();
    if (!m_pBundle) return;
    m_pBundle->SetShowCoverPage(m_nDisplayCoverPage != 0);
    // Starts from the bundle's current record and replaces only the fields shown here, so the
    // others keep their values. The edits are made on a local copy and reach the bundle through
    // SetCaseDescriptor; the client record below works likewise.
    CPubBundleCaseDescriptor descriptor = m_pBundle->GetCaseDescriptor();
    descriptor.m_strPlaintiff = m_cbPlaintiff.Combo().text();
    descriptor.m_strDefendant = m_cbDefendant.Combo().text();
    descriptor.m_strNumber = itemText(kMatterNumber);
    descriptor.m_strCaption = itemText(kCaseTitle);
    descriptor.m_strType = m_cbCaseType.Combo().text();
    m_pBundle->SetCaseDescriptor(descriptor);
    CPubBundleClient client = m_pBundle->GetClient();
    client.m_strName = m_cbClient.Combo().text();
    client.m_strReference = itemText(kReference);
    m_pBundle->SetClient(client);
}
