/*
 * Draws a strip of page information above a child window and keeps the child in the area below it.
 * SetPageRange stores the pages shown and invalidates the strip, and the next onPaint builds the
 * texts anew from the members. SetChild and onSize share one layout path, so a child is placed
 * both when it is set and when the frame is resized. The text patterns are string resources, which
 * the constructor registers before any painting can need them.
 */
#include "importlib/wizard/pages/PreviewTxFrame.h"

#include <string>
#include <utility>

#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Resources.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace impora {

namespace {

// Puts the numbers in place of the first "%1" and "%2": "Pages: %1-%2" with 3 and 7 gives "Pages:
// 3-7". A mark the pattern lacks is skipped, and a missing string gives an empty text.
std::string withNumbers(int stringId, int one, int two = 0) {
    std::string text = ui::res::loadString(stringId).value_or("");
    for (const auto& [mark, value] : {std::pair{"%1", one}, std::pair{"%2", two}}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    }
    return text;
}

void ensureFrameStrings() {
    // The static's initialiser runs once, so further frames do not add the strings again.
    static const bool done = [] {
        ui::res::addString(62, "Page: %1");
        ui::res::addString(63, "Pages: %1-%2");
        ui::res::addString(71, "Lines/Page: %1");
        ui::res::addString(73, "First Page: %1");
        return true;
    }();
    (void)done;
}

}  // namespace

CPreviewTxFrame::CPreviewTxFrame(ui::Window* parent) : ui::Window(parent) {
    ensureFrameStrings();
}

CPreviewTxFrame::~CPreviewTxFrame() = default;

void CPreviewTxFrame::SetPageRange(int first, int last) {
    m_nFirstShown = first;
    m_nLastShown = last;
    gfx::Rect strip = clientRect();
    strip.bottom = strip.top + kStripHeight - 1;
    invalidateRect(strip);
}

// Runs the layout at once, since no resize need follow; a null child simply leaves onSize with
// nothing to move.
void CPreviewTxFrame::SetChild(ui::Window* child) {
    m_pChild = child;
    const gfx::Rect client = clientRect();
    onSize(client.width(), client.height());
}

void CPreviewTxFrame::onPaint(gfx::DC& dc) {
    const gfx::Rect client = clientRect();
    const int width = client.width();
    gfx::Rect strip = client;
    strip.bottom = strip.top + kStripHeight;
    dc.fillRect(strip, gfx::rgb(255, 255, 255));
    // The right, top and left edges of the strip.
    dc.setPen(gfx::rgb(0, 0, 0));
    dc.moveTo(width - 1, kStripHeight);
    dc.lineTo(width - 1, 0);
    dc.lineTo(0, 0);
    dc.lineTo(0, kStripHeight);
    const gfx::FontSpec previous = dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    const gfx::BkMode mode = dc.setBkMode(gfx::BkMode::Transparent);
    const unsigned format = gfx::dt::kSingleLine | gfx::dt::kNoPrefix | gfx::dt::kNoClip;
    // A single page gets the singular text instead of a range such as "Pages: 4-4".
    const std::string pages = m_nFirstShown == m_nLastShown ? withNumbers(62, m_nFirstShown)
                                                            : withNumbers(63, m_nFirstShown, m_nLastShown);
    gfx::Rect left{4, 3, width, kStripHeight};
    dc.drawText(pages, left, format | gfx::dt::kLeft);
    gfx::Rect centre{0, 3, width, kStripHeight};
    dc.drawText(withNumbers(73, m_nFirstPageNumber), centre, format | gfx::dt::kCenter);
    // The right margin is 5: in a frame 400 wide the text ends at 395.
    gfx::Rect right{0, 3, width - 5, kStripHeight};
    dc.drawText(withNumbers(71, m_nLinesPerPage), right, format | gfx::dt::kRight);
    // The caller's DC gets its background mode and font back.
    dc.setBkMode(mode);
    dc.selectFont(previous);
}

void CPreviewTxFrame::onSize(int width, int height) {
    ui::Window::onSize(width, height);
    // A child not yet created cannot be moved; it is placed by the next onSize after its creation.
    if (m_pChild == nullptr || !m_pChild->isCreated()) return;
    m_pChild->moveWindow({0, kStripHeight, width, height});
    m_pChild->invalidate();
}

}  // namespace impora
