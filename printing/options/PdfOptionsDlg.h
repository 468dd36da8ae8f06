#pragma once
#include <memory>
#include <string>

#include "platform/ui/sheet/PropertySheet.h"

namespace plat::ui {
class ControlAnchors;
}

constexpr int IDD_PDF_OPTIONS = 4509;

// The "Save As" page of the options sheet: how PDF exhibits become images when a bundle is
// saved in the earlier bundle format (raw image extraction, or printing every page to a JPEG
// or TIFF file of a chosen colour format, resolution and quality or compression). It edits the
// options controller's PDF export options; Store hands the page's values back after OK, and
// nothing is written nor announced when they did not change.
class CPdfOptionsDlg : public plat::ui::PropertyPage {
public:
    static constexpr int kHelpTopic = 102;
    static constexpr int kMinResolution = 36;
    static constexpr int kMaxResolution = 1500;
    static constexpr int kDefaultQuality = 75;

    // optionsMode 1 edits the viewer's own options.
    explicit CPdfOptionsDlg(int optionsMode = 1);
    ~CPdfOptionsDlg() override;

    // Called by the sheet after OK or Finish. A page never shown stores the values it would
    // have loaded.
    void Store();

    int GetMethod() const { return m_nMethod; }
    int GetImageType() const { return m_nImageType; }
    int GetColorFormat() const { return m_nColorFormat; }
    int GetImageFormat() const { return m_nImageFormat; }
    int GetResolution() const { return m_nResolution; }
    int GetQuality() const { return m_nQuality; }
    bool IsValid() const { return m_bValid; }

protected:
    bool onInitDialog() override;
    bool onKillActive() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    void Load();
    void FillColorList();
    void FillFormatList();
    void FillResolutionList();
    void OnImageTypeChanged();
    void OnColorFormatChanged();
    void UpdateEnabling();
    bool Validate();

    std::string m_strResolution;
    std::string m_strQuality;
    int m_nMethod = 0;
    int m_nImageType = 0;
    int m_nColorFormat = 0;
    int m_nImageFormat = 0;
    int m_nResolution = 150;
    int m_nQuality = kDefaultQuality;
    bool m_bValid = true;
    int m_nOptionsMode;
    bool m_bInitialised = false;
    std::unique_ptr<plat::ui::ControlAnchors> m_pAnchors;
};
