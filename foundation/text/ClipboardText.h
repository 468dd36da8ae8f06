#pragma once

// Puts a text on the clipboard as plain text; each failing step is logged. `owner` is the
// window that takes the clipboard (may be null).
bool CopyTextToClipboard(const void* owner, const char* text);
