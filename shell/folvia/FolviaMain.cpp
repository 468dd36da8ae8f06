// Folvia: the transcript bundle viewer. The application object does the work; main() only
// starts the window layer, runs start-up, the event loop and shutdown.
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "shell/app/FolviaApp.h"

int main(int argc, char** argv) {
    plat::ui::ensureApplication();
    CFolviaApp app;
    app.SetCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    int code = 0;
    if (app.InitInstance()) code = plat::ui::runEventLoop();
    const int exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
