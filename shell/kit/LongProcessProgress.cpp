/*
 * Shows progress for a loop on the user-interface thread in a dialog with a hand-painted
 * percentage bar. BeginLongProcessDlg builds the dialog, attaches a record with the bar and the
 * caller's cancel flag, and disables the owner. Updates store the position in the bar and repaint
 * it when the paint throttle allows; events run separately through PumpMessagesThrottled.
 * EndLongProcessDlg undoes all this and must be given the same owner. The clock and both throttles
 * live in one static object, so dialogs open at the same time share them.
 */
#include "shell/kit/LongProcessProgress.h"

#include <cstdio>
#include <memory>

#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "shell/kit/PumpThrottle.h"
#include "shell/kit/ShellResources.h"

namespace gfx = plat::gfx;

namespace {

constexpr std::uint64_t kThrottleMs = 100;

// The two process-wide throttles, shared by every progress dialog.
struct Throttles {
    std::function<std::uint64_t()> ticks;
    CPumpThrottle pump{false};
    // Starting at 0 makes the first update paint at once when the clock already stands above 100.
    std::uint64_t lastPaint = 0;
    std::uint64_t now() const { return ticks ? ticks() : plat::ui::tickCount(); }
};

Throttles& throttles() {
    static Throttles instance;
    return instance;
}

// The percentage bar: grey with white digits for the done part, white with black digits for
// the rest, so the digits change colour where the fill crosses them.
class ProgressBarWnd : public plat::ui::Window {
public:
    using plat::ui::Window::Window;
    int pos = 0;
    int range = 0;
    int paintedPercent = -1;
    int paintCount = 0;

protected:
    void onPaint(gfx::DC& dc) override {
        dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
        const gfx::Rect client = clientRect();
        const ProgressFill fill = ComputeProgressFill(pos, range, client.width());
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", fill.percent);
        const int x = (client.width() - dc.textExtent(text).cx) / 2;
        dc.setBkMode(gfx::BkMode::Transparent);
        // Both passes draw the same text at the same x, each clipped to its own side of the fill
        // edge, so a digit crossed by the edge shows both colours.
        dc.setClipRect(gfx::Rect{0, 0, fill.fill, client.bottom});
        dc.fillRect(client, gfx::rgb(128, 128, 128));
        dc.setTextColor(gfx::rgb(255, 255, 255));
        dc.textOut(x, 1, text);
        dc.setClipRect(gfx::Rect{fill.fill, 0, client.right, client.bottom});
        dc.fillRect(client, gfx::rgb(255, 255, 255));
        dc.setTextColor(gfx::rgb(0, 0, 0));
        dc.textOut(x, 1, text);
        dc.clearClip();
        // Kept for GetLongProcessBarState, which can thus tell what was painted from what was
        // merely stored.
        paintedPercent = fill.percent;
        ++paintCount;
    }
};

// The dialog's record: its bar and the caller's cancel flag.
struct ProgressRecord {
    std::unique_ptr<ProgressBarWnd> bar;
    int* cancelFlag = nullptr;
};

class ProgressDialog : public plat::ui::Dialog {
public:
    ProgressDialog(int templateId, plat::ui::Window* owner) : plat::ui::Dialog(templateId, owner) {}
    std::unique_ptr<ProgressRecord> record;

protected:
    bool onInitDialog() override {
        centerOver(parent());
        return false;
    }
    // Enter must not close the dialog in the middle of the caller's loop.
    void onOK() override {}
    // Cancel only tells the caller; the caller ends the dialog.
    void onCancel() override {
        if (record && record->cancelFlag != nullptr) *record->cancelFlag = 1;
    }
};

// Gives null for a null dialog or one of another class; setBar and GetLongProcessBarState then
// leave the bar alone.
ProgressDialog* progressDialog(plat::ui::Dialog* dialog) {
    return dynamic_cast<ProgressDialog*>(dialog);
}

void setBar(plat::ui::Dialog* dialog, int pos, int range, bool force) {
    ProgressDialog* dlg = progressDialog(dialog);
    if (dlg == nullptr || !dlg->record || !dlg->record->bar) return;
    ProgressBarWnd& bar = *dlg->record->bar;
    // Stored even when the paint is skipped, so the next paint shows the newest position.
    bar.pos = pos;
    bar.range = range;
    Throttles& t = throttles();
    const std::uint64_t now = t.now();
    // Strictly more than 100 ms must have passed; force skips the wait for the final state.
    if (force || now - t.lastPaint > kThrottleMs) {
        bar.repaintNow();
        t.lastPaint = now;
    }
}

}  // namespace

ProgressFill ComputeProgressFill(int pos, int range, int width) {
    // An empty or negative range counts as finished, which also keeps the divisions below from
    // dividing by zero.
    if (range <= 0) return ProgressFill{width, 100};
    pos = pos < 0 ? 0 : (pos > range ? range : pos);
    // Halving both values keeps their ratio, apart from rounding, and keeps the products below
    // small. For 1500 of 3000 the pair becomes 750/1500, then 375/750; a bar 200 wide gets 100
    // pixels and 50 %.
    while (range > 1000) {
        range >>= 1;
        pos >>= 1;
    }
    return ProgressFill{width * pos / range, pos * 100 / range};
}

plat::ui::Dialog* BeginLongProcessDlg(plat::ui::Window* owner, const char* caption, int* cancelFlag) {
    RegisterShellResources();
    auto dialog =
        std::make_unique<ProgressDialog>(cancelFlag != nullptr ? IDD_PROGRESS_CANCEL : IDD_PROGRESS, owner);
    // Returns before the owner is disabled, so a failed start leaves it usable. The update and end
    // functions accept the null result.
    if (!dialog->createModeless()) return nullptr;
    dialog->setText(caption != nullptr ? caption : "");

    auto record = std::make_unique<ProgressRecord>();
    record->cancelFlag = cancelFlag;
    record->bar = std::make_unique<ProgressBarWnd>(dialog.get());
    // A placeholder size; the real one needs the font height and the dialog's client area, both
    // read below.
    record->bar->create(plat::ui::WindowKind::Child, gfx::Rect{0, 0, 100, 10});

    // Text can only be measured through a drawing context, and a one-pixel image is enough to get
    // one.
    gfx::Image probe(1, 1);
    gfx::DC measure(probe);
    measure.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    // The digits are drawn at y = 1, and the 4 extra pixels leave room around them: a text height
    // of 13 gives a bar of 17.
    const int barHeight = measure.textExtent("0").cy + 4;
    const gfx::Rect client = dialog->clientRect();
    record->bar->moveWindow(gfx::Rect{13, 13, client.right - 13, 13 + barHeight});

    if (cancelFlag == nullptr) {
        dialog->control(plat::ui::IDCANCEL).show(false);
        // Fit the window to its client area, a little shorter.
        const gfx::Rect outer = dialog->windowRect();
        // Measuring from the client origin drops the left and top frame from the size. With the
        // outer left at 100, right at 400 and the origin at 104, the new width is 296.
        const gfx::Point origin = dialog->clientToScreen(gfx::Point{0, 0});
        dialog->moveWindow(gfx::Rect{outer.left, outer.top, outer.left + (outer.right - origin.x),
                                     outer.top + (outer.bottom - origin.y) - 2});
    }
    record->bar->show();
    dialog->record = std::move(record);
    // Disabled last, once the dialog is complete, so that events pumped by the loop cannot start
    // another command in the owner.
    if (owner != nullptr) owner->enable(false);
    // Ownership passes to the caller as a plain pointer; EndLongProcessDlg deletes it.
    return dialog.release();
}

void UpdateLongProcessDlg(plat::ui::Dialog* dialog, int pos, int range) {
    if (dialog == nullptr) return;
    // The first update shows the dialog and paints it directly, since the caller's loop may not
    // run events for a while.
    if (!dialog->isVisible()) {
        dialog->show();
        dialog->repaintNow();
    }
    setBar(dialog, pos, range, false);
}

void EndLongProcessDlg(plat::ui::Dialog* dialog, plat::ui::Window* owner) {
    if (dialog == nullptr) return;
    // Forced, because the last paint may be less than 100 ms old and the full bar would otherwise
    // be skipped.
    setBar(dialog, 100, 100, true);
    // The bar is a child window of the dialog, so it is destroyed first.
    if (ProgressDialog* dlg = progressDialog(dialog)) dlg->record.reset();
    // Enabled before the dialog is deleted, so that the owner is able to take the activation back.
    if (owner != nullptr) owner->enable(true);
    delete dialog;
}

void PumpMessagesThrottled() {
    if (throttles().pump.Due()) plat::ui::processEvents();
}

bool GetLongProcessBarState(plat::ui::Dialog* dialog, LongProcessBarState& state) {
    ProgressDialog* dlg = progressDialog(dialog);
    if (dlg == nullptr || !dlg->record || !dlg->record->bar) return false;
    const ProgressBarWnd& bar = *dlg->record->bar;
    state = LongProcessBarState{bar.pos, bar.range, bar.paintedPercent, bar.paintCount};
    return true;
}

void SetLongProcessTickSource(std::function<std::uint64_t()> ticks) {
    Throttles& t = throttles();
    // The pump throttle gets a copy of the same clock. Both noted times are dropped, as they came
    // from the old clock and cannot be compared with the new one.
    t.ticks = std::move(ticks);
    t.pump.SetClock(t.ticks);
    t.lastPaint = 0;
}
