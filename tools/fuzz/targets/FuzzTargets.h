#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Entry functions of the fuzz targets: each feeds one input to one parser of outside input
// and checks what must hold for any input. A broken rule stops the process (see FuzzCheck),
// so the same functions serve libFuzzer and the replay test of the checked-in corpora.
namespace fuzz {

using EntryFn = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // also the corpus folder tools/fuzz/corpus/<name>
    EntryFn entry;
};

// Every target built into this program.
const std::vector<Target>& allTargets();

// Stops the process with a message naming the broken rule; a fuzzer records the input.
[[noreturn]] void fail(const char* rule, const char* file, int line);

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) ::fuzz::fail(#condition, __FILE__, __LINE__); \
    } while (false)
