// The one global random generator (xoshiro256**). Every draw of the game goes
// through the four operations below, hand-written with fixed methods, because a
// reseeded game must replay exactly: the standard distributions and std::shuffle
// differ between library versions and must not be used.
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class Xoshiro256StarStar {
public:
    using result_type = uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<uint64_t>::max(); }

    // Sets the whole state through the splitmix64 sequence of `seed`.
    void seed(uint64_t seed);
    // One step of the generator.
    uint64_t next();
    result_type operator()() { return next(); }

    // Uniform integer in the closed range a..b (a <= b): downscaling with
    // rejection. A one-value range still consumes a draw.
    template <std::integral T>
    T uniformInt(T a, T b) {
        std::lock_guard lock(mutex);
        return static_cast<T>(static_cast<uint64_t>(a) + drawBelow(rangeOf(a, b)));
    }

    // Uniform real in the half-open range a..b; never returns b.
    template <std::floating_point T>
    T uniformReal(T a, T b) {
        std::lock_guard lock(mutex);
        return a + (b - a) * unitReal<T>(step());
    }

    // True with probability p.
    bool coinFlip(double p = 0.5) {
        std::lock_guard lock(mutex);
        return unitReal<double>(step()) < p;
    }

    // Shuffles [first, last) in place, positions drawn two at a time.
    template <std::random_access_iterator It>
    void shuffle(It first, It last) {
        if (last - first < 2) return;
        std::lock_guard lock(mutex);
        shuffleLocked(first, last);
    }
    template <typename Range>
    void shuffle(Range& range) { shuffle(std::begin(range), std::end(range)); }

    // What the shuffle of a list of n elements would do, without the list:
    // its step k (1 <= k < n) swaps element k with element targets[k]
    // (targets[0] is 0). The same draws and generator steps as shuffle, for a
    // caller that needs only the last few places of a long shuffled list.
    void shuffleTargets(size_t n, std::vector<uint32_t>& targets) {
        targets.assign(n, 0);
        if (n < 2) return;
        std::lock_guard lock(mutex);
        shuffleSteps(uint64_t(n), [&targets](uint64_t k, uint64_t target) { targets[k] = uint32_t(target); });
    }

    // Draws made under one hold of the lock, for loops that draw thousands of
    // times: the same values and generator steps as the calls above, without a
    // lock per draw. Nothing else may draw from this generator on the holding
    // thread while it lives (the lock is not recursive); `without` lets go for
    // a call that draws itself.
    class Held {
    public:
        explicit Held(Xoshiro256StarStar& generator) : generator(generator), lock(generator.mutex) {}

        template <std::integral T>
        T uniformInt(T a, T b) {
            return static_cast<T>(static_cast<uint64_t>(a) + generator.drawBelow(rangeOf(a, b)));
        }
        bool coinFlip(double p = 0.5) { return unitReal<double>(generator.step()) < p; }
        template <typename Range>
        void shuffle(Range& range) { generator.shuffleLocked(std::begin(range), std::end(range)); }
        // Runs f with the lock let go, and takes it back afterwards.
        template <typename F>
        decltype(auto) without(F&& f) {
            struct Retake {
                std::unique_lock<std::mutex>& lock;
                ~Retake() { lock.lock(); }
            } retake{lock};
            lock.unlock();
            return std::forward<F>(f)();
        }

    private:
        Xoshiro256StarStar& generator;
        std::unique_lock<std::mutex> lock;
    };
    Held hold() { return Held(*this); }

    // A copy of the four state words (for tests and for saving).
    std::array<uint64_t, 4> state() const;

    // What one raw step gives in a draw of 0..n-1 (n >= 2): the value, or
    // none when the step is rejected and the draw takes the next one. The
    // downscaling rule is floor(raw / floor(max / n)) below n * floor(max / n);
    // small ranges get it from one wide multiplication, and the division only
    // decides the rare steps near the top of the range (tests compare both).
    static std::optional<uint64_t> scaleStep(uint64_t raw, uint64_t n);

private:
    // The shuffle's body; caller holds the lock.
    template <std::random_access_iterator It>
    void shuffleLocked(It first, It last) {
        using std::swap;
        auto const n = static_cast<uint64_t>(last - first);
        shuffleSteps(n, [first](uint64_t k, uint64_t target) { swap(first[k], first[target]); });
    }
    // The shuffle's steps in order: step(k, target) swaps element k with the
    // element at target (<= k), for k = 1 .. n - 1; caller holds the lock.
    template <typename Step>
    void shuffleSteps(uint64_t n, Step&& step) {
        if (n < 2) return;
        if (n > 0xFFFFFFFFull) {  // n * n would overflow: one position at a time
            for (uint64_t k = 1; k < n; ++k) step(k, drawBelow(k));
            return;
        }
        uint64_t k = 1;
        if (n % 2 == 0) {
            step(1, drawBelow(1));
            k = 2;
        }
        // The pairs of the usual lengths draw from a copy of the state kept in
        // registers, which the shuffle of a long list spends most of its time on.
        uint64_t w[4] = {s[0], s[1], s[2], s[3]};
        for (; k < n && (k + 1) * (k + 2) <= 0xFFFFFFFFull; k += 2) {
            auto const [a, b] = narrowPair(w, k);
            step(k, a);
            step(k + 1, b);
        }
        for (int i = 0; i < 4; ++i) s[i] = w[i];
        for (; k < n; k += 2) {
            auto const [a, b] = drawPair(k);
            step(k, a);
            step(k + 1, b);
        }
    }

    template <std::integral T>
    static uint64_t rangeOf(T a, T b) {
        return static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    }
    // A uniform value in 0..range (inclusive), caller holds the lock. The
    // common case, a range below 2^32 whose first step is taken, is inline.
    uint64_t drawBelow(uint64_t range) {
        if (range == std::numeric_limits<uint64_t>::max()) return step();
        uint64_t const n = range + 1;
        uint64_t const raw = step();
        if (range < 0xFFFFFFFFull && raw <= std::numeric_limits<uint64_t>::max() - n) {
            unsigned __int128 const product = static_cast<unsigned __int128>(raw) * n;
            if (static_cast<uint64_t>(product) < 0 - n * n) return static_cast<uint64_t>(product >> 64);
        }
        return drawBelowFrom(n, raw);
    }
    // A draw of 0..n-1 (n >= 1) whose first step `raw` is already taken.
    uint64_t drawBelowFrom(uint64_t n, uint64_t raw);
    // One draw x of the shuffle's step k, below (k + 1) * (k + 2), as the
    // places x / (k + 2) and x % (k + 2); caller holds the lock.
    std::pair<uint64_t, uint64_t> drawPair(uint64_t k);
    template <std::floating_point T>
    static T unitReal(uint64_t draw) {
        T u = static_cast<T>(draw) * static_cast<T>(0x1p-64);
        if (!(u < T(1))) u = std::nextafter(T(1), T(0));
        return u;
    }
    uint64_t step() { return stepWords(s); }
    // One step of the generator whose state words are `w`.
    static uint64_t stepWords(uint64_t* w) {
        auto const rotl = [](uint64_t x, int r) { return (x << r) | (x >> (64 - r)); };
        uint64_t const result = rotl(w[1] * 5, 7) * 9;
        uint64_t const t = w[1] << 17;
        w[2] ^= w[0];
        w[3] ^= w[1];
        w[1] ^= w[2];
        w[0] ^= w[3];
        w[2] ^= t;
        w[3] = rotl(w[3], 45);
        return result;
    }
    // drawPair for (k + 1) * (k + 2) <= 2^32 - 1, stepping the state words `w`.
    static std::pair<uint64_t, uint64_t> narrowPair(uint64_t* w, uint64_t k) {
        constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
        uint64_t const width = k + 2;
        uint64_t const n = (k + 1) * width;
        for (;;) {
            uint64_t const raw = stepWords(w);
            // The quick path of scaleStep: x = floor(raw * n / 2^64), whose
            // quotient by k + 2 is floor(raw * (k + 1) / 2^64), no division.
            if (raw <= top - n) {
                unsigned __int128 const product = static_cast<unsigned __int128>(raw) * n;
                if (static_cast<uint64_t>(product) < 0 - n * n) {
                    uint64_t const x = static_cast<uint64_t>(product >> 64);
                    uint64_t const place = static_cast<uint64_t>((static_cast<unsigned __int128>(raw) * (k + 1)) >> 64);
                    return {place, x - place * width};
                }
            }
            if (std::optional<uint64_t> const x = scaleStep(raw, n)) return {*x / width, *x % width};
        }
    }

    mutable std::mutex mutex;
    uint64_t s[4] = {0, 0, 0, 0};
};

// Seeded by start-up from the clock; reseeded from a game's and a room's seed.
extern Xoshiro256StarStar globalRandom;
