/*
 * Gives video tests a quiet player, the sample's transcripts and an open page to work on.
 * VideoDeposition filters the list that SampleViewer supplies, and its title and id are what
 * OpenTranscriptPage needs to open the page and pick it out.
 */
#include "shell/app/tests/VideoViewerTestSupport.h"

#include "display/transcript/TranscriptPageWnd.h"
#include "platform/gfx/Color.h"
#include "platform/proc/Process.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/app/tests/SampleViewer.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "tools/testsupport/QuietPlayer.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/VideoServices.h"
#include "video/pane/HistoricalVideoPane.h"
#include "video/player/VideoDriveTable.h"

namespace videotest {

void RegisterSilentVideoArea() {
    CVideoDriveTable::SetDefaultProbeWaitForTesting(testsupport::kHangBound);
    // The area builds its player through this factory, so the quiet option goes in here.
    RegisterHistoricalVideoArea([](plat::ui::Window* parent, IWmpClient* client) {
        return CreateWmpPlayer("MediaPlayer", {}, parent, CHistoricalVideoWnd::kPlayerId, client,
                               plat::gfx::rgb(0, 0, 0), testsupport::kQuietPlayer);
    });
}

std::vector<std::pair<std::string, std::string>> SortedTranscripts() {
    return viewertest::SampleViewer::SortedTranscripts();
}

std::pair<std::string, std::string> VideoDeposition() {
    // The first match in title order wins.
    for (const auto& [title, guid] : SortedTranscripts())
        if (TranscriptHasVideo(CContentId(CContentId::kindTranscript, guid))) return {title, guid};
    return {};
}

bool RememberSampleVideo(const std::string& tool, const std::string& package) {
    plat::proc::RunOptions options;
    options.seconds = 60;
    // Starts as a failure, so a zero has to come from the run itself.
    std::uint32_t exitCode = 1;
    return plat::proc::runLimited(tool, {package}, options, exitCode) == plat::proc::RunEnd::Exited &&
           exitCode == 0;
}

CViewerTranscriptPageWnd* OpenTranscriptPage(CViewerMainFrame& frame, const CContentId& id,
                                             const std::string& title) {
    viewertest::SampleViewer::OpenFromPane(id, COpenPaneItemEvent::kindTranscript);
    // Pages of other kinds fail the cast and are skipped; of two transcripts with the same title,
    // the first in the frame's list is returned.
    for (plat::ui::MdiChild* child : frame.GetPages())
        if (auto* page = dynamic_cast<CViewerTranscriptPageWnd*>(child); page && page->GetTitle() == title)
            return page;
    return nullptr;
}

}  // namespace videotest
