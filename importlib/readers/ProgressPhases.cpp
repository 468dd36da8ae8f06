/*
 * Keeps the sums behind a progress display: finished phases add their full size to m_nCompleted,
 * and the current one adds its limited position.
 */
#include "importlib/readers/ProgressPhases.h"

#include <new>

#include "foundation/files/XErrHandler.h"

void CProgressPhases::Clear() {
    m_Sizes.clear();
    m_nTotal = 0;
    Reset();
}

int CProgressPhases::SetPhaseSize(int index, std::uint32_t size) {
    if (index < 0) return 0;
    try {
        m_Sizes.resize(static_cast<std::size_t>(index) + 1, 0);
    } catch (const std::bad_alloc&) {
        XErrReport("XERR_OUTOFMEMORY");
        return 0;
    }
    m_Sizes[index] = size;
    // Summed afresh, because the resize may have dropped phases as well as added them.
    m_nTotal = 0;
    for (std::uint32_t s : m_Sizes) m_nTotal += s;
    return 1;
}

void CProgressPhases::NextPhase() {
    // After the last phase this does nothing, so the completed work cannot pass the total.
    if (m_nPhase < 0 || static_cast<std::size_t>(m_nPhase) >= m_Sizes.size()) return;
    m_nCompleted += m_Sizes[m_nPhase];
    m_nPosition = 0;
    ++m_nPhase;
}

void CProgressPhases::SetPhasePos(std::uint32_t pos) {
    if (m_nPhase < 0 || static_cast<std::size_t>(m_nPhase) >= m_Sizes.size()) return;
    m_nPosition = pos < m_Sizes[m_nPhase] ? pos : m_Sizes[m_nPhase];
}

void CProgressPhases::Reset() {
    m_nPhase = 0;
    m_nCompleted = 0;
    m_nPosition = 0;
}
