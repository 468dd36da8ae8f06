/*
 * Checks where a help request ends up: at the desktop's opener, or in a message box when the file
 * is absent or a non-HTML file cannot be opened. The fixture replaces the opener with one that
 * records addresses in `opened` and returns `answer`, so these tests start no real program. A test
 * sets the help path, asks for a topic, then compares the recorded addresses and the boxes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

class HtmlHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        dir = fs::temp_directory_path() / ("htmlhelp-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SetDesktopOpener([this](const std::string& address) {
            opened.push_back(address);
            return answer;
        });
    }
    void TearDown() override {
        // The replacement opener captures this fixture, so the default must be back before the
        // fixture is destroyed.
        SetDesktopOpener({});
        SetHelpFilePath("");
        fs::remove_all(dir);
    }
    std::string makeFile(const std::string& name) {
        const fs::path path = dir / name;
        std::ofstream(path) << "<html><body>Help</body></html>";
        return path.string();
    }
    fs::path dir;
    std::vector<std::string> opened;
    // What the replacement opener returns: 0 means opened, other values are errors. Set it before
    // the request that should fail.
    unsigned long answer = 0;
};

}  // namespace

TEST_F(HtmlHelpTest, AMissingHelpFileIsReportedWithTheStopIconAndNothingOpens) {
    ui::TestDriver driver;
    // Queued before the request, because the box comes up inside ShowHelpTopic.
    driver.answerNextMessageBox(1);
    SetHelpFilePath((dir / "absent.htm").string());
    ShowHelpTopic(4021);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Failed to locate help file " + (dir / "absent.htm").string());
    EXPECT_EQ(driver.messageBoxes()[0].icon(), plat::msgbox::MB_ICONERROR);
    EXPECT_TRUE(opened.empty());
}

TEST_F(HtmlHelpTest, AnHtmlHelpFileOpensAtTheContextIdAndAFailureIsOnlyLogged) {
    ui::TestDriver driver;
    const std::string path = makeFile("help.htm");
    SetHelpFilePath(path);
    ShowHelpTopic(4021);
    // The contents command has no context id of its own and arrives as cshid=0.
    ShowHelpTopic(kHelpContents);
    answer = 2;  // not found: logged, no box
    ShowHelpTopic(17);
    const std::string url = "file://" + path + "#cshid=";
    EXPECT_EQ(opened, (std::vector<std::string>{url + "4021", url + "0", url + "17"}));
    EXPECT_TRUE(driver.messageBoxes().empty());

    char buffer[8];
    // Eight bytes hold seven characters and the terminating zero, so a longer path is cut.
    GetHelpFilePath(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), path.substr(0, 7));
}

TEST_F(HtmlHelpTest, AnyOtherHelpFileGoesToTheOpenerAndItsFailureShowsTheCommand) {
    ui::TestDriver driver;
    driver.answerNextMessageBox(1);
    const std::string path = makeFile("manual.pdf");
    SetHelpFilePath(path);
    ShowHelpTopic(kHelpContents);
    EXPECT_EQ(opened, std::vector<std::string>{path});
    EXPECT_TRUE(driver.messageBoxes().empty());
    answer = 31;
    ShowHelpTopic(250);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text,
              "Failed to display help!\n" + path + "\nCommand = 15, Data = 250");
}
