#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

namespace plat::gfx {
class DC;
}

namespace plat::ui {

class MdiArea;

// A child window of an MDI area (a content page). The area shows its children maximised, one
// at a time under their tabs.
class MdiChild : public Window {
public:
    explicit MdiChild(MdiArea* area);
    ~MdiChild() override;

    // Creates the child in its area and activates it; the first child of an area opens
    // maximised, and so does every later one of a maximised area.
    bool createChild(const std::string& title);
    MdiArea* area() const { return m_area; }
    bool isMaximized() const;
    // What the child's tab and the frame show: the window text unless a page answers otherwise.
    virtual std::string caption() const;

protected:
    friend class MdiArea;
    // Told when the child becomes the active one (true) or stops being it (false).
    virtual void onMdiActivate(bool active);
    // The user's close (its tab's close button, "Close All"): the default destroys the child; a
    // child that refuses simply does not.
    void onClose() override;

private:
    MdiArea* m_area;
};

enum class TabState { Normal, Hot, Selected };
enum class TabButtonState { Normal, Hot, Pressed };

// Draws the tab strip of an MDI area; an owner gives the strip its own look by deriving.
class TabPainter {
public:
    virtual ~TabPainter() = default;
    virtual int stripHeight() const { return 24; }
    virtual void drawStrip(gfx::DC& dc, const gfx::Rect& strip);
    // The tab's rectangle is where the strip placed it; the caption is the child's.
    virtual void drawTab(gfx::DC& dc, const gfx::Rect& tab, const std::string& caption, TabState state);
    virtual void drawCloseButton(gfx::DC& dc, const gfx::Rect& button, TabButtonState state);
};

// The client area of an MDI frame: its children under a strip with a tab per child, drawn by a
// tab painter. A click on a tab activates its child, the close button closes the active one,
// and a right click goes to the area's right-click handler with the tab (-1 for none) and the
// screen point.
class MdiArea : public Window {
public:
    explicit MdiArea(Window* parent);
    ~MdiArea() override;

    bool createArea();

    // The children in the system's z-order: the active one first.
    std::vector<MdiChild*> children() const;
    MdiChild* activeChild() const;
    void activate(MdiChild* child);
    // The active child goes to the bottom of the z-order and the next one becomes active.
    void activateNext();

    // Tabs in the order the children were made.
    int tabCount() const;
    MdiChild* tabChild(int index) const;
    gfx::Rect tabRect(int index) const;   // in the area's client coordinates
    int hitTest(gfx::Point point) const;  // the tab under a client point, or -1
    gfx::Rect closeButtonRect() const;
    gfx::Rect childRect() const;  // where the maximised children go
    // Lays the strip and the children out again and repaints (a caption changed).
    void updateTabs();

    void setTabPainter(std::unique_ptr<TabPainter> painter);
    void setRightClickHandler(std::function<void(int tab, gfx::Point screen)> handler);

    struct Impl;
    Impl& areaImpl() const { return *m_area; }

protected:
    void onPaint(gfx::DC& dc) override;
    void onSize(int width, int height) override;

private:
    friend class MdiChild;
    void addChild(MdiChild* child);
    void removeChild(MdiChild* child);
    void prune() const;
    std::unique_ptr<Impl> m_area;
};

}  // namespace plat::ui
