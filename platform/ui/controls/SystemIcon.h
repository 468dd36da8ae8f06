#pragma once
#include "platform/gfx/Image.h"
#include "platform/ui/Controls.h"

namespace plat::ui {

// The system's message icons (their resource ids).
enum class SystemIcon { Error = 32513, Question = 32514, Warning = 32515, Information = 32516 };

// The icon's picture at the size of the system's large icons (32 x 32).
gfx::Image systemIcon(SystemIcon icon);
// Shows the icon in a static control (of the kStaticIcon style, or any static); false for
// another kind of control.
bool setSystemIcon(Control staticControl, SystemIcon icon);

}  // namespace plat::ui
