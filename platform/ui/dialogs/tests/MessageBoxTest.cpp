#include <gtest/gtest.h>

#include <vector>

#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace ui = plat::ui;
namespace mb = plat::msgbox;

// A test program is unattended: a box that the window layer would show on the screen, with no
// modal driver to take it, is answered at once with its default button and recorded; a driver
// still gets every box.
TEST(UnattendedMessageBox, TheDefaultButtonAnswersAndTheBoxIsRecorded) {
    ui::ensureApplication();
    ASSERT_TRUE(mb::isUnattended());
    mb::takeUnattendedBoxes();
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {
        {mb::MB_OK, mb::IDOK},
        {mb::MB_YESNO | ui::MB_DEFBUTTON2, mb::IDNO},
        {mb::MB_YESNOCANCEL | ui::MB_DEFBUTTON3 | mb::MB_ICONWARNING, mb::IDCANCEL},
        {mb::MB_RETRYCANCEL, mb::IDRETRY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::messageBox("Logging failed", "Folvia", c.flags), c.answer) << c.flags;
    const std::vector<mb::UnattendedBox> boxes = mb::takeUnattendedBoxes();
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, "Logging failed");
        EXPECT_EQ(boxes[i].caption, "Folvia");
        EXPECT_EQ(boxes[i].flags, cases[i].flags);
        EXPECT_EQ(boxes[i].answer, cases[i].answer);
    }

    ui::TestDriver driver;
    driver.answerNextMessageBox(mb::IDYES);
    EXPECT_EQ(ui::messageBox("Asked", "", mb::MB_YESNO | ui::MB_DEFBUTTON2), mb::IDYES);
    EXPECT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_TRUE(mb::takeUnattendedBoxes().empty());
}
