#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "foundation/tzfc/TzfcException.h"

namespace TZFC {

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

class LSyncObject {
public:
    virtual ~LSyncObject();
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool TryLock() = 0;
};

// A re-entrant lock for threads of one process.
class LMutex : public LSyncObject {
public:
    LMutex();
    ~LMutex() override;
    void Lock() override;
    void Unlock() override;
    bool TryLock() override;

private:
    std::recursive_mutex m_Section;
};

// A re-entrant lock whose timed lock throws when it cannot acquire the lock in time. Ownership
// is per thread: every lock needs its own unlock from the same thread, and an unlock by a
// thread that does not own it does nothing.
class LTimedMutex : public LSyncObject {
public:
    class Exception : public LException {};

    LTimedMutex();
    ~LTimedMutex() override;
    void Lock() override;
    void Unlock() override;
    bool TryLock() override;
    // Acquires within `milliseconds` (kInfinite waits for ever) or throws LTimedMutex::Exception.
    virtual void Lock(std::uint32_t milliseconds);

private:
    std::mutex m_Guard;
    std::condition_variable m_Released;
    std::thread::id m_Owner;
    unsigned m_nCount = 0;
};

// A scope that holds the process-wide build lock when constructed with true.
class LBuildMutexGuard {
public:
    explicit LBuildMutexGuard(bool lock);
    ~LBuildMutexGuard();
    LBuildMutexGuard(const LBuildMutexGuard&) = delete;
    LBuildMutexGuard& operator=(const LBuildMutexGuard&) = delete;
};

}  // namespace TZFC

// The process-wide lock that keeps two word-index builds of one process apart.
void LockBuildMutex(std::uint32_t milliseconds);
void UnlockBuildMutex();
