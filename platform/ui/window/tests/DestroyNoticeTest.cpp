/*
 * Checks that a window gets its destruction notice exactly once, while its text and created state
 * can still be read, whether destroy() is called directly or only by the destructor. The notices
 * go to a vector the test owns, so they can be checked after the window is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Logs its destruction notice with what the window still answers at that moment.
class Noticing : public ui::Window {
public:
    Noticing(ui::Window* parent, std::vector<std::string>* log) : ui::Window(parent), m_log(log) {}
    // Must be called here: once this destructor has finished, a virtual call from the base
    // destructor would no longer reach onDestroy() below.
    ~Noticing() override { destroy(); }

protected:
    void onDestroy() override { m_log->push_back(text() + (isCreated() ? " alive" : " gone")); }

private:
    std::vector<std::string>* m_log;
};

}  // namespace

TEST(DestroyNotice, HeardOnceWhileTheWindowStillExists) {
    ui::ensureApplication();
    ui::Window top;
    ASSERT_TRUE(top.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 200, 100}, "top"));
    std::vector<std::string> log;
    {
        Noticing child(&top, &log);
        ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{0, 0, 50, 50}, "first"));
        child.destroy();
        child.destroy();
        EXPECT_EQ(log, (std::vector<std::string>{"first alive"}));
    }
    EXPECT_EQ(log.size(), 1u);  // deleted after its window went: no second notice

    {
        Noticing child(&top, &log);
        ASSERT_TRUE(child.create(ui::WindowKind::Child, gfx::Rect{0, 0, 50, 50}, "second"));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"first alive", "second alive"}));
}
