// Spells at the edges of their ranges: POISON too weak to poison.
#include "school_fixture.h"

namespace {

using vorrak::ability::SpellID;

class SpellEdges : public vorrak::testing::SkySchoolTest {};

// n = power / 5 and, when above 0, U[n, 6n]; the poison lasts n / 2 turns, so
// it takes hold only from n = 2 on. The damage taken is n (no armour, no resistance).
TEST_F(SpellEdges, PoisonTakesHoldOnlyForAtLeastOneTurn) {
    int weak = 0, strong = 0;
    for (int power : {0, 4, 5, 9}) {
        for (int round = 0; round < 16; ++round) {
            SCOPED_TRACE("power " + std::to_string(power) + ", round " + std::to_string(round));
            startGame(uint64_t(100 + round));
            auto target = monster(12, 10);
            ASSERT_TRUE(target);
            int const before = target->getHitPoints();
            ASSERT_TRUE(cast(SpellID::POISON, power, {12, 10}));
            int const n = before - target->getHitPoints();
            EXPECT_LE(n, 6 * (power / 5));
            EXPECT_EQ(target->hasSpellEffect(SpellID::STATUS_POISONED), n / 2 > 0) << "n = " << n;
            (n / 2 > 0 ? strong : weak) += 1;
        }
    }
    EXPECT_GT(strong, 0);
    EXPECT_GT(weak, 32) << "every cast below power 5, and some above";
}

}  // namespace
