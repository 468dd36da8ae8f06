// The lh5 decoder on hostile coded streams, and the coder's round trip on arbitrary data.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/container/CompressionEngine.h"
#include "transcript/container/DecompressionEngine.h"

namespace fuzz {

namespace {
// Larger sizes only make the decoder produce more of the same; a megabyte keeps runs fast.
constexpr std::uint32_t kMaxDecodedSize = 1u << 20;

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    int operator()(unsigned char* buffer, int count) {
        const std::size_t n = std::min(size - pos, static_cast<std::size_t>(count));
        if (n) std::memcpy(buffer, data + pos, n);  // an empty input may have no data pointer
        pos += n;
        return static_cast<int>(n);
    }
};
}  // namespace

// Input: u32 decoded size, then the coded stream (also taken as plain data for the round trip).
void fuzzLh5(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t decodedSize = takeU32(data, size) % (kMaxDecodedSize + 1);

    std::size_t written = 0;
    CDecompressionEngine decoder;
    MemoryReader coded{data, size};
    const bool decoded = decoder.Decode(decodedSize, std::ref(coded), [&](const unsigned char*, int count) {
        FUZZ_CHECK(count > 0 && written + static_cast<std::size_t>(count) <= decodedSize);
        written += static_cast<std::size_t>(count);
        return count;
    });
    FUZZ_CHECK(!decoded || written == decodedSize);

    std::vector<std::uint8_t> stream;
    CCompressionEngine encoder;
    MemoryReader plain{data, size};
    FUZZ_CHECK(encoder.Encode(std::ref(plain), [&](const unsigned char* bytes, int count) {
        stream.insert(stream.end(), bytes, bytes + count);
        return count;
    }));
    std::vector<std::uint8_t> back;
    CDecompressionEngine roundTrip;
    MemoryReader again{stream.data(), stream.size()};
    FUZZ_CHECK(roundTrip.Decode(static_cast<std::uint32_t>(size), std::ref(again), [&](const unsigned char* bytes, int count) {
        back.insert(back.end(), bytes, bytes + count);
        return count;
    }));
    FUZZ_CHECK(back.size() == size && (size == 0 || std::memcmp(back.data(), data, size) == 0));
}

}  // namespace fuzz
