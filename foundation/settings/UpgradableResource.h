#pragma once
#include <cstdint>

namespace _IVersionUpgrade {

// Base of a resource whose stored format can be upgraded (the word-index database connection).
class CUpgradableResource {
public:
    virtual ~CUpgradableResource() = default;

protected:
    std::int32_t m_nVersion = 0;
    std::int32_t m_nUpgradeVersion = 0;
};

}  // namespace _IVersionUpgrade
