/*
 * Holds the exhibit service in one function-local static slot; registering replaces it, and
 * lookups hand out a non-owning pointer.
 */
#include "images/exhibits/ExhibitFiles.h"

namespace {
std::shared_ptr<IExhibitFiles>& registered() {
    static std::shared_ptr<IExhibitFiles> service;
    return service;
}
}  // namespace

IExhibitFiles* GetExhibitFiles() {
    return registered().get();
}

void RegisterExhibitFiles(std::shared_ptr<IExhibitFiles> service) {
    registered() = std::move(service);
}
