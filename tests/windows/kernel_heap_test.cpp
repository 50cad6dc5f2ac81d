// The window memory's allocator.
#include <gtest/gtest.h>

#include <vector>

#include "windows/detail/kernel_heap.h"

namespace {

using namespace windows::detail;

// Drives the allocator over 1000 bytes and judges it by the offsets it returns and by heap_stats.
// An offset of 0 means refusal, and heap_ptr turns any other into an address. The exact sizes
// expected below follow from one cost rule: a request is rounded up to an even size, gains 6
// bytes, and takes at least 12.
struct HeapTest : ::testing::Test {
    std::vector<uint8_t> memory = std::vector<uint8_t>(1000);
    Heap heap;
    void SetUp() override { ASSERT_TRUE(heap_init(heap, memory.data(), memory.size())); }
};

TEST_F(HeapTest, FreshHeapIsOneBlockAndStatsCountUsableBytes) {
    const HeapStats s = heap_stats(heap);
    EXPECT_EQ(s.blocks, 1u);
    EXPECT_EQ(s.largest, s.total_free);
    // The largest free block is exactly what one request can take.
    EXPECT_EQ(heap_alloc(heap, s.largest + 1), 0);
    EXPECT_NE(heap_alloc(heap, s.largest), 0);
    // The one block was taken whole, so nothing is left and even a single byte is refused.
    EXPECT_EQ(heap_stats(heap).blocks, 0u);
    EXPECT_EQ(heap_alloc(heap, 1), 0);
}

TEST_F(HeapTest, AllocationsDoNotOverlapAndCostTheOverhead) {
    const unsigned before = heap_stats(heap).total_free;
    const uint16_t a = heap_alloc(heap, 100), b = heap_alloc(heap, 7), c = heap_alloc(heap, 1);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_NE(c, 0);
    // The three blocks are filled before any is read back, so an overlap can show up as a changed
    // byte.
    std::fill_n(heap_ptr(heap, a), 100, 0xA1);
    std::fill_n(heap_ptr(heap, b), 7, 0xB2);
    std::fill_n(heap_ptr(heap, c), 1, 0xC3);
    EXPECT_EQ(heap_ptr(heap, a)[99], 0xA1);
    EXPECT_EQ(heap_ptr(heap, b)[6], 0xB2);
    EXPECT_EQ(heap_ptr(heap, c)[0], 0xC3);
    // 100 + 6, 8 + 6, and the 12-byte minimum.
    EXPECT_EQ(before - heap_stats(heap).total_free, 106u + 14u + 12u);
}

TEST_F(HeapTest, FreedNeighboursMergeInAnyOrder) {
    const unsigned before = heap_stats(heap).total_free;
    const uint16_t a = heap_alloc(heap, 50), b = heap_alloc(heap, 50), c = heap_alloc(heap, 50);
    EXPECT_TRUE(heap_free(heap, a));
    EXPECT_TRUE(heap_free(heap, c));
    EXPECT_EQ(heap_stats(heap).blocks, 2u) << "c merges with the rest, a stands alone";
    // b lies between the two holes, so this free has to join on both sides at once. The total
    // returning to its first value shows that no overhead stays lost.
    EXPECT_TRUE(heap_free(heap, b));
    const HeapStats s = heap_stats(heap);
    EXPECT_EQ(s.blocks, 1u);
    EXPECT_EQ(s.total_free, before);
}

TEST_F(HeapTest, BestFitTakesTheSmallestHoleThatFits) {
    const uint16_t big = heap_alloc(heap, 200);
    // The two small blocks stay in use to keep the holes apart; without them the freed neighbours
    // would merge into one.
    const uint16_t sep1 = heap_alloc(heap, 10);
    const uint16_t small = heap_alloc(heap, 40);
    const uint16_t sep2 = heap_alloc(heap, 10);
    ASSERT_NE(sep1, 0);
    ASSERT_NE(sep2, 0);
    heap_free(heap, big);
    heap_free(heap, small);
    // The request needs 40 + 6 = 46 bytes, exactly the freed hole, so the same offset comes back
    // although the 206-byte hole would also do.
    EXPECT_EQ(heap_alloc(heap, 40), small);
}

// A request smaller than every hole goes to the smallest of them, not the largest; what is left of
// it stays free when it can hold a block (12 bytes) and goes with the request otherwise.
TEST_F(HeapTest, BestFitSplitsTheHoleDownToATwelveByteLeftover) {
    const uint16_t big = heap_alloc(heap, 200);
    ASSERT_NE(heap_alloc(heap, 10), 0);
    const uint16_t small = heap_alloc(heap, 40);  // a block of 46 bytes
    ASSERT_NE(heap_alloc(heap, 10), 0);
    heap_free(heap, big);
    heap_free(heap, small);
    EXPECT_EQ(heap_alloc(heap, 28), small + 12) << "34 bytes from the end of the 46, 12 left in front";
    // The three are the 206-byte hole, the 12-byte leftover and the untouched rest.
    EXPECT_EQ(heap_stats(heap).blocks, 3u);
    // 6 + 6 = 12 fills the leftover exactly.
    EXPECT_EQ(heap_alloc(heap, 6), small) << "the leftover is a block of its own";
    heap_free(heap, small);
    // With both parts free they merge into the 46-byte hole that the next request needs.
    heap_free(heap, static_cast<uint16_t>(small + 12));
    EXPECT_EQ(heap_alloc(heap, 32), small) << "a 46-byte hole for 38: the 8 left over go with it";
    EXPECT_EQ(heap_stats(heap).blocks, 2u);
}

TEST_F(HeapTest, FreesOfWhatIsNotABlockInUseAreRefused) {
    const uint16_t a = heap_alloc(heap, 30);
    const uint16_t b = heap_alloc(heap, 30);
    ASSERT_NE(b, 0);
    // Refused in turn are an offset inside a block, the refusal value itself and an offset far
    // beyond the 1000 bytes.
    EXPECT_FALSE(heap_free(heap, static_cast<uint16_t>(a + 2)));
    EXPECT_FALSE(heap_free(heap, 0));
    EXPECT_FALSE(heap_free(heap, 60000));
    EXPECT_TRUE(heap_free(heap, a));
    EXPECT_FALSE(heap_free(heap, a)) << "double free";
    EXPECT_TRUE(heap_free(heap, b));
    // By now b has been absorbed into a larger free block, so its old offset must not pass for a
    // block in use.
    EXPECT_FALSE(heap_free(heap, b)) << "double free after merging";
    EXPECT_EQ(heap_stats(heap).blocks, 1u);
}

TEST(HeapLimits, TooSmallOrMissingMemoryIsRefusedAndLargeMemoryIsCapped) {
    Heap heap;
    uint8_t tiny[8];
    EXPECT_FALSE(heap_init(heap, tiny, sizeof tiny));
    EXPECT_FALSE(heap_init(heap, nullptr, 1000));
    std::vector<uint8_t> large(100000);
    ASSERT_TRUE(heap_init(heap, large.data(), large.size()));
    // Offsets are 16 bits wide, so a block may not grow past what they can address, however much
    // memory is given.
    EXPECT_LT(heap_stats(heap).largest, 65536u);
}

}  // namespace
