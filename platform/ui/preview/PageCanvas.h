#pragma once
#include "platform/gfx/DC.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Window.h"

namespace plat::ui {

// Draws one page of a preview. The canvas asks it at every paint with the screen's context;
// layout comes from the printer's information context (gfx::DC::information), which the
// renderer keeps and converts from itself.
class PageRenderer {
public:
    virtual ~PageRenderer() = default;
    virtual void renderCanvas(gfx::DC& dc) = 0;
};

// The white child window a preview shows its page on. Every paint fills it white and lets the
// renderer draw the page, clipped to the printable rectangle.
//
//   canvas.createCanvas(pageRect);
//   canvas.setPrintableRect(printable);   // client coordinates
//   canvas.setRenderer(&preview);
//   gfx::DC prepass = canvas.memoryDC();  // measures like the canvas, draws nowhere
class PageCanvas : public Window {
public:
    explicit PageCanvas(Window* parent);

    bool createCanvas(const gfx::Rect& rect);
    void setRenderer(PageRenderer* renderer);
    void setPrintableRect(const gfx::Rect& rect);
    gfx::Rect printableRect() const { return m_printable; }
    // A context at the canvas's resolution that draws nowhere: the page's prepass.
    gfx::DC memoryDC() const { return measuringDC(); }

protected:
    void onPaint(gfx::DC& dc) override;

private:
    PageRenderer* m_renderer = nullptr;
    gfx::Rect m_printable;
};

// The page drawn into an image of the size at the resolution, as the canvas would draw it:
// white, the renderer's drawing clipped to the printable rectangle.
gfx::Image renderPageImage(PageRenderer& renderer, gfx::Size size, int dpiX, int dpiY,
                           const gfx::Rect& printable);

}  // namespace plat::ui
