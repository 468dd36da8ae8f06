/*
 * Shows a document as a scrolling column of page pictures and maps between points of the view and
 * offsets in the text. Opening a document measures its pages and lays them out with one scale and
 * one slot height, from which painting, hit testing and scrolling then work. The window class
 * passes its drawing, sizing and mouse events to the shared Impl, which keeps the page images, the
 * word boxes, the highlights and the selection. Loading notifications are posted to the window, so
 * they arrive from the event loop.
 */
#include "platform/docview/Viewer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "platform/clip/Clipboard.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/QtBridge.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/window/ScrollView.h"

namespace plat::docview {

namespace {

// Private messages by which the viewer delivers its loading notifications after `view` returns.
constexpr int kDisplayReadyMessage = 0x0400 + 0x7D0;
// The second argument is the progress: view() posts the offset of the document's end first and -1
// last.
constexpr int kLoadingMessage = kDisplayReadyMessage + 1;
constexpr int kTextReadyMessage = kDisplayReadyMessage + 2;

// Pixels, left around the pages and between them; the margin does not grow with the scale.
constexpr int kMargin = 8;
constexpr gfx::Color kBackground = gfx::rgb(0x80, 0x80, 0x80);
// What enumerateAnnotations() returns once the index is past the last entry, which ends a caller's
// loop.
constexpr std::uint32_t kEnumerationDone = 16;

// The keys that scroll the view, with the scroll-bar action each stands for.
struct ScrollKey {
    int key;
    ui::ScrollBar bar;
    int code;
};
constexpr ScrollKey kScrollKeys[] = {
    {ui::vk::kUp, ui::ScrollBar::Vertical, ui::sb::kLineUp},
    {ui::vk::kDown, ui::ScrollBar::Vertical, ui::sb::kLineDown},
    {ui::vk::kPrior, ui::ScrollBar::Vertical, ui::sb::kPageUp},
    {ui::vk::kNext, ui::ScrollBar::Vertical, ui::sb::kPageDown},
    {ui::vk::kHome, ui::ScrollBar::Vertical, ui::sb::kTop},
    {ui::vk::kEnd, ui::ScrollBar::Vertical, ui::sb::kBottom},
    {ui::vk::kLeft, ui::ScrollBar::Horizontal, ui::sb::kLineUp},
    {ui::vk::kRight, ui::ScrollBar::Horizontal, ui::sb::kLineDown},
};

// A position holds its offset (bytes 0-3), a mark that it was made (byte 4) and, for the
// enumeration's positions, the annotation's place in it plus one (bytes 8-11).
Position makePosition(std::uint32_t offset, std::uint32_t enumerationIndex = 0) {
    // Both numbers are copied in the machine's byte order, and offsetOf() and enumerationIndexOf()
    // read them back the same way; the three have to change together.
    Position position;
    std::memcpy(position.bytes.data(), &offset, 4);
    position.bytes[4] = 1;
    std::memcpy(position.bytes.data() + 8, &enumerationIndex, 4);
    return position;
}

std::uint32_t offsetOf(const Position& position) {
    std::uint32_t offset = 0;
    std::memcpy(&offset, position.bytes.data(), 4);
    return offset;
}

// A position made without an enumeration index gives 0 here, which enumerateAnnotations() takes as
// the first entry.
std::uint32_t enumerationIndexOf(const Position& position) {
    std::uint32_t index = 0;
    std::memcpy(&index, position.bytes.data() + 8, 4);
    return index;
}

}  // namespace

// The scroll view that shows the pages.
class ViewerDisplay;

// Orders by offset alone: two positions at one offset are equal whatever enumeration index they
// carry. The offsets are compared and not subtracted, since a difference of unsigned numbers would
// wrap.
int compare(const Position& a, const Position& b) {
    const std::uint32_t x = offsetOf(a), y = offsetOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The state shared by Viewer and its window. Places in the text are character offsets, places on a
// page are in points, and places in the view are in pixels; `scale` leads from points to pixels.
struct Viewer::Impl {
    struct Added {
        std::int32_t id = 0;
        std::uint32_t start = 0;  // the characters start..end-1
        std::uint32_t end = 0;
        // The caller's own value, given back by a click on the highlight and by the enumeration.
        std::uint32_t data = 0;
        // A key of `styles`; a highlight whose key has no style there is kept but not painted.
        std::uint32_t style = 0;
    };
    // One entry of the enumeration: the document's links and bookmarks, then the added ones.
    struct Listed {
        std::int32_t id = 0;
        std::uint32_t start = 0;
        std::uint32_t end = 0;  // one past the last character (a bookmark: its own offset)
        std::uint32_t data = 0;
        int kind = 0;  // 1 link, 2 bookmark, 3 added
        std::string text;
    };

    Viewer& owner;
    // May be null, so it is tested before each call.
    ViewerListener* listener;
    std::unique_ptr<ViewerDisplay> view;

    // 0 while nothing is open. The viewer owns the handle and close() gives it back.
    Handle doc = 0;
    std::string path;
    std::uint32_t textLength = 0;
    int pages = 0;
    // One entry for each page, by its number from 0.
    std::vector<std::pair<double, double>> pageSizes;  // points
    double maxWidth = 0, maxHeight = 0;
    // Kept by close(), so the next document opens with the same fit.
    std::uint32_t fit = kFitNative;
    double scale = 96.0 / 72.0;  // pixels per point
    // 0 when nothing is laid out; code that divides by it tests for that first.
    int slot = 0;                // one page's height in the view with the gap below it
    // Page images at the current scale only; layout() empties them.
    std::map<int, gfx::Image> rendered;
    // In points, so they hold for every scale and stay until close().
    std::map<int, std::vector<WordRect>> words;
    std::vector<Annotation> documentAnnotations;
    std::vector<Added> added;
    std::map<std::uint32_t, HighlightStyle> styles;
    // The anchor is where selecting began and the caret where it has come to, so either may be the
    // lower; equal, they select nothing.
    std::uint32_t anchor = 0, caret = 0;
    bool leftDown = false;
    // Counts the documents viewed: a notification still queued for a closed one is dropped.
    std::uintptr_t generation = 0;
    bool drawing = false;
    std::function<bool(const ui::MouseEvent&)> filter;

    Impl(Viewer& viewer, ViewerListener* l) : owner(viewer), listener(l) {}

    // The document ends before the line break that closes its last line.
    std::uint32_t documentEnd() const {
        // An empty text returns first, since textLength - 1 would wrap round to the largest
        // offset.
        if (textLength == 0) return 0;
        // For "ab" and a line break the length is 3 and the end 2; for "ab" alone both are 2.
        std::string last;
        readText(doc, textLength - 1, 1, last);
        return last == "\n" ? textLength - 1 : textLength;
    }

    // Fetches a page's words the first time they are needed. The reference stays good while other
    // pages are added, as std::map does not move its elements; close() ends it.
    const std::vector<WordRect>& pageWordsOf(int page) {
        auto it = words.find(page);
        if (it == words.end()) {
            std::vector<WordRect> list;
            docview::pageWords(doc, page, list);
            it = words.emplace(page, std::move(list)).first;
        }
        return it->second;
    }

    void layout();
    void notifyView() {
        if (listener) listener->onViewChanged();
    }
    gfx::Size clientSize() const;
    gfx::Point scrollPos() const;
    int pageTop(int page) const { return kMargin + page * slot; }
    int pageLeft(int page) const;
    std::uint32_t offsetAt(gfx::Point client);
    bool charRect(std::uint32_t offset, int& page, double& left, double& top, double& right, double& bottom);
    void paintOverlays(gfx::DC& dc, int page, int x, int y, double pixelsPerPoint, bool withSelection);
    gfx::Image pageImage(int page);
    std::vector<Listed> listed() const;
    void setSelection(std::uint32_t a, std::uint32_t c);
    void selectionChanged() {
        if (listener) listener->onSelectionChanged();
    }
    void mouse(const ui::MouseEvent& event);
    void scrollTo(int y);
};

// Holds no document state of its own: it draws from Impl and sends the mouse there, and tells the
// listener through it when the view has scrolled or changed size.
class ViewerDisplay : public ui::ScrollView {
public:
    ViewerDisplay(ui::Window& parent, Viewer::Impl& impl) : ui::ScrollView(&parent), m_impl(impl) {}
    using ui::ScrollView::scrollPosition;

protected:
    void onDraw(gfx::DC& dc) override {
        const gfx::Rect clip = dc.clipBox();
        dc.fillRect(clip, kBackground);
        Viewer::Impl& v = m_impl;
        if (v.doc == 0 || v.slot <= 0) return;
        // With slots of 1064 pixels a clip from 1000 to 1500 touches pages (1000 - 8) / 1064 = 0
        // to (1500 - 8) / 1064 = 1. A slot above 0 means there is at least one page, so the upper
        // bound of the clamp is not negative.
        const int first = std::clamp((clip.top - kMargin) / v.slot, 0, v.pages - 1);
        const int last = std::clamp((clip.bottom - kMargin) / v.slot, 0, v.pages - 1);
        for (int page = first; page <= last; ++page) {
            const gfx::Image image = v.pageImage(page);
            // A page without an image leaves the grey background showing.
            if (image.isNull()) continue;
            const int x = v.pageLeft(page), y = v.pageTop(page);
            dc.drawImage(x, y, image);
            v.paintOverlays(dc, page, x, y, v.scale, true);
        }
    }
    bool onScrollBy(gfx::Size delta, bool doScroll) override {
        const bool moved = ui::ScrollView::onScrollBy(delta, doScroll);
        // A call that only asks whether the view could move, or one that moved nothing, is not
        // reported.
        if (moved && doScroll) m_impl.notifyView();
        return moved;
    }
    void onSize(int width, int height) override {
        ui::ScrollView::onSize(width, height);
        // The native scale does not depend on the view, so the layout and its rendered pages are
        // kept; the other fits take their scale from the view's size.
        if (m_impl.fit != kFitNative) m_impl.layout();
        // Pages narrower than the view stand centred: a new width moves them, so the whole view
        // is drawn again (a narrower view uncovers nothing that would be).
        invalidate();
        m_impl.notifyView();
    }
    // The keys page through the document as the scroll bars do: the arrows by lines, Page Up
    // and Page Down by the view's height, Home and End to the top and the bottom.
    bool onKeyDown(int virtualKey) override {
        for (const ScrollKey& k : kScrollKeys) {
            if (k.key != virtualKey) continue;
            onScroll(k.bar, k.code, 0, true);
            // The key is used up even when the view is already at its end.
            return true;
        }
        return ui::ScrollView::onKeyDown(virtualKey);
    }
    void onMouseDown(ui::MouseButton button, gfx::Point point, unsigned keys) override {
        m_impl.mouse({ui::MouseEvent::Type::Down, button, point, keys});
    }
    void onMouseUp(ui::MouseButton button, gfx::Point point, unsigned keys) override {
        // The right button's release goes to the window's own handler and not to mouse(), which
        // reports that button on its press.
        if (button == ui::MouseButton::Right) {
            ui::Window::onMouseUp(button, point, keys);
            return;
        }
        m_impl.mouse({ui::MouseEvent::Type::Up, button, point, keys});
    }
    void onDoubleClick(ui::MouseButton button, gfx::Point point, unsigned keys) override {
        m_impl.mouse({ui::MouseEvent::Type::DoubleClick, button, point, keys});
    }
    void onMouseMove(gfx::Point point, unsigned keys) override {
        // A move has no button of its own; Left only fills the field, and mouse() lets moves
        // through whatever it says.
        m_impl.mouse({ui::MouseEvent::Type::Move, ui::MouseButton::Left, point, keys});
    }
    ui::Cursor cursorAt(gfx::Point) override { return ui::Cursor{ui::Cursor::Shape::IBeam}; }

private:
    Viewer::Impl& m_impl;
};

gfx::Size Viewer::Impl::clientSize() const {
    const gfx::Rect client = view->clientRect();
    return gfx::Size{client.width(), client.height()};
}

gfx::Point Viewer::Impl::scrollPos() const {
    return view->scrollPosition();
}

// Centres the page in the view, or in the widest page with its margins if that is wider. A widest
// page of 816 pixels starts at (1000 - 816) / 2 = 92 in a view of 1000; in a view of 600 the area
// is 816 + 16 = 832 and it starts at 8.
int Viewer::Impl::pageLeft(int page) const {
    const int areaWidth = std::max(clientSize().cx, int(std::lround(maxWidth * scale)) + 2 * kMargin);
    const int width = int(std::lround(pageSizes[std::size_t(page)].first * scale));
    return std::max(kMargin, (areaWidth - width) / 2);
}

// Pages stand one below the other in slots of one height, so that the page at a scroll
// position is position / slot and page n's top is at (n - 1) x slot.
void Viewer::Impl::layout() {
    // The images were made for the old scale. The words are in points and stay.
    rendered.clear();
    const gfx::Size client = clientSize();
    if (doc == 0 || pages == 0 || maxWidth <= 0 || maxHeight <= 0) {
        // Tells painting, hit testing and currentPage() that there is nothing to work on.
        slot = 0;
        view->setScrollSizes(gfx::Size{0, 0});
    } else {
        double pixelsPerPoint = 96.0 / 72.0;
        // The widest and the highest page, which may be two different ones, set one scale for the
        // whole document. Fitted to the width, a page of 612 points in a view of 1240 pixels gets
        // (1240 - 16) / 612 = 2 pixels a point.
        const double byWidth = double(client.cx - 2 * kMargin) / maxWidth;
        const double byHeight = double(client.cy - 2 * kMargin) / maxHeight;
        // A view no wider or higher than its margins would give a scale of zero or less, so it
        // keeps the native one until it grows.
        if (fit == kFitWidth && client.cx > 2 * kMargin) pixelsPerPoint = byWidth;
        if (fit == kFitPage && client.cx > 2 * kMargin && client.cy > 2 * kMargin)
            pixelsPerPoint = std::min(byWidth, byHeight);
        // offsetAt() divides by the scale, so it must stay above zero; at 0.05 a page of 612
        // points is still 31 pixels wide.
        scale = std::max(0.05, pixelsPerPoint);
        slot = int(std::lround(maxHeight * scale)) + kMargin;
        const int width = int(std::lround(maxWidth * scale)) + 2 * kMargin;
        // The last slot is stretched to the view's height so that the last page can be scrolled to
        // the top. Three pages with slots of 400 in a view of 900 give 800 + 900 + 8 = 1708, which
        // scrolls as far as 808, past the last page's slot at 800.
        const int height = (pages - 1) * slot + std::max(slot, client.cy) + kMargin;
        // A page scrolls by the view's height when it scrolls, not when this ran: the view is
        // often laid out before it has its size, and keeps the layout when resized at native size.
        view->setScrollSizesWithWindowPage(gfx::Size{width, height}, gfx::Size{16, 16});
    }
    if (listener) {
        listener->onScrollRangeMin(0);
        // Counted in the same pixels as the positions scroll() takes; 0 when there is no document.
        listener->onScrollRangeMax(pages * slot);
    }
    view->invalidate();
}

// Gives the page's picture at the current scale, rendered on first use, or a null image when its
// size is refused or rendering fails. A failure is not remembered, so the next paint tries again.
gfx::Image Viewer::Impl::pageImage(int page) {
    auto it = rendered.find(page);
    if (it != rendered.end()) return it->second;
    // 96 at native size, where a page 12240 twips wide comes to 12240 * 96 / 1440 = 816 pixels.
    const double dpi = scale * 72.0;
    int twipsWidth = 0, twipsHeight = 0;
    docview::pageSizeTwips(doc, page, twipsWidth, twipsHeight);
    // Measured in floating point: a page of any size is refused beyond the pixel ceiling
    // before it becomes an int or a buffer.
    const double widthPixels = std::round(twipsWidth * dpi / 1440.0);
    const double heightPixels = std::round(twipsHeight * dpi / 1440.0);
    // Written as a negation so that a size that is not a number is refused as well.
    if (!(widthPixels >= 1 && heightPixels >= 1) ||
        widthPixels * heightPixels > double(docview::kRenderPixelCeiling))
        return {};
    const int width = int(widthPixels);
    const int height = int(heightPixels);
    std::vector<std::uint8_t> bgr(std::size_t(width) * 3 * std::size_t(height));
    const std::uint32_t code = renderPage(doc, page, dpi, width, height, bgr.data(), std::size_t(width) * 3);
    // kAtLastPage counts as success, here and in the viewer's other page calls.
    if (code != kOk && code != kAtLastPage) return {};
    // The renderer writes three bytes a pixel, blue first, in rows without padding, and the image
    // takes one word a pixel: the bytes 0x10, 0x20, 0x30 become 0x302010.
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (std::uint32_t(bgr[i * 3 + 2]) << 16) | (std::uint32_t(bgr[i * 3 + 1]) << 8) | bgr[i * 3];
    gfx::Image image = gfx::Image::fromRgb32(width, height, pixels);
    // Pages far from the one asked for are let go: a long document keeps a few in memory.
    for (auto old = rendered.begin(); old != rendered.end();)
        old = std::abs(old->first - page) > 4 ? rendered.erase(old) : std::next(old);
    // At most nine images remain: this page and four on either side.
    rendered[page] = image;
    return image;
}

// Finds the box of one character, in points on its page. Only whole words have boxes, so a word's
// width is shared equally among its characters. False when the offset is past the text or no word
// accounts for it, as for the second of two blanks in a row.
bool Viewer::Impl::charRect(std::uint32_t offset, int& page, double& left, double& top, double& right,
                            double& bottom) {
    if (doc == 0 || offset >= textLength) return false;
    if (docview::pageOfOffset(doc, offset, page) != kOk) return false;
    for (const WordRect& word : pageWordsOf(page)) {
        // A word of 5 characters at offset 10 answers for 10 to 15, the last being the blank after
        // it.
        if (offset < word.start || offset >= word.start + std::max<std::uint32_t>(word.length, 1) + 1)
            continue;
        // A word 50 points wide with 5 characters gives each 10, so its third character lies 20 to
        // 30 points from the word's left. A word of no characters would divide by zero.
        const double each = word.length ? (word.right - word.left) / word.length : 0;
        const std::uint32_t index = offset - word.start;
        top = word.top;
        bottom = word.bottom;
        if (index < word.length) {
            left = word.left + each * index;
            right = left + each;
        } else {  // the blank or line break after the word
            left = word.right;
            right = word.right + each;
        }
        return true;
    }
    return false;
}

// Draws the added highlights, and the selection if asked, over a page already drawn with its
// corner at x, y. The scale is a parameter because drawPage() and drawPageOn() draw at sizes of
// their own; both leave the selection out.
void Viewer::Impl::paintOverlays(gfx::DC& dc, int page, int x, int y, double pixelsPerPoint,
                                 bool withSelection) {
    auto box = [&](const WordRect& word, std::uint32_t from, std::uint32_t to) {
        // The part of the word inside from..to-1: for a word at 10 to 14 and a range from 12 to 20
        // these are 12 and 15, its last three characters. The edges round outwards, so the box
        // covers every pixel the characters touch.
        const std::uint32_t a = std::max(from, word.start), b = std::min(to, word.start + word.length);
        if (a >= b || word.length == 0) return gfx::Rect{};
        const double each = (word.right - word.left) / word.length;
        return gfx::Rect{x + int(std::floor((word.left + each * (a - word.start)) * pixelsPerPoint)),
                         y + int(std::floor(word.top * pixelsPerPoint)),
                         x + int(std::ceil((word.left + each * (b - word.start)) * pixelsPerPoint)),
                         y + int(std::ceil(word.bottom * pixelsPerPoint))};
    };
    const std::vector<WordRect>& list = pageWordsOf(page);
    for (const Added& highlight : added) {
        auto style = styles.find(highlight.style);
        if (style == styles.end()) continue;
        for (const WordRect& word : list) {
            const gfx::Rect rect = box(word, highlight.start, highlight.end);
            if (rect.isEmpty()) continue;
            // The text stays dark over the colour: white paper takes the colour, ink stays ink.
            dc.fillRect(rect, style->second.background & 0xFFFFFF, gfx::RasterOp::And);
            // Any frame flag that is set gives the same frame; the flags are not told apart.
            if (style->second.frameFlags != 0) dc.frameRect(rect, style->second.frameColor & 0xFFFFFF);
        }
    }
    if (withSelection && anchor != caret) {
        // A selection dragged backwards has its caret below its anchor.
        const std::uint32_t low = std::min(anchor, caret), high = std::max(anchor, caret);
        for (const WordRect& word : list) {
            const gfx::Rect rect = box(word, low, high);
            if (!rect.isEmpty()) dc.invertRect(rect);
        }
    }
}

// Takes a point of the view to a text offset by way of the page, the nearest line, the word and
// the character. A point off the pages counts for the nearest slot's page, and a point between two
// words gives the offset just after the left one.
std::uint32_t Viewer::Impl::offsetAt(gfx::Point client) {
    if (doc == 0 || slot <= 0) return 0;
    const gfx::Point scrolled = scrollPos();
    const int areaX = client.x + scrolled.x, areaY = client.y + scrolled.y;
    const int page = std::clamp((areaY - kMargin) / slot, 0, pages - 1);
    // At native size a point 100 pixels right of the page's edge is 75 points into the page.
    const double px = (areaX - pageLeft(page)) / scale, py = (areaY - pageTop(page)) / scale;
    const std::vector<WordRect>& list = pageWordsOf(page);
    std::uint32_t pageStart = 0;
    docview::pageStartOffset(doc, page, pageStart);
    if (list.empty()) return pageStart;
    // The line under the point, else the nearest one.
    double best = 1e300, lineTop = 0;
    for (const WordRect& word : list) {
        // Zero inside the word's height. At equal distances the earlier word wins, as only a
        // smaller distance replaces the best.
        const double distance = py < word.top ? word.top - py : (py > word.bottom ? py - word.bottom : 0);
        if (distance < best) {
            best = distance;
            lineTop = word.top;
        }
    }
    const WordRect* previous = nullptr;
    // Goes through the words whose tops lie within half a point of the chosen line's. The tests on
    // px need the list to run from left to right within a line.
    for (const WordRect& word : list) {
        if (std::abs(word.top - lineTop) > 0.5) continue;
        if (px < word.left) return previous ? previous->start + previous->length : word.start;
        if (px < word.right && word.length > 0) {
            // In a word of 5 characters and 50 points at offset 10, a point 27 points in gives 27
            // / 10 = 2 and so offset 12. The minimum keeps a rounded quotient from passing the
            // last character.
            const double each = (word.right - word.left) / word.length;
            return word.start +
                   std::min<std::uint32_t>(word.length - 1, std::uint32_t((px - word.left) / each));
        }
        previous = &word;
    }
    // Right of the whole line, the offset just after its last word.
    return previous ? previous->start + previous->length : pageStart;
}

// Builds the list afresh for each click, enumeration step and lookup, so it matches the highlights
// of that moment.
std::vector<Viewer::Impl::Listed> Viewer::Impl::listed() const {
    std::vector<Listed> out;
    // A link's end in the document is its last character, so one is added: a link over 5 to 9 is
    // listed as 5 to 10.
    for (const Annotation& annotation : documentAnnotations)
        out.push_back({std::int32_t(annotation.id), annotation.start,
                       annotation.kind == 1 ? annotation.end + 1 : annotation.start, 0, annotation.kind,
                       annotation.text});
    for (const Added& highlight : added)
        out.push_back({highlight.id, highlight.start, highlight.end, highlight.data, 3, {}});
    // Stable, so that at one start the document's entries stay ahead of the added ones, and those
    // in the order they were added.
    std::stable_sort(out.begin(), out.end(),
                     [](const Listed& a, const Listed& b) { return a.start < b.start; });
    return out;
}

// Brings offsets past the text back to its end and redraws only on a change. It does not tell the
// listener; callers follow it with selectionChanged().
void Viewer::Impl::setSelection(std::uint32_t a, std::uint32_t c) {
    a = std::min(a, textLength);
    c = std::min(c, textLength);
    if (a == anchor && c == caret) return;
    anchor = a;
    caret = c;
    view->invalidate();
}

// Keeps the horizontal position. Only the upper edge is held here, so a negative target means the
// top.
void Viewer::Impl::scrollTo(int y) {
    view->scrollToPosition(gfx::Point{scrollPos().x, std::max(0, y)});
}

// Turns mouse events into the caret, the selection and the listener's calls. A left press sets the
// caret and leftDown, moves and the release extend the selection while leftDown holds, and a
// release that selected nothing counts as a click.
void Viewer::Impl::mouse(const ui::MouseEvent& event) {
    using Type = ui::MouseEvent::Type;
    // A press makes the document the target of the keys and of the commands that follow it, as
    // a click on any control does (a mouse filter passes its presses on through defaultMouse).
    if (event.type == Type::Down) view->setFocus();
    // The focus above is taken even by an empty viewer; the rest needs a document.
    if (doc == 0) return;
    // A right press is reported with its point and leaves the selection as it is.
    if (event.button == ui::MouseButton::Right && event.type == Type::Down) {
        if (listener) listener->onRightButton(event.point.x, event.point.y);
        return;
    }
    if (event.button != ui::MouseButton::Left && event.type != Type::Move) return;
    switch (event.type) {
        case Type::Down: {
            leftDown = true;
            const std::uint32_t at = offsetAt(event.point);
            // Shift keeps the old anchor: with the anchor at 10, a Shift press at 25 selects the
            // characters 10 to 24.
            setSelection((event.keys & ui::mk::kShift) ? anchor : at, at);
            selectionChanged();
            break;
        }
        case Type::Move:
            if (!leftDown) return;
            setSelection(anchor, offsetAt(event.point));
            selectionChanged();
            break;
        case Type::Up: {
            // A release whose press did not come here, or came before close() cleared leftDown, is
            // no click.
            if (!leftDown) return;
            leftDown = false;
            setSelection(anchor, offsetAt(event.point));
            selectionChanged();
            // A click (no characters selected) on a link or highlight reports it; a click made
            // while the right button is held only places the caret.
            if (anchor != caret || (event.keys & ui::mk::kRButton) || !listener) break;
            for (const Listed& entry : listed()) {
                // Bookmarks cannot be clicked. A highlight whose start and end are both 5 still
                // answers for the character at 5. Where several entries cover the caret, the first
                // in the list's order is the one reported.
                if (entry.kind == 2 || entry.start > caret || caret >= std::max(entry.end, entry.start + 1))
                    continue;
                listener->onAnnotationEvent(AnnotationEvent{1, entry.id, entry.data});
                break;
            }
            break;
        }
        // Selects the word under the point. leftDown is not set, so the release that follows
        // returns early and the word stays selected. Between words nothing matches and the
        // selection stays as it was.
        case Type::DoubleClick: {
            const std::uint32_t at = offsetAt(event.point);
            int page = 0;
            if (docview::pageOfOffset(doc, at, page) != kOk) break;
            for (const WordRect& word : pageWordsOf(page)) {
                if (at >= word.start && at < word.start + word.length) {
                    setSelection(word.start, word.start + word.length);
                    selectionChanged();
                    break;
                }
            }
            break;
        }
    }
}

// Impl comes first because the display holds a reference to it, and the display is stored in Impl
// before its window is created, since Impl reaches the window through that member.
Viewer::Viewer(ui::Window& parent, ViewerListener* listener)
    : m_impl(std::make_unique<Impl>(*this, listener)) {
    m_impl->view = std::make_unique<ViewerDisplay>(parent, *m_impl);
    ui::Window& w = *m_impl->view;
    w.create(ui::WindowKind::Child, gfx::Rect{0, 0, 0, 0});
    // The handlers keep a plain pointer, which holds because Impl owns the window they are
    // attached to.
    Impl* impl = m_impl.get();
    w.onMessage(kDisplayReadyMessage, [impl](std::uintptr_t generation, std::intptr_t) -> std::intptr_t {
        if (impl->listener && generation == impl->generation) impl->listener->onDisplayReady();
        return 0;
    });
    w.onMessage(kLoadingMessage, [impl](std::uintptr_t generation, std::intptr_t progress) -> std::intptr_t {
        if (impl->listener && generation == impl->generation)
            impl->listener->onLoading(std::int32_t(progress));
        return 0;
    });
    w.onMessage(kTextReadyMessage, [impl](std::uintptr_t generation, std::intptr_t) -> std::intptr_t {
        if (impl->listener && generation == impl->generation) impl->listener->onTextReady();
        return 0;
    });
}

// close() lays out the empty view, so the window has to be there until it is done. That layout
// also reports an empty scroll range, so a listener must still be alive when the viewer is
// destroyed.
Viewer::~Viewer() {
    close();
    m_impl->view->destroy();
}

ui::Window& Viewer::window() {
    return *m_impl->view;
}

Handle Viewer::document() const {
    return m_impl->doc;
}

std::uint32_t Viewer::view(const std::string& path) {
    Handle handle = 0;
    // The new document is opened before the old one is closed: on failure the old one stays on
    // show.
    const std::uint32_t code = openDocument(path, handle);
    if (code != kOk) return code;
    // Has to come before the fields are filled, as it clears them, and before the messages are
    // posted, as it moves the generation on.
    close();
    Impl& v = *m_impl;
    v.doc = handle;
    v.path = path;
    docview::textLength(handle, v.textLength);
    docview::pageCount(handle, v.pages);
    // close() leaves these two as they were, so they start again here.
    v.maxWidth = v.maxHeight = 0;
    for (int page = 0; page < v.pages; ++page) {
        double width = 0, height = 0;
        pageSizePoints(handle, page, width, height);
        // Each page gets an entry, one without a size included, so that the index stays the page's
        // number.
        v.pageSizes.emplace_back(width, height);
        v.maxWidth = std::max(v.maxWidth, width);
        v.maxHeight = std::max(v.maxHeight, height);
    }
    docview::annotations(handle, v.documentAnnotations);
    // Needs the page count and the largest sizes gathered above.
    v.layout();
    v.view->scrollToPosition(gfx::Point{0, 0});
    // The pages can be shown now; the text follows through the event loop, as loading goes,
    // ready before loading ends so that the end of loading finds it.
    ui::Window& w = *v.view;
    w.postMessage(kDisplayReadyMessage, v.generation);
    w.postMessage(kLoadingMessage, v.generation, std::intptr_t(v.documentEnd()));
    w.postMessage(kTextReadyMessage, v.generation);
    w.postMessage(kLoadingMessage, v.generation, -1);
    return kOk;
}

// Brings the viewer back to its empty state, also when nothing is open. The fit and the styles
// stay for the next document.
void Viewer::close() {
    Impl& v = *m_impl;
    ++v.generation;
    if (v.doc != 0) closeDocument(v.doc);
    v.doc = 0;
    v.path.clear();
    v.textLength = 0;
    v.pages = 0;
    v.pageSizes.clear();
    v.rendered.clear();
    v.words.clear();
    v.documentAnnotations.clear();
    v.added.clear();
    v.anchor = v.caret = 0;
    v.leftDown = false;
    // With no document this sets the slot to 0, empties the scroll range and redraws the bare
    // background.
    v.layout();
}

std::uint32_t Viewer::copySelection() {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    std::string selected;
    const std::uint32_t low = std::min(v.anchor, v.caret), high = std::max(v.anchor, v.caret);
    // An empty selection is no failure and leaves the clipboard's content alone.
    if (low == high) return kOk;
    readText(v.doc, low, high - low, selected);
    clip::Provider& clipboard = clip::provider();
    // A clipboard that cannot be opened is answered with kBadParameter.
    if (!clipboard.open()) return kBadParameter;
    clipboard.empty();
    clipboard.setText(selected);
    clipboard.close();
    return kOk;
}

std::uint32_t Viewer::fileInfo(FileInfo& info, std::string& path) {
    const std::uint32_t code = docview::fileInfo(m_impl->doc, info);
    // The caller's path is written only on success.
    if (code == kOk) path = m_impl->path;
    return code;
}

// The page at the top of the view, counted from 1 where the rest of the viewer counts from 0; 0
// means there is none. With slots of 1064 the scroll position 1500 gives 1500 / 1064 + 1 = 2.
int Viewer::currentPage() {
    Impl& v = *m_impl;
    if (v.doc == 0 || v.slot <= 0) return 0;
    return std::clamp(v.scrollPos().y / v.slot + 1, 1, v.pages);
}

// Takes the two positions in either order and refuses a range that ends past the text. Ids are not
// compared, so one id may be added more than once.
std::uint32_t Viewer::addAnnotation(std::int32_t id, const Position& start, const Position& end,
                                    std::uint32_t data, std::uint32_t styleId) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    std::uint32_t a = offsetOf(start), b = offsetOf(end);
    if (a > b) std::swap(a, b);
    if (b > v.textLength) return kBadParameter;
    // One bit of the style id is cleared; what is left is the key looked up in `styles`.
    v.added.push_back({id, a, b, data, styleId & ~0x40000000u});
    v.view->invalidate();
    return kOk;
}

// The document's own links and bookmarks stay.
void Viewer::removeAllAnnotations() {
    m_impl->added.clear();
    m_impl->view->invalidate();
}

std::uint32_t Viewer::setOption(std::uint32_t id, std::uint32_t flags, std::uint32_t value) {
    Impl& v = *m_impl;
    // Any other option or flags are accepted without effect.
    if (id == kOptionFit && flags == 3) {
        if (value != kFitWidth && value != kFitPage && value != kFitNative) return kBadParameter;
        v.fit = value;
        v.layout();
        v.notifyView();
    }
    return kOk;
}

void Viewer::beginDrawing() {
    m_impl->drawing = true;
}

void Viewer::endDrawing() {
    m_impl->drawing = false;
}

// Renders the page into a new image with its highlights and without the selection. The width sets
// the resolution, so the height has to follow the page's proportions: for a page of 12240 x 15840
// twips a width of 850 gives 850 * 1440 / 12240 = 100 dots an inch and asks for a height of 1100.
// At another height the image stays white paper under the highlights.
std::uint32_t Viewer::drawPage(int page, int width, int height, gfx::Image& into) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    int twipsWidth = 0, twipsHeight = 0;
    const std::uint32_t sized = docview::pageSizeTwips(v.doc, page, twipsWidth, twipsHeight);
    if (sized != kOk && sized != kAtLastPage) return sized;
    if (width <= 0 || height <= 0 || twipsWidth <= 0) return kBadParameter;
    const double dpi = width * 1440.0 / twipsWidth;
    std::vector<std::uint8_t> bgr(std::size_t(width) * 3 * std::size_t(height), 0xFF);
    const int renderWidth = int(std::lround(twipsWidth * dpi / 1440.0));
    const int renderHeight = int(std::lround(twipsHeight * dpi / 1440.0));
    if (renderWidth == width && renderHeight == height) {
        const std::uint32_t code =
            renderPage(v.doc, page, dpi, width, height, bgr.data(), std::size_t(width) * 3);
        if (code != kOk && code != kAtLastPage) return code;
    }
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (std::uint32_t(bgr[i * 3 + 2]) << 16) | (std::uint32_t(bgr[i * 3 + 1]) << 8) | bgr[i * 3];
    into = gfx::Image::fromRgb32(width, height, pixels);
    gfx::DC dc(into);
    v.paintOverlays(dc, page, 0, 0, dpi / 72.0, false);
    // The code of the size query is handed on, so a caller going through the pages sees
    // kAtLastPage.
    return sized;
}

// Paints the page into a rectangle of the DC through its QPainter, without the pixel buffer
// drawPage() makes.
std::uint32_t Viewer::drawPageOn(int page, gfx::DC& dc, const gfx::Rect& target) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    double widthPoints = 0, heightPoints = 0;
    const std::uint32_t sized = pageSizePoints(v.doc, page, widthPoints, heightPoints);
    if (sized != kOk && sized != kAtLastPage) return sized;
    // The page's width is a divisor below; the negated test also refuses one that is not a number.
    if (target.width() <= 0 || target.height() <= 0 || !(widthPoints > 0)) return kBadParameter;
    QPainter& painter = gfx::qt::painterOf(dc);
    const std::uint32_t code =
        paintPage(v.doc, page, painter, target.left, target.top, target.width(), target.height());
    if (code != kOk && code != kAtLastPage) return code;
    // The page went through the painter and not through the DC's own calls, so the DC is given the
    // painted area before the overlays draw on it.
    gfx::qt::markTouched(dc, QRect(target.left, target.top, target.width(), target.height()));
    v.paintOverlays(dc, page, target.left, target.top, target.width() / widthPoints, false);
    return code;
}

// Keeps no state between calls: the place in the list travels in the positions handed out, and
// either of them can be given back as searchFrom. The list is built anew each time, so a highlight
// added between two calls can shift the places after it.
std::uint32_t Viewer::enumerateAnnotations(bool first, const Position& searchFrom, FoundAnnotation& out) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    const std::vector<Impl::Listed> list = v.listed();
    const std::size_t index = first ? 0 : std::size_t(enumerationIndexOf(searchFrom));
    if (index >= list.size()) return kEnumerationDone;
    const Impl::Listed& entry = list[index];
    out.id = entry.id;
    out.data = entry.data;
    // Entry 0 hands out positions marked 1, which lead to entry 1; after the last of three entries
    // the mark is 3 and the next call ends the enumeration.
    out.start = makePosition(entry.start, std::uint32_t(index + 1));
    out.end = makePosition(entry.end, std::uint32_t(index + 1));
    return kOk;
}

std::uint32_t Viewer::move(int code, const Position& from, Position& to) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    // Only the two segment codes use the starting position; the others ignore it.
    const std::uint32_t at = std::min(offsetOf(from), v.textLength);
    switch (code) {
        case move::kDocumentStart:
            to = makePosition(0);
            return kOk;
        case move::kDocumentEnd:
            to = makePosition(v.documentEnd());
            return kOk;
        // Start and end are the anchor and the caret, in the order select() takes them, so after a
        // backward drag the start has the higher offset.
        case move::kSelectionStart:
            to = makePosition(v.anchor);
            return kOk;
        case move::kSelectionEnd:
            to = makePosition(v.caret);
            return kOk;
        case move::kFirstVisible:
            to = makePosition(v.offsetAt(gfx::Point{0, 0}));
            return kOk;
        case move::kLastVisible: {
            const gfx::Size size = v.clientSize();
            // The view's bottom right pixel; a view without a size falls back to its corner at 0,
            // 0.
            to = makePosition(v.offsetAt(gfx::Point{std::max(0, size.cx - 1), std::max(0, size.cy - 1)}));
            return kOk;
        }
        case move::kSegmentStart:
        case move::kSegmentEnd: {
            if (v.textLength == 0) {
                to = makePosition(0);
                return kOk;
            }
            std::uint32_t start = 0, length = 0;
            // The position after the last character is on no line, so the last character's line
            // stands for it.
            const std::uint32_t result = lineAt(v.doc, std::min(at, v.textLength - 1), start, length);
            if (result != kOk) return result;
            // The end is the line's last character and not one past it: a line of 10 characters at
            // 20 ends at 29.
            to = makePosition(code == move::kSegmentStart ? start : start + length - 1);
            return kOk;
        }
        default:
            return kBadParameter;
    }
}

std::uint32_t Viewer::offsetToPosition(std::uint32_t offset, Position& position) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    // An offset equal to the length is allowed, as the place after the last character.
    if (offset > v.textLength) return kBadParameter;
    position = makePosition(offset);
    return kOk;
}

std::uint32_t Viewer::positionToOffset(const Position& position, std::uint32_t& offset) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    // Written even when the offset is then refused.
    offset = offsetOf(position);
    if (offset > v.textLength) return kBadParameter;
    return kOk;
}

std::uint32_t Viewer::select(const Position& anchor, const Position& caret) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    // Offsets past the text are brought to its end, where goTo() refuses them. The listener is
    // told even if the selection did not change.
    v.setSelection(offsetOf(anchor), offsetOf(caret));
    v.selectionChanged();
    return kOk;
}

// kGoToTop brings the position's line to the top of the view. Other modes leave the view alone
// while the whole line is in sight, and otherwise place the line a third of the way down.
std::uint32_t Viewer::goTo(int mode, const Position& position) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    const std::uint32_t offset = offsetOf(position);
    if (offset > v.textLength) return kBadParameter;
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    // The place after the last character uses that character's box. An offset without a box falls
    // back to the top of its page.
    if (!v.charRect(std::min(offset, v.textLength ? v.textLength - 1 : 0), page, left, top, right, bottom)) {
        if (docview::pageOfOffset(v.doc, std::min(offset, v.textLength ? v.textLength - 1 : 0), page) != kOk)
            page = 0;
        top = bottom = 0;
    }
    const int y = v.pageTop(page) + int(top * v.scale),
              yBottom = v.pageTop(page) + int(std::ceil(bottom * v.scale));
    const int viewTop = v.scrollPos().y, viewHeight = v.clientSize().cy;
    // For a line at 5000 in a view 900 high the scroll goes to 4992 in this mode and to 5000 - 300
    // = 4700 in the others.
    if (mode == kGoToTop)
        v.scrollTo(y - kMargin);
    else if (y < viewTop || yBottom > viewTop + viewHeight)
        v.scrollTo(y - viewHeight / 3);
    return kOk;
}

// Takes the positions in either order and clears the output first, so a refused call leaves no
// earlier text in it. Only the lower offset is checked here.
std::uint32_t Viewer::text(const Position& start, const Position& end, std::string& out) {
    Impl& v = *m_impl;
    out.clear();
    if (v.doc == 0) return kNoFile;
    std::uint32_t a = offsetOf(start), b = offsetOf(end);
    if (a > b) std::swap(a, b);
    if (a > v.textLength) return kBadParameter;
    return readText(v.doc, a, b - a, out);
}

// Highlights hold only the style's id, so those already added take the new look at the next paint.
// No document has to be open.
std::uint32_t Viewer::setStyle(std::uint32_t styleId, const HighlightStyle& style) {
    m_impl->styles[styleId] = style;
    m_impl->view->invalidate();
    return kOk;
}

std::uint32_t Viewer::scroll(int kind, int position) {
    Impl& v = *m_impl;
    if (v.doc == 0) return kNoFile;
    switch (kind) {
        case kScrollTop:
            v.scrollTo(0);
            return kOk;
        case kScrollPosition:
            v.scrollTo(position);
            return kOk;
        case kScrollNextPage:
            // currentPage() counts from 1, so it is already the index from 0 of the next page: on
            // page 2 the target is 2 * slot. On the last page the minimum keeps to that page's own
            // slot.
            v.scrollTo(std::min(v.pages - 1, currentPage()) * v.slot);
            return kOk;
        case kScrollPreviousPage:
            // On page 2 this gives index 0; on page 1 the maximum holds it there.
            v.scrollTo(std::max(0, currentPage() - 2) * v.slot);
            return kOk;
        default:
            return kBadParameter;
    }
}

// Finds an entry by its id and data together; the document's own entries are listed with data 0.
// An added highlight is found with kind 3 and an empty text.
std::uint32_t Viewer::annotationData(std::int32_t id, std::uint32_t data, std::string& text, int& kind) {
    Impl& v = *m_impl;
    text.clear();
    kind = 0;
    if (v.doc == 0) return kNoFile;
    for (const Impl::Listed& entry : v.listed()) {
        if (entry.id != id || entry.data != data) continue;
        kind = entry.kind;
        // The system's texts are Windows-1252; a character it has no byte for becomes '?'.
        text = plat::text::utf8ToCp1252(entry.text);
        return kOk;
    }
    return kBadParameter;
}

std::uint32_t Viewer::pageSize(int page, int& widthTwips, int& heightTwips) {
    return docview::pageSizeTwips(m_impl->doc, page, widthTwips, heightTwips);
}

void Viewer::setMouseFilter(std::function<bool(const ui::MouseEvent&)> filter) {
    m_impl->view->setMouseFilter(std::move(filter));
}

// Gives an event the viewer's own handling. It goes straight to mouse() and not through the
// filter, so a filter can call it without being called again.
void Viewer::defaultMouse(const ui::MouseEvent& event) {
    m_impl->mouse(event);
}

// Plays a press and a release at one point, with all that a click does: it takes the focus, places
// the caret and reports a link or highlight there. The filter is not asked.
void Viewer::clickAt(gfx::Point point) {
    m_impl->mouse({ui::MouseEvent::Type::Down, ui::MouseButton::Left, point, ui::mk::kLButton});
    m_impl->mouse({ui::MouseEvent::Type::Up, ui::MouseButton::Left, point, 0});
}

bool Viewer::isLeftButtonDown() const {
    return m_impl->leftDown;
}

// The box of a character in the view's pixels, for the present scroll position. A character
// scrolled out of sight gives coordinates outside the view, which may be negative.
gfx::Rect Viewer::rectOf(std::uint32_t offset) {
    Impl& v = *m_impl;
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!v.charRect(offset, page, left, top, right, bottom)) return {};
    const gfx::Point scrolled = v.scrollPos();
    const int x = v.pageLeft(page) - scrolled.x, y = v.pageTop(page) - scrolled.y;
    return gfx::Rect{x + int(std::floor(left * v.scale)), y + int(std::floor(top * v.scale)),
                     x + int(std::ceil(right * v.scale)), y + int(std::ceil(bottom * v.scale))};
}

}  // namespace plat::docview
