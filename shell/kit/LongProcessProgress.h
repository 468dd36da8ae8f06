#pragma once
#include <cstdint>
#include <functional>

namespace plat::ui {
class Dialog;
class Window;
}  // namespace plat::ui

// The modeless progress dialog for work done in a loop on the user-interface thread:
//   dlg = BeginLongProcessDlg(owner, caption, &cancel);
//   for each step: PumpMessagesThrottled(); UpdateLongProcessDlg(dlg, step, count); check cancel;
//   EndLongProcessDlg(dlg, owner);
// The owner is disabled in between. The dialog stays hidden until the first update.

// Opens the dialog; a null cancel flag means no Cancel button. Cancel sets the flag to 1 and
// leaves the dialog open. The returned dialog belongs to EndLongProcessDlg.
plat::ui::Dialog* BeginLongProcessDlg(plat::ui::Window* owner, const char* caption, int* cancelFlag);
// Shows the dialog if still hidden and moves its bar (painted at most every 100 ms).
void UpdateLongProcessDlg(plat::ui::Dialog* dialog, int pos, int range);
// Shows 100 %, enables the owner again and destroys the dialog.
void EndLongProcessDlg(plat::ui::Dialog* dialog, plat::ui::Window* owner);
// Runs waiting window events, at most once per 100 ms; the first call only notes the time.
void PumpMessagesThrottled();

// What the bar shows for a position of a range on a bar of the given width.
struct ProgressFill {
    int fill;     // pixels of the done part
    int percent;  // the number written on the bar
};
ProgressFill ComputeProgressFill(int pos, int range, int width);

// What a dialog's bar holds and last painted.
struct LongProcessBarState {
    int pos = 0;
    int range = 0;
    int paintedPercent = -1;  // -1 before the first paint
    int paintCount = 0;
};
bool GetLongProcessBarState(plat::ui::Dialog* dialog, LongProcessBarState& state);

// Replaces the millisecond clock of the two throttles (null: the steady clock) and forgets
// the last pump and paint times. For tests.
void SetLongProcessTickSource(std::function<std::uint64_t()> ticks);
