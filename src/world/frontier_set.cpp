/*
 * Sizes the set: both constructing paths end in setBuckets, which lays out the one memory block
 * and marks each bucket empty.
 */
#include "world/frontier_set.h"

#include <algorithm>

namespace vorrak {

namespace {
bool isPrime(uint64_t n) {
    if (n < 2) return false;
    for (uint64_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) return false;
    }
    return true;
}
}  // namespace

FrontierSet::FrontierSet(size_t capacity, size_t slots) : FrontierSet(slots) {
    // A capacity of 8 tries 8, 9 and 10 and settles on 11.
    uint64_t prime = std::max<uint64_t>(capacity, 2);
    while (!isPrime(prime)) ++prime;
    setBuckets(static_cast<uint32_t>(prime));
}

FrontierSet FrontierSet::withBuckets(uint32_t bucketCount, size_t slots) {
    FrontierSet set(slots);
    set.setBuckets(std::max<uint32_t>(bucketCount, 1));
    return set;
}

void FrontierSet::setBuckets(uint32_t bucketCount) {
    buckets = bucketCount;
    // With one bucket this wraps to 0, which is why bucketOf answers that case itself.
    inverse = UINT64_MAX / buckets + 1;
    // The slots are left unwritten: each is written when a key comes in.
    memory = std::make_unique_for_overwrite<int32_t[]>(2 * slots + buckets);
    nodes = memory.get();
    before = nodes + 2 * slots;
    std::fill(before, before + buckets, NONE);
}

}  // namespace vorrak
