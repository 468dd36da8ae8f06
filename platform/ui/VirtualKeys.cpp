/*
 * Translates between Qt's key codes and the system's virtual-key codes, in both directions.
 * Letters, digits and function keys are consecutive in both sets and are converted by their
 * offset; the remaining keys are looked up in one table that both functions search.
 */
#include "platform/ui/VirtualKeys.h"

#include <QKeyEvent>
#include <array>
#include <utility>

namespace plat::ui {

namespace {

// Keys whose codes are not simply their letter, digit or function-key number.
constexpr std::array<std::pair<int, int>, 30> kKeys = {{
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},        {Qt::Key_Backtab, 0x09}, {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},      {Qt::Key_Control, 0x11}, {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},  {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},     {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},         {Qt::Key_Right, 0x27},   {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},     {Qt::Key_Insert, 0x2D},     {Qt::Key_Delete, 0x2E},  {Qt::Key_Menu, 0x5D},
    {Qt::Key_Plus, 0xBB},      {Qt::Key_Comma, 0xBC},      {Qt::Key_Minus, 0xBD},   {Qt::Key_Period, 0xBE},
    {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91},
}};

}  // namespace

int virtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    // The digit 5 gives 0x35 from the main keys and 0x65 from the keypad; Qt reports the same key
    // for both, and only the modifier tells them apart.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Digits of the keypad have codes of their own.
        if (event.modifiers() & Qt::KeypadModifier) return 0x60 + (key - Qt::Key_0);
        return '0' + (key - Qt::Key_0);
    }
    // F5 gives 0x70 + 4 = 0x74, and F24 gives 0x87, the upper bound that qtKeyOf() tests.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    for (const auto& [qt, vk] : kKeys) {
        if (qt == key) return vk;
    }
    return 0;
}

int qtKeyOf(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return Qt::Key_A + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return Qt::Key_0 + (virtualKey - '0');
    // Keypad digits become the plain digit keys, as the result has no room for the keypad
    // modifier: 0x65 gives Qt::Key_5, which without that modifier maps back to 0x35.
    if (virtualKey >= 0x60 && virtualKey <= 0x69) return Qt::Key_0 + (virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return Qt::Key_F1 + (virtualKey - 0x70);
    // Two codes stand in the table twice, and the first row wins: 0x09 gives Key_Tab rather than
    // Key_Backtab, and 0x0D gives Key_Return rather than Key_Enter. Reordering those rows would
    // change the answer.
    for (const auto& [qt, vk] : kKeys) {
        if (vk == virtualKey) return qt;
    }
    return 0;
}

}  // namespace plat::ui
