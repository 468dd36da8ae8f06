/*
 * Drives the options sheet of CDisplayOptionsWizard through a scripted dialog, ended once with
 * Cancel and once with OK. The fixture supplies a host window, a temporary help file and a desktop
 * opener that records URLs instead of launching them. The test then checks the recorded help URLs
 * and the values left in the options controller.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controllers/core/OptionsController.h"
#include "display/pages/DisplayOptsPages.h"
#include "foundation/settings/KvoSettings.h"
#include "images/exhibits/PdfExportOptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/sheet/SheetTestDriver.h"
#include "shell/app/DisplayOptionsWizard.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

class DisplayOptionsWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 300, 200}, "Viewer"));
        help = fs::temp_directory_path() / ("wizard-help-" + std::to_string(::getpid()) + ".htm");
        std::ofstream(help) << "<html></html>";
        SetHelpFilePath(help.string());
        SetDesktopOpener([this](const std::string& url) {
            opened.push_back(url);
            return 0ul;
        });
    }
    void TearDown() override {
        // The opener set in SetUp captures this fixture, so it must be cleared before the fixture
        // is destroyed.
        SetDesktopOpener({});
        SetDisplayOptionsHelpOpener(nullptr);
        SetHelpFilePath("");
        fs::remove(help);
        RqxDestroyOptionsController();
        SetKvoSettingsKey("");
    }
    ui::Window host;
    fs::path help;
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(DisplayOptionsWizardTest, ShowsThreePagesWithoutApplySendsHelpToTheActivePageAndSavesOnOK) {
    // Read once, ahead of both cases. Cancel has to run first: after OK the setting is flipped,
    // and the Cancel case would no longer find the value in before.
    const bool before = RqxGetOptionsController()->GetTranscriptDisplayOptions()->m_bShowTimeStamps;
    const struct {
        int button;
        bool saved;
    } cases[] = {{ui::IDCANCEL, false}, {ui::IDOK, true}};
    for (const auto& c : cases) {
        opened.clear();
        ui::TestDriver driver;
        // Queued before Run, because the sheet is shown, worked and closed inside that call.
        driver.onNextDialog([&](ui::Dialog& d) {
            ui::SheetDriver sheet(static_cast<ui::PropertySheet&>(d));
            EXPECT_EQ(d.text(), "Options");
            EXPECT_EQ(sheet.tabTitles(), (std::vector<std::string>{"Transcript", "Word Index", "Save As"}));
            EXPECT_FALSE(static_cast<ui::PropertySheet&>(d).hasApplyButton());
            sheet.activeControl(25209).click();  // timestamps
            sheet.pressContextHelp();
            sheet.clickTab(1);
            sheet.pressContextHelp();
            sheet.clickTab(2);
            sheet.activeControl(1054).click();  // PDF pages printed to image files
            sheet.pressContextHelp();
            sheet.press(c.button);
            return -1;
        });
        CDisplayOptionsWizard wizard(&host);
        EXPECT_EQ(wizard.Run(), c.button);
        const std::string url = "file://" + help.string() + "#cshid=";
        // One topic for each visited page, in tab order: 104 for Transcript, 105 for Word Index
        // and 102 for Save As.
        EXPECT_EQ(opened, (std::vector<std::string>{url + "104", url + "105", url + "102"}));
        EXPECT_EQ(RqxGetOptionsController()->GetTranscriptDisplayOptions()->m_bShowTimeStamps,
                  c.saved ? !before : before);
        EXPECT_EQ(RqxGetOptionsController()->GetPdfExportOptions(true)->m_nMethod, c.saved ? 1 : 0);
    }
}
