// The frontier of the maze carving: a set of cell keys (x | y << 16) that hands
// out its first element in iteration order. It keeps exactly the order of the
// standard library's chained hash set (libstdc++'s unordered_set) with a fixed
// bucket count: a new key goes to the front of its bucket's run, or to the
// front of the list when its bucket is empty. The carving knows which cells are
// in the set, so the set never searches a chain, and it stores each node's
// bucket, so it never divides except once per insert (by multiplication).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorrak {

class FrontierSet {
public:
    // Room for `capacity` keys without growing; the bucket count is the
    // smallest prime not below it.
    explicit FrontierSet(size_t capacity);
    // A set with exactly this many buckets (at least 1).
    static FrontierSet withBuckets(uint32_t bucketCount);

    bool empty() const { return head == NONE; }
    size_t size() const { return count; }
    uint32_t bucketCount() const { return buckets; }

    // Adds a key that is not in the set (the caller keeps track).
    void insertAbsent(uint32_t key);
    // Removes and returns the first key in iteration order; the set must not be empty.
    uint32_t popFront();

private:
    struct Node {
        uint32_t key;
        uint32_t bucket;
        int32_t next;
    };
    static constexpr int32_t NONE = -1;
    static constexpr int32_t HEAD = -2;  // "before the first node"

    FrontierSet() = default;
    void setBuckets(uint32_t bucketCount);
    uint32_t bucketOf(uint32_t key) const;
    int32_t& linkAfter(int32_t node) { return node == HEAD ? head : nodes[node].next; }

    uint32_t buckets = 1;
    uint64_t inverse = 0;  // 2^64 / buckets, rounded up, for the exact fast modulo
    std::vector<Node> nodes;
    std::vector<int32_t> freeNodes;
    std::vector<int32_t> before;  // per bucket: the node before its first node, HEAD, or NONE when empty
    int32_t head = NONE;
    size_t count = 0;
};

// Inline: the carving calls these once per cell it looks at.
inline uint32_t FrontierSet::bucketOf(uint32_t key) const {
    // key mod buckets for 32-bit values (Lemire's fast modulo); one bucket
    // takes every key.
    if (buckets == 1) return 0;
    uint64_t const low = inverse * key;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * buckets) >> 64);
}

inline void FrontierSet::insertAbsent(uint32_t key) {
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

inline uint32_t FrontierSet::popFront() {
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
