/*
 * Checks how the target folders are derived and what a Context records, answers and refuses. The
 * tests use real Context objects, with observers that append to a local list so that the order of
 * events can be compared. The first test sets process environment variables, which userTarget
 * reads when called.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/msi/Context.h"

namespace {

using plat::msi::Context;

TEST(MsiContext, UserTargetFollowsXdgVariablesAndRootTargetIsAStandInHome) {
    ::setenv("HOME", "/h/u", 1);
    ::setenv("XDG_DATA_HOME", "/d", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_DATA_DIRS", "/a:relative::/b", 1);
    const auto user = plat::msi::userTarget();
    EXPECT_EQ(user.dataHome, "/d");
    // XDG_CONFIG_HOME is unset, so this folder is derived from HOME, unlike the data folder above.
    EXPECT_EQ(user.configHome, "/h/u/.config");
    // The relative entry and the empty one between the two colons are dropped.
    EXPECT_EQ(user.dataDirs, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_TRUE(user.activate);

    const auto root = plat::msi::rootTarget("/t/r");
    EXPECT_EQ(root.home, "/t/r");
    EXPECT_EQ(root.dataHome, "/t/r/.local/share");
    EXPECT_EQ(root.configHome, "/t/r/.config");
    EXPECT_TRUE(root.dataDirs.empty());
}

TEST(MsiContext, RecordsWhatIsSetAndRefusesRelativeTargetPaths) {
    Context context(plat::msi::rootTarget("/t"));
    std::vector<std::string> seen;
    // The failure observer is left out and defaults to null.
    context.observe([&](const std::string& line) { seen.push_back("log " + line); },
                    [&](const plat::msi::MessageBox& box) { seen.push_back("box " + box.text); });
    EXPECT_EQ(context.property("X"), "");
    context.setProperty("X", "1");
    context.setProperty("X", "2");
    EXPECT_EQ(context.property("X"), "2");
    // Both sets of the one name are listed, though the property holds just the last value.
    EXPECT_EQ(context.propertiesSet().size(), 2u);

    EXPECT_EQ(context.setTargetPath("F", "rel/dir"), plat::msi::kBadPathname);
    EXPECT_EQ(context.setTargetPath("F", "/abs/dir"), plat::msi::kSuccess);
    // An assertion that ends the test, since the next line indexes the first element. The size of
    // 1 also shows that the relative path left no record.
    ASSERT_EQ(context.targetPathsSet().size(), 1u);
    EXPECT_EQ(context.targetPathsSet()[0].second, "/abs/dir");

    context.logInfo("a");
    // The default button answers: OK, OK/Cancel, Abort/Retry/Ignore, Yes/No/Cancel, Yes/No.
    const struct {
        unsigned flags;
        // The entry 4 | 16 adds an icon to Yes/No and must still answer 6, as only the low four
        // bits choose the button.
        int answer;
    } boxes[] = {{0, 1}, {1, 1}, {2, 3}, {3, 6}, {4 | 16, 6}, {5, 4}};
    for (const auto& b : boxes) EXPECT_EQ(context.messageBox("t", "c", b.flags), b.answer) << b.flags;
    EXPECT_EQ(context.log(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(context.boxes().size(), 6u);
    EXPECT_EQ(seen.front(), "log a");
    EXPECT_EQ(seen.back(), "box t");
}

TEST(MsiContext, ComponentsAreLocalOnlyWhenKnown) {
    Context context;
    // A marker value, to show that a failed lookup does not write to the path.
    std::string path = "unchanged";
    EXPECT_EQ(context.componentPath("{P}", "{C}", path), plat::msi::InstallState::Unknown);
    EXPECT_EQ(path, "unchanged");
    context.addComponent("{C}", "/opt/old/scripts/main.js");
    EXPECT_EQ(context.componentPath("{P}", "{C}", path), plat::msi::InstallState::Local);
    EXPECT_EQ(path, "/opt/old/scripts/main.js");
}

}  // namespace
