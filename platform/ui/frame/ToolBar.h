#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

namespace plat::ui {

// The id a tool bar window gets unless told otherwise (the framework's first tool bar id).
constexpr int kToolBarId = 0xE800;

enum class ToolControlType { Button, ComboBox, Edit, Popup, Slider };
// What a button shows: its command's icon, its caption, or both.
enum class ToolStyle { Icon, Caption, IconAndCaption };

class ToolBar;

// A handle to one control of a tool bar; a handle whose control (or bar) is gone does nothing
// and answers empty. Update handlers reach the control asking through CommandUI::control.
class ToolControl {
public:
    ToolControl() = default;
    struct Item;
    explicit ToolControl(std::weak_ptr<Item> item) : m_item(std::move(item)) {}

    bool isValid() const;
    int id() const;
    ToolControlType type() const;
    void setCaption(const std::string& caption);
    std::string caption() const;
    // The text shown when the mouse rests on the control; by default the part after '\n' of
    // the command's string-table text (all of it when there is no '\n').
    void setTooltip(const std::string& tooltip);
    std::string tooltip() const;
    void setStyle(ToolStyle style);
    ToolStyle style() const;
    // The command whose icon the control shows; by default its own.
    void setIconId(int iconId);
    int iconId() const;
    // A control that begins a group has a separator before it.
    void setBeginGroup(bool begins);
    bool beginsGroup() const;
    // Controls aligned right are kept at the right end of the bar, in their order.
    void setRightAligned(bool right);
    bool isRightAligned() const;
    void setWidth(int width);  // of a combo box or edit, or a button's own width
    bool isEnabled() const;
    bool isChecked() const;
    // The owner sets the state itself (the system's TB_ENABLEBUTTON and TB_CHECKBUTTON): it
    // stays as set, the update pass leaving it alone from then on.
    void setEnabled(bool enabled);
    void setChecked(bool checked);
    gfx::Rect rect() const;  // in the bar's client coordinates, after the last layout
    // The combo box or edit of the control (an invalid handle for buttons).
    Control control() const;
    // A slider's range and position (nothing for other controls; the position is kept inside
    // the range).
    void setRange(int lower, int upper);
    void setPos(int pos);
    int pos() const;
    int rangeMin() const;
    int rangeMax() const;
    // The menu a pop-up button opens.
    void setPopupMenu(const Menu& menu);
    Menu popupMenu() const;
    ToolBar* bar() const;

private:
    std::weak_ptr<Item> m_item;
};

// Where a pop-up button's menu opens: given the menu's screen rectangle as the layer places it
// (below the button) and the button's screen rectangle, answers the rectangle to use.
using PopupPlacement = std::function<gfx::Rect(const gfx::Rect& menu, const gfx::Rect& button)>;

// A command bar of buttons and controls, docked in a frame (Frame::addToolBar) or placed inside
// any window as its child. It is a command target of its own (its handlers are asked first when
// the frame routes a command); clicks and updates go along its owner's route, by default its
// parent window's. The bar draws itself; combo boxes and edits are real controls on it.
class ToolBar : public Window {
public:
    explicit ToolBar(Window* parent);
    ~ToolBar() override;

    // Makes the bar's window (a child of the parent, hidden until laid out by its frame or its
    // parent); false when the parent has no window.
    bool createBar(int id = kToolBarId);
    int barId() const;

    // Adds the buttons of a tool-bar resource in its order (a separator makes the next button
    // begin a group) and makes its pictures the icons of those commands; false when there is
    // no such resource.
    bool loadToolBar(int resourceId);
    ToolControl addButton(int id, bool beginGroup = false);
    ToolControl addComboBox(int id, int width, bool editable = false, bool beginGroup = false);
    // An edit that sends its id as a command when the user presses Enter in it.
    ToolControl addEdit(int id, int width, bool beginGroup = false);
    // A horizontal slider, the given width wide, or stretched over the room the bar's row has
    // left when the width is 0. Moving it sends notify::kSliderMoved with its id to the owner.
    ToolControl addSlider(int id, int width, bool beginGroup = false);
    // A button that opens a menu (the first pop-up of the menu resource, its sub-menus nested)
    // below itself; the chosen command goes along the owner's route.
    ToolControl addPopup(int id, int menuId, bool beginGroup = false);
    // Lets the owner move a pop-up button's menu from where the bar puts it, or widen it: the
    // menu is shown at least as wide as the placed rectangle, its items stretched with it.
    void setPopupPlacement(int id, PopupPlacement placement);
    // The screen rectangle of the menu the bar opened last.
    gfx::Rect lastPopupRect() const;

    ToolControl control(int id) const;  // the first control with the id
    std::vector<ToolControl> controls() const;

    void setOwner(CommandTarget* route);
    CommandTarget* owner() const;
    // Asks every control for its state along the owner's route: enabled, checked and a
    // caption from the update handlers. The idle pass calls this for every visible bar.
    void updateControls();

    // The height the bar needs at the given width, its controls wrapping to further rows when
    // they do not fit on one; layout() places them at the bar's current width.
    int heightForWidth(int width) const;
    void layout();

    // A solid background and a one-pixel frame (the system's button face and no frame unless set).
    void setColors(gfx::Color background, gfx::Color border);

    // The icons of commands, shared by every bar of the program.
    static void setCommandIcon(int commandId, const gfx::Image& icon);
    static gfx::Image commandIcon(int commandId);
    // Takes the icons of a tool-bar resource's commands from its picture strip.
    static bool loadCommandIcons(int resourceId);

    struct Impl;
    Impl& barImpl() const { return *m_bar; }

protected:
    void onPaint(gfx::DC& dc) override;
    void onSize(int width, int height) override;
    // Called for each button after the bar has drawn it (its rect() is where), so that the
    // owner's drawing goes over the standard one; nothing by default.
    virtual void onDrawButtonOver(gfx::DC& dc, const ToolControl& button);

private:
    friend class ToolBarInput;
    void openPopup(ToolControl::Item& item);
    std::unique_ptr<Impl> m_bar;
};

}  // namespace plat::ui
