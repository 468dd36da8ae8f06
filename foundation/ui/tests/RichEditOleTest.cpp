/*
 * Exercises a rich edit's object support on a real dialog: storages for inserted pictures, the
 * Cut, Copy and Paste menu, and the failed state on an unsuitable control. The fixture creates the
 * dialog with a rich edit (1200) and a plain edit (1201), and each test attaches a
 * CRichEditOleObjectMgr to one of them.
 */
#include <gtest/gtest.h>

#include "foundation/ui/RichEditOleObjectMgr.h"
#include "platform/clip/Clipboard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

class RichEditOleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        ui::DialogTemplate t;
        t.width = 200;
        t.height = 100;
        t.controls = {
            {1200, ui::ControlKind::RichEdit, "", 5, 5, 190, 60, 0},
            {1201, ui::ControlKind::Edit, "", 5, 70, 190, 12, 0},
        };
        dialog = std::make_unique<ui::Dialog>(t, nullptr);
        // A fatal failure here makes GoogleTest skip the test body, so no test uses controls of an
        // uncreated dialog.
        ASSERT_TRUE(dialog->createModeless());
    }
    std::unique_ptr<ui::Dialog> dialog;
};

}  // namespace

TEST_F(RichEditOleTest, EmbeddedObjectsGetNumberedStoragesBesideTheText) {
    CRichEditOleObjectMgr manager(dialog->control(1200));
    EXPECT_FALSE(manager.IsFailed());
    ASSERT_NE(manager.GetRichEditOle(), nullptr);
    ui::RichEdit edit(dialog->control(1200));
    edit.setText("cover ");
    edit.setSel(-1, -1);
    gfx::Image picture(6, 6);
    picture.fill(gfx::rgb(10, 20, 30));
    ASSERT_TRUE(edit.insertImage(picture));
    ASSERT_TRUE(edit.insertImage(picture));
    EXPECT_EQ(manager.GetRichEditOle()->objectCount(), 2);
    const auto root = manager.GetRootStorage();
    ASSERT_NE(root->child("REOBJ1"), nullptr);
    ASSERT_NE(root->child("REOBJ2"), nullptr);
    // A PNG file starts with a non-ASCII byte followed by the letters PNG, hence the comparison
    // from offset 1.
    EXPECT_EQ(root->child("REOBJ1")->data.substr(1, 3), "PNG");
}

TEST_F(RichEditOleTest, ContextMenuGreysCutAndCopyForAnEmptySelection) {
    CRichEditOleObjectMgr manager(dialog->control(1200));
    ui::RichEdit edit(dialog->control(1200));
    edit.setText("hello world");
    edit.setSel(0, 0);
    const ui::Menu empty = edit.contextMenu();
    ASSERT_EQ(empty.items.size(), 4u);
    EXPECT_TRUE(empty.items[0].separator);
    EXPECT_EQ(empty.items[1].id, ui::kRichEditCut);
    EXPECT_TRUE(empty.items[1].grayed);
    EXPECT_TRUE(empty.items[2].grayed);
    EXPECT_EQ(empty.items[3].text, "Paste");

    edit.setSel(0, 5);
    EXPECT_FALSE(edit.contextMenu().items[2].grayed);
    edit.runMenuCommand(ui::kRichEditCopy);
    EXPECT_EQ(plat::clip::provider().text(), "hello");
    // Selected again so that Cut takes characters 0 to 4 whatever Copy did to the selection; the
    // space at index 5 stays.
    edit.setSel(0, 5);
    edit.runMenuCommand(ui::kRichEditCut);
    EXPECT_EQ(edit.text(), " world");
}

TEST_F(RichEditOleTest, ControlWithoutObjectInterfaceLeavesTheManagerFailed) {
    CRichEditOleObjectMgr manager(dialog->control(1201));  // a plain edit control
    EXPECT_TRUE(manager.IsFailed());
    EXPECT_EQ(manager.GetRichEditOle(), nullptr);
    EXPECT_TRUE(dialog->isCreated());  // the dialog goes on

    // Reference counted, so the test never deletes it by hand. The count starts at 1, the refused
    // query adds nothing and the granted one makes it 2, so the two releases return 1 and 0.
    auto* callback = new CRichEditOleCallback(ui::Control());  // no window at all
    EXPECT_TRUE(callback->IsFailed());
    void* out = nullptr;
    EXPECT_EQ(callback->QueryInterface(CRichEditOleCallback::Interface::Other, &out),
              CRichEditOleCallback::kNoInterface);
    EXPECT_EQ(callback->GetLastError(), 2u);
    EXPECT_EQ(callback->QueryInterface(CRichEditOleCallback::Interface::Unknown, &out),
              CRichEditOleCallback::kOk);
    EXPECT_EQ(callback->Release(), 1u);
    EXPECT_EQ(callback->Release(), 0u);  // deleted here
}
