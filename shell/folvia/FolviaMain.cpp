// Folvia: the transcript bundle viewer. The application object does the work; main() only
// starts the window layer, runs start-up, the event loop and shutdown.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "shell/app/FolviaApp.h"

namespace {

constexpr const char* kUsage =
    "usage: folvia [bundle.ptz | transcript.ptx | transcript.exe | exhibit.pex]\n"
    "Opens the bundle, transcript or portable exhibit in the transcript bundle viewer. A name that\n"
    "is not rooted is looked for in the current folder, then in the program's folder; a name with\n"
    "another extension is ignored.\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    plat::ui::ensureApplication();
    // A logout, a service stop or Ctrl+C ends the viewer as File > Exit does.
    plat::ui::endOnTerminationSignals();
    CFolviaApp app;
    app.SetCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    int code = 0;
    if (app.InitInstance()) code = plat::ui::runEventLoop();
    const int exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
