/*
 * Runs the page that sets draft or final status, watermarks, sealing and password for the wizard's
 * first record. onInitDialog fills the controls from the record's aux data for binary input and
 * from the page's stored settings for other input. The command handlers only enable, clear or tidy
 * controls; OnNextExit reads them all back into the aux data and the settings. It checks the
 * password late, so a refusal keeps the user here with status, sealing and custom watermark
 * already written but encryption unchanged.
 */
#include "importlib/wizard/variants/TXSCXSecurityPage.h"

#include <cctype>
#include <string>

#include "importlib/wizard/TXImportWizard.h"
#include "importlib/wizard/WizardResources.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace impora {

namespace {

using P = CTXSCXSecurityPage;

ui::DialogTemplate securityPageTemplate() {
    ui::DialogTemplate t;
    t.caption = "Security Options";
    t.width = 317;
    t.height = 160;
    // kGroup starts a new set of radio buttons at "Final copy" and again at "All Pages". Without
    // the second one the copy status and the page range would exclude each other.
    t.controls = {
        {-1, ControlKind::Static, "Status", 7, 7, 30, 8},
        {-1, ControlKind::Static, "", 40, 11, 270, 1},
        {P::kIdFinal, ControlKind::RadioButton, "&Final copy", 14, 22, 80, 10,
         ui::style::kGroup | ui::style::kTabStop},
        {P::kIdDraft, ControlKind::RadioButton, "D&raft copy", 14, 36, 80, 10},
        {P::kIdDraftWatermark, ControlKind::CheckBox, "Show DRAFT COPY &watermark", 100, 36, 150, 10,
         ui::style::kTabStop},
        {P::kIdCustomWatermark, ControlKind::CheckBox, "Custom watermark", 14, 54, 80, 10,
         ui::style::kTabStop},
        {P::kIdWatermarkText, ControlKind::Edit, "", 100, 52, 120, 14, ui::style::kTabStop},
        {P::kIdAllPages, ControlKind::RadioButton, "&All Pages", 24, 72, 70, 10,
         ui::style::kGroup | ui::style::kTabStop},
        {P::kIdSelectedPages, ControlKind::RadioButton, "&Selected pages", 24, 86, 70, 10},
        {P::kIdWatermarkPages, ControlKind::Edit, "", 100, 84, 150, 14, ui::style::kTabStop},
        {P::kIdPasswordCheck, ControlKind::CheckBox, "Transcript &password:", 14, 108, 84, 10,
         ui::style::kTabStop},
        {P::kIdPassword, ControlKind::Edit, "", 100, 106, 100, 14,
         ui::style::kTabStop | ui::style::kEditPassword},
        {P::kIdSealed, ControlKind::CheckBox, "&Sealed", 14, 128, 80, 10, ui::style::kTabStop},
    };
    return t;
}

void EnsureSecurityPageResources() {
    // Registers the dialog and both password messages once, ahead of the first page, so that
    // OnNextExit can load the messages by number.
    static const bool done = [] {
        EnsureImporaResources();
        ui::res::addString(P::IDS_NO_PASSWORD, "Please enter a password before continuing.");
        ui::res::addString(P::IDS_PASSWORD_SPACE, "The password must not begin or end in a space.");
        ui::res::addDialog(P::kTemplate, securityPageTemplate());
        return true;
    }();
    (void)done;
}

std::string upper(std::string text) {
    // As with tolower, std::toupper needs an unsigned char value; a negative char would be
    // undefined.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool checkedOf(const ui::Control& c) {
    return ui::Button(c).checked() != 0;
}

void checkIf(const ui::Control& c, bool on) {
    ui::Button(c).setCheck(on ? 1 : 0);
}

}  // namespace

// Resources are registered inside the base class argument, because the base class is built before
// this constructor's body runs.
CTXSCXSecurityPage::CTXSCXSecurityPage() : CTXWizPage((EnsureSecurityPageResources(), kTemplate), false) {
    SetPageId(CPageTypes::eSecurityPage);
    onCommand(kIdDraft, [this] { UpdateDraftControls(); });
    onCommand(kIdFinal, [this] { UpdateDraftControls(); });
    onCommand(kIdCustomWatermark, [this] { UpdateWatermarkControls(); });
    onCommand(kIdSelectedPages, [this] { UpdateWatermarkControls(); });
    onCommand(kIdAllPages, [this] { UpdateWatermarkControls(); });
    // Clearing the check also empties the password box, so no password stays behind in a disabled
    // control.
    onCommand(kIdPasswordCheck, [this] {
        if (!checkedOf(control(kIdPasswordCheck))) control(kIdPassword).setText("");
        UpdatePasswordControls();
    });
    onNotify(kIdPassword, ui::notify::kEditChange, [this] { LimitPassword(); });
}

CTXSCXSecurityPage::~CTXSCXSecurityPage() = default;

bool CTXSCXSecurityPage::IsPageListChar(char c) {
    // Backspace reaches the filter as a character too, so leaving it out would stop the user from
    // deleting in the page box.
    return c == '\b' || (c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '-';
}

// Only the enabling changes here: the watermark box keeps its check while Final is chosen and
// shows it again when the user returns to Draft.
void CTXSCXSecurityPage::UpdateDraftControls() {
    control(kIdDraftWatermark).enable(checkedOf(control(kIdDraft)));
}

void CTXSCXSecurityPage::UpdateWatermarkControls() {
    const bool custom = checkedOf(control(kIdCustomWatermark));
    control(kIdWatermarkText).enable(custom);
    control(kIdAllPages).enable(custom);
    control(kIdSelectedPages).enable(custom);
    // The page list needs both conditions: a custom watermark and "Selected pages". Each of the
    // three buttons that can change this calls the method.
    control(kIdWatermarkPages).enable(custom && checkedOf(control(kIdSelectedPages)));
}

void CTXSCXSecurityPage::UpdatePasswordControls() {
    control(kIdPassword).enable(checkedOf(control(kIdPasswordCheck)));
}

// Runs on each change of the password box. "abc" is rewritten as "ABC"; a pasted text of 20
// characters is cut to its first 16 with a beep.
void CTXSCXSecurityPage::LimitPassword() {
    if (m_bLimiting) return;
    ui::Edit box(control(kIdPassword));
    const std::string typed = box.text();
    std::string text = upper(typed);
    const bool tooLong = text.size() > static_cast<std::size_t>(kMaxPassword);
    if (tooLong) {
        text.resize(kMaxPassword);
        ui::messageBeep(plat::msgbox::MB_ICONINFORMATION);
    }
    // Text that is already in order is not written back, which leaves the caret where the user is
    // typing. A rewrite puts it at the end.
    if (text == typed) return;
    // setText can raise the change notification again while this call is still running; the flag
    // makes that inner call return at once.
    m_bLimiting = true;
    box.setText(text);
    box.setSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
    m_bLimiting = false;
}

bool CTXSCXSecurityPage::onInitDialog() {
    CTXWizPage::onInitDialog();
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr || wizard->m_ImportData.empty()) return true;
    CTXAuxData& aux = wizard->m_ImportData.front().GetAuxData();
    const bool container = wizard->m_bBinaryInput != 0;

    bool draft = aux.IsDraft();
    // Binary input carries its own draft status. Other input takes the last choice from
    // "TxVersion", where 1 means draft and a missing value counts as 0, a final copy.
    if (!container) {
        long version = 0;
        ReadLong("TxVersion", version, 0);
        draft = version == 1;
    }
    aux.SetDraft(draft);
    checkIf(control(kIdDraft), draft);
    checkIf(control(kIdFinal), !draft);
    UpdateDraftControls();

    checkIf(control(kIdAllPages), true);
    checkIf(control(kIdSelectedPages), false);
    // The limits and the character filter act on the boxes; OnNextExit cuts both texts to the same
    // lengths once more before storing them.
    ui::Edit(control(kIdWatermarkText)).setLimitText(kMaxWatermarkText);
    ui::Edit(control(kIdWatermarkPages)).setLimitText(kMaxWatermarkPages);
    ui::Edit(control(kIdWatermarkPages)).setCharFilter(&CTXSCXSecurityPage::IsPageListChar);
    UpdateWatermarkControls();

    bool sealed = (aux.m_dwStatus & CTXAuxData::kStatusSealed) != 0;
    if (!container) {
        long stored = 0;
        ReadLong("Sealed", stored, 0);
        sealed = stored != 0;
        // Only a set value is applied to the status at this point; OnNextExit later sets or clears
        // the bit according to the check box.
        if (sealed) aux.m_dwStatus |= CTXAuxData::kStatusSealed;
    }
    checkIf(control(kIdSealed), sealed);

    // The aux data keeps no DRAFT COPY choice of its own: the watermark follows the draft bit.
    bool watermark = container && draft;
    if (!container) ReadBool("DraftWatermark", watermark, false);
    checkIf(control(kIdDraftWatermark), watermark);

    // Binary input brings its password along in the header. For other input only the "Encrypt"
    // check is restored, so the user has to type a password or clear the check before Next
    // succeeds.
    bool encrypt = false;
    if (container) {
        encrypt = aux.m_header.m_bEncrypted != 0;
        if (encrypt) control(kIdPassword).setText(upper(aux.m_header.m_strPassword));
    } else {
        ReadBool("Encrypt", encrypt, false);
    }
    checkIf(control(kIdPasswordCheck), encrypt);
    UpdatePasswordControls();
    return true;
}

bool CTXSCXSecurityPage::OnNextEntry() {
    EnableBack(true);
    EnableNext(true);
    control(kIdPasswordCheck).setFocus();
    return true;
}

// Copies the controls into the first record and the settings, and returns false only for a refused
// password. Without a wizard or a record it lets the user pass and writes nothing.
bool CTXSCXSecurityPage::OnNextExit() {
    CTXImportWizard* wizard = Wizard();
    if (wizard == nullptr || wizard->m_ImportData.empty()) return true;
    CTxImportData& record = wizard->m_ImportData.front();
    CTXAuxData& aux = record.GetAuxData();

    const bool draft = checkedOf(control(kIdDraft));
    aux.SetDraft(draft);
    WriteInt("TxVersion", draft ? 1 : 0);

    const bool sealed = checkedOf(control(kIdSealed));
    // Only the sealed bit changes. The other status bits, such as the 0x400 of a custom watermark,
    // must survive this step.
    aux.m_dwStatus =
        sealed ? (aux.m_dwStatus | CTXAuxData::kStatusSealed) : (aux.m_dwStatus & ~CTXAuxData::kStatusSealed);
    WriteInt("Sealed", sealed ? 1 : 0);

    const bool custom = checkedOf(control(kIdCustomWatermark));
    if (custom) {
        aux.m_dwStatus |= kStatusCustomWatermark;
        std::string text = control(kIdWatermarkText).text();
        // "All Pages" passes an empty page list, even if the disabled page box still holds text
        // from an earlier choice.
        std::string pages =
            checkedOf(control(kIdSelectedPages)) ? control(kIdWatermarkPages).text() : std::string();
        if (text.size() > static_cast<std::size_t>(kMaxWatermarkText)) text.resize(kMaxWatermarkText);
        if (pages.size() > static_cast<std::size_t>(kMaxWatermarkPages)) pages.resize(kMaxWatermarkPages);
        aux.SetCustomWatermark(text, pages);
    } else {
        aux.m_dwStatus &= ~kStatusCustomWatermark;
        aux.SetCustomWatermark("", "");
        aux.ClearCustomWatermark();
    }

    const bool encrypt = checkedOf(control(kIdPasswordCheck));
    std::string password;
    if (encrypt) {
        password = upper(control(kIdPassword).text());
        // The cut comes before the space check, so the text tested is the one stored: 15 letters,
        // a space and another letter become 16 characters ending in a space and are refused.
        if (password.size() > static_cast<std::size_t>(kMaxPassword)) password.resize(kMaxPassword);
        int refusal = 0;
        // The empty case has to be tested first, because front and back are undefined on an empty
        // string. Spaces inside are allowed: "A BC" passes, " ABC" does not.
        if (password.empty())
            refusal = IDS_NO_PASSWORD;
        else if (password.front() == ' ' || password.back() == ' ')
            refusal = IDS_PASSWORD_SPACE;
        if (refusal != 0) {
            ui::messageBox(ui::res::loadString(refusal).value_or(""));
            control(kIdPassword).setFocus();
            return false;
        }
    } else {
        control(kIdPassword).setText("");
    }

    // Encryption is written only after the password has passed, so a refusal cannot leave the
    // header marked as encrypted by this visit.
    aux.m_header.m_bEncrypted = encrypt ? 1 : 0;
    WriteInt("Encrypt", encrypt ? 1 : 0);
    if (encrypt) {
        // The same upper-case password goes to the aux header, the wizard's list and the record.
        // The list is cleared first, so a password from an earlier visit does not remain in it.
        aux.m_header.m_strPassword = password;
        wizard->ClearPasswords();
        wizard->AddTranscriptPassword(password.c_str());
        record.m_sPassword = password;
    }

    // The check is stored even if Final has disabled the box, so the choice is there for the next
    // import.
    WriteInt("DraftWatermark", checkedOf(control(kIdDraftWatermark)) ? 1 : 0);
    return true;
}

void CTXSCXSecurityPage::ShowHelp() {
    ShowHelpTopic(2017);
}

}  // namespace impora
