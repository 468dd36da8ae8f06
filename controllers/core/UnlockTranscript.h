#pragma once
#include <string>

namespace plat::ui {
class Window;
}

// The gate every reader of a transcript file passes. Checks that the file is an intact
// transcript; for a password-protected one finds the password (the built-in one first, then
// the user through the password prompt) and writes a readable copy without a password to
// `decryptPath`, which must name another file. For a file without a password `decryptPath`
// receives `transcriptPath`. A null parent stands for the main window. `showSecurityWarning`
// shows the security warning for a transcript without a password. `wasEncrypted`, when given,
// is set for a protected file.
// True when the file is intact, its password known and its aux data read; false when the user
// cancelled the prompt. Every other failure throws CVXException* of type 0 (2 for a failed
// file copy). No temporary file outlives the call.
bool IsTranscriptUnlocked(const std::string& transcriptPath, std::string& decryptPath,
                          plat::ui::Window* parent, bool showSecurityWarning, bool* wasEncrypted);
