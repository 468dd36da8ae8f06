/*
 * Implements the base class of the MDI content pages, the title strip painted across their top,
 * and two page icons drawn in code. Activation and destruction arrive as window callbacks and go
 * through FireTabEvent, which refreshes the remembered id and title and then fires an event
 * carrying the id. The remembered values are taken while a derived page can still answer; once the
 * base destructor has begun they are the only source left. Registering the icons is separate and
 * involves no page.
 */
#include "display/tabs/TabPageWnd.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Resources.h"
#include "shell/kit/frame/FrameFurniture.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

// CTabHeaderWnd ---------------------------------------------------------------------------------

bool CTabHeaderWnd::Create(const std::string& title) {
    if (!create(ui::WindowKind::Child, gfx::Rect{}, title)) return false;
    show();
    return true;
}

void CTabHeaderWnd::onPaint(gfx::DC& dc) {
    gfx::Rect rect = clientRect();
    // The bottom row is kept out of the gradient for the line drawn next: in a strip 27 pixels
    // high the gradient fills rows 0 to 25 and the line lies on row 26.
    rect.bottom -= 1;
    dc.gradientFill(rect, gfx::rgb(186, 212, 251), gfx::rgb(175, 210, 255), gfx::Gradient::Vertical);
    dc.setPen(gfx::rgb(101, 147, 207));
    dc.moveTo(0, rect.bottom);
    dc.lineTo(clientRect().right, rect.bottom);
    rect.left += 10;
    dc.setBkMode(gfx::BkMode::Transparent);
    gfx::FontSpec font = gfx::stockFont(gfx::StockFont::DefaultGui);
    font.weight = 700;
    const gfx::FontSpec previous = dc.selectFont(font);
    // kNoPrefix draws an ampersand in a title as a character instead of taking it as a mnemonic
    // mark.
    dc.drawText(text(), rect, gfx::dt::kSingleLine | gfx::dt::kVCenter | gfx::dt::kNoPrefix);
    dc.selectFont(previous);
}

// CTabPageWnd -----------------------------------------------------------------------------------

CTabPageWnd::CTabPageWnd(ui::MdiArea* area) : ui::MdiChild(area) {
    RegisterProducer(CTabPageEvent::kCategory, CTabPageEvent::kActivated);
    RegisterProducer(CTabPageEvent::kCategory, CTabPageEvent::kDestroyed);
}

CTabPageWnd::~CTabPageWnd() {
    // The page class is gone already: the notice and the caption use what was last seen.
    m_bDeleting = true;
    // The flag must be set before this call: destroying a live window leads through onDestroy and
    // FireTabEvent to Remember, and GetTitle and GetContentKind are pure virtual again at this
    // point.
    destroy();
}

void CTabPageWnd::Remember() {
    if (m_bDeleting) return;
    m_lastId = CContentId(GetContentKind(), GetContentIdText());
    m_strLastTitle = GetTitle();
}

bool CTabPageWnd::LoadFrame(unsigned resourceId) {
    m_nHelpId = resourceId;
    // Taken before the window exists, so an id and a title are on hand even if the page is never
    // activated.
    Remember();
    return createChild(std::string());
}

std::string CTabPageWnd::caption() const {
    return m_bDeleting ? m_strLastTitle : GetTitle();
}

void CTabPageWnd::ActivateFrame() {
    if (area() != nullptr) area()->activate(this);
    show();
}

int CTabPageWnd::GetWindowText(char* buffer, int size) const {
    if (buffer == nullptr || size <= 0) return 0;
    const std::string title = GetTitle();
    // One place is held back for the terminating zero: a 14-character title and size 6 give
    // min(14, 5) = 5, and size 1 gives an empty string.
    const int count = std::min(static_cast<int>(title.size()), size - 1);
    std::memcpy(buffer, title.data(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

void CTabPageWnd::onMdiActivate(bool active) {
    ui::MdiChild::onMdiActivate(active);
    if (!active) return;
    Remember();
    // The page's own hook runs before the event, so listeners hear of the activation after the
    // page has reacted to it.
    OnPageActivated();
    FireTabEvent(CTabPageEvent::kActivated);
}

void CTabPageWnd::onClose() {
    // A refusal ends the request here: the base class is not told, so the window stays.
    if (CanClose()) ui::MdiChild::onClose();
}

void CTabPageWnd::LayOutStripAndSplitter(ui::Window* strip, CTzSplitterWnd* splitter, int width,
                                         int height) {
    if (strip && strip->isCreated()) strip->moveWindow(gfx::Rect{0, 0, width, kStripHeight});
    if (splitter && splitter->isCreated()) {
        // The splitter begins where the strip ends, so a height of 300 leaves it 273 rows. Its
        // column width is restored after the move, with the new size in place.
        splitter->moveWindow(gfx::Rect{0, kStripHeight, width, height});
        splitter->RestoreColumnWidth();
    }
}

void CTabPageWnd::onDestroy() {
    if (!m_bDestroyFired) {
        // Set before firing, so that coming here again, even from within a listener, does not
        // announce the destruction twice.
        m_bDestroyFired = true;
        FireTabEvent(CTabPageEvent::kDestroyed);
    }
    ui::MdiChild::onDestroy();
}

void CTabPageWnd::FireTabEvent(int code) {
    Remember();
    CTabPageEvent event(code, m_lastId);
    Fire(&event);
}

// Page icons --------------------------------------------------------------------------------------

namespace {

// A 16-pixel sheet with text lines; a document sheet has its top-right corner folded.
gfx::Image pageIcon(bool document) {
    gfx::Image icon(16, 16);
    gfx::DC dc(icon);
    const gfx::Rect sheet{2, 1, 14, 15};
    dc.fillRect(sheet, gfx::rgb(255, 255, 255));
    dc.frameRect(sheet, gfx::rgb(80, 100, 140));
    if (document) {
        dc.fillRect(gfx::Rect{10, 1, 14, 5}, gfx::rgb(200, 214, 236));
        dc.frameRect(gfx::Rect{10, 1, 14, 5}, gfx::rgb(80, 100, 140));
    }
    const gfx::Color line = document ? gfx::rgb(120, 140, 170) : gfx::rgb(60, 90, 160);
    // Rows 6, 8, 10 and 12 get a line one pixel high, 8 pixels wide on a document and 7 on a
    // transcript.
    for (int y = 6; y < 14; y += 2) dc.fillRect(gfx::Rect{4, y, document ? 12 : 11, y + 1}, line);
    if (!document) dc.fillRect(gfx::Rect{4, 3, 9, 4}, line);
    return icon;
}

}  // namespace

void RegisterTabPageResources() {
    // A bitmap already found under the id is kept, so a repeated call adds nothing.
    if (!ui::res::loadBitmap(CTabPageWnd::kTranscriptIconId))
        ui::res::addBitmap(CTabPageWnd::kTranscriptIconId, pageIcon(false));
    if (!ui::res::loadBitmap(CTabPageWnd::kDocumentIconId))
        ui::res::addBitmap(CTabPageWnd::kDocumentIconId, pageIcon(true));
}
