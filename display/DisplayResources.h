#pragma once

// Registers the display's cursors, dialog templates and strings with the window layer; safe
// to call more than once.
void RegisterDisplayResources();
