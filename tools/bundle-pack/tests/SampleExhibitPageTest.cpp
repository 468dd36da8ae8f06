// The sample bundle's text exhibits open as the viewer opens them from its document tree: in a
// document page whose content window is the document view, showing the exhibit's own text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/WordIndexManager.h"
#include "display/documents/DocPageWnd.h"
#include "display/documents/VTContentUI.h"
#include "docview/ViewerTech.h"
#include "foundation/settings/KvoSettings.h"
#include "images/exhibits/ExhibitFiles.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "platform/ui/Application.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/MdiArea.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class SampleExhibitPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        ui::ensureApplication();
        ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 900, 600}, "Viewer"));
        area = frame.createMdiArea();
        RqxGetAppManager()->m_bViewer = true;
        // The viewer registers the exhibit-file service and starts the document view at start-up.
        RegisterPexExhibitFiles();
        ASSERT_TRUE(ViewerTechInit());
        started = true;
        ASSERT_TRUE(CBundleManager::GetInstance()->LoadBundle(SAMPLE_BUNDLE));
    }
    void TearDown() override {
        RqxDestroyWordIndexManager();
        CBundleManager::DestroyInstance();
        RqxDestroyOptionsController();
        RqxDestroyAppManager();
        if (started) ViewerTechDeInit();
        RegisterExhibitFiles(nullptr);
        SetKvoSettingsKey("");
    }
    // The bundle's id of the exhibit listed under `name`.
    static CContentId ExhibitNamed(const std::string& name) {
        for (const auto& [guid, exhibit] : CBundleManager::GetInstance()->GetCurrentBundle()->GetExhibitMap())
            if (exhibit.m_strExhibitName == name) return CContentId(CContentId::kindDocument, guid);
        return CContentId(CContentId::kindDocument, "");
    }

    ui::Frame frame;
    ui::MdiArea* area = nullptr;
    bool started = false;
};

}  // namespace

TEST_F(SampleExhibitPageTest, TextExhibitsOpenInTheDocumentViewWithTheirOwnText) {
    // (exhibit, words at the start of its document as the view reads them)
    const struct {
        const char* name;
        const char* start;
    } cases[] = {{"Ex 1", "Coldmere Freight Ltd."}, {"Ex 10", "Loading bay four, 10 February 2021"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CContentId id = ExhibitNamed(c.name);
        ASSERT_FALSE(id.m_strId.empty());
        auto page = std::make_unique<CViewerDocPageWnd>(area, id);
        ASSERT_TRUE(page->Create()) << page->GetOpenError();
        auto* window = dynamic_cast<CViewerDocumentVTWnd*>(page->GetDisplayRequest());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsLoaded());
        EXPECT_EQ(window->GetContentId().m_strId, id.m_strId);
        EXPECT_NE(page->GetWordIndexWindow(), nullptr);
        const std::string text = window->GetView().GetText(0, 200);
        EXPECT_NE(text.find(c.start), std::string::npos) << text;
    }
}
