#pragma once
#include <memory>

class CContentId;
class CTXAuxData;

namespace plat::ui {
class Window;
}

namespace cui {

// The print commands of a content item as the windows call them; the printing subsystem
// registers the implementation at start-up. While none is registered the commands are disabled
// with kPrintUnavailable as their reason.
class CPrintUI {
public:
    virtual ~CPrintUI() = default;
    // The registered controller, or null.
    static CPrintUI* GetPrintUI();

    virtual bool PageSetup(const CContentId& id, int dataType, bool condensed, plat::ui::Window* parent) = 0;
    virtual bool PrintPreview(const CContentId& id, int dataType, bool condensed, bool flag,
                              plat::ui::Window* parent) = 0;
    virtual bool Print(const CContentId& id, int dataType, bool condensed, bool flag,
                       plat::ui::Window* parent) = 0;
    virtual bool PageSetupWordIndex(const CContentId& id, plat::ui::Window* parent) = 0;
    virtual bool PreviewWordIndex(const CContentId& id, plat::ui::Window* parent) = 0;
    virtual bool PrintWordIndex(const CContentId& id, plat::ui::Window* parent) = 0;
    virtual bool PageSetupCoverPage(CTXAuxData& aux, const CContentId& id) = 0;
    virtual bool PageSetupErrataSheet(CTXAuxData& aux, const CContentId& id) = 0;
    virtual bool PageSetupWitnessCertificate(CTXAuxData& aux, const CContentId& id) = 0;
    virtual bool PreviewCoverPage(CTXAuxData& aux, const CContentId& id) = 0;
    virtual bool PreviewErrataSheet(CTXAuxData& aux, const CContentId& id) = 0;
    virtual bool PreviewWitnessCertificate(CTXAuxData& aux, const CContentId& id) = 0;
    virtual bool PrintCoverPage(CTXAuxData& aux, const CContentId& id) = 0;
    virtual bool PrintErrataSheet(CTXAuxData& aux, const CContentId& id) = 0;
    virtual bool PrintWitnessCertificate(CTXAuxData& aux, const CContentId& id) = 0;
};

// The state text of the print commands while no controller is registered.
inline constexpr const char* kPrintUnavailable = "Printing is not available.";

// Registers the controller (null removes it).
void RegisterPrintUI(std::shared_ptr<CPrintUI> printUI);

}  // namespace cui
