#pragma once
#include "platform/gfx/Geometry.h"

namespace plat::ui {

// The state of the mouse buttons and modifier keys that comes with mouse messages (the
// system's MK_ bits).
namespace mk {
constexpr unsigned kLButton = 0x1;
constexpr unsigned kRButton = 0x2;
constexpr unsigned kShift = 0x4;
constexpr unsigned kControl = 0x8;
constexpr unsigned kMButton = 0x10;
}  // namespace mk

// Virtual-key codes of the keys the system's code names; letters and digits are their upper-case
// ASCII codes ('A', '0').
namespace vk {
constexpr int kBack = 0x08;
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kMenu = 0x12;  // Alt
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kPrior = 0x21;  // Page Up
constexpr int kNext = 0x22;   // Page Down
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kInsert = 0x2D;
constexpr int kDelete = 0x2E;
constexpr int kApps = 0x5D;  // the context-menu key
constexpr int kF1 = 0x70;    // kF1 + n - 1 is Fn, up to F24
}  // namespace vk

// The modifier keys held with the key message being handled (the accelerator table's
// res::kAccelShift, kAccelControl and kAccelAlt bits); 0 outside a key message. Windows read it in
// onKeyDown to tell Alt+V from V, as the system's key state answers there.
unsigned keyModifiers();

enum class MouseButton { Left, Right, Middle };

// One mouse message in the client coordinates of the window it is for.
struct MouseEvent {
    enum class Type { Down, Up, DoubleClick, Move };
    Type type = Type::Move;
    MouseButton button = MouseButton::Left;  // not used for moves
    gfx::Point point;
    unsigned keys = 0;  // mk:: bits
};

// The cursor a window shows over a point: a system shape or a cursor resource (res::addCursor).
struct Cursor {
    enum class Shape {
        Arrow,
        IBeam,
        Hand,
        Wait,
        Cross,
        SizeAll,
        SizeNWSE,
        SizeNESW,
        SizeWE,
        SizeNS,
        Resource
    };
    Shape shape = Shape::Arrow;
    int resourceId = 0;  // for Shape::Resource

    static Cursor resource(int id) { return Cursor{Shape::Resource, id}; }
    bool operator==(const Cursor&) const = default;
};

// Shows the system's wait cursor while it lives, over every window of the program; the cursor
// shown before comes back when it ends. Scopes nest.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
// Whether a wait cursor scope is open.
bool isWaitCursorShown();

// The mouse pointer's position in screen coordinates (the test driver's pointer while one is
// installed and has moved it).
gfx::Point cursorPos();

// Scroll-bar actions, delivered with the thumb position (the system's SB_ codes).
namespace sb {
constexpr int kLineUp = 0;  // also line left
constexpr int kLineDown = 1;
constexpr int kPageUp = 2;
constexpr int kPageDown = 3;
constexpr int kThumbPosition = 4;
constexpr int kThumbTrack = 5;
constexpr int kTop = 6;
constexpr int kBottom = 7;
constexpr int kEndScroll = 8;
}  // namespace sb

// The system beep (MB_ICONHAND and friends name its sound; 0 is the default beep). With a modal
// driver installed the driver hears it instead of the speaker.
void messageBeep(unsigned type = 0);

}  // namespace plat::ui
