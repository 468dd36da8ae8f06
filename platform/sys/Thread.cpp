/*
 * Gives the calling thread's kernel id as an unsigned long.
 */
#include "platform/sys/Thread.h"

#include <unistd.h>

namespace plat::sys {

unsigned long currentThreadId() {
    return static_cast<unsigned long>(::gettid());
}

}  // namespace plat::sys
