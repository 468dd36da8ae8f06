#pragma once

namespace plat::ui {

// A program's main loop: runs window events until quitEventLoop() is called or the last
// top-level window closes; returns the code given to quitEventLoop() (0 when the last window
// closed). ensureApplication() must have run. A program asked to end by a signal (below)
// before its loop runs returns 0 at once.
int runEventLoop();
// Ends the running main loop with the code once the current handler returns.
void quitEventLoop(int code = 0);

// Ends the program on SIGTERM, SIGHUP and SIGINT (a logout, a service stop, Ctrl+C) as the
// user's Exit does: the handler only notes the signal and writes it to a pipe, which the event
// loop reads; there the main window, when no dialog runs, is closed as its close box closes it,
// and every running loop (dialogs' included) ends with code 0, so that the program's own way
// out runs and removes what it made. A second signal of the same kind ends the process at once.
// ensureApplication() must have run.
void endOnTerminationSignals();
// The signal that asked the program to end, or 0; in a shared library too, once the event loop
// has seen the signal.
int terminationSignal();

}  // namespace plat::ui
