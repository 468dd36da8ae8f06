/*
 * Checks that a vector's room given back on a thread goes to that thread's next take of the same
 * element type, once only and only within the size limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "search/indexers/ScratchBuffers.h"

TEST(ScratchBuffers, ATakenVectorHasTheRoomGivenBackOnItsThreadWithinTheLimit) {
    std::thread([] {
        std::vector<std::uint32_t> rows(1000, 7);
        const std::size_t room = rows.capacity();
        GiveBackScratch(rows);
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(rows.capacity(), 0u);
        std::vector<std::uint32_t> again = TakeScratch<std::uint32_t>();
        EXPECT_TRUE(again.empty());
        EXPECT_EQ(again.capacity(), room);
        EXPECT_EQ(TakeScratch<std::uint32_t>().capacity(), 0u);  // nothing more kept

        // Room beyond the thread's limit is freed, not kept.
        std::vector<char> huge(kScratchKeptBytes + 1);
        GiveBackScratch(huge);
        EXPECT_EQ(TakeScratch<char>().capacity(), 0u);
        // Leaves room kept on this thread, so the check after the join would fail if threads
        // shared it.
        GiveBackScratch(again);
    }).join();
    // Another thread keeps its own room.
    EXPECT_EQ(TakeScratch<std::uint32_t>().capacity(), 0u);
}
