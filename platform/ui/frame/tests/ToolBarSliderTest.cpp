/*
 * Checks sliders placed on a tool bar: how the row's width is shared among the controls, and which
 * moves reach the owner window. The fixture creates the owner, then a bar on it; each test adds
 * controls, sizes the bar with moveWindow and calls layout before it reads a rectangle. A user's
 * input is imitated through the Qt slider behind a control, and the owner's counters record the
 * notifications that come back.
 */
#include <gtest/gtest.h>

#include <QSlider>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/frame/ToolBar.h"

namespace ui = plat::ui;

namespace {

constexpr int kVolume = 33032;
constexpr int kPosition = 33033;
constexpr int kPlay = 32940;
constexpr int kClose = 32945;

// A window that owns a bar and counts the sliders' notifications.
class Owner : public ui::Window {
public:
    Owner() {
        onNotify(kVolume, ui::notify::kSliderMoved, [this] { ++volumeMoves; });
        onNotify(kPosition, ui::notify::kSliderMoved, [this] { ++positionMoves; });
        onCommand(kPlay, [] {});
        onCommand(kClose, [] {});
    }
    int volumeMoves = 0;
    int positionMoves = 0;
};

// Finds the Qt widget by position, 2 pixels in from the control's left edge and halfway down, so
// the bar must be laid out and shown first. The result is null if no child is there or it is not a
// QSlider.
QSlider* sliderWidget(const ui::ToolControl& control) {
    return qobject_cast<QSlider*>(
        ui::widgetOf(control.bar())
            ->childAt(control.rect().left + 2, control.rect().top + control.rect().height() / 2));
}

class ToolBarSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        ASSERT_TRUE(m_owner.create(ui::WindowKind::TopLevel, {0, 0, 400, 100}, "Video"));
        m_bar = std::make_unique<ui::ToolBar>(&m_owner);
        ASSERT_TRUE(m_bar->createBar(200));
        m_bar->setOwner(&m_owner);
        m_owner.show();
        m_bar->show();
    }
    // Declared before the bar so that it is destroyed after it: the bar holds a pointer to this
    // window.
    Owner m_owner;
    std::unique_ptr<ui::ToolBar> m_bar;
};

TEST_F(ToolBarSliderTest, FixedAndStretchedSlidersTakeTheirWidths) {
    const ui::ToolControl play = m_bar->addButton(kPlay);
    const ui::ToolControl volume = m_bar->addSlider(kVolume, 80, true);
    const ui::ToolControl position = m_bar->addSlider(kPosition, 0, true);
    ui::ToolControl close = m_bar->addButton(kClose);
    close.setRightAligned(true);
    m_bar->moveWindow({0, 0, 400, m_bar->heightForWidth(400)});
    m_bar->layout();

    EXPECT_EQ(volume.type(), ui::ToolControlType::Slider);
    EXPECT_EQ(volume.rect().width(), 80);
    EXPECT_GT(volume.rect().left, play.rect().right);
    // The stretched one fills the row up to the control at the right, on the same row.
    EXPECT_GT(position.rect().left, volume.rect().right);
    EXPECT_EQ(position.rect().right, close.rect().left);
    EXPECT_EQ(position.rect().top, close.rect().top);
    const int before = position.rect().width();
    m_bar->moveWindow({0, 0, 600, m_bar->heightForWidth(600)});
    m_bar->layout();
    // The bar grew from 400 to 600, and all 200 extra pixels must go to the slider added with
    // width 0; the one added with 80 keeps its width.
    EXPECT_EQ(position.rect().width(), before + 200);
    EXPECT_EQ(volume.rect().width(), 80);
    ASSERT_NE(sliderWidget(position), nullptr);
    EXPECT_EQ(sliderWidget(position)->width(), position.rect().width());
}

TEST_F(ToolBarSliderTest, OnlyTheUsersMovesAreTold) {
    ui::ToolControl volume = m_bar->addSlider(kVolume, 80);
    ui::ToolControl position = m_bar->addSlider(kPosition, 0);
    m_bar->moveWindow({0, 0, 400, m_bar->heightForWidth(400)});
    m_bar->layout();
    volume.setRange(0, 100);
    volume.setPos(40);
    position.setRange(0, 5000);
    position.setPos(7000);  // kept inside the range
    EXPECT_EQ(volume.pos(), 40);
    EXPECT_EQ(position.pos(), 5000);
    EXPECT_EQ(volume.rangeMin(), 0);
    EXPECT_EQ(volume.rangeMax(), 100);
    EXPECT_EQ(m_owner.volumeMoves, 0);

    QSlider* slider = sliderWidget(volume);
    ASSERT_NE(slider, nullptr);
    // Unlike setPos above, triggerAction acts as a key press or groove click would, so each of the
    // two calls must notify once. The expected position uses the widget's own steps: steps of 1
    // and 10, for example, would give 40 + 1 - 10 = 31.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(m_owner.volumeMoves, 2);
    EXPECT_EQ(m_owner.positionMoves, 0);
    EXPECT_EQ(volume.pos(), 40 + slider->singleStep() - slider->pageStep());

    // Buttons have no range or position.
    ui::ToolControl button = m_bar->addButton(kPlay);
    button.setPos(3);
    EXPECT_EQ(button.pos(), 0);
}

}  // namespace
