/*
 * Keeps one shared implementation for the process; GetTranscriptOps lends a raw pointer, which a
 * later registration may leave dangling.
 */
#include "display/TranscriptOps.h"

namespace {

std::shared_ptr<ITranscriptOps>& registered() {
    static std::shared_ptr<ITranscriptOps> ops;
    return ops;
}

}  // namespace

void RegisterTranscriptOps(std::shared_ptr<ITranscriptOps> ops) {
    registered() = std::move(ops);
}

ITranscriptOps* GetTranscriptOps() {
    return registered().get();
}
