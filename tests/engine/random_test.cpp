#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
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
