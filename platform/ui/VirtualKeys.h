#pragma once
// For the window layer's .cpp files only: the system's virtual-key codes of Qt's keys.
class QKeyEvent;

namespace plat::ui {

// The virtual-key code of a key event (VK_RETURN 0x0D, 'A' 0x41, VK_F1 0x70 ...); 0 for a key
// the system has no code for.
int virtualKeyOf(const QKeyEvent& event);
// The Qt key of a virtual-key code; 0 when there is none.
int qtKeyOf(int virtualKey);

}  // namespace plat::ui
