#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/docview/Docview.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace plat::gfx {
class DC;
}

namespace plat::ui {
class Window;
struct MouseEvent;
}  // namespace plat::ui

namespace plat::docview {

// A place in the viewed document: 16 bytes that callers keep and hand back, ordered by
// compare(). A zeroed position is the document's start.
struct Position {
    std::array<std::uint8_t, 16> bytes{};
    bool operator==(const Position&) const = default;
};
// Negative, 0 or positive: a before, at or after b.
int compare(const Position& a, const Position& b);

// Where Viewer::move goes.
namespace move {
inline constexpr int kDocumentStart = 1;
inline constexpr int kDocumentEnd = 2;     // after the last character (the closing line break left out)
inline constexpr int kSelectionStart = 5;  // where the selection was begun (the caret when empty)
inline constexpr int kSelectionEnd = 6;    // where it ends (the caret)
inline constexpr int kFirstVisible = 7;
inline constexpr int kLastVisible = 8;
inline constexpr int kSegmentStart = 9;  // the first character of the line holding the position
inline constexpr int kSegmentEnd = 10;   // its last character (the line break)
}  // namespace move

// Options of Viewer::setOption.
inline constexpr std::uint32_t kOptionFit = 337886;  // with flags 3: 4 width, 2 whole page, 1 native
inline constexpr std::uint32_t kFitWidth = 4;
inline constexpr std::uint32_t kFitPage = 2;
inline constexpr std::uint32_t kFitNative = 1;

// Scroll kinds of Viewer::scroll.
inline constexpr int kScrollTop = 1;
inline constexpr int kScrollPosition = 7;
inline constexpr int kScrollNextPage = 10;
inline constexpr int kScrollPreviousPage = 11;

// Go-to modes: 1 shows the position, 2 puts its line at the top of the view.
inline constexpr int kGoToShow = 1;
inline constexpr int kGoToTop = 2;

// An annotation reported by a click (kind 1; 4 and 8 are never sent by this viewer).
struct AnnotationEvent {
    int kind = 1;
    std::int32_t id = 0;
    std::uint32_t data = 0;
};

// One annotation of the enumeration: links and bookmarks of the document, and the highlights
// added, in offset order.
struct FoundAnnotation {
    std::int32_t id = 0;
    Position start;
    Position end;
    std::uint32_t data = 0;
};

// A highlight style: type 0 colours the characters' background, type 1 adds a frame.
struct HighlightStyle {
    std::uint32_t flags = 3;       // 3 or 28
    std::uint32_t textColor = 0;   // 0x00BBGGRR
    std::uint32_t background = 0;  // 0x00BBGGRR
    std::uint32_t frameFlags = 0;  // 0x20002000 for a frame
    std::uint32_t frameColor = 0;
};

// What the viewer tells its owner, on the user-interface thread, in the order it happens. The
// numbers are those of the messages the owner's protocol names them by.
class ViewerListener {
public:
    virtual ~ViewerListener() = default;
    virtual void onSelectionChanged() {}                                           // 2129
    virtual void onDisplayReady() {}                                               // 2131
    virtual std::intptr_t onAnnotationEvent(const AnnotationEvent&) { return 0; }  // 2136
    // The right button pressed on the display at a client point.
    virtual std::intptr_t onRightButton(int, int) { return 0; }  // 2139
    virtual void onViewChanged() {}                              // 2141
    // Loading: the document end found so far, then -1 when loading has ended.
    virtual void onLoading(std::int32_t) {}                    // 2152
    virtual std::intptr_t onAlert(std::int32_t) { return 0; }  // 2153
    virtual void onTextReady() {}                              // 2154
    virtual void onScrollRangeMin(int) {}                      // 2159
    virtual void onScrollRangeMax(int) {}                      // 2160
};

// The document display: a scroll view, child of a given window, that shows a document's pages
// one below the other with the selection, highlights and clickable links. Every operation is
// one message of the owner's protocol and answers the layer's codes. `view` returns once the
// document's pages exist; the loading and text-ready notifications follow from the event loop.
class Viewer {
public:
    // Made as a child of `parent` (hidden, size 0): the owner places and shows window().
    Viewer(plat::ui::Window& parent, ViewerListener* listener);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    plat::ui::Window& window();
    Handle document() const;

    std::uint32_t view(const std::string& path);                // 2076
    void close();                                               // 2025
    std::uint32_t copySelection();                              // 2028
    std::uint32_t fileInfo(FileInfo& info, std::string& path);  // 2034
    int currentPage();                                          // 2036, 1-based, 0 without a document
    std::uint32_t addAnnotation(std::int32_t id, const Position& start, const Position& end,
                                std::uint32_t data, std::uint32_t styleId);               // 2066
    void removeAllAnnotations();                                                          // 2067
    std::uint32_t setOption(std::uint32_t id, std::uint32_t flags, std::uint32_t value);  // 2074
    std::uint32_t drawPage(int page, int width, int height, plat::gfx::Image& into);      // 2077
    // The page drawn (not as pixels: its text stays text) into a rectangle of a context, with
    // its highlights: what printing puts on the paper or a PDF.
    std::uint32_t drawPageOn(int page, plat::gfx::DC& dc, const plat::gfx::Rect& target);
    void beginDrawing();  // 2078
    void endDrawing();    // 2081
    // 2086: the first annotation, or the one after `searchFrom` (a position the enumeration
    // gave); not 0 when there is none.
    std::uint32_t enumerateAnnotations(bool first, const Position& searchFrom, FoundAnnotation& out);
    std::uint32_t move(int code, const Position& from, Position& to);                  // 2087
    std::uint32_t offsetToPosition(std::uint32_t offset, Position& position);          // 2088, 1
    std::uint32_t positionToOffset(const Position& position, std::uint32_t& offset);   // 2088, 2
    std::uint32_t select(const Position& anchor, const Position& caret);               // 2089
    std::uint32_t goTo(int mode, const Position& position);                            // 2090
    std::uint32_t text(const Position& start, const Position& end, std::string& out);  // 2091
    std::uint32_t setStyle(std::uint32_t styleId, const HighlightStyle& style);        // 2092
    std::uint32_t scroll(int kind, int position);                                      // 2094
    // 2101: a link's address (or "#\l" and a place's name), a bookmark's name; kind 1 link,
    // 2 bookmark, 3 an added highlight.
    std::uint32_t annotationData(std::int32_t id, std::uint32_t data, std::string& text, int& kind);
    std::uint32_t pageSize(int page, int& widthTwips, int& heightTwips);  // 2104

    // The mouse: a filter sees every mouse message first and may swallow it; defaultMouse runs
    // the viewer's own handling (a press places the caret or starts a selection, a drag
    // extends it, a release on a link reports it, a double-click selects a word). clickAt is a
    // press and release at a client point at once.
    void setMouseFilter(std::function<bool(const plat::ui::MouseEvent&)> filter);
    void defaultMouse(const plat::ui::MouseEvent& event);
    void clickAt(plat::gfx::Point point);
    bool isLeftButtonDown() const;
    // Where a character stands in the viewer's client area (empty when it has no box).
    plat::gfx::Rect rectOf(std::uint32_t offset);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::docview
