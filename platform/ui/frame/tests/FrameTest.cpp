#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/Frame.h"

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

TEST_F(FrameTest, BarsAreAskedBeforeTheFramesCatchAllAndMenusUpdateAsTheyOpen) {
    TestFrame frame;
    ASSERT_TRUE(frame.createFrame(gfx::Rect{0, 0, 600, 400}, "Viewer"));
    EXPECT_EQ(ui::mainWindow(), &frame);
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
    EXPECT_EQ(menu.popupText(1), "Edit");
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
    QWidget* editWidget = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (editWidget == nullptr) editWidget = top->findChild<QWidget*>(QStringLiteral("id1001"));
    }
    ASSERT_NE(editWidget, nullptr);
    const auto key = [editWidget](int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
        QApplication::sendEvent(editWidget, &press);
    };
    key(Qt::Key_G, Qt::ControlModifier, QStringLiteral("\x07"));
    EXPECT_EQ(frame.goTo, 1);
    EXPECT_EQ(edit.text(), "");
    // A key of no accelerator reaches the edit.
    key(Qt::Key_G, Qt::NoModifier, QStringLiteral("g"));
    EXPECT_EQ(edit.text(), "g");
    // Copy is disabled by the catch-all: the key is taken, nothing runs.
    int copies = 0;
    frame.onCommand(kCopy, [&copies] { ++copies; });
    key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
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

    frame.updateBars();
    EXPECT_FALSE(bundleBar->control(kProps).isEnabled());
    EXPECT_FALSE(bundleBar->control(kSaveAs).isChecked());
    bundleBar->hasBundle = true;
    sorted = true;
    frame.updateBars();
    EXPECT_TRUE(bundleBar->control(kProps).isEnabled());
    EXPECT_TRUE(bundleBar->control(kSaveAs).isChecked());
    EXPECT_TRUE(bundleBar->control(kProps).beginsGroup());
    EXPECT_EQ(bundleBar->control(kProps).tooltip(), "Bundle Properties");

    frame.showCommandPrompt(kProps);
    EXPECT_EQ(status->shownText(0), "Shows the bundle's properties");
    frame.clearCommandPrompt();
    EXPECT_EQ(status->shownText(0), "");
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
