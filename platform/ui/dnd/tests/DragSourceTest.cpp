/*
 * Follows a drag from the mouse press to the returned effect, with a driver answering in place of
 * the desktop. The first test steers DragView by simulated input, then inspects both the request
 * the driver recorded and the effect the view got back. The second calls doDragDrop directly with
 * a table of queued answers, and then with an empty source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clip/Clipboard.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/dnd/DragSource.h"
#include "platform/ui/window/InputDriver.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;
using namespace ui::dropeffect;

namespace {

// A view that drags its selection out as a picture, rich text and text when the mouse moves
// with the button held inside it, and keeps the effect the drop gave.
class DragView : public ui::Window {
public:
    std::vector<unsigned> effects;
    int captureLost = 0;
    gfx::Image picture{20, 10};
    unsigned rtf = plat::clip::registerFormat("Rich Text Format");

protected:
    void onMouseDown(ui::MouseButton, gfx::Point, unsigned) override {
        // The view takes the capture so that the drag has one to take away, which onCaptureLost
        // counts.
        setCapture();
        m_armed = true;
    }
    void onMouseMove(gfx::Point, unsigned) override {
        if (!m_armed) return;
        // Disarmed before the drag starts, so that a further mouse move cannot start a second one.
        m_armed = false;
        ui::DataSource source;
        // Given as kBitmap on purpose: the test reads the picture back under kDib.
        source.setData(plat::clip::kBitmap, picture.toPackedDib());
        source.setData(rtf, "{\\rtf1\\ansi selection}");
        source.setText("selection");
        effects.push_back(source.doDragDrop(*this, kCopy | kMove | kLink));
    }
    void onCaptureLost() override { ++captureLost; }

private:
    bool m_armed = false;
};

class DragSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
};

TEST_F(DragSourceTest, DriverSeesTheFormatsAndEffectsAndItsAnswerReachesTheSource) {
    DragView view;
    ASSERT_TRUE(view.create(ui::WindowKind::TopLevel, {100, 100, 300, 300}, "View"));
    view.show();
    {
        // The inner scope ends the DC before the view packs the picture. Columns 0 to 9 end up red
        // and 10 to 19 blue, which the pixel checks at x 2 and 15 tell apart.
        gfx::DC dc(view.picture);
        dc.fillRect({0, 0, 20, 10}, gfx::rgb(255, 0, 0));
        dc.fillRect({10, 0, 20, 10}, gfx::rgb(0, 0, 255));
    }
    // The driver has to be in place before the mouse moves, or the view would enter the blocking
    // QDrag::exec.
    ui::DragDriver drags;
    drags.answerNextDrag(kMove);
    ui::InputDriver input;
    input.press(view, {20, 20});
    input.moveTo(view, {40, 40});
    input.release(view, {40, 40});

    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(drags.drags().size(), 1u);
    const ui::DragRequest& drag = drags.drags()[0];
    EXPECT_EQ(drag.source, &view);
    EXPECT_EQ(drag.allowedEffects, kCopy | kMove | kLink);
    // The picture once, as the DIB; the rich text under its registered format; the text.
    ASSERT_EQ(drag.data.size(), 3u);
    EXPECT_EQ(drag.data.at(view.rtf), "{\\rtf1\\ansi selection}");
    EXPECT_EQ(drag.data.at(plat::clip::kText), "selection");
    const gfx::Image dib = gfx::Image::fromPackedDib(drag.data.at(plat::clip::kDib));
    EXPECT_EQ(dib.pixel(2, 5), gfx::rgb(255, 0, 0));
    EXPECT_EQ(dib.pixel(15, 5), gfx::rgb(0, 0, 255));
    EXPECT_EQ(view.effects, (std::vector<unsigned>{kMove}));
    // The drag took the mouse from the view.
    EXPECT_EQ(view.captureLost, 1);
    EXPECT_FALSE(view.hasCapture());
}

TEST_F(DragSourceTest, AnswersOutsideTheAllowedEffectsGiveNone) {
    ui::Window window;
    ASSERT_TRUE(window.create(ui::WindowKind::TopLevel, {0, 0, 100, 100}));
    struct Case {
        std::vector<unsigned> answers;  // queued; none: the drag let go over no target
        unsigned allowed;
        unsigned expected;
    };
    // The third case queues kLink (4) against an allowed 3, which share no bit. The fourth queues
    // 3, refused because it is two effects at once although both are allowed.
    const Case cases[] = {
        {{kCopy}, kCopy | kMove | kLink, kCopy},
        {{kLink}, kCopy | kMove | kLink, kLink},
        {{kLink}, kCopy | kMove, kNone},
        {{kCopy | kMove}, kCopy | kMove, kNone},
        {{}, kCopy, kNone},
    };
    for (const Case& c : cases) {
        // A new driver for each case keeps answers and records from carrying over to the next.
        ui::DragDriver drags;
        for (const unsigned a : c.answers) drags.answerNextDrag(a);
        ui::DataSource source;
        source.setText("x");
        EXPECT_EQ(source.doDragDrop(window, c.allowed), c.expected) << c.allowed;
        EXPECT_EQ(drags.drags().size(), 1u);
    }
    // Nothing to drag starts no drag.
    ui::DragDriver drags;
    // With an answer queued, kNone can only mean that the empty source was turned away before
    // reaching the driver.
    drags.answerNextDrag(kCopy);
    EXPECT_EQ(ui::DataSource().doDragDrop(window, kCopy), kNone);
    EXPECT_TRUE(drags.drags().empty());
}

}  // namespace
