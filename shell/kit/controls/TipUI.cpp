/*
 * Decides from mouse moves and two timers when a hover tip is due, and owns the pop-up that shows
 * it. TestMouse records the position and either starts the rest timer or, in tips mode, goes
 * straight to FireTip, which asks the handler; the handler answers by calling ShowTip. The owner
 * has to forward both its mouse moves and its timer ticks, and Init must come first, because
 * without an owner no timer starts. The armed flags mirror the owner's timers, so they change only
 * together with them.
 */
#include "shell/kit/controls/TipUI.h"

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

// Debug lines of the tips carry the source "tipui".
#define TIP_LOG(text) VXLogPPDebug(WithLogLocation((text), "tipui", __LINE__, __PRETTY_FUNCTION__).c_str())

class CTipUI::TipPopup : public ui::Window {
public:
    TipPopup(ui::Window* parent, CTipHandler* handler) : ui::Window(parent), m_handler(handler) {}

protected:
    void onPaint(gfx::DC& dc) override {
        dc.fillRect(clientRect(), gfx::rgb(255, 255, 224));
        const gfx::FontSpec oldFont = dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
        const gfx::BkMode oldMode = dc.setBkMode(gfx::BkMode::Transparent);
        dc.textOut(2, 0, text());
        // The handler paints while the tip's font and transparent mode are still selected; both
        // are restored afterwards.
        if (m_handler) m_handler->PaintTip(*this, dc);
        dc.setBkMode(oldMode);
        dc.selectFont(oldFont);
    }

private:
    CTipHandler* m_handler;
};

CTipUI::CTipUI() = default;

// Defined here because deleting m_tip needs the complete TipPopup.
CTipUI::~CTipUI() = default;

// Both pointers are kept without ownership, so the handler and the owner must stay alive while
// tips are in use.
void CTipUI::Init(CTipHandler* handler, ui::Window* owner) {
    m_pHandler = handler;
    m_pOwner = owner;
}

bool CTipUI::IsTipShown() const {
    return m_tip != nullptr;
}

ui::Window* CTipUI::TipWindow() const {
    return m_tip.get();
}

void CTipUI::ArmTimer(int id, bool& armed) {
    // Killing a running timer first restarts the full period, so the rest time counts from the
    // latest move.
    if (armed && m_pOwner) m_pOwner->killTimer(id);
    if (m_pOwner) m_pOwner->setTimer(id, kTimerPeriod);
    armed = true;
}

void CTipUI::DisarmTimer(int id, bool& armed) {
    if (armed && m_pOwner) m_pOwner->killTimer(id);
    armed = false;
}

void CTipUI::DestroyTip() {
    m_tip.reset();
}

void CTipUI::TestMouse() {
    const gfx::Point pos = ui::cursorPos();
    if (m_pOwner && ui::windowFromPoint(pos) == m_pOwner) {
        if (IsTipShown()) {
            if (!m_hot.contains(pos)) DestroyTip();
        } else if (pos.x != m_last.x || pos.y != m_last.y) {
            ArmTimer(kRestTimer, m_bTimer1);
        }
        // Updated before FireTip, which asks for the tip at m_last.
        m_last = pos;
        if (IsTipShown()) {
            m_bTipsActive = true;
            DisarmTimer(kTipsModeTimer, m_bTimer2);
        } else if (m_bTipsActive) {
            DisarmTimer(kRestTimer, m_bTimer1);
            FireTip();
        } else {
            TIP_LOG("Tip m_bTipsActive if false ");
        }
        // Armed only when not already running, so further moves without a tip do not extend tips
        // mode.
        if (!IsTipShown() && !m_bTimer2 && m_bTipsActive) ArmTimer(kTipsModeTimer, m_bTimer2);
        return;
    }
    if (!m_pOwner || ui::windowFromPoint(ui::cursorPos()) != m_pOwner)
        TIP_LOG("Tip Canceled WindowFromPoint hwnd != m_hOwner ");
    HideTip();
}

bool CTipUI::OnTipTimer(int, int id) {
    TIP_LOG("OnTipTimer " + std::to_string(id));
    if (id == kRestTimer) {
        // Disarmed on its first tick, so the timer works as a one-shot.
        DisarmTimer(kRestTimer, m_bTimer1);
        if (m_pOwner) FireTip();
        return true;
    }
    if (id == kTipsModeTimer) {
        DisarmTimer(kTipsModeTimer, m_bTimer2);
        // A tip may have appeared since the timer was armed; tips mode then goes on.
        if (!IsTipShown()) m_bTipsActive = false;
        return true;
    }
    return false;
}

void CTipUI::FireTip() {
    // Looked up again because another window may have covered the point since the last move.
    ui::Window* under = ui::windowFromPoint(m_last);
    if (!under) {
        TIP_LOG("WindowFromPoint failed");
    } else if (under == m_pOwner) {
        if (m_pHandler) m_pHandler->OnTipRequest(m_last.x, m_last.y);
    } else {
        TIP_LOG("WindowFromPoint hwnd != m_hOwner ");
        DestroyTip();
    }
}

void CTipUI::ShowTip(const std::string& text, ui::Window* parent, int x, int y, int hotLeft, int hotTop,
                     int hotRight, int hotBottom) {
    DestroyTip();
    m_bTipsActive = true;
    m_hot = gfx::Rect{hotLeft, hotTop, hotRight, hotBottom};
    m_tip = std::make_unique<TipPopup>(parent, m_pHandler);
    // The 100 by 30 size is provisional, and remains for an empty text unless the handler changes
    // it.
    if (!m_tip->create(ui::WindowKind::Popup, gfx::Rect{x, y, x + 100, y + 30}, text)) {
        m_tip.reset();
        return;
    }
    if (!text.empty()) {
        gfx::DC dc = m_tip->measuringDC();
        // The same font as in onPaint, or the measured size would not fit the drawn text. A text
        // of 50 by 13 gives a window of 56 by 15: 2 pixels to its left and 4 to its right.
        dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
        const gfx::Size size = dc.textExtent(text);
        m_tip->moveWindow(gfx::Rect{x, y, x + size.cx + 6, y + size.cy + 2});
    }
    if (m_pHandler) {
        m_pHandler->OnTipCreated(*m_tip);
        m_pHandler->PlaceTip(*m_tip);
    }
    // Shown last, so that the tip does not appear before the handler has sized and placed it.
    m_tip->show();
}

void CTipUI::HideTip() {
    DisarmTimer(kRestTimer, m_bTimer1);
    DestroyTip();
    m_bTipsActive = false;
}
