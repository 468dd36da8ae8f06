#pragma once
#include <functional>
#include <utility>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Controls.h"

namespace plat::gfx {
class DC;
}

namespace plat::ui {

class Window;

// One key as the control sees it: a key pressed (its virtual-key code) or a character typed.
struct KeyStroke {
    int virtualKey = 0;  // 0 for a typed character
    int character = 0;   // Windows-1252; 0 for a key press
    bool shift = false;  // Shift was held (Shift+Tab moves back)
};

// One entry of an owner-drawn combo box as it is drawn: its index (-1 for none), its rectangle
// in the drawing context's coordinates, whether it is selected (the highlighted entry of the
// dropped list, or the closed box while it has the focus), and whether it is the closed box's
// own field rather than a row of the list.
struct ComboItem {
    int index = -1;
    gfx::Rect rect;
    bool selected = false;
    bool editPart = false;
};

// A combo box with its edit part and its list. Notices: kSelChange and kComboSelEndOk when the
// user picks an entry, kComboEditChange at every change typed into the edit part,
// kComboSetFocus and kComboKillFocus; they go to the owner when one is set, else the parent.
class ComboBox : public ListControl {
public:
    using ListControl::ListControl;
    ComboBox(const Control& c) : ListControl(c) {}

    void setLimitText(int characters);  // of the edit part; 0 for no limit
    // The selection of an editable box's edit part as [start, end) (the system's CB_SETEDITSEL);
    // start == end puts the caret there. Nothing for a pick-only box.
    void setEditSel(int start, int end);
    std::pair<int, int> editSel() const;
    void setOwner(Window* owner);
    bool isDroppedDown() const;
    void showDropDown(bool show);
    // The height of the list's entries, and of the edit part.
    int itemHeight() const;
    void setItemHeight(int height);
    int editHeight() const;
    // Sees every key pressed and character typed in the edit part or the dropped list before
    // the combo box does; true takes it.
    void setKeyFilter(std::function<bool(const KeyStroke&)> filter);
    // Entries drawn by their owner: the drawer draws every row of the dropped list and, over an
    // emptied field, the entry shown in the closed box (not called there when none is chosen).
    // An empty drawer gives the standard drawing back.
    void setItemDrawer(std::function<void(gfx::DC&, const ComboItem&)> drawer);
    // A one-pixel frame round the whole control, in the first colour while it has the focus and
    // in the second otherwise.
    void setFrameColors(gfx::Color focused, gfx::Color unfocused);
    // Runs once, just before the combo box first paints (a list filled when first shown).
    void onFirstPaint(std::function<void()> hook);
};

}  // namespace plat::ui
