#pragma once
#include <cstddef>
#include <vector>

// The room of the large vectors of an index build (references, rows, sort keys), kept by the
// thread from one build to the next. A build touches a few megabytes of such vectors; freed, the
// memory goes back to the system and every page costs a fault again in the next build. A thread
// keeps at most kScratchKeptBytes of room; what would pass that is freed.
inline constexpr std::size_t kScratchKeptBytes = std::size_t{64} << 20;

namespace scratch_detail {
// The bytes of room the calling thread keeps, over every element type.
std::size_t& KeptBytes();

template <typename T>
std::vector<std::vector<T>>& Kept() {
    thread_local std::vector<std::vector<T>> kept;
    return kept;
}
}  // namespace scratch_detail

// An empty vector with the largest room the thread kept for this element type (none: no room).
template <typename T>
std::vector<T> TakeScratch() {
    auto& kept = scratch_detail::Kept<T>();
    if (kept.empty()) return {};
    std::vector<T> taken = std::move(kept.back());
    kept.pop_back();
    scratch_detail::KeptBytes() -= taken.capacity() * sizeof(T);
    return taken;
}

// Empties the vector and keeps its room for the thread's next TakeScratch, within the limit.
template <typename T>
void GiveBackScratch(std::vector<T>& buffer) {
    buffer.clear();
    const std::size_t bytes = buffer.capacity() * sizeof(T);
    std::size_t& keptBytes = scratch_detail::KeptBytes();
    if (bytes == 0 || keptBytes + bytes > kScratchKeptBytes) {
        std::vector<T>().swap(buffer);
        return;
    }
    auto& kept = scratch_detail::Kept<T>();
    kept.push_back(std::move(buffer));
    keptBytes += bytes;
    buffer = std::vector<T>();
}
