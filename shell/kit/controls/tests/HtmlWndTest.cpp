/*
 * Exercises the browser window that takes the place of a dialog's static control, using a small
 * page written to the temporary folder. Calls to Navigate and clicked links pass through the
 * overridable hooks, and ClosingHtmlWnd records what each hook receives. The fixture creates the
 * page and the dialog; a test then constructs the window, calls CreateFromPlaceholder and only
 * after that navigates.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/controls/TextBrowser.h"
#include "shell/kit/controls/HtmlWnd.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

// A cover-page-like window: it closes its dialog on "app:closewindow" in any letter case.
class ClosingHtmlWnd : public CHtmlWnd {
public:
    using CHtmlWnd::CHtmlWnd;
    std::vector<std::string> navigations;
    std::vector<bool> cancelFlags;
    std::vector<std::string> completed;
    int selectionChanges = 0;
    // Not owned, and may stay null; the closing address is then recorded but ends nothing.
    ui::Dialog* owner = nullptr;

    // The base class runs first, so the flag recorded at the end is the one it left behind.
    void OnBeforeNavigate2(const std::string& url, bool* cancel) override {
        CHtmlWnd::OnBeforeNavigate2(url, cancel);
        navigations.push_back(url);
        // The length test must come first: std::equal reads as many characters of the literal as
        // the address has, and the literal has 15. Only the address is lowered, so the literal has
        // to stay in small letters.
        if (url.size() == 15 &&
            std::equal(url.begin(), url.end(), "app:closewindow",
                       [](char a, char b) { return std::tolower(a) == b; }) &&
            owner)
            owner->endDialog(2);
        cancelFlags.push_back(*cancel);
    }
    // Does not call the base class, unlike the other two hooks.
    void OnDocumentComplete(const std::string& url) override { completed.push_back(url); }
    void OnSelectionChange() override {
        CHtmlWnd::OnSelectionChange();
        ++selectionChanges;
    }
};

class HtmlWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The process id in the name keeps test runs at the same time from sharing a file.
        page = fs::temp_directory_path() / ("htmlwnd-" + std::to_string(::getpid()) + ".htm");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test loads it.
        std::ofstream(page) << "<html><body><p>Cover page of the bundle</p>"
                               "<a href=\"APP:CLOSEWINDOW\">Close</a></body></html>";
        ui::DialogTemplate t;
        t.caption = "Preview";
        t.width = 300;
        t.height = 200;
        t.controls.push_back({1200, ui::ControlKind::Static, "", 10, 10, 200, 150});
        t.controls.push_back({2, ui::ControlKind::Button, "Cancel", 220, 170, 50, 14});
        dialog = std::make_unique<ui::Dialog>(t, nullptr);
        ASSERT_TRUE(dialog->createModeless());
    }
    void TearDown() override { fs::remove(page); }
    fs::path page;
    std::unique_ptr<ui::Dialog> dialog;
};

}  // namespace

TEST_F(HtmlWndTest, ReplacesItsPlaceholderAndLogsSelectionChangesOnlyWhenTheyHappen) {
    ClosingHtmlWnd html(dialog.get());
    // Taken before the placeholder is replaced, to compare the new window's width with it.
    const plat::gfx::Rect placeholder = dialog->control(1200).rect();
    ASSERT_TRUE(html.CreateFromPlaceholder(1200, *dialog));
    EXPECT_EQ(html.windowRect().width(), placeholder.width());
    ASSERT_NE(html.GetBrowserWindow(), nullptr);
    EXPECT_EQ(html.GetBrowserWindow()->windowRect(), html.windowRect());  // filled, no border

    ASSERT_TRUE(html.Navigate(page.string()));
    EXPECT_NE(html.GetDocumentText().find("Cover page"), std::string::npos);
    // No events are processed in between, so one navigation and one completion must have been
    // reported by the time Navigate returns.
    ASSERT_EQ(html.completed.size(), 1u);
    EXPECT_EQ(html.navigations.size(), 1u);

    html.SelectText(0, 5);
    EXPECT_TRUE(html.HasTextSelection());
    html.ClearSelection();
    // One change for selecting and one for clearing. The repeated calls below find the same state
    // and must leave the count at 2.
    EXPECT_EQ(html.selectionChanges, 2);
    html.CheckSelection();  // a click that changes nothing
    html.ClearSelection();
    EXPECT_EQ(html.selectionChanges, 2);

    // Resizing keeps the browser filling the window.
    html.moveWindow(plat::gfx::Rect{0, 0, 250, 120});
    EXPECT_EQ(html.GetBrowserWindow()->clientRect().width(), 250);
    EXPECT_EQ(html.GetBrowserWindow()->clientRect().height(), 120);

    // The print command is claimed and does nothing.
    EXPECT_TRUE(html.routeCommand(CHtmlWnd::kPrintCommand));
}

TEST_F(HtmlWndTest, AppAddressesReachTheHookWithTheFlagClearAndLoadNothing) {
    ClosingHtmlWnd html(dialog.get());
    html.owner = dialog.get();
    ASSERT_TRUE(html.CreateFromPlaceholder(1200, *dialog));
    ASSERT_TRUE(html.Navigate(page.string()));
    // Kept to show that following the application link leaves the loaded page in place.
    const std::string shown = html.GetDocumentUrl();
    auto* browser = static_cast<ui::TextBrowser*>(html.GetBrowserWindow());
    browser->followLink("APP:CLOSEWINDOW");
    // The layer gives the scheme in lower case; the rest comes as written.
    ASSERT_EQ(html.navigations.back(), "app:CLOSEWINDOW");
    // The address is not cancelled by the base class, yet nothing loads: document address and
    // completion count stay as they were.
    EXPECT_FALSE(html.cancelFlags.back());
    EXPECT_TRUE(dialog->isEnded());
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_EQ(html.GetDocumentUrl(), shown);
    EXPECT_EQ(html.completed.size(), 1u);
}

TEST_F(HtmlWndTest, OnlySelectedTextGetsAContextMenuAndAMissingPlaceholderFails) {
    CHtmlWnd html(dialog.get());
    // No browser exists before CreateFromPlaceholder, so navigation is refused; 4444 is not a
    // control of the dialog, so creation fails as well.
    EXPECT_FALSE(html.Navigate(page.string()));
    EXPECT_FALSE(html.CreateFromPlaceholder(4444, *dialog));
    // The answer depends on the kind of menu asked for, and works without a browser window.
    EXPECT_TRUE(html.OnShowContextMenu(ui::browsermenu::kText, {}));
    EXPECT_FALSE(html.OnShowContextMenu(ui::browsermenu::kDefault, {}));
}
