#pragma once
#include <memory>

#include "foundation/imaging/DibApi.h"

namespace TzImage {

class ArgbBitmap;

// The transparent picture of a transcript's signature or seal, held by the printable signature:
// its light pixels knocked out so that it lies over the page's text instead of blanking it.
// Built once, on first use; a failed attempt is tried again on the next call.
class CSignatureImage {
public:
    enum StorageForm { kDibMemory = 0, kDeviceBitmap = 2 };

    // From DIB memory (taken over): rows bottom-up unless its height is negative.
    CSignatureImage(HDIB dib, float knockoutLow, float knockoutHigh);
    // From a device bitmap (copied).
    CSignatureImage(const DibCanvas& bitmap, float knockoutLow, float knockoutHigh);
    ~CSignatureImage();

    // The picture with its alpha from the knockout, upright; empty when it cannot be built
    // ("Failed to create signature bitmap" for DIB memory that cannot be read).
    std::shared_ptr<const ArgbBitmap> GetTransparentImage();
    // Turns the cached picture the right way up when it was read row by row from DIB memory.
    void FlipImageIfNeeded();
    // Runs the knockout filter over the picture and caches the result.
    void ApplyKnockout(std::shared_ptr<const ArgbBitmap> bitmap);

    int GetStorageForm() const { return m_nStorageForm; }
    float GetKnockoutLow() const { return m_fKnockoutLow; }
    float GetKnockoutHigh() const { return m_fKnockoutHigh; }

private:
    std::shared_ptr<ArgbBitmap> ReadDib() const;

    int m_nStorageForm;
    HDIB m_hDib;
    DibCanvas m_bitmap;
    float m_fKnockoutLow;
    float m_fKnockoutHigh;
    std::shared_ptr<ArgbBitmap> m_pImage;
};

}  // namespace TzImage
