#include "shell/app/tests/VideoViewerTestSupport.h"

#include <algorithm>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "display/transcript/TranscriptPageWnd.h"
#include "platform/gfx/Color.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "tools/testsupport/TestEnvironment.h"
#include "video/pane/HistoricalVideoPane.h"

namespace videotest {
namespace {

class Opener : public CEventProducer {
public:
    Opener() { RegisterProducer(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode); }
    const char* GetRegistryName() override { return "Opener"; }
};

}  // namespace

void RegisterSilentVideoArea() {
    RegisterHistoricalVideoArea([](plat::ui::Window* parent, IWmpClient* client) {
        return CreateWmpPlayer("MediaPlayer", {}, parent, CHistoricalVideoWnd::kPlayerId, client,
                               plat::gfx::rgb(0, 0, 0), true);
    });
}

std::vector<std::pair<std::string, std::string>> SortedTranscripts() {
    std::vector<std::pair<std::string, std::string>> records;
    CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
    if (!bundle) return records;
    for (const auto& entry : bundle->GetTranscriptMap())
        records.emplace_back(entry.second.m_strTitle, entry.first);
    std::sort(records.begin(), records.end());
    return records;
}

bool WriteSync(const CContentId& id, const std::vector<testsupport::SyncLine>& lines) {
    testsupport::SyncDocument sync;
    testsupport::SyncSource source;
    source.source = "E:\\Depositions\\depo.mpg";
    source.lines = lines;
    sync.sources = {source};
    const std::string path = CBundleManager::GetInstance()->GetTranscriptVideoFile(id);
    if (path.empty()) return false;
    testsupport::writeFile(path, testsupport::makeVideoSyncXml(sync));
    return true;
}

CViewerTranscriptPageWnd* OpenTranscriptPage(CViewerMainFrame& frame, const CContentId& id,
                                             const std::string& title) {
    Opener opener;
    COpenPaneItemEvent open(id, COpenPaneItemEvent::kindTranscript);
    opener.Fire(&open);
    for (plat::ui::MdiChild* child : frame.GetPages())
        if (auto* page = dynamic_cast<CViewerTranscriptPageWnd*>(child); page && page->GetTitle() == title)
            return page;
    return nullptr;
}

}  // namespace videotest
