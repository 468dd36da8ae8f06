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
    // The least time one input may take before libFuzzer counts it as a hang, in seconds, for a
    // target whose ordinary inputs take seconds (0: whatever the run gives).
    int unitSeconds = 0;
};

// Every target built into this program.
const std::vector<Target>& allTargets();

// A libFuzzer command line for the target: a -timeout below the target's own unit time-out is
// raised by a flag added last (libFuzzer takes the last of a flag); without -timeout libFuzzer's
// own default is longer. The arguments come back unchanged otherwise.
std::vector<std::string> withUnitTimeout(const std::string& target, std::vector<std::string> arguments);

// Stops the process with a message naming the broken rule; a fuzzer records the input.
[[noreturn]] void fail(const char* rule, const char* file, int line);

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) ::fuzz::fail(#condition, __FILE__, __LINE__); \
    } while (false)
