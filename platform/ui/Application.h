#pragma once
#include <cstdint>

namespace plat::ui {

// Makes sure the process has its one GUI application object (created on first call with the
// program name "tessaly") and that message boxes of every library go through the window
// layer's sink and the clipboard's text the desktop's. A program's main() calls it first; tests call it from
// their fixtures.
void ensureApplication();

// Puts the desktop clipboard behind plat::clip (called by ensureApplication()).
void installClipboardProvider();

// Runs the window events that are waiting, then returns.
void processEvents();

// Runs window events (timers, painting) for the given time; tests use it to let timers fire.
void runEventsFor(int milliseconds);

// Milliseconds of a steady clock, for throttles and timeouts.
std::uint64_t tickCount();

}  // namespace plat::ui
