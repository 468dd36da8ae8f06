#pragma once
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"

namespace plat::gfx {
class DC;
}
namespace plat::ui {
class Window;
}

// What an owner of hover tips supplies: the tip at a point, extra painting, size and place.
class CTipHandler {
public:
    virtual ~CTipHandler() = default;
    // A tip is due at the screen point; the owner calls CTipUI::ShowTip or does nothing.
    virtual void OnTipRequest(int x, int y) = 0;
    // While the tip window paints, after its text.
    virtual void PaintTip(plat::ui::Window& tip, plat::gfx::DC& dc) = 0;
    // Right after the tip window is made; the owner may size it.
    virtual void OnTipCreated(plat::ui::Window& tip) = 0;
    // After OnTipCreated; the owner may move it (into the work area, say).
    virtual void PlaceTip(plat::ui::Window& tip) = 0;
};

// Hover tips of the owner's own drawing. The mouse resting 500 ms on the owner asks the
// handler for a tip; once one was shown (tips mode) a move out of its hot rectangle asks for
// the next at once, until the mouse rests 500 ms with no tip or leaves the owner. The tip is a
// pale-yellow pop-up that never takes the focus and lets the mouse through.
class CTipUI {
public:
    static constexpr int kRestTimer = 1;
    static constexpr int kTipsModeTimer = 2;
    static constexpr int kTimerPeriod = 500;

    CTipUI();
    ~CTipUI();
    CTipUI(const CTipUI&) = delete;
    CTipUI& operator=(const CTipUI&) = delete;

    void Init(CTipHandler* handler, plat::ui::Window* owner);
    // The owner calls it on every mouse move.
    void TestMouse();
    // The owner passes its timers here first; true for the tip's own (ids 1 and 2).
    bool OnTipTimer(int unused, int id);
    // Shows a tip at the screen point; the hot rectangle's right and bottom are exclusive.
    void ShowTip(const std::string& text, plat::ui::Window* parent, int x, int y, int hotLeft, int hotTop,
                 int hotRight, int hotBottom);
    void HideTip();

    bool IsTipShown() const;
    bool IsTipsMode() const { return m_bTipsActive; }
    plat::ui::Window* TipWindow() const;
    const plat::gfx::Rect& HotRect() const { return m_hot; }

private:
    class TipPopup;
    void FireTip();
    void DestroyTip();
    void ArmTimer(int id, bool& armed);
    void DisarmTimer(int id, bool& armed);

    CTipHandler* m_pHandler = nullptr;
    plat::ui::Window* m_pOwner = nullptr;
    bool m_bTimer1 = false;
    bool m_bTimer2 = false;
    bool m_bTipsActive = false;
    plat::gfx::Point m_last{-1, -1};
    std::unique_ptr<TipPopup> m_tip;
    plat::gfx::Rect m_hot;
};
