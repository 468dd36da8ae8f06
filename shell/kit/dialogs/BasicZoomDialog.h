#pragma once
#include "platform/ui/Dialog.h"

// A zoom percentage picked from the presets (25 % to 400 %) or typed. The typed number is read
// without its "%"; leaving the box puts a number below 1 to the first preset, one above 400 to
// the last, and writes any other as "N%" with the caret before the sign.
class CBasicZoomDialog : public plat::ui::Dialog {
public:
    static constexpr int IDD = 771;
    static constexpr int kZoomCombo = 7040;
    static constexpr int kPresets[] = {25, 50, 75, 100, 200, 400};

    CBasicZoomDialog(int zoom, plat::ui::Window* parent);

    int m_nZoom;  // read by the caller after a run that returned IDOK

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    // The box's text without its "%" signs, as the C library reads a number (0 for no number).
    int ReadValue();
    void OnLeaveBox();
};
