#pragma once

namespace plat::ui {

// A program's main loop: runs window events until quitEventLoop() is called or the last
// top-level window closes; returns the code given to quitEventLoop() (0 when the last window
// closed). ensureApplication() must have run.
int runEventLoop();
// Ends the running main loop with the code once the current handler returns.
void quitEventLoop(int code = 0);

}  // namespace plat::ui
