#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bundle/model/ContentId.h"
#include "platform/ui/TestDriver.h"

class CFolviaApp;
class CViewerMainFrame;

// The viewer's end-to-end tests start the viewer as a user starts it: the real start-up with a
// command line (the sample bundle), the real frame, pages opened as the navigation pane opens
// them, and an exit that leaves no window behind.
namespace viewertest {

class SampleViewer {
public:
    // Starts the viewer on the arguments; `prepare` is given the test driver before the start, to
    // answer the dialogs the start shows. `Frame()` is null (and the test has failed) when the
    // start failed.
    explicit SampleViewer(std::vector<std::string> arguments,
                          const std::function<void(plat::ui::TestDriver&)>& prepare = {});
    // Exits when the test did not, then checks that no main window is left.
    ~SampleViewer();
    SampleViewer(const SampleViewer&) = delete;
    SampleViewer& operator=(const SampleViewer&) = delete;

    CFolviaApp& App() { return *m_app; }
    CViewerMainFrame* Frame() const { return m_frame; }
    plat::ui::TestDriver& Driver() { return *m_driver; }
    // The application's exit steps; their result (0 when clean).
    int Exit();

    // Opens the content as a double click in the navigation pane does.
    static void OpenFromPane(const CContentId& id, int kind);
    static void OpenTranscript(const std::string& id);
    static void OpenExhibit(const std::string& id);

    // The current bundle's transcripts as (title, id), in title order.
    static std::vector<std::pair<std::string, std::string>> SortedTranscripts();
    // The id of the current bundle's exhibit of that name; empty when there is none.
    static std::string ExhibitId(const std::string& name);

private:
    std::unique_ptr<plat::ui::TestDriver> m_driver;
    std::unique_ptr<CFolviaApp> m_app;
    CViewerMainFrame* m_frame = nullptr;
    bool m_exited = false;
};

}  // namespace viewertest
