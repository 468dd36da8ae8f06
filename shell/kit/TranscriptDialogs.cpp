/*
 * Implements modal prompts around transcripts: a password entry, a security warning that can be
 * silenced, and a list of error texts. Each dialog registers the shared templates while its base
 * class is being constructed, so no start-up call is needed. The password prompt takes a path and
 * gives back a password through the same buffer. The warning keeps its choice and a counter in the
 * settings from one occasion to the next, and the error lists build their text when the dialog
 * opens.
 */
#include "shell/kit/TranscriptDialogs.h"

#include <algorithm>
#include <cstring>

#include "devkit/VXLogger.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/SystemIcon.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/CenterWindow.h"
#include "transcript/container/TranscriptFileChecks.h"

namespace {

using plat::ui::ControlKind;
using plat::ui::DialogTemplate;
namespace style = plat::ui::style;

constexpr int kPasswordLimit = 16;
constexpr std::size_t kPasswordRead = 31;
constexpr std::size_t kPasswordCopy = 32;

DialogTemplate passwordDialog() {
    DialogTemplate t;
    t.caption = "Enter Password";
    t.width = 152;
    t.height = 63;
    t.controls = {
        {-1, ControlKind::Static, "&Password:", 7, 9, 40, 8, 0},
        {IDC_TRANSCRIPT_PASSWORD, ControlKind::Edit, "", 48, 7, 97, 14,
         style::kEditPassword | style::kTabStop},
        {1, ControlKind::Button, "OK", 25, 42, 50, 14, style::kDefaultButton | style::kTabStop},
        {2, ControlKind::Button, "Cancel", 81, 42, 50, 14, style::kTabStop},
    };
    return t;
}

DialogTemplate securityWarningDialog() {
    DialogTemplate t;
    t.caption = "Warning";
    t.width = 261;
    t.height = 84;
    t.controls = {
        {IDC_TX_SECURITY_ICON, ControlKind::Static, "", 7, 7, 21, 20, style::kStaticIcon},
        {-1, ControlKind::Static,
         "The security of this file cannot be validated.  Please verify with your provider that this is an "
         "authentic and secure Mardane Scrivex file.",
         38, 7, 216, 32, 0},
        {IDC_TX_SECURITY_DONT_SHOW, ControlKind::CheckBox, "Don't show this again.", 38, 46, 150, 10,
         style::kTabStop},
        {1, ControlKind::Button, "OK", 204, 63, 50, 14, style::kDefaultButton | style::kTabStop},
    };
    return t;
}

DialogTemplate bundleErrorsDialog() {
    DialogTemplate t;
    t.caption = "Bundle Errors";
    t.width = 269;
    t.height = 133;
    t.controls = {
        {IDC_BUNDLE_ERRORS_HEADING, ControlKind::Static,
         "The following error(s) were found while importing the bundle:", 7, 7, 255, 8, 0},
        {IDC_BUNDLE_ERRORS_TEXT, ControlKind::Edit, "", 7, 19, 255, 86,
         style::kEditMultiLine | style::kEditReadOnly},
        {1, ControlKind::Button, "Close", 110, 112, 50, 14, style::kDefaultButton | style::kTabStop},
    };
    return t;
}

// Base classes are constructed first, so registering inside the computation of the id puts the
// template in place before Dialog receives that id.
int passwordTemplate() {
    RegisterTranscriptDialogResources();
    return IDD_TRANSCRIPT_PASSWORD;
}

int warningTemplate() {
    RegisterTranscriptDialogResources();
    return IDD_TX_SECURITY_WARNING;
}

int errorsTemplate() {
    RegisterTranscriptDialogResources();
    return IDD_BUNDLE_ERRORS;
}

// Overwrites a text that held a password before it goes.
void wipe(std::string& text) {
    // clear() alone would just reset the length and leave the characters in memory.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

// The password prompt: stays open until the file accepts the entry or the user cancels.
class CTranscriptPasswordDialog : public plat::ui::Dialog {
public:
    CTranscriptPasswordDialog(plat::ui::Window* owner, std::string path)
        : plat::ui::Dialog(passwordTemplate(), owner), m_strPath(std::move(path)) {}
    ~CTranscriptPasswordDialog() override { wipe(m_strPassword); }

    std::string m_strPassword;

protected:
    bool onInitDialog() override {
        plat::ui::Dialog::onInitDialog();
        const std::size_t slash = m_strPath.find_last_of("\\/");
        setText("Enter Password for " +
                (slash == std::string::npos ? std::string() : m_strPath.substr(slash + 1)));
        CenterWindowOver(*this, nullptr);
        item<plat::ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setLimitText(kPasswordLimit);
        return true;
    }

    // Checks the entry in upper case, so letter case does not matter to the user. Only a match
    // reaches endDialog; a refusal leaves the dialog open for another try.
    void onOK() override {
        plat::ui::Edit edit = item<plat::ui::Edit>(IDC_TRANSCRIPT_PASSWORD);
        std::string entry = edit.text().substr(0, kPasswordRead);
        std::string upper = plat::text::toUpper(entry);
        wipe(entry);
        if (CheckTranscriptPassword(m_strPath.c_str(), upper.c_str())) {
            m_strPassword = std::move(upper);
            endDialog(plat::ui::IDOK);
            return;
        }
        wipe(upper);
        plat::ui::messageBox("This password is incorrect.", {},
                             plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
        // Selects the whole entry so that typing replaces it.
        edit.setSel(0, -1);
        edit.setFocus();
    }

private:
    std::string m_strPath;
};

}  // namespace

void RegisterTranscriptDialogResources() {
    static const bool registered = [] {
        plat::ui::res::addDialog(IDD_TRANSCRIPT_PASSWORD, passwordDialog());
        plat::ui::res::addDialog(IDD_TX_SECURITY_WARNING, securityWarningDialog());
        plat::ui::res::addDialog(IDD_BUNDLE_ERRORS, bundleErrorsDialog());
        return true;
    }();
    (void)registered;
}

// The path is copied into the dialog, and the buffer is changed only after IDOK, so a cancel
// leaves the path intact. The strnlen bound allows for a path that fills the buffer without a
// terminator.
bool PromptForTranscriptPassword(plat::ui::Window* owner, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return false;
    CTranscriptPasswordDialog dialog(owner, std::string(buffer, strnlen(buffer, size)));
    if (dialog.doModal() != plat::ui::IDOK) return false;
    // The size - 1 leaves room for the terminator: a 33-byte buffer takes up to 32 characters, an
    // 8-byte one 7.
    const std::size_t length = std::min({dialog.m_strPassword.size(), kPasswordCopy, size - 1});
    // Zeroing first removes the rest of the path and supplies the terminator, since memcpy adds
    // none.
    std::memset(buffer, 0, size);
    std::memcpy(buffer, dialog.m_strPassword.data(), length);
    return true;
}

// ---- security warning ----

CGeneralTxSecurityWarning::CGeneralTxSecurityWarning(plat::ui::Window* parent)
    : plat::ui::Dialog(warningTemplate(), parent) {}

// Not a plain query: it overwrites m_nDontShow and m_nCount with the stored values and restarts
// the count when the warning is due.
bool CGeneralTxSecurityWarning::IsDue() {
    std::uint32_t dontShow = 0, max = 0, count = 0;
    ReadDWord("DontShow", dontShow, static_cast<std::uint32_t>(m_nDontShow));
    ReadDWord("DontShowMax", max, 25);
    ReadDWord("DontShowCount", count, static_cast<std::uint32_t>(m_nCount));
    m_nDontShow = static_cast<int>(dontShow);
    m_nCount = static_cast<int>(count);
    VXLogPPInfoF("DontShowMe: %d Count: %d Max: %d", m_nDontShow, m_nCount, static_cast<int>(max));
    // With a maximum of 25, a silenced warning stays away for counts up to 25 and returns at 26.
    if (m_nDontShow != 0 && static_cast<int>(max) >= m_nCount) return false;
    m_nCount = 1;
    return true;
}

// On a silenced occasion the dialog is skipped but the count still goes up by one. After the user
// ticks the box at count 1, 2 is stored; the following occasions store 3, 4 and so on up to 26,
// which brings the warning back.
void CGeneralTxSecurityWarning::SaveDontShow() {
    if (IsDue()) doModal();
    WriteInt("DontShow", m_nDontShow != 0 ? 1 : 0);
    if (m_nDontShow != 0) WriteInt("DontShowCount", m_nCount + 1);
}

bool CGeneralTxSecurityWarning::onInitDialog() {
    const bool result = plat::ui::Dialog::onInitDialog();
    plat::ui::setSystemIcon(control(IDC_TX_SECURITY_ICON), plat::ui::SystemIcon::Warning);
    std::uint32_t dontShow = 0;
    // Read again so that the box shows the stored choice: when the warning returns after its
    // silent spell, it opens ticked.
    ReadDWord("DontShow", dontShow, static_cast<std::uint32_t>(m_nDontShow));
    m_nDontShow = static_cast<int>(dontShow);
    item<plat::ui::Button>(IDC_TX_SECURITY_DONT_SHOW).setCheck(m_nDontShow != 0 ? 1 : 0);
    return result;
}

void CGeneralTxSecurityWarning::onOK() {
    m_nDontShow = item<plat::ui::Button>(IDC_TX_SECURITY_DONT_SHOW).checked();
    plat::ui::Dialog::onOK();
}

// ---- error lists ----

CBundleErrorDialog::CBundleErrorDialog(plat::ui::Window* parent) : XDlg("", errorsTemplate(), parent) {}

// Keeps the pointer to the list, not a copy. A null title or heading leaves the text as it was,
// while an empty string clears it, and the template's own wording then shows.
void CBundleErrorDialog::SetMessage(const std::vector<std::string>* errors, const char* title,
                                    const char* heading) {
    m_pErrors = errors;
    if (title != nullptr) m_strTitle = title;
    if (heading != nullptr) m_strHeading = heading;
}

// Two errors "a" and "b" give "a", "--" and "b" on three lines; an empty list gives an empty text.
std::string CBundleErrorDialog::BuildText(const std::vector<std::string>& errors) {
    std::string text;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (i > 0) text += "--\r\n";
        text += errors[i] + "\r\n";
    }
    return text;
}

bool CBundleErrorDialog::onInitDialog() {
    const bool result = XDlg::onInitDialog();
    if (!m_strTitle.empty()) setText(m_strTitle);
    if (!m_strHeading.empty()) setItemText(IDC_BUNDLE_ERRORS_HEADING, m_strHeading);
    const std::string text = m_pErrors ? BuildText(*m_pErrors) : std::string();
    plat::ui::Edit edit = item<plat::ui::Edit>(IDC_BUNDLE_ERRORS_TEXT);
    // Set before the text so that a long list fits; the + 1 keeps the limit above zero for an
    // empty one.
    edit.setLimitText(static_cast<int>(text.size()) + 1);
    edit.setText(text);
    return result;
}

CMultipleErrorDialog::CMultipleErrorDialog(plat::ui::Window* parent) : CBundleErrorDialog(parent) {
    m_strTitle = "Errors";
    m_strHeading = "The following error(s) were found:";
}
