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

FrontierSet::FrontierSet(size_t capacity) {
    uint64_t prime = std::max<uint64_t>(capacity, 2);
    while (!isPrime(prime)) ++prime;
    setBuckets(static_cast<uint32_t>(prime));
    nodes.reserve(capacity);
}

FrontierSet FrontierSet::withBuckets(uint32_t bucketCount) {
    FrontierSet set;
    set.setBuckets(std::max<uint32_t>(bucketCount, 1));
    return set;
}

void FrontierSet::setBuckets(uint32_t bucketCount) {
    buckets = bucketCount;
    inverse = UINT64_MAX / buckets + 1;
    before.assign(buckets, NONE);
}

uint32_t FrontierSet::bucketOf(uint32_t key) const {
    // key mod buckets for 32-bit values (Lemire's fast modulo); one bucket
    // takes every key.
    if (buckets == 1) return 0;
    uint64_t const low = inverse * key;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * buckets) >> 64);
}

void FrontierSet::insertAbsent(uint32_t key) {
    uint32_t const bucket = bucketOf(key);
    int32_t node;
    if (freeNodes.empty()) {
        node = static_cast<int32_t>(nodes.size());
        nodes.push_back({key, bucket, NONE});
    } else {
        node = freeNodes.back();
        freeNodes.pop_back();
        nodes[node] = {key, bucket, NONE};
    }
    int32_t const previous = before[bucket];
    if (previous != NONE) {
        int32_t& link = linkAfter(previous);
        nodes[node].next = link;
        link = node;
    } else {
        nodes[node].next = head;
        head = node;
        if (nodes[node].next != NONE) before[nodes[nodes[node].next].bucket] = node;
        before[bucket] = HEAD;
    }
    ++count;
}

uint32_t FrontierSet::popFront() {
    int32_t const node = head;
    Node const first = nodes[node];
    // The first node opens its bucket's run; when the run ends with it, the
    // bucket empties and the next node's bucket now starts at the head.
    if (first.next == NONE || nodes[first.next].bucket != first.bucket) {
        if (first.next != NONE) before[nodes[first.next].bucket] = HEAD;
        before[first.bucket] = NONE;
    }
    head = first.next;
    freeNodes.push_back(node);
    --count;
    return first.key;
}

}  // namespace vorrak
