#pragma once
#include <cstdint>

namespace plat::sys {

// A number from the system's secure random source.
std::uint32_t secureRandom();

}  // namespace plat::sys
