/*
 * Compares the clock with the last noted time to decide whether window events may run now.
 */
#include "shell/kit/PumpThrottle.h"

#include "platform/ui/Application.h"

bool CPumpThrottle::Due() {
    const std::uint64_t now = Now();
    if (!m_last) {
        m_last = now;
        return m_bPumpFirst;
    }
    // With 1000 noted, 1100 is refused and 1101 is due. A refused call keeps the old time, so
    // frequent calls cannot put off the next pump.
    if (now - *m_last <= kIntervalMs) return false;
    m_last = now;
    return true;
}

void CPumpThrottle::SetClock(Clock clock) {
    m_clock = std::move(clock);
    // A time from the old clock would make the next difference meaningless.
    m_last.reset();
}

std::uint64_t CPumpThrottle::Now() const {
    return m_clock ? m_clock() : plat::ui::tickCount();
}
