#pragma once
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "shell/kit/controls/HistoryComboBox.h"

class CPubBundle;
namespace plat::ui {
class ControlAnchors;
}

// "Bundle Properties": the case data of the open bundle. The viewer always shows it read-only
// (" (Read-Only)", a Close button only); the read-write form saves the case descriptor, the
// client record and the cover-page choice into the bundle on OK.
class CBundlePropertiesDlg : public plat::ui::Dialog {
public:
    static constexpr int kTemplateId = 8156;
    static constexpr int kPlaintiff = 1011;
    static constexpr int kDefendant = 1012;
    static constexpr int kCaseTitle = 1013;
    static constexpr int kMatterNumber = 1014;
    static constexpr int kCaseType = 1015;
    static constexpr int kClient = 1016;
    static constexpr int kReference = 1017;
    static constexpr int kDisplayCoverPage = 1018;
    static constexpr int kClose = 25259;
    static constexpr std::size_t kMaxTitle = 200;

    CBundlePropertiesDlg(CPubBundle* bundle, plat::ui::Window* parent);
    ~CBundlePropertiesDlg() override;

    // Read-only unless the creator says otherwise before the run.
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsAutomaticTitle() const { return m_bAutoTitle; }

    // "%s v. %s" of plaintiff and defendant cut to 200 characters; empty when both are.
    std::string ComposeTitle() const;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    void UpdateAutomaticTitle();
    void OnTitleChanged();
    void Save();

    CHistoryComboBoxEx m_cbCaseType;
    CHistoryComboBoxEx m_cbPlaintiff;
    CHistoryComboBoxEx m_cbDefendant;
    CHistoryComboBoxEx m_cbClient;
    CPubBundle* m_pBundle;
    bool m_bReadOnly = true;
    bool m_bUpdating = false;
    bool m_bAutoTitle = true;
    int m_nDisplayCoverPage = 0;
    std::unique_ptr<plat::ui::ControlAnchors> m_pAnchors;
};
