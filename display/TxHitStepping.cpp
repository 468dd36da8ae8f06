/*
 * Steps to the next or previous search hit outside the visible range by a linear scan from the
 * current index, and passes a search's hits to a painter.
 */
#include "display/TxHitStepping.h"

namespace {

bool outside(const CTranscriptRange& visible, CTranscriptPoint point) {
    return !visible.Contains(point);
}

}  // namespace

int NextHitIndex(const std::vector<CTranscriptPoint>* hits, int current, const CTranscriptRange& visible) {
    if (hits == nullptr) return -1;
    const int count = static_cast<int>(hits->size());
    if (current >= count - 1) return -1;
    // A negative `current` means no hit yet, so the scan starts at 0.
    for (int i = current < 0 ? 0 : current + 1; i < count; ++i)
        if (outside(visible, (*hits)[static_cast<std::size_t>(i)])) return i;
    return -1;
}

int PrevHitIndex(const std::vector<CTranscriptPoint>* hits, int current, const CTranscriptRange& visible) {
    if (hits == nullptr || current <= 0) return -1;
    const int count = static_cast<int>(hits->size());
    // A `current` beyond the list is pulled back: with 3 hits and `current` 9, the scan starts at
    // index 2.
    for (int i = (current > count ? count : current) - 1; i >= 0; --i)
        if (outside(visible, (*hits)[static_cast<std::size_t>(i)])) return i;
    return -1;
}

void ApplySearchHits(ITxHitPainter* painter, const std::vector<CTranscriptRange>* hits,
                     const std::string& searchText) {
    if (painter == nullptr) return;
    painter->Clear();
    // Null hits become an empty list.
    painter->SetHits(hits != nullptr ? *hits : std::vector<CTranscriptRange>{}, searchText);
}
