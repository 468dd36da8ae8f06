/*
 * Holds one process-wide factory; registering replaces it, and the getter lends a pointer that is
 * null while none is held.
 */
#include "shell/app/navpane/NavVideoArea.h"

namespace {
std::shared_ptr<INavVideoAreaFactory>& Factory() {
    static std::shared_ptr<INavVideoAreaFactory> factory;
    return factory;
}
}  // namespace

void RegisterNavVideoAreaFactory(std::shared_ptr<INavVideoAreaFactory> factory) {
    Factory() = std::move(factory);
}

INavVideoAreaFactory* GetNavVideoAreaFactory() {
    return Factory().get();
}
