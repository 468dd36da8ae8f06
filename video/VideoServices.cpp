/*
 * Keeps the process's one registered video pane and decides whether a transcript has video to
 * play. The pane queries read what registration stored, so before that they find null and report
 * not playing. The transcript check looks at the current bundle and needs no pane.
 */
#include "video/VideoServices.h"

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "platform/fs/FileSystem.h"

namespace {
// A function-local static is built on first use, so registration works even during another file's
// static initialisation.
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

bool TranscriptHasVideo(const CContentId& id) {
    CBundleManager* bundles = GetBundleManager();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    if (bundle == nullptr) return false;
    CPubBundleTranscript record;
    if (bundle->GetTranscript(id, record) && record.m_bIsMediaPresent) return true;
    // A user cannot set the flag: a synchronisation file that is there is what counts.
    const std::string synchronisation = bundles->GetTranscriptVideoFile(id);
    return !synchronisation.empty() && plat::fs::exists(synchronisation) &&
           !plat::fs::isDirectory(synchronisation);
}
