// The Druid school through the running game: one row per spell, each in a
// fresh seeded game, checking what the spell changes.
#include "school_fixture.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::ability {
namespace CreatureType = vorrak::Creatures::CreatureType;
using S = SpellID;

namespace {

// Adds two counters that the bird shape and bonfire rows need to the shared school fixture.
class DruidSchool : public vorrak::testing::SchoolGame {
protected:
    // Compares shared pointers, so it asks whether this very hero object is listed and not whether
    // an equal one is.
    bool heroInTurnList() {
        for (auto const& member : game().getPlayableCharacters())
            if (member == hero) return true;
        return false;
    }
    // Scans the whole level, because the fire that goes out may be any of the older ones. Each
    // comparison adds 0 or 1 to the count.
    int campfires() {
        int n = 0;
        for (short x = 0; x < SIZE; ++x)
            for (short y = 0; y < SIZE; ++y) n += tile(x, y).foreground == fg::CAMPFIRE;
        return n;
    }
};

using Row = vorrak::testing::SchoolGame::SpellRow;

}  // namespace

// Works like a table of small scenes: the setup prepares the level and returns the target, the
// cast follows, and the check compares the result. Locals filled by a setup are captured by
// reference so that the matching check can read them.
TEST_F(DruidSchool, EverySpellChangesWhatItShould) {
    std::shared_ptr<vorrak::Creatures::Monster> foe, far;
    int before = 0;
    Position2D<short> const east{13, 10};
    auto const self = [] { return Position2D<short>{10, 10}; };
    // Looks up the hero at the moment of the call, so it reads the hero of the row's own fresh
    // game and not the one present when the table was built.
    auto const duration = [&](SpellID::Enum id) { return hero->getSpellEffectDuration(id); };
    std::vector<Row> const rows = {
        {S::MAGIC_APPLE, 10, self, [&] { EXPECT_NE(hero->findItemById(ItemKind::FOOD_MAGIC_APPLE), nullptr); }},
        {S::BANISH_ANIMALS, 10, [&] { foe = spawn(13, 10, CreatureType::ANIMAL); return east; },
         [&] { EXPECT_FALSE(foe->isAlive()); }},
        {S::BIRD_SHAPE, 10, self,
         [&] {
             EXPECT_EQ(summonCount(SummonType::CROW), 1);
             // The hero has to leave the turn list while the crow acts, or both would take turns.
             EXPECT_FALSE(heroInTurnList()) << "the crow stands in for the hero";
         }},
        {S::INSECT_SWARM, 10, [&] { foe = spawn(13, 10, CreatureType::ANIMAL); return east; },
         [&] { EXPECT_EQ(foe->getSpellEffectDuration(S::INSECT_SWARM), 10 / 2 + 4 + 1); }},
        {S::BONFIRE, 10,
         [&] {
             // Three fires already burn, so lighting a fourth exceeds what the level may hold. The
             // count must come back to 3 with the new fire among them; which older one goes out is
             // left open.
             tile(3, 3).foreground = fg::CAMPFIRE;
             tile(3, 5).foreground = fg::CAMPFIRE;
             tile(5, 3).foreground = fg::CAMPFIRE;
             return Position2D<short>{10, 13};
         },
         [&] {
             EXPECT_EQ(tile(10, 13).foreground, fg::CAMPFIRE);
             EXPECT_EQ(campfires(), 3) << "one of the older fires went out";
         }},
        {S::BONFIRE, 10, [&] { tile(10, 13).foreground = fg::BONES_0; return Position2D<short>{10, 13}; },
         [&] { EXPECT_EQ(tile(10, 13).foreground, fg::BONES_0); }, false},
        {S::BARKSKIN, 3, self,
         [&] {
             // Power 3 gives 3 / 5 + 3 = 3 turns, since the division rounds down to 0, and the
             // effect reads one more. Being an ASSERT, it also guarantees that the search below
             // finds an entry to dereference.
             ASSERT_EQ(duration(S::BARKSKIN), 3 / 5 + 3 + 1);
             auto const& effects = hero->getSpellEffects();
             auto it = std::find(effects.begin(), effects.end(), S::BARKSKIN);
             // Power 3 is too weak to give magic armour, while the regeneration is there
             // regardless. At power 20 the next test expects 5 and 10.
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
             // At power 25 the largest blow is 25 / 5 + 2 + 4 = 11. The exact range is checked in
             // the test of the harmful spells.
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
             // The heal is 20 / 10 = 2 plus a draw of 1 to 8, so from 3 hit points the hero ends
             // between 6 and 13.
             EXPECT_GE(hero->getHitPoints(), 3 + 2 + 1);
             EXPECT_LE(hero->getHitPoints(), 3 + 2 + 8);
         }},
        {S::CALMNESS, 10,
         [&] {
             // The alerted animal stands ten tiles away on both axes, while the spell is cast on
             // the hero's own tile, so the calm must reach well beyond the neighbouring tiles.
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
        {S::SUMMON_ELDER_FAY, 10, [&] { tile(10, 14).foreground = fg::BONES_0; return Position2D<short>{10, 14}; },
         [&] {
             EXPECT_EQ(tile(10, 14).foreground, fg::EMPTY);
             EXPECT_EQ(summonCount(SummonType::ELDER_FAY), 1);
         }},
        {S::BLESSING_OF_EDEN, 8, self, [&] { EXPECT_EQ(duration(S::BLESSING_OF_EDEN), 8 / 4 + 4 + 1); }},
        {S::PESTILENCE, 30,
         [&] {
             foe = spawn(11, 12, CreatureType::ANIMAL, 10);
             // The distant animal limits the area from the other side: it must still be at its
             // full health afterwards.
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

// Each buff and mark at a power where its formula and the plausible
// neighbours differ: every modifier's value, the turns, and who bears it.
TEST_F(DruidSchool, BuffsAndMarksCarryTheirValuesToTheirBearer) {
    using A = AttributeID;
    enum Bearer { CASTER, ALLY, FOE };
    // Turns are given as the formula yields them; the extra one that a stored effect reads is
    // added in the check.
    struct Case {
        SpellID::Enum id;
        int power;
        Bearer bearer;
        std::vector<std::pair<A::Enum, int>> bonuses;
        int turns;
    };
    Case const cases[] = {
        {S::BARKSKIN, 20, CASTER, {{A::MAGIC_ARMOUR, 5}, {A::ARMOUR_REGENERATION, 10}}, 20 / 5 + 3},
        {S::BLESSING_OF_EDEN, 8, ALLY, {{A::STRENGTH, 25}, {A::POISON_RESISTANCE, 30}}, 8 / 4 + 4},
        {S::REINCARNATION, 5, ALLY, {}, 5 + 5},
        {S::INSECT_SWARM, 10, FOE, {{A::DODGE_CHANCE, -50}, {A::SPELL_CAST_CHANCE, -50}, {A::ATTACK, -30}}, 10 / 2 + 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(spellIDNames[c.id]);
        // The new game replaces the hero and the level, so the ally and the foe have to be created
        // after it in each pass.
        startGame(SEED);
        auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(SummonType::SATYR, 10,
                                                                          Position2D<short>{10, 12}, 1);
        game().addSummonedCreature(*hero, ally);
        auto const foe = spawn(13, 10, CreatureType::ANIMAL);
        // The three candidates have different types, so the casts give the conditional a common
        // base to bind to. The result is a reference to the real creature, and no copy is made.
        vorrak::Creatures::Creature& bearer = c.bearer == CASTER ? static_cast<vorrak::Creatures::Creature&>(*hero)
                                              : c.bearer == ALLY ? static_cast<vorrak::Creatures::Creature&>(*ally)
                                                                 : *foe;
        ASSERT_TRUE(cast(c.id, c.power, bearer.getPosition()));
        EXPECT_EQ(bearer.getSpellEffectDuration(c.id), c.turns + 1);
        // A case without bonuses, such as reincarnation, passes straight through this loop and is
        // judged by its turns alone.
        for (auto const& [attribute, value] : c.bonuses) EXPECT_EQ(bonusOf(bearer, c.id, attribute), value) << int(attribute);
        if (c.bearer != CASTER) {
            EXPECT_FALSE(hero->hasSpellEffect(c.id)) << "the caster keeps nothing";
        }
    }
    // A second swarm adds its turns to the first one's.
    auto const foe = level().getEnemyAt({13, 10}, hero->isHostile());
    ASSERT_TRUE(foe);
    EXPECT_TRUE(cast(S::INSECT_SWARM, 10, {13, 10}));
    // Each swarm brings 10 / 2 + 4 = 9 turns, so two give 18. The extra one counts once, making 19
    // and not 20.
    EXPECT_EQ(foe->getSpellEffectDuration(S::INSECT_SWARM), 2 * (10 / 2 + 4) + 1);
}

// The damage of each harmful spell at powers where the formula and its
// neighbours differ, of its own damage type, on the enemy it aims at.
TEST_F(DruidSchool, HarmfulSpellsDealTheirFormulas) {
    auto const foe = spawn(13, 10, CreatureType::ANIMAL);
    sturdy(*foe);
    // With no resistance the life lost equals the damage dealt, so the formula can be read
    // straight from it. The same premise is asserted for fire and poison below.
    ASSERT_EQ(foe->getResistance(DamageType::PHYSICAL), 0.0f);
    // Thorns: power / 5 + 2 + 0..4, 7 to 11 at power 25.
    EXPECT_EQ(spread(30, [&] { return lossTo(*foe, [&] { cast(S::THORNS, 25, {13, 10}); }); }),
              (std::pair<int, int>{7, 11}));

    // Bonfire burns an enemy on its tile for power / 5 + 1..4 of fire (21 to 24
    // at power 100, apart from power / 4's 26 to 29), and is lit under it.
    ASSERT_EQ(foe->getResistance(DamageType::FIRE), 0.0f);
    int const burnt = lossTo(*foe, [&] { EXPECT_TRUE(cast(S::BONFIRE, 100, {13, 10})); });
    EXPECT_GE(burnt, 21);
    EXPECT_LE(burnt, 24);
    EXPECT_EQ(tile(13, 10).foreground, fg::CAMPFIRE);
    // Full fire resistance should cancel the whole blow, which shows the damage is fire and not
    // some other type.
    foe->addSpellEffect(S::ICE_WARD, 50, false, {AttributeModifier{AttributeID::FIRE_RESISTANCE, 100}});
    // The first fire still occupies the tile, and the bones row above shows that the spell can be
    // refused by what lies there, so the tile is emptied before the next cast.
    tile(13, 10).foreground = fg::EMPTY;
    EXPECT_EQ(lossTo(*foe, [&] { cast(S::BONFIRE, 50, {13, 10}); }), 0) << "fire, which it now shrugs off";
}

TEST_F(DruidSchool, PestilenceHurtsAndPoisonsTheEnemiesAroundTheCaster) {
    auto const foe = spawn(11, 12, CreatureType::ANIMAL);
    sturdy(*foe);
    ASSERT_EQ(foe->getResistance(DamageType::POISON), 0.0f);
    auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(SummonType::SATYR, 10,
                                                                      Position2D<short>{9, 11}, 1);
    game().addSummonedCreature(*hero, ally);
    // The satyr stands nearer to the caster than the foe does, so if its life is unchanged, it was
    // spared as an ally and not missed by distance.
    int const allyLife = ally->getHitPoints();
    // Power 30: a draw of power / 6 .. power / 5, poison.
    int const lost = lossTo(*foe, [&] { EXPECT_TRUE(cast(S::PESTILENCE, 30)); });
    // For power 30 the draw runs from 30 / 6 = 5 to 30 / 5 = 6.
    EXPECT_GE(lost, 5);
    EXPECT_LE(lost, 6);
    EXPECT_EQ(int(ally->getHitPoints()), allyLife);
}

// The line names what the heal gained: power / 10 + 1..8, capped by the
// maximum, so nothing at full health (the poison still goes).
TEST_F(DruidSchool, NeutralizePoisonNamesWhatItHealed) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    auto const line = [&](int gained) {
        return vorrak::formatTranslated("[CHARACTER_WAS_HEALED]", hero->getName(), gained);
    };
    // Pins the wording once, to be sure that the figure really appears in the line. Without it, a
    // text lacking the number would match whatever was healed.
    ASSERT_EQ(line(7), hero->getName() + " recovers 7 health.");
    hero->addSpellEffect(S::STATUS_POISONED, 10, false, {});
    EXPECT_TRUE(cast(S::NEUTRALIZE_POISON, 20));
    EXPECT_FALSE(hero->hasSpellEffect(S::STATUS_POISONED));
    EXPECT_EQ(int(hero->getHitPoints()), hero->getAttribute(AttributeID::MAX_HEALTH));
    EXPECT_TRUE(logged(line(0))) << "at full health nothing was gained";

    // 6 to 13 at power 50, each named.
    hero->baseAttributes[AttributeID::MAX_HEALTH] = 100;
    EXPECT_EQ(spread(30,
                     [&] {
                         hero->setHitPoints(3);
                         // Old messages are dropped before each cast, or a line left by an earlier
                         // heal of the same size could satisfy the check.
                         shown.clear();
                         cast(S::NEUTRALIZE_POISON, 50);
                         int const gained = int(hero->getHitPoints()) - 3;
                         EXPECT_TRUE(logged(line(gained))) << gained;
                         return gained;
                     }),
              (std::pair<int, int>{6, 13}));
}

TEST_F(DruidSchool, CastsPayTheirManaAndCrystals) {
    // paidFor returns the mana first and the crystals second, so the apple costs 3 mana and one
    // crystal. Each following spell is paid for in a new game, from untouched supplies.
    EXPECT_EQ(paidFor(S::MAGIC_APPLE), (std::pair<int, int>{3, 1}));
    startGame(SEED);
    EXPECT_EQ(paidFor(S::REINCARNATION), (std::pair<int, int>{12, 1}));
    startGame(SEED);
    EXPECT_EQ(paidFor(S::BARKSKIN), (std::pair<int, int>{8, 0}));
}

}  // namespace vorrak::ability
