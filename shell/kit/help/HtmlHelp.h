#pragma once
#include <functional>
#include <string>

namespace plat::ui {
class Window;
}

// Every help request ends here: the help file is opened at a topic with the desktop's opener.
// The help path comes from start-up (frame/HelpFile.h).

// Opens a document or an address with the user's preferred program; 0 or a Windows error code.
// The seam tests replace; by default plat::proc::openDocument (no shell involved).
using DesktopOpener = std::function<unsigned long(const std::string& pathOrUrl)>;
void SetDesktopOpener(DesktopOpener opener);  // an empty one restores the default
unsigned long OpenWithDesktop(const std::string& pathOrUrl);

// Tells the user that the desktop could not open a web page of the program (0 from the opener
// shows nothing); the address is in the text, so that the user can open it by hand.
void ReportDesktopOpenFailure(const std::string& address, unsigned long error);

inline constexpr int kHelpContents = 1;    // the table-of-contents command
inline constexpr int kHelpContextId = 15;  // the context-id command

// Copies the help file path into the buffer (at most size bytes with the terminating zero).
void GetHelpFilePath(char* buffer, int size);
// The layer's main window; null when there is none (the desktop).
plat::ui::Window* GetHelpOwnerWindow();
// 1 opens the contents, any other value is a context id.
void ShowHelpTopic(int command);
void ShowHelpFile(const std::string& path, int command, int data);
// Opens file:///path#cshid=id with the desktop's opener; a failure is only logged.
void KvoHtml5Help(const std::string& path, int contextId);
