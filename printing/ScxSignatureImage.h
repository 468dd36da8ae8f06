#pragma once
#include <memory>
#include <optional>

#include "printing/SigBmp.h"

namespace TzImage {
class CSignatureImage;
}

// A signature or seal printed over the page: its light pixels knocked out (fully opaque at and
// below the low grey level, fully transparent from the high one) so that the page's text and
// rules stay visible through its white background. The transparent picture is made once, on
// the first Print, and kept.
class CScxSignatureImage : public CSigBmp {
public:
    // A bitmap picture copied at width x height.
    CScxSignatureImage(const plat::gfx::Image* bitmap, int width, int height, EBitmapContent content,
                       float knockoutLow, float knockoutHigh);
    // A drawn signature from a copy of its device-independent bitmap.
    CScxSignatureImage(const DibBlock* dib, EBitmapContent content, float knockoutLow, float knockoutHigh);
    ~CScxSignatureImage() override;

    // Draws the transparent picture into the rectangle ScaleImage computes, one unit per device
    // pixel; nothing without a picture or when ScaleImage refuses.
    void Print(plat::gfx::DC& out, const plat::gfx::DC& ref, int x, int baseline, float zoom, float scale,
               const plat::gfx::Rect* area) override;

    // The transparent picture, made on first use; null when it cannot be made.
    const plat::gfx::Image* GetTransparentImage();
    float GetKnockoutLow() const { return m_fKnockoutLow; }
    float GetKnockoutHigh() const { return m_fKnockoutHigh; }

private:
    float m_fKnockoutLow;
    float m_fKnockoutHigh;
    std::unique_ptr<TzImage::CSignatureImage> m_pImage;
    std::optional<plat::gfx::Image> m_picture;
};
