#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "foundation/ui/XDlg.h"
#include "platform/ui/Dialog.h"

// Resource ids of the transcript dialogs.
constexpr int IDD_TRANSCRIPT_PASSWORD = 670;
constexpr int IDC_TRANSCRIPT_PASSWORD = 6703;
constexpr int IDD_TX_SECURITY_WARNING = 798;
constexpr int IDC_TX_SECURITY_ICON = 6872;
constexpr int IDC_TX_SECURITY_DONT_SHOW = 6885;
constexpr int IDD_BUNDLE_ERRORS = 3402;
constexpr int IDC_BUNDLE_ERRORS_HEADING = 25004;
constexpr int IDC_BUNDLE_ERRORS_TEXT = 25005;

// Registers the three dialogs' templates with the window layer; safe to call more than once.
void RegisterTranscriptDialogResources();

// Asks for the password of a password-protected transcript and lets the dialog close only on
// a password the file accepts. `buffer` (of `size` bytes, at least 33) holds the transcript's
// path on entry; on true it holds the accepted password upper-cased (at most 16 characters);
// on false it still holds the path.
bool PromptForTranscriptPassword(plat::ui::Window* owner, char* buffer, std::size_t size);

// Tells the user that a transcript's security cannot be validated. The user may silence it:
// it then stays away until "DontShowCount" passes "DontShowMax" (25) occasions.
class CGeneralTxSecurityWarning : public plat::ui::Dialog, public CKvoSettings {
public:
    explicit CGeneralTxSecurityWarning(plat::ui::Window* parent);

    const char* GetSectionKey() override { return "OptionalMessaging\\TxSecurityWarning"; }
    // Shows the warning when it is due and stores the choice; called once per object.
    void SaveDontShow();
    // Whether the warning is due now; reads the section and logs what it read.
    bool IsDue();

    int m_nDontShow = 0;
    int m_nCount = 1;

protected:
    bool onInitDialog() override;
    void onOK() override;
};

// Shows a list of error texts in a read-only box. The list must live until the dialog closes.
class CBundleErrorDialog : public XDlg {
public:
    explicit CBundleErrorDialog(plat::ui::Window* parent);

    // A given title or heading replaces the stored one.
    void SetMessage(const std::vector<std::string>* errors, const char* title, const char* heading);
    // The texts one after the other, a "--" line between two, each ending in CR LF.
    static std::string BuildText(const std::vector<std::string>& errors);

protected:
    bool onInitDialog() override;

    const std::vector<std::string>* m_pErrors = nullptr;
    std::string m_strTitle;
    std::string m_strHeading;
};

class CMultipleErrorDialog : public CBundleErrorDialog {
public:
    explicit CMultipleErrorDialog(plat::ui::Window* parent);
};
