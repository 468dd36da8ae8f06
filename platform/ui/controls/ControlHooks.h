#pragma once
#include <functional>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Controls.h"

namespace plat::ui {

class Window;
class Dialog;

// The control that Tab (previous: Shift+Tab) moves the focus to from the control with this id:
// the next enabled, visible control of the window that takes the focus by Tab, in the window's
// tab order, wrapping around. Empty when there is none.
Control nextTabStop(Window& window, int id, bool previous = false);

// A window that never takes the focus, also when clicked (a suggestion list under an edit).
void setTakesFocus(Window& window, bool takes);

// Sees the mouse over a control (for a combo box, also over its edit part) before it does:
// `hover` hears true while the mouse moves over it and false when it leaves; `wheel` hears each
// wheel turn (120ths of a notch, positive away from the user) and answers true to take it.
void setMouseHooks(Control control, std::function<void(bool inside)> hover,
                   std::function<bool(int delta)> wheel);

// Sends the command to the window after the running handler returns (a posted WM_COMMAND).
void postCommand(Window& window, int id);

// Gives a top-level window the caption's "?" button (set before the window is shown); pressing
// it calls `onHelp`, as the system command of context help would.
void setContextHelpButton(Window& window, std::function<void()> onHelp);
bool hasContextHelpButton(const Window& window);

// Shows a picture in a static control (the system's STM_SETIMAGE of a bitmap).
void setStaticPicture(Control control, const gfx::Image& picture);

// Draws a static control's text in the colour on a transparent background: what lies behind
// the control shows round the letters (a static's colour answered with a hollow brush).
void setStaticTextColor(Control control, gfx::Color color);

// Tips of the window wider than this many pixels are broken into lines at blanks, as a tip
// control with a maximum width does; 0 (the default) shows each line of a tip's text whole.
void setToolTipMaxWidth(Window& window, int pixels);

// Makes a dialog (a template without a title bar) a child of another window, its top-left
// corner at the point of the parent's client area, and shows it. False when it cannot be made.
bool createChildDialog(Dialog& dialog, Window& parent, gfx::Point topLeft);

}  // namespace plat::ui
