#pragma once

namespace plat::sys {

// The kernel's id of the calling thread (gettid).
unsigned long currentThreadId();

}  // namespace plat::sys
