/*
 * Holds a signature picture, given as a bitmap or as a device-independent bitmap (DIB), and prints
 * it placed on a text baseline. GetBitmap converts the DIB on first use and GetMask builds a black
 * and white mask from that bitmap; both results are kept. Print needs ScaleImage to fill
 * m_rcSource and m_rcDest first, then draws with white as the transparent colour or combines mask
 * and bitmap by raster operations.
 */
#include "printing/SigBmp.h"

#include <string>

#include "devkit/VXLogger.h"
#include "foundation/settings/KvoRegistry.h"
#include "platform/gfx/DC.h"
#include "printing/PrintUtil.h"

namespace gfx = plat::gfx;

namespace {

constexpr gfx::Color kWhite = gfx::rgb(255, 255, 255);
constexpr gfx::Color kBlack = gfx::rgb(0, 0, 0);

gfx::Image scaledCopy(const gfx::Image& source, int width, int height) {
    if (source.width() == width && source.height() == height) return source;
    gfx::Image copy(width, height);
    // BuildMask takes white as background, so whatever the stretched picture leaves uncovered does
    // not count as ink.
    copy.fill(kWhite);
    gfx::DC dc(copy);
    dc.stretchImage(gfx::Rect{0, 0, width, height}, source, gfx::Rect{0, 0, source.width(), source.height()});
    return copy;
}

}  // namespace

// The picture is scaled at once, so the source rectangle ScaleImage builds from these sizes covers
// it exactly. With an unusable bitmap or size m_bBitmapTried stays false, and GetBitmap falls back
// on m_picture, which was built from a null DIB.
CSigBmp::CSigBmp(const gfx::Image* bitmap, int width, int height, EBitmapContent content)
    : m_picture(nullptr, static_cast<CTxSigPicture::EContent>(content)),
      m_nWidth(width),
      m_nHeight(height),
      m_nFormat(kFormatBitmap),
      m_eContent(content) {
    if (bitmap != nullptr && !bitmap->isNull() && width > 0 && height > 0) {
        m_bitmap = scaledCopy(*bitmap, width, height);
        m_bBitmapTried = true;
    }
}

// The sizes are read from m_picture, so the class must declare it ahead of them. The bitmap is not
// made here but at the first GetBitmap.
CSigBmp::CSigBmp(const DibBlock* dib, EBitmapContent content)
    : m_picture(dib, static_cast<CTxSigPicture::EContent>(content)),
      m_nWidth(m_picture.GetWidth()),
      m_nHeight(m_picture.GetHeight()),
      m_nFormat(kFormatDib),
      m_eContent(content) {
    if (dib != nullptr && !m_picture.GetDIB()) VXLogPPWarn("Unable to lock Scrivex signature image DIB.");
}

const gfx::Image* CSigBmp::GetBitmap() {
    if (!m_bBitmapTried) {
        // Set before the attempt, so a DIB that cannot be converted is tried and warned about
        // once.
        m_bBitmapTried = true;
        const HDIB& dib = m_picture.GetDIB();
        if (dib) {
            gfx::Image image = gfx::Image::fromPackedDib(std::string(dib->begin(), dib->end()));
            if (!image.isNull()) m_bitmap = std::move(image);
        }
        if (!m_bitmap && dib) VXLogPPWarn("Failed to create BMP from DIB");
    }
    return m_bitmap ? &*m_bitmap : nullptr;
}

const gfx::Image* CSigBmp::GetMask() {
    if (!m_mask) BuildMask();
    return m_mask ? &*m_mask : nullptr;
}

// The mask has the bitmap's size, black where there is ink and white elsewhere. Without a bitmap
// m_mask stays empty and GetMask returns null.
bool CSigBmp::BuildMask() {
    const gfx::Image* bitmap = GetBitmap();
    if (bitmap == nullptr) return false;
    const int width = bitmap->width();
    const int height = bitmap->height();
    gfx::Image mask(width, height);
    mask.fill(kWhite);
    {
        // The enclosing block ends this context before the mask is moved into m_mask.
        gfx::DC dc(mask);
        // One one-pixel-high fill per run of non-white pixels.
        for (int y = 0; y < height; ++y) {
            int x = 0;
            while (x < width) {
                // Only pure white is background: 254, 254, 254 already counts as ink. The &
                // 0xFFFFFF keeps the top byte out of the comparison.
                if ((bitmap->pixel(x, y) & 0xFFFFFF) == kWhite) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < width && (bitmap->pixel(x, y) & 0xFFFFFF) != kWhite) ++x;
                // Here x is one past the run: in a row of white, white, ink, ink, white the fill
                // goes from 2 to 4.
                dc.fillRect(gfx::Rect{start, y, x, y + 1}, kBlack);
            }
        }
    }
    m_mask = std::move(mask);
    return true;
}

// This and the next two methods pass on to CTxSigPicture, while ScaleImage works out its own
// placement and does not call them.
int CSigBmp::TopFromBaseline(int baseline, int height) const {
    return CTxSigPicture::TopFromBaseline(baseline, height);
}

int CSigBmp::BottomFromBaseline(int baseline, int height) const {
    return CTxSigPicture::BottomFromBaseline(baseline, height);
}

int CSigBmp::SealRise(int /*baseline*/, int height) const {
    return CTxSigPicture::SealRise(height);
}

bool CSigBmp::ScaleImage(const gfx::DC& out, const gfx::DC& ref, int x, int baseline, float zoom,
                         float scale) {
    m_rcSource = gfx::Rect{0, 0, m_nWidth, m_nHeight};
    if (m_nFormat == kFormatRichText) {
        VXLogPPError("Attempting to print a RichText signature. Programmer Error.");
        return false;
    }
    // Size and position are worked out in the reference context's units; the four edges are
    // converted to output units only afterwards, with the zoom.
    const int h = static_cast<int>(CPrintUtil::HundredthsToDeviceY(ref, m_nHeight) * scale);
    const int w = static_cast<int>(CPrintUtil::HundredthsToDeviceX(ref, m_nWidth) * scale);
    // Two fifths of the height hang below the baseline: with h 100 and baseline 1000, d is 40, the
    // top 940 and the bottom 1040.
    const int d = static_cast<int>(0.4 * h);
    m_rcDest = gfx::Rect{x, baseline + d - h, x + w, baseline + d};
    m_rcDest.left = CPrintUtil::ToOutputX(out, ref, m_rcDest.left, zoom);
    m_rcDest.right = CPrintUtil::ToOutputX(out, ref, m_rcDest.right, zoom);
    m_rcDest.top = CPrintUtil::ToOutputY(out, ref, m_rcDest.top, zoom);
    m_rcDest.bottom = CPrintUtil::ToOutputY(out, ref, m_rcDest.bottom, zoom);
    return true;
}

void CSigBmp::Print(gfx::DC& out, const gfx::DC& ref, int x, int baseline, float zoom, float scale,
                    const gfx::Rect* /*area*/) {
    const gfx::Image* bitmap = GetBitmap();
    if (!GetDIB() && bitmap == nullptr) {
        VXLogPPDebug("Cannot print signature image because it hasn't been loaded.");
        return;
    }
    // A DIB that could not be converted gets this far: the rectangles are computed, but nothing is
    // drawn.
    if (!ScaleImage(out, ref, x, baseline, zoom, scale) || bitmap == nullptr) return;
    const gfx::Image* mask = GetMask();
    const std::uint32_t seal = ReadHkcuDWord(kSettingsKey, kSealValue, 0);
    // The mask route is left for a picture without a DIB while the seal setting is 0; the rest is
    // drawn with white as the transparent colour.
    if (GetDIB() || seal != 0 || mask == nullptr) {
        CPrintUtil::PrintTransparentBitmap(out, *bitmap, kWhite, m_rcDest, m_rcSource, false);
        return;
    }
    out.stretchImage(m_rcDest, *mask, m_rcSource, gfx::RasterOp::And);
    out.stretchImage(m_rcDest, *bitmap, m_rcSource, gfx::RasterOp::Or);
}

void CSigBmp::CopyFrom(const CSigBmp& other) {
    m_picture = CTxSigPicture(other.m_picture.GetDIB().get(), other.m_picture.GetContent());
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_rcSource = other.m_rcSource;
    m_rcDest = other.m_rcDest;
    m_nFormat = other.m_nFormat;
    m_eContent = other.m_eContent;
    m_bitmap = other.m_bitmap;
    // A copied bitmap counts as tried. For a DIB whose conversion failed the flag goes back to
    // false, so the copy makes its own attempt.
    m_bBitmapTried = other.m_bitmap.has_value() || (other.m_nFormat == kFormatBitmap && other.m_bBitmapTried);
    m_mask = other.m_mask;
}
