#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "video/mediaclips/CreateClipDialog.h"

namespace {

TEST(CreateClipDialogTest, TitleNamesTheRangeAndTheWholeDescriptionIsSelected) {
    plat::ui::ensureApplication();
    struct Case {
        CTranscriptRange range;
        bool create;
        const char* title;
    } cases[] = {
        {CTranscriptRange(CTranscriptPoint(12, 3, 0), CTranscriptPoint(14, 25, 0)), true,
         "Create Video Clip: 12:3 - 14:25"},
        {CTranscriptRange(), false, "Edit Video Clip: [Multiple Clips]"},
    };
    for (const Case& c : cases) {
        CCreateClipDialog dialog(nullptr);
        dialog.SetClip(c.range, "New video clip", c.create);
        plat::ui::TestDriver driver;
        driver.onNextDialog([&](plat::ui::Dialog& shown) {
            EXPECT_EQ(shown.text(), c.title);
            EXPECT_EQ(shown.itemText(CCreateClipDialog::IDC_DESCRIPTION), "New video clip");
            EXPECT_EQ(shown.item<plat::ui::Edit>(CCreateClipDialog::IDC_DESCRIPTION).getSel(),
                      (std::pair<int, int>{0, 14}));
            shown.setItemText(CCreateClipDialog::IDC_DESCRIPTION, "Witness on the tape");
            shown.routeCommand(plat::ui::IDOK);
            return plat::ui::IDOK;
        });
        EXPECT_EQ(dialog.doModal(), plat::ui::IDOK);
        EXPECT_EQ(dialog.GetDescription(), "Witness on the tape");
    }

    // Cancel keeps the description given.
    CCreateClipDialog dialog(nullptr);
    dialog.SetClip(CTranscriptRange(), "old", false);
    plat::ui::TestDriver driver;
    driver.onNextDialog([](plat::ui::Dialog& shown) {
        shown.setItemText(CCreateClipDialog::IDC_DESCRIPTION, "changed");
        shown.routeCommand(plat::ui::IDCANCEL);
        return plat::ui::IDCANCEL;
    });
    EXPECT_EQ(dialog.doModal(), plat::ui::IDCANCEL);
    EXPECT_EQ(dialog.GetDescription(), "old");
}

}  // namespace
