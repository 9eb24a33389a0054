#include "engine/random.h"

Xoshiro256StarStar globalRandom;

void Xoshiro256StarStar::seed(uint64_t seed) {
    std::lock_guard lock(mutex);
    for (uint64_t i = 1; i <= 4; ++i) {
        uint64_t z = seed + i * 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        s[i - 1] = z ^ (z >> 31);
    }
}

uint64_t Xoshiro256StarStar::next() {
    std::lock_guard lock(mutex);
    return step();
}

std::optional<uint64_t> Xoshiro256StarStar::scaleStep(uint64_t raw, uint64_t n) {
    constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
    // Below top - n + 1 a step is never rejected: n * floor(top / n) > top - n.
    // For n < 2^32 the quotient is then floor(raw * n / 2^64) or one more, and
    // one more only when the low half of raw * n lies within n * n of 2^64.
    if (n <= 0xFFFFFFFFull && raw <= top - n) {
        unsigned __int128 const product = static_cast<unsigned __int128>(raw) * n;
        uint64_t const low = static_cast<uint64_t>(product);
        if (low < 0 - n * n) return static_cast<uint64_t>(product >> 64);
    }
    uint64_t const scaling = top / n;
    if (raw >= n * scaling) return std::nullopt;
    return raw / scaling;
}

uint64_t Xoshiro256StarStar::drawBelowFrom(uint64_t n, uint64_t raw) {
    for (;;) {
        if (std::optional<uint64_t> const value = scaleStep(raw, n)) return *value;
        raw = step();
    }
}

std::array<uint64_t, 4> Xoshiro256StarStar::state() const {
    std::lock_guard lock(mutex);
    return {s[0], s[1], s[2], s[3]};
}

std::pair<uint64_t, uint64_t> Xoshiro256StarStar::drawPair(uint64_t k) {
    uint64_t const width = k + 2;
    uint64_t const n = (k + 1) * width;
    if (n <= 0xFFFFFFFFull) return narrowPair(s, k);
    uint64_t const x = drawBelow(n - 1);
    return {x / width, x % width};
}
