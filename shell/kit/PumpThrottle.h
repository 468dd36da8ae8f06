#pragma once
#include <cstdint>
#include <functional>
#include <optional>

// Lets a message pump run at most once per 100 ms. Each throttle keeps its own last-pump time;
// the clock (milliseconds) can be replaced for tests.
class CPumpThrottle {
public:
    using Clock = std::function<std::uint64_t()>;
    static constexpr std::uint64_t kIntervalMs = 100;

    // With pumpFirst the first call is due; without, the first call only notes the time.
    explicit CPumpThrottle(bool pumpFirst) : m_bPumpFirst(pumpFirst) {}

    // True, with the time noted, when more than 100 ms have passed since the last due call.
    bool Due();
    // Null: the window layer's tick count. Forgets the last time.
    void SetClock(Clock clock);
    std::uint64_t Now() const;

private:
    bool m_bPumpFirst;
    Clock m_clock;
    std::optional<std::uint64_t> m_last;
};
