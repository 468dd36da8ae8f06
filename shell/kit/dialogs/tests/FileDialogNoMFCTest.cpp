/*
 * Checks the file dialog wrapper: what its constructor arguments become, and what a run reports as
 * result, path, extension and hook notifications. The fixture's driver takes a handler that acts
 * on the dialog inside the next DoModal, so it must be registered before that call. Values seen
 * during the run are kept in locals and checked after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "shell/kit/dialogs/FileDialogNoMFC.h"
#include "tools/testsupport/TestEnvironment.h"

namespace ui = plat::ui;

namespace {

constexpr unsigned kOptions = 0x80006;

class FileDialogNoMFCTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
    ui::TestDriver driver;
};

TEST_F(FileDialogNoMFCTest, FilterBecomesTheSystemListAndLongNamesAreCut) {
    CFileDialogNoMFC pdf(false, ".pdf", std::string(300, 'n').c_str(), kOptions, "PDF Files (*.pdf)|*.pdf||",
                         nullptr);
    // The length 25 is given because a plain C string would end at the first null: 17 characters,
    // a null, 5 characters and two nulls.
    EXPECT_EQ(pdf.GetFilterList(), std::string("PDF Files (*.pdf)\0*.pdf\0\0", 25));
    EXPECT_EQ(pdf.GetPathName().size(), 259u);
    EXPECT_EQ(pdf.GetFlags(), kOptions);
}

TEST_F(FileDialogNoMFCTest, SaveRunGivesThePathWithTheDefaultExtensionAndCancelGivesTwo) {
    const std::string folder = testsupport::makeTempDir("out").string();
    CFileDialogNoMFC prn(false, ".prn", nullptr, kOptions, "Printer Files (*.prn)|*.prn||", nullptr);
    prn.SetTitle("Print to file");
    std::string typedExt;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& save = static_cast<ui::FileDialog&>(d);
        EXPECT_EQ(save.text(), "Print to file");
        save.typeName(folder + "/Job.draft");
        typedExt = prn.GetFileExt();  // read while the dialog runs
        // This name has no extension, so the accepted path has to take ".prn" from the
        // constructor.
        save.setTypedName(folder + "/Job");
        save.accept();
        return -1;
    });
    ASSERT_EQ(prn.DoModal(), ui::IDOK);
    EXPECT_EQ(typedExt, ".draft");
    EXPECT_EQ(prn.GetPathName(), folder + "/Job.prn");
    // After the run the extension comes without its dot, unlike the ".draft" read while the dialog
    // was open.
    EXPECT_EQ(prn.GetFileExt(), "prn");

    driver.onNextDialog([](ui::Dialog& d) {
        static_cast<ui::FileDialog&>(d).cancel();
        return -1;
    });
    // The same object runs again, so the earlier IDOK must not carry over.
    EXPECT_EQ(prn.DoModal(), ui::IDCANCEL);
}

TEST_F(FileDialogNoMFCTest, OwnerIsDisabledDuringTheRunAndTheHookHearsAndCanKeepItOpen) {
    ui::Window owner;
    ASSERT_TRUE(owner.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 300, 200}, "Owner"));
    const std::string folder = testsupport::makeTempDir("hooked").string();
    CFileDialogNoMFC dialog(false, ".pdf", nullptr, kOptions, "PDF Files (*.pdf)|*.pdf||", &owner);
    std::vector<int> heard;
    // Counts down on kFileNameOK alone, since && stops before the decrement for other
    // notifications. The first accept tests 1 > 0 and is refused, the second tests 0 > 0 and
    // passes.
    int refusals = 1;
    dialog.SetHook([&](int notification) {
        heard.push_back(notification);
        // The first accepted name is refused: the dialog stays open.
        return notification == CFileDialogNoMFC::kFileNameOK && refusals-- > 0 ? 1 : 0;
    });
    // Starts with the value that fails the check, so a handler that never ran is noticed.
    bool ownerEnabledDuringRun = true;
    bool openAfterRefusal = false;
    driver.onNextDialog([&](ui::Dialog& d) {
        ownerEnabledDuringRun = owner.isEnabled();
        auto& save = static_cast<ui::FileDialog&>(d);
        save.typeName(folder + "/First");
        save.accept();
        openAfterRefusal = !d.isEnded();
        save.setTypedName(folder + "/Second");
        save.accept();
        return -1;
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(dialog.GetPathName(), folder + "/Second.pdf");
    EXPECT_EQ(heard, (std::vector<int>{CFileDialogNoMFC::kInitDone, CFileDialogNoMFC::kFileNameOK,
                                       CFileDialogNoMFC::kFileNameOK}));
    EXPECT_EQ(dialog.GetError(), 0u);
}

}  // namespace
