#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Menu.h"

// The resources of a program: string table, dialog templates, menus, accelerator tables, tool
// bars, bitmaps and animations, kept by
// numeric id. Each library registers its own at start-up (a function beside its code that the
// program or the library's first window calls); a later registration of an id replaces the
// earlier one. Reads are for the user-interface thread.
namespace plat::ui::res {

void addString(int id, std::string text);
// The string, or nothing when the table has none with that id.
std::optional<std::string> loadString(int id);

void addDialog(int id, DialogTemplate dialog);
const DialogTemplate* findDialog(int id);

void addBitmap(int id, gfx::Image bitmap);
std::optional<gfx::Image> loadBitmap(int id);

// A cursor: its picture and the hot spot, the picture's pixel that points.
struct CursorResource {
    gfx::Image image;
    gfx::Point hotSpot;
};
void addCursor(int id, CursorResource cursor);
const CursorResource* findCursor(int id);

// An animation kept as its sequence of frames.
struct AnimationFrames {
    std::vector<gfx::Image> frames;
    int frameMs = 100;
};
void addAnimation(int id, AnimationFrames animation);
const AnimationFrames* findAnimation(int id);

// A menu: for a menu bar, the items are the pop-ups ("&File", "Edit" ...); a context menu is
// the first pop-up of its resource.
void addMenu(int id, Menu menu);
const Menu* findMenu(int id);

// Key modifiers of an accelerator (the system's values).
constexpr unsigned kAccelShift = 0x04;
constexpr unsigned kAccelControl = 0x08;
constexpr unsigned kAccelAlt = 0x10;

// One accelerator: a virtual-key code with its modifiers and the command it sends.
struct Accelerator {
    int key = 0;
    unsigned modifiers = 0;
    int command = 0;
};
void addAccelerators(int id, std::vector<Accelerator> table);
const std::vector<Accelerator>* findAccelerators(int id);

// A tool bar: its command ids from left to right (0 for a separator) and one picture per
// command, taken in order from a strip of buttons of the given size.
struct ToolBarResource {
    int buttonWidth = 16;
    int buttonHeight = 16;
    std::vector<int> items;
    gfx::Image strip;
};
void addToolBar(int id, ToolBarResource toolBar);
const ToolBarResource* findToolBar(int id);

// Files of bytes kept by type name and id ("BINFILE" 8301): templates and other data a
// library writes out as it is. The type is compared with letter case.
void addBinary(const std::string& type, int id, std::string bytes);
// The bytes, or nothing when no resource of that type has the id.
std::optional<std::string> loadBinary(const std::string& type, int id);

}  // namespace plat::ui::res
