#pragma once
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Window.h"

namespace plat::ui {
class Dialog;
}

// A picture from the resources, its mask colour transparent, drawn scaled to the window.
class CImageBox : public plat::ui::Window {
public:
    CImageBox(plat::ui::Window* parent, int bitmapId, plat::gfx::Color maskColour);

    // Takes the place of the dialog's control with the id.
    bool Attach(plat::ui::Dialog& dialog, int id);
    // Loads the picture once, at the given size; false when loaded already, without a bitmap
    // id, or when the bitmap is not in the resources.
    bool Load(int width, int height);
    bool IsLoaded() const { return m_images.count() > 0; }

protected:
    void onPaint(plat::gfx::DC& dc) override;
    virtual bool LoadDefault() { return false; }

    plat::gfx::ImageList m_images;
    int m_nBitmapId;
    plat::gfx::Color m_maskColour;
};

// The notary seal: bitmap 744 keyed on white, 125 × 125.
class CSealImageBox : public CImageBox {
public:
    static constexpr int kSealBitmap = 744;
    static constexpr int kSealSize = 125;
    explicit CSealImageBox(plat::ui::Window* parent);
    bool Load() { return CImageBox::Load(kSealSize, kSealSize); }

protected:
    bool LoadDefault() override { return Load(); }
};

// A picture drawn through its mask (white in the mask lets the background show), loaded from
// the resources on its first paint.
class CBmpBox : public plat::ui::Window {
public:
    explicit CBmpBox(plat::ui::Window* parent);
    bool Attach(plat::ui::Dialog& dialog, int id);
    void SetBitmaps(int imageId, int maskId);
    int ImageWidth() const { return m_nWidth; }
    int ImageHeight() const { return m_nHeight; }

protected:
    void onPaint(plat::gfx::DC& dc) override;
    // After the picture is drawn; nothing by default.
    virtual void AfterPaint(plat::gfx::DC& dc, int width, int height);

private:
    int m_nImageId = 0;
    int m_nMaskId = 0;
    bool m_bLoaded = false;
    plat::gfx::Image m_picture;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
