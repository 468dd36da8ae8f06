/*
 * Shows resource bitmaps in windows that take over a dialog control, with chosen pixels left clear
 * so that the background shows. Loading waits for the first paint unless a caller asks for it
 * earlier. Both kinds of window build their picture through keyed(): one compares pixels with a
 * colour, scales the result and keeps it in an image list, the other consults a second bitmap and
 * draws at natural size.
 */
#include "shell/kit/controls/ImageBoxes.h"

#include "platform/gfx/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlFactory.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

// The picture with the pixels chosen by `transparent` left clear.
template <typename Clear>
gfx::Image keyed(const gfx::Image& picture, Clear transparent) {
    // Skipped pixels are not written, so the clear areas rely on a new image starting out
    // transparent.
    gfx::Image out(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!transparent(x, y)) out.setPixel(x, y, picture.pixel(x, y));
    return out;
}

}  // namespace

CImageBox::CImageBox(ui::Window* parent, int bitmapId, gfx::Color maskColour)
    : ui::Window(parent), m_nBitmapId(bitmapId), m_maskColour(maskColour) {}

bool CImageBox::Attach(ui::Dialog&, int id) {
    if (!ui::createInPlaceOf(*this, id)) return false;
    show();
    return true;
}

bool CImageBox::Load(int width, int height) {
    if (IsLoaded() || m_nBitmapId == 0) return false;
    const std::optional<gfx::Image> bitmap = ui::res::loadBitmap(m_nBitmapId);
    if (!bitmap || bitmap->isNull()) return false;
    // The colour match is exact, so it runs on the bitmap's own pixels, before scaling can blend
    // them with their neighbours.
    const gfx::Image clear =
        keyed(*bitmap, [&](int x, int y) { return bitmap->pixel(x, y) == m_maskColour; });
    gfx::Image sized(width, height);
    {
        gfx::DC dc(sized);
        dc.drawImage(gfx::Rect{0, 0, width, height}, clear);
    }
    m_images.add(sized);
    return true;
}

void CImageBox::onPaint(gfx::DC& dc) {
    ui::Window::onPaint(dc);
    if (!IsLoaded()) LoadDefault();
    if (IsLoaded()) dc.drawImage(clientRect(), m_images.image(0));
}

CSealImageBox::CSealImageBox(ui::Window* parent) : CImageBox(parent, kSealBitmap, gfx::rgb(255, 255, 255)) {}

CBmpBox::CBmpBox(ui::Window* parent) : ui::Window(parent) {}

bool CBmpBox::Attach(ui::Dialog&, int id) {
    if (!ui::createInPlaceOf(*this, id)) return false;
    show();
    return true;
}

void CBmpBox::SetBitmaps(int imageId, int maskId) {
    m_nImageId = imageId;
    m_nMaskId = maskId;
    m_bLoaded = false;
}

void CBmpBox::onPaint(gfx::DC& dc) {
    ui::Window::onPaint(dc);
    if (!m_bLoaded) {
        // Set before the load, so that a missing bitmap is not looked up again on every paint;
        // SetBitmaps clears it to ask for a new load.
        m_bLoaded = true;
        const std::optional<gfx::Image> image = ui::res::loadBitmap(m_nImageId);
        const std::optional<gfx::Image> mask = ui::res::loadBitmap(m_nMaskId);
        if (image && mask) {
            const gfx::Color white = gfx::rgb(255, 255, 255);
            m_picture = keyed(*image, [&](int x, int y) { return mask->pixel(x, y) == white; });
            m_nWidth = image->width();
            m_nHeight = image->height();
        }
    }
    if (!m_picture.isNull()) dc.drawImage(0, 0, m_picture);
    // Called even when no picture has been loaded yet, with width and height still 0.
    AfterPaint(dc, m_nWidth, m_nHeight);
}

void CBmpBox::AfterPaint(gfx::DC&, int, int) {}
