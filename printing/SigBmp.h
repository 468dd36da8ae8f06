#pragma once
#include <memory>
#include <optional>

#include "display/TxSigPicture.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace plat::gfx {
class DC;
}

// One picture that a print handler puts on a transcript page at a baseline: a signature the
// signer drew (a device-independent bitmap of the aux data) or the notary seal (a bitmap).
// Sizes are in pixels, each counting as 1/100 inch; positions are in reference units until they
// are converted to the output with the zoom (2.0 is true size).
class IPrintSigBitmap {
public:
    enum EBitmapContent { kSignature = 0, kSeal = 1 };
    enum EFormat { kFormatDib = 0, kFormatRichText = 1, kFormatBitmap = 2 };

    virtual ~IPrintSigBitmap() = default;

    // The picture's block; null for a bitmap picture.
    virtual const HDIB& GetDIB() const = 0;
    // The picture as a bitmap, made on first use and kept; null when it cannot be had.
    virtual const plat::gfx::Image* GetBitmap() = 0;
    // Black where the picture is not pure white, made on first use and kept.
    virtual const plat::gfx::Image* GetMask() = 0;
    virtual void Print(plat::gfx::DC& out, const plat::gfx::DC& ref, int x, int baseline, float zoom,
                       float scale, const plat::gfx::Rect* area) = 0;
    virtual int TopFromBaseline(int baseline, int height) const = 0;
    virtual int BottomFromBaseline(int baseline, int height) const = 0;
    virtual int SealRise(int baseline, int height) const = 0;
    virtual bool ScaleImage(const plat::gfx::DC& out, const plat::gfx::DC& ref, int x, int baseline,
                            float zoom, float scale) = 0;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetFormat() const = 0;
    virtual EBitmapContent GetContent() const = 0;
    // Where the last ScaleImage put the picture, in output units.
    virtual const plat::gfx::Rect& GetDestRect() const = 0;
};

// The signature bitmap over the display's signature picture (which keeps the block, its size
// and its content) or over a bitmap; the printed bitmap and the mask are made once.
class CSigBmp : public IPrintSigBitmap {
public:
    // A bitmap picture (the seal); the bitmap is copied at width x height.
    CSigBmp(const plat::gfx::Image* bitmap, int width, int height, EBitmapContent content);
    // A drawn signature: a copy of the block, its size read from the block's header.
    CSigBmp(const DibBlock* dib, EBitmapContent content);

    const HDIB& GetDIB() const override { return m_picture.GetDIB(); }
    const plat::gfx::Image* GetBitmap() override;
    const plat::gfx::Image* GetMask() override;
    // Draws the picture with its left edge at x, reaching 60 % of its height above the
    // baseline; the transparent route for a drawn signature or when the "Seal" setting is not
    // 0, else the mask (AND) and then the picture (OR).
    void Print(plat::gfx::DC& out, const plat::gfx::DC& ref, int x, int baseline, float zoom, float scale,
               const plat::gfx::Rect* area) override;
    int TopFromBaseline(int baseline, int height) const override;
    int BottomFromBaseline(int baseline, int height) const override;
    int SealRise(int baseline, int height) const override;
    // Sizes the picture at the scale for the reference context and puts its rectangle, in
    // output units, into the destination; false for a rich-text picture (logged).
    bool ScaleImage(const plat::gfx::DC& out, const plat::gfx::DC& ref, int x, int baseline, float zoom,
                    float scale) override;

    int GetWidth() const override { return m_nWidth; }
    int GetHeight() const override { return m_nHeight; }
    int GetFormat() const override { return m_nFormat; }
    void SetFormat(int format) { m_nFormat = format; }
    EBitmapContent GetContent() const override { return m_eContent; }
    const plat::gfx::Rect& GetDestRect() const override { return m_rcDest; }
    const plat::gfx::Rect& GetSourceRect() const { return m_rcSource; }

    // Makes the mask; false only when there is no bitmap.
    bool BuildMask();
    // Takes the other's block, size, rectangles, format and content, and copies of the bitmap
    // and mask it has made (none when it has made none).
    void CopyFrom(const CSigBmp& other);

    // The key and value that choose the printing route.
    static constexpr const char* kSettingsKey = "Software\\Tessaly\\Orvik Tessaly\\Print";
    static constexpr const char* kSealValue = "Seal";

private:
    CTxSigPicture m_picture;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFormat = kFormatDib;
    EBitmapContent m_eContent;
    std::optional<plat::gfx::Image> m_bitmap;
    bool m_bBitmapTried = false;
    std::optional<plat::gfx::Image> m_mask;
    plat::gfx::Rect m_rcSource{};
    plat::gfx::Rect m_rcDest{};
};
