/*
 * Runs the real viewer application inside a test and lets the test drive it by events. The
 * constructor sets up the driver, then the application, then the frame, and the destructor takes
 * them down in the opposite order. Pages are opened by firing an event, not by calling the frame.
 * The lookups read the bundle manager's current bundle, so one must be loaded first.
 */
#include "shell/app/tests/SampleViewer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "foundation/events/EventProducer.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/frame/Desktop.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"

namespace viewertest {
namespace {

class Opener : public CEventProducer {
public:
    Opener() { RegisterProducer(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode); }
    const char* GetRegistryName() override { return "Opener"; }
};

}  // namespace

SampleViewer::SampleViewer(std::vector<std::string> arguments,
                           const std::function<void(plat::ui::TestDriver&)>& prepare) {
    plat::ui::ensureApplication();
    // Created before the application so that answers queued by `prepare` are in place when
    // InitInstance shows its dialogs.
    m_driver = std::make_unique<plat::ui::TestDriver>();
    if (prepare) prepare(*m_driver);
    m_app = std::make_unique<CFolviaApp>();
    m_app->SetCommandLine(std::move(arguments));
    if (!m_app->InitInstance()) {
        ADD_FAILURE() << "the viewer did not start";
        // m_app stays set here, so the destructor still runs the exit steps after a failed start.
        return;
    }
    m_frame = dynamic_cast<CViewerMainFrame*>(m_app->GetMainFrame());
    if (!m_frame) ADD_FAILURE() << "the viewer's main frame is not the viewer frame";
    plat::ui::processEvents();
}

SampleViewer::~SampleViewer() {
    if (!m_exited) {
        EXPECT_EQ(Exit(), 0);
    }
    m_app.reset();
    EXPECT_EQ(plat::ui::mainWindow(), nullptr);
    m_driver.reset();
    SetKvoSettingsKey("");
}

int SampleViewer::Exit() {
    m_exited = true;
    // Cleared first, so Frame() gives null once exit has begun.
    m_frame = nullptr;
    return m_app->ExitInstance();
}

void SampleViewer::OpenFromPane(const CContentId& id, int kind) {
    Opener opener;
    COpenPaneItemEvent open(id, kind);
    opener.Fire(&open);
}

void SampleViewer::OpenTranscript(const std::string& id) {
    OpenFromPane(CContentId(CContentId::kindTranscript, id), COpenPaneItemEvent::kindTranscript);
}

void SampleViewer::OpenExhibit(const std::string& id) {
    OpenFromPane(CContentId(CContentId::kindDocument, id), COpenPaneItemEvent::kindDocument);
}

std::vector<std::pair<std::string, std::string>> SampleViewer::SortedTranscripts() {
    std::vector<std::pair<std::string, std::string>> records;
    for (const auto& [id, record] : CBundleManager::GetInstance()->GetCurrentBundle()->GetTranscriptMap())
        records.emplace_back(record.m_strTitle, id);
    // Pairs compare by title, then id, so two transcripts with equal titles still come in a fixed
    // order.
    std::sort(records.begin(), records.end());
    return records;
}

std::string SampleViewer::ExhibitId(const std::string& name) {
    // With duplicate names, the first in the map's order wins.
    for (const auto& [id, record] : CBundleManager::GetInstance()->GetCurrentBundle()->GetExhibitMap())
        if (record.m_strExhibitName == name) return id;
    return {};
}

}  // namespace viewertest
