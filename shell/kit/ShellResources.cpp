/*
 * Builds the templates of the shell's shared dialogs and the frames of the long-process animation
 * in code, and hands them to the window layer under the ids from the header. Each builder returns
 * a finished value and shares no state with the others. RegisterShellResources is the entry point
 * and runs them together, once. It has to run before one of these ids is used to open a dialog.
 */
#include "shell/kit/ShellResources.h"

#include "platform/gfx/DC.h"
#include "platform/ui/Resources.h"

namespace {

using plat::ui::ControlKind;
using plat::ui::ControlRow;
using plat::ui::DialogTemplate;
namespace style = plat::ui::style;
namespace gfx = plat::gfx;

DialogTemplate longProcessDialog() {
    DialogTemplate t;
    t.width = 195;
    t.height = 81;
    t.titleBar = false;
    t.controls = {
        {6998, ControlKind::Animation, "Animate1", 7, 7, 181, 30,
         style::kAnimateCenter | style::kAnimateTransparent},
        {6997, ControlKind::Static, "Static", 7, 42, 181, 8, style::kStaticCenter},
        {2, ControlKind::Button, "Cancel", 72, 60, 50, 14, 0},
    };
    return t;
}

// With Cancel the dialog holds one button; without it, no controls at all. Both variants start
// hidden, so the code that creates one has to show it.
DialogTemplate progressDialog(bool withCancel) {
    DialogTemplate t;
    t.caption = "Progress";
    t.width = 188;
    t.height = withCancel ? 42 : 44;
    t.visible = false;
    if (withCancel) t.controls = {{2, ControlKind::Button, "Cancel", 69, 25, 50, 14, 0}};
    return t;
}

// The control 7003 starts empty as the place for the file name; its no-prefix style makes an "&"
// in a name show as itself instead of underlining the next letter.
DialogTemplate confirmFileReplaceDialog() {
    DialogTemplate t;
    t.caption = "Confirm File Replace";
    t.width = 254;
    t.height = 102;
    t.controls = {
        {-1, ControlKind::Static, "This folder already contains a file named", 7, 7, 240, 8, 0},
        {7003, ControlKind::Static, "", 7, 20, 240, 8, style::kStaticNoPrefix},
        {-1, ControlKind::Static, "Would you like to replace the existing file?", 7, 38, 240, 8, 0},
        {6, ControlKind::Button, "&Yes", 7, 81, 50, 14, style::kDefaultButton},
        {2020, ControlKind::Button, "Yes to &All", 67, 81, 50, 14, style::kDefaultButton},
        {7, ControlKind::Button, "&No", 127, 81, 50, 14, style::kDefaultButton},
        {2, ControlKind::Button, "Cancel", 197, 81, 50, 14, 0},
    };
    return t;
}

// Sheets of paper moving from one folder to another, drawn once at start-up.
plat::ui::res::AnimationFrames longProcessAnimation() {
    constexpr int kWidth = 272;
    constexpr int kHeight = 45;
    constexpr int kFrames = 12;
    plat::ui::res::AnimationFrames animation;
    animation.frameMs = 80;
    for (int i = 0; i < kFrames; ++i) {
        gfx::Image frame(kWidth, kHeight);
        gfx::DC dc(frame);
        const gfx::Color folder = gfx::rgb(230, 190, 80);
        dc.fillRect(gfx::Rect{8, 12, 56, 44}, folder);
        dc.fillRect(gfx::Rect{kWidth - 56, 12, kWidth - 8, 44}, folder);
        // Multiplying before dividing keeps the rounding below one pixel: x starts at 40, is 55 in
        // frame 1 and ends exactly at 212 in frame 11.
        const int x = 40 + i * (kWidth - 100) / (kFrames - 1);
        // A parabola that is 0 in the first and last frame and peaks at 15 in frames 5 and 6.
        const int lift = (i * (kFrames - 1 - i)) / 2;
        dc.fillRect(gfx::Rect{x, 14 - lift, x + 20, 40 - lift}, gfx::rgb(255, 255, 255));
        dc.frameRect(gfx::Rect{x, 14 - lift, x + 20, 40 - lift}, gfx::rgb(96, 96, 96));
        animation.frames.push_back(frame);
    }
    return animation;
}

}  // namespace

void RegisterShellResources() {
    static const bool registered = [] {
        plat::ui::res::addDialog(IDD_LONG_PROCESS, longProcessDialog());
        plat::ui::res::addDialog(IDD_PROGRESS_CANCEL, progressDialog(true));
        plat::ui::res::addDialog(IDD_PROGRESS, progressDialog(false));
        plat::ui::res::addDialog(IDD_CONFIRM_FILE_REPLACE, confirmFileReplaceDialog());
        plat::ui::res::addAnimation(IDR_LONG_PROCESS_AVI, longProcessAnimation());
        return true;
    }();
    (void)registered;
}
