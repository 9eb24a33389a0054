// The Druid school through the running game: one row per spell, each in a
// fresh seeded game, checking what the spell changes.
#include "school_fixture.h"

using namespace vorrak::ability;
namespace CreatureType = vorrak::Creatures::CreatureType;
using S = SpellID;

namespace {

class DruidSchool : public vorrak::testing::SchoolGame {
protected:
    bool heroInTurnList() {
        for (auto const& member : game().getPlayableCharacters())
            if (member == hero) return true;
        return false;
    }
    int campfires() {
        int n = 0;
        for (short x = 0; x < SIZE; ++x)
            for (short y = 0; y < SIZE; ++y) n += tile(x, y).foreground == CAMPFIRE;
        return n;
    }
    static constexpr uint8_t CAMPFIRE = 72;
};

using Row = vorrak::testing::SchoolGame::SpellRow;

}  // namespace

TEST_F(DruidSchool, EverySpellChangesWhatItShould) {
    std::shared_ptr<vorrak::Creatures::Monster> foe, far;
    int before = 0;
    Position2D<short> const east{13, 10};
    auto const self = [] { return Position2D<short>{10, 10}; };
    auto const duration = [&](SpellID::Enum id) { return hero->getSpellEffectDuration(id); };
    std::vector<Row> const rows = {
        {S::MAGIC_APPLE, 10, self, [&] { EXPECT_NE(hero->findItemById(13), nullptr); }},
        {S::BANISH_ANIMALS, 10, [&] { foe = spawn(13, 10, CreatureType::ANIMAL); return east; },
         [&] { EXPECT_FALSE(foe->isAlive()); }},
        {S::BIRD_SHAPE, 10, self,
         [&] {
             EXPECT_EQ(summonCount(SummonType::CROW), 1);
             EXPECT_FALSE(heroInTurnList()) << "the crow stands in for the hero";
         }},
        {S::INSECT_SWARM, 10, [&] { foe = spawn(13, 10, CreatureType::ANIMAL); return east; },
         [&] { EXPECT_EQ(foe->getSpellEffectDuration(S::INSECT_SWARM), 10 / 2 + 4 + 1); }},
        {S::BONFIRE, 10,
         [&] {
             tile(3, 3).foreground = CAMPFIRE;
             tile(3, 5).foreground = CAMPFIRE;
             tile(5, 3).foreground = CAMPFIRE;
             return Position2D<short>{10, 13};
         },
         [&] {
             EXPECT_EQ(tile(10, 13).foreground, CAMPFIRE);
             EXPECT_EQ(campfires(), 3) << "one of the older fires went out";
         }},
        {S::BONFIRE, 10, [&] { tile(10, 13).foreground = 116; return Position2D<short>{10, 13}; },
         [&] { EXPECT_EQ(tile(10, 13).foreground, 116); }, false},
        {S::BARKSKIN, 3, self,
         [&] {
             ASSERT_EQ(duration(S::BARKSKIN), 3 / 5 + 3 + 1);
             auto const& effects = hero->getSpellEffects();
             auto it = std::find(effects.begin(), effects.end(), S::BARKSKIN);
             EXPECT_EQ(it->getAttributeModifier(AttributeID::MAGIC_ARMOUR), 0);
             EXPECT_EQ(it->getAttributeModifier(AttributeID::ARMOUR_REGENERATION), 10);
         }},
        {S::THORNS, 25,
         [&] {
             foe = spawn(13, 10, CreatureType::ANIMAL, 12);
             before = foe->getHitPoints();
             return east;
         },
         [&] {
             EXPECT_LT(int(foe->getHitPoints()), before);
             EXPECT_GE(int(foe->getHitPoints()), before - 11);
         }},
        {S::BLIGHT, 10, [&] { foe = spawn(13, 10, CreatureType::PLANT); return east; },
         [&] { EXPECT_FALSE(foe->isAlive()); }},
        {S::WOLF_SHAPE, 10, self, [&] { EXPECT_EQ(summonCount(SummonType::WOLF), 1); }},
        {S::SUMMON_SATYR, 10, [&] { return Position2D<short>{10, 14}; },
         [&] { EXPECT_EQ(summonCount(SummonType::SATYR), 1); }},
        {S::NEUTRALIZE_POISON, 20,
         [&] {
             hero->addSpellEffect(S::STATUS_POISONED, 10, false, {});
             hero->setHitPoints(3);
             return self();
         },
         [&] {
             EXPECT_FALSE(hero->hasSpellEffect(S::STATUS_POISONED));
             EXPECT_GE(hero->getHitPoints(), 3 + 2 + 1);
             EXPECT_LE(hero->getHitPoints(), 3 + 2 + 8);
         }},
        {S::CALMNESS, 10,
         [&] {
             foe = spawn(20, 20, CreatureType::ANIMAL);
             foe->addSpellEffect(S::STATUS_ALERT, 50, false, {});
             return self();
         },
         [&] { EXPECT_FALSE(foe->hasSpellEffect(S::STATUS_ALERT)); }},
        {S::TALK_WITH_ANIMALS, 5, [&] { foe = spawn(13, 10, CreatureType::ANIMAL); return east; },
         [&] { EXPECT_EQ(foe->getSpellEffectDuration(S::STATUS_CHARMED), 5 + 5 + 1); }},
        {S::REGENERATION, 8, [&] { hero->addSpellEffect(S::STATUS_BLEEDING, 10, false, {}); return self(); },
         [&] {
             EXPECT_FALSE(hero->hasSpellEffect(S::STATUS_BLEEDING));
             EXPECT_EQ(duration(S::REGENERATION), 8 + 1);
         }},
        {S::SUMMON_ELDER_FAY, 10, [&] { tile(10, 14).foreground = 116; return Position2D<short>{10, 14}; },
         [&] {
             EXPECT_EQ(tile(10, 14).foreground, 0);
             EXPECT_EQ(summonCount(SummonType::ELDER_FAY), 1);
         }},
        {S::BLESSING_OF_EDEN, 8, self, [&] { EXPECT_EQ(duration(S::BLESSING_OF_EDEN), 8 / 4 + 4 + 1); }},
        {S::PESTILENCE, 30,
         [&] {
             foe = spawn(11, 12, CreatureType::ANIMAL, 10);
             far = spawn(25, 25, CreatureType::ANIMAL, 10);
             before = foe->getHitPoints();
             return self();
         },
         [&] {
             EXPECT_LT(int(foe->getHitPoints()), before);
             EXPECT_EQ(far->getHitPoints(), far->getAttribute(AttributeID::MAX_HEALTH));
         }},
        {S::REINCARNATION, 5, self, [&] { EXPECT_EQ(duration(S::REINCARNATION), 5 + 5 + 1); }},
    };
    runSpellRows(rows);
}
