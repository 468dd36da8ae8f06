/*
 * Gives a search a progress dialog only when it takes long. Step does nothing visible until the
 * delay since construction has passed; it then creates a CGenericProgress, and from there on hands
 * it the scaled position and returns its answer, which is false after a cancel. The clock and the
 * shown hook are shared by all instances.
 */
#include "shell/kit/SearchProgress.h"

#include <algorithm>
#include <climits>

#include "platform/ui/Application.h"
#include "shell/kit/GenericProgress.h"

namespace {

CSearchProgress::Clock& clockHook() {
    static CSearchProgress::Clock clock;
    return clock;
}

CSearchProgress::ShownHook& shownHook() {
    static CSearchProgress::ShownHook hook;
    return hook;
}

std::uint64_t now() {
    return clockHook() ? clockHook()() : plat::ui::tickCount();
}

// The progress bar holds an int: large step counts are scaled into its range.
int toBar(std::size_t value, std::size_t total) {
    constexpr std::size_t kMax = INT_MAX / 2;
    // Totals up to INT_MAX / 2 pass unchanged. A larger total is mapped onto that limit, so a
    // half-finished search gives 536870911 of 1073741823.
    if (total <= kMax) return static_cast<int>(value);
    return static_cast<int>(static_cast<double>(value) / static_cast<double>(total) * kMax);
}

}  // namespace

// The delay starts here and not at the first Step, so a replacement clock has to be set before
// construction.
CSearchProgress::CSearchProgress(plat::ui::Window* parent) : m_pParent(parent), m_start(now()) {}

CSearchProgress::~CSearchProgress() = default;

void CSearchProgress::SetClock(Clock clock) {
    clockHook() = std::move(clock);
}

void CSearchProgress::SetShownHook(ShownHook hook) {
    shownHook() = std::move(hook);
}

plat::ui::Dialog* CSearchProgress::GetDialog() const {
    return m_pProgress ? m_pProgress->GetDialog() : nullptr;
}

bool CSearchProgress::IsCancelled() const {
    return m_pProgress && m_pProgress->IsCancelled();
}

bool CSearchProgress::Step(std::size_t done, std::size_t total) {
    if (!m_pProgress) {
        // Without a dialog there is nothing to cancel, so the search is told to go on.
        if (now() - m_start <= kShowAfterMs) return true;
        m_pProgress = std::make_unique<CGenericProgress>(m_pParent, true, false, false);
        m_pProgress->Create();
        // The total scaled against itself gives the bar's full range, which matches the positions
        // passed below.
        m_pProgress->Begin("Find", toBar(total, total));
        m_pProgress->SetMessage("Searching...");
        if (shownHook()) shownHook()(*this);
    }
    // Clamped so that a count running past the total leaves the bar full.
    return m_pProgress->SetPos(toBar(std::min(done, total), total));
}
