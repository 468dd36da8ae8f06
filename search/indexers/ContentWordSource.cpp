/*
 * Keeps one factory for the whole process behind a mutex; creating a source copies the factory
 * under the lock and calls the copy.
 */
#include "search/indexers/ContentWordSource.h"

#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    ContentWordSourceFactory factory;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void RegisterContentWordSource(ContentWordSourceFactory factory) {
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.factory = std::move(factory);
}

std::unique_ptr<IContentWordSource> CreateContentWordSource() {
    ContentWordSourceFactory factory;
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        factory = r.factory;
    }
    // Runs after the lock is released, so a factory may itself register another without a
    // deadlock.
    return factory ? factory() : nullptr;
}
