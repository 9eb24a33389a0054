// The Earth school cast by a hero through the running game: one row per spell,
// each on a fresh seeded game, checking the state the spell changes; then the
// filters, the boulder's loot and the earthquake's square.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "creatures/creature_rules.h"
#include "creatures/summoned_creature.h"
#include "school_fixture.h"
#include "support/scripted_draws.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {
using vorrak::Creatures::SummonedCreature;
using vorrak::Creatures::SummonType;
using S = SpellID;

namespace {

class EarthSchool : public EarthSchoolTest {
protected:
    // The summoned ally of the kind standing on the tile, if the turn list has one.
    std::shared_ptr<SummonedCreature> summonAt(SummonType::Enum kind, Position2D<short> p) {
        for (auto const& member : game().getPlayableCharacters()) {
            auto summoned = std::dynamic_pointer_cast<SummonedCreature>(member);
            if (summoned && summoned->getSummonType() == kind && summoned->getPosition() == p) return summoned;
        }
        return nullptr;
    }
    int crystals() const {
        int count = 0;
        for (auto const& item : hero->findItems([](Item const& i) { return i.getId() == ItemKind::CRYSTAL_BLUE; })) count += item->getCount();
        return count;
    }
    bool logged(char const* key) const {
        std::string const& text = vorrak::Creatures::translate(key);
        for (auto const& message : shown.messages) {
            if (message.text == text) return true;
        }
        return false;
    }
};

struct EarthRow {
    S::Enum spell;
    std::function<Position2D<short>()> setUp;  // prepares the game, gives the target
    std::function<void()> check;
};

TEST_F(EarthSchool, EverySpellChangesWhatItShould) {
    std::shared_ptr<vorrak::Creatures::Monster> foe;
    int before = 0;
    std::shared_ptr<Item> gem;
    std::vector<EarthRow> const rows{
        {S::BREAK_BOULDER, [&] { tile(EAST).foreground = fg::BOULDER; return EAST; },
         [&] {
             EXPECT_EQ(tile(EAST).foreground, fg::EMPTY);
             EXPECT_TRUE(logged("[BOULDER_DESTROYED]"));
             EXPECT_EQ(level().getItemsAt(EAST).size(), 1u) << "every roll of 1 or more leaves something";
         }},
        {S::EARTHEN_STRENGTH, [&] { return HOME; },
         [&] {
             ASSERT_TRUE(hero->hasSpellEffect(S::EARTHEN_STRENGTH));
             EXPECT_GE(hero->getSpellEffectDuration(S::EARTHEN_STRENGTH), 45);
         }},
        {S::SENSE_EARTH, [&] { return HOME; }, [&] { EXPECT_TRUE(hero->hasSpellEffect(S::SENSE_EARTH)); }},
        {S::DESTROY_GOLEM, [&] { foe = monster(MonsterID::STONEGOLEM, FAR_EAST); return FAR_EAST; },
         [&] { EXPECT_FALSE(foe->isAlive()); }},
        {S::ROCK_THROW,
         [&] {
             hero->baseAttributes[AttributeID::STRENGTH] = 40;
             foe = monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST);
             before = foe->getHitPoints();
             return FAR_EAST;
         },
         [&] { EXPECT_LT(foe->getHitPoints(), before); }},
        {S::PROTECTION_FROM_PETRIFICTATION,
         [&] {
             hero->addSpellEffect(S::PETRIFY, 5, false, {});
             return HOME;
         },
         [&] {
             EXPECT_FALSE(hero->hasSpellEffect(S::PETRIFY));
             EXPECT_TRUE(hero->hasSpellEffect(S::PROTECTION_FROM_PETRIFICTATION));
         }},
        {S::GEM_BLAST, [&] { foe = monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST); before = foe->getHitPoints(); return FAR_EAST; },
         [&] { EXPECT_LT(foe->getHitPoints(), before); }},
        {S::PORTAL, [&] { tile(SOUTH).background = WALL; return SOUTH; },
         [&] {
             EXPECT_EQ(tile(SOUTH).background, FLOOR);
             EXPECT_EQ(crystals(), 19) << "the portal uses up a crystal";
         }},
        {S::MENDING, [&] { hero->setArmour(3); return HOME; },
         [&] { EXPECT_GE(hero->getArmour(), 3 + 40 / 6 + 5); }},
        {S::CREATE_GOLEM, [&] { tile(SOUTH).foreground = fg::BOULDER; return SOUTH; },
         [&] {
             EXPECT_EQ(tile(SOUTH).foreground, fg::EMPTY);
             EXPECT_TRUE(summonAt(SummonType::GOLEM, SOUTH));
         }},
        {S::ACID, [&] { foe = monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST); before = foe->getHitPoints(); return FAR_EAST; },
         [&] {
             EXPECT_EQ(foe->getArmour(), 0);
             EXPECT_LT(foe->getHitPoints(), before);
         }},
        {S::UNEARTH_TREASURE,
         [&] {
             tile(EAST).foreground = fg::HIDDEN_TREASURE;
             tile(EAST).state = 1;
             return EAST;
         },
         [&] {
             bool const chest = tile(EAST).foreground != fg::EMPTY;
             EXPECT_NE(tile(EAST).foreground, fg::HIDDEN_TREASURE);
             EXPECT_TRUE(chest || !level().getItemsAt(EAST).empty()) << "coins or a chest";
         }},
        {S::EARTHQUAKE, [&] { foe = monster(MonsterID::TWO_HEADEDOGRE, {11, 11}); before = foe->getHitPoints(); return HOME; },
         [&] {
             EXPECT_LT(foe->getHitPoints(), before);
             EXPECT_TRUE(shown.camera) << "the screen shakes";
         }},
        {S::STONESKIN, [&] { hero->setArmour(0); return HOME; },
         [&] {
             EXPECT_TRUE(hero->hasSpellEffect(S::STONESKIN));
             EXPECT_GE(hero->getArmour(), 20);
         }},
        {S::ENERGY_OF_THE_STONES,
         [&] {
             ItemID const kind = getItemIdsOfType(ItemType::GEM).front();
             gem = createItem(kind, 1);
             hero->pickUpItem(gem, false);
             return HOME;
         },
         [&] {
             EXPECT_GE(crystals(), 22);
             EXPECT_LE(crystals(), 24);
             EXPECT_TRUE(hero->findItems([&](Item const& i) { return &i == gem.get(); }).empty());
             ASSERT_FALSE(shown.messages.empty());
             EXPECT_EQ(shown.messages.back().colour, (vorrak::graphics::Colour{255, 140, 0}));
         }},
    };
    ASSERT_EQ(rows.size(), 15u);
    for (EarthRow const& row : rows) {
        startGame(SEED);
        shown.clear();
        SCOPED_TRACE(SpellProfile::getSpellProfile(row.spell)->getName());
        EXPECT_EQ(SpellProfile::getSpellProfile(row.spell)->getSchool(), vorrak::ability::SpellSchool::EARTH_MAGIC);
        Position2D<short> const target = row.setUp();
        cast(row.spell, target, row.spell == S::ENERGY_OF_THE_STONES ? gem : nullptr);
        EXPECT_TRUE(paidFor(row.spell)) << "the cast took place";
        EXPECT_EQ(hero->getEnergy(), 0) << "and ended the turn";
        row.check();
    }
}

// The turns, modifiers and armour points of the lasting spells at an exact power.
TEST_F(EarthSchool, DurationsAndBonusesFollowThePower) {
    struct Case {
        S::Enum spell;
        int power;
        int turns;  // of the effect on the hero, or -1 without one
        std::vector<std::pair<AttributeID::Enum, int>> bonuses;
        int armour;  // the hero's armour points after the cast, from 3
    };
    std::vector<Case> const cases{
        {S::EARTHEN_STRENGTH, 10, 15, {{AttributeID::STRENGTH, 10}}, 3},         // power + 5, + power
        {S::SENSE_EARTH, 10, 5, {}, 3},                                            // power / 5 + 3
        {S::PROTECTION_FROM_PETRIFICTATION, 10, 15, {}, 3},                        // power + 5
        {S::MENDING, 12, -1, {}, 3 + 2 + 5},                                       // + power / 6 + 5
        {S::STONESKIN, 20, 14, {{AttributeID::ARMOUR, 10}}, 3 + 10},               // power / 2 + 4, + power / 2
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(SpellProfile::getSpellProfile(c.spell)->getName());
        startGame(SEED);
        hero->setArmour(3);
        ASSERT_TRUE(castAt(c.spell, c.power));
        if (c.turns >= 0) {
            EXPECT_EQ(turnsOf(*hero, c.spell), c.turns);
        }
        for (auto const& [attribute, bonus] : c.bonuses) EXPECT_EQ(bonusOf(*hero, c.spell, attribute), bonus);
        EXPECT_EQ(hero->getArmour(), c.armour);
    }

    // Cast on a friend in line, the ward and the cure are the friend's.
    startGame(SEED);
    auto const friendly = std::make_shared<SchoolHero>(1);
    game().setCurrentPlayer(friendly);
    friendly->setPosition(FAR_EAST, 1);
    game().setCurrentPlayer(hero);
    friendly->addSpellEffect(S::PETRIFY, 5, false, {});
    ASSERT_TRUE(castAt(S::PROTECTION_FROM_PETRIFICTATION, 10, FAR_EAST));
    EXPECT_EQ(turnsOf(*friendly, S::PROTECTION_FROM_PETRIFICTATION), 15);
    EXPECT_FALSE(friendly->hasSpellEffect(S::PETRIFY));
    EXPECT_FALSE(hero->hasSpellEffect(S::PROTECTION_FROM_PETRIFICTATION));
}

// The damage of the attacks, seeded casts at one plain monster: the least and
// the most seen are the rule's bounds.
TEST_F(EarthSchool, TheAttacksRollTheirWholeRange) {
    struct Case {
        S::Enum spell;
        int power;
        int armour;  // the target's armour points before each cast
        int times;
        std::pair<int, int> range;
    };
    std::vector<Case> const cases{
        {S::ROCK_THROW, 10, 0, 60, {12, 17}},   // 1 + U[1, 2 x (power / 5) + 2] + STRENGTH / 4
        {S::GEM_BLAST, 20, 0, 60, {24, 48}},    // 8 x U[power / 10, power / 5 + 1] + 8
        {S::ACID, 0, 5, 40, {12, 14}},          // U[2, 4] + 2 x armour
        {S::EARTHQUAKE, 30, 0, 120, {14, 29}},  // 4 + U[0, power / 2] + power / 3
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(SpellProfile::getSpellProfile(c.spell)->getName());
        startGame(SEED);
        hero->baseAttributes[AttributeID::STRENGTH] = 40;
        Position2D<short> const at = c.spell == S::EARTHQUAKE ? Position2D<short>{8, 8} : FAR_EAST;
        auto const foe = plainMonster(at);
        int const full = foe->getHitPoints();
        EXPECT_EQ(spread(c.times,
                         [&] {
                             foe->setHitPoints(full);
                             foe->setArmour(c.armour);
                             EXPECT_TRUE(castAt(c.spell, c.power, c.spell == S::EARTHQUAKE ? HOME : at));
                             if (c.spell == S::ACID) {
                                 EXPECT_EQ(foe->getArmour(), 0) << "the acid eats the armour";
                             }
                             return full - foe->getHitPoints();
                         }),
                  c.range);
    }

    // Power 30 shakes r = 4 tiles to the left and above, 3 to the right and below.
    startGame(SEED);
    auto const left = plainMonster({6, 10});
    auto const right = plainMonster({14, 10});
    int const hp[] = {left->getHitPoints(), right->getHitPoints()};
    EXPECT_TRUE(castAt(S::EARTHQUAKE, 30));
    EXPECT_LT(left->getHitPoints(), hp[0]);
    EXPECT_EQ(right->getHitPoints(), hp[1]);
}

// The gem blast blinds when the roll of 1 to 100 is below the power: never at
// power 1, about half the time at 50, and for power / 5 + 1 turns.
TEST_F(EarthSchool, TheGemBlastBlindsOnARollBelowThePower) {
    struct Case {
        int power;
        int times;
        std::pair<int, int> blinded;  // the least and the most blinded casts of the times
    };
    std::vector<Case> const cases{{1, 400, {0, 0}}, {50, 100, {35, 65}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "power " << c.power);
        startGame(SEED);
        auto const foe = plainMonster(FAR_EAST);
        int const full = foe->getHitPoints();
        int blinded = 0;
        for (int i = 0; i < c.times; ++i) {
            foe->setHitPoints(full);
            EXPECT_TRUE(castAt(S::GEM_BLAST, c.power, FAR_EAST));
            if (!foe->hasSpellEffect(S::BLIND)) continue;
            ++blinded;
            EXPECT_EQ(turnsOf(*foe, S::BLIND), c.power / 5 + 1);
            foe->removeSpellEffect(S::BLIND);
        }
        EXPECT_GE(blinded, c.blinded.first);
        EXPECT_LE(blinded, c.blinded.second);
    }
}

// The filters keep the tile spells off tiles they cannot change; a refused
// cast costs nothing.
TEST_F(EarthSchool, FiltersRefuseWhatTheSpellCannotChange) {
    struct Refusal {
        S::Enum spell;
        Position2D<short> target;
        std::function<void()> setUp;
    };
    std::vector<Refusal> const refusals{
        {S::BREAK_BOULDER, EAST, [] {}},                                // bare floor
        {S::PORTAL, {10, 23}, [] {}},                                   // the border of a level that does not wrap
        {S::PORTAL, SOUTH, [&] { tile(SOUTH).foreground = fg::BOULDER; }},       // a boulder blocks, but is no wall
        {S::CREATE_GOLEM, SOUTH, [&] { tile(SOUTH).foreground = fg::ICE_BLOCK; }},  // ice cannot walk
        {S::UNEARTH_TREASURE, EAST, [&] { tile(EAST).foreground = fg::HIDDEN_TREASURE; }},  // already found (state 0)
        {S::UNEARTH_TREASURE, EAST, [&] {
             tile(EAST).foreground = fg::GRAVE_UNDISTURBED;
             hero->setTrait(TraitID::PALADIN);
         }},
    };
    for (Refusal const& refusal : refusals) {
        startGame(SEED);
        refusal.setUp();
        Tile const was = tile(refusal.target);
        cast(refusal.spell, refusal.target);
        SCOPED_TRACE(SpellProfile::getSpellProfile(refusal.spell)->getName());
        EXPECT_EQ(hero->getMana(), 200);
        EXPECT_EQ(hero->getEnergy(), 35);
        EXPECT_EQ(tile(refusal.target), was);
    }
}

// The loot of a boulder and the water of a melted block are drawn by the
// roll: measured shares over seeded casts (game seed SEED, one cast per
// block) lie where the rule's thresholds put them and its neighbours' do not.
// Where the level wraps, a wall on its border opens like any other. Where it
// does not, a cast never reaches the border (the targeting keeps every spell
// off the outer ring), and the portal's filter refuses that wall by itself.
TEST_F(EarthSchool, APortalOpensTheBorderOfAWrappingLevel) {
    auto const* portal = dynamic_cast<vorrak::ability::TileTargetSpell const*>(SpellProfile::getSpellProfile(S::PORTAL));
    ASSERT_TRUE(portal && portal->filter);
    tile({10, 22}).background = WALL;
    EXPECT_TRUE(portal->filter(level(), {10, 22})) << "a wall inside";
    EXPECT_FALSE(portal->filter(level(), {10, 23})) << "the wall of the border";
    EXPECT_FALSE(portal->filter(level(), {0, 10}));

    startGame(SEED, true);
    tile({10, 23}).background = WALL;
    EXPECT_TRUE(portal->filter(level(), {10, 23}));
    hero->setPosition({10, 21}, 1);
    tile({10, 23}).background = WALL;
    cast(S::PORTAL, {10, 23});
    EXPECT_TRUE(paidFor(S::PORTAL));
    EXPECT_EQ(tile({10, 23}).background, FLOOR);
}

// The gem's crystals: 1 + the largest of 1 + LUCK / 25 draws of U[1, 3], the
// extra draws only from LUCK 25 on. 300 seeded casts (game seed SEED) at each
// LUCK: one draw gives 2, 3 or 4 crystals a third of the time each; two draws
// give 2 in 1 of 9 and 4 in 5 of 9. A divisor of 50 would leave LUCK 25 and 49
// one draw, one of 20 would give LUCK 24 two.
TEST_F(EarthSchool, LuckDrawsTheStonesAgain) {
    struct Case {
        int luck;
        std::pair<int, int> twos, fours;  // bounds of the casts giving 2 and 4 crystals
    };
    Case const cases[] = {
        {24, {70, 130}, {70, 130}},
        {25, {18, 52}, {140, 192}},
        {49, {18, 52}, {140, 192}},
    };
    ItemID const kind = getItemIdsOfType(ItemType::GEM).front();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.luck);
        startGame(SEED);
        hero->baseAttributes[AttributeID::LUCK] = int16_t(c.luck);
        ASSERT_EQ(hero->getAttribute(AttributeID::LUCK), c.luck);
        std::map<int, int> stacks;
        for (int i = 0; i < 300; ++i) {
            hero->pickUpItem(createItem(kind, 1), false);
            int const before = crystals();
            ASSERT_TRUE(castThroughDispatch(*hero, S::ENERGY_OF_THE_STONES, 10, HOME, hero->findItemById(kind)));
            stacks[crystals() - before] += 1;
        }
        EXPECT_EQ(stacks[2] + stacks[3] + stacks[4], 300) << "2 to 4 crystals each time";
        EXPECT_GE(stacks[2], c.twos.first);
        EXPECT_LE(stacks[2], c.twos.second);
        EXPECT_GE(stacks[4], c.fours.first);
        EXPECT_LE(stacks[4], c.fours.second);
    }
}

TEST_F(EarthSchool, IceMeltsAndStatuesCrumbleIntoLoot) {
    // Water drops on a roll of 20 or less: 40 of 200 expected; a threshold of
    // 50 would leave them 100 times, one of 10 about 20 times.
    int waterdrops = 0;
    for (int i = 0; i < 200; ++i) {
        tile(EAST).foreground = fg::ICE_BLOCK;
        ASSERT_TRUE(castAt(S::BREAK_BOULDER, 10, EAST));
        EXPECT_TRUE(tile(EAST).foreground == fg::EMPTY || tile(EAST).foreground == fg::WATERDROPS);
        waterdrops += tile(EAST).foreground == fg::WATERDROPS;
        EXPECT_TRUE(level().getItemsAt(EAST).empty()) << "ice never yields an item";
    }
    EXPECT_GE(waterdrops, 28);
    EXPECT_LE(waterdrops, 55);

    // The boulder: a rock bullet on 36-100 (65 in 100), a blue crystal on
    // 21-35 (15), a steel bullet on 8-20 (13), an uncommon gem on 1-7 (7);
    // with MINING the roll is halved first: nothing on 1, a gem on 2-15 (14),
    // steel on 16-41 (26), a crystal on 42-71 (30), a rock on 72-100 (29).
    // 2,000 boulders each, bounds about three deviations wide. Moving a
    // threshold by four (rocks from 40, crystals from 25, steel from 12) leaves
    // a share outside them, as does a third of the roll for a miner.
    struct Loot {
        bool mining;
        std::map<std::string, std::pair<int, int>> bounds;
    };
    Loot const loots[] = {
        {false, {{"rock", {1240, 1360}}, {"crystal", {255, 345}}, {"steel", {220, 300}}, {"gem", {108, 172}},
                 {"nothing", {0, 0}}}},
        {true, {{"rock", {520, 640}}, {"crystal", {540, 660}}, {"steel", {460, 580}}, {"gem", {235, 325}},
                {"nothing", {6, 36}}}},
    };
    for (Loot const& loot : loots) {
        SCOPED_TRACE(loot.mining ? "a miner" : "no miner");
        startGame(SEED);
        if (loot.mining) {
            ASSERT_TRUE(hero->learnPerk(PerkID::MINING, false));
        }
        std::map<std::string, int> found;
        for (int i = 0; i < 2000; ++i) {
            tile(EAST).foreground = fg::BOULDER;
            ASSERT_TRUE(castAt(S::BREAK_BOULDER, 10, EAST));
            auto const items = level().getItemsAt(EAST);
            ASSERT_LE(items.size(), 1u);
            if (items.empty()) {
                found["nothing"] += 1;
                continue;
            }
            ItemID const id = items.front()->getId();
            found[id == ItemKind::AMMO_BULLET_ROCK    ? "rock"
                  : id == ItemKind::CRYSTAL_BLUE      ? "crystal"
                  : id == ItemKind::AMMO_BULLET_STEEL ? "steel"
                  : items.front()->getType() == ItemType::GEM ? "gem" : "other"] += 1;
            level().removeItem(items.front());
        }
        for (auto const& [kind, range] : loot.bounds) {
            EXPECT_GE(found[kind], range.first) << kind;
            EXPECT_LE(found[kind], range.second) << kind;
        }
        EXPECT_EQ(found["other"], 0);
    }

    startGame(SEED);
    tile(EAST).foreground = fg::PETRIFIED_HERO_3;
    cast(S::BREAK_BOULDER, EAST);
    EXPECT_EQ(tile(EAST).foreground, fg::EMPTY);
    EXPECT_EQ(level().getItemsAt(EAST).size(), 1u);
}

// The boulder's loot at each bound of its roll, the roll put there by a seed
// (after the sixteen sparkles' three draws each): a rock bullet from 36, a blue
// crystal from 21, a steel bullet from 8, an uncommon gem from 1; a miner's
// roll is halved first, so 72 makes a rock, 71 a crystal and 1 nothing.
TEST_F(EarthSchool, TheBouldersLootChangesAtEachBoundOfItsRoll) {
    struct Row {
        bool mining;
        int roll;
        char const* kind;
    };
    Row const rows[] = {
        {false, 100, "rock"},   {false, 36, "rock"}, {false, 35, "crystal"}, {false, 21, "crystal"},
        {false, 20, "steel"},   {false, 8, "steel"}, {false, 7, "gem"},      {false, 1, "gem"},
        {true, 72, "rock"},     {true, 71, "crystal"}, {true, 42, "crystal"}, {true, 41, "steel"},
        {true, 16, "steel"},    {true, 15, "gem"},   {true, 2, "gem"},       {true, 1, "nothing"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.mining ? "a miner's roll " : "a roll ") + std::to_string(row.roll));
        startGame(SEED);
        if (row.mining) {
            ASSERT_TRUE(hero->learnPerk(PerkID::MINING, false));
        }
        std::vector<ScriptedDraw> script(16 * 3, anyDraw());
        script.push_back(rollOf(1, 100, row.roll));
        auto const seed = seedForDraws(script);
        ASSERT_TRUE(seed);
        tile(EAST).foreground = fg::BOULDER;
        globalRandom.seed(seed->first);
        ASSERT_TRUE(castAt(S::BREAK_BOULDER, 10, EAST));
        auto const items = level().getItemsAt(EAST);
        ASSERT_LE(items.size(), 1u);
        std::string kind = "nothing";
        if (!items.empty()) {
            ItemID const id = items.front()->getId();
            kind = id == ItemKind::AMMO_BULLET_ROCK    ? "rock"
                   : id == ItemKind::CRYSTAL_BLUE      ? "crystal"
                   : id == ItemKind::AMMO_BULLET_STEEL ? "steel"
                   : items.front()->getType() == ItemType::GEM ? "gem" : "other";
        }
        EXPECT_EQ(kind, row.kind);
    }
}

// A monster's thrown rock deals D - D / 3 of the roll D = 1 + U[1, 2 x (power / 5) + 2]
// + its STRENGTH / 4.
TEST_F(EarthSchool, AMonstersRockTakesAThirdOffTheRoll) {
    auto const thrower = plainMonster(FAR_EAST);
    auto const foe = plainMonster({15, 10});
    ASSERT_TRUE(thrower && foe);
    auto const* rock =
        dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(SpellProfile::getSpellProfile(S::ROCK_THROW));
    ASSERT_NE(rock, nullptr);
    int const strength = thrower->getAttribute(AttributeID::STRENGTH) / 4;
    auto const twoThirds = [](int d) { return d - d / 3; };
    int const full = foe->getHitPoints();
    EXPECT_EQ(spread(80,
                     [&] {
                         foe->setHitPoints(full);
                         EXPECT_TRUE(rock->applyEffect(*thrower, 10, *foe));
                         return full - foe->getHitPoints();
                     }),
              std::make_pair(twoThirds(1 + 1 + strength), twoThirds(1 + 6 + strength)));
}

// Unearthing at the bounds of its rolls, each put there by a seed: a grave
// raises the dead on 1-24 and gives treasure on 25; the treasure is coins on
// 1-40, a locked green chest on 41-45, an open one on 46-48, and a chest of the
// level's own choice from 49.
TEST_F(EarthSchool, UnearthingChangesAtEachBoundOfItsRolls) {
    struct Row {
        bool grave;
        int roll;
        char const* found;
    };
    Row const rows[] = {
        {true, 24, "the dead"},     {true, 25, "treasure"},     {false, 40, "coins"},
        {false, 41, "locked chest"}, {false, 45, "locked chest"}, {false, 46, "open chest"},
        {false, 48, "open chest"},   {false, 49, "a chest"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.grave ? "a grave, " : "a treasure, ") + std::to_string(row.roll));
        startGame(SEED);
        tile(EAST).foreground = row.grave ? fg::GRAVE_UNDISTURBED : fg::HIDDEN_TREASURE;
        tile(EAST).state = 1;
        auto const seed = seedForDraws({rollOf(1, 100, row.roll)});
        ASSERT_TRUE(seed);
        globalRandom.seed(seed->first);
        ASSERT_TRUE(castAt(S::UNEARTH_TREASURE, 10, EAST));
        uint8_t const foreground = tile(EAST).foreground;
        bool const risen = level().getMonsterGrid()[EAST.x][EAST.y] != nullptr;
        bool const coins = !level().getItemsAt(EAST).empty();
        std::string found = "nothing";
        if (risen) found = "the dead";
        else if (coins) found = "coins";
        else if (foreground == fg::GREEN_CHEST_LOCKED) found = "locked chest";
        else if (foreground == fg::GREEN_CHEST_OPEN) found = "open chest";
        else if (foreground != fg::EMPTY && foreground != fg::GRAVE_DUG) found = "a chest";
        if (row.grave) {
            EXPECT_EQ(risen, std::string(row.found) == "the dead");
            if (risen) {
                EXPECT_EQ(foreground, fg::GRAVE_DUG) << "the grave stays dug, with no treasure";
                EXPECT_FALSE(coins);
                EXPECT_EQ(level().getMonsterGrid()[EAST.x][EAST.y]->getAppearProgress(), 1.0f)
                    << "the risen dead stands whole once it has climbed out";
            } else {
                EXPECT_NE(found, "nothing") << "treasure instead";
            }
        } else {
            EXPECT_EQ(found, row.found);
        }
    }
}

// The quake hits r tiles to the left and above and r - 1 to the right and
// below; flying enemies and the caster's allies are spared.
TEST_F(EarthSchool, TheEarthquakeShakesAnAsymmetricSquare) {
    auto const effect = dynamic_cast<vorrak::ability::CasterTargetSpell const*>(SpellProfile::getSpellProfile(S::EARTHQUAKE));
    ASSERT_TRUE(effect);
    auto hit = monster(MonsterID::GOBLIN, {7, 7});  // 7 hit points, no armour
    auto missed = monster(MonsterID::GOBLIN, {13, 13});
    auto edge = monster(MonsterID::GOBLIN, {12, 12});   // dx = dy = r - 1: still shaken
    auto left = monster(MonsterID::GOBLIN, {6, 10});    // dx = -4: out of reach
    auto flyer = monster(MonsterID::GOBLIN, {9, 9});  // a goblin like the others, but aloft
    flyer->addSpellEffect(S::LEVITATE, 100, false, {});
    ASSERT_TRUE(flyer->isFlying());
    int const hp[] = {hit->getHitPoints(), missed->getHitPoints(), edge->getHitPoints(), flyer->getHitPoints(),
                      left->getHitPoints()};
    int const heroHp = hero->getHitPoints();
    effect->cast(*hero, 0);  // r = 3: dx and dy from -3 to 2
    EXPECT_EQ(hit->getHitPoints(), hp[0] - 4) << "power 0 shakes for 4";
    EXPECT_EQ(missed->getHitPoints(), hp[1]);
    EXPECT_EQ(edge->getHitPoints(), hp[2] - 4);
    EXPECT_EQ(left->getHitPoints(), hp[4]);
    EXPECT_EQ(flyer->getHitPoints(), hp[3]);
    EXPECT_EQ(hero->getHitPoints(), heroHp);
}

// A seeded game in which the school is cast saves the same bytes twice.
TEST_F(EarthSchool, TheSameSeedSavesTheSameBytes) {
    auto play = [&] {
        startGame(SEED);
        tile(EAST).foreground = fg::BOULDER;
        cast(S::BREAK_BOULDER, EAST);
        monster(MonsterID::TWO_HEADEDOGRE, FAR_EAST);
        cast(S::GEM_BLAST, FAR_EAST);
        tile(SOUTH).foreground = fg::BOULDER;
        cast(S::CREATE_GOLEM, SOUTH);
        cast(S::EARTHQUAKE);
        return saveBytes();
    };
    std::string const first = play();
    EXPECT_TRUE(play() == first) << "the second game saved other bytes";
}

}  // namespace
}  // namespace vorrak::testing
