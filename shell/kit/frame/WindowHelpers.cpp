/*
 * Places windows, holds rectangle edges in a resize, draws cut texts and shows formatted messages.
 * The free functions keep no state between calls; a tracker reads only the start rectangle and
 * mode its owner has set on it. Both message box functions build their whole text through formatV
 * before the box is shown.
 */
#include "shell/kit/frame/WindowHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"

// An edge the mode does not assign keeps its incoming value: mode 13 with the start 10, 20, 110,
// 220 turns 1, 2, 3, 4 into 1, 2, 110, 220.
void CSizeTracker::AdjustRect(int /*handle*/, plat::gfx::Rect& rect) const {
    const plat::gfx::Rect& s = m_rectStart;
    switch (m_nMode) {
        case 1:
        case 4:
        case 17:
            rect.left = s.left;
            rect.top = s.top;
            break;
        case 10:
            rect.top = s.top;
            rect.right = s.right;
            rect.bottom = s.bottom;
            break;
        case 11:
            rect.left = s.left;
            rect.top = s.top;
            rect.bottom = s.bottom;
            break;
        case 12:
            rect.left = s.left;
            rect.right = s.right;
            rect.bottom = s.bottom;
            break;
        case 13:
            rect.right = s.right;
            rect.bottom = s.bottom;
            break;
        case 14:
            rect.left = s.left;
            rect.bottom = s.bottom;
            break;
        case 15:
            rect.left = s.left;
            rect.top = s.top;
            rect.right = s.right;
            break;
        case 16:
            rect.top = s.top;
            rect.right = s.right;
            break;
        default:
            break;
    }
}

void GetWorkAreaRect(plat::gfx::Rect& out) {
    out = plat::ui::workArea();
    if (out.isEmpty()) {
        const plat::gfx::Size screen = plat::ui::screenSize();
        out = plat::gfx::Rect{0, 0, screen.cx, screen.cy};
    }
}

bool MoveWindowIfChanged(plat::ui::Window& child, int x, int y, int width, int height, bool repaint) {
    plat::gfx::Rect current = child.windowRect();
    if (plat::ui::Window* parent = child.parent()) {
        // Only the corner needs converting, since the size is the same in both systems. A window
        // without a parent is compared in screen coordinates.
        const plat::gfx::Point topLeft = parent->screenToClient({current.left, current.top});
        current =
            plat::gfx::Rect{topLeft.x, topLeft.y, topLeft.x + current.width(), topLeft.y + current.height()};
    }
    if (current.left == x && current.top == y && current.width() == width && current.height() == height)
        return false;
    child.moveWindow(plat::gfx::Rect{x, y, x + width, y + height});
    if (repaint) child.invalidate();
    return true;
}

void DrawTextEllipsis(plat::gfx::DC& dc, int x, int y, const std::string& text, int width, int count) {
    std::string_view shown(text);
    // A negative count, or one past the end, leaves the whole text.
    if (count >= 0 && static_cast<std::size_t>(count) < shown.size()) shown = shown.substr(0, count);
    if (dc.textExtent(shown).cx <= width) {
        dc.textOut(x, y, shown);
        return;
    }
    // This is negative when the width is below that of "..."; the loop then removes every
    // character and only dots are left to draw.
    const int room = width - dc.textExtent("...").cx;
    while (!shown.empty() && dc.textExtent(shown).cx > room) shown.remove_suffix(1);
    if (!shown.empty()) dc.textOut(x, y, shown);
    const int used = shown.empty() ? 0 : dc.textExtent(shown).cx;
    const int left = width - used;
    // After a cut that kept some text, three dots fit, because room was left for them. Two or one
    // are reached only when the width itself is narrower than "...".
    for (std::string_view dots : {"...", "..", "."}) {
        if (dc.textExtent(dots).cx <= left) {
            dc.textOut(x + used, y, dots);
            break;
        }
    }
}

namespace {

std::string formatV(const char* format, va_list args) {
    // vsnprintf uses up the list it is given, so the measuring pass runs on a copy and the writing
    // pass on the original.
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0) return std::string();
    // The measured size leaves out the terminating null that vsnprintf also writes, hence one
    // extra byte here and the resize afterwards.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

}  // namespace

int MessageBoxTypeF(unsigned type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatV(format, args);
    va_end(args);
    return plat::ui::messageBox(text, {}, type);
}

int MessageBoxF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatV(format, args);
    va_end(args);
    return plat::ui::messageBox(text, {}, 0);
}

plat::gfx::FontSpec CreateBoldFont() {
    plat::gfx::FontSpec font = plat::gfx::stockFont(plat::gfx::StockFont::AnsiVar);
    font.weight = 700;
    return font;
}

int AddStringResToCombo(plat::ui::Window& dialog, int comboId, int stringId) {
    std::string text = plat::ui::res::loadString(stringId).value_or(std::string());
    // The cut comes before the return value is taken, so the result is the length of the text
    // added, at most 255.
    if (text.size() > 255) text.resize(255);
    if (text.empty()) return 0;
    plat::ui::ListControl(dialog.control(comboId)).addString(text);
    return static_cast<int>(text.size());
}
