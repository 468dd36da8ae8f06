#pragma once
// For the window layer's .cpp files only: the Qt side of Window and Control.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

class QMimeData;
class QPainter;
class QScrollBar;

namespace plat::ui {

// The Qt widget that stands for one Window: it hands painting, timers, closing, resizing, input
// and dialog keys to its owner. The owner pointer is cleared when the Window goes first.
class HostWidget : public QWidget {
public:
    HostWidget(Window* owner, QWidget* parent, Qt::WindowFlags flags);
    ~HostWidget() override;
    Window* owner = nullptr;

    // The picture of the client area (shared with window DCs that are still drawing), what of
    // it onPaint must paint again, and what of it the screen has not shown yet. The picture is
    // made at the size of the client area when something paints, draws or shows it, not at
    // every resize: a window sized several times before it is painted gets one picture.
    std::shared_ptr<QImage> picture;
    QSize clientSize{0, 0};  // the client area's size the window was last told of
    QRegion needsPaint;
    QRegion needsShow;
    QRect clientArea() const;  // the widget less its scroll bars
    void markForPaint(const QRegion& region);
    void markForShow(const QRegion& region);
    // Tells the window when the client area's size changed.
    void updateClientArea();
    // The picture at the client area's size, with the pixels still valid in the old one.
    const std::shared_ptr<QImage>& currentPicture();
    // Runs onPaint for what waits to be painted.
    void paintPicture();
    QScrollBar* bars[2] = {nullptr, nullptr};
    int sizeDepth = 0;  // size messages of this window being handled, one inside the other

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool keyPress(QKeyEvent* event);
};

struct ToolTipTool {
    gfx::Rect rect;
    std::string text;
};

struct ScrollBarState {
    bool styled = false;  // the window has the bar's style
    bool enabled = true;
    ScrollInfo info;
};

struct Window::Impl {
    QPointer<HostWidget> widget;
    WindowKind kind = WindowKind::Child;
    std::map<int, int> timers;  // the window's timer id -> Qt's timer id
    int userTimerFor(int qtId) const;
    MouseFilter mouseFilter;
    std::map<int, MessageHandler> messages;
    std::map<int, ToolTipTool> toolTips;
    ScrollBarState bars[2];
    Cursor cursor;  // the cursor last asked for
    bool mouseInside = false;
    bool painting = false;  // onPaint is running
};

// Calls the protected handlers of a Window for its host widget.
struct HostAccess {
    static void paint(Window& w, gfx::DC& dc) { w.onPaint(dc); }
    static void timer(Window& w, int id) { w.onTimer(id); }
    static void close(Window& w) { w.onClose(); }
    static void size(Window& w, int cx, int cy) { w.onSize(cx, cy); }
    static bool dialogKey(Window& w, bool escape) { return w.onDialogKey(escape); }
    static void mouse(Window& w, const MouseEvent& e) { w.deliverMouse(e); }
    static void mouseLeave(Window& w) { w.onMouseLeave(); }
    static bool wheel(Window& w, int delta, gfx::Point screen, unsigned keys) {
        return w.onMouseWheel(delta, screen, keys);
    }
    static bool keyDown(Window& w, int key) { return w.onKeyDown(key); }
    static bool character(Window& w, int ch) { return w.onChar(ch); }
    static void setFocus(Window& w) { w.onSetFocus(); }
    static void killFocus(Window& w) { w.onKillFocus(); }
    static bool contextMenu(Window& w, gfx::Point screen) { return w.onContextMenu(screen); }
    static void captureLost(Window& w) { w.onCaptureLost(); }
    static Cursor cursorAt(Window& w, gfx::Point p) { return w.cursorAt(p); }
    static void scroll(Window& w, ScrollBar bar, int code, int pos) {
        if (bar == ScrollBar::Vertical) {
            w.onVScroll(code, pos);
        } else {
            w.onHScroll(code, pos);
        }
    }
};

// The Window of a widget: the widget's own when it is a host, else that of the nearest host
// above it; null when none.
Window* windowOfWidget(QWidget* widget);

// The mouse key state (mk:: bits) of Qt's buttons and modifiers.
unsigned keyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// The Qt cursor for a layer cursor (a resource cursor that is not registered shows the arrow).
QCursor toQCursor(const Cursor& cursor);

// Scroll bars of a window (window/WindowScroll.cpp): places them at the widget's right and
// bottom edges and shows each as its state says.
void layoutScrollBars(Window& window);

// What is drawn over a window's picture on the screen and never into it: the caret, a pop-up's
// frame (window/Caret.cpp).
void paintOverPicture(HostWidget& widget, QPainter& painter);
// The caret moves with the pixels when its window scrolls.
void caretScrolled(Window& window, int dx, int dy);
// A window being destroyed gives up the capture, its caret and its tool tip.
void windowGoing(Window& window);
// Ends the window's capture without a releaseCapture() call: it hears onCaptureLost().
void loseCapture(Window& window);

// The deepest widget under a screen point (a control, a window's host or its scroll bar).
QWidget* widgetFromPoint(gfx::Point screen);

// Puts a top-level widget above the others for windowFromPoint (shown or activated last).
void raiseStacking(QWidget* window);

// Brings a top-level widget to the front and makes it the active window (window/WindowActivation).
void activateTopLevel(QWidget* window);

// Makes a top-level window a dialog to the desktop (Dialog.cpp): with a title bar, its caption and
// a close button only, no minimise, maximise or help button; without one, a frameless dialog.
void setDialogWindowFlags(QWidget* window, bool titleBar);

// The width a top-level window needs for the desktop's title bar to show its whole caption beside
// the window's icon and buttons, at most nine tenths of its screen (Dialog.cpp).
int captionFitWidth(const QWidget* window);

// Sizes a top-level window's client area. A window of fixed size (a dialog the user may not
// resize, Dialog.cpp) stays fixed at the new size: it becomes both its smallest and largest.
void resizeTopLevel(QWidget* window, int width, int height);
// Lets the user resize a window whose controls follow its size (ControlAnchors): a fixed size it
// has ends (its present size becomes its smallest), and a dialog shown later keeps it resizable.
void allowUserResize(QWidget* window);

// The text of the tool tip the layer last put on the screen ("" after it asked to hide it).
std::string& shownToolTip();

// Runs what a test driver queued for the modal mouse loop that has just started.
void runModalInput();

// The pointer position a test driver has moved to; none outside tests.
void setSimulatedCursorPos(const std::optional<gfx::Point>& position);

struct Control::Ref {
    QPointer<QWidget> widget;
};

// The widget of a Window, or null when it is not created.
QWidget* widgetOf(const Window* window);

// Makes a handle for a control widget, and marks a widget as a control with its id.
Control controlFor(QWidget* widget);
void markControl(QWidget* widget, int id, ControlKind kind);

// The desktop's data for clipboard formats (text, a packed DIB, registered formats such as
// "Rich Text Format"), as the clipboard and drags offer them; the caller owns it (Clipboard.cpp).
QMimeData* toMimeData(const std::map<unsigned, std::string>& formats);

// Font descriptions kept on widgets, so that font() answers what setFont() was given.
void applyFont(QWidget* widget, const gfx::FontSpec& font);
gfx::FontSpec fontOf(const QWidget* widget);

}  // namespace plat::ui
