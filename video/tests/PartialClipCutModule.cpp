// A clip-cutting module that lacks its Windows Media entry: a program must treat it as missing.
#include <atomic>
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int tessaly_clipcut_cut(const char*, const char*,
                                                                          std::int64_t, std::int64_t,
                                                                          const std::atomic<bool>*) {
    return 0;
}
