/*
 * Keeps one count per thread, so updating it needs no lock.
 */
#include "search/indexers/ScratchBuffers.h"

std::size_t& scratch_detail::KeptBytes() {
    thread_local std::size_t bytes = 0;
    return bytes;
}
