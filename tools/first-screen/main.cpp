// first-screen: starts the viewer offscreen through its real start-up on a bundle, opens the
// bundle's first transcript (in title order, as the navigation pane lists it) the way a double
// click in the pane does, and writes the main window's picture to a PNG file.
// Usage: first-screen <output.png> <bundle.ptz>
// Prints the picture's path; exits 0 when the picture was written.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "foundation/events/EventProducer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: first-screen <output.png> <bundle.ptz>\n");
        return 2;
    }
    const std::string output = argv[1];
    // No display is needed: the windows are drawn offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::ui::ensureApplication();
    // Nobody can answer a dialog offscreen: a prompt (a protected transcript's password) is
    // cancelled and a message box gets its default answer; their texts are printed below.
    plat::ui::TestDriver unattended;
    CFolviaApp app;
    app.SetCommandLine({argv[2]});
    if (!app.InitInstance()) {
        std::fprintf(stderr, "first-screen: the viewer did not start\n");
        app.ExitInstance();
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
    bool written = false;
    if (CBasePubMainFrm* frame = app.GetMainFrame()) written = frame->grab().savePng(output);
    app.ExitInstance();
    for (const plat::ui::MessageBoxRequest& box : unattended.messageBoxes())
        std::fprintf(stderr, "first-screen: the viewer said: %s\n", box.text.c_str());
    if (!written) {
        std::fprintf(stderr, "first-screen: could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
