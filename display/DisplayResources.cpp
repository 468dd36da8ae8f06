#include "display/DisplayResources.h"

#include <cmath>

#include "display/TranscriptSaveAsDlg.h"
#include "display/TranscriptUI.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// The margin cursor: an arrow that points up and to the right, towards the line it selects.
ui::res::CursorResource marginCursor() {
    gfx::Image image(32, 32);
    const gfx::Color black = gfx::rgb(0, 0, 0);
    const gfx::Color white = gfx::rgb(255, 255, 255);
    // The head: rows 0..10, widening to the left from x = 15.
    for (int y = 0; y <= 10; ++y) {
        const int left = 15 - y;
        for (int x = left; x <= 15; ++x)
            image.setPixel(x, y, (x == left || x == 15 || y == 10) ? black : white);
    }
    // The tail runs down and to the left from the head's middle.
    for (int i = 0; i < 8; ++i) {
        const int x = 10 - i;
        const int y = 11 + i;
        image.setPixel(x, y, black);
        image.setPixel(x + 1, y, white);
        image.setPixel(x + 2, y, black);
    }
    return ui::res::CursorResource{image, gfx::Point{15, 0}};
}

// The notary seal: two dark-blue rings with a ring of dots between them and a five-pointed star
// in the middle, on white (white leaves the page as it is when the seal is combined by AND).
gfx::Image sealPicture() {
    constexpr int kSize = 125;
    constexpr double kCentre = (kSize - 1) / 2.0;
    constexpr double kPi = 3.14159265358979323846;
    const gfx::Color ink = gfx::rgb(0, 0, 128);
    gfx::Image image(kSize, kSize);
    image.fill(gfx::rgb(255, 255, 255));
    // The star's ten corners, alternating outer and inner radius, the first pointing up.
    double cornerX[10];
    double cornerY[10];
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 34.0 : 14.0;
        const double angle = -kPi / 2 + i * kPi / 5;
        cornerX[i] = kCentre + radius * std::cos(angle);
        cornerY[i] = kCentre + radius * std::sin(angle);
    }
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double dx = x - kCentre;
            const double dy = y - kCentre;
            const double r = std::sqrt(dx * dx + dy * dy);
            bool inked = (r >= 58.5 && r <= 62.0) || (r >= 45.0 && r <= 47.0);
            if (!inked && r > 49.5 && r < 55.5) {
                // 24 dots around the band between the rings.
                const double step = 2 * kPi / 24;
                const double angle = std::atan2(dy, dx) + kPi;
                const double nearest = std::round(angle / step) * step;
                const double ex = kCentre + 52.5 * std::cos(nearest - kPi) - x;
                const double ey = kCentre + 52.5 * std::sin(nearest - kPi) - y;
                inked = ex * ex + ey * ey <= 4.0;
            }
            if (!inked) {
                // Inside the star by the even-odd rule.
                bool inside = false;
                for (int i = 0, j = 9; i < 10; j = i++) {
                    if ((cornerY[i] > y) != (cornerY[j] > y) &&
                        x < (cornerX[j] - cornerX[i]) * (y - cornerY[i]) / (cornerY[j] - cornerY[i]) +
                                cornerX[i])
                        inside = !inside;
                }
                inked = inside;
            }
            if (inked) image.setPixel(x, y, ink);
        }
    }
    return image;
}

ui::DialogTemplate saveAsPanel() {
    using ui::ControlKind;
    namespace st = ui::style;
    const std::uint32_t list = st::kComboDropDownList | st::kTabStop;
    const std::uint32_t check = st::kTabStop;
    ui::DialogTemplate t;
    t.titleBar = false;
    t.width = 310;
    t.height = 112;
    t.controls = {
        {6892, ControlKind::Static, "Tr&anscript style:", 7, 4, 62, 8, 0},
        {6826, ControlKind::ComboBox, "", 72, 2, 150, 100, list},
        {6833, ControlKind::Static, "Content", 7, 20, 60, 8, 0},
        {6841, ControlKind::CheckBox, "Double spa&ced", 14, 31, 100, 10, check},
        {6831, ControlKind::CheckBox, "Page brea&k character", 14, 43, 100, 10, check},
        {6842, ControlKind::CheckBox, "Time&stamps:", 14, 55, 58, 10, check},
        {6837, ControlKind::ComboBox, "", 76, 54, 56, 40, list},
        {6862, ControlKind::CheckBox, "Force page and line n&umbers, even if not on original", 14, 67, 200,
         10, check},
        {6863, ControlKind::CheckBox, "Original header/&footer", 14, 79, 120, 10, check},
        {6894, ControlKind::Static, "Left marg&in:", 14, 95, 42, 8, 0},
        {6835, ControlKind::ComboBox, "", 58, 93, 32, 100, list},
        {6895, ControlKind::Static, "Te&xt leader:", 100, 95, 42, 8, 0},
        {6838, ControlKind::ComboBox, "", 144, 93, 32, 60, list},
        {6830, ControlKind::Static, "Page Number", 226, 20, 70, 8, 0},
        {6796, ControlKind::CheckBox, "&Zero padded", 232, 31, 70, 10, check},
        {6832, ControlKind::Static, "Digits:", 232, 45, 28, 8, 0},
        {6839, ControlKind::ComboBox, "", 262, 43, 32, 40, list},
        {6893, ControlKind::Static, "P&lacement:", 232, 59, 60, 8, 0},
        {6792, ControlKind::ComboBox, "", 232, 69, 72, 60, list},
    };
    return t;
}

}  // namespace

void RegisterDisplayResources() {
    static bool done = false;
    if (done) return;
    done = true;
    ui::res::addCursor(IDC_TRANSCRIPT_MARGIN, marginCursor());
    if (!ui::res::loadBitmap(IDB_NOTARY_SEAL)) ui::res::addBitmap(IDB_NOTARY_SEAL, sealPicture());
    ui::res::addDialog(IDD_SAVE_TX_AS_PANEL, saveAsPanel());
    ui::res::addString(6735, "Top Left");
    ui::res::addString(6736, "Top Right");
    ui::res::addString(6737, "Bottom Left");
    ui::res::addString(6738, "Bottom Right");
}
