#pragma once
#include "platform/gfx/Geometry.h"
#include "platform/ui/Menu.h"

namespace plat::ui {

class Dialog;
struct MessageBoxRequest;

// A pop-up menu tracked at a screen point, as the driver sees it.
struct MenuRequest {
    Menu menu;
    gfx::Point screen;
    int minWidth = 0;  // the menu is at least this wide, its items stretched to it (0: as they need)
};

// Receives every modal dialog and message box instead of the user, so that nothing blocks a
// test. Installed process-wide; TestDriver is the ready-made one.
class ModalDriver {
public:
    virtual ~ModalDriver() = default;
    // The dialog is created, initialised and shown. Act on its controls; return the result to
    // end it with, unless the actions ended it already (then their result stands).
    virtual int runDialog(Dialog& dialog) = 0;
    // Returns the answer, such as IDOK or IDNO.
    virtual int answerMessageBox(const MessageBoxRequest& box) = 0;
    // Returns the command chosen from a pop-up menu, 0 to dismiss it.
    virtual int answerMenu(const MenuRequest& menu) = 0;
    // The system beep (messageBeep), heard instead of the speaker.
    virtual void beep(unsigned type) = 0;
};

// Installs a driver (not owned; null removes it) and returns the previous one.
ModalDriver* setModalDriver(ModalDriver* driver);
ModalDriver* modalDriver();

}  // namespace plat::ui
