// first-screen: starts the viewer offscreen through its real start-up on a bundle, opens the
// bundle's first transcript (in title order, as the navigation pane lists it) the way a double
// click in the pane does, and writes the main window's picture to a PNG file.
// Usage: first-screen <output.png> <bundle.ptz | transcript.ptx | exhibit.pex>
// Prints the picture's path; exits 0 when the picture was written. It never writes over a file
// that is not a PNG picture, and fails when the viewer cannot open the file it is given.
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "foundation/events/EventProducer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/TestDriver.h"
#include "shell/app/BasePubMainFrm.h"
#include "shell/app/FolviaApp.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"

namespace {

// Fires the pane's open event as the transcript tree does on a double click.
class PaneOpener : public CEventProducer {
public:
    PaneOpener() { RegisterProducer(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode); }
    const char* GetRegistryName() override { return "first-screen"; }
};

// The bundle's first transcript by title; empty when it holds none.
std::string firstTranscriptId() {
    CBundleManager* bundles = CBundleManager::GetInstance();
    if (!bundles) return std::string();
    std::multimap<std::string, std::string> byTitle;
    for (const auto& entry : bundles->GetCurrentBundle()->GetTranscriptMap())
        byTitle.emplace(entry.second.m_strTitle, entry.first);
    return byTitle.empty() ? std::string() : byTitle.begin()->second;
}

constexpr const char* kUsage =
    "usage: first-screen <output.png> <bundle.ptz | transcript.ptx | exhibit.pex>\n"
    "Draws the viewer's first screen on the file without a display and writes it as a PNG picture.\n";

bool endsWithNoCase(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    return text.size() >= n && strncasecmp(text.c_str() + text.size() - n, end, n) == 0;
}

// An output that exists must be a PNG picture (an earlier first screen): anything else, such as a
// bundle given in the wrong place, is left alone.
bool mayWrite(const std::string& output) {
    struct stat info {};
    if (::stat(output.c_str(), &info) != 0) return true;
    if (!S_ISREG(info.st_mode)) return false;
    char head[8] = {};
    std::ifstream in(output, std::ios::binary);
    in.read(head, sizeof head);
    return in.gcount() == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string output = argv[1];
    const std::string input = argv[2];
    if (!mayWrite(output)) {
        std::fprintf(stderr, "first-screen: %s exists and is not a PNG picture; not writing over it\n",
                     output.c_str());
        return 2;
    }
    // The viewer opens these kinds of file named on its command line and ignores any other.
    if (!endsWithNoCase(input, ".ptz") && !endsWithNoCase(input, ".ptx") && !endsWithNoCase(input, ".pex") &&
        !endsWithNoCase(input, ".exe")) {
        std::fprintf(stderr,
                     "first-screen: %s is not a bundle (.ptz), transcript (.ptx, .exe) or exhibit (.pex)\n",
                     input.c_str());
        return 2;
    }
    struct stat info {};
    if (::stat(input.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "first-screen: %s: %s\n", input.c_str(),
                     S_ISDIR(info.st_mode) ? "is a folder" : std::strerror(errno));
        return 1;
    }
    // No display is needed: the windows are drawn offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::ui::ensureApplication();
    // Ended by a signal, the viewer's way out still runs and removes its temporary folder.
    plat::ui::endOnTerminationSignals();
    // Nobody can answer a dialog offscreen: a prompt (a protected transcript's password) is
    // cancelled and a message box gets its default answer; their texts are printed below.
    plat::ui::TestDriver unattended;
    CFolviaApp app;
    app.SetCommandLine({input});
    if (!app.InitInstance()) {
        std::fprintf(stderr, "first-screen: the viewer did not start\n");
        app.ExitInstance();
        return 1;
    }
    // A bundle that does not open leaves the viewer empty, with only its log saying why.
    CBundleManager* bundles = CBundleManager::GetInstance();
    if (endsWithNoCase(input, ".ptz") && !(bundles && bundles->HasBundlePath())) {
        app.ExitInstance();
        std::fprintf(stderr, "first-screen: the viewer could not open the bundle %s\n", input.c_str());
        return 1;
    }
    const std::string transcript = firstTranscriptId();
    if (!transcript.empty()) {
        PaneOpener opener;
        COpenPaneItemEvent open(CContentId(CContentId::kindTranscript, transcript),
                                COpenPaneItemEvent::kindTranscript);
        opener.Fire(&open);
    }
    // Let the layout settle and the pages paint.
    plat::ui::runEventsFor(300);
    if (const int signal = plat::ui::terminationSignal(); signal != 0) {
        app.ExitInstance();
        std::fprintf(stderr, "first-screen: ended by signal %d before the picture was taken\n", signal);
        return 1;
    }
    bool written = false;
    if (CBasePubMainFrm* frame = app.GetMainFrame()) written = frame->grab().savePng(output);
    app.ExitInstance();
    // Opening a file that the viewer can show asks nothing; any box on the way (a damaged file, a
    // password that nobody can give here) means the picture would show what the file is not.
    for (const plat::ui::MessageBoxRequest& box : unattended.messageBoxes())
        std::fprintf(stderr, "first-screen: the viewer said: %s\n", box.text.c_str());
    if (!unattended.messageBoxes().empty()) {
        std::fprintf(stderr, "first-screen: the viewer could not open %s\n", input.c_str());
        if (written) std::remove(output.c_str());
        return 1;
    }
    if (!written) {
        std::fprintf(stderr, "first-screen: could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
