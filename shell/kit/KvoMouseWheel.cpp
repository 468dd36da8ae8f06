/*
 * Adds up doubled wheel deltas and calls the derived class's ScrollStep for each full 120.
 */
#include "shell/kit/KvoMouseWheel.h"

#include <cstdint>
#include <cstdlib>

void CKvoMouseWheel::HandleMouseWheel(long first, unsigned long wParam, long) {
    // The cast restores the sign: 0xFF88 is -120, doubled to -240, which gives two backward steps.
    const int delta = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
    m_nWheelDelta += 2 * delta;
    while (std::abs(m_nWheelDelta) >= 120) {
        ScrollStep(first, 0, delta < 0 ? 1 : 0, 0);
        m_nWheelDelta += m_nWheelDelta > 0 ? -120 : 120;
    }
}
