/*
 * Starts the viewer application with a sample bundle, finds one exhibit by name and runs the
 * properties command on it. The dialog is modal, so a handler given to the test driver beforehand
 * reads its texts and closes it. The values it copies out are checked after the command returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/PubDocUIController.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/frame/Desktop.h"
#include "shell/app/FolviaApp.h"

namespace ui = plat::ui;

// The viewer's real start-up registers the library's dialog; the properties command of an
// exhibit then shows it read-only with the exhibit's values.
TEST(ViewerProperties, CommandShowsTheLibrarysReadOnlyDialog) {
    ui::ensureApplication();
    ui::TestDriver driver;
    {
        // The inner scope destroys the application before the test checks that no main window is
        // left.
        CFolviaApp app;
        app.SetCommandLine({SAMPLE_BUNDLE});
        ASSERT_TRUE(app.InitInstance());
        ui::processEvents();
        CPubBundle* bundle = CBundleManager::GetInstance()->GetCurrentBundle();
        ASSERT_NE(bundle, nullptr);
        std::string exhibitId;
        for (const auto& entry : bundle->GetExhibitMap())
            if (entry.second.m_strExhibitName == "Ex 1") exhibitId = entry.first;
        ASSERT_FALSE(exhibitId.empty());

        std::string caption, title;
        // Both start with the opposite of the expected value, so a handler that never runs makes
        // the test fail.
        bool okShown = true, closeShown = false;
        driver.onNextDialog([&](ui::Dialog& d) {
            caption = d.text();
            title = d.itemText(4031);
            okShown = d.control(ui::IDOK).isVisible();
            closeShown = d.control(4063).isVisible();
            d.control(4063).click();
            return -1;
        });
        RqxGetPubDocUIController()->EditProperties(CContentId(CContentId::kindDocument, exhibitId), 1, true);
        EXPECT_EQ(caption, "Document Properties (Read-Only)");
        EXPECT_FALSE(title.empty());
        EXPECT_FALSE(okShown);
        EXPECT_TRUE(closeShown);
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_EQ(ui::mainWindow(), nullptr);
    SetKvoSettingsKey("");
}
