/*
 * Checks the helpers that split parameter lists, write log lines and read installer properties.
 * Logging and property reads work on a handle shared by the whole process. Tests that use a
 * context therefore set the handle to it and reset it to null before the local context is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "installer/CustomAction.h"
#include "installer/tests/InstallerTestSupport.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

TEST(CustomAction, SplitsParameterListsOnRunsOfQuestionMarks) {
    const struct {
        const char* list;
        std::vector<std::string> items;
    } cases[] = {
        {"a??b?", {"a", "b"}}, {"??", {}}, {"a?b", {"a", "b"}}, {"?a?b?c?d", {"a", "b", "c", "d"}}, {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitParameters(c.list), c.items) << c.list;
}

TEST(CustomAction, CutsAFormattedLineTo1023Characters) {
    auto context = installertest::makeContext(testsupport::makeTempDir("home"));
    SetInstallHandle(&context);
    const std::string text(2000, 'x');
    // The formatted text has 2001 characters, so the cut drops the closing "!" along with 977 of
    // the x's.
    LogInstallMessageF("%s!", text.c_str());
    SetInstallHandle(nullptr);
    ASSERT_EQ(context.log().size(), 1u);
    EXPECT_EQ(context.log()[0], std::string(1023, 'x'));
}

TEST(CustomAction, LogsWithoutAnInstallHandleToStderrOncePerMessage) {
    SetInstallHandle(nullptr);
    testing::internal::CaptureStderr();
    LogInstallMessage("first");
    LogInstallMessageF("second %d", 2);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Install handle not set in Ravloc.DLL\nfirst\nInstall handle not set in Ravloc.DLL\nsecond 2\n");
}

TEST(CustomAction, AnEmptyPropertyIsLoggedAsAFailedReadWithCodeZero) {
    auto context = installertest::makeContext(testsupport::makeTempDir("home"));
    context.setProperty("Filled", "value");
    SetInstallHandle(&context);
    EXPECT_EQ(GetInstallProperty("Filled"), "value");
    EXPECT_TRUE(context.log().empty());
    EXPECT_EQ(GetInstallProperty("Empty"), "");
    std::string value;
    context.setProperty("Long", std::string(260, 'k'));
    // The limit counts one place more than the text may fill: with 260, a value of 260 characters
    // gives 234 and one of 259 is read whole.
    EXPECT_EQ(GetInstallPropertyLimited("Long", 260, value), 234u);
    context.setProperty("Long", std::string(259, 'k'));
    EXPECT_EQ(GetInstallPropertyLimited("Long", 260, value), 0u);
    EXPECT_EQ(value.size(), 259u);
    SetInstallHandle(nullptr);
    // The single line comes from the empty property; the value that was too long adds none.
    ASSERT_EQ(context.log().size(), 1u);
    EXPECT_EQ(context.log()[0].rfind("TZ_ERROR: DebugCA:", 0), 0u) << context.log()[0];
    EXPECT_EQ(context.log()[0].substr(context.log()[0].size() - 3), ", 0");
}

}  // namespace
