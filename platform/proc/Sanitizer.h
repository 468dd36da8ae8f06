#pragma once

namespace plat::proc {

// Whether this build runs under AddressSanitizer, as the build itself says: the top-level
// CMakeLists.txt defines TESSALY_ADDRESS_SANITIZER for every file with TESSALY_SANITIZE or
// TESSALY_FUZZ, so that every file answers alike whatever it included first. Such a build
// reserves the address space of the sanitizer's shadow before main, so none of its processes can
// cap its own address space, and each process it forks costs many times more.
#ifdef TESSALY_ADDRESS_SANITIZER
inline constexpr bool kBuiltWithAddressSanitizer = true;
#else
inline constexpr bool kBuiltWithAddressSanitizer = false;
#endif

}  // namespace plat::proc
