// The Water school through the running game: one row per spell, each in a
// fresh seeded game, checking what the spell changes.
#include "school_fixture.h"

#include <iterator>
#include <tuple>

namespace vorrak::ability {
namespace CreatureType = vorrak::Creatures::CreatureType;
using S = SpellID;

namespace {

class WaterSchool : public vorrak::testing::SchoolGame {};

using Row = vorrak::testing::SchoolGame::SpellRow;

}  // namespace

TEST_F(WaterSchool, EverySpellChangesWhatItShould) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    std::shared_ptr<vorrak::Creatures::Monster> foe;
    int before = 0;
    Position2D<short> const east{13, 10};
    auto const self = [] { return Position2D<short>{10, 10}; };
    auto const duration = [&](SpellID::Enum id) { return hero->getSpellEffectDuration(id); };
    auto const lake = [&] {
        for (short x = 12; x <= 20; ++x) tile(x, 10).background = bg::SEA;
    };
    std::vector<Row> const rows = {
        {S::REFRESH, 10, [&] { hero->changeWater(-100); before = hero->getWater(); return self(); },
         [&] { EXPECT_EQ(hero->getWater(), std::min(200, before + 60)); }},
        {S::ICE_WARD, 10, self, [&] { EXPECT_EQ(duration(S::ICE_WARD), 10 / 2 + 4 + 1); }},
        {S::WALK_ON_WATER, 10, self, [&] { EXPECT_EQ(duration(S::WALK_ON_WATER), 10 / 2 + 4 + 1); }},
        {S::FROST_BOLT, 10,
         [&] {
             foe = spawn(13, 10, CreatureType::ANIMAL, 13);
             before = foe->getHitPoints();
             return east;
         },
         [&] { EXPECT_LT(int(foe->getHitPoints()), before); }},
        {S::BANISH_FIRE, 10, [&] { foe = spawn(13, 10, CreatureType::FIRE); return east; },
         [&] { EXPECT_FALSE(foe->isAlive()); }},
        {S::LURE, 10, [&] { tile(11, 10).background = bg::SEA; return Position2D<short>{11, 10}; },
         [&] {
             auto const caught = hero->findItemById(ItemKind::FOOD_FISH) ? hero->findItemById(ItemKind::FOOD_FISH)
                                                                          : hero->findItemById(ItemKind::BOOTS_LEATHER);
             ASSERT_NE(caught, nullptr);
             EXPECT_TRUE(logged(vorrak::formatTranslated("[FISHING_CATCH]", hero->getName(), caught->getName())));
         }},
        {S::LURE, 10, [&] { return Position2D<short>{11, 10}; },
         [&] { EXPECT_TRUE(logged(tr("[SPELL_INVALID_TARGET]"))); }, false},
        {S::BREATH_OF_WINTER, 10, self, [&] { EXPECT_EQ(duration(S::BREATH_OF_WINTER), 10 + 5 + 1); }},
        {S::FREEZE_WATER, 10, [&] { lake(); return Position2D<short>{12, 10}; },
         [&] {
             EXPECT_EQ(tile(12, 10).background, bg::ICE_FLOOR);
             EXPECT_EQ(tile(13, 10).background, bg::ICE_FLOOR);
             EXPECT_EQ(tile(14, 10).background, bg::SEA) << "power 10 freezes two tiles";
         }},
        {S::FREEZE_WATER, 5, [&] { lake(); return Position2D<short>{12, 10}; },
         [&] {
             EXPECT_EQ(tile(12, 10).background, bg::ICE_FLOOR);
             EXPECT_EQ(tile(13, 10).background, bg::SEA) << "power 5 freezes one tile";
         }},
        {S::FREEZE_WATER, 4, [&] { lake(); return Position2D<short>{12, 10}; },
         [&] { EXPECT_EQ(tile(12, 10).background, bg::SEA) << "below power 5 nothing freezes"; }},
        {S::ETERNAL_WINTER, 10, [&] { foe = spawn(13, 10, CreatureType::ANIMAL); return east; },
         [&] {
             EXPECT_FALSE(foe->isAlive());
             EXPECT_EQ(tile(13, 10).foreground, fg::ICE_BLOCK);
         }},
        {S::ETERNAL_WINTER, 10,
         [&] {
             foe = spawn(13, 10, CreatureType::ANIMAL);
             tile(13, 10).foreground = fg::WATERDROPS;
             return east;
         },
         [&] {
             EXPECT_TRUE(foe->isAlive());
             EXPECT_TRUE(logged(vorrak::formatTranslated("[CREATURE_RESIST_MAGIC]", foe->getName())))
                 << "the target is told to have resisted";
         },
         false},
        {S::EXTRACT_WATER, 10,
         [&] {
             foe = spawn(13, 10, CreatureType::ANIMAL, 11);
             before = foe->getHitPoints();
             return east;
         },
         [&] {
             EXPECT_LT(int(foe->getHitPoints()), before);
             EXPECT_EQ(tile(13, 10).foreground, fg::WATERDROPS);
         }},
        {S::SENSE_WATER, 10, self, [&] { EXPECT_EQ(duration(S::SENSE_WATER), 10 + 5 + 1); }},
        {S::WELL_OF_LIFE, 10, self, [&] { EXPECT_EQ(duration(S::WELL_OF_LIFE), 10 + 5 + 1); }},
        {S::CONJURE_WATER_ELEMENTAL, 10, [&] { tile(10, 13).foreground = fg::WATERDROPS; return Position2D<short>{10, 13}; },
         [&] {
             EXPECT_EQ(tile(10, 13).foreground, fg::EMPTY) << "the puddle is used up";
             EXPECT_EQ(summonCount(SummonType::WATER_ELEMENTAL), 1);
         }},
        {S::RAINFALL, 0, [&] { tile(12, 12).foreground = fg::CAMPFIRE; return self(); },
         [&] {
             EXPECT_EQ(tile(12, 12).foreground, fg::EMPTY);
             EXPECT_TRUE(hero->hasSpellEffect(S::STATUS_WET));
         }},
        {S::TIDAL_WAVE, 30,
         [&] {
             foe = spawn(13, 10, CreatureType::ANIMAL, 16);
             before = foe->getHitPoints();
             return Position2D<short>{15, 10};
         },
         [&] {
             EXPECT_LT(int(foe->getHitPoints()), before);
             EXPECT_TRUE(foe->hasSpellEffect(S::STATUS_WET));
             EXPECT_FALSE(hero->hasSpellEffect(S::STATUS_WET)) << "the wave leaves its caster dry";
         }},
    };
    runSpellRows(rows);
}

TEST_F(WaterSchool, FreezingFollowsWaterAcrossTheEdgeOfAWrappingLevel) {
    // Not the fixture's level: a wrapping one, water along row 5 across the edge.
    auto made = std::make_unique<Level>(2, vorrak::dungeon::MAZEHOLD, SIZE, 1);
    Level& sea = *made;
    sea.setWrapping(true);
    for (short x = 0; x < SIZE; ++x)
        for (short y = 0; y < SIZE; ++y) sea.getTileXY(x, y) = Tile(y == 5 && (x <= 1 || x >= SIZE - 2) ? bg::SEA : FLOOR, fg::EMPTY);
    uint16_t const id = game().addLevel(std::move(made));
    hero->setPosition({0, 8}, id);
    EXPECT_TRUE(cast(S::FREEZE_WATER, 20, {0, 5}));
    int frozen = 0;
    for (short x : {short(0), short(1), short(SIZE - 2), short(SIZE - 1)}) frozen += sea.getTileXY(x, 5).background == bg::ICE_FLOOR;
    EXPECT_EQ(frozen, 4);
}

// The damage of each harmful spell at powers where its formula and the
// plausible neighbours differ, of its own damage type, on whom it aims at.
TEST_F(WaterSchool, HarmfulSpellsDealTheirFormulas) {
    auto const foe = spawn(13, 10, CreatureType::ANIMAL);
    sturdy(*foe);
    // Frost bolt: power / 5 = d, a draw of d..6d: 4 to 24 at power 20.
    auto const frozen = spread(40, [&] { return lossTo(*foe, [&] { cast(S::FROST_BOLT, 20, {13, 10}); }); });
    EXPECT_GE(frozen.first, 4);
    EXPECT_LE(frozen.first, 6);
    EXPECT_GE(frozen.second, 21);
    EXPECT_LE(frozen.second, 24);
    EXPECT_EQ(lossTo(*foe, [&] { cast(S::FROST_BOLT, 4, {13, 10}); }), 0) << "below power 5 it deals nothing";
    // Extract water: a draw of power / 2 .. power, true damage.
    EXPECT_EQ(spread(30, [&] { return lossTo(*foe, [&] { cast(S::EXTRACT_WATER, 20, {13, 10}); }); }),
              (std::pair<int, int>{10, 20}));
    // Both spells keep to their damage types: cold is warded off, true damage is not.
    foe->addSpellEffect(S::ICE_WARD, 50, false, {AttributeModifier{AttributeID::COLD_RESISTANCE, 100}});
    EXPECT_EQ(lossTo(*foe, [&] { cast(S::FROST_BOLT, 30, {13, 10}); }), 0);
    EXPECT_GE(lossTo(*foe, [&] { cast(S::EXTRACT_WATER, 20, {13, 10}); }), 10);
}

TEST_F(WaterSchool, ExtractWaterDoublesOnPlantsAndSparesTheUndead) {
    auto const plant = spawn(13, 10, CreatureType::PLANT);
    sturdy(*plant);
    EXPECT_EQ(spread(30, [&] { return lossTo(*plant, [&] { cast(S::EXTRACT_WATER, 20, {13, 10}); }); }),
              (std::pair<int, int>{20, 40}));
    auto const undead = spawn(10, 13, CreatureType::UNDEAD);
    sturdy(*undead);
    EXPECT_EQ(lossTo(*undead, [&] { EXPECT_FALSE(cast(S::EXTRACT_WATER, 20, {10, 13})); }), 0);
    EXPECT_EQ(tile(10, 13).foreground, fg::EMPTY) << "no puddle";
}

// The water drawn out of a creature leaves a puddle where it stood, but only on
// bare floor: not over what lies there, nor on magma.
TEST_F(WaterSchool, ExtractedWaterPuddlesOnlyOnBareFloor) {
    struct Ground {
        char const* name;
        uint8_t background, foreground, after;
    };
    for (Ground const row : {Ground{"bare floor", FLOOR, fg::EMPTY, fg::WATERDROPS},
                             Ground{"bones", FLOOR, fg::BONES_0, fg::BONES_0}, Ground{"magma", bg::MAGMA, fg::EMPTY, fg::EMPTY}}) {
        SCOPED_TRACE(row.name);
        startGame(SEED);
        auto const foe = spawn(13, 10, CreatureType::ANIMAL);
        sturdy(*foe);
        tile(13, 10) = Tile(row.background, row.foreground);
        ASSERT_TRUE(cast(S::EXTRACT_WATER, 20, {13, 10}));
        EXPECT_EQ(tile(13, 10).foreground, row.after);
    }
}

// The wave hurts enemies for power / 3 .. power / 2 and wets them, but leaves
// water creatures alone.
TEST_F(WaterSchool, TidalWaveHurtsAndWetsTheEnemiesItCovers) {
    auto const foe = spawn(13, 10, CreatureType::ANIMAL);
    sturdy(*foe);
    ASSERT_EQ(foe->getResistance(DamageType::PHYSICAL), 0.0f);
    EXPECT_EQ(spread(20, [&] { return lossTo(*foe, [&] { cast(S::TIDAL_WAVE, 30, {15, 10}); }); }),
              (std::pair<int, int>{10, 15}));
    EXPECT_TRUE(foe->hasSpellEffect(S::STATUS_WET));
    std::shared_ptr<vorrak::Creatures::Monster> swimmer;
    for (int id = 1; id < vorrak::Creatures::MonsterID::COUNT && !swimmer; ++id) {
        auto const kind = vorrak::Creatures::MonsterID::Enum(id);
        auto const profile = vorrak::Creatures::MonsterProfile::get(kind);
        if (profile.isCreatureType(CreatureType::WATER) && !profile.hasTrait(TraitID::MONSTER_UNIQUE))
            swimmer = level().spawnMonster(10, 13, kind, false);
    }
    ASSERT_TRUE(swimmer) << "no water creature";
    {
        sturdy(*swimmer);
        EXPECT_EQ(lossTo(*swimmer, [&] { cast(S::TIDAL_WAVE, 30, {10, 15}); }), 0);
        EXPECT_FALSE(swimmer->hasSpellEffect(S::STATUS_WET));
    }
}

TEST_F(WaterSchool, WardsAndTargetsFollowTheirRules) {
    EXPECT_TRUE(cast(S::ICE_WARD, 10));
    EXPECT_EQ(bonusOf(*hero, S::ICE_WARD, AttributeID::COLD_RESISTANCE), 30);
    auto const animal = spawn(13, 10, CreatureType::ANIMAL);
    EXPECT_FALSE(cast(S::BANISH_FIRE, 10, {13, 10})) << "only fire creatures";
    EXPECT_TRUE(animal->isAlive());
    auto const undead = spawn(10, 13, CreatureType::UNDEAD);
    EXPECT_FALSE(cast(S::ETERNAL_WINTER, 10, {10, 13}));
    EXPECT_TRUE(undead->isAlive());
    EXPECT_EQ(tile(10, 13).foreground, fg::EMPTY);
}

TEST_F(WaterSchool, CastsPayTheirManaAndCrystals) {
    hero->changeWater(-100);
    EXPECT_EQ(paidFor(S::REFRESH), (std::pair<int, int>{3, 1}));
    startGame(SEED);
    EXPECT_EQ(paidFor(S::RAINFALL), (std::pair<int, int>{15, 1}));
    startGame(SEED);
    EXPECT_EQ(paidFor(S::ICE_WARD), (std::pair<int, int>{3, 0}));
}

// A catch is the fish but for rolls 96 to 100, which bring up leather boots.
TEST_F(WaterSchool, TheCatchIsAFishNineteenTimesInTwenty) {
    tile(11, 10).background = bg::SEA;
    int fish = 0, boots = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(cast(S::LURE, 10, {11, 10}));
        for (auto [id, count] : {std::pair{ItemKind::FOOD_FISH, &fish}, std::pair{ItemKind::BOOTS_LEATHER, &boots}}) {
            if (auto caught = hero->findItemById(id)) {
                *count += caught->getCount();
                hero->removeOneItem(caught);
            }
        }
    }
    EXPECT_EQ(fish + boots, 1000);
    // About 50 boots; rolls above 90 would give about 100, above 98 about 20.
    EXPECT_GE(boots, 30);
    EXPECT_LE(boots, 75);
}

// Power / 5 tiles freeze, from the target outwards: a water creature on one
// dies, any other creature stays, and a lurker in the water is gone.
TEST_F(WaterSchool, FreezingKillsOnlyWaterCreaturesOnTheIce) {
    for (short x = 12; x <= 20; ++x) tile(x, 10).background = bg::SEA;
    tile(12, 10).foreground = fg::WATER_LURKER;
    std::shared_ptr<vorrak::Creatures::Monster> swimmer;
    for (int id = 1; id < vorrak::Creatures::MonsterID::COUNT && !swimmer; ++id) {
        auto const kind = vorrak::Creatures::MonsterID::Enum(id);
        auto const profile = vorrak::Creatures::MonsterProfile::get(kind);
        if (profile.isCreatureType(CreatureType::WATER) && !profile.hasTrait(TraitID::MONSTER_UNIQUE))
            swimmer = level().spawnMonster(13, 10, kind, false);
    }
    ASSERT_TRUE(swimmer) << "no water creature";
    auto const animal = spawn(14, 10, CreatureType::ANIMAL);
    ASSERT_TRUE(animal);
    ASSERT_FALSE(animal->isCreatureType(CreatureType::WATER));
    EXPECT_TRUE(cast(S::FREEZE_WATER, 20, {12, 10}));
    for (short x = 12; x <= 15; ++x) EXPECT_EQ(tile(x, 10).background, bg::ICE_FLOOR) << x;
    EXPECT_EQ(tile(16, 10).background, bg::SEA) << "power 20 freezes four tiles";
    EXPECT_EQ(tile(12, 10).foreground, fg::EMPTY) << "the lurker is gone";
    EXPECT_FALSE(swimmer->isAlive());
    EXPECT_TRUE(animal->isAlive());
}

// The rain falls on the square of power / 10 + 10 around the caster, less its
// last row and column: its fires go out, and about one dry tile in seven
// (rolls 1 to 14) gets a puddle.
TEST_F(WaterSchool, RainFallsOnItsSquare) {
    auto const burning = [&](short x, short y) { return tile(x, y).foreground == fg::CAMPFIRE; };
    for (auto [power, inside, outside] : {std::tuple{0, short(19), short(20)}, std::tuple{10, short(20), short(21)}}) {
        startGame(SEED);
        for (short x : {inside, outside}) tile(x, 10).foreground = fg::CAMPFIRE;
        tile(1, 1).foreground = fg::CAMPFIRE;
        EXPECT_TRUE(cast(S::RAINFALL, power));
        EXPECT_FALSE(burning(inside, 10)) << "power " << power;
        EXPECT_TRUE(burning(outside, 10)) << "power " << power;
        EXPECT_FALSE(burning(1, 1)) << "power " << power;
    }
    // Power 200 rains on the whole inner 30 x 30: about 126 puddles; rolls
    // below 10 would give about 81, below 20 about 171.
    startGame(SEED);
    EXPECT_TRUE(cast(S::RAINFALL, 200));
    int puddles = 0;
    for (short x = 0; x < SIZE; ++x)
        for (short y = 0; y < SIZE; ++y) puddles += tile(x, y).foreground == fg::WATERDROPS;
    EXPECT_GE(puddles, 100);
    EXPECT_LE(puddles, 150);
}

// Every other tile the wave covers gets a puddle (rolls 1 to 49).
TEST_F(WaterSchool, TheWaveLeavesPuddlesOnHalfItsTiles) {
    EXPECT_TRUE(cast(S::TIDAL_WAVE, 200, {15, 10}));
    int puddles = 0;
    for (short x = 0; x < SIZE; ++x)
        for (short y = 0; y < SIZE; ++y) puddles += tile(x, y).foreground == fg::WATERDROPS;
    // 200 tiles: about 98; rolls below 10 would give about 18, below 75 about 148.
    EXPECT_GE(puddles, 75);
    EXPECT_LE(puddles, 125);
}


// The wave starts beside the caster, towards its target, and never enters the
// caster's own tile or its other three neighbours: an enemy on each of those
// stays dry and whole, and no puddle forms under the caster, while the wave
// runs round them (an enemy on a diagonal is hit). Each of the four aims.
TEST_F(WaterSchool, TidalWaveNeverFloodsTheCastersNeighbours) {
    struct Aim {
        char const* name;
        Position2D<short> step;
    };
    Aim const aims[] = {{"east", {1, 0}}, {"west", {-1, 0}}, {"south", {0, 1}}, {"north", {0, -1}}};
    int puddlesUnderCaster = 0;
    for (size_t a = 0; a < std::size(aims); ++a) {
        for (uint64_t round = 0; round < 3; ++round) {
            Aim const& aim = aims[a];
            SCOPED_TRACE(::testing::Message() << aim.name << ", round " << round);
            startGame(SEED + 10 * a + round);
            std::vector<std::shared_ptr<vorrak::Creatures::Monster>> spared;
            for (Position2D<short> d : {Position2D<short>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                if (d == aim.step) continue;
                spared.push_back(spawn(short(10 + d.x), short(10 + d.y), CreatureType::ANIMAL));
            }
            auto const diagonal = spawn(9, 9, CreatureType::ANIMAL);
            for (auto const& foe : spared) sturdy(*foe);
            sturdy(*diagonal);
            ASSERT_TRUE(cast(S::TIDAL_WAVE, 200, {short(10 + 4 * aim.step.x), short(10 + 4 * aim.step.y)}));
            for (auto const& foe : spared) {
                EXPECT_EQ(foe->getHitPoints(), 500) << foe->getX() << ", " << foe->getY();
                EXPECT_FALSE(foe->hasSpellEffect(S::STATUS_WET)) << foe->getX() << ", " << foe->getY();
            }
            EXPECT_LT(diagonal->getHitPoints(), 500) << "the wave reaches round the caster";
            puddlesUnderCaster += tile(10, 10).foreground == fg::WATERDROPS;
        }
    }
    // Twelve waves: a wave over the caster's tile would leave a puddle there
    // about every other time.
    EXPECT_EQ(puddlesUnderCaster, 0);
}

// Eternal winter asks the target's cold resistance against a d100: a target
// resisting 100 survives all but a roll of 100, one of 50 about half the
// casts, one of 0 never, however well the caster itself resists the cold.
TEST_F(WaterSchool, EternalWinterRollsAgainstTheTargetsColdResistance) {
    struct Case {
        int targetResists, casterResists;
        int leastKilled, mostKilled;  // of 40 casts
    };
    Case const cases[] = {{0, 200, 40, 40}, {100, 0, 0, 4}, {50, 0, 10, 30}};
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "target " << c.targetResists << ", caster " << c.casterResists);
        int killed = 0;
        for (int i = 0; i < 40; ++i) {
            startGame(SEED + uint64_t(i));
            if (c.casterResists)
                hero->addSpellEffect(S::ICE_WARD, 100, false, {AttributeModifier{AttributeID::COLD_RESISTANCE, int16_t(c.casterResists)}});
            auto const foe = spawn(13, 10, CreatureType::ANIMAL);
            if (c.targetResists)
                foe->addSpellEffect(S::ICE_WARD, 100, false, {AttributeModifier{AttributeID::COLD_RESISTANCE, int16_t(c.targetResists)}});
            ASSERT_EQ(foe->getResistance(DamageType::COLD), float(c.targetResists));
            bool const done = cast(S::ETERNAL_WINTER, 10, {13, 10});
            EXPECT_EQ(done, !foe->isAlive());
            killed += !foe->isAlive();
        }
        EXPECT_GE(killed, c.leastKilled);
        EXPECT_LE(killed, c.mostKilled);
    }
}

}  // namespace vorrak::ability
