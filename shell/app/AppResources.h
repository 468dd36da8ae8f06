#pragma once

// Registers the application's own resources (the command icons of tool-bar resource 8179)
// with the window layer; safe to call more than once.
void RegisterAppResources();
