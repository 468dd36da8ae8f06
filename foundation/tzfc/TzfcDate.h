#pragma once
#include <cstdint>

namespace TZFC {

// A point in time to the nanosecond since 1970 (UTC), as a file system reports it.
class LDate {
public:
    LDate() = default;
    explicit LDate(std::int64_t nanoseconds) : m_nNanoseconds(nanoseconds) {}

    std::int64_t Nanoseconds() const { return m_nNanoseconds; }
    bool operator==(const LDate&) const = default;

private:
    std::int64_t m_nNanoseconds = 0;
};

}  // namespace TZFC
