#pragma once
#include <memory>

namespace plat::fs {

// Keeps the listings that name lookups without regard to case read (see hostPath), for the
// thread that made the object and for as long as it lives: a load or an extraction that looks
// up many names lists each folder once instead of once per name. Files and folders that this
// thread creates, removes or renames through plat::fs meanwhile keep the listings current;
// changes made by other threads or processes are not seen until the object goes, so hold one
// only for the span of one operation. While one is held, a second one on the same thread does
// nothing (the outer one serves both).
class FolderListingCache {
public:
    FolderListingCache();
    ~FolderListingCache();
    FolderListingCache(const FolderListingCache&) = delete;
    FolderListingCache& operator=(const FolderListingCache&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;  // null when an outer object serves the thread
};

}  // namespace plat::fs
