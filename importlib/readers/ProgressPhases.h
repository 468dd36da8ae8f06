#pragma once
#include <cstdint>
#include <vector>

// A progress counter divided into phases of work units. The total is always the sum of the
// phase sizes and the position within a phase never exceeds its size.
class CProgressPhases {
public:
    void Clear();
    // Makes the list exactly index + 1 phases long (new phases are empty) and sets phase
    // `index` to `size`. 0 (with "XERR_OUTOFMEMORY" recorded) when memory runs out.
    int SetPhaseSize(int index, std::uint32_t size);
    // Finishes the current phase and moves to the next.
    void NextPhase();
    // The work done in the current phase, limited to its size.
    void SetPhasePos(std::uint32_t pos);
    // Back to the start of the first phase; the sizes stay.
    void Reset();
    std::uint32_t GetTotal() const { return m_nTotal; }
    std::uint32_t GetPosition() const { return m_nCompleted + m_nPosition; }
    std::size_t GetPhaseCount() const { return m_Sizes.size(); }
    int GetCurrentPhase() const { return m_nPhase; }

private:
    std::vector<std::uint32_t> m_Sizes;
    int m_nPhase = 0;
    std::uint32_t m_nTotal = 0;
    std::uint32_t m_nCompleted = 0;
    std::uint32_t m_nPosition = 0;
};
