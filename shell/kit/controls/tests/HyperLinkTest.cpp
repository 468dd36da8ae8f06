/*
 * Checks a hyperlink control without opening anything on the desktop. The fixture replaces the
 * desktop opener with a function that records the address and returns the error code in answer,
 * where 0 means success. Tests set answer, then call GotoURL or click the link, and look at the
 * result, the message box, the visited state and the colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/controls/HyperLink.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{60, 60, 460, 260}, "Warning"));
        host.show();
        SetDesktopOpener([this](const std::string& url) {
            opened.push_back(url);
            return answer;
        });
    }
    // The opener is set for the whole process and captures this fixture, so it must be removed
    // before the fixture is destroyed.
    void TearDown() override { SetDesktopOpener({}); }
    ui::Window host;
    std::vector<std::string> opened;
    unsigned long answer = 0;
};

}  // namespace

TEST(HyperLinkMessages, ResultsMapToTheirTexts) {
    // The second number matters only for kUnknownFailure, where the text shows the opener's error,
    // 13. An unlisted result such as 40 is shown itself.
    const struct {
        int result;
        unsigned long openError;
        const char* text;
    } cases[] = {
        {26, 0, "A sharing violation occurred. "},
        {2, 0, "The specified file was not found."},
        {31, 0, "There is no application associated\nwith the given filename extension."},
        {0, 0, "The operating system is out\nof memory or resources."},
        {40, 0, "Unknown Error (40) occurred."},
        {CHyperLink::kUnknownFailure, 13, "Unknown Error (13) occurred."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHyperLink::ErrorMessage(c.result, c.openError),
                  std::string("Unable to open hyperlink:\n\n") + c.text);
}

TEST_F(HyperLinkTest, ShowsItsAddressSizesToItsTextAndMapsOpenerFailures) {
    CHyperLink link(&host);
    // The address is set before Create, and with an empty caption it becomes the visible text.
    link.SetLinkAddress("https://signatures.example.invalid/about");
    ASSERT_TRUE(link.Create(gfx::Rect{10, 10, 30, 20}, "", 9076));
    EXPECT_EQ(link.text(), "https://signatures.example.invalid/about");
    gfx::DC dc = link.measuringDC();
    // The expected width is measured in the host's font with underlining, the way the link draws
    // its text. The link starts 20 wide and must resize to match.
    gfx::FontSpec font = host.font();
    font.underline = true;
    dc.selectFont(font);
    EXPECT_EQ(link.clientRect().width(), dc.textExtent(link.text()).cx);

    // Pairs the opener's error with the result of GotoURL: 2 and 3 both become 2, 1155 becomes 31,
    // and an error with no mapping such as 13 becomes kUnknownFailure.
    const struct {
        unsigned long error;
        int result;
    } cases[] = {{0, CHyperLink::kOpened}, {2, 2}, {3, 2}, {1155, 31}, {13, CHyperLink::kUnknownFailure}};
    for (const auto& c : cases) {
        answer = c.error;
        EXPECT_EQ(link.GotoURL("x", 1), c.result) << c.error;
    }
    // Each of the five calls reached the opener, the failing ones included.
    EXPECT_EQ(opened.size(), 5u);
}

TEST_F(HyperLinkTest, HoverColoursAndClicksThatOpenOrFail) {
    CHyperLink link(&host);
    ASSERT_TRUE(link.Create(gfx::Rect{10, 10, 200, 30}, "here.", 9076));
    link.SetLinkAddress("https://signatures.example.invalid/");
    ui::InputDriver input;
    EXPECT_EQ(link.CurrentColor(), gfx::rgb(0, 0, 238));
    input.moveTo(link, {2, 2});
    EXPECT_TRUE(link.IsHovering());
    EXPECT_EQ(link.CurrentColor(), gfx::rgb(255, 0, 0));
    EXPECT_TRUE(link.hasTimer(CHyperLink::kHoverTimer));
    input.moveTo(host, {300, 150});
    // The link learns from its timer that the pointer has left. Firing it by hand spares the test
    // a wait.
    link.fireTimer(CHyperLink::kHoverTimer);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_FALSE(link.hasTimer(CHyperLink::kHoverTimer));

    {
        ui::TestDriver driver;
        // The answer is queued before the click, because the failed opening shows a message box
        // during it.
        driver.answerNextMessageBox(1);
        answer = 1155;
        input.click(link, {2, 2});
        // A failed opening must not mark the link as visited; only the successful click further
        // down does.
        EXPECT_FALSE(link.IsVisited());
        ASSERT_EQ(driver.messageBoxes().size(), 1u);
        EXPECT_EQ(driver.messageBoxes()[0].text, CHyperLink::ErrorMessage(31));
        EXPECT_EQ(driver.beeps(), std::vector<unsigned>{plat::msgbox::MB_ICONWARNING});
    }
    answer = 0;
    input.click(link, {2, 2});
    EXPECT_TRUE(link.IsVisited());
    EXPECT_EQ(opened.back(), "https://signatures.example.invalid/");
    // The pointer leaves first, because the hover colour would otherwise hide the visited one.
    input.moveTo(host, {300, 150});
    link.fireTimer(CHyperLink::kHoverTimer);
    EXPECT_EQ(link.CurrentColor(), gfx::rgb(85, 26, 139));
}
