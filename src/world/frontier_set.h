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

}  // namespace vorrak
