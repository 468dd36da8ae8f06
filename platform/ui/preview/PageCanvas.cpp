/*
 * Paints a page through one shared routine, so the canvas on screen and an image made off screen
 * go through the same steps. The canvas setters store a value and invalidate, and the next paint
 * uses it.
 */
#include "platform/ui/preview/PageCanvas.h"

namespace plat::ui {

namespace {

void drawPage(gfx::DC& dc, PageRenderer* renderer, const gfx::Rect& printable, const gfx::Rect& area) {
    dc.fillRect(area, gfx::rgb(255, 255, 255));
    if (renderer == nullptr) return;
    // Clipping comes after the fill; the other way round, the margins would not turn white.
    dc.intersectClipRect(printable);
    renderer->renderCanvas(dc);
}

}  // namespace

PageCanvas::PageCanvas(Window* parent) : Window(parent) {}

bool PageCanvas::createCanvas(const gfx::Rect& rect) {
    if (!create(WindowKind::Child, rect)) return false;
    show();
    return true;
}

// Only the pointer is kept, so the renderer must outlive its use here; null gives a blank page.
void PageCanvas::setRenderer(PageRenderer* renderer) {
    m_renderer = renderer;
    invalidate();
}

void PageCanvas::setPrintableRect(const gfx::Rect& rect) {
    m_printable = rect;
    invalidate();
}

void PageCanvas::onPaint(gfx::DC& dc) {
    drawPage(dc, m_renderer, m_printable, clientRect());
}

gfx::Image renderPageImage(PageRenderer& renderer, gfx::Size size, int dpiX, int dpiY,
                           const gfx::Rect& printable) {
    gfx::Image page(size.cx, size.cy);
    page.setResolution(dpiX, dpiY);
    gfx::DC dc(page);
    drawPage(dc, &renderer, printable, gfx::Rect{0, 0, size.cx, size.cy});
    return page;
}

}  // namespace plat::ui
