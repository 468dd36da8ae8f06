#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <utility>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/Frame.h"
#include "platform/ui/frame/Splitter.h"
#include "platform/ui/window/Idle.h"
#include "platform/ui/window/InputDriver.h"
#include "platform/ui/window/PopupMenu.h"
#include "platform/ui/window/WindowActivation.h"
#include "tools/testsupport/TestEnvironment.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kMenu = 129;
constexpr int kBar = 8158;
constexpr int kOpen = 32869;
constexpr int kGoTo = 32844;
constexpr int kCopy = 57634;
constexpr int kProps = 32870;
constexpr int kSaveAs = 32987;

// A small menu, accelerator table and tool bar of the viewer's kind.
void registerResources() {
    ui::Menu bar;
    ui::Menu& file = bar.appendPopup("&File");
    file.append(kOpen, "Open\tCtrl+O");
    ui::Menu& saveAs = file.appendPopup("Save As");
    saveAs.append(32877, "Scrivex Bundle...");
    file.appendSeparator();
    file.append(kProps, "Properties...");
    ui::Menu& edit = bar.appendPopup("Edit");
    edit.append(kCopy, "Copy\tCtrl+C");
    edit.append(kGoTo, "Go to...\tCtrl+G");
    edit.append(33024, "Word Index", true);
    edit.items.push_back(ui::MenuItem{33025, "Video Player", false, false, true});
    ui::res::addMenu(kMenu, bar);
    ui::res::addAccelerators(kMenu,
                             {{'G', ui::res::kAccelControl, kGoTo}, {'C', ui::res::kAccelControl, kCopy}});
    ui::res::ToolBarResource tools;
    tools.items = {kSaveAs, 0, kProps};
    tools.strip = gfx::Image(32, 16);
    tools.strip.fill(gfx::rgb(0, 0, 200));
    ui::res::addToolBar(kBar, tools);
    ui::res::addString(kProps, "Shows the bundle's properties\nBundle Properties");
    ui::res::addString(kCopy, "Copies the selection\nCopy");
}

// The viewer's frame: a catch-all update disables Copy unless someone earlier claims it.
class TestFrame : public ui::Frame {
public:
    TestFrame() {
        onUpdate(kCopy, [](ui::CommandUI& ui) { ui.enable(false); });
        onCommand(kGoTo, [this] { ++goTo; });
    }
    int goTo = 0;
    int paneNotices = 0;

protected:
    bool onDockPaneNotify(int notification, ui::DockPane& pane) override {
        if (notification == ui::kPaneShown) {
            ++paneNotices;
            pane.setMinTrackWidth(30);
        }
        return true;
    }
};

// A bar with its own handlers, as the viewer's bundle tool bar.
class BundleBar : public ui::ToolBar {
public:
    explicit BundleBar(ui::Window* parent) : ui::ToolBar(parent) {
        onUpdate(kProps, [this](ui::CommandUI& ui) { ui.enable(hasBundle); });
        onCommand(kProps, [this] { ++props; });
    }
    bool hasBundle = false;
    int props = 0;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        registerResources();
    }
};

}  // namespace

TEST_F(FrameTest, FocusTopLevelWindowFindsTheShownWindowWithExactlyThatCaption) {
    ui::Window near;
    near.create(ui::WindowKind::TopLevel, {0, 0, 100, 50}, "Print Setup");
    near.show();
    ui::Window hidden;
    hidden.create(ui::WindowKind::TopLevel, {0, 0, 100, 50}, "Print");
    EXPECT_FALSE(ui::focusTopLevelWindow("Print"));
    ui::Window print;
    print.create(ui::WindowKind::TopLevel, {0, 0, 100, 50}, "Print");
    print.show();
    EXPECT_TRUE(ui::focusTopLevelWindow("Print"));
}

TEST_F(FrameTest, BarsAreAskedBeforeTheFramesCatchAllAndMenusUpdateAsTheyOpen) {
    TestFrame frame;
    ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer"));
    EXPECT_EQ(ui::mainWindow(), &frame);
    const gfx::Size screen = ui::screenSize();
    const gfx::Rect work = ui::workArea();
    EXPECT_GT(screen.cx, 0);
    EXPECT_TRUE(work.left >= 0 && work.top >= 0 && work.right <= screen.cx && work.bottom <= screen.cy);
    ASSERT_TRUE(frame.setMenuBar(std::make_unique<ui::MenuBar>(), kMenu));
    auto bar = std::make_unique<BundleBar>(&frame);
    ASSERT_TRUE(bar->createBar());
    ASSERT_TRUE(bar->loadToolBar(kBar));
    BundleBar* bundleBar = bar.get();
    frame.addToolBar(std::move(bar));
    // A bar claiming Copy's update wins over the frame's catch-all.
    bundleBar->onUpdate(kCopy, [](ui::CommandUI& ui) { ui.enable(); });

    ui::MenuBar& menu = *frame.menuBar();
    EXPECT_EQ(menu.popupCount(), 2);
    EXPECT_EQ(menu.popupText(1), "&Edit");  // its first letter as its mnemonic
    EXPECT_TRUE(menu.openPopup({1}));
    EXPECT_TRUE(menu.itemState(kCopy).enabled);
    EXPECT_TRUE(menu.itemState(kGoTo).enabled);   // the frame handles it
    EXPECT_FALSE(menu.itemState(33024).enabled);  // nobody does
    EXPECT_EQ(menu.itemState(kGoTo).text, "Go to...\tCtrl+G");

    // Without the bar's claim the catch-all disables it.
    TestFrame plain;
    plain.createFrame(gfx::Rect{0, 0, 300, 200}, "Plain");
    plain.setMenuBar(std::make_unique<ui::MenuBar>(), kMenu);
    plain.menuBar()->openPopup({1});
    EXPECT_FALSE(plain.menuBar()->itemState(kCopy).enabled);
    EXPECT_FALSE(plain.menuBar()->choose(kCopy));

    // File > Properties: disabled until the bar's update enables it; the bar's handler runs.
    EXPECT_TRUE(menu.openPopup({0}));
    EXPECT_FALSE(menu.itemState(kProps).enabled);
    bundleBar->hasBundle = true;
    EXPECT_TRUE(menu.openPopup({0}));
    EXPECT_TRUE(menu.choose(kProps));
    EXPECT_EQ(bundleBar->props, 1);
    EXPECT_TRUE(menu.openPopup({0, 0}));  // the sub-menu opens
}

// Alt and a pop-up's letter opens it: its own mnemonic, else its first letter not taken by
// another pop-up; a letter no pop-up has opens nothing.
TEST_F(FrameTest, AltAndALetterOpensItsPopup) {
    ui::Menu bar;
    for (const char* title : {"&File", "Edit", "View", "Tools", "Tables", "&Help"})
        bar.appendPopup(title).append(kOpen, "Open");
    ui::res::addMenu(7200, bar);
    TestFrame frame;
    ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer"));
    ASSERT_TRUE(frame.setMenuBar(std::make_unique<ui::MenuBar>(), 7200));
    frame.show();
    ui::MenuBar& menu = *frame.menuBar();
    const std::vector<std::string> titles = {"&File", "&Edit", "&View", "&Tools", "Tables", "&Help"};
    for (int i = 0; i < menu.popupCount(); ++i) EXPECT_EQ(menu.popupText(i), titles[i]);
    auto* qtBar = widgetOf(&frame)->findChild<QMenuBar*>();
    ASSERT_NE(qtBar, nullptr);
    ui::InputDriver input;
    for (const auto& [letter, popup] :
         {std::pair{'E', 1}, std::pair{'V', 2}, std::pair{'T', 3}, std::pair{'F', 0}}) {
        SCOPED_TRACE(letter);
        input.keyDown(frame, letter, ui::InputDriver::kAltKey);
        ui::processEvents();
        QMenu* opened = qtBar->actions().at(popup)->menu();
        EXPECT_TRUE(opened->isVisible());
        opened->hide();
        ui::processEvents();
    }
    input.keyDown(frame, 'Q', ui::InputDriver::kAltKey);
    ui::processEvents();
    for (QAction* action : qtBar->actions()) EXPECT_FALSE(action->menu()->isVisible());
}

TEST_F(FrameTest, AcceleratorReachesItsHandlerBeforeTheFocusedEdit) {
    TestFrame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ASSERT_TRUE(frame.setAccelerators(kMenu));
    ui::MdiArea* area = frame.createMdiArea();
    ui::MdiChild page(area);
    ASSERT_TRUE(page.createChild("Page"));
    ui::ControlRow row;
    row.id = 1001;
    row.kind = ui::ControlKind::Edit;
    ui::Control edit = ui::createControl(page, row, gfx::Rect{10, 10, 200, 30});
    frame.show();
    edit.setFocus();
    ui::InputDriver input;
    input.keyDown(frame, 'G', ui::mk::kControl);
    EXPECT_EQ(frame.goTo, 1);
    EXPECT_EQ(edit.text(), "");
    // A key of no accelerator reaches the edit.
    input.keyDown(frame, 'G');
    EXPECT_EQ(edit.text(), "g");
    // Copy is disabled by the catch-all: the key is taken, nothing runs.
    int copies = 0;
    frame.onCommand(kCopy, [&copies] { ++copies; });
    input.keyDown(frame, 'C', ui::mk::kControl);
    EXPECT_EQ(copies, 0);
}

TEST_F(FrameTest, BarButtonsTakeTheirStateFromTheRouteAndShowThePrompt) {
    TestFrame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::StatusBar* status = frame.createStatusBar();
    ASSERT_NE(status, nullptr);
    auto bar = std::make_unique<BundleBar>(&frame);
    bar->createBar();
    bar->loadToolBar(kBar);
    BundleBar* bundleBar = static_cast<BundleBar*>(frame.addToolBar(std::move(bar)));
    bool sorted = false;
    frame.onCommand(kSaveAs, [] {});
    frame.onUpdate(kSaveAs, [&sorted](ui::CommandUI& ui) { ui.setCheck(sorted); });
    frame.show();

    // The idle pass asks each visible bar's buttons along the owner's route.
    ui::runIdlePass();
    EXPECT_FALSE(bundleBar->control(kProps).isEnabled());
    EXPECT_FALSE(bundleBar->control(kSaveAs).isChecked());
    bundleBar->hasBundle = true;
    sorted = true;
    ui::runIdlePass();
    EXPECT_TRUE(bundleBar->control(kProps).isEnabled());
    EXPECT_TRUE(bundleBar->control(kSaveAs).isChecked());
    EXPECT_TRUE(bundleBar->control(kProps).beginsGroup());

    // Resting on a button shows its tip and its prompt; a click runs the bar's handler.
    ui::InputDriver input;
    const gfx::Rect button = bundleBar->control(kProps).rect();
    const gfx::Point middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    EXPECT_EQ(input.hover(*bundleBar, middle), "Bundle Properties");
    EXPECT_EQ(status->shownText(0), "Shows the bundle's properties");
    input.click(*bundleBar, middle);
    EXPECT_EQ(bundleBar->props, 1);
    input.moveTo(frame, gfx::Point{300, 300});
    EXPECT_EQ(status->shownText(0), "");
    // A disabled button takes no click.
    bundleBar->hasBundle = false;
    ui::runIdlePass();
    input.click(*bundleBar, middle);
    EXPECT_EQ(bundleBar->props, 1);
}

TEST_F(FrameTest, DockingPaneKeepsWithinItsTrackingWidths) {
    TestFrame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::DockPane* pane = frame.createDockPane(59648, 200);
    ui::Window navigation(&frame);
    navigation.create(ui::WindowKind::Child, gfx::Rect{});
    pane->attach(&navigation);
    frame.show();
    EXPECT_EQ(frame.paneNotices, 1);
    EXPECT_EQ(navigation.windowRect().width(), 200);

    // Collapse to 30: cap the maximum, lay out, put the maximum back; the pane stays at 30.
    const int remembered = pane->width();
    const int oldMax = pane->maxTrackWidth();
    pane->setMaxTrackWidth(30);
    frame.recalcLayout();
    pane->setMaxTrackWidth(oldMax);
    EXPECT_EQ(pane->width(), 30);
    EXPECT_EQ(navigation.clientRect().width(), 30);
    // And back: a minimum of the remembered width for one pass.
    const int oldMin = pane->minTrackWidth();
    pane->setMinTrackWidth(remembered);
    frame.recalcLayout();
    pane->setMinTrackWidth(oldMin);
    EXPECT_EQ(pane->width(), 200);
    EXPECT_EQ(navigation.clientRect().width(), 200);

    // The user drags the pane's edge: within the tracking widths.
    ui::InputDriver input;
    const int edge = pane->rect().right + 2;
    input.press(frame, gfx::Point{edge, 100});
    input.moveTo(frame, gfx::Point{edge + 50, 100});
    input.release(frame, gfx::Point{edge + 50, 100});
    EXPECT_EQ(pane->width(), 250);
    input.press(frame, gfx::Point{pane->rect().right + 2, 100});
    input.moveTo(frame, gfx::Point{5, 100});
    input.release(frame, gfx::Point{5, 100});
    EXPECT_EQ(pane->width(), 30);
}

namespace {
class Page : public ui::MdiChild {
public:
    Page(ui::MdiArea* area, std::vector<std::string>* log) : ui::MdiChild(area), m_log(log) {}
    bool mayClose = true;
    std::string title;
    std::string caption() const override { return title; }

protected:
    void onMdiActivate(bool active) override { m_log->push_back((active ? "+" : "-") + title); }
    void onClose() override {
        if (mayClose) ui::MdiChild::onClose();
    }

private:
    std::vector<std::string>* m_log;
};
}  // namespace

TEST_F(FrameTest, MdiChildrenHearActivationAndMayRefuseToClose) {
    TestFrame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::MdiArea* area = frame.createMdiArea();
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Page>> pages;
    for (const char* name : {"A", "B", "C"}) {
        pages.push_back(std::make_unique<Page>(area, &log));
        pages.back()->title = name;
        ASSERT_TRUE(pages.back()->createChild(name));
    }
    EXPECT_TRUE(pages[0]->isMaximized());
    EXPECT_EQ(area->activeChild(), pages[2].get());
    EXPECT_EQ(log, (std::vector<std::string>{"+A", "-A", "+B", "-B", "+C"}));
    EXPECT_EQ(area->tabCount(), 3);
    EXPECT_EQ(area->tabChild(1)->caption(), "B");

    // "Close All": every child visited once, B refuses.
    pages[1]->mayClose = false;
    {
        ui::MdiChild* first = area->activeChild();
        area->activateNext();
        for (;;) {
            ui::MdiChild* child = area->activeChild();
            if (child == nullptr) break;
            const bool last = child == first;
            const std::size_t before = area->children().size();
            child->close();
            if (area->children().size() == before) area->activateNext();
            if (last) break;
        }
    }
    EXPECT_EQ(area->children(), (std::vector<ui::MdiChild*>{pages[1].get()}));
    EXPECT_EQ(area->activeChild(), pages[1].get());
    EXPECT_EQ(area->tabCount(), 1);
}

// The tabs answer the keyboard as the system's MDI client does: Ctrl+Tab (or Ctrl+F6) brings the
// next tab to the front and Shift the one before, round the end; Ctrl+F4 or Ctrl+W closes the tab
// in front, which may refuse. The keys go to the control that has the focus in the page in front,
// as the user types them.
TEST_F(FrameTest, TabsSwitchAndCloseFromTheKeyboard) {
    class FocusedPage : public Page {
    public:
        using Page::Page;
        ui::Control edit;

    protected:
        void onMdiActivate(bool active) override {
            Page::onMdiActivate(active);
            if (active) edit.setFocus();
        }
    };
    TestFrame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::MdiArea* area = frame.createMdiArea();
    frame.show();
    std::vector<std::string> log;
    std::vector<std::unique_ptr<FocusedPage>> pages;
    for (const char* name : {"A", "B", "C", "D"}) {
        pages.push_back(std::make_unique<FocusedPage>(area, &log));
        FocusedPage& page = *pages.back();
        page.title = name;
        ASSERT_TRUE(page.createChild(name));
        ui::ControlRow row;
        row.id = 1001;
        row.kind = ui::ControlKind::Edit;
        page.edit = ui::createControl(page, row, gfx::Rect{10, 10, 200, 30});
        page.edit.setFocus();
    }
    const auto front = [area] { return static_cast<Page*>(area->activeChild())->title; };
    ASSERT_EQ(front(), "D");
    ui::InputDriver input;
    const unsigned ctrl = ui::mk::kControl;
    const unsigned ctrlShift = ui::mk::kControl | ui::mk::kShift;
    const struct {
        int key;
        unsigned keys;
        const char* front;
    } steps[] = {
        {ui::vk::kTab, ctrl, "A"},         {ui::vk::kTab, ctrl, "B"},      {ui::vk::kF1 + 5, ctrl, "C"},
        {ui::vk::kTab, ctrlShift, "B"},    {ui::vk::kTab, ctrlShift, "A"}, {ui::vk::kTab, ctrlShift, "D"},
        {ui::vk::kF1 + 5, ctrlShift, "C"},
    };
    for (const auto& step : steps) {
        input.keyDown(frame, step.key, step.keys);
        EXPECT_EQ(front(), step.front) << step.key << " " << step.keys;
    }
    // Ctrl+F4 closes C, Ctrl+W the tab that came to the front then; a page that refuses stays.
    input.keyDown(frame, ui::vk::kF1 + 3, ctrl);
    EXPECT_EQ(area->tabCount(), 3);
    EXPECT_FALSE(pages[2]->isCreated());
    const std::string next = front();
    input.keyDown(frame, 'W', ctrl);
    EXPECT_EQ(area->tabCount(), 2);
    static_cast<Page*>(area->activeChild())->mayClose = false;
    input.keyDown(frame, 'W', ctrl);
    EXPECT_EQ(area->tabCount(), 2);
    EXPECT_NE(front(), next);
    // None of the keys reached the edits.
    for (const auto& page : pages) {
        if (!page->isCreated()) continue;
        EXPECT_EQ(page->edit.text(), "") << page->title;
    }
}

TEST_F(FrameTest, ThrowingCommandIsReportedAndTheProgramGoesOn) {
    std::vector<std::string> reports;
    ui::setExceptionReporter([&reports](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reports.push_back(e.what());
        }
    });
    TestFrame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    frame.setMenuBar(std::make_unique<ui::MenuBar>(), kMenu);
    frame.onCommand(kOpen, [] { throw std::runtime_error("bad file"); });
    frame.menuBar()->openPopup({0});
    EXPECT_TRUE(frame.menuBar()->choose(kOpen));
    EXPECT_TRUE(frame.menuBar()->choose(kOpen));
    EXPECT_EQ(reports, (std::vector<std::string>{"bad file", "bad file"}));
    ui::setExceptionReporter(nullptr);
}

TEST_F(FrameTest, RightClickOnATabTracksItsMenuAndTheCommandReachesTheFrame) {
    ui::Menu tabMenu;
    ui::Menu& popup = tabMenu.appendPopup("Tab Context Menu");
    popup.append(32771, "Close All");
    popup.append(32772, "Close All But This");
    ui::res::addMenu(131, tabMenu);

    TestFrame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::MdiArea* area = frame.createMdiArea();
    std::vector<std::string> log;
    Page first(area, &log);
    first.title = "First";
    first.createChild("First");
    Page second(area, &log);
    second.title = "Second";
    second.createChild("Second");
    frame.show();
    // The workspace's right click: the tab under the point becomes the context tab, and its
    // menu is tracked with the frame as the route.
    int contextTab = -2;
    area->setRightClickHandler([&](int tab, gfx::Point screen) {
        contextTab = tab;
        if (tab >= 0) ui::trackPopupMenu(*ui::contextMenuResource(131), screen, &frame, &frame);
    });
    int closeAll = 0;
    frame.onCommand(32771, [&closeAll] { ++closeAll; });

    ui::TestDriver driver;
    driver.answerNextMenu(32771);
    ui::InputDriver input;
    const gfx::Rect tab = area->tabRect(0);
    input.click(*area, gfx::Point{tab.left + 5, tab.top + 5}, ui::MouseButton::Right);
    EXPECT_EQ(contextTab, 0);
    ASSERT_EQ(driver.menus().size(), 1u);
    EXPECT_EQ(driver.menus()[0].menu.items.size(), 2u);
    EXPECT_EQ(closeAll, 1);
    // The empty part of the strip: no tab, no menu.
    input.click(*area, gfx::Point{area->clientRect().right - 60, tab.top + 5}, ui::MouseButton::Right);
    EXPECT_EQ(contextTab, -1);
    EXPECT_EQ(driver.menus().size(), 1u);
    // A left click on a tab activates its child.
    EXPECT_EQ(area->activeChild(), &second);
    input.click(*area, gfx::Point{tab.left + 5, tab.top + 5});
    EXPECT_EQ(area->activeChild(), &first);
}

namespace {
class NamedSplitter : public ui::Splitter {
public:
    using ui::Splitter::Splitter;
    int trackEnds = 0;

protected:
    void onTrackEnd() override { ++trackEnds; }
};
}  // namespace

TEST_F(FrameTest, SplitterDragEndsWithOneNoticeAndMovesByCodeWithout) {
    ui::Window page;
    page.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 600, 300}, "Page");
    NamedSplitter splitter(&page);
    ASSERT_TRUE(splitter.createStatic(1, 2));
    splitter.moveWindow(gfx::Rect{0, 0, 600, 300});
    ui::Window* left =
        splitter.createView(0, 0, std::make_unique<ui::Window>(&splitter), gfx::Size{400, 200});
    ui::Window* right =
        splitter.createView(0, 1, std::make_unique<ui::Window>(&splitter), gfx::Size{200, 200});
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    splitter.setBarColor(gfx::rgb(180, 210, 248));
    page.show();
    EXPECT_EQ(splitter.columnInfo(0).current, 400);
    EXPECT_EQ(splitter.columnInfo(1).current, 600 - 400 - splitter.barWidth());
    EXPECT_EQ(splitter.grab().pixel(401, 150), gfx::rgb(180, 210, 248));

    // The user drags the bar 60 pixels to the left, over the left pane, and lets go there.
    ui::InputDriver input;
    input.press(splitter, gfx::Point{401, 150});
    input.moveTo(splitter, gfx::Point{371, 150});
    input.release(splitter, gfx::Point{341, 150});
    EXPECT_EQ(splitter.trackEnds, 1);
    EXPECT_EQ(splitter.columnInfo(0).current, 340);
    EXPECT_EQ(right->clientRect().width(), 600 - 340 - splitter.barWidth());

    // A move by code: the layout follows, no notice.
    splitter.setColumnInfo(0, 300, 10);
    splitter.recalcLayout();
    EXPECT_EQ(splitter.columnInfo(0).current, 300);
    EXPECT_EQ(splitter.trackEnds, 1);
    // A column hidden and shown again.
    splitter.hideColumn(1);
    EXPECT_FALSE(right->isVisible());
    EXPECT_EQ(left->clientRect().width(), 600);
    splitter.showColumn();
    EXPECT_TRUE(right->isVisible());
    EXPECT_EQ(left->clientRect().width(), 300);
    // An ideal width below the minimum drops the column.
    splitter.setColumnInfo(0, 5, 10);
    splitter.recalcLayout();
    EXPECT_EQ(splitter.columnInfo(0).current, 0);
}

namespace {
// A bar placed in a window of its own (a transcript window's), with controls of every kind.
class PageBar : public ui::ToolBar {
public:
    explicit PageBar(ui::Window* parent) : ui::ToolBar(parent) {
        onUpdate(32844, [](ui::CommandUI& ui) {
            ui.enable();
            ui::ToolControl(*ui.control).setCaption("Page 17 of 250");
        });
        onUpdate(32956, [this](ui::CommandUI& ui) {
            ui.enable();
            zoomBox = ui::ToolControl(*ui.control).control();
        });
        onCommand(32956, [this] { ++zoomPicks; });
        onCommand(1450, [this] { ++pageEntered; });
        onNotify(1450, ui::notify::kEditChange, [this] { ++pageTyped; });
        onNotify(1450, ui::notify::kEditKillFocus, [this] { ++pageLeft; });
        onCommand(32929, [] {});
        // The bar is its own route here; a transcript window asks its bar first, then itself.
        setOwner(this);
    }
    ui::Control zoomBox;
    int zoomPicks = 0;
    int pageEntered = 0;
    int pageTyped = 0;
    int pageLeft = 0;
};
}  // namespace

TEST_F(FrameTest, BarControlsInAWindowKeepTheirPlacesAndReachTheirUpdateHandlers) {
    ui::res::ToolBarResource icons;
    icons.items = {32929, 32845};
    icons.strip = gfx::Image(32, 16);
    icons.strip.fill(gfx::rgb(200, 0, 0));
    ui::res::addToolBar(9001, icons);
    ui::ToolBar::loadCommandIcons(9001);

    ui::Window window;
    window.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 500, 300}, "Transcript");
    PageBar bar(&window);
    ASSERT_TRUE(bar.createBar());
    bar.addButton(32929, true);
    bar.addButton(32845, true);
    bar.addComboBox(32956, 61, true);
    ui::ToolControl page = bar.addButton(32844, true);
    page.setStyle(ui::ToolStyle::Caption);
    page.setRightAligned(true);
    bar.addEdit(1450, 32);
    bar.setColors(gfx::rgb(255, 255, 255), gfx::rgb(180, 210, 248));
    const int height = bar.heightForWidth(500);
    bar.moveWindow(gfx::Rect{0, 0, 500, height});
    window.show();
    ui::runIdlePass();

    // The update handlers reach the controls asking: the caption and the combo box.
    EXPECT_EQ(page.caption(), "Page 17 of 250");
    EXPECT_TRUE(bar.zoomBox.isValid());
    EXPECT_EQ(bar.zoomBox.id(), 32956);
    EXPECT_EQ(bar.control(32956).rect().width(), 61);
    // The caption-only button is kept at the right end; the edit comes before it.
    EXPECT_EQ(page.rect().right, 500 - 2);
    EXPECT_LT(bar.control(1450).rect().right, page.rect().left);
    // The icons, the background and the frame.
    const gfx::Image shot = bar.grab();
    const gfx::Rect save = bar.control(32929).rect();
    EXPECT_EQ(shot.pixel((save.left + save.right) / 2, (save.top + save.bottom) / 2), gfx::rgb(200, 0, 0));
    // Properties has no handler on this route: disabled, its icon greyed.
    const gfx::Rect props = bar.control(32845).rect();
    const gfx::Color grey = shot.pixel((props.left + props.right) / 2, (props.top + props.bottom) / 2);
    EXPECT_EQ(gfx::redOf(grey), gfx::greenOf(grey));
    EXPECT_EQ(shot.pixel(0, 0), gfx::rgb(180, 210, 248));
    EXPECT_EQ(shot.pixel(page.rect().left - 3, 1), gfx::rgb(255, 255, 255));
    // A narrow bar wraps its controls into more rows and grows.
    EXPECT_GT(bar.heightForWidth(120), height);

    // Enter in the edit and a pick in the combo box run their commands.
    ui::Edit(bar.control(1450).control()).setFocus();
    ui::InputDriver input;
    input.keyDown(bar, '5');
    input.keyDown(bar, ui::vk::kReturn);
    EXPECT_EQ(bar.pageEntered, 1);
    // Typing sends the edit's change notice; the program's own text does not; leaving it tells.
    EXPECT_EQ(bar.pageTyped, 1);
    ui::Control(bar.control(1450).control()).setText("7");
    EXPECT_EQ(bar.pageTyped, 1);
    EXPECT_EQ(bar.pageLeft, 0);
    ui::ListControl(bar.zoomBox).addString("100%");
    ui::ListControl(bar.zoomBox).addString("150%");
    EXPECT_EQ(ui::ListControl(bar.zoomBox).curSel(), -1);  // adding selects nothing
    ui::ListControl(bar.zoomBox).setCurSel(0);
    ui::Control(bar.zoomBox).setFocus();
    EXPECT_EQ(bar.pageLeft, 1);
    input.keyDown(bar, ui::vk::kDown);
    EXPECT_EQ(bar.zoomPicks, 1);
    EXPECT_EQ(bar.zoomBox.text(), "150%");
}

TEST_F(FrameTest, PopupButtonOpensItsNestedMenuWhereTheOwnerPlacesIt) {
    ui::Menu sortMenu;
    ui::Menu& popup = sortMenu.appendPopup("Key Facts Sort Menu");
    popup.append(32909, "Sort by Title");
    popup.append(32910, "Sort by Date");
    ui::Menu& more = popup.appendPopup("More");
    more.append(40310, "Sort By Title");
    ui::res::addMenu(8137, sortMenu);
    ui::res::addString(32910, "Sort by Date");

    ui::Window pane;
    pane.create(ui::WindowKind::TopLevel, gfx::Rect{100, 100, 400, 300}, "Pane");
    int sorted = 0;
    pane.onCommand(32910, [&sorted] { ++sorted; });
    ui::ToolBar bar(&pane);
    bar.createBar(0xE800);
    ui::ToolControl button = bar.addPopup(6740, 8137);
    button.setCaption(*ui::res::loadString(32910));
    button.setIconId(32910);
    bar.setColors(gfx::rgb(255, 255, 255), gfx::rgb(180, 210, 248));
    bar.moveWindow(gfx::Rect{0, 0, 300, bar.heightForWidth(300)});
    pane.show();
    EXPECT_EQ(button.iconId(), 32910);
    EXPECT_EQ(button.popupMenu().items.size(), 3u);

    // The owner lines the menu's right edge up with the button's.
    bar.setPopupPlacement(6740, [](const gfx::Rect& menu, const gfx::Rect& buttonRect) {
        gfx::Rect moved = menu;
        moved.offset(buttonRect.right - menu.right, 0);
        return moved;
    });
    ui::TestDriver driver;
    driver.answerNextMenu(32910);
    ui::InputDriver input;
    const gfx::Rect r = button.rect();
    input.click(bar, gfx::Point{r.left + 4, r.top + 4});
    ASSERT_EQ(driver.menus().size(), 1u);
    EXPECT_TRUE(driver.menus()[0].menu.items[2].popup != nullptr);  // the nested menu
    const gfx::Rect placed = bar.lastPopupRect();
    EXPECT_EQ(placed.right, bar.clientToScreen(gfx::Point{r.right, 0}).x);
    EXPECT_EQ(placed.top, bar.clientToScreen(gfx::Point{0, r.bottom}).y);
    EXPECT_EQ(driver.menus()[0].screen, (gfx::Point{placed.left, placed.top}));
    EXPECT_EQ(sorted, 1);
}

TEST_F(FrameTest, StatusBarPartsAndSizeGrip) {
    TestFrame frame;
    frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer");
    ui::StatusBar* status = frame.createStatusBar();
    status->setParts({200, 350, -1});
    status->setText(1, "Page 3");
    frame.show();
    EXPECT_EQ(status->partCount(), 3);
    EXPECT_EQ(status->partRect(1).left, 202);
    EXPECT_EQ(status->partRect(2).right, status->clientRect().right - status->sizeGripRect().width());
    EXPECT_EQ(status->windowRect().bottom, frame.clientToScreen(gfx::Point{0, frame.clientRect().bottom}).y);
    const gfx::Image shot = status->grab();
    const gfx::Rect grip = status->sizeGripRect();
    EXPECT_EQ(shot.pixel(grip.right - 4, grip.bottom - 4), gfx::sysColor(gfx::kColorBtnShadow));
    // Dragging the grip resizes the frame.
    ui::InputDriver input;
    const gfx::Rect before = frame.clientRect();
    input.press(*status, gfx::Point{grip.right - 4, grip.bottom - 4});
    const gfx::Point target = status->clientToScreen(gfx::Point{grip.right + 26, grip.bottom + 16});
    input.moveToScreen(target);
    input.release(*status, status->screenToClient(target));
    EXPECT_EQ(frame.clientRect().width(), before.width() + 30);
    EXPECT_EQ(frame.clientRect().height(), before.height() + 20);
}

// The status bar's size grip and last part follow the right edge when the frame grows: the
// old grip is not left behind in the middle of the bar.
TEST_F(FrameTest, AWiderFrameRepaintsItsStatusBarWithOneSizeGripAtTheRightEdge) {
    ui::Frame frame;
    ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 400, 300}, "Viewer"));
    ui::StatusBar* status = frame.createStatusBar();
    ASSERT_NE(status, nullptr);
    status->setSizeGrip(true);
    frame.show();
    status->updateWindow();
    const gfx::Rect before = status->sizeGripRect();
    frame.moveWindow(gfx::Rect{0, 0, 640, 300});
    status->updateWindow();
    const gfx::Rect after = status->sizeGripRect();
    ASSERT_GT(after.left, before.right);
    const gfx::Image shown = status->grab();
    const gfx::Color face = gfx::sysColor(gfx::kColorBtnFace);
    auto greyDots = [&shown, face](const gfx::Rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += shown.pixel(x, y) != face;
        return n;
    };
    EXPECT_EQ(greyDots(before), 0);
    EXPECT_GT(greyDots(after), 6);
}

// A bar's combo box shows every entry whole: one asked narrower than its entries need is laid out
// wider, also when a longer entry comes later; one whose entries fit keeps the width asked.
TEST_F(FrameTest, BarComboBoxesShowTheirEntriesWhole) {
    ui::Window page;
    ASSERT_TRUE(page.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 600, 200}, "Page"));
    PageBar bar(&page);
    ASSERT_TRUE(bar.createBar());
    bar.moveWindow(gfx::Rect{0, 0, 600, 40});
    page.show();
    const auto fits = [](QComboBox* combo) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > field.width()) return false;
        }
        return true;
    };
    const std::pair<int, std::vector<const char*>> cases[] = {
        {50, {"50%", "75%", "100%", "200%"}},
        {61, {" 87%", "100%"}},
    };
    for (const auto& [width, entries] : cases) {
        SCOPED_TRACE(width);
        const int id = 2000 + width;
        ui::ListControl box(bar.addComboBox(id, width).control());
        for (const char* entry : entries) box.addString(entry);
        ui::processEvents();
        auto* combo = widgetOf(&bar)->findChild<QComboBox*>(QStringLiteral("id%1").arg(id));
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(fits(combo));
        if (width == 61) {
            EXPECT_EQ(combo->width(), 61);
        }
        // A custom zoom far above the list.
        box.addString("1000%");
        ui::processEvents();
        EXPECT_TRUE(fits(combo));
    }
}

// A grey menu item's reason depends on where the keys are (a tree's item, or the page in front).
// The open menu holds the keys while the mouse rests on the item, but the status bar says the
// same as the item's tip: what the menu found when it opened, with the keys where the user left
// them.
TEST_F(FrameTest, AGreyItemsPromptIsTheReasonFoundWhenItsMenuOpened) {
    ui::Menu bar;
    bar.appendPopup("&View").append(kOpen, "&Video Player");
    ui::res::addMenu(7201, bar);
    TestFrame frame;
    ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer"));
    ASSERT_TRUE(frame.setMenuBar(std::make_unique<ui::MenuBar>(), 7201));
    ASSERT_NE(frame.createStatusBar(), nullptr);
    ui::ControlRow row;
    row.id = 1001;
    row.kind = ui::ControlKind::Edit;
    ui::Control tree = ui::createControl(frame, row, gfx::Rect{10, 40, 200, 60});
    frame.onUpdate(kOpen, [&tree](ui::CommandUI& ui) {
        ui.enable(false);
        ui.setPrompt(tree.hasFocus() ? "This transcript has no video." : "There is no transcript in front.");
    });
    frame.show();
    ui::activateWindow(frame);
    ASSERT_TRUE(ui::waitForEvents([&] { return ui::isActiveWindow(frame); }, testsupport::kHangBoundMs));
    tree.setFocus();
    ASSERT_TRUE(tree.hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    QMenu* menu = nullptr;
    ASSERT_TRUE(ui::waitForEvents(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
        testsupport::kHangBoundMs));
    QAction* item = menu->actions().front();
    EXPECT_EQ(item->toolTip().toStdString(), "This transcript has no video.");
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
    ui::processEvents();
    EXPECT_EQ(frame.statusBar()->shownText(0), "This transcript has no video.");
    menu->hide();
}
