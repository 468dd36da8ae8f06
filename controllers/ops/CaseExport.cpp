/*
 * Holds the one registered ICaseExport; GetCaseExport lends it without ownership and returns null
 * while none is registered.
 */
#include "controllers/ops/CaseExport.h"

namespace {
std::shared_ptr<ICaseExport>& registered() {
    static std::shared_ptr<ICaseExport> exporters;
    return exporters;
}
}  // namespace

ICaseExport* GetCaseExport() {
    return registered().get();
}

void RegisterCaseExport(std::shared_ptr<ICaseExport> exporters) {
    registered() = std::move(exporters);
}
