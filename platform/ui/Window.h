#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Input.h"

namespace plat::ui {

class Control;

// Where a window stands and how it is shown, in screen pixels (the system's placement record).
// For a top-level window the normal rectangle is the frame's position with the client's size,
// so that it reads back the same whether or not the desktop has framed the window yet.
struct Placement {
    static constexpr int kHide = 0;
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;

    int showCommand = kShowNormal;
    gfx::Point minPosition;
    gfx::Point maxPosition;
    gfx::Rect normalRect;
};

enum class WindowKind {
    Child,     // inside the parent's client area
    TopLevel,  // a window of its own, owned by the parent when there is one
    // A bordered top-level pop-up owned by the parent that is shown without taking the focus and
    // lets the mouse through to the window below it (hover tips).
    Popup,
};

// The two standard scroll bars of a window (the system's SB_HORZ and SB_VERT).
enum class ScrollBar { Horizontal = 0, Vertical = 1 };

// A scroll bar's state as the system keeps it: the range min..max, the page (the part of the
// range one screen shows; 0 for none), the position, and while the thumb is dragged the
// track position. The position stays within min..max - page + 1.
struct ScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    int trackPos = 0;
};

// The sizes of the standard scroll bars (the system metrics SM_CXVSCROLL, SM_CYHSCROLL,
// SM_CYVSCROLL and SM_CXHSCROLL).
struct ScrollBarMetrics {
    int verticalWidth = 0;
    int horizontalHeight = 0;
    int verticalArrowHeight = 0;
    int horizontalArrowWidth = 0;
};
ScrollBarMetrics scrollBarMetrics();

// Posts private messages to one window from any thread: each is delivered on the
// user-interface thread, as Window::postMessage delivers, while the window exists, and dropped
// once it has gone. Made on the user-interface thread by Window::messagePoster(); copies may be
// handed to and dropped on other threads.
class MessagePoster {
public:
    MessagePoster() = default;
    void post(int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;

private:
    friend class Window;
    struct Target;
    std::shared_ptr<const Target> m_target;
};

// A window of the system. It owns its host widget; a destroyed window (or one not created yet)
// ignores every call, as a window handle that is gone would. Child windows are destroyed with
// their parent. Commands and notifications reach its CommandTarget table.
//
// Painting: the window keeps a picture of its client area. onPaint draws into it the parts
// that were invalidated; a window DC draws into it at any time; the screen shows the picture.
// Input arrives at the on... handlers in client coordinates; a key or wheel turn a window
// declines goes on to its parent.
class Window : public CommandTarget {
public:
    explicit Window(Window* parent = nullptr);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes the host window: rect in the parent's client coordinates for a child, in screen
    // coordinates for a top-level window. Stays hidden until show().
    bool create(WindowKind kind, const gfx::Rect& rect, const std::string& text = {});
    bool isCreated() const;
    void destroy();
    Window* parent() const { return m_parent; }
    // Names the parent (or owner) before create(), for a window whose parent is known only
    // when it is created; false, changing nothing, once the window exists.
    bool setParent(Window* parent);

    void show();
    void hide();
    bool isVisible() const;
    void enable(bool enabled = true);
    bool isEnabled() const;
    void setFocus();
    bool hasFocus() const;
    void setText(const std::string& text);  // the caption of a top-level window
    std::string text() const;
    void setFont(const gfx::FontSpec& font);
    gfx::FontSpec font() const;

    gfx::Rect windowRect() const;  // screen coordinates, frame included
    gfx::Rect clientRect() const;  // (0, 0, width, height), the scroll bars left out
    gfx::Point clientToScreen(gfx::Point point) const;
    gfx::Point screenToClient(gfx::Point point) const;
    void moveWindow(const gfx::Rect& rect);  // parent client or screen coordinates, as for create()
    // Over the other window, or the screen when null. A window of its own stands over the other's
    // top-level window unless `overItself` asks for the other window's own area (a find box over
    // the content it searches).
    void centerOver(const Window* other, bool overItself = false);
    Placement placement() const;
    void setPlacement(const Placement& placement);

    // Timers fire onTimer(id) on the user-interface thread until killed or the window goes.
    int setTimer(int id, int milliseconds);
    void killTimer(int id);
    bool hasTimer(int id) const;
    // Delivers a timer tick now, as the timer would (nothing when it is not running); tests
    // step timers with it.
    void fireTimer(int id);

    void close();       // as the user's close box: onClose()
    void invalidate();  // paints later
    void invalidateRect(const gfx::Rect& rect);
    void repaintNow();  // paints the whole client area before returning
    // Puts on the screen now what waits: invalidated parts are painted, drawing of window DCs
    // is shown.
    void updateWindow();
    // A context that draws into the window's picture outside onPaint; what it touches goes on
    // the screen at the next update (or updateWindow()).
    gfx::DC windowDC();
    // A context that measures at the window's resolution and draws nothing.
    gfx::DC measuringDC() const;
    // Moves the picture's pixels (and the child windows) by dx, dy; only the strip uncovered
    // is painted again.
    void scrollWindow(int dx, int dy);
    // The window as the screen shows it (its children included), for tests and drag images.
    gfx::Image grab();

    // The mouse capture: while a window holds it, every mouse message goes to it wherever the
    // pointer is. Another window taking it, or the capture ending otherwise, tells the holder
    // through onCaptureLost().
    void setCapture();
    void releaseCapture();
    bool hasCapture() const;
    static Window* capture();

    // A filter sees this window's mouse messages before the window does; it answers true to
    // swallow one. Synthetic messages sent with sendMouse() pass the filter too.
    using MouseFilter = std::function<bool(const MouseEvent& event)>;
    void setMouseFilter(MouseFilter filter);
    void sendMouse(const MouseEvent& event);
    // Asks for a context menu at a screen point, as the right button's release does:
    // onContextMenu(), declined ones going on to the parent. True when one took it.
    bool contextMenu(gfx::Point screen);

    // Private messages (the user range and up): sendMessage runs the handler at once and
    // returns its answer (0 without a handler); postMessage delivers it after the handler that
    // is running returns, when the window still exists.
    using MessageHandler = std::function<std::intptr_t(std::uintptr_t wParam, std::intptr_t lParam)>;
    void onMessage(int message, MessageHandler handler);
    std::intptr_t sendMessage(int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    void postMessage(int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // A handle for posting to this window from another thread (empty for a window not created).
    MessagePoster messagePoster() const;

    // Standard scroll bars. A window with the bar's style shows it while its range is not
    // covered by one page; actions arrive at onVScroll/onHScroll, and the position changes only
    // when the window sets it (setScrollPos), as with the system's bars.
    void setScrollBarStyle(bool horizontal, bool vertical);
    void setScrollInfo(ScrollBar bar, const ScrollInfo& info, bool redraw = true);
    ScrollInfo scrollInfo(ScrollBar bar) const;
    int setScrollPos(ScrollBar bar, int pos, bool redraw = true);  // returns the previous one
    int scrollPos(ScrollBar bar) const;
    void setScrollRange(ScrollBar bar, int min, int max, bool redraw = true);
    void enableScrollBar(ScrollBar bar, bool enable);  // both arrows on or off
    bool isScrollBarEnabled(ScrollBar bar) const;
    bool isScrollBarShown(ScrollBar bar) const;

    // Tool tips over rectangles of the client area, by tool id; the text may change at any time.
    void addToolTip(int id, const gfx::Rect& rect, const std::string& text);
    void setToolTipText(int id, const std::string& text);
    void setToolTipRect(int id, const gfx::Rect& rect);
    void removeToolTip(int id);
    void removeToolTips();
    // The tool at a client point, 0 when none.
    int toolTipAt(gfx::Point point) const;

    // The caret: one per program, owned by the window that created it, drawn over the window's
    // picture (never into it) and blinking while shown.
    void createCaret(int width, int height);
    void destroyCaret();
    void setCaretPos(gfx::Point point);
    gfx::Point caretPos() const;
    void showCaret();
    void hideCaret();
    bool isCaretShown() const;  // created by this window, shown, and in the on phase of its blink

    // The direct child controls, in creation order, and the first with the id (or an invalid
    // handle).
    std::vector<Control> children() const;
    Control control(int id) const;

    // Sends a command or notification along this window's route (onCmdMsg).
    bool routeCommand(int id, int code = notify::kCommand);

    struct Impl;
    Impl& impl() const { return *m_impl; }

protected:
    // Paints the invalidated part (the DC's clip box) of the picture, erased to the window's
    // background.
    virtual void onPaint(gfx::DC& dc);
    virtual void onTimer(int id);
    virtual void onClose();
    // The window is being destroyed and still exists (the system's WM_DESTROY); the handler
    // must not destroy it again. A class that must hear it when its object is deleted calls
    // destroy() in its own destructor.
    virtual void onDestroy();
    virtual void onSize(int width, int height);
    // Keys a window may want before its children: Escape and Enter for dialogs.
    virtual bool onDialogKey(bool escape);

    // Mouse messages in client coordinates with the mk:: key state. The right button's release
    // asks for a context menu unless a subclass takes it without calling the base.
    virtual void onMouseDown(MouseButton button, gfx::Point point, unsigned keys);
    virtual void onMouseUp(MouseButton button, gfx::Point point, unsigned keys);
    virtual void onDoubleClick(MouseButton button, gfx::Point point, unsigned keys);
    virtual void onMouseMove(gfx::Point point, unsigned keys);
    virtual void onMouseLeave();
    // The wheel's signed turn in 120ths of a notch (positive away from the user), at a screen
    // point; false passes it to the parent.
    virtual bool onMouseWheel(int delta, gfx::Point screen, unsigned keys);
    // A key pressed (virtual-key code) and the characters it typed (Windows-1252); false
    // passes them to the parent.
    virtual bool onKeyDown(int virtualKey);
    virtual bool onChar(int character);
    virtual void onSetFocus();
    virtual void onKillFocus();
    // A context menu asked for at a screen point; false passes it to the parent.
    virtual bool onContextMenu(gfx::Point screen);
    virtual void onCaptureLost();
    // The cursor over a client point, asked at every mouse move.
    virtual Cursor cursorAt(gfx::Point point);
    // Scroll-bar actions (sb:: codes) with the thumb position for kThumbTrack and
    // kThumbPosition.
    virtual void onVScroll(int code, int pos);
    virtual void onHScroll(int code, int pos);

private:
    friend struct HostAccess;
    void deliverMouse(const MouseEvent& event);
    Window* m_parent;
    std::unique_ptr<Impl> m_impl;
};

// The window of this program under a screen point (the deepest one; controls count as part of
// their window), or null. Pop-ups that let the mouse through are passed over.
Window* windowFromPoint(gfx::Point screen);

}  // namespace plat::ui
