/*
 * Tests three small pieces of the kit by what they let a caller see. A subclass records the steps
 * the wheel code asks for, a TestDriver answers the replace dialog from inside its modal loop, and
 * the same driver collects the message boxes that the load helpers show before they throw.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "shell/kit/ConfirmFileReplaceDialog.h"
#include "shell/kit/KvoMouseWheel.h"
#include "shell/kit/LoadHelpers.h"

namespace ui = plat::ui;

namespace {

class RecordingWheel : public CKvoMouseWheel {
public:
    std::vector<int> steps;  // the third argument of each step

protected:
    void ScrollStep(long first, int reserved, int backward, int unused) override {
        EXPECT_EQ(first, 42);
        EXPECT_EQ(reserved, 0);
        EXPECT_EQ(unused, 0);
        steps.push_back(backward);
    }
};

// The signed delta travels in bits 16 to 31: -60 becomes 0xFFC4 and then 0xFFC40000. The cast to
// 16 bits keeps the sign from spreading into the bits above.
unsigned long wheelParam(int delta) {
    return static_cast<unsigned long>(static_cast<std::uint16_t>(delta)) << 16;
}

}  // namespace

// A step is due for each 60 of delta. In the third case 40 gives nothing, the second 40 makes 80,
// and that is one step.
TEST(KvoMouseWheel, OneNotchScrollsTwoStepsAndRemaindersCarryOver) {
    const struct {
        std::vector<int> deltas;
        std::vector<int> steps;
    } cases[] = {
        {{120}, {0, 0}},
        {{-60}, {1}},
        {{40, 40}, {0}},
        {{-120, 30}, {1, 1}},
    };
    for (const auto& c : cases) {
        RecordingWheel wheel;
        for (int delta : c.deltas) wheel.HandleMouseWheel(42, wheelParam(delta), 0);
        EXPECT_EQ(wheel.steps, c.steps);
    }
}

TEST(ConfirmFileReplace, ShowsTheFileNameAndEndsWithTheChosenAnswer) {
    ui::ensureApplication();
    const struct {
        bool last;
        // With the button disabled the click does not end the dialog, so the handler's -1 becomes
        // the result.
        int button;
        int expected;
    } cases[] = {{false, 2020, 2020}, {true, 2020, -1}, {true, 7, 7}, {false, 6, 6}, {false, 2, 2}};
    for (const auto& c : cases) {
        ui::TestDriver driver;
        driver.onNextDialog([&](ui::Dialog& d) {
            EXPECT_EQ(d.text(), "Confirm File Replace");
            EXPECT_EQ(d.itemText(7003), "clip 1.wmv");
            EXPECT_EQ(d.control(2020).isEnabled(), !c.last);
            d.control(c.button).click();  // a disabled button does nothing
            return -1;
        });
        CConfirmFileReplaceDialog dlg("ignored", "/home/user/Videos/clip 1.wmv", c.last, nullptr);
        EXPECT_EQ(dlg.doModal(), c.expected);
    }
}

TEST(LoadHelpers, MissingLibraryOrFunctionShowsWhyAndThrows) {
    ui::ensureApplication();
    ui::TestDriver driver;
    EXPECT_THROW(LoadLibraryOrThrow("/nonexistent/wmvcore.dll"), int);
    void* self = LoadLibraryOrThrow(nullptr);  // the program itself
    EXPECT_THROW(GetProcAddressOrThrow(self, "WMCreateProfileManager"), int);
    ASSERT_EQ(driver.messageBoxes().size(), 2u);
    // A find from the end limited to position 0 is a prefix test.
    EXPECT_EQ(driver.messageBoxes()[0].text.rfind("Failed to load /nonexistent/wmvcore.dll\n", 0), 0u);
    // The prefix is 40 characters long, newline included, so at least six more must follow it.
    EXPECT_GT(driver.messageBoxes()[0].text.size(), 45u);  // the system's reason follows
    EXPECT_EQ(
        driver.messageBoxes()[1].text.rfind("Failed to import DLL function WMCreateProfileManager\n", 0), 0u);
}
