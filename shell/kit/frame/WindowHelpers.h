#pragma once
#include <string>

#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/draw/RectTracker.h"

namespace plat::ui {
class Window;
}

// Small helpers for placing windows, drawing cut texts and showing formatted messages, shared
// by dialogs, pages and print windows.

// A rectangle tracker that keeps chosen edges where they were at the start of the drag. The
// owner sets the start rectangle and the mode before tracking.
class CSizeTracker : public plat::ui::RectTracker {
public:
    using plat::ui::RectTracker::RectTracker;

    // Copies the edges the mode holds from the start rectangle back into the rectangle:
    // 1, 4, 17 left and top; 10 top, right, bottom; 11 left, top, bottom; 12 left, right,
    // bottom; 13 right, bottom; 14 left, bottom; 15 left, top, right; 16 top, right; any other
    // none. The handle is not used.
    void AdjustRect(int handle, plat::gfx::Rect& rect) const;

    plat::gfx::Rect m_rectStart;
    int m_nMode = 0;

protected:
    void adjustRect(int handle, plat::gfx::Rect& rect) override { AdjustRect(handle, rect); }
};

// The screen less the desktop's panels (the task bar); the whole screen when there are none.
void GetWorkAreaRect(plat::gfx::Rect& out);

// Moves the child only when its rectangle in the parent's client coordinates differs from
// x, y, width, height; true when it moved. A repaint is asked for only after a move.
bool MoveWindowIfChanged(plat::ui::Window& child, int x, int y, int width, int height, bool repaint = true);

// Draws the text at (x, y) cut to the width: when it does not fit, the characters that fit in
// the width less that of "..." are drawn, followed by as many dots as fit in what is left.
// count -1 draws the whole text, otherwise its first count characters.
void DrawTextEllipsis(plat::gfx::DC& dc, int x, int y, const std::string& text, int width, int count = -1);

// printf-style message boxes; the answer of the box (IDOK, IDYES ...).
int MessageBoxTypeF(unsigned type, const char* format, ...) __attribute__((format(printf, 2, 3)));
int MessageBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The ANSI variable-pitch font at weight 700.
plat::gfx::FontSpec CreateBoldFont();

// Appends the string resource (at most 255 characters) to the dialog's combo box; returns the
// length of the text loaded (0 when there is no such string, and nothing is appended).
int AddStringResToCombo(plat::ui::Window& dialog, int comboId, int stringId);
