#pragma once

namespace plat::proc {

// Whether the code including this was built with AddressSanitizer, as its compiler says. Such a
// build reserves the address space of the sanitizer's shadow before main, so none of its
// processes can cap its own address space, and each process it forks costs many times more.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBuiltWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kBuiltWithAddressSanitizer = true;
#else
inline constexpr bool kBuiltWithAddressSanitizer = false;
#endif
#else
inline constexpr bool kBuiltWithAddressSanitizer = false;
#endif

}  // namespace plat::proc
