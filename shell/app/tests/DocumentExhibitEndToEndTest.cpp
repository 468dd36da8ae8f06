#include <gtest/gtest.h>

#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "display/documents/DocPageWnd.h"
#include "display/documents/VTContentUI.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/MdiArea.h"
#include "platform/ui/window/WindowActivation.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/ViewerMainFrame.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class Opener : public CEventProducer {
public:
    Opener() { RegisterProducer(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode); }
    const char* GetRegistryName() override { return "Opener"; }
};

// How many pixels of the rectangle differ from its top-left pixel.
int MarkedPixels(const gfx::Image& image, const gfx::Rect& r) {
    const gfx::Color background = image.pixel(r.left + 1, r.top + 1);
    int marked = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) marked += image.pixel(x, y) != background;
    return marked;
}

// Looks, on a timer, whether the wait cursor is up while the program is busy.
class WaitCursorProbe : public ui::Window {
public:
    WaitCursorProbe() {
        create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 10, 10});
        setTimer(1, 10);
    }
    bool sawWaitCursor = false;

protected:
    void onTimer(int) override { sawWaitCursor = sawWaitCursor || ui::isWaitCursorShown(); }
};

}  // namespace

// A fresh start with no page open: the first thing opened from the Documents tree is the
// sample's RTF exhibit, and it is shown at once, under its tab, with pictures on its bar.
TEST(DocumentExhibitEndToEnd, FirstDocumentOpenedIsShownWithItsBar) {
    ui::ensureApplication();
    ui::TestDriver driver;
    {
        CFolviaApp app;
        app.SetCommandLine({SAMPLE_BUNDLE});
        ASSERT_TRUE(app.InitInstance());
        auto* frame = dynamic_cast<CViewerMainFrame*>(app.GetMainFrame());
        ASSERT_NE(frame, nullptr);
        ui::processEvents();
        ASSERT_TRUE(frame->GetPages().empty());

        CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
        ASSERT_NE(bundle, nullptr);
        std::string exhibitId;
        for (const auto& entry : bundle->GetExhibitMap())
            if (entry.second.m_strExhibitName == "Ex 2") exhibitId = entry.first;
        ASSERT_FALSE(exhibitId.empty());
        Opener opener;
        COpenPaneItemEvent open(CContentId(CContentId::kindDocument, exhibitId),
                                COpenPaneItemEvent::kindDocument);
        WaitCursorProbe probe;
        // Opened from the tree, which has the keys until the page takes them.
        ASSERT_NE(frame->GetNavigationPane(), nullptr);
        ui::activateWindow(*frame);
        ui::processEvents();
        frame->GetNavigationPane()->setFocus();
        ASSERT_TRUE(frame->GetNavigationPane()->hasFocus());
        opener.Fire(&open);
        ui::processEvents();
        // The seconds that the converter takes to lay the RTF out run under the wait cursor,
        // which is gone once the page is shown.
        EXPECT_TRUE(probe.sawWaitCursor);
        EXPECT_FALSE(ui::isWaitCursorShown());

        ASSERT_EQ(frame->GetPages().size(), 1u);
        auto* page = dynamic_cast<CViewerDocPageWnd*>(frame->GetPages().front());
        ASSERT_NE(page, nullptr);
        ASSERT_NE(frame->mdiArea(), nullptr);
        EXPECT_EQ(frame->mdiArea()->activeChild(), page);
        EXPECT_TRUE(frame->mdiArea()->isVisible());
        EXPECT_TRUE(page->isVisible());
        const gfx::Rect shown = page->clientRect();
        EXPECT_EQ(shown.width(), frame->mdiArea()->childRect().width());
        EXPECT_EQ(shown.height(), frame->mdiArea()->childRect().height());
        EXPECT_GT(shown.height(), 100);
        // The document in front has taken the keys from the tree (its view hands them on to the
        // viewer inside it), so the menu's page commands (print, find) act on the document and not
        // on the tree's selection.
        ASSERT_NE(page->GetContentView(), nullptr);
        EXPECT_FALSE(frame->GetNavigationPane()->hasFocus());

        // Each button of the document bar shows a picture, although no image exhibit was opened.
        auto* content = dynamic_cast<CVTContentUI*>(page->GetDisplayRequest());
        ASSERT_NE(content, nullptr);
        CVTDocumentToolBar* bar = content->GetToolBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        const gfx::Image pixels = bar->grab();
        for (const int id : {CVTDocumentToolBar::kProperties, CVTDocumentToolBar::kFitHeight,
                             CVTDocumentToolBar::kFitWidth, CVTDocumentToolBar::kNativeSize,
                             CVTDocumentToolBar::kPrevPage, CVTDocumentToolBar::kNextPage}) {
            const gfx::Rect r = bar->control(id).rect();
            ASSERT_FALSE(r.isEmpty()) << id;
            EXPECT_GT(MarkedPixels(pixels, r), 40) << "button " << id << " is blank";
        }
        EXPECT_TRUE(driver.messageBoxes().empty());
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    SetKvoSettingsKey("");
}
