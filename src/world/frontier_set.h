// The frontier of the maze carving: a set of cell keys (x | y << 16) that hands
// out its first element in iteration order. It keeps exactly the order of the
// standard library's chained hash set (libstdc++'s unordered_set) with a fixed
// bucket count: a new key goes to the front of its bucket's run, or to the
// front of the list when its bucket is empty. The carving knows which cells are
// in the set, so the set never searches a chain.
//
// Each key lives in a slot the caller names (the carving uses the cell's
// index): a cell is in the frontier at most once, so the slots need no free
// list, and a frontier that grows to thousands of cells never moves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorrak {

class FrontierSet {
public:
    // Buckets for `capacity` keys: the smallest prime not below it; slots
    // 0..slots-1.
    FrontierSet(size_t capacity, size_t slots);
    // A set with exactly this many buckets (at least 1).
    static FrontierSet withBuckets(uint32_t bucketCount, size_t slots);

    struct Entry {
        uint32_t key;
        uint32_t slot;
    };

    bool empty() const { return head == NONE; }
    size_t size() const { return count; }
    uint32_t bucketCount() const { return buckets; }

    // Adds a key that is not in the set (the caller keeps track) in a slot
    // that holds no key.
    void insertAbsent(uint32_t key, uint32_t slot);
    // Removes and returns the first key in iteration order and its slot; the
    // set must not be empty.
    Entry popFront();

private:
    static constexpr int32_t NONE = -1;
    static constexpr int32_t HEAD = -2;  // "before the first node"

    explicit FrontierSet(size_t slots) : slots(slots) {}
    void setBuckets(uint32_t bucketCount);
    uint32_t bucketOf(uint32_t key) const;
    // A slot's key and the slot after it in iteration order. The bucket is
    // worked out again when needed: two multiplications cost less than the
    // memory a stored one takes.
    uint32_t keyAt(int32_t node) const { return static_cast<uint32_t>(nodes[2 * node]); }
    int32_t& nextOf(int32_t node) { return nodes[2 * node + 1]; }
    int32_t& linkAfter(int32_t node) { return node == HEAD ? head : nextOf(node); }

    size_t slots = 0;
    uint32_t buckets = 1;
    uint64_t inverse = 0;  // 2^64 / buckets, rounded up, for the exact fast modulo
    // One block for both tables, so that a carving asks for memory once and
    // gets back the same block the next time rather than fresh pages.
    std::unique_ptr<int32_t[]> memory;
    int32_t* nodes = nullptr;   // by slot, key then next; written when the key comes in
    int32_t* before = nullptr;  // per bucket: the node before its first node, HEAD, or NONE when empty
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

inline void FrontierSet::insertAbsent(uint32_t key, uint32_t slot) {
    uint32_t const bucket = bucketOf(key);
    auto const node = static_cast<int32_t>(slot);
    nodes[2 * slot] = static_cast<int32_t>(key);
    int32_t const previous = before[bucket];
    if (previous != NONE) {
        int32_t& link = linkAfter(previous);
        nextOf(node) = link;
        link = node;
    } else {
        int32_t const oldHead = head;
        nextOf(node) = oldHead;
        head = node;
        if (oldHead != NONE) before[bucketOf(keyAt(oldHead))] = node;
        before[bucket] = HEAD;
    }
    ++count;
}

inline FrontierSet::Entry FrontierSet::popFront() {
    int32_t const node = head;
    int32_t const after = nextOf(node);
    uint32_t const key = keyAt(node);
    uint32_t const bucket = bucketOf(key);
    // The first node opens its bucket's run; when the run ends with it, the
    // bucket empties and the next node's bucket now starts at the head.
    if (after == NONE) {
        before[bucket] = NONE;
    } else {
        uint32_t const nextBucket = bucketOf(keyAt(after));
        if (nextBucket != bucket) {
            before[nextBucket] = HEAD;
            before[bucket] = NONE;
        }
    }
    head = after;
    --count;
    return {key, static_cast<uint32_t>(node)};
}

}  // namespace vorrak
