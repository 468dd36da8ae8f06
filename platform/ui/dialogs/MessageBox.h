#pragma once
#include <string>
#include <vector>

#include "platform/msgbox/MessageBox.h"

namespace plat::ui {

// The default button of a box (the system's values); without one the first button is.
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// One message box as the user would see it: the flags split into buttons, icon and default.
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = 0;
    unsigned buttons() const { return flags & 0xF; }
    unsigned icon() const { return flags & 0xF0; }
};

// The answers of a box's buttons in their order, such as IDYES, IDNO.
std::vector<int> buttonAnswers(unsigned flags);
// The answer of the box's default button, as if the user pressed Enter.
int defaultButtonAnswer(unsigned flags);

// Shows a message box through the process-wide sink (plat::msgbox), so that a test driver
// sees boxes from every library alike. Answers IDOK, IDCANCEL, IDYES ...
int messageBox(const std::string& text, const std::string& caption = {},
               unsigned flags = plat::msgbox::MB_OK);

// The caption used when a box has none; the program sets it to its name at start-up. A dialog
// without a title bar or caption is named by it on the desktop too.
void setDefaultCaption(const std::string& caption);
const std::string& defaultCaption();

// Installs the sink that shows boxes with Qt (or hands them to the modal driver). Called by
// ensureApplication().
void installMessageBoxSink();

}  // namespace plat::ui
