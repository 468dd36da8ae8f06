#include "video/VideoServices.h"

namespace {
std::shared_ptr<IHistoricalVideoPane>& pane() {
    static std::shared_ptr<IHistoricalVideoPane> registered;
    return registered;
}
}  // namespace

void RegisterVideoPane(std::shared_ptr<IHistoricalVideoPane> registered) {
    pane() = std::move(registered);
}

IHistoricalVideoPane* GetVideoPane() {
    return pane().get();
}

bool VideoPaneIsPlaying() {
    IHistoricalVideoPane* registered = pane().get();
    return registered != nullptr && registered->IsPlaying();
}
