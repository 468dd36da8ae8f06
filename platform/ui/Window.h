#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Commands.h"

namespace plat::gfx {
class DC;
}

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
};

// A window of the system. It owns its host widget; a destroyed window (or one not created yet)
// ignores every call, as a window handle that is gone would. Child windows are destroyed with
// their parent. Commands and notifications reach its CommandTarget table.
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
    gfx::Rect clientRect() const;  // (0, 0, width, height)
    gfx::Point clientToScreen(gfx::Point point) const;
    void moveWindow(const gfx::Rect& rect);  // parent client or screen coordinates, as for create()
    void centerOver(const Window* other);    // over the other window, or the screen when null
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
    void repaintNow();  // paints before returning
    // Paints the window into a picture (its children included), for tests and drag images.
    gfx::Image grab();

    // The direct child controls, in creation order, and the first with the id (or an invalid
    // handle).
    std::vector<Control> children() const;
    Control control(int id) const;

    // Sends a command or notification along this window's route (onCmdMsg).
    bool routeCommand(int id, int code = notify::kCommand);

    struct Impl;
    Impl& impl() const { return *m_impl; }

protected:
    virtual void onPaint(gfx::DC& dc);
    virtual void onTimer(int id);
    virtual void onClose();
    virtual void onSize(int width, int height);
    // Keys a window may want before its children: Escape and Enter for dialogs.
    virtual bool onDialogKey(bool escape);

private:
    friend struct HostAccess;
    Window* m_parent;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::ui
