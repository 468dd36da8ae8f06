#pragma once
#include "platform/ui/Dialog.h"

// A zoom percentage with 200 % and 100 % shortcuts and a spin box over 0..1000. The radio
// buttons follow the typed number: "&200%" for 200, "&100%" for 100, neither otherwise.
class CZoomDialog : public plat::ui::Dialog {
public:
    static constexpr int IDD = 9171;
    static constexpr int kRadio200 = 9093;
    static constexpr int kRadio100 = 9094;
    static constexpr int kPercentEdit = 9095;
    static constexpr int kSpin = 9098;

    CZoomDialog(int zoom, plat::ui::Window* parent);

    int m_nZoom;   // read by the caller after a run that returned IDOK
    int m_nRadio;  // 0: 200 %, 1: 100 %, -1: any other value

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;
    void onOK() override;

private:
    static int radioFor(int zoom);
    void onPercentChanged();
    bool m_bReady = false;  // the controls exist and are initialised
};
