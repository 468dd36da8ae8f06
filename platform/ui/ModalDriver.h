#pragma once

namespace plat::ui {

class Dialog;
struct MessageBoxRequest;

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
};

// Installs a driver (not owned; null removes it) and returns the previous one.
ModalDriver* setModalDriver(ModalDriver* driver);
ModalDriver* modalDriver();

}  // namespace plat::ui
