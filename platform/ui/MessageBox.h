#pragma once
#include <string>

#include "platform/msgbox/MessageBox.h"

namespace plat::ui {

// One message box as the user would see it: the flags split into buttons and icon.
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = 0;
    unsigned buttons() const { return flags & 0xF; }
    unsigned icon() const { return flags & 0xF0; }
};

// Shows a message box through the process-wide sink (plat::msgbox), so that a test driver
// sees boxes from every library alike. Answers IDOK, IDCANCEL, IDYES ...
int messageBox(const std::string& text, const std::string& caption = {},
               unsigned flags = plat::msgbox::MB_OK);

// The caption used when a box has none; the program sets it to its name at start-up.
void setDefaultCaption(const std::string& caption);

// Installs the sink that shows boxes with Qt (or hands them to the modal driver). Called by
// ensureApplication().
void installMessageBoxSink();

}  // namespace plat::ui
