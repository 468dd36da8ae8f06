/*
 * Lets threads of one process exclude each other through a plain re-entrant lock, a re-entrant
 * lock with a time limit, and one process-wide instance of the latter. The timed lock keeps an
 * owner and a count behind a short-lived internal mutex, and waiters sleep on a condition variable
 * until the count is back at 0. The free functions and the scope guard at the end all reach the
 * same instance.
 */
#include "foundation/tzfc/TzfcSync.h"

#include <chrono>

namespace TZFC {

LSyncObject::~LSyncObject() = default;

LMutex::LMutex() = default;
LMutex::~LMutex() = default;

void LMutex::Lock() {
    m_Section.lock();
}

void LMutex::Unlock() {
    m_Section.unlock();
}

bool LMutex::TryLock() {
    return m_Section.try_lock();
}

LTimedMutex::LTimedMutex() = default;
LTimedMutex::~LTimedMutex() = default;

void LTimedMutex::Lock() {
    Lock(kInfinite);
}

void LTimedMutex::Lock(std::uint32_t milliseconds) {
    const auto self = std::this_thread::get_id();
    std::unique_lock guard(m_Guard);
    // Free means unheld or already held by this thread, which is what makes the lock re-entrant.
    auto isFree = [&] { return m_nCount == 0 || m_Owner == self; };
    if (milliseconds == kInfinite) {
        // Waiting releases m_Guard, so the owner can get into Unlock meanwhile.
        m_Released.wait(guard, isFree);
    } else if (!m_Released.wait_for(guard, std::chrono::milliseconds(milliseconds), isFree)) {
        throw Exception();
    }
    m_Owner = self;
    ++m_nCount;
}

void LTimedMutex::Unlock() {
    std::lock_guard guard(m_Guard);
    if (m_nCount == 0 || m_Owner != std::this_thread::get_id()) return;
    if (--m_nCount == 0) {
        // The owner is cleared only at the outermost unlock; one waiter is enough to wake, since
        // just one can take the lock.
        m_Owner = {};
        m_Released.notify_one();
    }
}

bool LTimedMutex::TryLock() {
    try {
        // With a limit of 0 the condition is still tested once, so a free lock is taken without
        // waiting.
        Lock(0);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

namespace {
LTimedMutex& buildMutex() {
    // Made on first use, which C++ guarantees happens once even when several threads arrive
    // together.
    static LTimedMutex mutex;
    return mutex;
}
}  // namespace

LBuildMutexGuard::LBuildMutexGuard(bool lock) {
    if (lock) LockBuildMutex(kInfinite);
}

LBuildMutexGuard::~LBuildMutexGuard() {
    UnlockBuildMutex();
}

}  // namespace TZFC

void LockBuildMutex(std::uint32_t milliseconds) {
    TZFC::buildMutex().Lock(milliseconds);
}

void UnlockBuildMutex() {
    TZFC::buildMutex().Unlock();
}
