#include "platform/sys/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

namespace plat::sys {

std::uint32_t secureRandom() {
    std::uint32_t value = 0;
    for (;;) {
        const ssize_t n = ::getrandom(&value, sizeof value, 0);
        if (n == static_cast<ssize_t>(sizeof value)) return value;
        if (n < 0 && errno != EINTR) break;
    }
    // getrandom is missing only on very old kernels; random_device reads /dev/urandom there.
    std::random_device device;
    return device();
}

}  // namespace plat::sys
