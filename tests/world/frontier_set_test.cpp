// The carving frontier hands out keys in the order of the standard chained
// hash set with the same bucket count.
#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "engine/random.h"
#include "world/frontier_set.h"

using vorrak::FrontierSet;

TEST(FrontierSet, KeepsTheOrderOfTheStandardHashSet) {
    for (size_t capacity : {size_t(1), size_t(37), size_t(144), size_t(161 * 161)}) {
        std::unordered_set<uint32_t> standard;
        standard.reserve(capacity);
        int const side = capacity < 4 ? 2 : 161;
        FrontierSet frontier = FrontierSet::withBuckets(static_cast<uint32_t>(standard.bucket_count()), side * side);
        Xoshiro256StarStar random;
        random.seed(capacity);
        std::vector<uint32_t> fromStandard, fromFrontier;
        for (int step = 0; step < 60000; ++step) {
            // Inserts outnumber pops early on, so runs and buckets fill up.
            bool const insert = standard.empty() || (standard.size() < capacity && random.uniformInt(0, 9) < 6);
            if (insert) {
                int const x = random.uniformInt(0, side - 1);
                int const y = random.uniformInt(0, side - 1);
                uint32_t const key = static_cast<uint32_t>(x | y << 16);
                if (standard.insert(key).second) frontier.insertAbsent(key, static_cast<uint32_t>(x * side + y));
            } else {
                fromStandard.push_back(*standard.begin());
                standard.erase(standard.begin());
                FrontierSet::Entry const popped = frontier.popFront();
                EXPECT_EQ(popped.slot, (popped.key & 0xFFFF) * side + (popped.key >> 16)) << "a key comes back with its slot";
                fromFrontier.push_back(popped.key);
            }
            ASSERT_EQ(standard.size(), frontier.size());
            ASSERT_EQ(standard.bucket_count(), frontier.bucketCount()) << "the standard set must not rehash here";
        }
        ASSERT_GT(fromStandard.size(), 1000u);
        EXPECT_EQ(fromStandard, fromFrontier) << "capacity " << capacity;
    }
}

TEST(FrontierSet, BucketsArePrimeAndCoverTheCapacity) {
    EXPECT_EQ(FrontierSet(100, 0).bucketCount(), 101u);
    EXPECT_EQ(FrontierSet(0, 0).bucketCount(), 2u);
    FrontierSet set(10, 3);
    set.insertAbsent(3, 0);
    set.insertAbsent(14, 1);  // same bucket as 3 (11 buckets): goes to the front of its run
    set.insertAbsent(5, 2);   // an empty bucket: goes to the front of the list
    EXPECT_EQ(set.popFront().key, 5u);
    EXPECT_EQ(set.popFront().key, 14u);
    EXPECT_EQ(set.popFront().key, 3u);
    EXPECT_TRUE(set.empty());
}
