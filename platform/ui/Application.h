#pragma once
#include <cstdint>
#include <exception>
#include <functional>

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

// An exception that escapes a handler run from the event loop (a command chosen from a menu,
// a painting, a timer) never ends the program: the handler's work stops, the reporter hears the
// exception and the loop goes on. Without a reporter it is written to the standard error.
using ExceptionReporter = std::function<void(const std::exception_ptr&)>;
void setExceptionReporter(ExceptionReporter reporter);
// Runs a handler for the event loop, reporting an exception that escapes it as above; false
// when one did.
bool callGuarded(const std::function<void()>& handler);

// A nested wait: runs the waiting window events except the user's input (mouse and keys stay
// queued) until `done` answers true or the time passes; answers `done`'s last answer. `done`
// is asked first, so a wait for what has already happened returns at once.
bool waitForEvents(const std::function<bool()>& done, int timeoutMilliseconds);

// Milliseconds of a steady clock, for throttles and timeouts.
std::uint64_t tickCount();

}  // namespace plat::ui
