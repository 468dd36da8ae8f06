#pragma once
#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/frame/ToolBar.h"

// The toolbar of the transcript preview: Print, Page Setup, Close, the zoom box and the four
// page-navigation buttons. Its buttons and the zoom box send their ids as commands to the
// toolbar's parent, the preview dialog.
class CPreviewToolbarVX : public plat::ui::ToolBar {
public:
    static constexpr int kZoomBoxId = 60;

    // One entry of the bar: a button with its picture, or a separator (no picture).
    struct SButton {
        int command = 0;
        int image = -1;
        bool separator = false;
    };

    CPreviewToolbarVX();
    ~CPreviewToolbarVX() override;

    // Makes the bar on the parent with its pictures, buttons, widths and zoom box.
    bool CreateBar(plat::ui::Window* parent);
    // The bar's height, measured on the first call (26 when the window has none) and kept.
    int GetHeight();

    // Refills the zoom box with the presets and the percentage (once, in ascending order, when
    // it is below the last preset) and selects the percentage; nothing is selected above it.
    virtual void ShowZoomPercent(int percent);
    virtual void SetZoomAvailable(bool /*available*/) {}
    virtual void SetBestFitState(bool /*on*/) {}
    // The zoom box; invalid before CreateBar.
    plat::ui::ComboBox GetZoomBox() const;
    // Enables or disables a button or the zoom box by command; the state stays as set.
    void EnableButton(int command, bool enable);

    // The bar's entries from left to right.
    virtual std::vector<SButton> GetButtons() const;

protected:
    // The bitmap of the pictures, one 16-pixel image per button in image-index order.
    virtual int GetBitmapId() const { return 686; }
    bool CreateImageLists();
    bool CreateControls();
    void onSize(int width, int height) override;
    // The Close caption and the separators' lines over the standard drawing.
    void onDrawButtonOver(plat::gfx::DC& dc, const plat::ui::ToolControl& button) override;

private:
    void PlaceZoomBox();
    int m_nHeight = 0;
};

// The toolbar of the image preview: the same, with Best Fit, Zoom In and Zoom Out, and Close at
// the far right.
class CImagePreviewToolbar : public CPreviewToolbarVX {
public:
    // Checks Best Fit while it is on; the button stays enabled either way.
    void SetBestFitState(bool on) override;
    std::vector<SButton> GetButtons() const override;

protected:
    int GetBitmapId() const override { return 763; }
};
