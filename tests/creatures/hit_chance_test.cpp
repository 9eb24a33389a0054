/*
 * Checks how attack and dodge values become a hit chance in percent. A table follows single cases
 * through the curve, a factor and the bounds, and a sweep over leads from -300 to 300 checks the
 * curve's shape.
 */
#include <gtest/gtest.h>

#include "creatures/hit_chance.h"

namespace vorrak::Creatures {

TEST(HitChance, CurveCapsAndFloors) {
    struct Case {
        char const* what;
        int hit, dodge;
        float factor;
        int cap, floor;
        int expected;
    };
    Case const cases[] = {
        {"equal values", 30, 30, 1.0f, 90, 10, 50},
        {"a lead of 40", 60, 20, 1.0f, 90, 10, 75},
        {"unseen invisible defender", 60, 20, 0.5f, 90, 10, 37},
        {"sleeping defender: the cap matters only above 90", 60, 20, 1.0f, 100, 10, 75},
        {"hopeless attack meets the floor", 0, 400, 1.0f, 90, 10, 10},
        {"defensive stance lowers the floor", 0, 400, 1.0f, 90, 5, 5},
        {"far ahead is capped", 400, 0, 1.0f, 90, 10, 90},
        {"far ahead against a sleeper", 400, 0, 1.3f, 100, 10, 100},
        {"a lead of 40 for a hunter", 60, 20, 1.3f, 90, 10, 90},
        {"behind by 40", 20, 60, 1.0f, 90, 10, 25},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        float f = hitChanceCurve(c.hit, c.dodge);
        // The factor comes before the bounds, so the cap also holds for a raised chance: 75 x 1.3
        // = 97.5 ends at 90. Fractions are cut: 75 x 0.5 = 37.5 gives 37.
        f = static_cast<float>(f * static_cast<double>(c.factor));
        EXPECT_EQ(boundHitChance(f, c.cap, c.floor), c.expected);
    }
}

TEST(HitChance, CurveIsMonotonicAndSymmetric) {
    float previous = -1.0f;
    for (int lead = -300; lead <= 300; ++lead) {
        float const f = hitChanceCurve(lead, 0);
        EXPECT_GE(f, previous);
        // Swapping the two values gives the rest of 100, as 75 and 25 do for a lead of 40.
        EXPECT_NEAR(f + hitChanceCurve(0, lead), 100.0f, 1e-3f);
        previous = f;
    }
    EXPECT_EQ(hitChanceCurve(60, 20), 75.0f);
}

}  // namespace vorrak::Creatures
