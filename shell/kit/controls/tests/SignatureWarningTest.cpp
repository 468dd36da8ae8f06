/*
 * Runs the signature warning dialog and the image boxes in real windows and checks their texts,
 * pixels and effects. The dialog test is modal, so its checks sit in a callback handed to the test
 * driver before doModal, and the click on button 1 inside that callback is what ends the run. The
 * image-box test first tries ids that cannot load, then registers a bitmap and samples the painted
 * result. Both work on process-wide state: the desktop opener and the bitmap resources.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/controls/HyperLink.h"
#include "shell/kit/controls/ImageBoxes.h"
#include "shell/kit/controls/SignatureWarningDlg.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

TEST(SignatureWarningDlg, ShowsItsPictureTextsAndALinkToTheSignaturesPage) {
    ui::ensureApplication();
    std::vector<std::string> opened;
    // The lambda holds a reference to the local vector, so the empty opener set at the end has to
    // replace it before the vector goes away.
    SetDesktopOpener([&](const std::string& url) {
        opened.push_back(url);
        return 0ul;
    });
    ui::TestDriver driver;
    driver.onNextDialog([&](ui::Dialog& d) {
        EXPECT_EQ(d.text(), "Warning");
        EXPECT_EQ(d.itemText(9173), "Ask your court reporter first.");
        // Compares just the first 21 characters, the exact length of the expected phrase, so the
        // text after it may change.
        EXPECT_EQ(d.itemText(9174).substr(0, 21), "the transcript has no");
        auto& warning = static_cast<CSignatureWarningDlg&>(d);
        EXPECT_EQ(warning.Link().GetUnderline(), CHyperLink::kUnderlineAlways);
        EXPECT_EQ(warning.Link().text(), "here.");
        // The picture through its mask: yellow inside the disc, the dialog's face at the corner.
        d.repaintNow();
        const gfx::Image shot = d.grab();
        const gfx::Rect box = d.control(CSignatureWarningDlg::kPicture).rect();
        EXPECT_EQ(shot.pixel(box.left + 8, box.top + 16), gfx::rgb(250, 200, 0));
        EXPECT_EQ(shot.pixel(box.left + 16, box.top + 10), gfx::rgb(40, 40, 40));  // the bar of the sign
        EXPECT_NE(shot.pixel(box.left, box.top), gfx::rgb(0, 0, 0));
        ui::InputDriver input;
        // The link is clicked while the dialog is still open; button 1 then ends the run with the
        // 1 that doModal is expected to return.
        input.click(warning.Link(), {1, 1});
        d.control(1).click();
        return -1;
    });
    CSignatureWarningDlg dialog(nullptr);
    // Entry 1 is the text expected in item 9173, and it has to be set before the dialog opens.
    dialog.m_strReplacement[1] = "Ask your court reporter first.";
    EXPECT_EQ(dialog.doModal(), 1);
    EXPECT_EQ(opened, std::vector<std::string>{CSignatureWarningDlg::LinkAddress()});
    EXPECT_EQ(CSignatureWarningDlg::LinkAddress(), "https://www.tessaly.example/signatures");
    SetDesktopOpener({});
}

TEST(ImageBoxes, TheSealLoadsOnceAndAMissingBitmapPaintsNothing) {
    ui::ensureApplication();
    ui::Window host;
    ASSERT_TRUE(host.create(ui::WindowKind::TopLevel, gfx::Rect{0, 0, 200, 200}, "Seal"));
    CImageBox none(&host, 0, gfx::rgb(255, 255, 255));
    EXPECT_FALSE(none.Load(10, 10));
    CImageBox absent(&host, 9999, gfx::rgb(255, 255, 255));
    EXPECT_FALSE(absent.Load(10, 10));

    // A seal of the test's own: red with a white (transparent) left half.
    gfx::Image seal(50, 50);
    seal.fill(gfx::rgb(200, 0, 0));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 25; ++x) seal.setPixel(x, y, gfx::rgb(255, 255, 255));
    ui::res::addBitmap(CSealImageBox::kSealBitmap, seal);
    CSealImageBox box(&host);
    ASSERT_TRUE(box.create(ui::WindowKind::Child, gfx::Rect{10, 10, 110, 110}));
    box.show();
    host.show();
    box.repaintNow();
    // The test has not called Load on this box, so the bitmap came in on the way to the first
    // paint; asking again answers false.
    EXPECT_TRUE(box.IsLoaded());
    EXPECT_FALSE(box.Load());
    const gfx::Image shot = box.grab();
    // The 50-pixel seal is stretched over the box, so x 75 falls in its red right half and x 25 in
    // its white left half, which must not come out white.
    EXPECT_EQ(shot.pixel(75, 50), gfx::rgb(200, 0, 0));  // scaled to the window
    EXPECT_NE(shot.pixel(25, 50), gfx::rgb(255, 255, 255));
}
