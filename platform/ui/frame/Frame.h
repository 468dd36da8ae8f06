#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "platform/ui/frame/DockPane.h"
#include "platform/ui/frame/MdiArea.h"
#include "platform/ui/frame/MenuBar.h"
#include "platform/ui/frame/StatusBar.h"
#include "platform/ui/frame/ToolBar.h"

namespace plat::ui {

// A top-level frame window: a menu bar, tool bars docked along the top, a status bar, one
// docking pane at the left and an MDI area (or nothing) filling the rest. It owns what it
// shows, lays it out at every size change (recalcLayout() runs the pass at once), and routes
// commands: its command bars first (menu bar, then tool bars in their order), then the active
// MDI child, its own table and the application's target. A subclass with a longer route
// overrides onCmdMsg and calls the route* steps in its own order. Accelerators of its table are
// tried before the focused window sees a key.
class Frame : public Window {
public:
    explicit Frame(Window* owner = nullptr);
    ~Frame() override;

    // Makes the frame window (hidden until shown). The first frame made becomes the process's
    // main window when none is set.
    bool createFrame(const gfx::Rect& rect, const std::string& title);

    // The menu bar from a menu resource, of the given class (its own handlers). False when
    // there is no such menu.
    bool setMenuBar(std::unique_ptr<MenuBar> bar, int menuId);
    MenuBar* menuBar() const;
    // The accelerator table by id; false when there is none.
    bool setAccelerators(int tableId);
    // Docks a bar (made with this frame as its parent) along the top, below the earlier ones.
    ToolBar* addToolBar(std::unique_ptr<ToolBar> bar);
    std::vector<ToolBar*> toolBars() const;
    StatusBar* createStatusBar(int id = kStatusBarId);
    StatusBar* statusBar() const;
    // The docking pane at the left, of the given initial width; one per frame.
    DockPane* createDockPane(int id, int width);
    DockPane* dockPane() const;
    MdiArea* createMdiArea();
    MdiArea* mdiArea() const;
    // The application object's table, last on the route.
    void setApplicationTarget(CommandTarget* application);

    // The layout pass: bars, pane (within its tracking widths) and client area.
    void recalcLayout();
    // The hot command's prompt (the part before '\n' of its string) in the status bar.
    void showCommandPrompt(int id);
    void clearCommandPrompt();

    bool onCmdMsg(CommandMessage& msg) override;

protected:
    bool routeToBars(CommandMessage& msg);
    bool routeToActiveChild(CommandMessage& msg);
    bool routeToApplication(CommandMessage& msg);
    // A docking pane's notice (kPaneShown when the frame shows it); true when handled.
    virtual bool onDockPaneNotify(int notification, DockPane& pane);
    void onSize(int width, int height) override;

private:
    struct Impl;
    friend class FrameEvents;
    std::unique_ptr<Impl> m_frame;
};

}  // namespace plat::ui
