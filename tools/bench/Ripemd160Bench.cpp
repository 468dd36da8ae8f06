// Speed of the RIPEMD-160 compression that the package reader's digest check runs, beside the
// plain table-driven loop it replaced (kept with the tests as their reference), on the same
// 256 MiB of pseudo-random bytes in the same run. Both must end in the same state.
//
// Usage: ripemd160_bench [rounds]    (default 5; each figure is the best of the rounds)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/crypto/Ripemd160.h"
#include "foundation/crypto/tests/Ripemd160Reference.h"
#include "tools/bench/BenchArguments.h"

namespace {

constexpr std::size_t kBytes = std::size_t(256) << 20;

using Compress = void (*)(std::uint32_t*, const std::uint8_t*);

// Best time of `rounds` passes over the whole buffer, in seconds; `state` is left as the
// last pass made it.
double bestSeconds(Compress compress, const std::vector<std::uint8_t>& data, int rounds,
                   std::uint32_t state[5]) {
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        Ripemd160Init(state);
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t offset = 0; offset < data.size(); offset += 64)
            compress(state, data.data() + offset);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        if (taken.count() < best) best = taken.count();
    }
    return best;
}

}  // namespace

constexpr const char* kUsage =
    "usage: ripemd160_bench [rounds]\nRIPEMD-160 compression beside the table-driven loop, best of the "
    "rounds (5).\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    bench::AtMostArguments("ripemd160_bench", argc, argv, 1, kUsage);
    const int rounds = argc > 1 ? bench::NumberArgument("ripemd160_bench", argv[1], 1, kUsage) : 5;
    std::vector<std::uint8_t> data(kBytes);
    std::mt19937_64 random(160);
    for (std::size_t i = 0; i < data.size(); i += 8) {
        const std::uint64_t value = random();
        std::memcpy(data.data() + i, &value, 8);
    }

    std::uint32_t reference[5];
    std::uint32_t ours[5];
    const double referenceSeconds = bestSeconds(ripemd160_reference::compress, data, rounds, reference);
    const double oursSeconds = bestSeconds(Ripemd160Compress, data, rounds, ours);
    if (std::memcmp(reference, ours, sizeof ours) != 0) {
        std::fprintf(stderr, "states differ: %s against %s\n", Ripemd160ToHex(ours).c_str(),
                     Ripemd160ToHex(reference).c_str());
        return 1;
    }

    const double megabytes = double(kBytes) / 1e6;
    std::printf("RIPEMD-160 compression over %zu MiB, best of %d rounds\n", kBytes >> 20, rounds);
    std::printf("  table-driven loop (reference): %8.1f MB/s\n", megabytes / referenceSeconds);
    std::printf("  Ripemd160Compress (unrolled):  %8.1f MB/s\n", megabytes / oursSeconds);
    std::printf("  ratio: %.2fx\n", referenceSeconds / oursSeconds);
    return 0;
}
