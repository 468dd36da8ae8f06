// The compiler's own word on AddressSanitizer, taken before anything is included: a header may
// define __has_feature for a compiler that has none (Qt's do, as 0, for GCC).
#if defined(__SANITIZE_ADDRESS__)
#define COMPILER_SAYS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COMPILER_SAYS_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef COMPILER_SAYS_ADDRESS_SANITIZER
#define COMPILER_SAYS_ADDRESS_SANITIZER 0
#endif

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/proc/Process.h"
#include "platform/proc/Sanitizer.h"

using namespace plat::proc;

namespace {

// Whether this process runs AddressSanitizer's runtime: its entry point is among the symbols.
bool runsAddressSanitizer() {
    return ::dlsym(RTLD_DEFAULT, "__asan_init") != nullptr;
}

}  // namespace

// The build's answer is the compiler's and the running process's, in the header and in the
// library alike: a wrong one would make the cap tests skip while the programs set no cap, or
// cap a sanitized program's address space below its shadow.
TEST(Sanitizer, TheBuildsAnswerIsWhatTheProcessRuns) {
    const bool running = runsAddressSanitizer();
    EXPECT_EQ(kBuiltWithAddressSanitizer, bool(COMPILER_SAYS_ADDRESS_SANITIZER));
    EXPECT_EQ(kBuiltWithAddressSanitizer, running);
    EXPECT_EQ(canLimitOwnAddressSpace(), !running);

    // The cap itself, in a child: set where the process can hold one, left alone where not.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit before{};
        ::getrlimit(RLIMIT_AS, &before);
        limitOwnAddressSpace(1024);
        rlimit after{};
        ::getrlimit(RLIMIT_AS, &after);
        const bool capped = after.rlim_cur == (rlim_t(1024) << 20) && after.rlim_max == (rlim_t(1024) << 20);
        const bool untouched = after.rlim_cur == before.rlim_cur && after.rlim_max == before.rlim_max;
        ::_exit(running ? (untouched ? 0 : 1) : (capped ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 1 ? "a sanitized process capped its address space"
                                                                   : "the process set no cap on its address space");
}
