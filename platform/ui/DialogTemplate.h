#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::ui {

enum class ControlKind {
    Static,
    Edit,
    Button,
    CheckBox,
    RadioButton,
    GroupBox,
    ComboBox,
    ListBox,
    UpDown,
    ProgressBar,
    Animation,
    RichEdit,
    ListView,     // a report list view (ListView.h)
    TreeView,     // TreeView.h
    DateTime,     // a date picker (DateEdit)
    TextBrowser,  // shows HTML pages (TextBrowser.h)
    Custom,       // a kind a library registered by class name (ControlFactory.h)
};

// Control styles, with the system's values. Only the bits of the row's kind mean anything.
namespace style {
// any control
constexpr std::uint32_t kDisabled = 0x08000000;
constexpr std::uint32_t kHidden = 0x00000001u << 31;  // the row lacks the visible style
constexpr std::uint32_t kGroup = 0x00020000;          // starts a group of radio buttons
constexpr std::uint32_t kTabStop = 0x00010000;
// static
constexpr std::uint32_t kStaticCenter = 0x1;
constexpr std::uint32_t kStaticRight = 0x2;
constexpr std::uint32_t kStaticIcon = 0x3;  // shows an icon; the text names it ("IDI_WARNING")
constexpr std::uint32_t kStaticNoPrefix = 0x80;
// edit
constexpr std::uint32_t kEditMultiLine = 0x4;
constexpr std::uint32_t kEditPassword = 0x20;
constexpr std::uint32_t kEditReadOnly = 0x800;
constexpr std::uint32_t kEditNumber = 0x2000;  // digits only
// button
constexpr std::uint32_t kDefaultButton = 0x1;
// combo box
constexpr std::uint32_t kComboDropDown = 0x2;      // editable
constexpr std::uint32_t kComboDropDownList = 0x3;  // pick only
constexpr std::uint32_t kComboSort = 0x100;
// list box
constexpr std::uint32_t kListSort = 0x2;
constexpr std::uint32_t kListExtendedSel = 0x800;  // Shift and Ctrl select several rows
// progress bar
constexpr std::uint32_t kProgressMarquee = 0x8;  // busy: no position, a moving block
// up-down
constexpr std::uint32_t kUpDownSetBuddyInt = 0x2;
constexpr std::uint32_t kUpDownAlignRight = 0x4;
constexpr std::uint32_t kUpDownAutoBuddy = 0x10;
// animation
constexpr std::uint32_t kAnimateCenter = 0x1;
constexpr std::uint32_t kAnimateTransparent = 0x2;
constexpr std::uint32_t kAnimateAutoPlay = 0x4;
}  // namespace style

// One control of a dialog template; the rectangle is in dialog units. A row with a class name
// is made by the factory a library registered under that name (ControlFactory.h).
struct ControlRow {
    int id = -1;
    ControlKind kind = ControlKind::Static;
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint32_t style = 0;
    std::string className = {};
};

// A dialog described as data: the size is in dialog units of the template's font, which
// also sets the controls' first font.
struct DialogTemplate {
    std::string caption;
    int width = 0;
    int height = 0;
    std::string fontFace = "MS Shell Dlg";
    int fontPoints = 8;
    bool titleBar = true;  // false: a pop-up without a title bar
    bool visible = true;   // false: the dialog stays hidden until shown
    std::vector<ControlRow> controls;
};

}  // namespace plat::ui
