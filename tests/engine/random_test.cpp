#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "engine/random.h"

TEST(Random, SeedZeroGivesSplitmixStateAndFirstDraw) {
    Xoshiro256StarStar rng;
    rng.seed(0);
    auto s = rng.state();
    EXPECT_EQ(s[0], 0xE220A8397B1DCDAFull);
    EXPECT_EQ(s[1], 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(s[2], 0x06C45D188009454Full);
    EXPECT_EQ(s[3], 0xF88BB8A8724C81ECull);
    EXPECT_EQ(rng.next(), 0x99EC5F36CB75F2B4ull);
}

TEST(Random, SameSeedSameResults) {
    Xoshiro256StarStar a, b;
    a.seed(12345);
    b.seed(12345);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.uniformInt(-50, 50), b.uniformInt(-50, 50));
        EXPECT_EQ(a.uniformReal(0.0f, 1.0f), b.uniformReal(0.0f, 1.0f));
        EXPECT_EQ(a.coinFlip(0.3), b.coinFlip(0.3));
    }
    std::vector<int> x(17), y(17);
    std::iota(x.begin(), x.end(), 0);
    y = x;
    a.shuffle(x);
    b.shuffle(y);
    EXPECT_EQ(x, y);
}

TEST(Random, UniformIntMatchesDownscalingMethod) {
    Xoshiro256StarStar a, b;
    a.seed(7);
    b.seed(7);
    // 0..255: scaling 2^56-1, limit 2^64-256, as the identifier bytes rely on.
    for (int i = 0; i < 64; ++i) {
        uint64_t x;
        do x = b.next();
        while (x >= 0xFFFFFFFFFFFFFF00ull);
        EXPECT_EQ(a.uniformInt(0, 255), static_cast<int>(x / 0x00FFFFFFFFFFFFFFull));
    }
}

TEST(Random, SingleValueRangeConsumesOneDraw) {
    Xoshiro256StarStar a, b;
    a.seed(99);
    b.seed(99);
    EXPECT_EQ(a.uniformInt(5, 5), 5);
    b.next();
    EXPECT_EQ(a.next(), b.next());
}

TEST(Random, FullRangeAndRealBounds) {
    Xoshiro256StarStar a, b;
    a.seed(3);
    b.seed(3);
    EXPECT_EQ(a.uniformInt<uint64_t>(0, ~0ull), b.next());
    for (int i = 0; i < 10000; ++i) {
        float f = a.uniformReal(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

// A real is the step turned into the floating type, times 2^-64, scaled into
// a..b in that type; a coin flip is the double of the step below p. Ranges away
// from 0..1 and both precisions, each against the raw steps of a twin.
TEST(Random, RealsAndCoinFlipsComeFromOneStep) {
    Xoshiro256StarStar a, b;
    a.seed(5);
    b.seed(5);
    for (int i = 0; i < 200; ++i) {
        float const unitF = static_cast<float>(b.next()) * 0x1p-64f;
        ASSERT_LT(unitF, 1.0f) << "this seed never rounds up to 1";
        EXPECT_EQ(a.uniformReal(2.0f, 5.0f), 2.0f + 3.0f * unitF);
        double const unitD = static_cast<double>(b.next()) * 0x1p-64;
        EXPECT_EQ(a.uniformReal(-1.0, 3.0), -1.0 + 4.0 * unitD);
        double const flip = static_cast<double>(b.next()) * 0x1p-64;
        EXPECT_EQ(a.coinFlip(0.25), flip < 0.25);
    }
    EXPECT_EQ(a.state(), b.state()) << "one step per real and per flip";
    EXPECT_FALSE(a.coinFlip(0.0));
    EXPECT_TRUE(a.coinFlip(1.0));
}

TEST(Random, ShuffleDrawCounts) {
    Xoshiro256StarStar a, b;
    a.seed(11);
    b.seed(11);
    std::vector<int> one{42};
    a.shuffle(one);
    EXPECT_EQ(one, std::vector<int>{42});
    EXPECT_EQ(a.state(), b.state()) << "one element draws nothing";

    std::vector<int> two{1, 2};
    a.shuffle(two);
    int swapWith = b.uniformInt(0, 1);
    std::vector<int> expected{1, 2};
    std::swap(expected[1], expected[swapWith]);
    EXPECT_EQ(two, expected);
    EXPECT_EQ(a.state(), b.state());
}

TEST(Random, ShuffleOfOddLengthPairsPositions) {
    // n = 5: positions 1,2 then 3,4 from draws over 0..5 and 0..19.
    Xoshiro256StarStar a, b;
    a.seed(21);
    b.seed(21);
    std::vector<int> v{0, 1, 2, 3, 4};
    a.shuffle(v);
    std::vector<int> e{0, 1, 2, 3, 4};
    for (int k = 1; k < 5; k += 2) {
        int x = b.uniformInt(0, (k + 1) * (k + 2) - 1);
        std::swap(e[k], e[x / (k + 2)]);
        std::swap(e[k + 1], e[x % (k + 2)]);
    }
    EXPECT_EQ(v, e);
    auto sorted = v;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A draw of 0..range by the plain division rule, rejecting the steps at the
// top of the generator's range.
uint64_t drawByDivision(Xoshiro256StarStar& reference, uint64_t range) {
    constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
    if (range == top) return reference.next();
    uint64_t const n = range + 1;
    uint64_t const scaling = top / n;
    uint64_t x;
    do x = reference.next();
    while (x >= n * scaling);
    return x / scaling;
}

// The draw's quick path must give exactly what the division rule gives, for
// every step: the rare steps near the top of the range (rejected, or one above
// the multiplied estimate) and ordinary ones, for small and wide ranges.
TEST(RandomScaleStep, MatchesTheDivisionRule) {
    constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
    auto const byDivision = [](uint64_t raw, uint64_t n) -> std::optional<uint64_t> {
        uint64_t const scaling = top / n;
        if (raw >= n * scaling) return std::nullopt;
        return raw / scaling;
    };
    std::vector<uint64_t> const ranges{1, 2, 3, 6, 7, 12, 255, 256, 1000, 65535, 26082 * 26083ull, 0xFFFFFFFFull,
                                       0x100000000ull, top / 3, top};
    Xoshiro256StarStar source;
    source.seed(99);
    for (uint64_t const n : ranges) {
        uint64_t const scaling = top / n;
        uint64_t const limit = n * scaling;
        std::vector<uint64_t> raws{0, 1, scaling - 1, scaling, scaling + 1, limit - 1, limit, top - n, top - n + 1, top};
        // Steps whose multiplied estimate is one short: just below a multiple of
        // the scaling, high in the range.
        for (uint64_t q = n > 4 ? n - 4 : 1; q < n; ++q) {
            raws.push_back(q * scaling);
            raws.push_back(q * scaling - 1);
        }
        for (int i = 0; i < 2000; ++i) raws.push_back(source.next());
        for (uint64_t const raw : raws) {
            SCOPED_TRACE(::testing::Message() << "n " << n << " raw " << raw);
            ASSERT_EQ(Xoshiro256StarStar::scaleStep(raw, n), byDivision(raw, n));
        }
    }
}

// A shuffle of a long list makes the same permutation and leaves the
// generator where the division rule would: generation replays levels from
// their seeds.
TEST(RandomScaleStep, LongShuffleReplaysTheDivisionRule) {
    Xoshiro256StarStar fast, reference;
    fast.seed(2024);
    reference.seed(2024);
    auto const drawBelow = [&](uint64_t range) { return drawByDivision(reference, range); };
    // 70001 crosses k = 65535, where the pair's range no longer fits 32 bits.
    for (size_t const length : {size_t(2), size_t(9), size_t(4000), size_t(26081), size_t(70001)}) {
        std::vector<int> shuffled(length), expected(length);
        std::iota(shuffled.begin(), shuffled.end(), 0);
        expected = shuffled;
        fast.shuffle(shuffled);
        uint64_t k = 1;
        if (length % 2 == 0) {
            std::swap(expected[1], expected[drawBelow(1)]);
            k = 2;
        }
        for (; k < length; k += 2) {
            uint64_t const x = drawBelow((k + 1) * (k + 2) - 1);
            std::swap(expected[k], expected[x / (k + 2)]);
            std::swap(expected[k + 1], expected[x % (k + 2)]);
        }
        EXPECT_EQ(shuffled, expected) << length;
        EXPECT_EQ(fast.state(), reference.state()) << length;
    }
}

// The shuffle's places without the list: swapping by them gives the shuffle's
// permutation, after the same generator steps (monsters appearing during play
// take the last place of a shuffle of thousands of cells this way).
TEST(RandomScaleStep, ShuffleTargetsMakeTheShufflesPermutation) {
    Xoshiro256StarStar listed, placed;
    listed.seed(31);
    placed.seed(31);
    std::vector<uint32_t> targets;
    for (size_t const length : {size_t(0), size_t(1), size_t(2), size_t(9), size_t(4000), size_t(70001)}) {
        std::vector<int> shuffled(length), replayed(length);
        std::iota(shuffled.begin(), shuffled.end(), 0);
        replayed = shuffled;
        listed.shuffle(shuffled);
        placed.shuffleTargets(length, targets);
        ASSERT_EQ(targets.size(), length);
        for (size_t k = 1; k < length; ++k) std::swap(replayed[k], replayed[targets[k]]);
        EXPECT_EQ(replayed, shuffled) << length;
        EXPECT_EQ(placed.state(), listed.state()) << length;
    }
}

// Every integer draw, locked or under one hold, is the division rule's value
// and leaves the generator where the rule does: ranges whose quick estimate
// always holds, ranges near 2^32 where it often fails, wide and full ranges.
TEST(RandomScaleStep, DrawsLockedAndHeldFollowTheDivisionRule) {
    constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
    Xoshiro256StarStar locked, held, reference;
    for (auto* rng : {&locked, &held, &reference}) rng->seed(77);
    auto const byDivision = [&](uint64_t range) { return drawByDivision(reference, range); };
    std::vector<uint64_t> const ranges{0, 1, 3, 99, 255, 65535, 0xFFFFFFFDull, 0xFFFFFFFEull, 0xFFFFFFFFull,
                                       1ull << 40, top - 1, top};
    auto hold = held.hold();
    for (uint64_t const range : ranges) {
        for (int i = 0; i < 300; ++i) {
            uint64_t const expected = byDivision(range);
            ASSERT_EQ(locked.uniformInt<uint64_t>(0, range), expected) << range;
            ASSERT_EQ(hold.uniformInt<uint64_t>(0, range), expected) << range;
        }
        // A signed range with a negative start draws the same steps.
        int const signedExpected = static_cast<int>(byDivision(99)) - 3;
        ASSERT_EQ(locked.uniformInt<int>(-3, 96), signedExpected);
        ASSERT_EQ(hold.uniformInt<int>(-3, 96), signedExpected);
        ASSERT_EQ(locked.coinFlip(0.3), hold.coinFlip(0.3));
        reference.next();
    }
    for (size_t const length : {size_t(2), size_t(7), size_t(1000)}) {
        std::vector<int> a(length), b(length);
        std::iota(a.begin(), a.end(), 0);
        b = a;
        locked.shuffle(a);
        hold.shuffle(b);
        ASSERT_EQ(a, b) << length;
    }
    // Letting go allows a locking draw in between, and the hold takes the lock back.
    EXPECT_EQ(hold.without([&] { return held.uniformInt(1, 6); }), locked.uniformInt(1, 6));
    EXPECT_EQ(hold.uniformInt(1, 100), locked.uniformInt(1, 100));
}
